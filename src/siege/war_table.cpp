/*
 * Keeps the running sieges as packed rows that are edited in place through bit fields, and finds
 * them by army or by place. An army's troops enter a side as its reserve, are split over the
 * side's five unit slots, and are summed up again by WriteBackArmies. WriteBackPlace then copies
 * the garrison army and the works to the besieged place, so it has to come second to see current
 * numbers. UpdateState and Recount turn losses and departures into a decided state, which neither
 * of them changes afterwards. The functions at the end act on the player's siege, meaning the
 * first record in use with army 0 on one of its sides.
 */
#include "siege/war_table.h"

#include "engine/surface.h"
#include "info/panel_frame.h"
#include "ui/image_library.h"
#include "engine/base.h"
#include "engine/screen_buffer.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "world/army_table.h"
#include "world/ids.h"
#include "world/calendar.h"
#include "world/place.h"
#include "world/player.h"
#include "world/world_data.h"
#include "worldmap/status_panel.h"

#include <algorithm>
#include <cstring>

namespace {

// Area 7 + tactic 61 × 16 = 983; the target bits 10..15 are 0.
constexpr uint16_t UNIT_CLEARED_AREA_WORD = 983;  // area 7 (none), tactic 61 (none)

// Takes 64 bits so that callers can add or subtract first and clamp afterwards without the sum
// wrapping in a narrow field.
int CapTo(int64_t v, int64_t high) { return static_cast<int>(v < 0 ? 0 : v > high ? high : v); }

// Equipment that t troops of a kind use: one in ten (rounded up) or one in a
// hundred.
int Tenths(int t) { return (t + 9) / 10; }
// Rounds up like Tenths: 100 troops use 1, 101 use 2, and 0 use none.
int Hundredths(int t) { return (t + 99) / 100; }

}  // namespace

// ---------------------------------------------------------------- header

void WarHeaderRecord::SetWork(int work, int present, int durability) {
    if (work < 0 || work >= WAR_WORK_COUNT) return;
    // The cap keeps the shifted value inside 16 bits: 25000 present is stored as 50001.
    works[work] = static_cast<uint16_t>((CapTo(durability, WAR_WORK_MAX) << 1) | (present ? 1 : 0));
}

void WarHeaderRecord::SubWork(int work, int n) {
    if (!IsWorkPresent(work)) return;
    // A difference below 0 is stored as 0 by SetWork. The work stays present at durability 0, so
    // it still counts in the average WriteBackPlace takes.
    SetWork(work, 1, GetWork(work) - n);
}

void WarHeaderRecord::AddPool(int camp, uint32_t n) {
    if (camp != 0 && camp != 1) return;
    // Added in 64 bits, since a large n could wrap a 32-bit sum to a small number that would slip
    // under the cap.
    pools[camp] = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{pools[camp]} + n, WAR_POOL_MAX));
}

void WarHeaderRecord::SubPool(int camp, uint32_t n) {
    if (camp != 0 && camp != 1) return;
    // Compared before subtracting because the pool is unsigned and would wrap to a huge value
    // below 0.
    pools[camp] = pools[camp] > n ? pools[camp] - n : 0;
}

int WarHeaderRecord::nAddDay() {
    // The count stops at 255: one more would not fit bits 0..7 and would spill into the council
    // bit above them.
    const int days = std::min(GetDays() + 1, 255);
    flags = (flags & ~0xFFu) | static_cast<uint32_t>(days);
    return days;
}

// ------------------------------------------------------------------- side

