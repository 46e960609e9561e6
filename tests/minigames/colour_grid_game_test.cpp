// The colour grid game: its level table, moves, scoring and arrows, the made
// boards, the automatic resolution, and whole runs on the sample screen.
#include "minigames/colour_grid_game.h"

#include "engine/base.h"
#include "engine/ui_manager.h"
#include "minigames/mini_game_frame.h"
#include "minigames/skill_games.h"
#include "platform/headless/headless.h"
#include "shell/game_shell.h"
#include "tests/minigames/skill_game_clicks.h"
#include "tests/ui/sample_screen_fixture.h"
#include "ui/game_sound.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/protagonist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using clicks::ColourGridUndo;

TEST(ColourGridRules, LevelSetsColoursScrambleAndCells) {
    struct Case {
        // The target colour has nine cells for the centre plus the extra ones, and each other
        // colour has an equal share. Level 0 gives 9 + 6 + 2 * 15 = 45, so changing one column of
        // this table means rebalancing the others.
        int level, colours, scramble, extra, others;
    } const cases[] = {{0, 3, 10, 6, 15}, {1, 4, 10, 3, 11}, {2, 5, 10, 0, 9},
                       {3, 5, 15, 0, 9},  {4, 5, 15, 0, 9},  {5, 5, 15, 0, 9}};
    for (const Case& c : cases) {
        const ColourGridSetting s = GetColourGridSetting(c.level);
        EXPECT_EQ(s.colours, c.colours) << c.level;
        EXPECT_EQ(s.scrambleMoves, c.scramble) << c.level;
        EXPECT_EQ(s.extraTargets, c.extra) << c.level;
        EXPECT_EQ(s.otherCells, c.others) << c.level;
        // The cross's 45 cells are exactly filled.
        EXPECT_EQ(9 + c.extra + (c.colours - 1) * c.others, 45) << c.level;
    }
}

TEST(ColourGridRules, MovesAllowedComeFromCharmAndScrambleAndModeOneGivesTwentyOne) {
    struct Case {
        // Outside mode 1 the allowance is the scramble's length plus a tenth of the charm, rounded
        // down: 15 + 100 / 10 = 25, and charm 9 adds nothing to 10. Mode 1 ignores level and
        // charm.
        int mode, level, charm, moves;
    } const cases[] = {{10, 0, 60, 16}, {10, 3, 100, 25}, {10, 2, 9, 10}, {1, 5, 60, 21}, {1, 0, 100, 21}};
    for (const Case& c : cases) EXPECT_EQ(ColourGridMovesAllowed(c.mode, c.level, c.charm), c.moves) << c.mode;
}

