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
constexpr int WAR_UNIT_COUNT = 25;
constexpr int WAR_WORK_COUNT = 6;
// None values of the lookups: a record index, a side, a unit slot, a camp,
// a tactic target, a tactic.
constexpr int WAR_RECORD_NONE = 31, WAR_SIDE_NONE = 5, WAR_SLOT_NONE = 26, WAR_CAMP_NONE = 3;
constexpr int WAR_TARGET_NONE = 39, WAR_TACTIC_NONE = 61;
// Areas: 0..5 at the six works (main gate, back gate, fourth, third and
// second bailey, main keep), 6 the siege ring, 7 none.
enum SiegeArea : int {
    AREA_MAIN_GATE = 0,
    AREA_BACK_GATE = 1,
    AREA_FOURTH_BAILEY = 2,
    AREA_THIRD_BAILEY = 3,
    AREA_SECOND_BAILEY = 4,
    AREA_MAIN_KEEP = 5,
    AREA_RING = 6,
    AREA_NONE = 7,
};
// States: 0 being set up, 1 under way, 2.. decided.
constexpr int WAR_STATE_SETUP = 0, WAR_STATE_UNDER_WAY = 1;
constexpr int WAR_STATE_ATTACKERS_GONE = 2, WAR_STATE_ATTACKERS_LEFT = 3, WAR_STATE_NO_GARRISON = 4;
constexpr int WAR_STATE_KEEP_FELL = 5, WAR_STATE_DEFENDERS_GONE = 6, WAR_STATE_DEFENDERS_LEFT = 7;
constexpr int WAR_STATE_CEASEFIRE = 8, WAR_STATE_ARMY_LEFT = 9;
// Header word bit 14: the attackers came by sea; bit 15 the tutorial's siege.
constexpr uint16_t WAR_NAVAL_ATTACK = 1 << 14;
constexpr uint16_t WAR_TUTORIAL = 1 << 15;
// Flag word: bits 0..7 days, 8 council open, 9 council requested, 10..11
// council kind, 12/13 talks held today, 14..17/18..21 ceasefire-offer waits,
// 22/23 relief requested, 24..27/28..31 relief countdowns.
constexpr uint32_t WAR_COUNCIL_OPEN = 1u << 8, WAR_COUNCIL_REQUESTED = 1u << 9;
constexpr int WAR_COUNCIL_KIND_SHIFT = 10;
// Daily flags: bit 4 the status panel's redraw mark.
constexpr uint8_t WAR_DAILY_REDRAW = 1 << 4;
// The largest values the counters hold.
constexpr int WAR_TROOPS_MAX = 4095, WAR_MORALE_MAX = 200, WAR_MERIT_MAX = 9999, WAR_WORK_MAX = 25000;
constexpr uint32_t WAR_POOL_MAX = 1000000;

class CArmy;

#pragma pack(push, 1)
// Row bytes 0..59: the place, state, works, pools and flags.
struct WarHeaderRecord {
    uint16_t placeWord;  // bits 0..8 place, 9..13 layout category, 14 naval, 15 tutorial
    uint8_t state;
    uint8_t startDefence;
    uint16_t works[WAR_WORK_COUNT];  // bit 0 present, bits 1..15 durability
    uint32_t pools[2];
    uint32_t flags;
    uint8_t ceasePolitical;
    uint8_t ceaseFaction;
    uint8_t ceaseMonths;
    uint8_t reserved31;
    uint32_t ceaseFunds;
    uint32_t ceaseProvisions;
    uint16_t ceaseHorses;
    uint16_t ceaseCrossbows;
    uint16_t ceaseEngines;
    uint16_t ceaseItem;
    uint16_t ceasePerson;
    uint8_t dailyFlags;
    uint8_t reserved51;
    uint16_t openerFaction;
    uint16_t openerLeader;
    uint8_t openerArmy;
    uint8_t reserved57[3];

