#include "engine/surface.h"
#include "persons/contest_windows.h"
#include "persons/town_contest.h"
#include "tests/info/info_fixture.h"
#include "tests/persons/talk_recorder.h"
#include "ui/image_library.h"
#include "ui/picture_window.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// The contest of lord 0 on the sample screen: the player's house 70
// develops town 180 against houses 72 and 73; the protagonist (person 0)
// and three officers of the sample with portraits are in charge.
class ContestScreens : public InfoTest {
protected:
    void SetUp() override {
        InfoTest::SetUp();
        if (HasFatalFailure()) return;
        const int houses[3] = {70, 72, 73};
        const int towns[3] = {180, 204, 216};
        const int agents[4] = {kMe, 1, 2, 12};
        SetRandomSeed(7);
        SetUpTownContest(0, houses, towns, agents);
        CProtagonist& h = GetProtagonistTable();
        for (int i = 0; i < 4; ++i) h.SetAgentJob(i, GetProjectJob(h.GetProjectKind(0), i));
        h.SetHouseFlagBits(0x08, 1);
        h.SetHouseDaysLeft(kContestDays);
        for (int d = 0; d < 5; ++d) {
            ContestDailyProgress();
            h.SetHouseDaysLeft(h.GetHouseDaysLeft() - 1);
        }
    }
    // The bar's pixel at column x of the empty (row 0) or full (row 16) bar.
    static uint16_t BarPixel(int x, int row) {
        CSurface bar;
        EXPECT_TRUE(g_ImageLibrary.LoadImageCopy(&bar, kValueBarImage));
        const uint16_t p = bar.GetPixel16(CPoint{x, row + 8});
        bar.Free();
        return p;
    }
    static constexpr int kMe = 0;
    CTalkRecorder talk;
};

TEST_F(ContestScreens, TheAssignmentDialogListsTheKindsJobs) {
    const int kind = GetProtagonistTable().GetProjectKind(0);
    int jobs[4], persons[4] = {kMe, 1, 2, 12};
    for (int r = 0; r < 4; ++r) jobs[r] = GetProjectJob(kind, r);
    CPictureWindow* window = MakeProjectAssignWindow(jobs, persons, 1100);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetRect(), CRect(80, 114, 520, 148));
    EXPECT_TRUE(std::filesystem::exists(Shoot("contest-assign")));
    DeleteContestWindow(window);
}

TEST_F(ContestScreens, TheStatusWindowFillsTheBarAtThreeThousand) {
    CProtagonist& h = GetProtagonistTable();
    h.SetAgentValue(1, kAgentValueMax);
    h.SetAgentValue(2, 0);
    CProjectStatusWindow status;
    status.Create(h.GetProjectKind(0), 16, 100, 1024);
    ASSERT_NE(status.Window(), nullptr);
    ASSERT_NE(status.PictureWindow(), nullptr);
    EXPECT_EQ(status.PictureWindow()->GetRect().x, 16 + 344);
    const CSurface& s = *status.Window()->OwnedSurface();
    // Agent 1's bar (row at y 92) is full to its last column, agent 2's
    // (y 116) empty from its first.
    EXPECT_EQ(s.GetPixel16(CPoint{184 + kValueBarWidth - 1, 92 + 4 + 8}), BarPixel(kValueBarWidth - 1, 16));
    EXPECT_EQ(s.GetPixel16(CPoint{184, 116 + 4 + 8}), BarPixel(0, 0));
    EXPECT_NE(BarPixel(0, 0), BarPixel(0, 16));
    EXPECT_TRUE(std::filesystem::exists(Shoot("contest-status")));
}

TEST_F(ContestScreens, AWorkedDayRedrawsTheStatusWindow) {
    CProtagonist& h = GetProtagonistTable();
    CProjectStatusWindow status;
    status.Create(h.GetProjectKind(0), 16, 100, 1024);
    const int days = h.GetHouseDaysLeft();
    const int amount = h.GetProjectAmount(0);
    EXPECT_EQ(ContestWorkDaysFor(1, nullptr), 1);
    EXPECT_EQ(h.GetHouseDaysLeft(), days - 1);
    EXPECT_GT(h.GetProjectAmount(0), amount);
    EXPECT_TRUE(std::filesystem::exists(Shoot("contest-worked-day")));
}

TEST_F(ContestScreens, TheResultWindowShowsEachAgentsMerit) {
    const int gains[4] = {120, 80, 95, 60};
    CProjectResultWindow result;
    result.Create(gains, 1024);
    ASSERT_NE(result.Window(), nullptr);
    EXPECT_EQ(result.Window()->GetRect(), CRect(16, 23, 336, 446));
    EXPECT_TRUE(std::filesystem::exists(Shoot("contest-result")));
}

}  // namespace
