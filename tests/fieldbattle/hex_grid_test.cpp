// The hex map's neighbours, distances, directions and hex lists.
#include "fieldbattle/hex_grid.h"

#include "engine/base.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Columns with an odd x sit half a cell lower, so a diagonal step changes the row differently by
// parity. Direction 1 takes (4, 4) to (5, 3) but (5, 4) to (6, 4), and direction 2 takes (4, 4) to
// (5, 4) but (5, 4) to (6, 5). Directions 0 to 5 run clockwise from straight up.
TEST(HexGrid, NeighboursOfEvenAndOddColumns) {
    struct Case {
        int x, y, direction;
        HexPoint expected;
    };
    const Case cases[] = {
        {4, 4, 0, {4, 3}}, {4, 4, 1, {5, 3}}, {4, 4, 2, {5, 4}}, {4, 4, 3, {4, 5}}, {4, 4, 4, {3, 4}},
        {4, 4, 5, {3, 3}}, {5, 4, 0, {5, 3}}, {5, 4, 1, {6, 4}}, {5, 4, 2, {6, 5}}, {5, 4, 3, {5, 5}},
        {5, 4, 4, {4, 5}}, {5, 4, 5, {4, 4}}, {5, 4, 6, {5, 4}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HexNeighbour(c.x, c.y, c.direction), c.expected) << c.x << " " << c.direction;
        // Every neighbour is one step away and lies in its direction.
        if (c.direction < 6) {
            // Direction 6 is left out here because it stays on the cell, where the distance is 0.
            EXPECT_EQ(HexDistance(c.x, c.y, c.expected.x, c.expected.y), 1u);
            EXPECT_EQ(HexDirection(c.x, c.y, c.expected.x, c.expected.y), c.direction);
        }
    }
}

TEST(HexGrid, DistancesAndStraightLines) {
    struct Case {
        int x1, y1, x2, y2;
        uint32_t distance;
        int direction;
    };
    // UINT32_MAX is the distance when either hex is off the 30 by 30 map. Direction 6 means the
    // same cell, an off-map hex or no straight line between the two. From (0, 0), repeated steps
    // in direction 2 pass (1, 0) and reach (2, 1), so that is a line, while (2, 0) lies between
    // two diagonals and is not.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 6},
        {0, 0, 0, 29, 29, 3},
        {0, 0, 29, 0, 29, 6},
        {0, 0, 2, 1, 2, 2},
        {3, 5, 0, 5, 3, 6},
        {10, 10, 13, 8, 3, 1},
        {10, 10, 7, 11, 3, 4},
        {29, 29, -1, 0, UINT32_MAX, 6},
        {10, 10, 10, 30, UINT32_MAX, 6},
        {0, 0, 1, 0, 1, 2},
        {0, 0, 2, 0, 2, 6},
        {5, 5, 7, 4, 2, 1},
        {5, 5, 7, 5, 2, 6},
        {5, 5, 5, 5, 0, 6},
        {0, 0, 0, -1, UINT32_MAX, 6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HexDistance(c.x1, c.y1, c.x2, c.y2), c.distance) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        EXPECT_EQ(HexDirection(c.x1, c.y1, c.x2, c.y2), c.direction)
            << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
}

TEST(HexGrid, RingsAndAreasStayOnTheMap) {
    HexPoint out[900];
    struct Case {
        int x, y, r1, r2, count;
    };
    // A full ring of radius r holds 6r cells, so radii 1 to 3 give 6 + 12 + 18 = 36. At the corner
    // (0, 0) only 2 cells of ring 1 and 4 of ring 2 are on the map, which with the centre makes 7.
    const Case cases[] = {{10, 10, 0, 0, 1},  {10, 10, 1, 1, 6}, {10, 10, 2, 2, 12},
                          {10, 10, 1, 3, 36}, {0, 0, 1, 1, 2},   {0, 0, 0, 2, 7}};
    for (const Case& c : cases) {
        const int n = HexesInRange(c.x, c.y, c.r1, c.r2, out);
        EXPECT_EQ(n, c.count) << c.x << " " << c.r1 << ".." << c.r2;
        for (int i = 0; i < n; ++i) {
            EXPECT_TRUE(IsOnMap(out[i].x, out[i].y));
            const uint32_t d = HexDistance(c.x, c.y, out[i].x, out[i].y);
            EXPECT_TRUE(d >= static_cast<uint32_t>(c.r1) && d <= static_cast<uint32_t>(c.r2));
        }
    }
    // The last argument decides whether the centre counts: 6 + 12 = 18 without it, 19 with it.
    EXPECT_EQ(HexesWithin(10, 10, 2, out, 0), 18);
    EXPECT_EQ(HexesWithin(10, 10, 2, out, 1), 19);
    EXPECT_TRUE(IsOnEdge(0, 5) && IsOnEdge(5, 29) && !IsOnEdge(1, 28));
}

