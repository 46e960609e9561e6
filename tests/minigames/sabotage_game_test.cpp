// The sabotage game's scene: a ball meeting blocks, walls, the paddle and
// the floor, and a whole run on the sample screen with its launches.
#include "minigames/sabotage_game.h"

#include "engine/base.h"
#include "minigames/mini_game_frame.h"
#include "minigames/mini_games.h"
#include "platform/headless/headless.h"
#include "shell/game_shell.h"
#include "tests/minigames/skill_game_fixture.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class SabotageGame : public SkillGameScreenTest<0> {
protected:
    // Past the start banner, the button held from 3.5 s until `upAt` with the
    // paddle in the middle.
    static std::string HeldAtThePaddle(uint64_t upAt) {
        return At(3300) + "move 420 450\n" + At(3500) + "ldown 420 450\n" + At(upAt) + "lup 420 450\n";
    }
};

TEST_F(SabotageGame, ABallBreaksAndDamagesBlocksBouncesOffWallsAndPaddleAndIsLostAtTheFloor) {
    CSabotageScene scene;
    scene.Create(1073, 0, 0);
    ASSERT_EQ(scene.blocksAtStart, 58u);
    ASSERT_EQ(scene.EmptyCells(), 42);
    struct Case {
        const char* what;
        int x, y;
        float angle;
        float after;
        int block;       // the block whose state is checked, -1 none
        uint32_t state;  // its state afterwards
    } const cases[] = {
        // Rising under row 5's fifth cell (index 84, one hit): broken.
        {"one-hit block", 308, 279, 60, 300, 84, 0},
        // Rising under the second cell of row 5 (a three-hit block): damaged.
        {"three-hit block", 236, 279, 60, 300, 81, 5},
        {"right wall", 670, 400, 30, 150, -1, 0},
        {"left wall", 192, 400, 150, 30, -1, 0},
        {"top wall", 400, 112, 60, 300, -1, 0},
    };
    for (const Case& c : cases) {
        SabotageBall& b = scene.ball[0];
        b.x = c.x;
        b.y = c.y;
        b.angle = c.angle;
        b.launched = 1;
        scene.CollideBall(b);
        EXPECT_FLOAT_EQ(b.angle, c.after) << c.what;
        if (c.block >= 0) {
            EXPECT_EQ(scene.blockState[c.block], c.state) << c.what;
        }
    }
    EXPECT_EQ(scene.blocksBroken, 1u);
    EXPECT_EQ(scene.speed, 10u);
    EXPECT_EQ(scene.EmptyCells(), 43);

    // Falling at 300 degrees onto the middle of a nine-segment paddle.
    scene.paddleSegments = 9;
    scene.paddleX = 400;
    SabotageBall& b = scene.ball[1];
    b.x = 392;
    b.y = 488;
    b.angle = 300;
    scene.CollideBall(b);
    EXPECT_FLOAT_EQ(b.angle, 80);

    // Past the floor the ball is lost and the lives strip starts shrinking.
    b.angle = 270;
    b.y = 576;
    scene.CollideBall(b);
    EXPECT_EQ(b.lost, 1u);
    EXPECT_EQ(scene.lostBalls, 1u);
    EXPECT_EQ(scene.livesAnimating, 1u);
    // The last block broken clears the field.
    std::fill(std::begin(scene.blockState), std::end(scene.blockState), 0u);
    EXPECT_EQ(scene.EmptyCells(), 100);
    EXPECT_EQ(scene.bAnyBlockLeft(), 100);
    EXPECT_EQ(scene.playState, 3u);
    scene.Hide();
}

// The last block gone ends the game at the next step of play, and the
// modal result the caller had is left as it was.
TEST_F(SabotageGame, AClearedFieldEndsTheGameAndLeavesTheModalResultAlone) {
    g_Shell.SetSkipMiniGameHelp(1);
    std::string script = HeldAtThePaddle(3600);
    for (int t = 5000; t < 30000; t += 1500) script += Click(static_cast<uint64_t>(t), 20, 590);
    Script(script);
    CSabotageScene scene;
    scene.Create(1073, 0, 0);
    // Every block of the layout broken.
    ASSERT_EQ(scene.blocksAtStart, 58u);
    std::fill(std::begin(scene.blockState), std::end(scene.blockState), 0u);
    scene.blocksBroken = scene.blocksAtStart;
    for (int i = 0; i < 100; ++i) scene.PlaceBlock(i);
    g_ModalResult = 7;
    const int score = scene.Run(0);
    scene.Hide();
    EXPECT_EQ(scene.playState, 3u);
    EXPECT_EQ(GetLastSabotageRun().cleared, 1);
    EXPECT_EQ(GetLastSabotageRun().lost, 0);
    EXPECT_EQ(score, 100);
    EXPECT_EQ(g_ModalResult, 7);
}

TEST_F(SabotageGame, WaitingBallsHangUnderThePaddleAndALaunchTakesTheFirst) {
    CSabotageScene scene;
    scene.Create(1073, 2, 0);
    scene.mouseX = 300;
    scene.mouseY = 400;
    scene.FollowMouse();
    const int half = 12 * static_cast<int>(scene.paddleSegments);
    EXPECT_EQ(scene.paddleX, std::max(300, half + 192));
    EXPECT_EQ(scene.ball[3].y, 520);
    EXPECT_EQ(scene.ball[3].x, scene.paddleX - 12);
    EXPECT_EQ(scene.ball[0].y, 565);
    scene.LaunchBall();
    EXPECT_EQ(scene.ball[0].launched, 1u);
    EXPECT_EQ(scene.ball[0].x, scene.paddleX);
    EXPECT_EQ(scene.ball[0].y, 488);
    EXPECT_EQ(scene.ball[1].launched, 0u);
    scene.Hide();
}

TEST_F(SabotageGame, ARunLaunchesNoOftenerThanHalfASecondAndScoresTheEmptyCells) {
    g_Shell.SetSkipMiniGameHelp(1);
    // The button held for 0.9 s: two launches, the second 500 ms after the
    // first.
    std::string script = HeldAtThePaddle(4400);
    script += At(4200) + "capture sabotage-ball-in-flight\n";
    // The end talk and the result, whenever they come.
    for (int t = 8000; t < 120000; t += 1500) script += Click(static_cast<uint64_t>(t), 20, 590);
    Script(script);
    SetRandomSeed(5);
    const int score = PlayRumourGame(1073, 4, 0);
    const SabotageRunRecord run = GetLastSabotageRun();
    EXPECT_EQ(run.level, 0);
    EXPECT_EQ(run.blocksAtStart, 58);
    // The 42 cells empty from the start and the 4 blocks broken.
    ASSERT_EQ(run.broken, 4);
    EXPECT_EQ(score, 46);
    EXPECT_GE(run.launches, 2);
    EXPECT_GE(run.shortestLaunchGap, 500);
    EXPECT_LE(run.shortestLaunchGap, 520);
    EXPECT_EQ(run.cleared, 0);
    // Nothing struck back: the run ends with the fourth ball lost, or when
    // the time is up, whichever comes first.
    ASSERT_GE(run.timeLimit, 600);
    EXPECT_LE(run.lost, run.launches);
    EXPECT_TRUE(run.lost == 4 || run.elapsed >= run.timeLimit)
        << run.lost << " lost at " << run.elapsed << " of " << run.timeLimit;
    const std::vector<std::string>& log = plat::headless::RunLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "minigame 0 mode 4 level 0 score " + std::to_string(score)), 1);
}

}  // namespace