TEST(ColourGridRules, ASolvedCentreGivesAHundredOtherwiseAtMostEightyEight) {
    struct Case {
        // An unsolved centre earns 6 for each majority cell and 10 for each uniform line: 5 and 2
        // give 30 + 20 = 50. One odd cell spoils its row and its column, leaving four of six
        // lines, hence 48 + 40 = 88 at most.
        int majority, lines, score;
    } const cases[] = {{9, 6, 100}, {9, 0, 100}, {8, 4, 88}, {3, 0, 18}, {5, 2, 50}, {0, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(ColourGridScore(c.majority, c.lines), c.score) << c.majority;
}

TEST(ColourGridRules, ArrowsMoveTheirLineBothWays) {
    struct Case {
        // Groups 0 to 5 move columns and 6 to 11 rows; groups three apart serve the same line.
        // With j = 1 the move is group % 3, with j = 0 it is three more, and rows add 6: group 8
        // with j = 0 gives 2 + 3 + 6 = 11.
        int group, j, move;
    } const cases[] = {{0, 0, 3}, {0, 1, 0}, {2, 1, 2},  {4, 0, 4},  {5, 1, 2},
                       {6, 0, 9}, {6, 1, 6}, {8, 0, 11}, {10, 1, 7}, {11, 0, 11}};
    for (const Case& c : cases) EXPECT_EQ(ColourGridArrowMove(c.group, c.j), c.move) << c.group << " " << c.j;
}

TEST(ColourGridRules, AMoveShiftsItsWholeLineAndItsPartnerUndoesIt) {
    CColourGridScene scene;
    // Neighbours differ by one along a column and by three along a row, modulo 6, so a shift by
    // one cell can be seen.
    for (int c = 0; c < 9; ++c)
        for (int r = 0; r < 9; ++r) scene.cells[c][r] = static_cast<uint8_t>((c * 9 + r) % 6);
    uint8_t before[9][9];
    std::copy(&scene.cells[0][0], &scene.cells[0][0] + 81, &before[0][0]);
    // Down: column 4's cell (4, r) takes the old (4, r - 1), row 0 the old row 8.
    scene.ApplyMove(1);
    EXPECT_EQ(scene.cells[4][0], before[4][8]);
    EXPECT_EQ(scene.cells[4][5], before[4][4]);
    EXPECT_EQ(scene.cells[3][5], before[3][5]);
    // Left: row 5's cell (c, 5) takes the old (c + 1, 5).
    scene.ApplyMove(ColourGridUndo(1));
    // The column move has been undone by now, so row 5 can be compared with the board as it was at
    // the start.
    scene.ApplyMove(11);
    EXPECT_EQ(scene.cells[8][5], before[0][5]);
    EXPECT_EQ(scene.cells[2][5], before[3][5]);
    // Move 8 is the partner of 11, three below it, and puts the row back.
    scene.ApplyMove(8);
    // Each pair must leave the board as it found it, so one comparison at the end covers all
    // twelve moves.
    for (int k = 0; k < 12; ++k) {
        scene.ApplyMove(k);
        scene.ApplyMove(ColourGridUndo(k));
    }
    // Moves outside 0 to 11 must change nothing; the comparison below checks this too.
    scene.ApplyMove(12);
    scene.ApplyMove(-1);
    EXPECT_TRUE(std::equal(&scene.cells[0][0], &scene.cells[0][0] + 81, &before[0][0]));
}

TEST(ColourGridRules, NewBoardsFillTheCrossHaveNoUniformLineAndUndoToASolvedCentre) {
    for (int level = 0; level <= 5; ++level)
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            SetRandomSeed(seed);
            CColourGridScene scene;
            scene.GenerateBoard(level);
            const ColourGridSetting s = GetColourGridSetting(level);
            EXPECT_EQ(scene.nCountUniformLines(), 0) << level << " " << seed;
            EXPECT_LT(scene.targetColour, s.colours);
            // Indexed by the cell's value: slots 0 to 5 are the colours and the last takes the
            // empty corners.
            int counts[7] = {};
            for (int c = 0; c < 9; ++c)
                for (int r = 0; r < 9; ++r) {
                    const bool cross = (c >= 3 && c <= 5) || (r >= 3 && r <= 5);
                    // Checks both directions: no hole inside the cross and no colour outside it.
                    ASSERT_EQ(scene.cells[c][r] == kGridEmpty, !cross) << c << "," << r;
                    ++counts[scene.cells[c][r]];
                }
            EXPECT_EQ(counts[scene.targetColour], 9 + s.extraTargets);
            int used = 0;
            for (int k = 0; k < 6; ++k)
                if (counts[k]) {
                    ++used;
                    if (k != scene.targetColour) {
                        EXPECT_EQ(counts[k], s.otherCells);
                    }
                }
            EXPECT_EQ(used, s.colours);
            // No scramble move undoes the one before; the first is never 9.
            const uint8_t* log = scene.ScrambleLog();
            EXPECT_NE(log[0], 9);
            // Partners lie three apart, but the rule is wider than that: 4 and 7 also differ by
            // three, though one moves a column and the other a row.
            for (int i = 1; i < s.scrambleMoves; ++i) EXPECT_NE(std::abs(log[i] - log[i - 1]), 3);
            // Undone from the last move to the first, because a row move and a column move that
            // cross do not give the same board in either order.
            for (int i = s.scrambleMoves - 1; i >= 0; --i) scene.ApplyMove(ColourGridUndo(log[i]));
            EXPECT_EQ(scene.nGetCentreMajority(), 9) << level << " " << seed;
        }
}

class ColourGridGame : public SampleScreenTest {
protected:
    void SetUp() override {
        SampleScreenTest::SetUp();
        g_Shell.SetOptions(0);
        g_Shell.SetMiniGamePlayed(12, 1);
        g_Shell.SetSkipMiniGameHelp(1);
        // Read before it is replaced, so that TearDown can put it back; the shell is global and
        // would carry the change into later tests.
        m_protagonist = GetProtagonistId();
        g_Shell.SetProtagonistId(2);
        GetOfficerById(2).InitProtagonistFaces();
    }
    void TearDown() override {
        g_Shell.SetProtagonistId(m_protagonist);
        g_Shell.SetOptions(0);
        g_Shell.SetMiniGamePlayed(12, 1);
        g_Shell.SetSkipMiniGameHelp(0);
        SampleScreenTest::TearDown();
    }
    // Clicks beside the board (they answer the talk and do nothing on it).
    static std::string SideClicks(uint64_t from, uint64_t span) {
        std::string lines;
        // The end is exclusive: a span of 800 from 4400 clicks at 4400 and 4800.
        for (uint64_t t = from; t < from + span; t += 400) lines += Click(t, 80, 520);
        return lines;
    }
    int m_protagonist = 0;
};

TEST_F(ColourGridGame, SkipBitResolvesTheOrdinaryCallFromCharm) {
    // A game quitted at once leaves its run behind; the skipped call after
    // it plays none.
    Script(Click(3500, 680, 540) + At(4000) + "key 13\n" + SideClicks(4400, 10000));
    SetRandomSeed(5);
    PlayColourGridGame(1, 4, 1101);
    // Makes sure a real run is on record, so that the -1 at the end shows the skipped call cleared
    // it.
    ASSERT_EQ(GetLastColourGridRun().level, 0);
    g_Shell.SetMiniGamePlayed(12, 0);
    const int charm = GetAnyPersonById(GetProtagonistId()).nGetAbility(4);
    Script(SideClicks(300, 3000));
    SetRandomSeed(7);
    const int score = PlayColourGridGame(1, 10, 1101);
    EXPECT_GE(score, charm / 2);
    // Charm 60 allows 30 to 89. From charm 180 on, half the charm reaches 90 and the second term
    // leaves just that one value, so the range is never empty.
    EXPECT_LT(score, std::max(90, charm / 2 + 1));
    EXPECT_EQ(GetLastColourGridRun().level, -1);
}

TEST_F(ColourGridGame, UndoingTheScrambleByTheArrowsSolvesTheCentreForAHundred) {
    constexpr uint32_t kSeed = 11;
    // The probe board predicts the game's own, which holds only while the game draws no random
    // number before making its board and uses level 5 as well.
    SetRandomSeed(kSeed);
    CColourGridScene probe;
    probe.GenerateBoard(5);
    std::vector<int> moves;
    for (int i = probe.scrambleMoves - 1; i >= 0; --i) moves.push_back(ColourGridUndo(probe.ScrambleLog()[i]));
    // Layers and music are noted before the game and compared afterwards, to show that it leaves
    // neither changed.
    const int layers = ui->screenBuffer.LayerCount();
    const int music = g_GameSound.GetBGMNum();
    std::string script;
    uint64_t t = 3500;
    // The moves are spaced 1500 apart so that one slide can finish before the next arrow is
    // clicked.
    for (size_t i = 0; i < moves.size(); ++i, t += 1500) {
        const auto [x, y] = clicks::ColourGridArrow(moves[i]);
        script += At(t) + "move " + std::to_string(x) + " " + std::to_string(y) + "\n";
        script += Click(t + 300, x, y);
        // The hover is captured 50 before the click and the slide 200 after it, for the second
        // move only.
        if (i == 1) script += At(t + 250) + "capture colour-grid-hover\n" + At(t + 500) + "capture colour-grid-slide\n";
    }
    script += SideClicks(t + 500, 12000);
    Script(script);
    // The probe has used up draws, so the seed is set again right before the game.
    SetRandomSeed(kSeed);
    const int score = PlayColourGridGame(1, 1, 1101);
    const ColourGridRunRecord run = GetLastColourGridRun();
    EXPECT_EQ(run.level, 5);
    EXPECT_EQ(run.movesAllowed, 21);
    // All 15 undoing moves are counted, within the 21 allowed, so the run ends by solving the
    // centre and not by running out of moves.
    EXPECT_EQ(run.movesMade, static_cast<int>(moves.size()));
    EXPECT_EQ(run.quit, 0);
    EXPECT_EQ(score, 100);
    const std::vector<std::string>& log = plat::headless::RunLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "minigame 12 mode 1 level 5 score 100"), 1);
    EXPECT_EQ(ui->screenBuffer.LayerCount(), layers);
    EXPECT_EQ(g_GameSound.GetBGMNum(), music);
}

