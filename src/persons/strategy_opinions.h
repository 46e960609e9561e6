// The instructor of tactics of a lord's house and the opinions on a
// faction's grand goal and strategy that an instructor (mode 1) or an
// allied organisation's head (mode 0) gives the lord.
#pragma once

void BecomeTacticsInstructor(int lord);
void BecomeInstructorFreely(int lord);
void BecomeInstructorInService(int lord);
void ResignTacticsInstructor(int lord);
void GiveStrategyOpinion(int lord, int mode);
int ProposeGoal(int faction, int lord, int mode);
int ProposeStrategy(int faction, int lord, int mode);
// 1 when the head's castle holds the stocks an attack needs.
int bCastleCanAttack(int place);
// The place chosen for an attack proposal (entry 0 a faction's place,
// entry 1 a place); a chooser may answer instead of the place list (tests).
using StrategyPlaceChooser = int (*)(int entry, int lord);
void SetStrategyPlaceChooser(StrategyPlaceChooser chooser);