CArmy* WarSideRecord::Army() const { return army < 100 ? &GetArmyByIndex(army) : nullptr; }
// This and the getters below read the army at the moment of the call, so they show its own
// figures, not the side's reserve. An empty side gives no faction, or 0.
int WarSideRecord::GetOwnerFactionId() const { return Army() ? Army()->GetOwnerFactionId(0) : FACTION_NONE; }
int WarSideRecord::GetWarFunds() const { return Army() ? Army()->GetWarFunds() : 0; }
int WarSideRecord::SubWarFunds(int n) { return Army() ? Army()->nSubWarFunds(n) : 0; }
int WarSideRecord::GetProvisions() const { return Army() ? Army()->GetProvisions() : 0; }
int WarSideRecord::GetArmyMerit() const { return Army() ? Army()->Record().state.battleTally : 0; }
int WarSideRecord::GetArmyTraining() const { return Army() ? Army()->Record().troops.training : 0; }
int WarSideRecord::GetArmySoldiers() const { return Army() ? Army()->GetSoldiers() : 0; }

// ------------------------------------------------------------------- unit

int WarUnitRecord::nSubTroops(int n) {
    // A negative n counts as 0, so this cannot add troops. The troop type survives even when the
    // count reaches 0.
    SetTroops(GetTroops() - std::max(n, 0), GetTroopType());
    return GetTroops();
}

int WarUnitRecord::nAddMorale(int n) {
    // Worked out in 64 bits and clamped before it is narrowed to a byte: 190 + 20 gives 200.
    morale = static_cast<uint8_t>(CapTo(int64_t{morale} + n, WAR_MORALE_MAX));
    return morale;
}

int WarUnitRecord::nSubMorale(int n) {
    morale = static_cast<uint8_t>(CapTo(int64_t{morale} - n, WAR_MORALE_MAX));
    return morale;
}

void WarUnitRecord::SubStanceDays(int n) {
    const int days = std::max(GetStanceDays() - n, 0);
    // Mask 0x78 is the countdown in bits 3..6; the stance below and the player-commanded bit above
    // are kept. The four bits hold at most 15, which is enough as long as n is not negative.
    stanceByte = static_cast<uint8_t>((stanceByte & ~0x78) | (days << 3));
}

int WarUnitRecord::nAddMerit(int n) {
    merit = static_cast<uint16_t>(CapTo(int64_t{merit} + n, WAR_MERIT_MAX));
    return merit;
}

void WarUnitRecord::SubTacticPoints(int n) {
    const int left = std::max(GetTacticPoints() - n, 0);
    // The points left sit in the upper four bits; the maximum in the lower four is carried over
    // unchanged.
    tacticPoints = static_cast<uint8_t>((tacticPoints & 15) | (left << 4));
}

CArmy* WarUnitRecord::Army() const { return army < 100 ? &GetArmyByIndex(army) : nullptr; }
int WarUnitRecord::GetAbility(int ability) const { return Army() ? GetArmyUnitAbility(Army(), person, ability) : 0; }
int WarUnitRecord::GetSkill(int skill) const { return Army() ? GetArmyUnitSkill(Army(), person, skill) : 0; }
int WarUnitRecord::GetArmyTraining() const { return Army() ? Army()->Record().troops.training : 0; }

// ----------------------------------------------------------------- record

void CWarRecord::Clear() {
    // The checkpoint of an unfinished siege end is kept by record index, outside the row, so the
    // memset below would not remove it and the next siege in this record would meet it.
    ForgetSiegeEndProgress(m_index);
    std::memset(m_row, 0, WAR_RECORD_SAVED_SIZE);
    WarHeaderRecord& h = Header();
    // Zero is a real id for places, persons and armies, so the none values must follow the memset.
    // A place left at 0 would make the record count as in use, and a side left at army 0 would
    // belong to the player.
    h.placeWord = PLACE_NONE;
    h.ceaseFaction = FACTION_NONE;
    h.ceaseItem = ITEM_NONE;
    h.ceasePerson = PERSON_NONE;
    h.openerFaction = FACTION_NONE;
    h.openerLeader = PERSON_NONE;
    h.openerArmy = ARMY_NONE;
    for (int side = 0; side < WAR_SIDE_COUNT; ++side) ClearSide(side);
}

