#include "engine/surface.h"
#include "engine/waits.h"
#include "persons/lord_policy.h"
#include "persons/policy_window.h"
#include "tests/info/info_fixture.h"
#include "ui/message_window.h"
#include "ui/picture_window.h"
#include "ui/place_pictures.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_records.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using PolicyWindow = InfoTest;

// The head of a force in his castle, his goal, strategy and the policy of
// taking one of its castles shown while he tells them.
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
    // His strategy: to take a castle of another force.
    CFaction& his = GetFactionById(GetAnyPersonById(lord).GetFactionId());
    int aim = PLACE_NONE;
    for (int c = 0; c < CASTLE_COUNT && aim == PLACE_NONE; ++c)
        if (GetPlaceById(c).IsHeld() && GetPlaceById(c).GetOwnerFactionId() != GetAnyPersonById(lord).GetFactionId())
            aim = c;
    ASSERT_NE(aim, PLACE_NONE);
    const int strategy = his.GetStrategy(), target = his.GetStrategyTarget();
    his.SetStrategy(2);
    his.SetStrategyTarget(aim);
    CPictureWindow backdrop;
    backdrop.CreateSurface(CPoint{0, 0}, 1, kFormat555, CSize{800, 600}, nullptr, nullptr, nullptr, nullptr, 0, 0);
    DrawPlaceImage(backdrop.OwnedSurface(), castle);
    backdrop.Attach();
    backdrop.SetVisible(1);
    CPictureWindow window;
    ForgetCaptured("policy-window");
    // His opening, his goal, then his strategy: the capture with the last line.
    Script(At(400) + "key 13\n" + At(1000) + "key 13\n" + At(1500) + "capture policy-window\n" + At(1600) + "key 13\n");
    ShowPolicyWindow(&window, lord, 0, castle);
    ASSERT_NE(window.OwnedSurface(), nullptr);
    EXPECT_EQ(window.OwnedSurface()->width, 280u);
    EXPECT_EQ(window.OwnedSurface()->height, 104u);
    TellLordPolicy(lord, 1);
    g_MessageWindow.End();
    EXPECT_TRUE(plat::headless::ScriptDone());
    ResetWindowInBracket(&window);
    EXPECT_EQ(window.OwnedSurface(), nullptr);
    // The window over the castle with its third line written, and his words
    // below.
    using e2e::Shows;
    ExpectSights({{"policy-window", {260, 88, 280, 104}, Shows::Ink, 300},
                  {"policy-window", {340, 155, 180, 22}, Shows::Ink, 20},
                  {"policy-window", {400, 495, 390, 95}, Shows::Paper, 2000}});
    backdrop.Reset();
    his.SetStrategy(strategy);
    his.SetStrategyTarget(target);
}

// An officer below the heads shows as his strategy only a job aimed at a
// place, a commandery or a faction, with its target; any other job under
// way reads "無".
TEST_F(PolicyWindow, AnOfficersStrategyIsHisJobAimedAtAPlaceOrNothing) {
    int officer = PERSON_NONE;
    for (int id = 0; id < PERSON_COUNT && officer == PERSON_NONE; ++id) {
        CPerson& p = GetAnyPersonById(id);
        if (bIsPersonId(id) && !p.bIsDead() && bIsForceFactionId(p.GetFactionId()) && !p.IsClassInTopSet() &&
            bIsValidPlaceId(p.GetHomePlaceId()))
            officer = id;
    }
    ASSERT_NE(officer, PERSON_NONE);
    PersonJobRecord& job = *GetOfficerById(officer).GetAttachedRows().job;
    const PersonJobRecord kept = job;
    const int status = GetAnyPersonById(officer).GetJobStatus();
    GetAnyPersonById(officer).SetJobStatus(1);
    auto strategyRow = [&](int type) {
        job.jobType = static_cast<uint8_t>(type);
        job.target = static_cast<uint16_t>(GetAnyPersonById(officer).GetHomePlaceId());
        CPictureWindow window;
        ShowPolicyWindow(&window, officer, 1, PLACE_NONE);
        std::vector<uint16_t> row;
        for (int y = 42; y < 66; ++y)
            for (int x = 16; x < 264; ++x) row.push_back(window.OwnedSurface()->GetPixel16(CPoint{x, y}));
        ResetWindowInBracket(&window);
        return row;
    };
    const std::vector<uint16_t> other = strategyRow(5), none = strategyRow(0), place = strategyRow(28);
    EXPECT_EQ(other, none);
    EXPECT_NE(place, none);
    job = kept;
    GetAnyPersonById(officer).SetJobStatus(status);
}

}  // namespace
