// The two armies of a drill, army 0 on the protagonist's side and army 99 on
// the other: for a land drill against a person, a naval drill against a
// person and a garrison drill at a castle or fort. 0 when they cannot be
// formed.
//
// Still to come: the armies are formed with the encounter armies; until
// then they cannot be formed and a drill that is played scores nothing.
#pragma once

int nFormLandDrillArmies(int person);
int nFormNavalDrillArmies(int person);
int nFormGarrisonDrillArmies(int place);
