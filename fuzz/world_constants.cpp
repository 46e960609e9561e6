// Feeds arbitrary bytes to the reader of the constants file "TW\WorldCon.qzr",
// then reads every row of every table through its lookups and resets the
// world on what was read (route ends of any value, names of any bytes).
#include "world/faction_tables.h"
#include "world/organisation_records.h"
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
    // The organisations' rows, through the handles that read them.
    for (int b = 0; b < BAND_COUNT; ++b) {
        n += GetMountainBandTable().GetBand(b).GetNameText().size() + GetMountainBandTable().GetBand(b).GetNameReading().size();
        n += GetWaterBandTable().GetBand(b).GetNameText().size() + GetWaterBandTable().GetBand(b).GetNameReading().size();
    }
    for (int z = -1; z <= WATERWAY_COUNT; ++z) {
        CWaterwayZone& zone = GetWaterwayTable().GetZone(z);
        n += zone.GetName().size() + zone.GetPortOwner() + zone.GetProvince() + GetWaterwayProvince(z);
        for (int k = 0; k < 4; ++k) n += zone.GetNeighbour(k) + GetWaterwayNeighbourZone(z, k);
        n += GetWaterwayTable().FindZoneByPort(FIRST_SEA_FORT + (z & 15));
    }
    for (int s = 0; s < SECT_COUNT; ++s) n += GetMartialSectTable().GetSect(s).GetName().size();
    for (int h = 0; h < MERCHANT_HOUSE_COUNT; ++h) n += GetMerchantHouseTable().GetHouse(h).GetNameText().size();
    for (int i = -1; i <= RENEWAL_NAME_COUNT; ++i) n += std::strlen(GetRenewalNameRow(i).givenName);
    return n == 0 ? 0 : 0;
}