    int IsWorkPresent(int work) const { return work >= 0 && work < WAR_WORK_COUNT ? works[work] & 1 : 0; }
    int GetWork(int work) const { return work >= 0 && work < WAR_WORK_COUNT ? works[work] >> 1 : 0; }
    void SetWork(int work, int present, int durability);
    // Durability of a present work lowered, not below 0; an absent work stays.
    void SubWork(int work, int n);
    // Camps 0 and 1 only: capped at 1,000,000 / not below 0.
    void AddPool(int camp, uint32_t n);
    void SubPool(int camp, uint32_t n);
    int GetDays() const { return static_cast<int>(flags & 0xFF); }
    int nAddDay();
    // Camp 0 uses the lower of each pair, any other camp the upper one.
    int bTalksHeldToday(int camp) const { return static_cast<int>((flags >> (camp == 0 ? 12 : 13)) & 1); }
    void SetTalksHeldToday(int camp, int flag) { SetBits(camp == 0 ? 12 : 13, 1, flag ? 1 : 0); }
    int GetOfferWait(int camp) const { return static_cast<int>((flags >> (camp == 0 ? 14 : 18)) & 15); }
    void SetOfferWait(int camp, int days) { SetBits(camp == 0 ? 14 : 18, 15, days); }
    int bReliefRequested(int camp) const { return static_cast<int>((flags >> (camp == 0 ? 22 : 23)) & 1); }
    void SetReliefRequested(int camp, int flag) { SetBits(camp == 0 ? 22 : 23, 1, flag ? 1 : 0); }
    int GetReliefDelay(int camp) const { return static_cast<int>((flags >> (camp == 0 ? 24 : 28)) & 15); }
    void SetReliefDelay(int camp, int days) { SetBits(camp == 0 ? 24 : 28, 15, days); }
    void SetBits(int shift, uint32_t mask, int value) {
        flags = (flags & ~(mask << shift)) | ((static_cast<uint32_t>(value) & mask) << shift);
    }
};

// A side's reserve: what of its army is in no unit.
struct WarSideRecord {
    uint32_t soldiers;
    uint16_t horses;
    uint16_t guns;
    uint16_t cannons;
    uint16_t smallShips;
    uint16_t largeShips;
    uint16_t ironclads;
    uint8_t army;  // 100 or more: empty
    uint8_t days;
    uint8_t morale;
    uint8_t flags;  // bit 0 deployed

    CArmy* Army() const;
    int GetOwnerFactionId() const;
    int GetWarFunds() const;
    int SubWarFunds(int n);
    int GetProvisions() const;
    int GetArmyMerit() const;
    int GetArmyTraining() const;
    int GetArmySoldiers() const;
};

// A unit of one officer.
struct WarUnitRecord {
    uint16_t person;
    uint16_t troopWord;  // bits 0..11 troops, 12..15 troop type
    uint8_t morale;
    uint8_t stanceByte;  // bits 0..2 stance, 3..6 countdown, 7 player-commanded
    uint16_t areaWord;   // bits 0..3 area, 4..9 tactic, 10..15 tactic target
    uint16_t order;      // low byte planned, high byte carried out: action bits 0..2, position 3..7
    uint16_t merit;
    uint8_t tacticPoints;  // bits 0..3 maximum, 4..7 left
    uint8_t army;
    uint8_t reserved[6];

    int bHasPerson() const { return person < 1100 ? 1 : 0; }
    int bIsFit() const { return person < 1100 && GetTroops() > 0 && morale > 0 ? 1 : 0; }
    int GetTroops() const { return troopWord & 0x0FFF; }
    int GetTroopType() const { return troopWord >> 12; }
    void SetTroops(int n, int type) {
        troopWord = static_cast<uint16_t>(((type & 15) << 12) | (n < 0 ? 0 : n > WAR_TROOPS_MAX ? WAR_TROOPS_MAX : n));
    }
    int nSubTroops(int n);
    int nAddMorale(int n);
    int nSubMorale(int n);
    int GetStance() const { return stanceByte & 7; }
    int GetStanceDays() const { return (stanceByte >> 3) & 15; }
    void SubStanceDays(int n);
    int bIsCommanded() const { return stanceByte >> 7; }
    int GetArea() const { return areaWord & 15; }
    void SetArea(int area) { areaWord = static_cast<uint16_t>((areaWord & ~15) | (area & 15)); }
    int GetTactic() const { return (areaWord >> 4) & 63; }
    void SetTactic(int tactic) { areaWord = static_cast<uint16_t>((areaWord & ~0x3F0) | ((tactic & 63) << 4)); }
    int GetTacticTarget() const { return areaWord >> 10; }
    void SetTacticTarget(int target) { areaWord = static_cast<uint16_t>((areaWord & 0x03FF) | ((target & 63) << 10)); }
    int GetDoneAction() const { return (order >> 8) & 7; }
    int GetDonePosition() const { return order >> 11; }
    void SetDone(int action, int position) {
        order = static_cast<uint16_t>((order & 0xFF) | ((action & 7) << 8) | ((position & 31) << 11));
    }
    int nAddMerit(int n);
    int GetTacticPointsMax() const { return tacticPoints & 15; }
    int GetTacticPoints() const { return tacticPoints >> 4; }
    void SubTacticPoints(int n);
    CArmy* Army() const;
    int GetAbility(int ability) const;
    int GetSkill(int skill) const;
    int GetArmyTraining() const;
};

