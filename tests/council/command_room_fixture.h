// The command room of force 0's head at his home castle: the protagonist is
// that lord (class 8) and his subordinates living there are present.
#pragma once

#include "council/command/command_room.h"
#include "tests/facilities/facility_fixture.h"
#include "tests/persons/talk_recorder.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/queries.h"

#include <memory>
#include <vector>

namespace commandtest {

class CommandRoomTest : public facilitytest::FacilityTest {
protected:
    void SetUp() override {
        FacilityTest::SetUp();
        lord = GetFactionById(0).GetHeadId();
        castle = GetFactionById(0).GetHomePlaceId();
        ASSERT_TRUE(bIsCastleId(castle));
        g_Shell.SetProtagonistId(lord);
        Hero().ClearJob();
        Hero().SetClass(8, 0, 0);
        ASSERT_EQ(Hero().GetClass(), 8);
        StandIn(castle);
    }
    // The subordinates present at the place (standings 1..3).
    std::vector<int> Present(int place) const {
        uint32_t ids[1000];
        const int n = QuerySubordinates(lord, ids, 0, nullptr, place, 7);
        return std::vector<int>(ids, ids + n);
    }
    std::unique_ptr<CCommandRoomScene> Room(int place) {
        auto scene = std::make_unique<CCommandRoomScene>(GetPlaceById(place));
        CUpdateScope batch;
        scene->Show();
        return scene;
    }
    std::unique_ptr<CCommandRoomScene> Room() { return Room(castle); }
    int lord = PERSON_NONE, castle = PLACE_NONE;
};

}  // namespace commandtest
