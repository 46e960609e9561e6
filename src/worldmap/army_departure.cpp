#include "worldmap/army_departure.h"

#include "worldmap/map_picture_cache.h"

void ShowArmyDeparture(int place, int, const ArmyTroopRecord&, const ArmyOrder&) { RedrawPlaceIconsIfMapShown(place); }

void ArrangeArmySupply(int, int) {}

void AnnounceArmyTargets(int, int) {}
