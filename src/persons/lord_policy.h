// A lord's policy: the lord telling his goal and strategy, the chances that
// he takes up the protagonist's opinion, whether his faction's strategy is
// reached, and the test whether the protagonist may teach tactics to his house.
#pragma once

#include <cstdint>

// The lord's talk about his goal (or his order under way) and his strategy;
// a nonzero mode opens with the policy question.
void TellLordPolicy(int lord, int mode);

// 1 when the faction's strategy, or with policy 0 or 2 the given place, is
// reached; never for a merchant house.
int IsStrategyAccomplished(int faction, int policy, int place);

// The percentages behind the two opinion draws.
int nOpinionChance(int lord);
int nAttackOpinionChance(int lord, int place);
// One draw each: 1 when the lord accepts the opinion.
int ChanceOpinionAccepted(int lord);
int ChanceAttackOpinionAccepted(int lord, int place);

// The places the person's faction could aim at: the castles of the factions
// a lord's force reaches, the mountain forts of those a mountain band
// reaches, the sea forts of those a water band reaches; none for a merchant
// house. Into out (PLACE_COUNT entries); answers the count.
int nListTargetPlacesOfRivals(int person, uint32_t* out);
// The castles (up to 180), mountain forts (12) or sea forts (16), by the
// kind of the person's faction, reachable from his home within 7 steps;
// none for a merchant house.
int nListPlacesReachableFromHome(int person, uint32_t* out);
// Those places on the place dialog: the place chosen, 275 when none is
// chosen or there is none to choose.
int ChooseTargetPlaceOfRivals(int person);
int ChooseReachablePlace(int person);

// The skill level a house of the officer's force asks of its instructor:
// one for each 5000 of the force's strength, from 1 up to 5.
int nInstructorLevel(int officer);
// 1 when the protagonist may become the tactics instructor of the officer's
// house; the officer tells the reason when not.
int CheckInstructorAdmission(int officer);
// The person's offer of service with the class the protagonist would get.
void ShowServiceOfferTalk(int person);