TEST(HexGrid, ListsIntersectSubtractAndFindTheNearest) {
    // The (-1, -1) entry ends the list for HexListCount; the other calls take an explicit count
    // and here stop before it.
    const HexPoint a[] = {{1, 1}, {2, 2}, {3, 3}, {9, 9}, {-1, -1}};
    const HexPoint b[] = {{3, 3}, {1, 1}};
    HexPoint out[8];
    EXPECT_EQ(HexListCount(a), 4);
    ASSERT_EQ(IntersectHexLists(a, 4, b, 2, out), 2);
    EXPECT_EQ(out[0], (HexPoint{1, 1}));  // in the first list's order
    EXPECT_EQ(out[1], (HexPoint{3, 3}));
    ASSERT_EQ(SubtractHexLists(a, 4, b, 2, out), 2);
    EXPECT_EQ(out[0], (HexPoint{2, 2}));
    EXPECT_EQ(out[1], (HexPoint{9, 9}));
    EXPECT_EQ(NearestHexes(2, 2, a, 4, out), 1);
    EXPECT_EQ(out[0], (HexPoint{2, 2}));
    ASSERT_EQ(NearestHexes(2, 3, a, 4, out), 2);  // (2, 2) and (3, 3) one step away
    EXPECT_EQ(out[1], (HexPoint{3, 3}));
    EXPECT_EQ(PickNearestHex(9, 8, a, 4), (HexPoint{9, 9}));
    EXPECT_EQ(PickNearestHex(9, 8, a, 0), (HexPoint{-1, -1}));
    EXPECT_TRUE(HexInList(9, 9, a, 4));
    // With a count of 3 the match in the fourth place must not be seen.
    EXPECT_FALSE(HexInList(9, 9, a, 3));
}

// The distance by the two diagonal walks toward the second hex's column.
uint32_t WalkedDistance(int x0, int y0, int x1, int y1) {
    if (x0 == x1) return static_cast<uint32_t>(std::abs(y0 - y1));
    const int d = std::abs(x0 - x1);
    // After d steps the two diagonals bound the rows of the target column that d steps can reach;
    // a row beyond them costs one more step each. From (0, 0) to (2, 5), top is -1 and bottom is
    // 1, so the distance is 2 + 5 - 1 = 6. The walks may leave the map, so WalkHex must not clip
    // them.
    const int top = WalkHex(x0, y0, x0 >= x1 ? 5 : 1, d).y, bottom = WalkHex(x0, y0, x0 > x1 ? 4 : 2, d).y;
    if (y1 < top) return static_cast<uint32_t>(d + top - y1);
    if (y1 <= bottom) return static_cast<uint32_t>(d);
    return static_cast<uint32_t>(d + y1 - bottom);
}

TEST(HexGrid, DistanceAgreesWithTheDiagonalWalksOnEveryPair) {
    // Each index packs column * 30 + row. The second hex takes every seventh index, which still
    // touches each column and keeps the run short.
    for (int a = 0; a < 900; ++a)
        for (int b = 0; b < 900; b += 7)
            ASSERT_EQ(HexDistance(a / 30, a % 30, b / 30, b % 30), WalkedDistance(a / 30, a % 30, b / 30, b % 30))
                << a << " " << b;
}