struct WarRow {
    WarHeaderRecord header;
    WarSideRecord sides[WAR_SIDE_COUNT];
    WarUnitRecord units[WAR_UNIT_COUNT];
};
#pragma pack(pop)
static_assert(sizeof(WarHeaderRecord) == 60);
static_assert(sizeof(WarSideRecord) == 20);
static_assert(sizeof(WarUnitRecord) == 20);
static_assert(sizeof(WarRow) == WAR_RECORD_SAVED_SIZE);

// Row offsets of the header fields, the five sides and the 25 unit slots.
constexpr size_t WAR_HEADER_STATE = 2;
constexpr size_t WAR_SIDES_OFFSET = 60;
constexpr size_t WAR_SIDE_SIZE = 20;
constexpr size_t WAR_SIDE_ARMY = 16;
constexpr size_t WAR_UNITS_OFFSET = 160;
constexpr size_t WAR_UNIT_SIZE = 20;
constexpr size_t WAR_UNIT_ARMY = 13;

// The camp of a side: 0 for side 0, 1 for sides 1..4, 3 otherwise.
inline int GetSiegeCampOfSide(int side) { return side == 0 ? 0 : side >= 1 && side <= 4 ? 1 : WAR_CAMP_NONE; }
inline int IsSiegeMainSide(int side) { return side == 0 || side == 1 ? 1 : 0; }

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
    WarRow& Data() const { return *reinterpret_cast<WarRow*>(m_row); }
    WarHeaderRecord& Header() const { return Data().header; }
    WarSideRecord& Side(int side) const { return Data().sides[side >= 0 && side < WAR_SIDE_COUNT ? side : 0]; }
    WarUnitRecord& Unit(int slot) const { return Data().units[slot >= 0 && slot < WAR_UNIT_COUNT ? slot : 0]; }

    // Place 275, no sides, no units.
    void Clear();
    int GetPlaceId() const { return Header().placeWord & 0x1FF; }
    void SetPlaceId(int place) {
        Header().placeWord = static_cast<uint16_t>((Header().placeWord & ~0x1FF) | (place & 0x1FF));
    }
    int GetLayoutCategory() const { return (Header().placeWord >> 9) & 31; }
    void SetLayoutCategory(int c) {
        Header().placeWord = static_cast<uint16_t>((Header().placeWord & ~(31 << 9)) | ((c & 31) << 9));
    }
    int bIsInUse() const { return GetPlaceId() < 274 ? 1 : 0; }
    int GetState() const { return Header().state; }
    void SetState(int state) { Header().state = static_cast<uint8_t>(state); }
    int bIsStarted() const { return GetState() != WAR_STATE_SETUP ? 1 : 0; }
    int bIsDecided() const { return GetState() >= WAR_STATE_ATTACKERS_GONE ? 1 : 0; }
    // The camp that won a decided siege; 3 none.
    int GetDecidedCamp() const;
    int IsNavalAttack() const { return (Header().placeWord & WAR_NAVAL_ATTACK) ? 1 : 0; }
    int IsTutorial() const { return (Header().placeWord & WAR_TUTORIAL) ? 1 : 0; }
    // Still fought: in use and not decided.
    int bIsEngaged() const { return bIsInUse() && GetState() <= WAR_STATE_UNDER_WAY ? 1 : 0; }

    // The army index of a side; 101 when empty (and for sides 5 and more).
    int GetSideArmyIndex(int side) const;
    int bIsSideActive(int side) const { return GetSideArmyIndex(side) < 100 ? 1 : 0; }
    CArmy* GetSideArmy(int side) const;
    // The side slot emptied; the army's troops as the side's reserve.
    void SetSideFromArmy(int side, int army);
    // The side slot and its five unit slots emptied.
    void ClearSide(int side);
    int bHasArmy(int army) const;
    int bHasPlayerArmy() const { return bHasArmy(0); }
    // The side holding the army; 5 when none.
    int FindSideOf(int army) const;
    // The first side whose army is army 0; 5 when none. Its camp; 3 none.
    int GetPlayerSide() const { return FindSideOf(0); }
    int GetPlayerCamp() const { return GetSiegeCampOfSide(GetPlayerSide()); }
    // The unit of the player's side the protagonist leads (5 none), its slot
    // (26 none), and the first unit slot of any side he leads.
    int GetProtagonistUnitOfPlayerSide() const;
    int GetProtagonistSlot() const;
    WarUnitRecord* FindProtagonistUnit() const;
    // The person of unit slot side × 5 + unit; 1101 none.
    int GetUnitPerson(int side, int unit) const;
    void SetUnitPerson(int side, int unit, int person);
    // The provisions pool of a camp.
    uint32_t GetCampProvisions(int camp) const { return Header().pools[camp == 0 ? 0 : 1]; }
    // The merit a unit slot gained in this siege, at most 9999.
    int GetUnitMerit(int side, int unit) const;
    void AddUnitMerit(int side, int unit, int n);
    // Troops of the fit units of camp 0 (side 0) or camp 1 (sides 1..4); of
    // one side.
    int nGetCampTroops(int camp) const;
    int nGetSideTroops(int side) const;

    // The siege's state from its armies, while it is 0 or 1.
    void UpdateState();
    // A unit's troops go back to its side's reserve; it is out of the fight.
    void ReturnUnitToReserve(int slot);
    // A side leaves: the defenders or the attacking main army decide the
    // siege; a relief side goes home (or is disbanded).
    void WithdrawSide(int side, int disband);
    // Every unit of the side back to the reserve, the reserve and the army's
    // soldiers 0.
    void DestroySide(int side);
    // Takes the army out of the sides of the siege.
    void RemoveArmySide(int army);
    // After a relief battle: sides whose armies were dissolved are emptied,
    // and a siege that lost its defenders or its attacking main army is
    // decided.
    void Recount();
    // Each side that still has a living army forms its units again (its
    // result cleared); the others are emptied; the siege is under way.
    void DeploySides();
    // The day's work (the siege day) and the write-back of the sides into
    // their armies and of the works and garrison into the place.
    void DailyUpdate();
    void WriteBackArmies();
    void WriteBackPlace();

