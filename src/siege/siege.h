// The siege battle fought day by day: opening a siege and forming its units,
// the siege day's stages, the day's fighting with the computer's orders, and
// the helpers they share (the situation score, labels, area lists).
#pragma once

#include "siege/war_table.h"

#include <cstdint>
#include <string>

// ------------------------------------------------------------ opening

// Clears and fills a new record for the army's attack on the place: works
// from the place's defence, the attacker as side 1, the garrison as side 0
// (state 4 when there is none).
void OpenSiege(CWarRecord& record, int army, int place);
// The works of a siege from the place's scale class and defence (the
// starting defence kept; a defence of 0 leaves a main keep of 100).
void SetSiegeWorks(WarHeaderRecord& header, int scaleClass, int defence);
// The army joins the attackers as relief (sides 2..4); none free: it goes home.
void JoinSiegeAsRelief(CWarRecord& record, int army, int place);
// Forms the place's garrison in a free army record of 30..59 (army 0 when the
// player's army defends); null when no record is free, an inactive army when
// no garrison could be formed.
CArmy* FormDefendingArmy(int army, int place);
void AnnounceSiege(int army, int place);
// Persons whose jobs aim at the besieged place see them end.
void EndJobsAimedAtPlace(int place);
int IsJobTypeId(int type);
// Forms the five units of one side from its army.
void DeploySiegeSide(CWarRecord& record, int side, int reform);
// The category of the siege map: castles by scale class and foothold (some
// named castles have their own), forts by kind and scale class, towns 0.
int GetSiegeLayoutCategory(int place);
// The protagonist takes over the defence of his besieged place.
void StartPlayerSiege(int place);

// ----------------------------------------------------------- the day

void RunSiegeDay(CWarRecord& record);
void CheckSiegeAlliances();
void CheckSidesWithdraw();
void ChooseAllAreas();
void ChooseSideAreas(CWarRecord& record, int side, int keepProtagonist);
void SupplyProvisions();
void LongSiegeFatigue();
void ConsiderReliefRequests();
void AnnounceSideWithdraws(int side, int fewTroops);
void AnnounceProvisionsExhausted(int side);
void AnnounceUnitRouted(int slot, int fromHunger);
void LeaveSiegeScreen();

// ------------------------------------------------------ the fighting

// Order actions.
constexpr int SIEGE_STANDBY = 1, SIEGE_HOLD = 2, SIEGE_STORM = 3, SIEGE_SHOOT = 4, SIEGE_TACTIC = 5;

void RunSiegeFighting();
int ActSiegeUnit(int slot);
int ExecuteSiegeUnitOrder(int slot);
void ChooseSiegeOrder(int slot, int* action, int* position);
// The computer's tactic for the unit, stored with its target: the first of
// its rules whose conditions and chance hold; 1 when one was stored.
int ChooseSiegeTactic(int slot);
int bIsSiegeOrderValid(int slot, int action, int position);
void EndSiegeDayUnits();
int DoStandby(int slot);
int DoHold(int slot);
int DoStorm(int position, int slot);
int DoShoot(int position, int slot);
int DoArrowVolley(int position, int slot);
int DoCrossbowVolley(int position, int slot);
int DoBombardUnits(int position, int slot);
int DoBombardWork(int position, int slot);
int DoSiegeTactic(int slot);
// What holding units set against a storm: 300, the first of the highest
// values in full and a quarter of every other, within 300..2100.
int nGetHoldersResistance(const int* values, int count);
// One target's loss to a volley (kind 0 arrows, 1 crossbows, 2 bombardment
// from the distance) of a unit of power P with the draw k, shared among the
// targets of the area.
int nGetVolleyLoss(int k, int power, int guard, int targets, int kind, int area, int defendingTarget, int startDefence,
                   int distance);
// A defender's loss inside the walls, lessened by the place's starting
// defence: loss x (400 - defence) x 0.002, multiplied from the left; the
// folded rate rounds apart in the last place, which the truncation that
// follows can show.
double nWallProtectedLoss(double loss, int startDefence);
int nGetUnitAttackPower(int slot, int kind);
int nGetUnitHoldValue(int slot);
int nGetUnitArcheryPower(int slot, int kind);
int nGetUnitFirePower(int slot, int kind);
int nGetUnitGuardValue(int slot);
int AdjustPowerForSeaFort(int value, int slot);
int nGetAreaDistance(int slot, int area);
int nBreachWork(int slot, int work);
void DropOuterWorks(int work);
void AnnounceWorkFallen(int slot, int work);
int nRoutUnits(int slot, const int* slots, int count);
void GrantSiegeSkillExperience(CWarRecord& record, int slot, int skill);
// The skill a unit's fighting practises by its troop type: "騎兵" for cavalry
// and assault cavalry, "詭謀" for bandits, "水軍" for ships, else "步兵".
int GetSiegePracticeSkill(int troopType);

// ------------------------------------------------------------ helpers

