/*
 * Checks the geometry helpers against literal expected values, with no fixture and no state shared
 * between the tests. Together the tests settle the conventions that callers depend on: a rect is
 * x, y, width and height, its last column is x + width - 1, and a rect with a zero side holds no
 * point. Several cases sit exactly on a border, where an off-by-one change would show first.
 */
#include "engine/geometry.h"

#include <gtest/gtest.h>

namespace {

TEST(Geometry, AngleBetweenPoints) {
    const struct {
        CPoint to;
        uint16_t want;
    } cases[] = {{{10, 0}, 0},  {{0, 10}, 90},  {{-10, 0}, 180},  {{0, -10}, 270},  {{10, -10}, 315},
                 {{0, 0}, 270}, {{10, 10}, 45}, {{-10, 10}, 135}, {{-10, -10}, 225}};
    for (const auto& c : cases) EXPECT_EQ(AngleBetweenPoints({0, 0}, c.to), c.want) << c.to.x << "," << c.to.y;
    // Equal points have no direction; they give 270 here just as {0, 0} does in the table, so the
    // answer does not depend on where the points lie.
    EXPECT_EQ(AngleBetweenPoints({5, 5}, {5, 5}), 270);
}

TEST(Geometry, PointArithmetic) {
    EXPECT_EQ(AddPoints({1, 2}, {3, 4}), (CPoint{4, 6}));
    EXPECT_EQ(SubPoints({1, 2}, {3, 4}), (CPoint{-2, -2}));
    EXPECT_EQ(MulPoints({2, 3}, {4, 5}), (CPoint{8, 15}));
    EXPECT_EQ(AddPointScalar({1, 2}, 3), (CPoint{4, 5}));
    EXPECT_EQ(SubPointScalar({1, 2}, 3), (CPoint{-2, -1}));
    EXPECT_EQ(MulPointScalar({1, 2}, 3), (CPoint{3, 6}));
    // Division drops the fraction toward zero: -7 / 2 gives -3, not -4. A zero divisor gives {0,
    // 0} instead of a fault.
    EXPECT_EQ(DivPointScalar({-7, 7}, 2), (CPoint{-3, 3}));
    EXPECT_EQ(DivPointScalar({-7, 7}, 0), (CPoint{0, 0}));
    EXPECT_EQ(SquaredDistanceOfPoints({0, 0}, {3, -4}), 25);
}

TEST(Geometry, PointTests) {
    // Covers x 100 to 109 and y 0 to 9, so 109 is the last column inside and 110 the first
    // outside.
    CRect r{100, 0, 10, 10};
    EXPECT_TRUE(PointInRect({109, 0}, r));
    EXPECT_FALSE(PointInRect({110, 0}, r));
    EXPECT_TRUE(RectContainsPoint(r, {100, 9}));
    EXPECT_FALSE(PointInRectInterior({100, 5}, r));
    EXPECT_TRUE(PointInRectInterior({101, 5}, r));
    // x 108 is inside the border, but y 9 is the last row, which the interior leaves out.
    EXPECT_FALSE(PointInRectInterior({108, 9}, r));
    EXPECT_TRUE(PointOutsideRect({99, 0}, r));
    EXPECT_FALSE(PointInRect({0, 0}, {0, 0, 0, 5}));
    EXPECT_TRUE(PointOutsideRect({0, 0}, {0, 0, 0, 5}));
}

TEST(Geometry, Overlap) {
    const struct {
        CRect a, b, want;
    } cases[] = {
        {{0, 0, 10, 10}, {10, 0, 10, 10}, {0, 0, 0, 0}},  {{0, 0, 10, 10}, {9, 9, 5, 5}, {9, 9, 1, 1}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},     {{0, 0, 10, 10}, {5, 5, 0, 5}, {0, 0, 0, 0}},
        {{-5, -5, 10, 10}, {0, 0, 10, 10}, {0, 0, 5, 5}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IntersectRects(c.a, c.b), c.want);
        CRect in = c.a;
        in.Intersect(c.b);
        EXPECT_EQ(in, c.want);
    }
}

TEST(Geometry, Union) {
    CRect r{0, 0, 10, 10};
    r.Union({20, 20, 5, 5});
    EXPECT_EQ(r, (CRect{0, 0, 25, 25}));
    CRect s{0, 0, 10, 10};
    // With no width this rect adds nothing; had it counted, the union would have grown to x 300.
    s.Union({300, 300, 0, 7});
    EXPECT_EQ(s, (CRect{0, 0, 10, 10}));
    // An empty receiver takes over the other rect whole; its own corner {5, 5} does not stretch
    // the result.
    CRect e{5, 5, 0, 0};
    e.Union({1, 2, 3, 4});
    EXPECT_EQ(e, (CRect{1, 2, 3, 4}));
}

TEST(Geometry, EdgesAndClip) {
    // Edges are inclusive: x 5 with width 10 ends at 14. A zero width keeps the right edge at 5
    // rather than 4.
    EXPECT_EQ(RectToEdges({5, 5, 0, 3}), (CEdges{5, 5, 5, 7}));
    EXPECT_EQ(RectToEdges({5, 5, 10, 1}), (CEdges{5, 5, 14, 5}));
    EXPECT_TRUE(EdgesInsideEdges({1, 1, 5, 5}, {0, 0, 5, 5}));
    EXPECT_FALSE(EdgesInsideEdges({1, 1, 6, 5}, {0, 0, 5, 5}));

    CRect out{-1, -1, -1, -1};
    // The clip starts 5 right of and 2 below the target's corner {10, 10}, so the source moves by
    // {5, 2} and takes the clip's size.
    EXPECT_TRUE(AdjustSourceRectToClip({10, 10, 20, 20}, {15, 12, 15, 18}, {0, 0, 20, 20}, out));
    EXPECT_EQ(out, (CRect{5, 2, 15, 18}));
    CRect untouched{7, 7, 7, 7};
    // An empty clip returns false and must leave the output rect as it was.
    EXPECT_FALSE(AdjustSourceRectToClip({10, 10, 20, 20}, {15, 12, 0, 18}, {0, 0, 20, 20}, untouched));
    EXPECT_EQ(untouched, (CRect{7, 7, 7, 7}));

    EXPECT_TRUE(RectsEqual({1, 2, 3, 4}, {1, 2, 3, 4}));
    EXPECT_TRUE(RectsDiffer({1, 2, 3, 4}, {1, 2, 3, 5}));
    EXPECT_EQ(AddRects({1, 2, 3, 4}, {1, 1, 1, 1}), (CRect{2, 3, 4, 5}));
    EXPECT_EQ(CRect::CRectFromPointSize({1, 2}, {3, 4}), (CRect{1, 2, 3, 4}));
    EXPECT_EQ(CRect::CRectFill(9), (CRect{9, 9, 9, 9}));
}

TEST(Geometry, FitRectOnScreen) {
    // 790 + 20 passes the 800 limit by 10, so x moves back to 780.
    CRect a{790, 10, 20, 20};
    EXPECT_TRUE(FitRectOnScreen(a));
    EXPECT_EQ(a, (CRect{780, 10, 20, 20}));
    // A rect that hangs over the left side is accepted but not moved.
    CRect b{-5, 0, 20, 20};
    EXPECT_TRUE(FitRectOnScreen(b));
    EXPECT_EQ(b.x, -5);
    CRect c{0, 0, 801, 10};
    EXPECT_FALSE(FitRectOnScreen(c));
    CRect d{0, 590, 10, 20};
    EXPECT_TRUE(FitRectOnScreen(d));
    EXPECT_EQ(d.y, 580);
}

}  // namespace