private:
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
    // Each siege in use lives through one day.
    void DailyUpdate() override;
    // A record in use whose areas, tactics, targets or layout lie outside
    // their tables makes the load fail.
    bool bIsSavedBlockValid(const uint8_t* bytes) const override;

    // Record i; an index outside 0..29 gives record 29.
    CWarRecord& GetRecordClamped(int i) { return m_records[i >= 0 && i < WAR_RECORD_COUNT ? i : WAR_RECORD_COUNT - 1]; }
    // The index of the record in use whose sides hold the army / that
    // besieges the place; 31 when none. The records; null when none.
    int FindByArmy(int army) const;
    int FindByPlace(int place) const;
    CWarRecord* GetRecordByArmy(int army);
    CWarRecord* GetRecordByPlace(int place);
    // The first free record; null when all are in use.
    CWarRecord* FindFreeRecord();
    // The first record in use in which some side holds army 0.
    CWarRecord* GetPlayerRecord() { return GetRecordByArmy(0); }

private:
    CWarRecord m_records[WAR_RECORD_COUNT];
};

CWarTable& GetWarTable();

// Forget the checkpoint of an end cut short by a pending request: one
// record's (cleared) or every record's (a load).
void ForgetSiegeEndProgress(int record);
void ForgetAllSiegeEndProgress();

// The record whose day is being run; null between days.
extern CWarRecord* g_CurrentSiege;
void SetCurrentSiege(CWarRecord* record);

// An army reaches a place it attacks: it opens the siege, joins the running
// one as relief, or (a convoy) feeds the attackers.
void StartSiegeSwapped(int army, int place);
void StartSiege(int place, int army);
// Ends a decided siege: the armies' results, the defenders' army dissolved
// and the others sent home, the place to the winner, the record free.
void EndSiege(CWarRecord* record);
// The first telling of a decided siege: the armies' results, then the
// player's result text or the notice of another force's siege.
void AnnounceSiegeResult(CWarRecord* record);
// The siege screen: whether it is open on the record, and its redraw when it
// is (nothing otherwise).
int IsSiegeScreenOf(const CWarRecord* record);
void RefreshSiegeScreen(const CWarRecord* record);
// After a siege starts, ends or changes away from its screen: the world map
// marks the player's siege for the status panel and refreshes.
void RefreshAfterSiegeChange();

// Queries the world map asks about the player's siege.
int bIsPlayerInSiege();
int bIsPlayerCouncilRequested();
void RequestPlayerCouncil(int flag);
int bCanJoinPlayerSiege();
