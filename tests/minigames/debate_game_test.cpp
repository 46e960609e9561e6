// The debate on the sample screen: five rounds played by clicking cards end
// with the score of the final totals; a protagonist who never plays loses on
// time; a negative total is printed with the full-width minus.
#include "minigames/debate_game.h"

#include "engine/base.h"
#include "minigames/mini_game_frame.h"
#include "minigames/mini_games.h"
#include "platform/headless/headless.h"
#include "tests/minigames/skill_game_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

class DebateGame : public SkillGameScreenTest<4> {
protected:
    void SetUp() override {
        SkillGameScreenTest<4>::SetUp();
        g_Shell.SetSkipMiniGameHelp(1);
    }
    void TearDown() override {
        g_Shell.SetSkipMiniGameHelp(0);
        SkillGameScreenTest<4>::TearDown();
    }
};

TEST_F(DebateGame, FiveRoundsOfClickedCardsScoreTheFinalTotals) {
    // Level 0: ten cards in two columns from (610, 168), 64 apart.
    std::string script = At(9000) + "capture debate-round\n";
    uint64_t t = 3000;
    for (int pass = 0; pass < 8; ++pass)
        for (int i = 0; i < 10; ++i, t += 350) script += Click(t, 630 + 48 * (i % 2), 188 + 64 * (i / 2));
    for (uint64_t end = t; end < t + 8000; end += 400) script += Click(end, 760, 580);
    Script(script);
    SetRandomSeed(31);
    const int score = PlayDebateGame(635, 4, 1101, 144);
    const DebateRunRecord run = GetLastDebateRun();
    EXPECT_EQ(run.level, 0);
    EXPECT_EQ(run.cards, 10);
    EXPECT_EQ(run.rounds, 5);
    EXPECT_EQ(run.timedOut, 0);
    // Every difference moves both totals: they keep their sum of 20.
    EXPECT_EQ(run.playerTotal + run.opponentTotal, 20);
    const DebateOutcome expected = ScoreDebate(run.playerTotal, run.opponentTotal, 0);
    EXPECT_EQ(score, expected.score);
    EXPECT_EQ(run.sound, expected.sound);
    const std::vector<std::string>& log = plat::headless::RunLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "minigame 4 mode 4 level 0 score " + std::to_string(score)), 1);
}

TEST_F(DebateGame, NoCardPlayedLosesOnTime) {
    std::string script;
    for (uint64_t t = 2000; t < 60000; t += 500) script += Click(t, 760, 580);
    Script(script);
    SetRandomSeed(5);
    const int score = PlayDebateGame(635, 5, 1101, 144);
    const DebateRunRecord run = GetLastDebateRun();
    EXPECT_EQ(run.level, 1);
    EXPECT_EQ(run.cards, 11);
    EXPECT_EQ(run.rounds, 0);
    EXPECT_EQ(run.timedOut, 1);
    EXPECT_EQ(run.sound, 172);
    EXPECT_EQ(score, 1);
}

TEST(DebateTotals, NegativeTotalsCarryTheFullWidthMinus) {
    struct Case {
        int total, size, signX;
        bool sign;
    } const cases[] = {{21, 21, 24, false}, {0, 0, 24, false}, {-3, 3, 24, true}, {-12, 12, 0, true}};
    for (const Case& c : cases) {
        const DebateTotalText t = FormatDebateTotal(c.total);
        EXPECT_EQ(t.size, c.size) << c.total;
        ASSERT_EQ(t.sign != nullptr, c.sign) << c.total;
        if (!c.sign) continue;
        EXPECT_EQ(t.signX, c.signX) << c.total;
        EXPECT_STREQ(t.sign, "\xA1\xD0") << c.total;
    }
}

}  // namespace
