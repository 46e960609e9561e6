// The stratagem course of a lord's force: provoking the protagonist's force
// when it stands in the way, the march on the capital, the preparation of a
// war along the strategy, pacts, the absorption of weak vassals and dying
// lords, breaking away from a master and goodwill missions.
#pragma once

#include <cstdint>

class CForce;

void RunStratagemCourse(CForce& force);
int bWouldProvokeForce(int force, int provoked);
void ProvokeForce(int force, int provoked);
void MarchOnCapital(int force);
int bPursueStrategyWar(int force);
int TryAbsorbForce(int force, int target);
int TryVassalizeForce(int force, int target);
int bCanSubdueForce(int force, int target);
int bProposePact(int force, int target);
void BreakAwayFromMaster(int master, int vassal);
void SendGoodwillMission(int force);
int ChooseGoodwillTarget(int faction);
int bIsStrategyObstacle(int faction, int other);
uint32_t nScoreForceWeakness(int candidate, int reference);
// Tribute to the court, or, when none was paid, a covert action.
void PayTributeOrActCovertly(int force);
