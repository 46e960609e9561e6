#include "siege/war_table.h"

#include "engine/surface.h"
#include "info/panel_frame.h"
#include "ui/image_library.h"
#include "world/army_table.h"
#include "world/ids.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint16_t UNIT_CLEARED_AREA_WORD = 983;  // area 7 (none), tactic 61 (none)

}  // namespace

void CWarRecord::Clear() {
    std::memset(m_row, 0, WAR_RECORD_SAVED_SIZE);
    SetWord(0, PLACE_NONE);
    m_row[29] = FACTION_NONE;
    SetWord(46, ITEM_NONE);
    SetWord(48, PERSON_NONE);
    SetWord(52, FACTION_NONE);
    SetWord(54, PERSON_NONE);
    m_row[56] = ARMY_NONE;
    for (int side = 0; side < WAR_SIDE_COUNT; ++side) ClearSide(side);
}

int CWarRecord::GetSideArmyIndex(int side) const {
    if (side < 0 || side >= WAR_SIDE_COUNT) return ARMY_NONE;
    return Side(side)[WAR_SIDE_ARMY];
}

CArmy* CWarRecord::GetSideArmy(int side) const {
    const int army = GetSideArmyIndex(side);
    return army < 100 ? &GetArmyByIndex(army) : nullptr;
}

void CWarRecord::SetSideFromArmy(int side, int army) {
    if (side < 0 || side >= WAR_SIDE_COUNT) return;
    uint8_t* s = Side(side);
    const uint8_t kept = static_cast<uint8_t>(s[19] & 0xFE);
    std::memset(s, 0, WAR_SIDE_SIZE);
    s[WAR_SIDE_ARMY] = ARMY_NONE;
    s[19] = kept;
    if (!bIsValidArmyIndex(army)) return;
    const ArmyTroopRecord& t = GetArmyByIndex(army).Record().troops;
    const uint32_t soldiers = t.soldiers;
    std::memcpy(s, &soldiers, 4);
    const uint16_t counts[6] = {t.horses, t.guns, t.cannons, t.smallShips, t.largeShips, t.ironclads};
    std::memcpy(s + 4, counts, sizeof counts);
    s[WAR_SIDE_ARMY] = static_cast<uint8_t>(army);
    s[18] = t.morale;
}

void CWarRecord::ClearSide(int side) {
    if (side < 0 || side >= WAR_SIDE_COUNT) return;
    uint8_t* s = Side(side);
    std::memset(s, 0, WAR_SIDE_SIZE);
    s[WAR_SIDE_ARMY] = ARMY_NONE;
    for (int unit = 0; unit < WAR_UNITS_PER_SIDE; ++unit) {
        uint8_t* u = Unit(side * WAR_UNITS_PER_SIDE + unit);
        std::memset(u, 0, WAR_UNIT_SIZE);
        u[0] = PERSON_NONE & 0xFF;
        u[1] = PERSON_NONE >> 8;
        u[6] = UNIT_CLEARED_AREA_WORD & 0xFF;
        u[7] = UNIT_CLEARED_AREA_WORD >> 8;
        u[WAR_UNIT_ARMY] = ARMY_NONE;
    }
}

int CWarRecord::bHasArmy(int army) const {
    return FindSideOf(army) < WAR_SIDE_COUNT ? 1 : 0;
}

int CWarRecord::FindSideOf(int army) const {
    if (!bIsValidArmyIndex(army)) return WAR_SIDE_COUNT;
    for (int side = 0; side < WAR_SIDE_COUNT; ++side)
        if (GetSideArmyIndex(side) == army) return side;
    return WAR_SIDE_COUNT;
}

uint32_t CWarRecord::GetCampProvisions(int camp) const {
    const size_t at = camp == 0 ? 16 : 20;
    return m_row[at] | (m_row[at + 1] << 8) | (m_row[at + 2] << 16) | (static_cast<uint32_t>(m_row[at + 3]) << 24);
}

int CWarRecord::GetUnitMerit(int side, int unit) const {
    if (side < 0 || side >= WAR_SIDE_COUNT || unit < 0 || unit >= WAR_UNITS_PER_SIDE) return 0;
    return Word(WAR_UNITS_OFFSET + WAR_UNIT_SIZE * (side * WAR_UNITS_PER_SIDE + unit) + 10);
}

void CWarRecord::AddUnitMerit(int side, int unit, int n) {
    if (side < 0 || side >= WAR_SIDE_COUNT || unit < 0 || unit >= WAR_UNITS_PER_SIDE) return;
    const int merit = std::clamp(GetUnitMerit(side, unit) + n, 0, 9999);
    SetWord(WAR_UNITS_OFFSET + WAR_UNIT_SIZE * (side * WAR_UNITS_PER_SIDE + unit) + 10, static_cast<uint16_t>(merit));
}

