// The shooting range's gauge, aim by mouse, target bars and path hits.
#include "minigames/range_kit.h"

#include "engine/surface.h"
#include "tests/ui/sample_screen_fixture.h"
#include "ui/image_library.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(RangeKit, TheAimLineTakesItsPivotAndFarEndButNotAPointThreePixelsBeside) {
    struct Case {
        int angle, x, y, on;
    } const cases[] = {
        {45, 108, 319, 1},  // the pivot
        {0, 196, 319, 1},   // the far end, level
        {90, 108, 231, 1},  // the far end, straight up
        {0, 148, 322, 0},   // 3 px below the level line
        {0, 197, 319, 0},   // past the far end
        {0, 100, 319, 0},   // behind the pivot
    };
    for (const Case& c : cases) EXPECT_EQ(IsOnAimLine(c.angle, c.x, c.y), c.on) << c.angle << " " << c.x << "," << c.y;
    EXPECT_EQ(AimLineEnd(0).x, 88);
    EXPECT_EQ(AimLineEnd(0).y, 87);
    EXPECT_EQ(AimLineEnd(90).y, -1);
}

TEST(RangeKit, TheMouseSetsTheAngleAroundThePivot) {
    struct Case {
        CPoint mouse;
        int angle;
    } const cases[] = {
        {{300, 319}, 0},   // level to the right
        {{108, 100}, 90},  // straight above
        {{0, 319}, 90},    // level to the left
        {{108, 500}, 0},   // straight below
        {{-1, -1}, 90},    // outside the window
        {{208, 219}, 45},
    };
    for (const Case& c : cases) EXPECT_EQ(AimAngleForMouse(c.mouse), c.angle) << c.mouse.x << "," << c.mouse.y;
}

TEST(RangeKit, AStepThroughTwoBarsHitsBothAndAHitBarIsNotTestedAgain) {
    const CRect bars[4] = {CRect(400, 200, 16, 100), CRect(420, 200, 16, 100), CRect(600, 200, 16, 100),
                           CRect(640, 200, 16, 100)};
    uint32_t bits = 0;
    // An 8x8 bolt (half 4) whose centre crosses from x 380 to 450 at y 250.
    EXPECT_EQ(CountPathHits({37600, 24600}, {44600, 24600}, 4, bars, bits), 2);
    EXPECT_EQ(bits, 0x3u);
    EXPECT_EQ(CountPathHits({37600, 24600}, {44600, 24600}, 4, bars, bits), 0);
    EXPECT_EQ(bits, 0x3u);
    uint32_t none = 0;
    EXPECT_EQ(CountPathHits({37600, 14600}, {44600, 14600}, 4, bars, none), 0);  // above the bars
    EXPECT_EQ(none, 0u);
}

class RangeBars : public SampleScreenTest {};

TEST_F(RangeBars, AThirtyTwoPixelBarHasNoMiddlePieceAndThePostStartsEightRowsBelow) {
    CSurface strip;
    ASSERT_TRUE(LoadArchiveImage(&strip, 0x8909A, 0));
    CSurface bar;
    ASSERT_TRUE(bar.bCreate(kFormat8, CSize{16, 64}, nullptr, nullptr, 0, nullptr, 0));
    DrawTargetBar(&bar, 32, 0x8909A, 1);
    auto row = [](const CSurface& s, int y) { return s.Row8(y); };
    for (int y = 0; y < 16; ++y) EXPECT_EQ(std::memcmp(row(bar, y), row(strip, y), 16), 0) << y;       // top cap
    for (int y = 16; y < 32; ++y) EXPECT_EQ(std::memcmp(row(bar, y), row(strip, y + 8), 16), 0) << y;  // bottom cap
    for (int y = 32; y < 40; ++y)
        for (int x = 0; x < 16; ++x) EXPECT_EQ(row(bar, y)[x], 0) << y;  // the gap
    for (int y = 40; y < 64; ++y) EXPECT_EQ(std::memcmp(row(bar, y), row(strip, 40 + (y - 40) % 8), 16), 0) << y;
}

}  // namespace
