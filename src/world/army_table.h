// The army table, table 5 of the world: 100 campaign armies, each a map mover
// (76 bytes of step state, 554 of plan in the save) and 72 bytes of army
// record. Army 0 is the protagonist's. A new game clears them all; a reset
// leaves them.
#pragma once

#include "world/game_table.h"
#include "world/ids.h"
#include "world/map_mover.h"

#include <cstdint>

class CWarRecord;
class CFieldBattle;

constexpr size_t MAP_MOVER_STATE_SIZE = sizeof(MapMoverState);
constexpr size_t MAP_MOVER_PLAN_SIZE = sizeof(MapMoverPlan);
constexpr size_t MAP_MOVER_SAVED_SIZE = MAP_MOVER_STATE_SIZE + MAP_MOVER_PLAN_SIZE;
constexpr size_t MAP_MOVER_STEP_COUNT_OFFSET = 4;
constexpr size_t MAP_MOVER_CHAIN_OFFSET = MAP_MOVER_STATE_SIZE + 6;
constexpr size_t MAP_MOVER_CHAIN_COUNT_OFFSET = MAP_MOVER_CHAIN_OFFSET + size_t{2} * 273;
constexpr int STEP_LIST_MAX = 251;
constexpr int ROUTE_CHAIN_MAX = 273;

struct ArmyRecord;

#pragma pack(push, 1)
struct ArmyTroopRecord {
    // Clears the 72-byte saved block of an army that starts with its troop
    // record: no officers, every count 0, the order none and the state
    // fields after it reset (inactive).
    static void ClearWithOrder(ArmyRecord& block);

    uint16_t officers[5];  // commander first; 1101 empty
    uint16_t guns;
    uint16_t horses;
    uint16_t cannons;
    uint16_t smallShips;
    uint16_t largeShips;
    uint16_t ironclads;
    uint8_t morale;
    uint8_t training;
    uint32_t soldiers;
    uint32_t provisions;
    uint32_t warFunds;
    uint16_t transported;
    uint16_t spare;
};

struct ArmyOrder {
    uint8_t kind;
    uint8_t link;     // the army this one supports; 101 none
    uint16_t target;  // a place (kinds 0, 1, 6, 7) or an army (2, 3); 65535 none
};
struct ArmyTargetEntry {
    uint16_t word0;  // bit 0 reported, bit 1 general, bits 2..10 place, bits 13..15 kind
    uint16_t word1;  // bits 0..8 a further id, bits 9..15 an army
};
struct ArmyStateRecord {
    uint16_t word;
    uint16_t place;
    uint16_t targetArmy;
    uint16_t targetPlace;
    uint16_t battleTally;
    uint8_t owner;
    uint8_t flags;  // bits 0..2 attrition, 3..5 battle role, 6 restored, 7 stationed
    ArmyTargetEntry entries[3];
    MapPoint lastPosition;
};
struct ArmyRecord {
    ArmyTroopRecord troops;
    ArmyOrder order;
    ArmyStateRecord state;
};
#pragma pack(pop)
static_assert(sizeof(ArmyTroopRecord) == 40);
static_assert(sizeof(ArmyStateRecord) == 28);
static_assert(sizeof(ArmyRecord) == 72);


constexpr size_t ARMY_SAVED_SIZE = MAP_MOVER_SAVED_SIZE + sizeof(ArmyRecord);

// Order kinds.
enum ArmyOrderKind : int {
    ORDER_ATTACK_PLACE = 0,
    ORDER_MOVE_TO_PLACE = 1,
    ORDER_ATTACK_ARMY = 2,
    ORDER_JOIN_ARMY = 3,
    ORDER_WALK_TO_POINT = 4,
    ORDER_FREE = 5,
    ORDER_GO_HOME = 6,
    ORDER_BESIEGE = 7,
    ORDER_HOLD = 8,
    ORDER_NONE = 11,
};
// State word bits.
enum ArmyStateBit : uint16_t {
    ARMY_ACTIVE = 1 << 0,
    ARMY_ATTACKING = 1 << 8,
    ARMY_ATTACK_FLAG = 1 << 9,
    ARMY_NOTICE_GIVEN = 1 << 10,
    ARMY_SCRIPTED = 1 << 11,
    ARMY_UNRESTRICTED = 1 << 12,
    ARMY_DEPARTED = 1 << 13,
    ARMY_PROTAGONISTS = 1 << 14,
    ARMY_DRAWN_TO_ATTACK = 1 << 15,
};
constexpr uint8_t ARMY_STATIONED = 0x80;
constexpr uint8_t ARMY_RESTORED = 0x40;
constexpr int ARMY_RESULT_WON = 1, ARMY_RESULT_DRAWN = 2, ARMY_RESULT_LOST = 3;
constexpr int MOVE_TARGET_NONE = 0, MOVE_TARGET_ARMY = 1, MOVE_TARGET_PLACE = 2;

