/*
 * Turns a place kind and a facility number into a newly allocated scene, or null for a pair it
 * does not know. Numbers count only within their own kind: 23 makes a scene at a mountain fort but
 * gives null at a sea fort. The caller owns the returned object and must be ready for null.
 */
#include "facilities/military_scenes.h"

#include "facilities/fort_halls.h"
#include "facilities/garrisons.h"
#include "facilities/shipyard.h"
#include "facilities/training_grounds.h"
#include "world/ids.h"

CSceneBase* MakeMilitaryScene(int placeKind, CPlace& place, uint32_t facility) {
    switch (placeKind) {
    case PLACE_KIND_CASTLE:
        if (facility == 2) return new CCastleGarrisonScene(place);
        return nullptr;
    case PLACE_KIND_MOUNTAIN_FORT:
        if (facility == 22) return new CBanditHallScene(place);
        if (facility == 23) return new CMountainFortGarrisonScene(place);
        if (facility == 24) return new CMountainFortTrainingGroundScene(place);
        return nullptr;
    case PLACE_KIND_SEA_FORT:
        if (facility == 26) return new CPirateMansionScene(place);
        if (facility == 27) return new CSeaFortGarrisonScene(place);
        if (facility == 28) return new CSeaFortTrainingGroundScene(place);
        if (facility == 29) return new CShipyardScene(place);
        return nullptr;
    default: return nullptr;
    }
}
