// The new-field game: its tiles, layouts and water, the board's edges, the
// scores and the automatic result, the deal, and whole runs on the sample
// screen (a full board, and a time-out with clicks that lay nothing).
#include "minigames/field_game.h"

#include "engine/base.h"
#include "minigames/mini_game_frame.h"
#include "minigames/mini_games.h"
#include "platform/headless/headless.h"
#include "tests/minigames/skill_game_clicks.h"
#include "tests/minigames/skill_game_fixture.h"
#include "ui/game_sound.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/protagonist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Checks the field game twice over: its rule functions alone, then whole games fed by a click
// script. Rule tests turn a stored layout into a board and let Flood count the plots the water
// reaches. The tests that click tiles deal with a seed themselves to learn where each tile
// belongs, write clicks for those plots, then set the same seed again so that the game deals the
// same tiles. Results come from the run record and the returned score.
FieldBoard SolvedBoard(int level, int layout) {
    const FieldLevel lv = GetFieldLevel(level);
    const uint8_t* l = GetFieldLayout(level, layout);
    FieldBoard b;
    b.columns = lv.columns;
    b.rows = lv.rows;
    // The layout's first row holds the source, hence r + 1. It is stored row by row, while plots
    // is indexed by column first: on a board six wide, column 2 of row 1 comes from index 6 * 2 +
    // 2 = 14.
    for (int r = 0; r < lv.rows; ++r)
        for (int c = 0; c < lv.columns; ++c) b.plots[c][r] = l[lv.columns * (r + 1) + c];
    return b;
}

int SourceColumn(int level, int layout) {
    const FieldLevel lv = GetFieldLevel(level);
    const uint8_t* l = GetFieldLayout(level, layout);
    for (int c = 0; c < lv.columns; ++c)
        if (l[c] == kFieldSource) return c;
    return -1;
}

