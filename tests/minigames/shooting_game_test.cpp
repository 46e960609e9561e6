// The crossbow game: its settings, the bolt's flight, the targets' waves and
// a whole run on the sample screen.
#include "minigames/shooting_game.h"

#include "engine/base.h"
#include "engine/tick_count.h"
#include "engine/ui_manager.h"
#include "minigames/mini_game_frame.h"
#include "minigames/skill_games.h"
#include "platform/headless/headless.h"
#include "shell/game_shell.h"
#include "tests/minigames/skill_game_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The shots fit 5 + 5 * level, held at 25, so levels 5 and 9 give the same number. The bar grows
// in steps of 8 from 32 as the sum of abilities rises. The score is hits * 1000 / (shots * 15),
// cut and capped at 100: 7 of 5 shots gives 7000 / 75 = 93.
TEST(ShootingRules, SettingsScoreAndTheBoltsStart) {
    struct Case {
        int level, sum, shots, bar;
    } const cases[] = {{0, 100, 5, 40}, {5, 120, 25, 48}, {3, 200, 20, 56}, {9, 0, 25, 32}};
    for (const Case& c : cases) {
        const ShootingSetting s = GetShootingSetting(c.level, c.sum);
        EXPECT_EQ(s.shots, c.shots) << c.level;
        EXPECT_EQ(s.barLength, c.bar) << c.level;
    }
    EXPECT_EQ(ShootingScore(8, 5), 100);  // 106 capped
    EXPECT_EQ(ShootingScore(7, 5), 93);
    EXPECT_EQ(ShootingScore(0, 5), 0);
    // Upwards is negative y. A speed of 2400 is 24 pixels a step, as the level flight below shows,
    // so the bolt's units are hundredths of a pixel.
    EXPECT_EQ(BoltVelocity(0).x, 2400);
    EXPECT_EQ(BoltVelocity(0).y, 0);
    EXPECT_EQ(BoltVelocity(90).x, 0);
    EXPECT_EQ(BoltVelocity(90).y, -2400);
    // The target starts at 60000 and its speed loses 50 a step until it stands still: the twenty
    // steps add up to 10500, so the apex is 49500. A smaller number is a higher apex.
    EXPECT_EQ(TargetApex(-1000, 50), 60000 - 1000 - 950 - 900 - 850 - 800 - 750 - 700 - 650 - 600 - 550 - 500 - 450 -
                                         400 - 350 - 300 - 250 - 200 - 150 - 100 - 50);
}

// 9 is this game's number, the same one the log line and SetMiniGamePlayed use.
class ShootingGame : public SkillGameScreenTest<9> {};

TEST_F(ShootingGame, ALevelBoltSinksThirtyEightPixelsInTwentyEightStepsAndAnUprightOneFallsBack) {
    CShootingScene scene;
    scene.SetUp(1, 4, 2);
    struct Case {
        int angle, steps;
        CPoint centre;
    } const cases[] = {{0, 28, {108 + 24 * 28, 357}}, {90, 0, {108, 384}}};
    for (const Case& c : cases) {
        scene.angle = static_cast<uint8_t>(c.angle);
        scene.Fly();
        const ShootingRunRecord r = GetLastShootingRun();
        // A step count of 0 in the table means that the number of steps is not checked for that
        // flight.
        if (c.steps) {
            EXPECT_EQ(r.lastFlightSteps, c.steps) << c.angle;
        }
        EXPECT_EQ(r.lastBoltCentre.x, c.centre.x) << c.angle;
        // The end height is held to a band of 24 pixels, not to one value: 357 to 380 for the
        // level bolt, 384 to 407 for the upright one.
        EXPECT_GE(r.lastBoltCentre.y, c.centre.y) << c.angle;
        EXPECT_LT(r.lastBoltCentre.y, c.centre.y + 24) << c.angle;
        EXPECT_EQ(scene.previousAngle, c.angle);
    }
    scene.Hide();
}

// Command 272 raises the angle by one degree and 273 lowers it; any step past 90 or 0 is dropped,
// and 512 leaves the angle alone. The lower stop matters because the angle is set as an unsigned
// byte, where 0 - 1 would become 255.
TEST_F(ShootingGame, TheAngleButtonsStopAtNinetyAndZero) {
    CShootingScene scene;
    scene.SetUp(1, 4, 2);
    struct Case {
        int from, command, to;
    } const cases[] = {{30, 272, 31}, {90, 272, 90}, {30, 273, 29}, {0, 273, 0}, {45, 512, 45}};
    for (const Case& c : cases) {
        scene.angle = static_cast<uint8_t>(c.from);
        UiEventRecord ev;
        ev.code = kEventLeftClick;
        ev.result = c.command;
        scene.OnEvent(ev);
        EXPECT_EQ(scene.angle, c.to) << c.from << " " << c.command;
    }
    scene.Hide();
}

