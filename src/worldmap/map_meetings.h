// Meeting the travellers on the world map.
//
// Still to come: meeting a traveller and the travellers who act by
// themselves answer that nothing happened.
#pragma once

class CWorldMapScene;

int MeetTraveller(CWorldMapScene& scene, int slot);
int CheckAdjacentEncounters(CWorldMapScene& scene);