int CWarRecord::GetUnitPerson(int side, int unit) const {
    if (side < 0 || side >= WAR_SIDE_COUNT || unit < 0 || unit >= WAR_UNITS_PER_SIDE) return PERSON_NONE;
    return Word(WAR_UNITS_OFFSET + WAR_UNIT_SIZE * (side * WAR_UNITS_PER_SIDE + unit));
}

void CWarRecord::SetUnitPerson(int side, int unit, int person) {
    if (side < 0 || side >= WAR_SIDE_COUNT || unit < 0 || unit >= WAR_UNITS_PER_SIDE) return;
    SetWord(WAR_UNITS_OFFSET + WAR_UNIT_SIZE * (side * WAR_UNITS_PER_SIDE + unit), static_cast<uint16_t>(person));
}

void CWarRecord::RemoveArmySide(int army) {
    const int side = FindSideOf(army);
    if (side < WAR_SIDE_COUNT) ClearSide(side);
}

void CWarRecord::Recount() {
    if (!bIsInUse()) return;
    for (int side = 0; side < WAR_SIDE_COUNT; ++side) {
        const CArmy* army = GetSideArmy(side);
        if (army && !army->IsActive()) ClearSide(side);
    }
    if (GetState() > WAR_STATE_UNDER_WAY) return;
    if (!bIsSideActive(1)) SetState(WAR_STATE_ATTACKERS_GONE);
    else if (!bIsSideActive(0)) SetState(WAR_STATE_DEFENDERS_GONE);
}

void CWarRecord::DeploySides() {
    for (int side = 0; side < WAR_SIDE_COUNT; ++side) {
        CArmy* army = GetSideArmy(side);
        if (!army) continue;
        if (army->IsActive()) army->SetResult(0);
        else ClearSide(side);
    }
    SetState(WAR_STATE_UNDER_WAY);
}

CWarTable::CWarTable() {
    for (int i = 0; i < WAR_RECORD_COUNT; ++i) {
        m_records[i].Bind(m_rows + WAR_RECORD_SAVED_SIZE * i, i);
        m_records[i].Clear();
    }
}

int CWarTable::InitFromScenario(CScenarioFile*) {
    for (CWarRecord& r : m_records) r.Clear();
    return 1;
}

CWarRecord* CWarTable::GetRecordByArmy(int army) {
    for (CWarRecord& r : m_records)
        if (r.bIsInUse() && r.bHasArmy(army)) return &r;
    return nullptr;
}

CWarRecord* CWarTable::GetRecordByPlace(int place) {
    for (CWarRecord& r : m_records)
        if (r.bIsInUse() && r.GetPlaceId() == place) return &r;
    return nullptr;
}

CWarRecord* CWarTable::FindFreeRecord() {
    for (CWarRecord& r : m_records)
        if (!r.bIsInUse()) return &r;
    return nullptr;
}

void EndSiege(CWarRecord* record) {
    if (!record || !record->bIsInUse()) return;
    for (int side = 0; side < WAR_SIDE_COUNT; ++side)
        if (CArmy* army = record->GetSideArmy(side); army && army->IsActive()) army->ClearMoveTarget(1);
    record->Clear();
}

uint32_t CWarRecord::GetSideTroops(int side) const {
    if (side < 0 || side >= WAR_SIDE_COUNT) return 0;
    uint32_t soldiers = 0;
    std::memcpy(&soldiers, Side(side), 4);
    return soldiers;
}

CWarRecord* FindProtagonistWarRecord() { return GetWarTable().GetRecordByArmy(0); }

int IsProtagonistInSiege() {
    const CWarRecord* record = FindProtagonistWarRecord();
    return record && record->bIsEngaged() ? 1 : 0;
}

namespace {

int g_siegeScreenRequest = 0;

}  // namespace

int IsSiegeScreenRequested() { return g_siegeScreenRequest; }
void SetSiegeScreenRequest(int flag) { g_siegeScreenRequest = flag ? 1 : 0; }

void DrawLabelBar(CSurface* surface, const CRect& rect) {
    if (!surface) return;
    CSurface pieces;
    if (!LoadArchiveImage(&pieces, 0x21000019, 0) || pieces.width < 48) return;
    constexpr int kCap = 16, kMiddle = 32;
    const int right = rect.x + rect.w;
    // On a layer with an alpha plane the drawn pixels become opaque.
    DrawPicturePart(surface, pieces, CRect{0, 0, kCap, 24}, CPoint{rect.x, rect.y});
    for (int x = rect.x + kCap; x < right - kCap; x += kMiddle) {
        const int w = std::min(kMiddle, right - kCap - x);
        DrawPicturePart(surface, pieces, CRect{kCap, 0, w, 24}, CPoint{x, rect.y});
    }
    DrawPicturePart(surface, pieces, CRect{pieces.width - kCap, 0, kCap, 24}, CPoint{right - kCap, rect.y});
    pieces.Free();
}
