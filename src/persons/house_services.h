// What the person interactions answer to the protagonist's daily update: the
// days of the town development contest his house takes part in.
#pragma once

#include "persons/town_contest.h"

// The daily progress while the contest's 30 days have days left.
inline void RunProtagonistHouseDay() { ContestDailyProgress(); }
// The settlement away from the places when the days have run out.
inline void SettleProtagonistHousePeriod() { SettleContestAway(); }
inline void EndProtagonistHousePeriod() { EndContest(); }

// Keeps valid the contact officers of the lords' forces his house deals
// with, after a force's officers may have changed (a lord's death and
// succession among them). The contacts come with the merchant-house
// dealings; until then there is no contact to keep.
inline void ProcessAssignedOfficers() {}
