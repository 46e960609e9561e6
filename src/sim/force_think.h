// The lords' forces: their periodic thinking, the strategy they keep and the
// course they choose for each period.
#pragma once

#include <cstdint>

// Declares free functions that receive a force either as a CForce reference or as an integer id,
// so a forward declaration of the class is enough here and the full definition is needed only
// where its members are used.
class CForce;

void ForceThink(CForce& force);
void RunArmamentCourse(CForce& force);
void RunDomesticCourse(CForce& force);
void RunStratagemCourse(CForce& force);
int bRelocateSeat(CForce& force);
int ChooseRelocationTarget(int faction);
void CourtAndRecruitStep(CForce& force);
void MoveSurplusFromLordCastles(int faction);
void TopUpFrontierCastles(int faction);
void RunForceLogistics(CForce& force);
int IsWarStrategy(int strategy);

#include "sim/court.h"

// ---------------------------------------------------------------- strategy
void UpdateStrategy(CForce& force);
int bFollowLordAttackJob(CForce& force);
int bFollowCapitalMarchRoute(int force);
int bTerritoryDeveloped(CForce& force);
int bArmedForWar(CForce& force);
int bChooseWarStrategy(CForce& force);
int ChooseForceToAttack(int force, int regionDone);
int bHomeCountryHasRival(int force);
int bHasCastleWithinReach(int faction, int target);

// ------------------------------------------------------------------ course
void ChooseCourse(CForce& force);
void ChooseCourseByTemper(CForce& force);
void ChooseRandomCourse(CForce& force);
void ChooseWarCourse(CForce& force);
// The signature carries no capacity for out, so the caller has to supply an array large enough for
// every id that can be written.
int ListWarCandidateCastles(int force, uint32_t* out);
