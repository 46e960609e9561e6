// What happens where the protagonist stops or walks on the map: which map
// commands he has, the scenic sites, meeting the travellers beside him, the
// dangers of the road and the sea, and entering a place from the map.
//
// Still to come: the six commands' actions, meeting travellers, the road
// robbery, the sea toll, pirates and the storm, and the blockade of a place
// answer that nothing happened.
#pragma once

#include "world/land_map.h"

class CWorldMapScene;

// Whether map command 0..5 is offered (army mode given).
int IsMapCommandAvailable(int command, int armyMode);
// The first site on the protagonist's map position that is not hidden; 70
// when none.
int FindScenicSiteHere();
// Whether the map cursor marks a scenic site at the cell.
int IsScenicSiteVisibleAt(MapPoint cell);
void VisitScenicSiteHere();

int MeetTraveller(CWorldMapScene& scene, int slot);
int CheckAdjacentEncounters(CWorldMapScene& scene);
void CheckRoadRobbery();
void CheckArmySeaToll();
void MeetPiratesAtSea();
void WeatherStormAtSea();

// 1 when the protagonist gets through a blockade of the place.
int BlockadeAtPlace(int place);
// Entering a place from the map; 1 when the scene now leaves for the place.
int EnterPlaceFromMap(CWorldMapScene& scene, int place);
