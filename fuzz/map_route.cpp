// Feeds arbitrary bytes to the place table as the route file "MapRoute.qzr",
// then walks every route's step path as the route search would, and reads
// every place's route slots. The file has one size: the bytes as given are
// offered first (any other size is refused whole), then cut or padded with
// zeros to that size, so that every input reaches the paths.
#include "fuzz/fuzz_options.h"
#include "world/world_data.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    UseDefaultMaxLen(argc, argv, MAP_ROUTE_FILE_SIZE + 64);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CPlaceTable& places = GetPlaceTable();
    std::vector<uint8_t> image(data, data + size);
    if (size != MAP_ROUTE_FILE_SIZE && places.bTakeRouteFile(image)) std::abort();  // wrong size taken
    image.resize(MAP_ROUTE_FILE_SIZE);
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