int CWarRecord::GetDecidedCamp() const {
    switch (GetState()) {
    case WAR_STATE_ATTACKERS_GONE:
    case WAR_STATE_ATTACKERS_LEFT: return 0;
    case WAR_STATE_NO_GARRISON:
    case WAR_STATE_KEEP_FELL:
    case WAR_STATE_DEFENDERS_GONE:
    case WAR_STATE_DEFENDERS_LEFT: return 1;
    // Undecided sieges land here, and so do a ceasefire and an army that left: those two are
    // decided, but no camp won.
    default: return WAR_CAMP_NONE;
    }
}

int CWarRecord::GetSideArmyIndex(int side) const {
    if (side < 0 || side >= WAR_SIDE_COUNT) return ARMY_NONE;
    return Side(side).army;
}

CArmy* CWarRecord::GetSideArmy(int side) const {
    if (side < 0 || side >= WAR_SIDE_COUNT) return nullptr;
    return Side(side).Army();
}

void CWarRecord::SetSideFromArmy(int side, int army) {
    if (side < 0 || side >= WAR_SIDE_COUNT) return;
    WarSideRecord& s = Side(side);
    // Read before the side is wiped. All flags but the deployed bit carry over, so the new army
    // counts as not yet deployed.
    const uint8_t kept = static_cast<uint8_t>(s.flags & 0xFE);
    s = WarSideRecord{};
    s.army = ARMY_NONE;
    s.flags = kept;
    // With an invalid index the side simply stays empty.
    if (!bIsValidArmyIndex(army)) return;
    // The whole army becomes reserve and the five unit slots are not touched. Troops still
    // standing in those slots would be counted on top of this reserve by WriteBackArmies.
    const ArmyTroopRecord& t = GetArmyByIndex(army).Record().troops;
    s.soldiers = t.soldiers;
    s.horses = t.horses;
    s.guns = t.guns;
    s.cannons = t.cannons;
    s.smallShips = t.smallShips;
    s.largeShips = t.largeShips;
    s.ironclads = t.ironclads;
    s.army = static_cast<uint8_t>(army);
    s.morale = t.morale;
}

void CWarRecord::ClearSide(int side) {
    if (side < 0 || side >= WAR_SIDE_COUNT) return;
    WarSideRecord& s = Side(side);
    s = WarSideRecord{};
    // A value-initialised side would hold army 0, the player's, so the none index must be set at
    // once; the same goes for person and army of the units below.
    s.army = ARMY_NONE;
    for (int unit = 0; unit < WAR_UNITS_PER_SIDE; ++unit) {
        WarUnitRecord& u = Unit(side * WAR_UNITS_PER_SIDE + unit);
        u = WarUnitRecord{};
        u.person = PERSON_NONE;
        u.areaWord = UNIT_CLEARED_AREA_WORD;
        u.army = ARMY_NONE;
    }
}

int CWarRecord::bHasArmy(int army) const { return FindSideOf(army) < WAR_SIDE_COUNT ? 1 : 0; }

int CWarRecord::FindSideOf(int army) const {
    // Only a real army is looked for: an empty side holds 101, and the none
    // army found there would put every record in use into every army lookup.
    if (!bIsValidArmyIndex(army)) return WAR_SIDE_NONE;
    for (int side = 0; side < WAR_SIDE_COUNT; ++side)
        if (GetSideArmyIndex(side) == army) return side;
    return WAR_SIDE_NONE;
}

int CWarRecord::GetProtagonistUnitOfPlayerSide() const {
    const int side = GetPlayerSide();
    // The player has no side here, and 5 is returned as none.
    if (side >= WAR_SIDE_COUNT) return WAR_UNITS_PER_SIDE;
    for (int unit = 0; unit < WAR_UNITS_PER_SIDE; ++unit)
        if (IsProtagonistId(GetUnitPerson(side, unit))) return unit;
    return WAR_UNITS_PER_SIDE;
}