TEST(FieldRules, TilesOpenWhereTheirShapesSay) {
    // Directions are numbered 0 west, 1 east, 2 north, 3 south. Kind 9 opens west and south, a
    // bend; kinds 11 and 12 open nowhere.
    struct Case {
        int kind, w, e, n, s;
    } const cases[] = {{0, 0, 0, 1, 1}, {1, 1, 1, 0, 0},  {2, 0, 1, 1, 1},  {5, 1, 1, 1, 0}, {6, 0, 1, 1, 0},
                       {9, 1, 0, 0, 1}, {10, 1, 1, 1, 1}, {11, 0, 0, 0, 0}, {12, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(bFieldTileOpens(c.kind, 0), c.w) << c.kind;
        EXPECT_EQ(bFieldTileOpens(c.kind, 1), c.e) << c.kind;
        EXPECT_EQ(bFieldTileOpens(c.kind, 2), c.n) << c.kind;
        EXPECT_EQ(bFieldTileOpens(c.kind, 3), c.s) << c.kind;
    }
}

TEST(FieldRules, EveryLayoutIsASolutionTheWaterReachesEveryPlot) {
    for (int level = 0; level < 5; ++level)
        for (int layout = 0; layout < 2; ++layout) {
            const FieldLevel lv = GetFieldLevel(level);
            const int source = SourceColumn(level, layout);
            ASSERT_EQ(source, 3) << level << " " << layout;
            FieldBoard b = SolvedBoard(level, layout);
            EXPECT_EQ(b.Flood(source), lv.columns * lv.rows) << level << " " << layout;
        }
}

TEST(FieldRules, ASourceTileWithoutNorthOpeningLeavesEveryPlotDry) {
    FieldBoard b = SolvedBoard(0, 0);
    b.plots[3][0] = 1;  // west-east under the source
    // Water comes down from the source, so the plot below it needs a north opening; without one
    // the flood ends before its first plot.
    EXPECT_EQ(b.Flood(3), 0);
    // A gap in the middle cuts off what lies beyond it only.
    FieldBoard cut = SolvedBoard(0, 0);
    const int all = cut.Flood(3);
    cut.plots[0][5] = kFieldEmptyPlot;
    // The first flood reached this corner plot, so flooding the same board again has to drop the
    // old marks, or reached[0][5] would still be set.
    EXPECT_LT(cut.Flood(3), all);
    EXPECT_EQ(cut.reached[0][5], 0u);
}

TEST(FieldRules, LevelsAndTheBoardsEdgesAreHalfOpen) {
    struct Case {
        int level, columns, rows, x, y;
    } const levels[] = {{0, 6, 6, 336, 184}, {1, 7, 6, 312, 184}, {2, 7, 7, 312, 184},
                        {3, 8, 7, 312, 184}, {4, 8, 8, 312, 184}, {5, 8, 8, 312, 184}};
    for (const Case& c : levels) {
        const FieldLevel lv = GetFieldLevel(c.level);
        EXPECT_EQ(lv.columns, c.columns);
        EXPECT_EQ(lv.rows, c.rows);
        EXPECT_EQ(lv.x, c.x);
        EXPECT_EQ(lv.y, c.y);
    }
    const FieldLevel l3 = GetFieldLevel(3);
    // A plot is 48 pixels square and numbered column + columns * row. The level 3 board covers x
    // 312 to 695, so 696 is outside. The last point lies 101 right and 144 down: column 2, row 3,
    // plot 2 + 8 * 3 = 26.
    struct Point {
        int x, y, plot;
    } const points[] = {{312, 184, 0},
                        {312 + 8 * 48 - 1, 184, 7},
                        {312 + 8 * 48, 184, -1},  // the right edge
                        {312, 184 + 7 * 48 - 1, 6 * 8},
                        {312, 184 + 7 * 48, -1},  // the bottom edge
                        {311, 200, -1},
                        {312 + 48 * 2 + 5, 184 + 48 * 3, 2 + 8 * 3}};
    for (const Point& p : points) EXPECT_EQ(FieldPlotAt(l3, p.x, p.y), p.plot) << p.x << "," << p.y;
}

TEST(FieldRules, ScoresCountAgainstSixtyFourPlotsInJobsElseTheBoard) {
    // Mode 0 divides by 64 whatever the board: 36 watered plots give 56, even with a 6 by 6 board
    // full. Mode 10 divides by the board's own plots, so the same 36 give 100.
    struct Case {
        int mode, count, columns, rows, score;
    } const cases[] = {{0, 36, 6, 6, 56},  {0, 64, 8, 8, 100}, {0, 0, 6, 6, 0},   {10, 36, 6, 6, 100},
                       {10, 18, 6, 6, 50}, {4, 55, 8, 7, 98},  {1, 64, 8, 8, 100}};
    for (const Case& c : cases) EXPECT_EQ(FieldScore(c.mode, c.count, c.columns, c.rows), c.score) << c.mode;
}

TEST(FieldRules, TheAutomaticResultStartsAtOneAndNeverPassesNinetyFive) {
    // The flag in the third argument does not decide alone: with it set, 0 as second argument is
    // resolved, while 1 and 6 are not.
    EXPECT_FALSE(bIsResolvedAutomatically(1, 1, true));
    EXPECT_TRUE(bIsResolvedAutomatically(1, 0, true));
    EXPECT_FALSE(bIsResolvedAutomatically(1, 6, true));
    SetRandomSeed(3);
    EXPECT_EQ(FieldAutomaticScore(0, 0, 0), 1);
    for (uint32_t seed = 1; seed < 60; ++seed) {
        SetRandomSeed(seed);
        EXPECT_LE(FieldAutomaticScore(0, 200, 5), 95);
        SetRandomSeed(seed);
        const int other = FieldAutomaticScore(10, 100, 0);
        EXPECT_GE(other, 50);
        EXPECT_LE(other, 95);
    }
}

TEST(FieldRules, TheTimeLimitGivesSecondsPerPlotFromTheAbility) {
    // The factor per plot grows with the ability, here 2, 3 and 5, and the board's size multiplies
    // it: 3 * 64 * 50 = 9600 for the second case.
    EXPECT_EQ(FieldTimeLimit(0, 6, 6), 2u * 36 * 50);
    EXPECT_EQ(FieldTimeLimit(60, 8, 8), 3u * 64 * 50);
    EXPECT_EQ(FieldTimeLimit(120, 7, 6), 5u * 42 * 50);
}

TEST(FieldRules, TheDealShufflesTheSolutionAndPutsTheSourceTileFirst) {
    for (int level = 0; level < 5; ++level)
        for (uint32_t seed = 1; seed < 8; ++seed) {
            SetRandomSeed(seed);
            FieldDeal d;
            DealFieldTiles(level, &d);
            const FieldLevel lv = GetFieldLevel(level);
            const int n = lv.columns * lv.rows;
            const uint8_t* l = GetFieldLayout(level, d.layout);
            EXPECT_EQ(d.sourceColumn, 3);
            // Plot 3 lies right under the source, where the water enters.
            EXPECT_EQ(d.home[0], 3);
            std::vector<int> homes;
            for (int i = 0; i < n; ++i) {
                // home counts plots without the source row, so lv.columns is added to find the
                // tile: on level 0, home 3 reads index 9.
                EXPECT_EQ(d.queue[i], l[lv.columns + d.home[i]]) << level << " " << i;
                homes.push_back(d.home[i]);
            }
            std::sort(homes.begin(), homes.end());
            // Sorted homes of 0 to n - 1 prove that no plot is dealt twice or left out.
            for (int i = 0; i < n; ++i) EXPECT_EQ(homes[i], i);
            for (int i = n; i < kFieldTiles; ++i) EXPECT_EQ(d.queue[i], kFieldEmptyPlot);
        }
}

// ------------------------------------------------------------------ runs

class FieldGame : public SkillGameScreenTest<1> {
protected:
    void SetUp() override {
        SkillGameScreenTest<1>::SetUp();
        g_Shell.SetSkipMiniGameHelp(1);
    }
    // g_Shell outlives the test, so the help setting goes back to 0 here, or it would carry over
    // into later tests.
    void TearDown() override {
        g_Shell.SetSkipMiniGameHelp(0);
        SkillGameScreenTest<1>::TearDown();
    }
    static std::string PlotClick(uint64_t t, const FieldLevel& lv, int home) {
        const CPoint p = clicks::FieldPlot(lv, home);
        return Click(t, p.x, p.y);
    }
    // The point is left of the boards, which start at x 312 or further right, so these clicks lay
    // nothing. The end is left out: a span of 3000 gives eight clicks, the last at from + 2800.
    static std::string SideClicks(uint64_t from, uint64_t span) {
        std::string lines;
        for (uint64_t t = from; t < from + span; t += 400) lines += Click(t, 60, 560);
        return lines;
    }
};

TEST(FieldRules, GetFieldStartForcesAndCapsTheLevel) {
    // Forced modes count their level from 4: mode 6 gives 2, and mode 9 would give 5 but is capped
    // at 4. Mode 1 reaches level 4 without being forced.
    struct Case {
        int mode, level, forced;
    } const cases[] = {{4, 0, 1}, {6, 2, 1}, {9, 4, 1}, {1, 4, 0}};
    for (const Case& c : cases) {
        const FieldStart s = GetFieldStart(c.mode);
        EXPECT_EQ(s.level, c.level) << c.mode;
        EXPECT_EQ(s.forced, c.forced) << c.mode;
    }
    EXPECT_EQ(GetFieldStart(1).ability, 60);
}

TEST_F(FieldGame, TheSkipBitResolvesAJobButNeverTheFixedTest) {
    // A game played to its time leaves its run behind; the skipped call
    // after it plays none.
    Script(SideClicks(300, 400000));
    SetRandomSeed(5);
    PlayFieldDevelopmentGame(1, 9);
    // Needed for the last check: with level 4 known to be in the record, the -1 there shows that
    // the skipped call reset it.
    ASSERT_EQ(GetLastFieldRun().level, 4);
    g_Shell.SetMiniGamePlayed(1, 0);
    Script(SideClicks(300, 3000));
    SetRandomSeed(7);
    const int score = PlayFieldDevelopmentGame(1073, 0);
    EXPECT_GE(score, 1);
    EXPECT_LE(score, 95);
    EXPECT_EQ(GetLastFieldRun().level, -1);
}

TEST_F(FieldGame, EveryTileOnItsHomeWatersTheWholeBoardAndEndsBeforeTheTime) {
    int played = 0;
    for (const PlayedAfter& c : kPlayedAfter) {
        SCOPED_TRACE(c.name);
        plat::headless::Advance(c.ranFor);
        constexpr uint32_t kSeed = 21;
        SetRandomSeed(kSeed);
        GetFieldStart(4);  // as the game does before it deals
        FieldDeal d;
        DealFieldTiles(0, &d);
        const FieldLevel lv = GetFieldLevel(0);
        const int n = lv.columns * lv.rows;
        const int layers = ui->screenBuffer.LayerCount();
        const int music = g_GameSound.GetBGMNum();
        const std::string shot = c.ranFor == 0 ? "field-" : "field-later-";
        std::string script;
        uint64_t t = 9000;
        // The first five tiles are on the board when play starts, so clicking begins with tile 5:
        // 31 clicks on 36 plots.
        for (int i = 5; i < n; ++i, t += 700) {
            script += PlotClick(t, lv, d.home[i]);
            if (i == 12) script += At(t + 100) + "capture " + shot + "laying\n";
        }
        script += At(t + 5000) + "capture " + shot + "water\n";
        script += SideClicks(t + 200, 20000);
        Script(script);
        // The deal above has moved the generator on. Without the same seed here the game could
        // deal other homes, and the clicks would lay tiles on the wrong plots.
        SetRandomSeed(kSeed);
        const int score = PlayFieldDevelopmentGame(1, 4);
        ++played;
        const FieldRunRecord run = GetLastFieldRun();
        EXPECT_EQ(run.level, 0);
        EXPECT_EQ(run.layout, d.layout);
        EXPECT_EQ(run.laid, n - 5);
        EXPECT_EQ(run.watered, n);
        EXPECT_EQ(score, 100);
        const std::vector<std::string>& log = plat::headless::RunLog();
        // The log is kept across the passes of the loop, so the line is expected once for each
        // game so far.
        EXPECT_EQ(std::count(log.begin(), log.end(), "minigame 1 mode 4 level 0 score 100"), played);
        // Layers and music were noted before the game, which has to leave both as it found them.
        EXPECT_EQ(ui->screenBuffer.LayerCount(), layers);
        EXPECT_EQ(g_GameSound.GetBGMNum(), music);
    }
}

TEST_F(FieldGame, ClicksOnALaidPlotOrTheRightEdgeLayNothingAndTheTimeEndsTheGame) {
    constexpr uint32_t kSeed = 5;
    SetRandomSeed(kSeed);
    GetFieldStart(9);
    FieldDeal d;
    DealFieldTiles(4, &d);
    const FieldLevel lv = GetFieldLevel(4);
    std::string script;
    // A plot laid at the start, the board's right edge, and one free plot.
    script += PlotClick(9000, lv, d.home[0]);
    // The board stops short of lv.x + 8 * 48, so this click and the next hit the first pixel past
    // the right and the bottom edge.
    script += Click(9600, lv.x + 8 * 48, lv.y + 30);
    script += Click(10200, lv.x + 30, lv.y + 8 * 48);
    script += PlotClick(10800, lv, d.home[5]);
    // A press held across two plots lays one tile only.
    script += At(11400) + "move " + std::to_string(lv.x + 48 * (d.home[6] % 8) + 10) + " " +
              std::to_string(lv.y + 48 * (d.home[6] / 8) + 10) + "\n";
    // The move to this point comes first, so the press lands on d.home[6]. On a board eight wide,
    // home % 8 is the column and home / 8 the row.
    script += At(11400) + "ldown " + std::to_string(lv.x + 48 * (d.home[6] % 8) + 10) + " " +
              std::to_string(lv.y + 48 * (d.home[6] / 8) + 10) + "\n";
    script += At(11900) + "move " + std::to_string(lv.x + 48 * (d.home[7] % 8) + 10) + " " +
              std::to_string(lv.y + 48 * (d.home[7] / 8) + 10) + "\n";
    script += At(12300) + "lup " + std::to_string(lv.x + 48 * (d.home[7] % 8) + 10) + " " +
              std::to_string(lv.y + 48 * (d.home[7] / 8) + 10) + "\n";
    script += SideClicks(13000, 400000);
    Script(script);
    SetRandomSeed(kSeed);
    const int score = PlayFieldDevelopmentGame(1, 9);  // forced level 5 plays 4
    const FieldRunRecord run = GetLastFieldRun();
    EXPECT_EQ(run.level, 4);
    // One tile from the click on d.home[5] and one from the press; the five laid at the start
    // don't count. Seven tiles can't water 64 plots, so the score must stay below 100.
    EXPECT_EQ(run.laid, 2);
    const int ability = GetAnyPersonById(GetProtagonistId()).nGetAbility(2);
    EXPECT_EQ(run.timeLimit, FieldTimeLimit(ability, 8, 8));
    EXPECT_EQ(score, FieldScore(9, run.watered, 8, 8));
    EXPECT_LT(score, 100);
}

}  // namespace
