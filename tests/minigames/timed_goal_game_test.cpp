// The riding test's scene: the settings by mode, the steering, the recovery
// after a failure and a whole run with failures on the sample screen.
#include "minigames/timed_goal_game.h"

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

class RidingGame : public SkillGameScreenTest<13> {
protected:
    // Hands the scene a click record directly, with the command in its result field, so steering
    // can be tested without a script or a running game loop.
    static void Press(CTimedGoalScene& scene, int command) {
        UiEventRecord ev;
        ev.code = kEventLeftClick;
        ev.result = command;
        scene.OnEvent(ev);
    }
};

TEST_F(RidingGame, TheModeSetsTheRideAndHeldSteeringReachesSixteenAfterEightChanges) {
    struct Case {
        // An allowance of -1 means it is not checked: in mode 4 it depends on the protagonist's
        // abilities, while mode 1 fixes it at 8.
        int mode, timeLimit, arrows, allowed;
    } const cases[] = {{4, 480, 4, -1}, {1, 960, 8, 8}};
    for (const Case& c : cases) {
        CTimedGoalScene scene;
        scene.SetUp(1062, c.mode, 2);
        EXPECT_EQ(scene.timeLimit, c.timeLimit) << c.mode;
        EXPECT_EQ(scene.arrowsInPlay, c.arrows) << c.mode;
        if (c.allowed > 0) {
            EXPECT_EQ(scene.allowedFailures, c.allowed) << c.mode;
        }
        // Each 257 adds 2, so the eighth press reaches 16 and the ninth shows that the speed stays
        // there.
        for (int k = 1; k <= 9; ++k) {
            Press(scene, 257);
            EXPECT_EQ(scene.speed, std::min(2 * k, 16)) << k;
        }
        Press(scene, 512);
        EXPECT_EQ(scene.speed, 16);
        // Going from 16 to -16 takes sixteen presses; the other four check the lower limit. The
        // 512 before them leaves the speed alone.
        for (int k = 0; k < 20; ++k) Press(scene, 256);
        EXPECT_EQ(scene.speed, -16);
        scene.Hide();
    }
}

TEST_F(RidingGame, RecoveryLastsThirtyTwoTicksTranslucentAndTheEdgesStopTheRiderWithoutACrash) {
    CTimedGoalScene scene;
    scene.SetUp(1062, 4, 2);
    scene.running = 1;
    scene.recovery = kRecoveryTicks;
    scene.poseRequest = 2;
    scene.riderX = 560;
    scene.speed = 16;
    // A crash shows itself as a modal result of 2, so the value starts at -1 to make any change
    // visible.
    g_ModalResult = -1;
    // The first tick would carry the rider from 560 to 576, past the edge, so he is held at
    // kRiderRight and pushes against it for the rest of the ticks.
    for (int t = 0; t < 31; ++t) scene.Tick();
    EXPECT_EQ(scene.recovery, 1);
    EXPECT_EQ(scene.riderX, kRiderRight);
    EXPECT_EQ(g_ModalResult, -1);  // no crash while recovering
    EXPECT_EQ(scene.rider[2]->opacity, 192);
    // He must stop pushing before the recovery runs out, or the tick after it would already count
    // as a crash. The pose and the full opacity are checked only after that extra tick.
    scene.speed = 0;
    scene.Tick();
    EXPECT_EQ(scene.recovery, 0);
    scene.Tick();
    EXPECT_EQ(scene.pose, 0);
    EXPECT_EQ(scene.rider[0]->opacity, 255);
    scene.speed = 2;  // now passing the edge is a crash
    scene.Tick();
    EXPECT_EQ(g_ModalResult, 2);
    scene.running = 0;
    scene.Hide();
}

TEST_F(RidingGame, TheMidTimeCommentComesOnlyWithoutAFailureAndStandsSixtyTicks) {
    struct Case {
        int failures, shown;
    } const cases[] = {{0, 1}, {1, 0}};
    for (const Case& c : cases) {
        CTimedGoalScene scene;
        scene.SetUp(1062, 4, 2);
        scene.running = 1;
        scene.riderX = 368;
        scene.failures = static_cast<uint8_t>(c.failures);
        // For the ride of 480 this is 160 - 1 = 159, which makes the comment due on the very next
        // tick.
        scene.gauge->SetTime(scene.timeLimit / 3 - 1);
        scene.Tick();
        EXPECT_EQ(scene.commentShown, static_cast<uint32_t>(c.shown)) << c.failures;
        if (c.shown) {
            // Set to 60 and counted down in the tick that shows it.
            EXPECT_EQ(scene.commentTicks, 59);
            EXPECT_EQ(scene.talk->Balloon(0)->bIsVisible(), 1);
            // After 58 more ticks the count is 59 - 58 = 1 and the balloon still stands; the next
            // tick brings it to 0 and hides it.
            for (int t = 0; t < 58; ++t) scene.Tick();
            EXPECT_EQ(scene.commentShown, 1u);
            scene.Tick();
            EXPECT_EQ(scene.commentShown, 0u);
            EXPECT_EQ(scene.talk->Balloon(0)->bIsVisible(), 0);
        }
        scene.running = 0;
        scene.Hide();
    }
}

TEST_F(RidingGame, ARunWithTwoCrashesRidesOnToTheEndAndScoresTheFailuresLeft) {
    g_Shell.SetSkipMiniGameHelp(1);
    std::string script;
    // Steering right until the rider runs off the track, twice.
    for (int start : {4000, 11000}) {
        // The button is held from 50 to 2500 after the start, long enough to reach full speed and
        // the edge. The clicks at 8500 and 15500 come after each release and carry the run past
        // the failure.
        script += At(static_cast<uint64_t>(start)) + "move 456 556\n";
        script += At(static_cast<uint64_t>(start + 50)) + "ldown 456 556\n";
        script += At(static_cast<uint64_t>(start + 2500)) + "lup 456 556\n";
    }
    for (int t : {8500, 9500, 15500, 16500}) script += Click(static_cast<uint64_t>(t), 20, 590);
    for (int t : {6000, 19000, 26000, 30000})
        script += At(static_cast<uint64_t>(t)) + "capture riding-" + std::to_string(t) + "\n";
    for (int t = 40000; t < 80000; t += 1500) script += Click(static_cast<uint64_t>(t), 20, 590);
    Script(script);
    SetRandomSeed(5);
    const int score = PlayTimedGoalGame(1062, 4, 2);
    const RidingRunRecord run = GetLastRidingRun();
    EXPECT_EQ(run.level, 0);
    EXPECT_EQ(run.timeLimit, 480);
    EXPECT_GE(run.crashes, 2);
    EXPECT_GE(run.failures, 2);
    // The failures have only a lower bound here, so the expected score is worked out from the
    // run's own record.
    EXPECT_EQ(score, RidingScore(run.failures, run.allowedFailures));
    const std::vector<std::string>& log = plat::headless::RunLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "minigame 13 mode 4 level 0 score " + std::to_string(score)), 1);
}

}  // namespace
