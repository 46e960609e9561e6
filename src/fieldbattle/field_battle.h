// The field battle between armies on the 30 × 30 hex map: six sides of five
// units each, filled from their armies and written back at the end. A battle
// without the protagonist is decided at once from the sides' pools; with him
// the rounds are played through the battle screen's actions.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>

class CArmy;
class CMapGrid;
class CWarRecord;

constexpr int FIELD_SIDE_COUNT = 6;
constexpr int FIELD_UNIT_COUNT = 5;
constexpr int FIELD_SIDE_NONE = 6;
constexpr int FIELD_UNIT_NONE = 5;
constexpr int FIELD_TACTIC_NONE = 61;
constexpr int FIELD_ZONE_NONE = 12;
constexpr int FIELD_ARMY_NONE = 101;
constexpr int FIELD_PLACE_NONE = 275;
constexpr int FIELD_OFFICER_NONE = 1101;
constexpr int FIELD_KIND_UNSET = 15;
constexpr int FIELD_SCRIPT_NONE = 4;
constexpr int FIELD_UNIT_MAX_SOLDIERS = 4095;

// Side results.
constexpr int SIDE_FIGHTING = 0, SIDE_WITHDREW = 1, SIDE_ROUTED = 2, SIDE_EMPTY = 4;

// Teams: sides 0 and 2 against sides 1, 3, 4 and 5 (and the side of no one).
int IsTeamASide(int side);
int IsTeamBSide(int side);
int AreAlliedSides(int a, int b);
int IsNavalKind(int kind);
int IsWaterTerrain(int terrain);
// 1 when an officer 0..999 other than the protagonist is bound to him.
int BondsWithProtagonist(int person);
int GetUnitBaseMovePoints(int kind);
int GetStatusTactic(int index);
int FindStatusIndex(int tactic);

// The records live only in the battle object: none of them is saved.
struct FieldBattleUnitRecord {
    uint32_t officer = FIELD_OFFICER_NONE;
    uint16_t troops = 0;  // bits 0..11 soldiers, 12..15 kind
    uint8_t morale = 0;
    uint8_t training = 0;
    uint16_t flags = 0x4000 | (FIELD_SIDE_NONE << 5) | (FIELD_UNIT_NONE << 8);
    uint16_t merit = 0;
    uint16_t tacticState = 0;
    uint32_t ownTargetSide = FIELD_SIDE_NONE;
    uint32_t ownTargetUnit = FIELD_UNIT_NONE;
    uint64_t knownTactics = 0;
    uint64_t usedTactics = 0;
    uint32_t badge = 0;
    uint32_t bond = 0;

    int GetSoldiers() const { return troops & 0xFFF; }
    int GetKind() const { return troops >> 12; }
    void SetTroops(int soldiers, int kind) {
        troops = static_cast<uint16_t>((soldiers & 0xFFF) | ((kind & 0xF) << 12));
    }
    int GetMovePoints() const { return flags & 0x1F; }
    void SetMovePoints(int n) { flags = static_cast<uint16_t>((flags & ~0x1F) | (n & 0x1F)); }
    int GetOrderedTargetSide() const { return (flags >> 5) & 7; }
    int GetOrderedTargetUnit() const { return (flags >> 8) & 7; }
    void SetOrderedTarget(int side, int unit) {
        flags = static_cast<uint16_t>((flags & ~0x7E0) | ((side & 7) << 5) | ((unit & 7) << 8));
    }
    int GetCondition() const { return (flags >> 11) & 7; }
    int IsOut() const { return (flags >> 14) & 1; }
    int IsOnField() const { return IsOut() ? 0 : 1; }
    int HasActed() const { return (flags >> 15) & 1; }
    void SetActed() { flags |= 0x8000; }
    int GetStatusIndex() const { return (tacticState >> 8) & 0xF; }
    void SetStatusIndex(int i) { tacticState = static_cast<uint16_t>((tacticState & ~0xF00) | ((i & 0xF) << 8)); }
    int GetRoundsLeft() const { return (tacticState >> 12) & 7; }
    void SetRoundsLeft(int n) { tacticState = static_cast<uint16_t>((tacticState & ~0x7000) | ((n & 7) << 12)); }
    int HasMoved() const { return (tacticState >> 15) & 1; }
    int GetTacticUsesLeft() const { return (tacticState >> 4) & 0xF; }
    int GetTacticUsesGranted() const { return tacticState & 0xF; }

