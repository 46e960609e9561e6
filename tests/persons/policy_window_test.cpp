#include "engine/surface.h"
#include "engine/waits.h"
#include "persons/policy_window.h"
#include "tests/info/info_fixture.h"
#include "ui/picture_window.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using PolicyWindow = InfoTest;

// The head of a force with an attack strategy on a place, shown with the
// policy of taking one of its castles.
TEST_F(PolicyWindow, ALordsGoalStrategyAndPolicyAreShownAndTheWindowGoes) {
    int lord = PERSON_NONE, castle = PLACE_NONE;
    for (int f = 0; f < FORCE_COUNT && lord == PERSON_NONE; ++f) {
        CForce& force = GetForceByIndex(f);
        if (!force.IsActive() || !bIsPersonId(force.GetHeadId())) continue;
        lord = force.GetHeadId();
        castle = GetAnyPersonById(lord).GetHomePlaceId();
    }
    ASSERT_NE(lord, PERSON_NONE);
    ASSERT_TRUE(bIsValidPlaceId(castle));
    GetAnyPersonById(lord).SetJobStatus(0);
    CPictureWindow window;
    Script(At(300) + "capture policy-window\n" + At(400) + "key 13\n");
    ShowPolicyWindow(&window, lord, 0, castle);
    ASSERT_NE(window.OwnedSurface(), nullptr);
    EXPECT_EQ(window.OwnedSurface()->width, 280u);
    EXPECT_EQ(window.OwnedSurface()->height, 104u);
    WaitForClick();
    EXPECT_TRUE(plat::headless::ScriptDone());
    ResetWindowInBracket(&window);
    EXPECT_EQ(window.OwnedSurface(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(CaptureDir() + "/policy-window.png"));
}

}  // namespace
