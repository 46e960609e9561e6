// The siege records, table 19 of the world. The sieges themselves are fought
// by the siege battle; the world keeps the 30 records of 660 bytes in its save
// body, clears them for a new game, and reads and changes the sides of a
// siege when a field battle is fought around it.
#pragma once

#include "world/game_table.h"
#include "world/ids.h"

#include <cstdint>

constexpr size_t WAR_RECORD_SAVED_SIZE = 660;
constexpr int WAR_SIDE_COUNT = 5;
constexpr int WAR_UNITS_PER_SIDE = 5;
// Row offsets of the header fields, the five sides and the 25 unit slots.
constexpr size_t WAR_HEADER_STATE = 2;
constexpr size_t WAR_SIDES_OFFSET = 60;
constexpr size_t WAR_SIDE_SIZE = 20;
constexpr size_t WAR_SIDE_ARMY = 16;
constexpr size_t WAR_UNITS_OFFSET = 160;
constexpr size_t WAR_UNIT_SIZE = 20;
constexpr size_t WAR_UNIT_ARMY = 13;
// Header word bit 14: the attackers came by sea; they hear of no relief.
constexpr uint16_t WAR_NAVAL_ATTACK = 1 << 14;
// States: 0 being set up, 1 under way, 2.. decided (2 the attackers' main army
// is gone, 6 the defenders are gone).
constexpr int WAR_STATE_SETUP = 0, WAR_STATE_UNDER_WAY = 1;
constexpr int WAR_STATE_ATTACKERS_GONE = 2, WAR_STATE_DEFENDERS_GONE = 6;

// Bits 10..15 of the u16 at byte 6 of a siege unit's row = v; bits 0..9 kept.
inline void SetSiegeUnitBits10To15(uint8_t* row, uint32_t v) {
    uint16_t word = static_cast<uint16_t>(row[6] | (row[7] << 8));
    word = static_cast<uint16_t>((word & 0x03FF) | ((v & 0x3F) << 10));
    row[6] = static_cast<uint8_t>(word);
    row[7] = static_cast<uint8_t>(word >> 8);
}

class CArmy;

// One siege record over its 660 saved bytes: the besieged place, the state,
// five sides (side 0 the defenders, 1 the army that opened the siege, 2..4
// relief armies of the attackers) and five unit slots per side.
class CWarRecord : public CGameRecord {
public:
    int GetObjectKind() const override { return OBJECT_WAR_RECORD; }
    int nGetIndex() const override { return m_index; }
    void Bind(uint8_t* row, int index) {
        m_row = row;
        m_index = index;
    }
    uint8_t* Row() { return m_row; }

    // Place 275, no sides, no units.
    void Clear();
    int GetPlaceId() const { return Word(0) & 0x1FF; }
    void SetPlaceId(int place) { SetWord(0, static_cast<uint16_t>((Word(0) & ~0x1FF) | (place & 0x1FF))); }
    int bIsInUse() const { return GetPlaceId() < 274 ? 1 : 0; }
    int GetState() const { return m_row[WAR_HEADER_STATE]; }
    void SetState(int state) { m_row[WAR_HEADER_STATE] = static_cast<uint8_t>(state); }
    int IsNavalAttack() const { return (Word(0) & WAR_NAVAL_ATTACK) ? 1 : 0; }
    // Still fought: in use and not decided.
    int bIsEngaged() const { return bIsInUse() && GetState() <= WAR_STATE_UNDER_WAY ? 1 : 0; }

    // The army index of a side; 101 when empty (and for sides 5 and more).
    int GetSideArmyIndex(int side) const;
    int bIsSideActive(int side) const { return GetSideArmyIndex(side) < 100 ? 1 : 0; }
    // The soldiers a side holds (its first four bytes); 0 for sides 5 and more.
    uint32_t GetSideTroops(int side) const;
    CArmy* GetSideArmy(int side) const;
    // The side slot emptied; the army's troops as the side's reserve.
    void SetSideFromArmy(int side, int army);
    // The side slot and its five unit slots emptied.
    void ClearSide(int side);
    int bHasArmy(int army) const;
    int HasArmy0Side() const { return bHasArmy(0); }
    // The side holding the army; 5 when none.
    int FindSideOf(int army) const;
    // The first side whose army is army 0; 5 when none.
    int FindArmy0Side() const { return FindSideOf(0); }
    // The person of unit slot side × 5 + unit; 1101 none.
    int GetUnitPerson(int side, int unit) const;
    // The provisions delivered to the defenders' camp (camp 0) or gathered
    // by the attackers (camp 1).
    uint32_t GetCampProvisions(int camp) const;
    // The merit a unit slot gained in this siege, at most 9999.
    int GetUnitMerit(int side, int unit) const;
    void AddUnitMerit(int side, int unit, int n);
    void SetUnitPerson(int side, int unit, int person);