TEST(HexGrid, NeighboursWalksAndPointsAtTheCorner) {
    EXPECT_EQ(HexNeighbour(0, 0, 0), (HexPoint{0, -1}));
    EXPECT_EQ(HexNeighbour(0, 0, 1), (HexPoint{1, -1}));
    EXPECT_EQ(HexNeighbour(1, 0, 1), (HexPoint{2, 0}));
    // In C++ -1 % 2 is -1, so a parity test against 1 would take this column for even and give (0,
    // 0).
    EXPECT_EQ(HexNeighbour(-1, 0, 2), (HexPoint{0, 1}));  // a negative column by its absolute parity
    EXPECT_EQ(WalkHex(4, 4, 2, 0), (HexPoint{4, 4}));
    EXPECT_EQ(WalkHex(4, 4, 2, 2), (HexPoint{6, 5}));
    EXPECT_EQ(WalkHex(0, 0, 0, 2), (HexPoint{0, -2}));  // off the map on the way
    HexPoint p{7, 7};
    // A refused point returns 0 and must leave the caller's hex as it was.
    EXPECT_EQ(bMakeHexPoint(&p, 30, 2), 0);
    EXPECT_EQ(p, (HexPoint{7, 7}));
    EXPECT_EQ(bMakeHexPoint(&p, 29, 2), 1);
    EXPECT_EQ(p, (HexPoint{29, 2}));
}

TEST(HexGrid, RingsRunFromTheSouthWestCornerAndDiscsTakeTheirRadiiInEitherOrder) {
    HexPoint out[64];
    // Radius 1 around (4, 4): from the corner (3, 4) round to it.
    ASSERT_EQ(HexRing(4, 4, 1, out), 6);
    // The walk starts at the corner without listing it, then takes directions 0 to 5 in turn,
    // radius steps each. The corner therefore comes last.
    const HexPoint ring[6] = {{3, 3}, {4, 3}, {5, 3}, {5, 4}, {4, 5}, {3, 4}};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], ring[i]) << i;
    const int corner = HexRing(0, 0, 2, out);
    EXPECT_LT(corner, 12);
    for (int i = 0; i < corner; ++i) EXPECT_TRUE(IsOnMap(out[i].x, out[i].y));
    // A ring around an off-map centre still gives its on-map cells.
    EXPECT_GT(HexRing(-1, 5, 1, out), 0);
    EXPECT_EQ(HexRing(-1, 5, 0, out), 0);
    // Disc radius 0: with the centre the centre alone, without it rings 0 and 1.
    ASSERT_EQ(HexesWithin(10, 10, 0, out, 1), 1);
    EXPECT_EQ(out[0], (HexPoint{10, 10}));
    ASSERT_EQ(HexesWithin(10, 10, 0, out, 0), 7);
    EXPECT_EQ(out[0], (HexPoint{10, 10}));
    // Only the counts are compared, so it does not matter that both calls write to the same
    // buffer.
    EXPECT_EQ(HexesInRange(10, 10, 3, 1, out), HexesInRange(10, 10, 1, 3, out));
}

TEST(HexGrid, SetsSkipOffMapPointsAndTheUnionIsSortedByRow) {
    const HexPoint a[] = {{3, 1}, {1, 1}, {3, 1}};
    const HexPoint b[] = {{2, 0}};
    HexPoint out[900];
    // The repeated (3, 1) is merged, and row goes before column in the order, so (2, 0) leads.
    ASSERT_EQ(nUniteHexLists(a, 3, b, 1, out), 3);
    EXPECT_EQ(out[0], (HexPoint{2, 0}));
    EXPECT_EQ(out[1], (HexPoint{1, 1}));
    EXPECT_EQ(out[2], (HexPoint{3, 1}));
    const HexPoint withOff[] = {{-1, 2}, {3, 1}, {3, 1}, {40, 1}};
    EXPECT_EQ(IntersectHexLists(withOff, 4, a, 3, out), 2);  // repeats of A kept
    EXPECT_EQ(SubtractHexLists(withOff, 4, b, 1, out), 2);   // the off-map points dropped
    HexPoint list[] = {{5, 5}, {1, 9}, {5, 5}, {-1, -1}, {0, 2}};
    // The list is sorted in place and the return value is its new length: the second (5, 5) and
    // the off-map point are gone. (1, 9) comes last despite its small column, because its row is
    // largest.
    ASSERT_EQ(nSortHexList(list, 5), 3);
    EXPECT_EQ(list[0], (HexPoint{0, 2}));
    EXPECT_EQ(list[1], (HexPoint{5, 5}));
    EXPECT_EQ(list[2], (HexPoint{1, 9}));
}

