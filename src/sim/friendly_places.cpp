/*
 * Both public tests hand a country or province filter to one shared scan, which walks the id range
 * of the faction's own kind of place and stops with 0 at the first held place in unfriendly hands.
 */
#include "sim/friendly_places.h"

#include "world/faction.h"
#include "world/ids.h"
#include "world/place.h"

namespace {

void PlaceRangeOf(int faction, int& first, int& end) {
    if (bIsMountainBandFactionId(faction)) {
        first = FIRST_MOUNTAIN_FORT;
        end = FIRST_SEA_FORT;
    } else if (bIsWaterBandFactionId(faction)) {
        first = FIRST_SEA_FORT;
        end = PLACE_COUNT;
    } else {
        first = 0;
        end = CASTLE_COUNT;
    }
}

template <class InArea>
int AllPlacesFriendly(int faction, int relationMask, InArea inArea) {
    if (!bIsValidFactionId(faction)) return 0;
    int first = 0, end = 0;
    PlaceRangeOf(faction, first, end);
    CFaction& f = GetFactionById(faction);
    for (int id = first; id < end; ++id) {
        CPlace& place = GetPlaceById(id);
        if (!place.IsHeld() || !inArea(place)) continue;
        int owner = place.GetOwnerFactionId();
        if (owner == faction) continue;
        if (!bIsValidFactionId(owner)) return 0;
        int status = f.GetRelationStatus(owner);
        // Status s is looked up as bit s - 1: a mask of 5 (binary 101) accepts 1 and 3 and refuses
        // 2. The range check must come first, as a shift by a negative count is undefined.
        if (status < 1 || status > 3 || !(relationMask & (1 << (status - 1)))) return 0;
    }
    // An area without a held place of this kind passes too.
    return 1;
}

}  // namespace

int bAllCountryPlacesFriendly(int faction, int country, int relationMask) {
    return AllPlacesFriendly(faction, relationMask, [country](CPlace& p) { return p.GetCountryId() == country; });
}

int bAllProvincePlacesFriendly(int faction, int province, int relationMask) {
    return AllPlacesFriendly(faction, relationMask, [province](CPlace& p) { return p.GetProvince() == province; });
}
