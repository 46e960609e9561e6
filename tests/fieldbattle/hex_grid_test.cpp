// The hex map's neighbours, distances, directions and hex lists.
#include "fieldbattle/hex_grid.h"

#include <gtest/gtest.h>

namespace {

TEST(HexGrid, NeighboursOfEvenAndOddColumns) {
    struct Case {
        int x, y, direction;
        HexPoint expected;
    };
    const Case cases[] = {
        {4, 4, 0, {4, 3}}, {4, 4, 1, {5, 3}}, {4, 4, 2, {5, 4}}, {4, 4, 3, {4, 5}}, {4, 4, 4, {3, 4}}, {4, 4, 5, {3, 3}},
        {5, 4, 0, {5, 3}}, {5, 4, 1, {6, 4}}, {5, 4, 2, {6, 5}}, {5, 4, 3, {5, 5}}, {5, 4, 4, {4, 5}}, {5, 4, 5, {4, 4}},
        {5, 4, 6, {5, 4}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HexNeighbour(c.x, c.y, c.direction), c.expected) << c.x << " " << c.direction;
        // Every neighbour is one step away and lies in its direction.
        if (c.direction < 6) {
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
    const Case cases[] = {
        {0, 0, 0, 0, 0, 6},     {0, 0, 0, 29, 29, 3},  {0, 0, 29, 0, 29, 6}, {0, 0, 2, 1, 2, 2},
        {3, 5, 0, 5, 3, 6},     {10, 10, 13, 8, 3, 1}, {10, 10, 7, 11, 3, 4}, {29, 29, -1, 0, UINT32_MAX, 6},
        {10, 10, 10, 30, UINT32_MAX, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HexDistance(c.x1, c.y1, c.x2, c.y2), c.distance) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        EXPECT_EQ(HexDirection(c.x1, c.y1, c.x2, c.y2), c.direction) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
}

TEST(HexGrid, RingsAndAreasStayOnTheMap) {
    HexPoint out[900];
    struct Case {
        int x, y, r1, r2, count;
    };
    const Case cases[] = {{10, 10, 0, 0, 1}, {10, 10, 1, 1, 6}, {10, 10, 2, 2, 12}, {10, 10, 1, 3, 36}, {0, 0, 1, 1, 2}, {0, 0, 0, 2, 7}};
    for (const Case& c : cases) {
        const int n = HexesInRange(c.x, c.y, c.r1, c.r2, out);
        EXPECT_EQ(n, c.count) << c.x << " " << c.r1 << ".." << c.r2;
        for (int i = 0; i < n; ++i) {
            EXPECT_TRUE(IsOnMap(out[i].x, out[i].y));
            const uint32_t d = HexDistance(c.x, c.y, out[i].x, out[i].y);
            EXPECT_TRUE(d >= static_cast<uint32_t>(c.r1) && d <= static_cast<uint32_t>(c.r2));
        }
    }
    EXPECT_EQ(HexesWithin(10, 10, 2, out, 0), 18);
    EXPECT_EQ(HexesWithin(10, 10, 2, out, 1), 19);
    EXPECT_TRUE(IsOnEdge(0, 5) && IsOnEdge(5, 29) && !IsOnEdge(1, 28));
}

TEST(HexGrid, ListsIntersectSubtractAndFindTheNearest) {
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
    EXPECT_FALSE(HexInList(9, 9, a, 3));
}

}  // namespace