// An off-map centre ties every point; a list longer than the map is read,
// never copied, and the pick stays within it.
TEST(HexGrid, PickNearestHexFromAnOffMapCentreOverALongList) {
    std::vector<HexPoint> cells;
    // The row wraps after 900 entries, so the last 100 repeat earlier cells and all points stay on
    // the map.
    for (int i = 0; i < 1000; ++i) cells.push_back(HexPoint{i % 30, (i / 30) % 30});
    SetRandomSeed(5);
    for (int n : {900, 1000}) {
        const HexPoint pick = PickNearestHex(-5, -5, cells.data(), n);
        EXPECT_TRUE(IsOnMap(pick.x, pick.y)) << n;
    }
    std::vector<HexPoint> nearest(cells.size());
    // All distances from an off-map centre are UINT32_MAX, so the whole list ties and the output
    // needs room for all of it.
    EXPECT_EQ(NearestHexes(-5, -5, cells.data(), 1000, nearest.data()), 1000);
    const HexPoint offMap[] = {{-1, -1}, {31, 0}};
    // Off-map points tie in the same way and are returned, whereas the intersection and
    // subtraction drop them.
    EXPECT_EQ(NearestHexes(3, 3, offMap, 2, nearest.data()), 2);
    EXPECT_EQ(PickNearestHex(3, 3, cells.data(), 0), (HexPoint{-1, -1}));
}

TEST(HexGrid, SixteenWayDirectionsAndScrollCursors) {
    struct Dir {
        int x, y, sector;
    };
    // Sectors count clockwise on the screen, where y grows downward: 0 is right, 4 down, 8 left
    // and 12 up. (5, 1), at about 11 degrees, is still in sector 0, and a zero offset also gives
    // 0.
    for (const Dir& d : {Dir{10, 2, 0}, Dir{10, -10, 14}, Dir{0, -10, 12}, Dir{0, 0, 0}, Dir{-10, 0, 8}, Dir{0, 10, 4},
                         Dir{10, 10, 2}, Dir{-10, 10, 6}, Dir{-10, -10, 10}, Dir{5, 1, 0}, Dir{3, 2, 1}})
        EXPECT_EQ(nPixelDirection16(0, 0, d.x, d.y), d.sector) << d.x << "," << d.y;
    struct Cur {
        int x, y, kind;
    };
    // Kinds 4 to 11 go clockwise from the top right corner, and 1 is the answer away from the
    // edges or off the 800 by 600 screen. Corners reach far along the edges: (100, 590) is still
    // the bottom left.
    for (const Cur& c :
         {Cur{0, 0, 10}, Cur{400, 10, 11}, Cur{799, 599, 6}, Cur{400, 300, 1}, Cur{799, 10, 4}, Cur{100, 590, 8},
          Cur{400, 590, 7}, Cur{10, 300, 9}, Cur{790, 300, 5}, Cur{800, 300, 1}, Cur{10, 500, 8}, Cur{790, 100, 4}})
        EXPECT_EQ(nScrollCursorAt(c.x, c.y), c.kind) << c.x << "," << c.y;
    uint8_t bits[4] = {};
    // Bit 13 lies in byte 13 / 8 = 1 at position 13 % 8 = 5, counted from the lowest bit, hence
    // 0x20.
    SetBitInArray(bits, 13, 1);
    EXPECT_EQ(bits[1], 0x20);
    EXPECT_NE(IsBitInArray(bits, 13), 0);
    EXPECT_EQ(IsBitInArray(bits, 12), 0);
    SetBitInArray(bits, 13, 0);
    EXPECT_EQ(bits[1], 0);
}

}  // namespace
