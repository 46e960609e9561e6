// The building site on the sample screen: every piece picked from the tray,
// turned and dropped on its place fills the site; the stop button ends the
// game with what lies on the site.
#include "minigames/building_site_game.h"

#include "engine/base.h"
#include "minigames/mini_game_frame.h"
#include "minigames/mini_games.h"
#include "platform/headless/headless.h"
#include "tests/minigames/scene_watch.h"
#include "tests/minigames/skill_game_clicks.h"
#include "tests/minigames/skill_game_fixture.h"
#include "world/place.h"
#include "world/protagonist_job_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {


class BuildingSiteGame : public SkillGameScreenTest<3> {
protected:
    void SetUp() override {
        SkillGameScreenTest<3>::SetUp();
        g_Shell.SetSkipMiniGameHelp(1);
    }
    void TearDown() override {
        g_Shell.SetSkipMiniGameHelp(0);
        SkillGameScreenTest<3>::TearDown();
    }
    static std::string SideClicks(uint64_t from, uint64_t span) {
        std::string lines;
        for (uint64_t t = from; t < from + span; t += 400) lines += Click(t, 760, 580);
        return lines;
    }
    static std::string XY(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }
};

TEST_F(BuildingSiteGame, EveryPieceDroppedOnItsPlaceFillsTheSite) {
    int played = 0;
    for (const PlayedAfter& c : kPlayedAfter) {
        SCOPED_TRACE(c.name);
        plat::headless::Advance(c.ranFor);
        constexpr uint32_t kSeed = 17;
        const BuildingTables tables = SaveBuildingTables();
        SetRandomSeed(kSeed);
        BuildingSite probe;
        StartBuildingSite(4, 1101, &probe);
        const int n = BuildingPieceCount(0);
        const std::string shot = c.ranFor == 0 ? "building-" : "building-later-";
        std::string script;
        uint64_t t = 6000;
        for (int i = 0; i < n; ++i) {
            const clicks::BuildingDrop d = clicks::FindBuildingDrop(i);
            ASSERT_GE(d.o, 0) << i;
            // Pick it up by its first cell in the tray.
            const CPoint tray = clicks::BuildingTrayPiece(i);
            script += Click(t, tray.x, tray.y);
            t += 300;
            for (int k = 0; k < d.o; ++k, t += 300) script += At(t) + "rclick " + XY(700, 560) + "\n";
            const CPoint corner = clicks::BuildingSiteCorner(d.c0, d.r0);
            const int x = corner.x, y = corner.y;
            if (i == 2) {
                // Held over the site where it does not fit, then where it does.
                script += At(t) + "move " + XY(x + 40 > 660 ? x - 40 : x + 40, y) + "\n" + At(t + 200) + "capture " +
                          shot + "held-nofit\n";
                script += At(t + 300) + "move " + XY(x, y) + "\n" + At(t + 500) + "capture " + shot + "held-fits\n";
                t += 600;
            }
            script += Click(t, x, y);
            t += 400;
        }
        script += SideClicks(t + 500, 10000);
        Script(script);
        RestoreBuildingTables(tables);
        SetRandomSeed(kSeed);
        const int score = PlayBoardGame(1, 4, 1101, 144);
        ++played;
        const BuildingRunRecord run = GetLastBuildingRun();
        EXPECT_EQ(run.level, 0);
        EXPECT_EQ(run.pieces, 8);
        EXPECT_EQ(run.placed, 8);
        EXPECT_EQ(score, 100);
        const std::vector<std::string>& log = plat::headless::RunLog();
        EXPECT_EQ(std::count(log.begin(), log.end(), "minigame 3 mode 4 level 0 score 100"), played);
    }
}

TEST_F(BuildingSiteGame, TheStopButtonScoresWhatLiesOnTheSiteAndARightClickPicksNothingUp) {
    constexpr uint32_t kSeed = 4;
    const BuildingTables tables = SaveBuildingTables();
    SetRandomSeed(kSeed);
    BuildingSite probe;
    StartBuildingSite(5, 1101, &probe);
    const clicks::BuildingDrop d = clicks::FindBuildingDrop(0);
    ASSERT_GE(d.o, 0);
    std::string script;
    const CPoint tray = clicks::BuildingTrayPiece(0);
    // A right click on a tray piece picks nothing up; then piece 0 is placed,
    // piece 1 placed nowhere (dropped back beside the tray), and the game stopped.
    script += At(6000) + "rclick " + XY(tray.x, tray.y) + "\n";
    script += Click(6400, tray.x, tray.y);
    uint64_t t = 6800;
    for (int k = 0; k < d.o; ++k, t += 300) script += At(t) + "rclick " + XY(700, 560) + "\n";
    const CPoint corner = clicks::BuildingSiteCorner(d.c0, d.r0);
    script += Click(t, corner.x, corner.y);
    script += Click(t + 600, 620, 498);  // the stop button
    script += SideClicks(t + 1200, 10000);
    Script(script);
    RestoreBuildingTables(tables);
    SetRandomSeed(kSeed);
    const int score = PlayBoardGame(1, 5, 1101, 144);
    const BuildingRunRecord run = GetLastBuildingRun();
    EXPECT_EQ(run.level, 1);
    EXPECT_EQ(run.placed, 1);
    EXPECT_EQ(score, 100 / 9);
}

// A right click however short: pressed and released at the same moment
// (within one poll) or held for a poll to see.
struct RightClickForm {
    const char* name;
    std::string (*lines)(uint64_t at, const CPoint& p);
};

class BuildingSiteRightClick : public BuildingSiteGame, public ::testing::WithParamInterface<RightClickForm> {};

