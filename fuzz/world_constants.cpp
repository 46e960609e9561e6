// Feeds arbitrary bytes to the reader of the constants file "TW\WorldCon.qzr",
// then reads every row of every table through its lookups and resets the
// world on what was read (route ends of any value, names of any bytes).
#include "world/place.h"
#include "world/world_constants.h"
#include "world/world_data.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> image(data, data + size);
    LoadWorldConstantsImage(image);
    size_t n = 0;
    for (int i = -1; i <= 800; ++i) n += std::strlen(GetStaticPersonRecord(i).name);
    for (int i = -1; i <= 307; ++i) n += FormatPlaceName(i).size();
    for (int i = -1; i <= 66; ++i) {
        const CountryRecord* c = GetCountryRecord(i);
        if (c) n += std::strlen(c->name);
    }
    g_World.ResetTables(false);
    for (int p = 0; p < PLACE_COUNT; ++p) {
        CPlace& place = GetPlaceById(p);
        n += place.GetName().size() + place.GetProvince() + place.GetRouteSlot(0);
    }
    for (int r = 0; r < MAP_ROUTE_COUNT; ++r) n += GetPlaceTable().GetRoute(r).placeA;
    return n == 0 ? 0 : 0;
}
