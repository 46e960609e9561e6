// The merchant-house and smithy tests: the protagonist (person 0) is the lord
// of force 0, of the upper set, with no job, work, own organisation or
// rival's challenge due, and plenty of gold; a scene is shown for a visit.
#pragma once

#include "engine/screen_buffer.h"
#include "tests/facilities/facility_fixture.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <memory>

namespace facilitytest {

class HouseTest : public FacilityTest {
protected:
    void SetUp() override {
        FacilityTest::SetUp();
        Hero().ClearJob();
        Hero().SetFaction(0);
        Hero().SetClass(8, 0, 0);
        Hero().SetIll(0);
        CProtagonist& state = GetProtagonistTable();
        state.SetOwnFactionId(FACTION_NONE);
        state.ClearWork();
        state.SetCounter(17, 5);
        state.SetRivalPerson(PERSON_NONE);
        SetProtagonistGold(500000);
    }
    // The scene of the facility at the town, shown for the visited person.
    template <class Scene>
    static std::unique_ptr<Scene> ShowScene(int town, int visited) {
        StandIn(town);
        GetWorld().CWorldHeader::Record().chosenPerson = static_cast<uint16_t>(visited);
        auto scene = std::make_unique<Scene>(GetPlaceById(town));
        CUpdateScope batch;
        scene->Show();
        return scene;
    }
};

}  // namespace facilitytest
