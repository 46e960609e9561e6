/*
 * Answers two questions from the stored rows without changing them: whether two persons are kin,
 * and how many people a country holds.
 */
#include "world/person_services.h"

#include "world/army_table.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_constants.h"
#include "world/world_data.h"


int bAreRelatives(int a, int b) {
    if (!bIsPersonOrTownspersonId(a) || !bIsPersonOrTownspersonId(b)) return 0;
    const int me = GetProtagonistId();
    // In kinship mode 2 the protagonist is kin to nobody, whatever parents are stored.
    if ((a == me || b == me) && GetProtagonistTable().GetKinshipMode() == 2) return 0;
    const PersonCoreRecord& x = GetPersonTable().CoreRows()[a];
    const PersonCoreRecord& y = GetPersonTable().CoreRows()[b];
    if (x.firstParent == b || x.secondParent == b || y.firstParent == a || y.secondParent == a) return 1;
    // A shared parent counts in either slot. PERSON_NONE is left out, or two persons without
    // recorded parents would pass as siblings.
    if (x.firstParent != PERSON_NONE && (x.firstParent == y.secondParent || x.firstParent == y.firstParent)) return 1;
    if (x.secondParent != PERSON_NONE && (x.secondParent == y.firstParent || x.secondParent == y.secondParent))
        return 1;
    return 0;
}

int GetCountryPopulation(int country) {
    if (!bIsValidCountryId(country)) return 0;
    int sum = 0;
    const CastleRecord* castles = GetPlaceTable().CastleRows();
    for (int c = 0; c < CASTLE_COUNT; ++c)
        if (GetPlaceStaticRecord(c).country == country) sum += castles[c].population;
    const PlaceStateRecord* states = GetPlaceTable().StateRows();
    // Towns add a figure derived from their scale: scale 50 gives 240.
    for (int t = FIRST_TOWN; t < FIRST_MOUNTAIN_FORT; ++t)
        if (GetPlaceStaticRecord(t).country == country) sum += 4 * states[t].scale + 40;
    return sum;
}
