// What the place view and the facility scenes call of the person
// interactions, the price tables and the player's merchant house, and what
// they offer the person interactions. The gates and the choice of whom to
// visit are the person interactions' own. Still least forms under their
// final names: the place action only speaks, and the price tables list the
// prices in the talk window.
#pragma once

#include "persons/conversation.h"
#include "persons/gates.h"
#include "persons/lessons.h"
#include "persons/visit_choice.h"

// The townsfolk list's filter: 1 when the person's class is 0 or 9..11.
int IsTownsfolkClass(int person);
// The place action ("內政", "工作") of a holder or a band member.
void WorkOnBase(int place);
// The town encounter: the sick stranger to meet (1101 none), and the
// meeting (1 when the protagonist died in it).
int ChooseSickStranger(int place);
int MeetSickStranger(int person);
// The player's merchant house on arrival at a place.
void MerchantHouseOnArrival(int place);
void MerchantHouseProjectsOnArrival(int place);