    void Assign(int person, int morale, int training);
    int IsAbleToAct() const { return IsOnField() && GetStatusIndex() != 10 && GetStatusIndex() != 11 ? 1 : 0; }
    void SetKnownTactic(int t, int on);
    int KnowsTactic(int t) const { return t >= 0 && t < 64 && ((knownTactics >> t) & 1) ? 1 : 0; }
    void SetUsedTactic(int t, int on);
    int HasUsedTactic(int t) const { return t >= 0 && t < 64 && ((usedTactics >> t) & 1) ? 1 : 0; }
    int IsHeldByStatus() const {
        const int s = GetStatusIndex();
        return s == 3 || s == 6 || s == 8 ? 1 : 0;
    }
    void ClearStatusAndTarget();
    int nComputeMovePoints() const;
    int IsDefeated(int ignoreOut) const;
    int IsDisordered() const { return IsOnField() && (GetCondition() == 1 || GetCondition() == 2) ? 1 : 0; }
    int IsUnableToMove() const {
        const int c = GetCondition();
        return IsOut() || c == 1 || c == 2 || c == 4 ? 1 : 0;
    }
    void EndMove();
    // An attack's wear: training + 1 (at most 100), and the unit is done.
    void Drill();
    void UseTactic(int t);
    void MarkOut() { flags |= 0xC000; }
    void SetStatus(int tactic, int rounds);
    void BeginTurn(int onWater);
    void SetCondition(int condition, int rounds);
    void GainProtagonistExperience(int skill, int exercise);
    void Build(int exercise);
    void Rest();
    int nAddSoldiers(int n);
    int nSubSoldiers(int n);
    int nAddMorale(int n);
    int nAddMerit(int n);
};

struct FieldBattleSideRecord {
    uint32_t army = FIELD_ARMY_NONE;
    uint32_t warFunds = 0;
    uint32_t provisions = 0;
    uint16_t training = 0;
    uint16_t morale = 0;
    uint32_t soldiers = 0;
    uint16_t guns = 0;
    uint16_t cannons = 0;
    uint16_t horses = 0;
    uint16_t ironclads = 0;
    uint16_t largeShips = 0;
    uint16_t smallShips = 0;
    uint16_t merit = 0;
    uint16_t stance = 0;
    FieldBattleUnitRecord units[FIELD_UNIT_COUNT];
    uint32_t zone = FIELD_ZONE_NONE;
    uint32_t arrivalDelay = 0;
    uint32_t result = SIDE_EMPTY;
    // Set when one of the side's units was engaged by a blow this battle.
    uint32_t engaged = 0;

    int HasArmy() const { return army < 100 ? 1 : 0; }
    void FillFromArmy(CArmy* source);
    void WriteBackToArmy();
    int bDeployUnit(int unit, int kind, int n, int tutorial = 0);
    void DeployAuto(int mode);
    // The tutorial's fixed kinds for the side.
    void DeployTutorial(int side);
    void ReturnUnit(int unit);
    void RemoveUnit(int unit);
    int FindUnitOfPerson(int person) const;
    int HasOfficer(int person) const { return FindUnitOfPerson(person) >= 0 ? 1 : 0; }
    int GetActingPerson(int unit, int followStatus) const;
    int nSumSkill(int skill) const;
    int nGetPower() const;
    // The attack value of a unit standing on terrain t: attack kind 1 hand to
    // hand, 2 short-range shooting, 3 gun fire, 4 cannon fire, 12 a tactic T.
    uint32_t nGetUnitAttack(int unit, int attackKind, int terrain, int attacking, int tactic) const;
    // The origin of the side's army: 0 castle or town, 1 mountain fort, 2 sea fort.
    int GetOrigin() const;
    int bApplyLosses(int damage, int ownValue, int enemyValue);
};

class CFieldBattle {
public:
    CFieldBattle();
    CFieldBattle(const CFieldBattle&) = delete;
    CFieldBattle& operator=(const CFieldBattle&) = delete;

