/*
 * Three stubs that form no army and answer 0 for every argument.
 */
#include "worldmap/drill_armies.h"

int nFormLandDrillArmies(int) { return 0; }
int nFormNavalDrillArmies(int) { return 0; }
int nFormGarrisonDrillArmies(int) { return 0; }
