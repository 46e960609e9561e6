// The map commands of the world-map scene and the scenic sites on the way:
// which of the six commands the protagonist has where he stands, the yields
// of herbs and iron sand of his spot, and the sites he passes.
#pragma once

#include "world/land_map.h"

// Whether map command 0..5 is offered (army mode given).
int IsMapCommandAvailable(int command, int armyMode);
// The first site on the protagonist's map position that is not hidden; 70
// when none.
int FindScenicSiteHere();
// Whether the map cursor marks a scenic site at the cell.
int IsScenicSiteVisibleAt(MapPoint cell);
// The herbs and the iron sand a day of gathering yields on the protagonist's
// spot (0: nothing grows there).
int HerbYieldHere();
int IronSandYieldHere();
