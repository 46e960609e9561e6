#include "world/route_search.h"

#include "world/ids.h"

// Places are held by nobody until the place table is read, so nothing costs
// more to enter.
int nGetPlaceEntryPenalty(uint32_t noPenalty, int place, int isTarget, int factionId) {
    if (noPenalty || !bIsValidFactionId(factionId) || isTarget || !bIsValidPlaceId(place)) return 0;
    return 0;
}
