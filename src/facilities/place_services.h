// What the place view and the facility scenes call of the person
// interactions, the price tables and the player's merchant house, and what
// they offer the person interactions. The gates, the choice of whom to
// visit, the place action and the sick stranger are the person
// interactions' own.
#pragma once

#include "persons/conversation.h"
#include "persons/base_work.h"
#include "persons/gates.h"
#include "persons/lessons.h"
#include "persons/sick_stranger.h"
#include "persons/visit_choice.h"

// The townsfolk list's filter: 1 when the person's class is 0 or 9..11.
int IsTownsfolkClass(int person);
// The player's merchant house on arrival at a place.
void MerchantHouseOnArrival(int place);
void MerchantHouseProjectsOnArrival(int place);
