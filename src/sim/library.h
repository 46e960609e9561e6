// The thinking library: what the lords' thinking, the castles' decisions and
// the job system share. Person measures and filters handed to the world's
// queries, the questions about the campaign armies and the three ways an
// army is put on the map, and the recruitment of free officers.
#pragma once

#include <span>
#include "worldmap/army_raising.h"

#include <cstdint>

class CPerson;
class CPlace;
struct ArmyTroopRecord;
struct ArmyOrder;

// ------------------------------------------------------ person measures
int bIsFactionReachable(int a, int b);
int bIsRankPowerTooLow(int power, int r);
uint32_t nGetAgentValue(CPerson& p);
uint32_t nGetRecruiterValue(CPerson& p);
int nGetPersuasionPower(int person);
uint32_t nGetPersuasionPowerGrade2(CPerson& p);
uint32_t nGetEnvoyPower(CPerson& p);
int nGetNegotiationPower(int person);
uint32_t nGetNegotiationPowerGrade2(CPerson& p);

// ------------------------------------------------------ person filters
int bIsClassUpperNotTop(CPerson& p);
int bIsClassSeven(CPerson& p);
int bIsWarriorJunior(CPerson& p);
int bIsMerchantJunior(CPerson& p);
int bIsMountainJunior(CPerson& p);
int bIsWaterJunior(CPerson& p);
int bIsUpperClassMember(CPerson& p);
int bIsNotUnderProtagonist(CPerson& p);
// The holder lives at the place and it is not his lord's seat.
int bIsHeldFromElsewhere(CPlace& place);

// ------------------------------------------------------ armies
// Records 5..24 carry the armies the thinking forms.
constexpr int THINKING_ARMY_FIRST = 5, THINKING_ARMY_END = 25;
constexpr int PROTAGONIST_ARMY_FIRST = 1, PROTAGONIST_ARMY_END = 5;

int bHasArmyTargetingFaction(int a, int b);
// Faction 121 (or any id outside 0..119) counts every owner.
int IsPlaceTargetedByArmy(int place, int faction);
int bArmyHeadsForPlaceOf(int place, int faction);
int bIsArmyAtPlace(int place);
int FactionRelationInMask(int a, int b, int mask);
int bHasHomeCastleInCountry(int country, const uint32_t* persons, int count);
int bCanRaiseArmyAt(int place);
int nGetArmyCapacity(int place);
void AttackCourseTarget(int faction);
int bIsRankedHolder(int person);
void SendArmyAgainst(int from, int target);
int bDecidesToAttack(int person, int eager);
int nQueryPlacesOfLordByKind(int lord, std::span<uint32_t> out);
int nListArmyOfficers(int faction, int place, uint32_t* out);

// ------------------------------------------------------ recruitment
int nGetTalentSum(CPerson& p);
int bForceWouldRecruit(CPerson& c, int t, int head);
int bHouseWouldRecruit(CPerson& c, int t, int head);
int bMountainBandWouldRecruit(CPerson& c, int t, int head);
int bWaterBandWouldRecruit(CPerson& c, int t, int head);
void RecruitFreeOfficer(int faction);
