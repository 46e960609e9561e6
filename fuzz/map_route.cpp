// Feeds arbitrary bytes to the place table as the route file "MapRoute.qzr",
// then walks every route's step path as the route search would, and reads
// every place's route slots.
#include "world/world_data.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CPlaceTable& places = GetPlaceTable();
    std::vector<uint8_t> image(data, data + size);
    bool ok = places.bTakeRouteFile(image);
    int steps = 0;
    for (int r = 0; r < MAP_ROUTE_COUNT; ++r) {
        const uint8_t* path = places.GetRoutePath(r);
        if (path[0] > STEP_LIST_MAX) std::abort();  // a taken path is walkable
        for (int i = 0; i < path[0]; ++i) steps += (path[1 + i / 4] >> (2 * (i % 4))) & 3;
        if (!ok && (path[0] || places.nGetRouteLength(r))) std::abort();  // a refused file leaves none
    }
    for (int p = 0; p < PLACE_COUNT; ++p)
        for (int i = 0; i < 9; ++i) steps += GetPlaceById(p).GetRouteSlot(i) == MAP_ROUTE_NONE;
    return steps < 0;
}
