/*
 * Decides whether a faction and those it has accepted ties with own the held places of its kind in
 * an area; both entries share one scan and differ only in the area test they pass in.
 */
#include "sim/place_control.h"

#include "world/faction.h"
#include "world/ids.h"
#include "world/place.h"

namespace {

template <class InArea>
int AllPlacesFriendly(int faction, int relationMask, InArea inArea) {
    int first, end;
    switch (GetFactionKind(faction)) {
        case 0: first = 0, end = CASTLE_COUNT; break;
        case 2: first = FIRST_MOUNTAIN_FORT, end = FIRST_SEA_FORT; break;
        case 3: first = FIRST_SEA_FORT, end = PLACE_COUNT; break;
        default: return 0;
    }
    CFaction& self = GetFactionById(faction);
    for (int p = first; p < end; ++p) {
        CPlace& place = GetPlaceById(p);
        // Places without a holder are passed over, so an area with no held place of this kind
        // yields 1.
        if (place.GetHolderId() >= PERSON_BOUND || !inArea(place)) continue;
        int owner = place.GetOwnerFactionId();
        if (owner == faction) continue;
        int status = self.GetRelationStatus(owner);
        // Status 0 must be caught before the shift, which would otherwise be by -1. With mask 2,
        // status 2 passes and status 1 fails.
        if (status == 0 || !((relationMask >> (status - 1)) & 1)) return 0;
    }
    return 1;
}

}  // namespace

int bAllCountryPlacesFriendly(int faction, int country, int relationMask) {
    return AllPlacesFriendly(faction, relationMask, [country](CPlace& p) { return p.GetCountryId() == country; });
}

int bAllProvincePlacesFriendly(int faction, int province, int relationMask) {
    return AllPlacesFriendly(faction, relationMask, [province](CPlace& p) { return p.GetProvince() == province; });
}