int CWarRecord::GetProtagonistSlot() const {
    const int unit = GetProtagonistUnitOfPlayerSide();
    // Side 2, unit 3 is slot 2 × 5 + 3 = 13.
    return unit < WAR_UNITS_PER_SIDE ? GetPlayerSide() * WAR_UNITS_PER_SIDE + unit : WAR_SLOT_NONE;
}

WarUnitRecord* CWarRecord::FindProtagonistUnit() const {
    // Looks through all 25 slots whatever army their side holds, so it can find him outside the
    // player's own side too.
    for (int slot = 0; slot < WAR_UNIT_COUNT; ++slot)
        if (IsProtagonistId(Unit(slot).person)) return &Unit(slot);
    return nullptr;
}

int CWarRecord::GetUnitMerit(int side, int unit) const {
    if (side < 0 || side >= WAR_SIDE_COUNT || unit < 0 || unit >= WAR_UNITS_PER_SIDE) return 0;
    return Unit(side * WAR_UNITS_PER_SIDE + unit).merit;
}

void CWarRecord::AddUnitMerit(int side, int unit, int n) {
    if (side < 0 || side >= WAR_SIDE_COUNT || unit < 0 || unit >= WAR_UNITS_PER_SIDE) return;
    Unit(side * WAR_UNITS_PER_SIDE + unit).nAddMerit(n);
}

int CWarRecord::GetUnitPerson(int side, int unit) const {
    if (side < 0 || side >= WAR_SIDE_COUNT || unit < 0 || unit >= WAR_UNITS_PER_SIDE) return PERSON_NONE;
    return Unit(side * WAR_UNITS_PER_SIDE + unit).person;
}

void CWarRecord::SetUnitPerson(int side, int unit, int person) {
    if (side < 0 || side >= WAR_SIDE_COUNT || unit < 0 || unit >= WAR_UNITS_PER_SIDE) return;
    Unit(side * WAR_UNITS_PER_SIDE + unit).person = static_cast<uint16_t>(person);
}

int CWarRecord::nGetSideTroops(int side) const {
    // Also covers a side out of range, whose army index reads as none.
    if (!bIsSideActive(side)) return 0;
    int sum = 0;
    for (int unit = 0; unit < WAR_UNITS_PER_SIDE; ++unit) {
        const WarUnitRecord& u = Unit(side * WAR_UNITS_PER_SIDE + unit);
        // Units without an officer, troops or morale are left out, and the reserve is not part of
        // the sum.
        if (u.bIsFit()) sum += u.GetTroops();
    }
    return sum;
}

int CWarRecord::nGetCampTroops(int camp) const {
    // Camp 0 is side 0 alone; any other value is taken as the attackers, sides 1 to 4.
    if (camp == 0) return nGetSideTroops(0);
    int sum = 0;
    for (int side = 1; side < WAR_SIDE_COUNT; ++side) sum += nGetSideTroops(side);
    return sum;
}

void CWarRecord::UpdateState() {
    // A decided siege keeps its first outcome, so repeated calls are harmless to it.
    if (GetState() > WAR_STATE_UNDER_WAY) return;
    const int place = GetPlaceId();
    const CArmy* a = GetSideArmy(1);
    const CArmy* g = GetSideArmy(0);
    // An active army has left once its order or target no longer matches this siege. An army that
    // is not active is not taken as having left; the checks on sides and units below deal with it.
    const bool aLeft =
        a && a->IsActive() && (a->GetOrderKind() != ORDER_ATTACK_PLACE || a->GetTargetPlaceId() != place);
    const bool gLeft = g && g->IsActive() && (g->GetOrderKind() != ORDER_BESIEGE || g->GetTargetPlaceId() != place);
    // Departure is tested first and outranks the outcomes of the fighting.
    if (aLeft || gLeft) {
        SetState(WAR_STATE_ARMY_LEFT);
    } else if (bIsSideActive(1) && Unit(5).bIsFit()) {
        // Slots 5 and 0 are the first units of sides 1 and 0. A main side is beaten when its first
        // unit is unfit, even if its other units still stand. The attackers were tested first, so
        // if both are broken the defenders win.
        if (!bIsSideActive(0) || !Unit(0).bIsFit()) SetState(WAR_STATE_DEFENDERS_GONE);
        else if (Header().GetWork(AREA_MAIN_KEEP) == 0) SetState(WAR_STATE_KEEP_FELL);
    } else {
        SetState(WAR_STATE_ATTACKERS_GONE);
    }
}