TEST_F(ColourGridGame, QuittingScoresTheBoardAsItStandsAndNoCostsNoMove) {
    constexpr uint32_t kSeed = 5;
    SetRandomSeed(kSeed);
    CColourGridScene probe;
    probe.GenerateBoard(0);
    // No move is made in this test, so the untouched probe board gives the exact score to expect.
    const int expected = ColourGridScore(probe.nGetCentreMajority(), probe.nCountUniformLines());
    std::string script;
    // Quit, answer no (Escape), quit again and answer yes (Enter).
    script += Click(3500, 680, 540) + At(4000) + "capture colour-grid-quit-asked\n" + At(4100) + "key 27\n";
    // These clicks stop at 4800, well before the second press of quit at 5600.
    script += SideClicks(4400, 800);
    script += Click(5600, 680, 540) + At(6100) + "key 13\n";
    script += SideClicks(6500, 10000);
    Script(script);
    SetRandomSeed(kSeed);
    const int score = PlayColourGridGame(1, 4, 1101);
    const ColourGridRunRecord run = GetLastColourGridRun();
    // Stops here if the second answer was not taken, since the score below would then come from
    // another ending.
    ASSERT_EQ(run.quit, 1);
    EXPECT_EQ(run.level, 0);
    EXPECT_EQ(run.movesMade, 0);
    EXPECT_EQ(score, expected);
    EXPECT_LE(score, 88);
}

}  // namespace
