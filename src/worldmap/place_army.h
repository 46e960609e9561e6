// What the world map gives the scripts and the thinking when an army forms at
// a place: the officers it would field and the troop block it takes from the
// place's garrison and stores.
#pragma once

#include <cstdint>

struct ArmyTroopRecord;
struct ArmyOrder;

// The place's commander (its holder, when he lives there) and up to four of
// its officers; empty slots hold the place kind's narrator (1073 mountain
// forts, 1098 sea forts, 1084 others).
void FillPlaceArmyOfficers(uint16_t out[5], int place);
// Fills the troop block from the place: its officers, two thirds of the
// garrison and the rice and gold that such a force needs on the march. 0
// (nothing taken) without a commander or without soldiers.
int bRaiseArmyAtPlace(int place, ArmyTroopRecord* troops, const ArmyOrder* order, int count);
