// The archery game: its settings, the bow and the arrow's pictures, the wall
// and a whole run on the sample screen.
#include "minigames/archery_game.h"

#include "engine/base.h"
#include "minigames/mini_game_frame.h"
#include "minigames/skill_games.h"
#include "platform/headless/headless.h"
#include "shell/game_shell.h"
#include "tests/minigames/skill_game_fixture.h"
#include "ui/picture_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(ArcheryRules, SettingsBowFramesSpeedAndScore) {
    // The wall shrinks as the sum grows. Sum 100 leaves 140 to 240, and 140 / 30 = 4, plus 6,
    // times 8 gives 80. At level 5 with sum 120 it is 4 + 16 = 20, times 8 = 160, under the limit
    // of 192. From 240 on only 6 * 8 = 48 remains.
    struct Case {
        int level, sum, arrows, bar, wall;
    } const cases[] = {
        {0, 100, 5, 40, (140 / 30 + 6) * 8},  // 80
        {5, 120, 25, 48, (4 + 16) * 8 > 192 ? 192 : (4 + 16) * 8},
        {0, 240, 5, 64, 48},
        {0, 400, 5, 80, 48},  // the sum beyond 240 keeps the wall at its least
    };
    for (const Case& c : cases) {
        const ArcherySetting s = GetArcherySetting(c.level, c.sum);
        EXPECT_EQ(s.arrows, c.arrows) << c.sum;
        EXPECT_EQ(s.barLength, c.bar) << c.sum;
        EXPECT_EQ(s.wallHeight, c.wall) << c.sum;
    }
    // Pairs of draw and frame on both sides of each change: 40 is still frame 0 and 41 is frame 1,
    // up to the full draw of 160.
    const int frames[][2] = {{0, 0},   {40, 0},  {41, 1},  {80, 1},  {81, 2},
                             {104, 2}, {105, 3}, {136, 3}, {137, 4}, {160, 4}};
    for (const auto& f : frames) EXPECT_EQ(BowFrame(f[0]), f[1]) << f[0];
    EXPECT_EQ(ArrowSpeed(0), 600);
    EXPECT_EQ(ArrowSpeed(160), 2200);
    // Each entry is dx, dy and the frame, with y growing downwards: 0 points up, 4 level and 8
    // down. A level arrow gets frame 4 to the left as well as to the right.
    const int dirs[][3] = {{100, 0, 4}, {0, -100, 0}, {0, 100, 8}, {100, -100, 2}, {100, 100, 6}, {-100, 0, 4}};
    for (const auto& d : dirs) EXPECT_EQ(ArrowFrame(d[0], d[1]), d[2]) << d[0] << " " << d[1];
    EXPECT_EQ(ArcheryScore(45, 25), 100);
    // 45 hits are the full score here, and 44 * 100 / 45 = 97.7 is cut to 97.
    EXPECT_EQ(ArcheryScore(44, 25), 97);
}

class ArcheryGame : public SkillGameScreenTest<10> {};

TEST_F(ArcheryGame, AnArrowCentredInTheWallsBandSticksAndTheBarAndHandleFollowTheDraw) {
    CArcheryScene scene;
    scene.SetUp(31, 4, 2);
    ASSERT_NE(scene.wall, nullptr);
    const CRect w = scene.wall->GetRect();
    EXPECT_EQ(w.w, 72);
    EXPECT_EQ(w.y + w.h, 394);
    struct Case {
        int dx, stuck;
    } const cases[] = {{21 + 21, 1}, {22, 1}, {21, 0}, {62, 0}, {61, 1}, {10, 0}};
    // The wall is 72 wide, but only offsets 22 to 61 from its left edge hold an arrow; 21 and 62
    // are just outside.
    for (const Case& c : cases) EXPECT_EQ(scene.bIsInWall({w.x + c.dx, w.y + w.h / 2}), c.stuck) << c.dx;
    const int draws[][2] = {{0, 288}, {160, 128}, {80, 208}};
    for (const auto& d : draws) {
        scene.draw = static_cast<uint8_t>(d[0]);
        scene.RedrawBow();
        // The handle moves left one pixel for each step of draw: 288 - 80 = 208.
        EXPECT_EQ(scene.handle->GetRect().x, d[1]) << d[0];
        EXPECT_EQ(scene.barFill->bIsVisible(), d[0] > 0 ? 1 : 0) << d[0];
    }
    // A level shot at full draw into a wall standing at its height sticks.
    scene.wall->SetPosXY(220, 300);
    scene.angle = 0;
    scene.draw = 160;
    scene.Fly();
    EXPECT_EQ(GetLastArcheryRun().lastStuck, 1);
    scene.Hide();
}

TEST_F(ArcheryGame, ARunRaisesTheFirstWaveWithoutSinkingAndScoresTheHits) {
    g_Shell.SetSkipMiniGameHelp(1);
    std::string script;
    // One shot for each of level 0's five arrows, 3000 apart from 7000 to 19000. For the second,
    // at 10000, the handle is dragged from 8600 and let go at 9200, before the shot.
    for (int k = 0; k < 5; ++k) {
        const int t = 7000 + 3000 * k;
        // The handle pulled to the left for a strong draw on the second arrow.
        if (k == 1) {
            script += At(static_cast<uint64_t>(t - 1500)) + "move 216 510\n";
            script += At(static_cast<uint64_t>(t - 1400)) + "ldown 216 510\n";
            script += At(static_cast<uint64_t>(t - 1200)) + "move 160 510\n";
            script += At(static_cast<uint64_t>(t - 1000)) + "move 150 510\n";
            script += At(static_cast<uint64_t>(t - 800)) + "lup 150 510\n";
        }
        script += Click(static_cast<uint64_t>(t), 56, 484);
        if (k == 1) script += At(static_cast<uint64_t>(t + 200)) + "capture archery-arrow-in-flight\n";
    }
    for (int t = 24000; t < 40000; t += 1000) script += Click(static_cast<uint64_t>(t), 20, 590);
    Script(script);
    // The whole script must be in place first, as this call plays the run to its end.
    const int score = PlayArcheryGame(31, 4, 2);
    const ArcheryRunRecord run = GetLastArcheryRun();
    EXPECT_EQ(run.level, 0);
    EXPECT_EQ(run.arrows, 5);
    EXPECT_GE(run.waves, 1);
    // The first wave rises with no sinking before it, so one wave means 0 sinks and three mean 2.
    EXPECT_EQ(run.sinks, run.waves - 1);
    // The expected score comes from the recorded hits, so the test does not depend on how many
    // arrows stick.
    EXPECT_EQ(score, ArcheryScore(run.hits, 5));
    const std::vector<std::string>& log = plat::headless::RunLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "minigame 10 mode 4 level 0 score " + std::to_string(score)), 1);
}

}  // namespace