    // Kind 1 two armies alone, 9 with the armies bound to them or at sea, 0
    // the relief of a siege, 2, 3, 6, 7, 8 exercises, 4, 5 encounters, 14
    // the tutorial.
    void Setup(int kind, int armyA, int armyB);
    void SetScript(int n) { m_script = static_cast<uint32_t>(n); }
    // Side 2 from the first ally when allyCount is non-zero; sides 3.. from
    // the first `count` armies (at most three).
    void SetExtraSides(int allyCount, const int* allies, int count, const int* armies);
    int nRun();
    int nGetOutcome() const;
    // The result word of the battle that ran: bit 14 set when the
    // protagonist's side won.
    static constexpr int kResultProtagonistWon = 1 << 14;
    int GetResultWord() const { return static_cast<int>(m_resultWord); }

    int IsExercise() const;
    int IsExerciseOrKind9() const;
    int IsAlliedWithPlayer(int side) const { return AreAlliedSides(side, static_cast<int>(m_playerSide)); }
    int IsPrecipitation() const { return m_weather == 2 || m_weather == 3 ? 1 : 0; }
    int HasArmy(int side) const { return side >= 0 && side < FIELD_SIDE_COUNT && m_sides[side].HasArmy(); }
    CArmy& GetSideArmy(int side) const;

    FieldBattleSideRecord& Side(int side) { return m_sides[side]; }
    const FieldBattleSideRecord& Side(int side) const { return m_sides[side]; }
    int GetKind() const { return static_cast<int>(m_kind); }
    int GetFortified() const { return static_cast<int>(m_fortified); }
    void SetFortified(int flag) { m_fortified = static_cast<uint32_t>(flag); }
    int GetLayout() const { return static_cast<int>(m_layout); }
    int GetScript() const { return static_cast<int>(m_script); }
    int GetWeather() const { return static_cast<int>(m_weather); }
    void SetWeather(int w) { m_weather = static_cast<uint32_t>(w); }
    int GetWindDirection() const { return static_cast<int>(m_windDirection); }
    int GetSnowCover() const { return static_cast<int>(m_snowCover); }
    int GetSiegeState() const { return static_cast<int>(m_siegeState); }
    void SetSiegeState(int s) { m_siegeState = static_cast<uint32_t>(s); }
    int GetPlace() const { return static_cast<int>(m_place); }
    CWarRecord* GetSiegeRecord() const { return m_siegeRecord; }
    void SetSiegeRecord(CWarRecord* record) { m_siegeRecord = record; }
    int GetPlayerSide() const { return static_cast<int>(m_playerSide); }
    // The main side (0 or 1) of the player's team; 6 while no side is his.
    int GetPlayerMainSide() const { return static_cast<int>(m_playerMainSide); }
    int GetExerciseScore() const { return static_cast<int>(m_exerciseScore); }
    // The rounds begun since the battle was set up (the first one included).
    int GetRoundsBegun() const { return m_roundsBegun; }
    int GetPlayerStartingSoldiers() const { return static_cast<int>(m_playerStartingSoldiers); }
    void SetPlayerStartingSoldiers(int n) { m_playerStartingSoldiers = static_cast<uint32_t>(n); }
    void SetPlayerSide(int side);

    // The side's plan for the round: its stance and the target it orders.
    void ChooseSideStance(int side);

    // The battlefield.
    void ChooseLayout();
    void ChooseLayoutAtPlace(const CMapGrid& grid, int place, int rough, int water);
    void AssignZones();
    void PlaceSideOnMap(int side);
    void PlaceSides();
    void BeginRound(int first);

    // Automatic resolution.
    int nGetSideDamage(int receiving, int dealing, int value) const;
    int bExchange(int a, int b);
    void AutoResolve();
    void ComputeExerciseScore();
    // Results.
    void ApplyPlayerResult(int won);
    void AwardMerit();
    void AwardBattleMerit();
    void ShowResultMessage(int won);

    // Whether the army's side left the battle (withdrew or was routed): read
    // for joiners after a battle.
    int IsArmySideFlagged(int army) const;

