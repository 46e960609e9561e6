// The candidates the player's assignment screens offer for a job he hands
// out himself: persons, places to survey, branches to promote, regions,
// waterway zones and trade routes. They only read the world.
#pragma once

#include <cstdint>

// The person (0..999) exists, is at home and free to go: not absent, not
// in an army, his home not in battle, and, with the flag, not ill.
int IsPersonAvailable(int person, int mustBeWell);
// The person exists, is not absent and not in an army.
int IsPersonFree(int person);
// The person's faction has no relation with the place's owner.
int bHasNoRelationWithOwner(int person, int place);
// Castles and forts of factions the protagonist's has no relation with,
// not in battle, not yet known exactly in both respects.
int nListSurveyablePlaces(uint32_t* out);
// The places of the protagonist's house's branches not yet promoted that
// end one of his faction's trade routes.
int nListPromotableBranches(uint32_t* out);
int IsTownSurveyIdle(int town);
// Regions where the person's house has no branch and some town can be
// surveyed for its specialties.
int nListSurveyRegions(int person, uint32_t* out);
// The waterway zones whose port the water band owns (with the flag, only
// the risky ones).
int nListPirateZones(int faction, uint32_t* out, int riskyOnly);
// The faction's routes whose trader house is willing and able to talk.
int nListNegotiableRoutes(int faction, uint32_t* out, int mustBeWell);
int IsTeamJobType(int type);