// The order's class: 0 at an army, 1 to a place, 2 to a point, 4 none.
int GetOrderKindClass(int kind);

// Whether a saved map mover can be walked: at most 251 steps, at most 273
// routes in its chain and every route of the chain a map route.
bool bIsMapMoverBlockValid(const uint8_t* mover);

class CArmy : public CGameRecord, public CMapMover {
public:
    int GetObjectKind() const override { return OBJECT_ARMY; }
    int nGetIndex() const override;
    // The player's own army: army 0 of the table.
    int bIsPlayerArmy() const;

    // The mover's questions.
    int IsActive() const override { return (m_record.state.word & ARMY_ACTIVE) ? 1 : 0; }
    int GetFactionId() const override { return m_record.state.owner; }
    int IsUnrestricted() const override { return (m_record.state.word & ARMY_UNRESTRICTED) ? 1 : 0; }
    int IsReturningHome() const override { return m_record.order.kind == ORDER_GO_HOME ? 1 : 0; }

    ArmyRecord& Record() { return m_record; }
    const ArmyRecord& Record() const { return m_record; }
    void Clear();

    // ---------------------------------------------------------- values
    int GetOfficer(int slot) const { return slot >= 0 && slot < 5 ? m_record.troops.officers[slot] : PERSON_NONE; }
    int GetCommander() const { return m_record.troops.officers[0]; }
    int GetSoldiers() const { return static_cast<int>(m_record.troops.soldiers); }
    int GetMorale() const { return m_record.troops.morale; }
    int GetProvisions() const { return static_cast<int>(m_record.troops.provisions); }
    int GetWarFunds() const { return static_cast<int>(m_record.troops.warFunds); }
    void SetProvisions(int n);
    int nAddProvisions(int n);
    int nSubProvisions(int n);
    void SetWarFunds(int n);
    int nAddWarFunds(int n);
    int nSubWarFunds(int n);
    void SetSoldiers(int n);
    void SetGuns(int n);
    void SetHorses(int n);
    void SetCannons(int n);
    void SetSmallShips(int n);
    void SetLargeShips(int n);
    void SetIronclads(int n);
    void SetMorale(int n);
    int bIsFit() const { return IsActive() && m_record.troops.soldiers != 0 && m_record.troops.morale != 0 ? 1 : 0; }
    int IsStationed() const { return (m_record.state.flags & ARMY_STATIONED) ? 1 : 0; }
    int GetOrderKind() const { return m_record.order.kind; }
    int GetOwnerFactionId(int followLink) const;
    // The place the army stands on, on the grid of the map it is on.
    int GetStayCoordinates() const;
    int GetCurrentPlaceId() const;
    int GetMoveTargetKind() const { return (m_record.state.word >> 6) & 3; }
    int GetMoveTarget() const;
    int GetTargetPlaceId() const;
    int GetTargetArmyIndex() const;
    int GetResult() const { return (m_record.state.word >> 3) & 7; }
    void SetResult(int r);
    int GetAttrition() const { return m_record.state.flags & 7; }
    int nAddAttrition(int n);
    void SetAttackTarget(int place, int flag);
    void SetPlaceTargetKind7(int place, int flag);
    void SetArmyTarget(int army, int attacking, int flag);
    void ClearMoveTarget(int noAttrition);
    int FindFreeTargetEntry(int place) const;
    // Target entry i (0..2): its place (the flag bits and the rest kept), its
    // linked army, and its two-bit state.
    void SetTargetEntryPlace(int i, int place);
    void SetTargetEntryArmy(int i, int army);
    void SetTargetEntryState(int i, int state);
    // Target entry i (0..2) holds a place.
    int bIsTargetEntryUsed(int i) const {
        return i >= 0 && i < 3 && ((m_record.state.entries[i].word0 >> 2) & 0x1FF) < PLACE_EMPTY ? 1 : 0;
    }
    int GetOwnerForceIndex() const;
    int GetSpokesman() const;
    // Puts the owner's narrator into the officer slot (an officer left).
    void SetOfficerToSpeaker(int slot);
    // "規模: 小", "規模: 中" or "規模: 大" by the soldiers in thousands of five.
    const char* GetSizeLabel() const;
    // Tells the player the outcome of each request not yet reported: an
    // accepted one stays, marked reported, with its relief army; a refusal
    // frees its entry.
    void ShowPendingReports();
    int GetBattleRole() const { return (m_record.state.flags >> 3) & 7; }
    void SetBattleRole(int role) {
        m_record.state.flags = static_cast<uint8_t>((m_record.state.flags & ~0x38) | ((role & 7) << 3));
    }
    // Whether the army counts the faction as an enemy.
    int IsHostileTo(int faction) const;

