/*
 * Checks the fixed iris and zoom rectangles against geometry worked out from the screen centre
 * (400, 300).
 */
#include "engine/transition_tables.h"

#include <gtest/gtest.h>

namespace {

// Square of side 2r around (400, 300), clipped to the screen.
CRect ClippedSquare(int r) {
    CRect sq{400 - r, 300 - r, 2 * r, 2 * r};
    // Radius 336 gives y = -36 and height 672, which the clip turns into y = 0 and height 600.
    sq.Intersect(CRect{0, 0, 800, 600});
    return sq;
}

TEST(TransitionTables, IrisRectsBoundTheIrisCircles) {
    const int radii[] = {16, 32, 48, 64, 96, 128, 160, 192, 240, 288, 336, 400, 464};
    for (int i = 0; i < 13; ++i) EXPECT_EQ(g_IrisRects[i], ClippedSquare(radii[i])) << "radius " << radii[i];
    EXPECT_EQ(g_IrisRects[13], (CRect{0, 0, 800, 600}));
}

TEST(TransitionTables, ZoomRectsGrowFromTheCentreToTheScreen) {
    EXPECT_EQ(g_ZoomRects[0], (CRect{400, 300, 0, 0}));
    for (int i = 1; i < kZoomRectCount; ++i) {
        const CRect& r = g_ZoomRects[i];
        const CRect& prev = g_ZoomRects[i - 1];
        // Together the four checks make each rectangle contain the one before. Equality has to
        // pass because the last two entries are both the full screen.
        EXPECT_LE(r.x, prev.x);
        EXPECT_LE(r.y, prev.y);
        EXPECT_GE(r.x + r.w, prev.x + prev.w);
        EXPECT_GE(r.y + r.h, prev.y + prev.h);
        EXPECT_EQ(r.x + r.w / 2, 400) << i;  // centred (the last rows clipped evenly)
    }
    EXPECT_EQ(g_ZoomRects[12], (CRect{0, 0, 800, 600}));
    EXPECT_EQ(g_ZoomRects[13], (CRect{0, 0, 800, 600}));
}

}  // namespace
