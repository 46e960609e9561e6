// What the tests of the military facilities share: the first place of a
// kind held by somebody other than the protagonist, and a scene of it shown.
#pragma once

#include "engine/screen_buffer.h"
#include "tests/facilities/facility_fixture.h"
#include "world/ids.h"
#include "world/place.h"

#include <memory>

namespace facilitytest {

// The first place of from..to-1 whose holder is a person other than the
// protagonist and whose owner is a faction; 275 when none.
inline int HeldPlace(int from, int to) {
    for (int id = from; id < to; ++id) {
        CPlace& p = GetPlaceById(id);
        if (bIsValidFactionId(p.GetOwnerFactionId()) && bIsPersonId(p.GetHolderId()) && p.GetHolderId() != kHero)
            return id;
    }
    return PLACE_NONE;
}

class MilitaryFacilityTest : public FacilityTest {
protected:
    // The protagonist stands in the place and the scene is shown.
    template <class Scene>
    std::unique_ptr<Scene> Visit(int place) {
        StandIn(place);
        auto scene = std::make_unique<Scene>(GetPlaceById(place));
        CUpdateScope batch;
        scene->Show();
        return scene;
    }
};

}  // namespace facilitytest