void CWarRecord::ReturnUnitToReserve(int slot) {
    if (slot < 0 || slot >= WAR_UNIT_COUNT) return;
    WarUnitRecord& u = Unit(slot);
    WarSideRecord& s = Side(slot / WAR_UNITS_PER_SIDE);
    const int t = u.GetTroops();
    if (t > 0) {
        // The troops return as soldiers whatever their type; the switch adds the equipment they
        // used. 250 troops of type 3 also give back 25 cannons, of type 7 3 large ships, and of
        // type 4 250 horses and 250 guns.
        s.soldiers += static_cast<uint32_t>(t);
        // Stops at 65535, as the 16-bit fields would otherwise wrap to a small count.
        auto add = [](uint16_t& field, int n) { field = static_cast<uint16_t>(std::min(field + n, 65535)); };
        switch (u.GetTroopType()) {
        case 1: add(s.horses, t); break;
        case 2: add(s.guns, t); break;
        case 3: add(s.cannons, Tenths(t)); break;
        case 4:
            add(s.horses, t);
            add(s.guns, t);
            break;
        case 6: add(s.smallShips, Tenths(t)); break;
        case 7: add(s.largeShips, Hundredths(t)); break;
        case 8: add(s.ironclads, Hundredths(t)); break;
        default: break;
        }
    }
    // Comes after the troops were credited, or they would be lost. The officer stays in the slot,
    // but with no troops and morale 0 the unit is no longer fit.
    u.SetTroops(0, u.GetTroopType());
    u.merit = static_cast<uint16_t>(u.merit / 2);
    u.morale = 0;
    u.order = 0;
    // Defenders fall back to the main keep, units of the other sides to the siege ring.
    u.SetArea(slot < WAR_UNITS_PER_SIDE ? AREA_MAIN_KEEP : AREA_RING);
}

void CWarRecord::WithdrawSide(int side, int disband) {
    // For the two main sides just the state changes. Their armies stay in the record, where the
    // ending of the siege can still find them.
    if (side == 0) {
        SetState(WAR_STATE_DEFENDERS_LEFT);
        return;
    }
    if (side == 1) {
        SetState(WAR_STATE_ATTACKERS_LEFT);
        return;
    }
    if (side < 2 || side >= WAR_SIDE_COUNT) return;
    // Read before ClearSide, which erases it.
    const int index = GetSideArmyIndex(side);
    if (index == 0) AddProtagonistCounter(7, 1);
    // Reserve and units are dropped without a write-back, so the army keeps the counts it last
    // had. Losses in the siege reach it only if WriteBackArmies ran before.
    ClearSide(side);
    if (!bIsValidArmyIndex(index)) return;
    CArmy& army = GetArmyByIndex(index);
    army.ClearMoveTarget(1);
    if (disband) {
        army.Disband();
    } else {
        const int morale = army.GetMorale();
        // Takes off half, rounded down, and never leaves 0: 75 becomes 38, and 0 becomes 1.
        army.SetMorale(std::clamp(morale - morale / 2, 1, 200));
        army.ReturnHome();
    }
}