// Positive favours the attackers; with the flag 0 the defenders' view.
int nGetSiegeScore(const CWarRecord& record, int forAttackers);
const char* GetSiegeCampLabel(int camp);
const char* GetSiegeSideLabel(int side);
const char* GetWorkLabel(int work);
const char* GetSiegeAreaLabel(int area);
// Command 0..5 ("委任" .. "特技"; shooting reads "拋石" for big guns), order
// position 0..13 and tactic target 1..38; empty outside their ranges.
const char* GetUnitCommandLabel(int command, int troopType);
const char* GetOrderPositionLabel(int position);
std::string GetTacticTargetLabel(const CWarRecord& record, int target);
std::string GetSiegeUnitName(const CWarRecord& record, int slot);
// Order positions: 2a + 1 the work of area a, 2a + 2 the enemies there, 13
// the enemies in the ring.
int IsGuardPosition(int position);
int GetAreaOfPosition(int position);
inline int GetWorkPosition(int work) { return 2 * work + 1; }
inline int GetGuardPosition(int area) { return area == AREA_RING ? 13 : 2 * area + 2; }
int IsUnitTarget(int target);
// The area a tactic target lies in: works and enemy areas by their code, a
// unit's own area (7 when it cannot fight); 7 for anything else.
int GetAreaOfTacticTarget(const CWarRecord& record, int target);
// Indexes into lists of order positions or tactic targets: the first naming
// the work; the enemy position of the unit's area (or the unit itself); the
// count when none matches or the unit is of the given camp.
int FindWorkTargetIndex(const int* codes, int count, int work);
int FindWorkCodeIndex(const int* codes, int count, int work);
int FindEnemyPositionOfUnit(const CWarRecord& record, int camp, const int* positions, int count, int slot);
int FindTacticTargetOfUnit(const CWarRecord& record, int camp, const int* targets, int count, int slot);
// The side fights beside the player (the attackers when he takes no part).
int bIsFriendlySide(const CWarRecord& record, int side);
inline int IsBigGunType(int type) { return type == 3 || type == 8 ? 1 : 0; }
// Merit from troops (the siege's and the field battle's results) and the
// bonus of a rank 0..2.
inline int nGetTroopsBonus(int n) { return n * 3 / 100 + 10; }
inline int GetRankBonus(int rank) { return rank == 0 ? 50 : rank == 1 ? 30 : rank == 2 ? 15 : 0; }
// The strength the ceasefire talks weigh: a lord's force's own, a band's from
// its forts; 0 for any other faction.
int nGetFactionStrength(int faction);
// For two lords' forces: no force holds a as vassal and, unless the flag is
// set, no active force is b's vassal.
int bIsFreeForVassalage(int a, int b, int flag);
int bIsShipUnit(const CWarRecord& record, int slot);
int bIsProtagonistUnit(const CWarRecord& record, int slot);
int IsFrontWork(const CWarRecord& record, int work);
// Unit lists: fit units of active sides standing in the area, slots in
// ascending order written to out when given; the count.
int ListSideUnitsInArea(const CWarRecord& record, int area, int* out, int side);
int ListCampUnitsInArea(const CWarRecord& record, int area, int* out, int camp);
int ListCampUnitsWithAction(const CWarRecord& record, int area, int* out, int camp, int action);
// The siege tactics the unit's officer knows for its camp, each flagged
// usable when it allows the unit's troop type; the count.
int ListUsableSiegeTactics(const CWarRecord& record, int slot, uint32_t* ids, uint32_t* flags);
// A unit's officer says a message in the talk window.
void SayAsSiegeUnit(const CWarRecord& record, int slot, int message, int listenerSlot, int wait);

// ------------------------------------------------------- the council's checks
// Why the side may not ask for talks, relief or withdrawal; 0 when it may.
int nCanNegotiate(const CWarRecord& record, int side);
int nCanRequestRelief(const CWarRecord& record, int side);
int nCanWithdraw(const CWarRecord& record, int side);
// Whether the side may stand at the work's area (6 the siege ring).
int bCanAttackWork(const CWarRecord& record, int side, int work);

// ---------------------------------------------------------- end of a siege
// The protagonist's faction when the last end of a siege began.
int GetProtagonistFactionAtSiegeEnd();
// The merits of every winning side of a decided siege (every active side of
// an undecided one).
void ShowSiegeMerits(CWarRecord* record);
// A fallen place goes to the attackers: who holds it now, its prisoners, its
// stocks cut to what survives a storm.
void CapturePlace(CWarRecord* record, int place, CArmy* army);
// The castle's farming value moves on the ranking board from its holder to
// the leader who took it (the holder's part left out when skipHolder is set).
void MoveRankingYield(int place, int leader, int skipHolder);
// The officers living at a captured place: who escapes, serves, goes free or
// dies, and where the survivors go.
void SettlePrisoners(CWarRecord* record, int place, int leader, int captor);
void MarkFormerTies(int person);
int bWillServeCaptor(int captorHead, int prisoner);
// 0 serve, 1 escape, 2 death.
int ChooseCaptiveFate(int prisoner, int captorHead, int leader, int captorFaction);
// The player judges a captive: 0 serve, 1 release, 2 death, 4 undecided.
int AskPrisonerFate(int prisoner, int captorFaction, int owner);
// The prisoner's last words to the other before he takes his own life.
void ShowPrisonerSuicide(int prisoner, int other);
// What an approach of persuasion (0 firm, 1 reasoning, 2 pleading) adds by
// the prisoner's traits; a trait of 3 counts as 2.
int nPersuasionBonus(int prisoner, int approach);
// The protagonist's persuasion score before the draw; approach -1 adds
// nothing (the menu was cancelled).
int nPersuasionScore(int prisoner, int approach, int captorFaction);
// Whether the score wins the prisoner over, by his service inclination.
int bIsPersuaded(int prisoner, int score);
// The percent chance that an officer of the fallen place is caught.
int nGetCaptureChance(int person, int state);
void ExecutePrisoner(int prisoner, int leader, int captorHead);
void ReleasePrisoner(int prisoner, int leader, int captorHead);
