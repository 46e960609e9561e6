// Feeds arbitrary bytes to the reader of the world map's block table
// ("MapFHTbl.qzr"): every record it leaves must list 0..5 places, each a
// place id below 274, and records past the bytes given must be empty.
#include "fuzz/fuzz_options.h"
#include "worldmap/map_picture_cache.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    UseDefaultMaxLen(argc, argv, kMapBlockPlacesBytes + 64);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MapBlockPlacesRecord records[kMapBlockPictures];
    const MapBlockTableRead read = ParseMapBlockPlaces(data, size, records);
    if ((read == MapBlockTableRead::Short) != (size < kMapBlockPlacesBytes)) std::abort();
    for (int n = 0; n < kMapBlockPictures; ++n) {
        const MapBlockPlacesRecord& r = records[n];
        if (r.count < 0 || r.count > kMapPlacesPerBlock) std::abort();
        for (int i = 0; i < r.count; ++i)
            if (r.places[i] >= 274) std::abort();
        if (static_cast<size_t>(n) * sizeof(MapBlockPlacesRecord) >= size && r.count != 0) std::abort();
    }
    return 0;
}