void CWarRecord::DestroySide(int side) {
    if (!bIsSideActive(side)) return;
    // Run for what it does to the units (no troops, morale 0, merit halved); the reserve it fills
    // is wiped just below.
    for (int unit = 0; unit < WAR_UNITS_PER_SIDE; ++unit) ReturnUnitToReserve(side * WAR_UNITS_PER_SIDE + unit);
    WarSideRecord& s = Side(side);
    // The army index must survive the wipe: GetSideArmy needs it below, and the side still counts
    // as held afterwards.
    const uint8_t army = s.army, days = s.days, flags = s.flags;
    s = WarSideRecord{};
    s.army = army;
    s.days = days;
    s.flags = flags;
    if (CArmy* a = GetSideArmy(side)) a->SetSoldiers(0);
    // With its first unit now unfit, the loss of side 0 or 1 decides an open siege here.
    UpdateState();
}

void CWarRecord::RemoveArmySide(int army) {
    const int side = FindSideOf(army);
    if (side >= WAR_SIDE_COUNT) return;
    // Must precede ClearSide, because it reaches the army through the index that ClearSide erases.
    DestroySide(side);
    ClearSide(side);
    UpdateState();
}

void CWarRecord::Recount() {
    if (!bIsInUse()) return;
    for (int side = 0; side < WAR_SIDE_COUNT; ++side) {
        const CArmy* army = GetSideArmy(side);
        // Done even when the siege is already decided, so that no side goes on pointing at a
        // dissolved army.
        if (army && !army->IsActive()) ClearSide(side);
    }
    if (GetState() > WAR_STATE_UNDER_WAY) return;
    // Asks just whether the main sides still hold an army, not whether their units are fit as
    // UpdateState does. If both are gone, the attackers' loss is the one recorded.
    if (!bIsSideActive(1)) SetState(WAR_STATE_ATTACKERS_GONE);
    else if (!bIsSideActive(0)) SetState(WAR_STATE_DEFENDERS_GONE);
}

void CWarRecord::WriteBackArmies() {
    for (int side = 0; side < WAR_SIDE_COUNT; ++side) {
        CArmy* army = GetSideArmy(side);
        if (!army) continue;
        const WarSideRecord& s = Side(side);
        // Totals start from the reserve and gain each unit's troops and equipment by the same
        // rates ReturnUnitToReserve uses; the record itself is not changed.
        int64_t soldiers = s.soldiers, horses = s.horses, guns = s.guns, cannons = s.cannons;
        int64_t small = s.smallShips, large = s.largeShips, ironclads = s.ironclads;
        // The reserve enters the average with the army's present morale. A reserve of 1000 at 100
        // and a unit of 500 at 70 give (100 × 1000 + 70 × 500) / 1500 = 90. A second call starts
        // from that 90 and moves further toward the units' morale, while the troop counts come out
        // the same.
        int64_t weight = s.soldiers;
        int64_t morale = army->GetMorale();
        for (int unit = 0; unit < WAR_UNITS_PER_SIDE; ++unit) {
            const WarUnitRecord& u = Unit(side * WAR_UNITS_PER_SIDE + unit);
            const int t = u.GetTroops();
            soldiers += t;
            switch (u.GetTroopType()) {
            case 1: horses += t; break;
            case 2: guns += t; break;
            case 3: cannons += Tenths(t); break;
            case 4:
                horses += t;
                guns += t;
                break;
            case 6: small += Tenths(t); break;
            case 7: large += Hundredths(t); break;
            case 8: ironclads += Hundredths(t); break;
            default: break;
            }
            // The running average, weighted by troops, taken unit by unit.
            if (weight + t > 0) morale = (morale * weight + int64_t{u.morale} * t) / (weight + t);
            weight += t;
        }
        army->SetSoldiers(CapTo(soldiers, 150000));
        army->SetHorses(CapTo(horses, 60000));
        army->SetGuns(CapTo(guns, 60000));
        army->SetCannons(CapTo(cannons, 6000));
        army->SetSmallShips(CapTo(small, 5000));
        army->SetLargeShips(CapTo(large, 500));
        army->SetIronclads(CapTo(ironclads, 500));
        // An army without soldiers gets morale 0, whatever the average says.
        army->SetMorale(soldiers > 0 ? CapTo(morale, 200) : 0);
    }
}

