// The building site on the sample screen: every piece picked from the tray,
// turned and dropped on its place fills the site; the stop button ends the
// game with what lies on the site.
#include "minigames/building_site_game.h"

#include "engine/base.h"
#include "minigames/mini_game_frame.h"
#include "minigames/mini_games.h"
#include "platform/headless/headless.h"
#include "tests/minigames/skill_game_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::pair<int, int> kTray[kBuildingPieces] = {{66, 158},  {56, 246},  {56, 334},  {56, 422},
                                                        {148, 174}, {138, 238}, {138, 334}, {138, 410},
                                                        {218, 156}, {218, 238}, {218, 326}, {218, 410}};

using Cells = std::set<std::pair<int, int>>;

Cells ShapeCells(int piece, int o, int c0, int r0) {
    Cells cells;
    for (int k = 0; k < 5; ++k)
        for (int b = 0; b < 8; ++b)
            if ((GetBuildingPiece(piece, o)[k] >> (7 - b)) & 1) cells.insert({c0 + b, r0 + k});
    return cells;
}

// Where piece i lies on the turned site: orientation and box corner.
struct Drop {
    int o = -1, c0 = 0, r0 = 0;
};
Drop FindDrop(int i) {
    const BuildingLayout& lay = GetLastBuildingLayout();
    Cells turned;
    for (const auto& [c, r] : ShapeCells(i, lay.orientation[i], lay.column[i], lay.row[i])) {
        int tx = 0, ty = 0;
        TurnBuildingCell(lay.turn, c, r, &tx, &ty);
        turned.insert({tx, ty});
    }
    for (int o = 0; o < 4; ++o)
        for (int r0 = -2; r0 < kSiteSize; ++r0)
            for (int c0 = -2; c0 < kSiteSize; ++c0)
                if (ShapeCells(i, o, c0, r0) == turned) return {o, c0, r0};
    return {};
}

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
    constexpr uint32_t kSeed = 17;
    const BuildingTables tables = SaveBuildingTables();
    SetRandomSeed(kSeed);
    BuildingSite probe;
    StartBuildingSite(4, 1101, &probe);
    const int n = BuildingPieceCount(0);
    std::string script;
    uint64_t t = 6000;
    for (int i = 0; i < n; ++i) {
        const Drop d = FindDrop(i);
        ASSERT_GE(d.o, 0) << i;
        // Pick it up by its first cell in the tray.
        const Cells home = ShapeCells(i, 0, 0, 0);
        const auto [hc, hr] = *home.begin();
        script += Click(t, kTray[i].first + 20 * hc + 10, kTray[i].second + 20 * hr + 10);
        t += 300;
        for (int k = 0; k < d.o; ++k, t += 300) script += At(t) + "rclick " + XY(700, 560) + "\n";
        const int x = 426 + 20 * d.c0, y = 202 + 20 * d.r0;
        if (i == 2) {
            // Held over the site where it does not fit, then where it does.
            script += At(t) + "move " + XY(x + 40 > 660 ? x - 40 : x + 40, y) + "\n" + At(t + 200) +
                      "capture building-held-nofit\n";
            script += At(t + 300) + "move " + XY(x, y) + "\n" + At(t + 500) + "capture building-held-fits\n";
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
    const BuildingRunRecord run = GetLastBuildingRun();
    EXPECT_EQ(run.level, 0);
    EXPECT_EQ(run.pieces, 8);
    EXPECT_EQ(run.placed, 8);
    EXPECT_EQ(score, 100);
    const std::vector<std::string>& log = plat::headless::RunLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "minigame 3 mode 4 level 0 score 100"), 1);
}

TEST_F(BuildingSiteGame, TheStopButtonScoresWhatLiesOnTheSiteAndARightClickPicksNothingUp) {
    constexpr uint32_t kSeed = 4;
    const BuildingTables tables = SaveBuildingTables();
    SetRandomSeed(kSeed);
    BuildingSite probe;
    StartBuildingSite(5, 1101, &probe);
    const Drop d = FindDrop(0);
    ASSERT_GE(d.o, 0);
    std::string script;
    const Cells home = ShapeCells(0, 0, 0, 0);
    const auto [hc, hr] = *home.begin();
    // A right click on a tray piece picks nothing up; then piece 0 is placed,
    // piece 1 placed nowhere (dropped back beside the tray), and the game stopped.
    script += At(6000) + "rclick " + XY(kTray[0].first + 20 * hc + 10, kTray[0].second + 20 * hr + 10) + "\n";
    script += Click(6400, kTray[0].first + 20 * hc + 10, kTray[0].second + 20 * hr + 10);
    uint64_t t = 6800;
    for (int k = 0; k < d.o; ++k, t += 300) script += At(t) + "rclick " + XY(700, 560) + "\n";
    script += Click(t, 426 + 20 * d.c0, 202 + 20 * d.r0);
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

}  // namespace
