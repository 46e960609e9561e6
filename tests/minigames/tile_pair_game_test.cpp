// The tile-pair game: its board, kinds and time by level and abilities, the
// score and the fade, the automatic resolution, taking a pair stacked in one
// column, and whole runs on the sample screen.
#include "minigames/tile_pair_game.h"

#include "engine/base.h"
#include "minigames/mini_game_frame.h"
#include "minigames/skill_games.h"
#include "platform/headless/headless.h"
#include "shell/game_shell.h"
#include "tests/minigames/skill_game_fixture.h"
#include "ui/picture_window.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/protagonist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

// Level 0 is asked for twice to tell the two influences apart. The board stays 6 x 5, while a sum
// of 240 gives 6 kinds and 1800 ticks and a sum of 0 gives 15 kinds and 1200, so higher abilities
// mean fewer kinds and more time. The boards hold 30, 42, 56 and 64 cells, even numbers that can
// be cleared in pairs.
TEST(TilePairRules, TheLevelSetsTheBoardAndTheAbilitiesTheKindsAndTheTime) {
    struct Case {
        int level, sum, columns, rows, kinds;
        uint32_t ticks;
    } const cases[] = {
        {0, 240, 6, 5, 6, 1800}, {0, 0, 6, 5, 15, 1200},   {2, 96, 7, 6, 14, 1720},
        {3, 24, 8, 7, 16, 2000}, {4, 240, 8, 8, 16, 2760}, {5, 120, 8, 8, 16, 2360},
    };
    for (const Case& c : cases) {
        const TilePairSetting s = GetTilePairSetting(c.level, c.sum);
        EXPECT_EQ(s.columns, c.columns) << c.level;
        EXPECT_EQ(s.rows, c.rows) << c.level;
        EXPECT_EQ(s.kinds, c.kinds) << c.level << " " << c.sum;
        EXPECT_EQ(s.timeLimit, c.ticks) << c.level << " " << c.sum;
    }
}

TEST(TilePairRules, TheScoreIsTheShareTakenAndTheFadeStepsDownToNothing) {
    EXPECT_EQ(TilePairScore(30, 0), 100);
    EXPECT_EQ(TilePairScore(30, 30), 0);
    // The second argument counts the tiles left: 26 of 30 taken is 86.67 percent, cut down to 86.
    EXPECT_EQ(TilePairScore(30, 4), 86);
    // Each step takes 21 from 230. At k = 11 that would be 230 - 231 = -1, so the last value is
    // held at 0.
    const uint8_t fade[12] = {230, 209, 188, 167, 146, 125, 104, 83, 62, 41, 20, 0};
    for (int k = 0; k < 12; ++k) EXPECT_EQ(TileFadeOpacity(k), fade[k]) << k;
}

using TilePairGame = SkillGameScreenTest<8>;

TEST_F(TilePairGame, SkipBitResolvesTheOrdinaryCallFromIntellectAndLeadership) {
    g_Shell.SetMiniGamePlayed(8, 0);
    const CPerson& hero = GetAnyPersonById(GetProtagonistId());
    const int s = (hero.nGetAbility(3) + hero.nGetAbility(0)) / 4;
    int scores[2] = {};
    for (int& score : scores) {
        Script(At(300) + "capture tilepair-automatic\n" + Click(600, 400, 300) + Click(1200, 400, 300));
        // Seeded again for each play, so both resolutions draw the same numbers and must agree on
        // the score.
        SetRandomSeed(11);
        score = PlayTilePairGame(1, 10, 1101);
        EXPECT_GE(score, s);
        EXPECT_LT(score, 90);
    }
    EXPECT_EQ(scores[0], scores[1]);
}

TEST_F(TilePairGame, TakingAPairStackedInOneColumnDropsTheTilesAboveByTwoRows) {
    CTilePairScene scene;
    scene.SetUp(1, 4, 2);
    ASSERT_EQ(scene.columns, 6);
    ASSERT_EQ(scene.rows, 5);
    // Column 1 from the bottom: 3, 1, 1, 4, 5.
    const uint8_t column[5] = {3, 1, 1, 4, 5};
    // Grid rows count from 1, so dealt row r goes into grid row r + 1 and row 0 stays empty.
    for (int r = 0; r < 5; ++r) scene.grid[TileCellIndex({1, r + 1})] = column[r];
    scene.ShowGrid();
    // Pictures are numbered eight to a row from the bottom, so in the first column the index is 8
    // times the dealt row: 8 and 16 are the two ones.
    scene.selected = 16;  // dealt row 2
    scene.TakePair(8);    // dealt row 1
    const int expect[kTileGridSide] = {0, 3, 4, 5, 0, 0, 0, 0, 0, 0};
    for (int r = 0; r < kTileGridSide; ++r) EXPECT_EQ(scene.grid[TileCellIndex({1, r})], expect[r]) << r;
    // The tiles above keep their picture indices while their cells change. Index 24 was dealt in
    // row 3 and now stands one tile height above the origin, in grid row 2.
    for (int index : {24, 32}) {
        ASSERT_NE(scene.tiles[index], nullptr);
        EXPECT_EQ(scene.tiles[index]->GetRect().y, scene.origin.y - kTileHeight * (index / 8 - 2)) << index;
        EXPECT_EQ(scene.CellOfTile(index).r, index / 8 - 1) << index;
    }
    EXPECT_FALSE(scene.tiles[8]->bIsVisible());
    EXPECT_FALSE(scene.tiles[16]->bIsVisible());
    // The tile below the pair must neither vanish nor move.
    EXPECT_TRUE(scene.tiles[0]->bIsVisible());
    EXPECT_EQ(scene.CellOfTile(0).r, 1);
}

