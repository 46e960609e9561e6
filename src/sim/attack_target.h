// The choice of the place to attack among candidates: the route cost from the
// attacking place, friendship, pacts, the pretext for war and the strength of
// both sides; and the concrete target of a person's attack job.
#pragma once

#include <cstdint>

int ChooseAttackTarget(int faction, int from, const uint32_t* candidates, int count);
int ChooseTargetFromHead(int faction, const uint32_t* candidates, int count);
int ChooseTargetFromPlace(int place, const uint32_t* candidates, int count);
int ChooseTargetInCountry(int place, int country);
int ChooseTargetInProvince(int place, int province);
int ChooseTargetOfFaction(int target, int place);
int GetAttackJobTarget(int person);
