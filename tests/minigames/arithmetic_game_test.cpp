// The arithmetic game's scene: the keypad filling the boxes, the verdicts,
// the automatic resolution, and a whole run on the sample screen.
#include "minigames/arithmetic_game.h"

#include "engine/base.h"
#include "minigames/mini_game_frame.h"
#include "minigames/skill_games.h"
#include "platform/headless/headless.h"
#include "shell/game_shell.h"
#include "tests/minigames/skill_game_fixture.h"
#include "ui/modal_loop.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/protagonist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class ArithmeticGame : public SkillGameScreenTest<11> {
protected:
    static void Press(CArithmeticScene& scene, int command) {
        UiEventRecord ev;
        ev.code = kEventLeftClick;
        ev.result = command;
        scene.OnEvent(ev);
    }
};

TEST_F(ArithmeticGame, TheKeypadFillsTheBoxesInACircleAndAFullRowReplacesTheCurrentDigit) {
    CArithmeticScene scene;
    scene.SetUp(1, 5, 2);  // level 1: three operands
    ASSERT_EQ(scene.operandCount, 3);
    scene.answering = 1;
    scene.result = 6;
    const uint8_t ops[4] = {0, 1, kNoOperator, kNoOperator};  // □ ＋ □ － □ ＝ 6
    std::copy(ops, ops + 4, scene.operators);
    Press(scene, 256 + 4);  // 5
    Press(scene, 256 + 2);  // 3
    Press(scene, 256 + 1);  // 2
    EXPECT_EQ(scene.operands[0], 5);
    EXPECT_EQ(scene.operands[1], 3);
    EXPECT_EQ(scene.operands[2], 2);
    ASSERT_EQ(scene.current, 2);
    Press(scene, 256 + 0);  // every box full: 1 replaces the current box's 2
    EXPECT_EQ(scene.operands[2], 1);
    EXPECT_EQ(scene.current, 2);
    EXPECT_EQ(EvaluateExpression(scene.operands, scene.operators, 3), 7);
    Press(scene, 273);  // correct: the current box emptied, one box left
    EXPECT_EQ(scene.operands[2], kEmptyBox);
    EXPECT_EQ(scene.current, 1);
    Press(scene, 274);  // clear
    EXPECT_TRUE(std::all_of(scene.operands, scene.operands + 3, [](uint8_t d) { return d == kEmptyBox; }));
    EXPECT_EQ(scene.current, 0);
    g_ModalResult = -1;
    Press(scene, 272);
    EXPECT_EQ(g_ModalResult, 1);
}

TEST_F(ArithmeticGame, SkipBitResolvesTheOrdinaryCallFromIntellectAndPolitics) {
    g_Shell.SetMiniGamePlayed(11, 0);
    const CPerson& hero = GetAnyPersonById(GetProtagonistId());
    const int s = (hero.nGetAbility(3) + hero.nGetAbility(2)) / 4;
    Script(Click(600, 400, 300) + Click(1200, 400, 300));
    SetRandomSeed(3);
    const int score = PlayArithmeticGame(1, 10, 1101);
    EXPECT_GE(score, s);
    EXPECT_LT(score, 90);
}

TEST_F(ArithmeticGame, ATimeOutJudgesTheBoxesAfterItsTalkAndEmptyBoxesAreWrong) {
    g_Shell.SetSkipMiniGameHelp(1);
    std::string script;
    // The talk before the first question; then nothing until it times out.
    for (int t = 200; t < 3000; t += 300) script += Click(static_cast<uint64_t>(t), 20, 590);
    script += At(8000) + "capture arithmetic-question\n";
    // From then on "決定" with the boxes empty, which also ends every talk.
    for (int t = 40000; t < 90000; t += 400) script += Click(static_cast<uint64_t>(t), 490, 356);
    for (int t = 0; t < 4; ++t)
        script += At(static_cast<uint64_t>(42080 + 70 * t)) + "capture arithmetic-stamp-" + std::to_string(t) + "\n";
    Script(script);
    const int score = PlayArithmeticGame(1, 4, 2);
    const ArithmeticRunRecord run = GetLastArithmeticRun();
    EXPECT_EQ(run.level, 0);
    EXPECT_EQ(run.timeOuts, 1);
    for (int v : run.verdicts) EXPECT_EQ(v, 1620);
    EXPECT_EQ(score, 0);
    const std::vector<std::string>& log = plat::headless::RunLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "minigame 11 mode 4 level 0 score 0"), 1);
}

}  // namespace