// The scene's deal is the first draw after the seed: the test deals the same
// board to find a pair to take.
struct TilePairDeal {
    std::array<uint8_t, kTileGridCells> grid{};
    int a = -1, b = -1;  // tile picture indices of a pair linked with two bends
};
TilePairDeal SameDeal(uint32_t seed, int columns, int rows, int kinds) {
    TilePairDeal d;
    SetRandomSeed(seed);
    DealTiles(d.grid.data(), columns, rows, kinds, columns * rows);
    for (int i = 0; i < columns * rows && d.a < 0; ++i)
        for (int j = 0; j < columns * rows && d.a < 0; ++j) {
            // The picture index has a stride of eight whatever the board's width, while cells
            // count from 1. On a board of six columns the indices with i % 8 of 6 or 7 have no
            // tile and are passed over below.
            const TileCell ca{i % 8 + 1, i / 8 + 1}, cb{j % 8 + 1, j / 8 + 1};
            if (i / 8 >= rows || j / 8 >= rows || i % 8 >= columns || j % 8 >= columns || i == j) continue;
            TileLink link;
            if (FindLink(d.grid.data(), ca, cb, &link) && link.n == 3) d.a = i, d.b = j;
        }
    return d;
}

TEST_F(TilePairGame, ARunTakesALinkedPairAndTheEndButtonStopsIt) {
    g_Shell.SetSkipMiniGameHelp(1);
    // Level 0 (mode 4): 6 x 5 tiles, origin (228, 382).
    const TilePairLevel at = GetTilePairLevel(4, 2);
    const TilePairSetting setting = GetTilePairSetting(at.level, at.abilitySum);
    const TilePairDeal deal = SameDeal(77, setting.columns, setting.rows, setting.kinds);
    ASSERT_GE(deal.a, 0);
    // Rows grow upwards, so y falls as the index rises: index 9 is column 1, row 1, with its
    // centre at (330, 360).
    auto centre = [](int index) { return CPoint{228 + 68 * (index % 8) + 34, 382 - 44 * (index / 8) + 22}; };
    const CPoint a = centre(deal.a), b = centre(deal.b);
    std::string script = At(100) + "move 400 300\n" + Click(2500, 400, 300);  // keep this board
    script += At(8000) + "move " + std::to_string(a.x) + " " + std::to_string(a.y) + "\n";
    script += Click(8200, a.x, a.y);
    script += At(8600) + "move " + std::to_string(b.x) + " " + std::to_string(b.y) + "\n";
    script += Click(8800, b.x, b.y);
    script += At(9300) + "capture tilepair-link\n";
    script += Click(10500, 20, 590);  // ends the talk of the try
    script += At(10750) + "capture tilepair-fall\n";
    script += At(12000) + "capture tilepair-after\n";
    script += At(13000) + "move 644 548\n" + Click(13200, 644, 548);
    for (int t = 14000; t < 24000; t += 500) script += Click(static_cast<uint64_t>(t), 20, 590);
    Script(script);
    // SameDeal has already drawn from this seed, so it must be set again right before the game, or
    // the clicks would aim at another board.
    SetRandomSeed(77);
    const int score = PlayTilePairGame(1, 4, 2);
    const TilePairRunRecord run = GetLastTilePairRun();
    EXPECT_EQ(run.level, 0);
    EXPECT_EQ(run.kinds, setting.kinds);
    EXPECT_EQ(run.endMessage, 0);
    // One pair taken leaves 28 of 30 tiles: 200 / 30 gives 6, the score in the log line below.
    EXPECT_EQ(score, TilePairScore(30, 28));
    const std::vector<std::string>& log = plat::headless::RunLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "minigame 8 mode 4 level 0 score 6"), 1);
}

TEST_F(TilePairGame, ARunLeftAloneEndsWhenTheTimeIsUp) {
    g_Shell.SetSkipMiniGameHelp(1);
    std::string script = At(100) + "move 400 300\n" + Click(2500, 400, 300);
    script += At(40000) + "capture tilepair-clock\n";
    for (int t = 60000; t < 120000; t += 1000) script += Click(static_cast<uint64_t>(t), 20, 590);
    Script(script);
    const int score = PlayTilePairGame(1, 4, 2);
    EXPECT_EQ(score, 0);
    // Running out of time leaves this message in the record, where stopping by the button leaves
    // 0.
    EXPECT_EQ(GetLastTilePairRun().endMessage, 1618);
    EXPECT_GE(GetLastTilePairRun().timeLimit, 1200u);
}

}  // namespace