void CWarRecord::WriteBackPlace() {
    const int placeId = GetPlaceId();
    if (!bIsValidPlaceId(placeId)) return;
    CPlace& place = GetPlaceById(placeId);
    const WarHeaderRecord& h = Header();
    int count = 0, sum = 0;
    for (int w = 0; w < WAR_WORK_COUNT; ++w)
        if (h.IsWorkPresent(w)) {
            ++count;
            sum += h.GetWork(w);
        }
    // Absent works do not enter the average, and a place with no work present keeps its defence,
    // which also avoids a division by 0.
    if (count) place.SetDefence(sum / (count * 100) + (sum % 100 ? 1 : 0));
    CArmy* g = GetSideArmy(0);
    // A dissolved garrison is treated like none, so the place ends with no troops, morale or
    // training.
    if (g && !g->IsActive()) g = nullptr;
    if (g) {
        // Funds and provisions flow from the place to its garrison, while morale, training and
        // troops flow the other way.
        g->SetWarFunds(place.GetWarFunds());
        g->SetProvisions(place.GetProvisions());
        // Army morale runs to 200, but the place is given at most 100.
        place.SetMorale(std::min(g->GetMorale(), 100));
        place.SetTraining(g->Record().troops.training);
    } else {
        place.SetMorale(0);
        place.SetTraining(0);
    }
    const ArmyTroopRecord* t = g ? &g->Record().troops : nullptr;
    // What is written depends on the kind of place: castles take soldiers, horses, guns as
    // crossbows and cannons as siege engines, mountain forts soldiers alone, sea forts the three
    // ship counts.
    if (bIsCastleId(placeId)) {
        CCastle& castle = GetCastleById(placeId);
        castle.SetSoldiers(t ? static_cast<int>(t->soldiers) : 0);
        castle.SetWarHorses(t ? std::min<int>(t->horses, 60000) : 0);
        castle.SetCrossbows(t ? std::min<int>(t->guns, 60000) : 0);
        castle.SetSiegeEngines(t ? std::min<int>(t->cannons, 6000) : 0);
    } else if (bIsMountainFortId(placeId)) {
        place.SetSoldiers(t ? static_cast<int>(t->soldiers) : 0);
    } else if (bIsSeaFortId(placeId)) {
        CSeaFort& fort = GetSeaFortById(placeId);
        fort.SetShips(t ? t->smallShips : 0);
        fort.SetLargeShips(t ? t->largeShips : 0);
        fort.SetIronclads(t ? t->ironclads : 0);
    }
    // The player's attacking army comes to know the besieged place.
    if (GetPlayerCamp() == 1) {
        place.AddIntelDetail(1, 2);
        place.AddIntelDetail(2, 2);
    }
}

// ------------------------------------------------------------------ table

CWarTable::CWarTable() {
    for (int i = 0; i < WAR_RECORD_COUNT; ++i) {
        // Bind comes first because Clear writes through the row pointer. Record i owns the 660
        // bytes from 660 × i.
        m_records[i].Bind(m_rows + WAR_RECORD_SAVED_SIZE * i, i);
        m_records[i].Clear();
    }
}

int CWarTable::InitFromScenario(CScenarioFile*) {
    ForgetAllSiegeEndProgress();
    for (CWarRecord& r : m_records) r.Clear();
    return 1;
}

void CWarTable::DailyUpdate() {
    for (CWarRecord& r : m_records) {
        // Asked again before each record, as a siege's day can raise a request itself; the records
        // after it then get no day in this call.
        if (!CheckNoShellRequest()) return;
        if (r.bIsInUse()) r.DailyUpdate();
    }
}

