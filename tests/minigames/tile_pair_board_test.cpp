/*
 * Checks the rules of a tile-matching board kept as a flat byte array, where 0 is an empty cell
 * and other values are tile kinds. Each test lays out or deals a grid, calls the board functions
 * on it directly and compares cells or points, with no screen involved. Tiles start at column 1
 * and row 1, and the empty ring around them is where links may run outside the board. Single
 * segments build up to whole links and to the search for a possible move; removal, dealing, sizes
 * and the drawn lines are checked on their own. Only the deal draws random numbers, and it sets
 * its own seed.
 */
#include "minigames/tile_pair_board.h"

#include "engine/base.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <map>
#include <vector>

namespace {

struct Tile {
    int c, r, kind;
};

// Cells not listed stay 0, that is empty; if a cell is listed twice, the later tile wins.
std::array<uint8_t, kTileGridCells> Grid(std::initializer_list<Tile> tiles) {
    std::array<uint8_t, kTileGridCells> grid{};
    for (const Tile& t : tiles) grid[TileCellIndex({t.c, t.r})] = static_cast<uint8_t>(t.kind);
    return grid;
}

// The field n counts the segments, so a link has n + 1 points, and neighbours have n = 0 with
// nothing to draw. Where several ways are open the table pins the order: between (1, 1) and (3, 1)
// row 2 is free as well, but row 0 must be chosen.
TEST(TilePairBoard, FindLinkTriesNeighboursStraightOneBendThenTwoBendsInOrder) {
    struct Case {
        const char* what;
        std::vector<Tile> tiles;  // kind 1 at a and b, others in the way
        TileCell a, b;
        int found;
        int n;
        std::vector<TileCell> points;
    } cases[] = {
        {"neighbours", {{1, 1, 1}, {2, 1, 1}}, {1, 1}, {2, 1}, 1, 0, {}},
        {"straight over an empty cell", {{1, 1, 1}, {3, 1, 1}}, {1, 1}, {3, 1}, 1, 1, {{1, 1}, {3, 1}}},
        {"one bend, the corner in a's column first",
         {{1, 1, 1}, {2, 2, 1}},
         {1, 1},
         {2, 2},
         1,
         2,
         {{1, 1}, {1, 2}, {2, 2}}},
        {"one bend through b's column when a's is taken",
         {{1, 1, 1}, {2, 2, 1}, {1, 2, 3}},
         {1, 1},
         {2, 2},
         1,
         2,
         {{1, 1}, {2, 1}, {2, 2}}},
        {"bottom row through row 0 under the board",
         {{1, 1, 1}, {2, 1, 2}, {3, 1, 1}},
         {1, 1},
         {3, 1},
         1,
         3,
         {{1, 1}, {1, 0}, {3, 0}, {3, 1}}},
        {"left column through column 0",
         {{1, 1, 1}, {1, 2, 2}, {1, 3, 1}},
         {1, 1},
         {1, 3},
         1,
         3,
         {{1, 1}, {0, 1}, {0, 3}, {1, 3}}},
        {"right column of a 6x5 board through column 7",
         {{6, 1, 1}, {6, 2, 2}, {6, 3, 3}, {6, 4, 4}, {6, 5, 1}, {5, 1, 5}, {5, 5, 6}},
         {6, 1},
         {6, 5},
         1,
         3,
         {{6, 1}, {7, 1}, {7, 5}, {6, 5}}},
        {"different kinds", {{1, 1, 1}, {3, 1, 2}}, {1, 1}, {3, 1}, 0, 0, {}},
        {"a walled-in tile",
         {{2, 2, 1}, {1, 2, 2}, {3, 2, 3}, {2, 1, 4}, {2, 3, 5}, {5, 5, 1}},
         {2, 2},
         {5, 5},
         0,
         0,
         {}},
        {"a tile with itself", {{2, 2, 1}}, {2, 2}, {2, 2}, 0, 0, {}},
    };
    for (const Case& c : cases) {
        std::array<uint8_t, kTileGridCells> grid{};
        for (const Tile& t : c.tiles) grid[TileCellIndex({t.c, t.r})] = static_cast<uint8_t>(t.kind);
        TileLink link;
        ASSERT_EQ(FindLink(grid.data(), c.a, c.b, &link), c.found) << c.what;
        // Without a link the points carry no meaning, so they are not compared.
        if (!c.found) continue;
        EXPECT_EQ(link.n, c.n) << c.what;
        for (size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_EQ(link.p[i].c, c.points[i].c) << c.what << " point " << i;
            EXPECT_EQ(link.p[i].r, c.points[i].r) << c.what << " point " << i;
        }
    }
}

TEST(TilePairBoard, SegmentsTestTheirEndsOnlyWhenIncluded) {
    const auto grid = Grid({{1, 1, 1}, {4, 1, 1}});
    // Only the cells strictly between, columns 2 and 3, are tested here; a flag of 1 adds the tile
    // at that end, which then blocks the way.
    EXPECT_EQ(IsSegmentClear(grid.data(), {1, 1}, 0, {4, 1}, 0), 1);
    EXPECT_EQ(IsSegmentClear(grid.data(), {1, 1}, 1, {4, 1}, 0), 0);
    EXPECT_EQ(IsSegmentClear(grid.data(), {1, 1}, 0, {4, 1}, 1), 0);
    EXPECT_EQ(IsSegmentClear(grid.data(), {1, 2}, 1, {4, 2}, 1), 1);
    EXPECT_EQ(IsSegmentClear(grid.data(), {1, 2}, 1, {4, 3}, 1), 0);  // neither a column nor a row
}

TEST(TilePairBoard, HasAnyMoveIgnoresKindsWithoutAPairAndFindsNoneOnABlockedBoard) {
    // Both tiles of kind 1 are walled in by single tiles of other kinds.
    auto grid = Grid({{2, 2, 1},
                      {1, 2, 2},
                      {3, 2, 3},
                      {2, 1, 4},
                      {2, 3, 5},  //
                      {5, 5, 1},
                      {4, 5, 6},
                      {6, 5, 7},
                      {5, 4, 8},
                      {5, 6, 9}});
    EXPECT_EQ(HasAnyMove(grid.data()), 0);
    grid[TileCellIndex({5, 6})] = 0;  // one wall gone on each: the pair links over the top
    EXPECT_EQ(HasAnyMove(grid.data()), 0);
    // Now both tiles can leave upwards: (2, 2) to (2, 6), across to (5, 6) and down to (5, 5),
    // which is two bends. Until this wall went, the opening above (5, 5) alone was no use.
    grid[TileCellIndex({2, 3})] = 0;
    EXPECT_EQ(HasAnyMove(grid.data()), 1);
}

TEST(TilePairBoard, RemovingAStackedPairDropsTheTilesAboveByTwo) {
    auto grid = Grid({{1, 1, 3}, {1, 2, 1}, {1, 3, 1}, {1, 4, 4}, {1, 5, 5}, {1, 6, 6}, {2, 1, 7}});
    // Everything above a removed tile drops by one. Taking row 2 first would bring the second 1
    // down to row 2, and removing row 3 would then take the 4 instead.
    RemoveTile(grid.data(), {1, 3});  // the higher tile first
    RemoveTile(grid.data(), {1, 2});
    const int expect[kTileGridSide] = {0, 3, 4, 5, 6, 0, 0, 0, 0, 0};
    for (int r = 0; r < kTileGridSide; ++r) EXPECT_EQ(grid[TileCellIndex({1, r})], expect[r]) << r;
    EXPECT_EQ(grid[TileCellIndex({2, 1})], 7);  // other columns stay
}

TEST(TilePairBoard, ADealFillsTheBoardWithPairsOfTheKindsInPlayAndLeavesTheRingEmpty) {
    SetRandomSeed(1234);
    std::array<uint8_t, kTileGridCells> grid{};
    // Filled beforehand, so the empty ring checked below shows that the deal clears old contents.
    grid.fill(9);
    DealTiles(grid.data(), 6, 5, 6, 30);
    std::map<int, int> counts;
    for (int c = 0; c < kTileGridSide; ++c)
        for (int r = 0; r < kTileGridSide; ++r) {
            const int kind = grid[TileCellIndex({c, r})];
            const bool onBoard = c >= 1 && c <= 6 && r >= 1 && r <= 5;
            EXPECT_EQ(kind != 0, onBoard) << c << "," << r;
            if (kind) ++counts[kind];
        }
    // 15 pairs over the order 1, 5, 9, 13, 2, 6: three pairs of the first
    // three kinds, two of the others.
    const std::map<int, int> expect{{1, 6}, {5, 6}, {9, 6}, {13, 4}, {2, 4}, {6, 4}};
    EXPECT_EQ(counts, expect);
    for (int kind = 1; kind <= kTileKinds; ++kind)
        EXPECT_EQ(bIsTileKindInPlay(kind, 6), expect.count(kind) == 1) << kind;
}

// The size stops growing at 8 by 8; with the ring on both sides that takes up columns and rows 0
// to 9.
TEST(TilePairBoard, BoardSizesByLevel) {
    const TileBoardSize expect[] = {{6, 5}, {6, 6}, {7, 6}, {8, 7}, {8, 8}, {8, 8}};
    for (int level = 0; level < 6; ++level) {
        EXPECT_EQ(GetTileBoardSize(level).columns, expect[level].columns) << level;
        EXPECT_EQ(GetTileBoardSize(level).rows, expect[level].rows) << level;
    }
}

// Segments count from 1. A cell is 68 wide and 44 high, and rows go up the screen, so row 3 is at
// 422 - 88 = 334. The straight link starts at 134 + 34 = 168 and ends at 270 - 34 = 236.
TEST(TilePairBoard, LinkSegmentsStopHalfACellShortOfTheTilesAndAUShapeMovesInAQuarterCell) {
    const CPoint origin{100, 400};  // cell (1, 1)'s centre is (134, 422)
    TileLink straight;
    straight.n = 1;
    straight.p[0] = {1, 1};
    straight.p[1] = {3, 1};
    TileSegment s = GetLinkSegment(origin, straight, 1);
    EXPECT_EQ(s.from.x, 168);
    EXPECT_EQ(s.to.x, 236);
    EXPECT_EQ(s.from.y, 422);

    TileLink u;
    u.n = 3;
    u.p[0] = {1, 1};
    u.p[1] = {0, 1};
    u.p[2] = {0, 3};
    u.p[3] = {1, 3};
    struct Case {
        int k, fromX, fromY, toX, toY;
    } cases[] = {{1, 100, 422, 83, 422}, {2, 83, 422, 83, 334}, {3, 83, 334, 100, 334}};
    // Column 0 has its centre at 66; the U's middle line is drawn 17, a quarter of a cell, nearer
    // the tiles, at 83.
    for (const Case& c : cases) {
        s = GetLinkSegment(origin, u, c.k);
        EXPECT_EQ(s.from.x, c.fromX) << c.k;
        EXPECT_EQ(s.from.y, c.fromY) << c.k;
        EXPECT_EQ(s.to.x, c.toX) << c.k;
        EXPECT_EQ(s.to.y, c.toY) << c.k;
    }
    // A Z shape (tiles on both sides of the middle column) keeps the centres.
    TileLink z = u;
    z.p[0] = {1, 1};
    z.p[1] = {2, 1};
    z.p[2] = {2, 3};
    z.p[3] = {3, 3};
    // Column 2's centre, 134 + 68, with no quarter-cell shift.
    EXPECT_EQ(GetLinkSegment(origin, z, 2).from.x, 202);
}

}  // namespace
