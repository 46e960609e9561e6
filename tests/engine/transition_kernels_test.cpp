/*
 * Checks the per-pixel and geometry routines behind the screen transitions with hand-computed
 * numbers. Page builds a full kW x kH page of 16-bit pixels, and the blend and pixelate tests run
 * on such pages. The other tests need no page: they check the block order, row widths and columns
 * that decide which pixels change.
 */
#include "engine/transition_kernels.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using namespace trans;

std::vector<uint16_t> Page(uint16_t v = 0) { return std::vector<uint16_t>(kW * kH, v); }

TEST(TransitionKernels, BlendWeighsSourceAndColourPerChannel) {
    auto src = Page(0x7FFF), dst = Page();
    BlendRectToColour(7, dst.data(), src.data(), CRect{0, 0, 800, 600}, 0);
    // (31 x 248 + 0) / 256 = 30 per channel.
    EXPECT_EQ(dst[0], (30 << 10) | (30 << 5) | 30);
    BlendRectToColour(255, dst.data(), src.data(), CRect{0, 0, 800, 600}, 0);
    EXPECT_EQ(dst[123456], 0);  // the last fade-out step is the colour
    // Only the rect changes.
    auto d2 = Page(5);
    BlendRectToColour(255, d2.data(), src.data(), CRect{10, 10, 2, 2}, 0x1234);
    EXPECT_EQ(d2[10 * kW + 10], 0x1234);
    EXPECT_EQ(d2[10 * kW + 12], 5);
}

TEST(TransitionKernels, PixelateAveragesFourSamplesPerBlock) {
    auto src = Page();
    // Level 2: blocks of 2 with samples at +1.
    src[0] = 4;  // blue 4
    src[1] = 8;
    src[kW] = 12;
    src[kW + 1] = 0;
    auto dst = Page(0xFFFF);
    Pixelate(dst.data(), src.data(), 2);
    // The block averages to (4 + 8 + 12 + 0) / 4 = 6, written to its four pixels.
    EXPECT_EQ(dst[0], 6);
    EXPECT_EQ(dst[kW + 1], 6);
    EXPECT_EQ(dst[2], 0);
    auto same = dst;
    Pixelate(dst.data(), src.data(), 1);  // below 2: nothing
    EXPECT_EQ(dst, same);
}

TEST(TransitionKernels, PixelateAtTheCoarsestLevelLeavesOneColour) {
    auto p = Page();
    // The product wraps at 32 bits and the shift keeps its top 15, so the noise stays within 5-5-5
    // colours.
    for (int i = 0; i < kW * kH; ++i) p[i] = static_cast<uint16_t>(i * 2654435761u >> 17);
    for (uint32_t level = 4; level <= 11; ++level) Pixelate(p.data(), p.data(), level);
    for (uint16_t v : p) ASSERT_EQ(v, p[0]);
}

TEST(TransitionKernels, TwoDissolvesInARowEachCoverEveryBlockOnce) {
    // The seed carries over between rounds, so the second dissolve must cover all blocks from
    // wherever the first one left it.
    uint32_t seed = 1;
    for (int round = 0; round < 2; ++round) {
        std::vector<int> seen(kDissolveBlocks, 0);
        for (uint32_t i = 0; i < kDissolveBlocks; ++i) ++seen[NextDissolveBlock(seed)];
        for (int n : seen) ASSERT_EQ(n, 1);
    }
    EXPECT_EQ(DissolveBlockRect(7499), (CRect{792, 592, 8, 8}));
}

TEST(TransitionKernels, IrisRowsFollowTheCircle) {
    EXPECT_EQ(IrisHalfWidth(16, 0), 16);
    EXPECT_EQ(IrisHalfWidth(16, 16), 0);
    // -1 marks a row outside the circle, distinct from 0, where the row just touches its edge.
    EXPECT_EQ(IrisHalfWidth(16, 17), -1);
    EXPECT_EQ(IrisHalfWidth(100, 60), 80);
    EXPECT_EQ(IrisHalfWidth(464, -300), 353);  // ISqrt(464^2 - 300^2) rounded down
}

TEST(TransitionKernels, SweepLinesPassThroughTheCentre) {
    for (int k = 0; k <= 16; ++k) EXPECT_NEAR(SweepColumn(k, 300), 400, 1) << k;
    EXPECT_EQ(SweepColumn(8, 0), 400);
    EXPECT_EQ(SweepColumn(0, 0), 800);  // nearly horizontal: clamped
    EXPECT_EQ(SweepColumn(16, 0), 0);
}

TEST(TransitionKernels, DiagonalWipeRevealsEveryRowByItsLastFrame) {
    EXPECT_EQ(DiagonalHalfWidth(0, 600), 0);
    EXPECT_EQ(DiagonalHalfWidth(0, 620), 26);  // 20 x 800 / 600
    EXPECT_EQ(DiagonalHalfWidth(1, 20), 25);   // 19 x 800 / 600
    EXPECT_EQ(DiagonalHalfWidth(1, 1), 0);
    // Row 0 is 300 steps in, and 300 x 800 / 600 = 400. Row 1 is 899 steps in, so its width must
    // be capped at 400, half the screen.
    for (int y = 0; y < kH; ++y) ASSERT_EQ(DiagonalHalfWidth(y, 900), 400) << y;
}

}  // namespace