// In the flags the low four bits mark the targets that are hit and bits 8 to 11 those out of play.
// A fresh wave has all eight clear.
TEST_F(ShootingGame, HitTargetsStayOutOfPlayUntilAllFourAreHitThenANewWaveIsThrown) {
    CShootingScene scene;
    scene.SetUp(1, 1, 2);
    EXPECT_EQ(scene.shots, 25);
    EXPECT_EQ(scene.barLength, 48);
    EXPECT_EQ(scene.flags & 0xF0F, 0u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_GE(TargetApex(scene.startVelocity[i][0], scene.startVelocity[i][1]), 11200);
        EXPECT_LE(TargetApex(scene.startVelocity[i][0], scene.startVelocity[i][1]), 28800);
    }
    scene.flags |= 0x7;  // three hit: they fall out of sight but stay in play
    for (int t = 0; t < 400; ++t) scene.StepTargets();
    EXPECT_EQ(scene.flags & 0xF00, 0u);
    // A hit target that has fallen out of sight must stay where it is, so one more step may not
    // change its height.
    const int32_t kept = scene.position[0][1];
    scene.StepTargets();
    EXPECT_EQ(scene.position[0][1], kept);
    scene.flags |= 0x8;  // the fourth: all four go out of play, then a new wave
    // The loop ends once the four hit bits are no longer all set, which is when the new wave is
    // thrown; 400 steps bound the wait.
    for (int t = 0; t < 400 && (scene.flags & 0xF) == 0xF; ++t) scene.StepTargets();
    EXPECT_EQ(scene.flags & 0xF0F, 0u);
    scene.Hide();
}

// Before the first shot no comment stands: the first timer tick shows the
// prompt without a click, wherever the tick count stands, past 2^31 too.
TEST_F(ShootingGame, TheFirstPromptIsDueAtOnceWhereverTheClockStands) {
    for (const uint32_t at : {1000u, 0x80000000u + 1000u}) {
        SCOPED_TRACE(at);
        // The subtraction is unsigned, so it also gives a usable distance, round the wrap, when
        // the clock already stands past the wanted tick. The second tick would be negative if it
        // were compared as a signed number.
        plat::headless::Advance(at - GetTickCount());
        ASSERT_EQ(GetTickCount(), at);
        CShootingScene scene;
        scene.SetUp(1, 4, 2);
        scene.awaitingShot = 1;
        ASSERT_EQ(scene.promptShown, 0u);
        CUiManager* ui = GetUiManager();
        ASSERT_TRUE(ui && !ui->bIsLeftButtonDown());
        scene.RangeTick();
        EXPECT_EQ(scene.promptShown, 1u);
        scene.Hide();
    }
}

TEST_F(ShootingGame, ARunShootsItsFiveBoltsAndScoresTheHits) {
    g_Shell.SetSkipMiniGameHelp(1);
    std::string script;
    // The angle lowered from 30 to 5 degrees, then a bolt every 3.5 s.
    for (int k = 0; k < 25; ++k) script += Click(static_cast<uint64_t>(6000 + 100 * k), 172, 348);
    // The last angle click comes at 8400 ms, before the first bolt at 9000; the fifth bolt leaves
    // at 23000.
    for (int k = 0; k < 5; ++k) {
        const int t = 9000 + 3500 * k;
        script += Click(static_cast<uint64_t>(t), 92, 468);
        if (k == 1) script += At(static_cast<uint64_t>(t + 150)) + "capture crossbow-bolt-in-flight\n";
    }
    for (int t = 30000; t < 44000; t += 1000) script += Click(static_cast<uint64_t>(t), 20, 590);
    Script(script);
    // The seed is set right before the game so that the waves are the same on each run; the five
    // hits expected below depend on it.
    SetRandomSeed(7);
    const int score = PlayShootingGame(1, 4, 2);
    const ShootingRunRecord run = GetLastShootingRun();
    EXPECT_EQ(run.level, 0);
    ASSERT_EQ(run.shots, 5);
    ASSERT_EQ(run.hits, 5);
    // 5 hits x 1000 / (5 bolts x 15) = 66.7, cut to 66.
    EXPECT_EQ(score, 66);
    const std::vector<std::string>& log = plat::headless::RunLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "minigame 9 mode 4 level 0 score " + std::to_string(score)), 1);
}

// The draw is not repeated here, so only its bounds are checked: at least a quarter of the two
// abilities' sum, and below 90.
TEST_F(ShootingGame, SkipBitResolvesTheOrdinaryCallFromMightAndLeadership) {
    g_Shell.SetMiniGamePlayed(9, 0);
    const CPerson& hero = GetAnyPersonById(GetProtagonistId());
    const int s = (hero.nGetAbility(1) + hero.nGetAbility(0)) / 4;
    Script(Click(600, 400, 300) + Click(1200, 400, 300));
    SetRandomSeed(3);
    const int score = PlayShootingGame(1, 10, 1101);
    EXPECT_GE(score, s);
    EXPECT_LT(score, 90);
}

}  // namespace
