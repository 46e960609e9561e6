// The sick stranger in town: a protagonist of some fame who serves a lord may
// find, on arriving in a town, a stranger collapsed in the street. He gives
// water, walks away or treats him; sometimes the stranger belongs to a
// mountain band hostile to his lord and the help ends in an attack.
#pragma once

#include <cstdint>

// Counter 17 keeps the event away while it is not 0; the protagonist's day
// lowers it by one.
constexpr int SICK_STRANGER_COUNTER = 17;

// The stranger to meet, or 1101 for no event.
int ChooseSickStranger();
// 1 when the protagonist died in the attack, else 0.
int MeetSickStranger(int person);
int GiveStrangerWater(int person, int trap);
int RevealStranger(int person);
int FightStranger(int person);
// The medicines in stock, sorted; the count.
int ListMedicineItems(uint32_t* out);
// Whether the medicine helps the stranger.
int bDoesMedicineHelpStranger(int item);