bool CWarTable::bIsSavedBlockValid(const uint8_t* bytes) const {
    for (int i = 0; i < WAR_RECORD_COUNT; ++i) {
        WarRow row;
        // Copied to a local row, so the check reads the saved bytes without touching the live
        // records.
        std::memcpy(&row, bytes + WAR_RECORD_SAVED_SIZE * i, sizeof row);
        // Free records pass unchecked, since their other fields are not in use.
        if ((row.header.placeWord & 0x1FF) >= 274) continue;
        if (((row.header.placeWord >> 9) & 31) > 22) return false;
        // The bit fields are wider than their tables: an area can read up to 15 and a tactic or
        // target up to 63. The none values themselves are allowed, so cleared units pass.
        for (const WarUnitRecord& u : row.units)
            if (u.GetArea() > AREA_NONE || u.GetTactic() > WAR_TACTIC_NONE || u.GetTacticTarget() > WAR_TARGET_NONE)
                return false;
    }
    return true;
}

int CWarTable::FindByArmy(int army) const {
    // Decided sieges are found as well, until their record is cleared.
    for (int i = 0; i < WAR_RECORD_COUNT; ++i)
        if (m_records[i].bIsInUse() && m_records[i].bHasArmy(army)) return i;
    return WAR_RECORD_NONE;
}

int CWarTable::FindByPlace(int place) const {
    for (int i = 0; i < WAR_RECORD_COUNT; ++i)
        if (m_records[i].bIsInUse() && m_records[i].GetPlaceId() == place) return i;
    return WAR_RECORD_NONE;
}

CWarRecord* CWarTable::GetRecordByArmy(int army) {
    const int i = FindByArmy(army);
    // The none index 31 lies past the last record and becomes null.
    return i < WAR_RECORD_COUNT ? &m_records[i] : nullptr;
}

CWarRecord* CWarTable::GetRecordByPlace(int place) {
    const int i = FindByPlace(place);
    return i < WAR_RECORD_COUNT ? &m_records[i] : nullptr;
}

CWarRecord* CWarTable::FindFreeRecord() {
    for (CWarRecord& r : m_records)
        if (!r.bIsInUse()) return &r;
    return nullptr;
}

// ------------------------------------------------- the player's siege

int bIsPlayerInSiege() { return GetWarTable().GetPlayerRecord() ? 1 : 0; }

int bIsPlayerCouncilRequested() {
    const CWarRecord* record = GetWarTable().GetPlayerRecord();
    return record && (record->Header().flags & WAR_COUNCIL_REQUESTED) ? 1 : 0;
}

void RequestPlayerCouncil(int flag) {
    CWarRecord* record = GetWarTable().GetPlayerRecord();
    if (!record) return;
    WarHeaderRecord& h = record->Header();
    // The request bit and the council kind are set and cleared together, so no kind is left behind
    // when the request is withdrawn.
    h.SetBits(9, 1, flag ? 1 : 0);
    h.SetBits(WAR_COUNCIL_KIND_SHIFT, 3, flag ? 3 : 0);
}

int bCanJoinPlayerSiege() {
    const CWarRecord* record = GetWarTable().GetPlayerRecord();
    // Started and not decided leaves just the state under way.
    if (!record || !record->bIsStarted() || record->bIsDecided()) return 0;
    if (record->Header().flags & WAR_COUNCIL_REQUESTED) return 0;
    const int slot = record->GetProtagonistSlot();
    // The range test must come first: Unit turns a bad slot such as 26 into slot 0, which is a
    // defender's unit.
    return slot < WAR_UNIT_COUNT && record->Unit(slot).bIsFit() ? 1 : 0;
}

void RefreshAfterSiegeChange() {
    if (g_Shell.nGetDestinationCode() != DEST_WORLD_MAP) return;
    // The mark is set before the panel is redrawn below, so that the redraw can see it.
    if (CWarRecord* record = GetWarTable().GetPlayerRecord()) record->Header().dailyFlags |= WAR_DAILY_REDRAW;
    // Lives to the end of the function, so the panel and the scene are both redrawn inside one
    // update scope.
    CUpdateScope update;
    RedrawStatusPanel();
    g_Navigator.SceneRefresh();
}
