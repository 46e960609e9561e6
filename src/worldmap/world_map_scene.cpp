#include "worldmap/world_map_scene.h"

CWorldMapScene g_WorldMapScene;