TEST_P(BuildingSiteRightClick, TurnsTheHeldPieceOncePerClickAndNeverPicksUp) {
    const auto lines = GetParam().lines;
    const CPoint tray = clicks::BuildingTrayPiece(1);
    // A right click on piece 1 in the tray, then a left click picks it up and
    // eleven right clicks at uneven gaps turn it to orientation 3.
    std::string script = lines(6000, tray);
    script += Click(6400, tray.x, tray.y);
    for (uint64_t t = 6900, k = 0; k < 11; ++k, t += 60 + 10 * k) script += lines(t, clicks::kBuildingTurn);
    script += Click(8500, 620, 498);  // the stop button
    script += SideClicks(9100, 10000);
    struct Seen {
        int held = -1, orientation = -1;
    } seen[5];
    int step = 0;
    // Looks at 6300 (after the right click on the tray), 6800 (after the
    // pick-up), then every 500 ms to 8300 (after the turns).
    watch::Watch(plat::headless::Now() + 6300, [&]() {
        const CBuildingSiteScene* s = watch::OnScreen<CBuildingSiteScene>();
        if (s) seen[step] = {s->held, s->held != kNoPiece ? s->orientation[s->held] : -1};
        return ++step < 5;
    });
    Script(script);
    SetRandomSeed(5);
    PlayBoardGame(1, 5, 1101, 144);
    plat::headless::SetBudget(UINT64_MAX, {});
    ASSERT_EQ(step, 5);
    EXPECT_EQ(seen[0].held, kNoPiece);
    EXPECT_EQ(seen[1].held, 1);
    EXPECT_EQ(seen[1].orientation, 0);
    EXPECT_EQ(seen[4].held, 1);
    EXPECT_EQ(seen[4].orientation, 3);
    EXPECT_EQ(GetLastBuildingRun().placed, 0);
}

std::string InstantRightClick(uint64_t at, const CPoint& p) {
    return watch::Lines{}.Line(plat::headless::Now() + at, "rclick " + watch::XY(p)).Text();
}
std::string PressAndReleaseAtOnce(uint64_t at, const CPoint& p) {
    const uint64_t t = plat::headless::Now() + at;
    return watch::Lines{}.Line(t, "rdown " + watch::XY(p)).Line(t, "rup " + watch::XY(p)).Text();
}
std::string HeldRightClick(uint64_t at, const CPoint& p) {
    return watch::Lines{}.RightClick(plat::headless::Now() + at, p).Text();
}

INSTANTIATE_TEST_SUITE_P(Forms, BuildingSiteRightClick,
                         ::testing::Values(RightClickForm{"Instant", InstantRightClick},
                                           RightClickForm{"PressAndReleaseAtOnce", PressAndReleaseAtOnce},
                                           RightClickForm{"Held", HeldRightClick}),
                         [](const ::testing::TestParamInfo<RightClickForm>& info) { return info.param.name; });

TEST_F(BuildingSiteGame, TheDefenceWorkThroughTheJobStepsFillsALevelZeroSiteForSixtySix) {
    const int construction = GetOfficerById(2).GetSkillLevel(8);
    GetOfficerById(2).SetSkillLevel(8, 0);
    CPlace& place = GetPlaceById(0);
    place.SetDefence(place.nGetMinDefence());
    const int before = place.GetDefence();
    int pieces = -1;
    // Once the site stands, every piece goes to its place; talks get a click aside.
    watch::Watch(plat::headless::Now() + 1000, [&]() {
        CBuildingSiteScene* s = watch::OnScreen<CBuildingSiteScene>();
        if (!plat::headless::ScriptDone()) return true;
        const uint64_t now = plat::headless::Now();
        watch::Lines l;
        if (!s || !s->startTick || pieces >= 0) {
            Script(l.Click(now + 100, CPoint{760, 580}).Text());
            return true;
        }
        pieces = s->pieceCount;
        uint64_t t = now + 300;
        for (int i = 0; i < s->pieceCount; ++i, t += 400) {
            const clicks::BuildingDrop d = clicks::FindBuildingDrop(i);
            l.Click(t, clicks::BuildingTrayPiece(i));
            for (int k = 0; k < d.o; ++k) l.RightClick(t += 300, clicks::kBuildingTurn);
            l.Click(t += 300, clicks::BuildingSiteCorner(d.c0, d.r0));
            if (i == 3) l.Capture(t + 200, "building-job");
        }
        Script(l.Text());
        return true;
    });
    SetRandomSeed(23);
    int funds = 0;
    EXPECT_GE(DoJobInPerson(12, 0, &funds, 0), 0);
    plat::headless::SetBudget(UINT64_MAX, {});
    GetOfficerById(2).SetSkillLevel(8, construction);
    const BuildingRunRecord run = GetLastBuildingRun();
    EXPECT_EQ(run.level, 0);
    EXPECT_EQ(run.pieces, pieces);
    EXPECT_EQ(run.placed, pieces);
    // The defence works score the placed share of twelve pieces, without the
    // full level-0 site's 14.
    EXPECT_EQ(run.score, 66);
    const MiniGameCall call = GetLastMiniGameCall();
    EXPECT_EQ(call.target, 1073);
    EXPECT_EQ(call.mode, 0);
    EXPECT_EQ(call.player, 1101);
    EXPECT_EQ(call.extra, 12);
    const std::vector<std::string>& log = plat::headless::RunLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "minigame 3 mode 0 level 0 score 66"), 1);
    // The defence grows by the square of the score over 250 (and the art's 5).
    EXPECT_GE(place.GetDefence() - before, std::min(66 * 66 / 250, place.nGetMaxDefence() - before));
}

}  // namespace