    // Takes the army out of the sides of the siege.
    void RemoveArmySide(int army);
    // After a relief battle: sides whose armies were dissolved are emptied,
    // and a siege that lost its defenders or its attacking main army is
    // decided.
    void Recount();
    // Each side that still has a living army forms its units again (its
    // result cleared); the others are emptied; the siege is under way.
    void DeploySides();

private:
    uint16_t Word(size_t at) const { return static_cast<uint16_t>(m_row[at] | (m_row[at + 1] << 8)); }
    void SetWord(size_t at, uint16_t v) {
        m_row[at] = static_cast<uint8_t>(v);
        m_row[at + 1] = static_cast<uint8_t>(v >> 8);
    }
    uint8_t* Side(int side) const { return m_row + WAR_SIDES_OFFSET + WAR_SIDE_SIZE * side; }
    uint8_t* Unit(int slot) const { return m_row + WAR_UNITS_OFFSET + WAR_UNIT_SIZE * slot; }

    uint8_t* m_row = nullptr;
    int m_index = 0;
};

class CWarTable : public CRowBlockTable<19, WAR_RECORD_COUNT * WAR_RECORD_SAVED_SIZE, -1> {
public:
    CWarTable();
    CWarTable(const CWarTable&) = delete;
    CWarTable& operator=(const CWarTable&) = delete;
    // A new game starts with every record free.
    int InitFromScenario(CScenarioFile* file) override;
    // The day's siege stages come with the siege battle.
    void DailyUpdate() override {}

    // Record i; an index outside 0..29 gives record 29.
    CWarRecord& GetRecordClamped(int i) { return m_records[i >= 0 && i < WAR_RECORD_COUNT ? i : WAR_RECORD_COUNT - 1]; }
    // The record in use whose sides hold the army; null when none.
    CWarRecord* GetRecordByArmy(int army);
    // The record in use that besieges the place; null when none.
    CWarRecord* GetRecordByPlace(int place);
    // The first free record; null when all are in use.
    CWarRecord* FindFreeRecord();

private:
    CWarRecord m_records[WAR_RECORD_COUNT];
};

CWarTable& GetWarTable();

// An army starts the siege of a place; no siege runs until the siege battle
// exists.
inline void StartSiegeSwapped(int army, int place) {}
// Ends the siege: every army still on a side stops besieging and the record is
// free again. Result, hand-over of the place, prisoners and the siege-end
// event come with the siege battle.
void EndSiege(CWarRecord* record);
// The siege screen: whether it shows the record, and its refresh. No siege
// screen is open until the siege battle exists.
inline int IsSiegeScreenShowing(const CWarRecord* record) { return 0; }
inline void RefreshSiegeScreen() {}

// The record in use in which army 0 holds a side; null when none.
CWarRecord* FindProtagonistWarRecord();
// The protagonist's army holds a side of an engaged siege.
int IsProtagonistInSiege();
// The request to show the siege screen on the next pass of the map.
int IsSiegeScreenRequested();
void SetSiegeScreenRequest(int flag);
// The siege council cannot be entered until the siege battle exists.
inline int CanEnterSiegeCouncil() { return 0; }
inline void RunSiegeScreenLoop() {}

class CSurface;
struct CRect;

// A 24-pixel label bar from picture 0x21000019: a 16-pixel left cap (its
// first 16 columns), middle pieces of up to 32 pixels (columns 16..47) and a
// 16-pixel right cap (its last 16 columns), drawn into the rect's row.
void DrawLabelBar(CSurface* surface, const CRect& rect);
// The catalogue picture of a battle tactic: 1003 + tactic; 1118 for 61 and more.
inline int GetTacticPictureId(int tactic) { return tactic >= 0 && tactic < 61 ? 1003 + tactic : 1118; }

// The siege overlay of the status panel (its part 4): the siege situation of
// the protagonist's siege. It never opens until the siege battle exists.
class CSiegeOverlay {
public:
    void Create(uint32_t z) {}
    void Destroy() {
        m_shown = 0;
        m_open = 0;
    }
    void Redraw() {}
    void SetActive(int flag) {
        if (!flag) m_open = 0;
    }
    int bIsOpen() const { return m_open; }

private:
    int m_shown = 0;
    int m_open = 0;
};
