#include "worldmap/map_meetings.h"

int MeetTraveller(CWorldMapScene&, int) { return 0; }
int CheckAdjacentEncounters(CWorldMapScene&) { return 0; }
