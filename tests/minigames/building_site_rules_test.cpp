// The building-site game's rules: the pieces, the site made of the level's
// pieces and turned, the fit of a piece, the snap to the site's cells and
// the scores.
#include "minigames/building_site_rules.h"

#include "engine/base.h"

#include <gtest/gtest.h>

namespace {

// Asks the site cell by cell rather than counting mask bits, so bits that stand for no column of
// the site cannot enter the count.
int FreeCells(const BuildingSite& s) {
    int n = 0;
    for (int r = 0; r < kSiteSize; ++r)
        for (int c = 0; c < kSiteSize; ++c) n += s.bIsBlocked(c, r) ? 0 : 1;
    return n;
}

TEST(BuildingSiteRules, PiecesKeepTheirCellsInEveryOrientation) {
    for (int i = 0; i < kBuildingPieces; ++i) {
        const int cells = BuildingPieceCells(i);
        // Pieces 0 to 4 have four cells and the later ones five.
        EXPECT_EQ(cells, i < 5 ? 4 : 5) << i;
        for (int o = 0; o < 4; ++o) {
            int n = 0;
            // An orientation is five row masks, one bit to a cell, so a turn that pushed a cell
            // out of the box would show as a smaller count.
            for (int k = 0; k < 5; ++k) n += __builtin_popcount(GetBuildingPiece(i, o)[k]);
            EXPECT_EQ(n, cells) << i << " " << o;
        }
    }
    const int counts[6] = {8, 9, 10, 11, 12, 12};
    for (int level = 0; level < 6; ++level) EXPECT_EQ(BuildingPieceCount(level), counts[level]);
}

TEST(BuildingSiteRules, TheFreeAreaIsTheUnionOfTheLevelsPiecesAlwaysTurned) {
    for (int level = 0; level < 6; ++level)
        for (uint32_t seed = 1; seed < 20; ++seed) {
            SetRandomSeed(seed);
            BuildingSite site;
            // The layout holds places from before the turn, while the site is already turned, so
            // both the returned turn and the layout are needed to lay the pieces back.
            const int turn = MakeBuildingSite(level, &site);
            const BuildingLayout& lay = GetLastBuildingLayout();
            EXPECT_GE(turn, 0);
            EXPECT_LE(turn, 2);
            // The pieces, laid back at their turned places, fill the free
            // area exactly, without overlapping.
            int cells = 0;
            BuildingSite check;
            // Starts fully blocked and has one bit cleared for each cell laid. A cell found
            // already clear was laid before, which means two pieces overlap.
            for (int r = 0; r < kSiteSize; ++r) check.blocked[r] = 0xFFFF;
            for (int i = 0; i < BuildingPieceCount(level); ++i) {
                cells += BuildingPieceCells(i);
                for (int k = 0; k < 5; ++k)
                    for (int b = 0; b < 8; ++b)
                        if ((GetBuildingPiece(i, lay.orientation[i])[k] >> (7 - b)) & 1) {
                            // Bit 7 is the box's left column, so b counts columns from the left.
                            // The cell's place in the layout is then carried to its place in the
                            // turned site.
                            int tx = 0, ty = 0;
                            TurnBuildingCell(turn, lay.column[i] + b, lay.row[i] + k, &tx, &ty);
                            EXPECT_FALSE(site.bIsBlocked(tx, ty)) << level << " " << seed << " " << i;
                            EXPECT_TRUE(check.bIsBlocked(tx, ty)) << "overlap " << level << " " << seed;
                            // Column 0 is the top bit of the row's word: column 3 is bit 12, or
                            // 0x1000.
                            check.blocked[ty] = static_cast<uint16_t>(check.blocked[ty] & ~(1u << (15 - tx)));
                        }
            }
            // Each laid cell was free and none was laid twice, so equal counts leave no free cell
            // that belongs to no piece.
            EXPECT_EQ(FreeCells(site), cells) << level << " " << seed;
            // Pieces 0 and 4 take their own tables and orientations.
            EXPECT_EQ(lay.orientation[0], lay.set ? 1 : 0);
            EXPECT_EQ(lay.orientation[4], 0);
        }
}

TEST(BuildingSiteRules, APieceFitsOnlyOnFreeCellsInsideTheSite) {
    BuildingSite site;
    // Only bit 0 is set, which is column 15, so columns 0 to 14 are free.
    for (int r = 0; r < kSiteSize; ++r) site.blocked[r] = 0x0001;  // all free
    // Piece 4 (the square) sits in its box's rows 1..2, columns 1..2.
    struct Case {
        // The place is the corner of the piece's box, not of its cells, so it may be negative: at
        // (-1, -1) the square covers columns and rows 0 to 1, but at column -2 its left cells
        // would stand in column -1.
        int c0, r0, fits;
    } const cases[] = {{0, 0, 1},   {-1, -1, 1}, {-2, 0, 0},
                       {12, 12, 1}, {13, 0, 0},  // its right column would be column 15
                       {0, 13, 0},               // its lower row would be row 15
                       {0, -2, 0}};
    for (const Case& c : cases) EXPECT_EQ(site.bFits(4, 0, c.c0, c.r0), c.fits) << c.c0 << "," << c.r0;
    // The square now covers columns and rows 1 to 2. At (1, 1) it would share cell (2, 2); at (2,
    // 0) it starts in column 3 and only touches.
    site.Occupy(4, 0, 0, 0, 1);
    EXPECT_EQ(site.bFits(4, 0, 0, 0), 0);
    EXPECT_EQ(site.bFits(4, 0, 1, 1), 0);
    EXPECT_EQ(site.bFits(4, 0, 2, 0), 1);
    site.Occupy(4, 0, 0, 0, 0);  // lifted again
    EXPECT_EQ(site.bFits(4, 0, 0, 0), 1);
    // The piece was lifted first, so this one cell alone must cause the refusal.
    site.blocked[2] = static_cast<uint16_t>(site.blocked[2] | (1u << 14));  // cell (1, 2)
    EXPECT_EQ(site.bFits(4, 0, 0, 0), 0);
}

TEST(BuildingSiteRules, SnapsRoundToTheNearestCell) {
    struct Case {
        // Cells are 20 pixels wide, and column 0 takes 366 to 385. Left of it the division must
        // round down: 365 is one pixel short and gives -1, where truncation would give 0.
        int x, c;
    } const cases[] = {{366, 0}, {385, 0}, {386, 1}, {365, -1}, {346, -1}, {345, -2}};
    for (const Case& c : cases) EXPECT_EQ(BuildingSnapColumn(c.x), c.c) << c.x;
    EXPECT_EQ(BuildingSnapRow(142), 0);
    EXPECT_EQ(BuildingSnapRow(141), -1);
}

TEST(BuildingSiteRules, ScoresForPracticeAndJobs) {
    struct Case {
        // With 144 the score is the share of the level's own pieces, 4 of 8 giving 50. The other
        // rows count against twelve, 7 giving 58 and 8 giving 66, but with 5 a complete site gets
        // at least 80.
        int extra, level, placed, n, score;
    } const cases[] = {{144, 4, 12, 12, 100}, {144, 0, 4, 8, 50}, {5, 0, 8, 8, 80},    {5, 1, 9, 9, 80},
                       {12, 0, 8, 8, 66},     {46, 1, 9, 9, 75},  {79, 0, 8, 8, 66},   {103, 1, 9, 9, 75},
                       {5, 0, 7, 8, 58},      {5, 2, 10, 10, 83}, {5, 4, 12, 12, 100}, {-1, 0, 0, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(BuildingSiteScore(c.extra, c.level, c.placed, c.n), c.score) << c.extra << " " << c.level;
}

TEST(BuildingSiteRules, TheAutomaticResultAndTheTime) {
    SetRandomSeed(2);
    EXPECT_EQ(BuildingAutomaticScore(7, 0, 0), 1);
    // The result depends on the random draw, so the upper limit is tried over many seeds.
    for (uint32_t seed = 1; seed < 30; ++seed) {
        SetRandomSeed(seed);
        EXPECT_LE(BuildingAutomaticScore(7, 400, 5), 95);
    }
    // The limit is a factor times the pieces times 50: 2 * 8 * 50 = 800 here, and 2400 below with
    // factor 4 and twelve pieces.
    EXPECT_EQ(BuildingTimeLimit(0, 8), 2u * 8 * 50);
    EXPECT_EQ(BuildingTimeLimit(160, 12), 4u * 12 * 50);
}

}  // namespace
