// What the persons' rules ask of the careers, the succession and the
// protagonist's facade, in the least form those rules rely on until their
// own work brings the whole of each.
#pragma once

#include "world/careers.h"
#include "world/player.h"
#include "world/succession.h"

// The stipend of a class 0..23 (0 for any other).
int GetClassStipend(int cls);
// Takes the person out of the army he serves in: 1 when he served in one.
int RemovePersonFromArmies(int person);
// The person leaves his faction and becomes a ronin.
void ReleasePersonFromService(int person, int toOwnCountry);
// Parents, children and siblings (persons and townspeople 0..1059).
int bAreRelatives(int a, int b);
// A new person in the place of a dead event person: 1 when one was made.
int GenerateEventPerson(int person);
// The population bytes of the country's castles, plus 4 x scale + 40 for
// each of its towns.
int GetCountryPopulation(int country);
