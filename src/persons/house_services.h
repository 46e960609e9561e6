// What the person interactions answer to the protagonist's daily update: the
// days of the town development contest his house takes part in.
#pragma once

#include "persons/contact_officers.h"
#include "persons/town_contest.h"

// The daily progress while the contest's 30 days have days left.
inline void RunProtagonistHouseDay() { ContestDailyProgress(); }
// The settlement away from the places when the days have run out.
inline void SettleProtagonistHousePeriod() { SettleContestAway(); }
inline void EndProtagonistHousePeriod() { EndContest(); }
