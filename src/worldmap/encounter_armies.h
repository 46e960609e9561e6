// Armies that exist only for one battle: the drills that test the
// protagonist's infantry or navy and the two sea encounters of the map. They
// are put into army slots 0 and 99, each ordered against the other slot, for
// the field battle to fight; the caller deactivates them afterwards.
#pragma once

// The two-army set-ups answer 1 when both armies stand ready, else 0. A slot
// that is already in use is never taken over: the call then changes nothing
// and answers 0.
int SetUpNavalDrillArmies(int teacher);
int SetUpLandDrillArmies(int teacher);
// 0 also for a town or an id outside the places.
int SetUpFortDrillArmies(int place);
int SetUpSeaEncounterArmies();
// The toll fleet in slot 99 alone: 1 when it is ready (also when it already
// stood there), else the result of the restore.
int SetUpSeaRaiderArmy();

// The drill table: small ships of the teacher's army by the protagonist's
// navy level 0..5 (his own army has 500 at every level).
int NavalDrillTeacherShips(int level);
