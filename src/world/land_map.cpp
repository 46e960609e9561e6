#include "world/land_map.h"

CLandMap g_LandMap;
CLandMap g_SubLandMap;