    // The battle screen's actions: a unit of a side acts (player 1 when the
    // protagonist commands it), or, with unit 5, the protagonist orders the
    // whole side he leads; answers non-zero when the battle is decided.
    // Without one every unit acts under the computer's control.
    using UnitAction = std::function<int(CFieldBattle&, int side, int unit, int player)>;
    static void SetUnitActionForTests(UnitAction action) { s_unitAction = std::move(action); }
    // Tests that need a fixed outcome: from nRun on the battle answers it
    // without fighting (-1 ends the seam); the given armies count as flagged.
    static void SetFixedOutcome(int outcome) { s_fixedOutcome = outcome; }
    static void SetFixedFlaggedArmies(const std::bitset<100>& armies) { s_flagged = armies; }
    // Tests that follow the tutorial: told after each turn the lesson gives.
    using TutorialTurnObserver = std::function<void(int side, int unit)>;
    static void SetTutorialTurnObserverForTests(TutorialTurnObserver observer) {
        s_tutorialTurnObserver = std::move(observer);
    }
    // Battles run to their end since the program started (the simulation's report).
    static int nGetBattlesFought() { return s_fought; }

private:
    int nRunBattle();
    void DeploySides();
    void RunMainLoop();
    // The battle screen's action for a unit that the protagonist does not
    // command himself: every unit, his own too (as if delegated), acts under
    // the computer's control; 1 when the battle is decided.
    int RunScreenUnitTurn(int side, int unit);
    // The tutorial's passes: the lesson's script names the unit that acts
    // next until it reaches its end.
    void RunTutorialPasses();
    // The round's start for the units of a side on the field (their movement
    // points, the lapse of their conditions).
    void BeginSideUnitTurns(int side);
    void FindPlayerSide();
    void ShowArrival(int side);
    // The result word from the outcome and the side of army 0's or the
    // protagonist's unit.
    void ComputeResultWord();

    uint32_t m_kind = FIELD_KIND_UNSET;
    // 1: a fortified battle (palisades and traps across the middle columns).
    uint32_t m_fortified = 0;
    uint32_t m_script = FIELD_SCRIPT_NONE;
    uint32_t m_layout = 0;
    uint32_t m_weather = 0;
    uint32_t m_windDirection = 0;
    uint32_t m_snowCover = 0;
    uint32_t m_siegeState = 0;
    FieldBattleSideRecord m_sides[FIELD_SIDE_COUNT];
    uint32_t m_playerSide = FIELD_SIDE_NONE;
    uint32_t m_playerMainSide = FIELD_SIDE_NONE;
    uint32_t m_enemyMainSide = FIELD_SIDE_NONE;
    uint32_t m_exerciseScore = 0;
    uint32_t m_playerStartingSoldiers = 0;
    uint32_t m_place = FIELD_PLACE_NONE;
    CWarRecord* m_siegeRecord = nullptr;
    int m_fixed = -1;
    uint32_t m_resultWord = 0;
    int m_roundsBegun = 0;

    static inline UnitAction s_unitAction;
    static inline TutorialTurnObserver s_tutorialTurnObserver;
    static inline int s_fixedOutcome = -1;
    static inline int s_fought = 0;
    static inline std::bitset<100> s_flagged;
};

CFieldBattle* GetCurrentFieldBattle();
// The battle being fought on the screen; tests and benchmarks set it around
// the map's rules.
void SetCurrentFieldBattle(CFieldBattle* battle);
FieldBattleSideRecord* GetFieldBattleSide(int side);
FieldBattleUnitRecord* GetFieldBattleUnit(int side, int unit);

// The weather of the next round from the battle's and the world's weather
// (both read as rain at most) and a draw r of 0..99; 0 clear, 1 cloudy, 2 rain.
int NextFieldWeather(int battleWeather, int worldWeather, uint32_t r);
// The wind turns one way on a draw below 15, the other way below 30.
int TurnFieldWind(int direction, uint32_t r);

// How a world-map cell looks to a battlefield: 0 water, 1 open land, 2 rough
// ground, or the foothold 0..3 of the place standing on it.
int ClassifyWorldCell(const CMapGrid& grid, int x, int y);

// The score of an exercise of the kind that is not fought.
int ExerciseAutoScore(int kind);
// The drill's score worked out without a battle, as the scenes ask for it.
inline int nAutoResolveDrill(int kind) { return ExerciseAutoScore(kind); }