    // ---------------------------------------------------------- orders
    static int bIsOrderValidFor(const CArmy& army, const ArmyOrder& order);
    int Create(int unrestricted, int place, const ArmyTroopRecord& troops, const ArmyOrder& order, int destination);
    int bApplyOrder(const ArmyOrder& order);
    void MeetOfficers();
    void ClearPlaceMarks();
    void MoveTo(int place);
    void SetOrderKind4(MapPoint point);
    void SetOrderKind8();
    void ReturnHome();
    int bCanAttackPlace(int place) const;
    int bCanAttackArmy(int target) const;
    void DrawTroopsFromPlace();
    void GiveTroopsToPlace();
    void Dissolve();
    void Disband();
    void Deactivate();
    int Restore(const uint8_t* block);

    // ------------------------------------------------------ the march
    void Tick();
    void DailyUpdate();
    void DailySupply();
    void UpdateChase();
    int AfterStep();
    int MeetTargetArmy();
    int MeetEnemyOnCell();
    int ArriveAtTarget();
    int DecideAtTarget(int place);
    int StopAtPlaceOnWay();
    int ChooseActionAtPlace(int place);
    // The field battle of army a against army b (by indices).
    static void Battle(int attacker, int defender);
    // After a battle's event: the persons it marked as taken (lost now), freed
    // or held are settled, in class order.
    static void SettleBattleMarks();

private:
    static void TellSiegeRelief(const CWarRecord& record, int relief);
    static void SettleOpenBattle(int a, int b, int outcome, const bool* sideA, const bool* sideB, int endEventRan);
    static void SettleSiegeBattle(CWarRecord& record, int a, int b, int outcome, const bool* sideB,
                                  const CFieldBattle& battle);
    int IsOnSameCell(const CArmy& other) const { return GetPosition() == other.GetPosition(); }
    void SetMoveTargetBits(int kind) {
        m_record.state.word = static_cast<uint16_t>((m_record.state.word & ~0xC0) | ((kind & 3) << 6));
    }

    ArmyRecord m_record{};
};

class CArmyTable : public CGameTable {
public:
    CArmyTable();
    void Reset() override {}
    int InitFromScenario(CScenarioFile* file) override;
    int nGetTableId() const override { return 5; }
    void DailyUpdate() override;
    void AppendSavedBlocks(SavedBlockList& out) override;
    bool bIsSavedBlockValid(const uint8_t* bytes) const override;

    // Record i; any other index gives record 99.
    CArmy& GetArmy(int i);
    // 0..99; 101 for null or a record of no table.
    int GetArmyIndex(const CArmy* army) const;
    // The first record in [from, to) whose mover is not active; null when none.
    CArmy* FindFreeArmy(int from, int to);
    // n ticks of every active army; a pending request ends the call.
    void Advance(int n);

private:
    CArmy m_armies[ARMY_COUNT];
};

CArmy& GetArmyByIndex(int i);

// Labels and values the army screens and battles ask for.
const char* GetTroopTypeName(int type, int withSuffix);
const char* GetArmySlotLabel(int slot);
int GetPersonTroopLimit(int person);
int nComputeShipTotal(int small, int large, int ironclads);
int GetFactionSpeaker(int faction);
int GetPlaceKindSpeaker(int place);
int GetFortKindOfPlace(int place);
int bAreFactionArmiesLinked(int a, int b);
int bIsPlaceTargetedByArmy(int place, int skipEngaged);
// The army screens' forming block: five officer words 1101, five of 10, five
// of 0 and seven more of 0.
constexpr int ARMY_DRAFT_WORDS = 22;
void ClearArmyDraft(uint32_t* block);
int bDifferentIdPair(MapPoint a, MapPoint b);
// A unit's ability and skill in battle: its own person's, else drawn from the
// army's commander, else by the army's owner.
int GetArmyUnitAbility(const CArmy* army, int person, int ability);
int GetArmyUnitSkill(const CArmy* army, int person, int skill);
