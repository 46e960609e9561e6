// Presenting several scattered rectangles of a page in one update.
#include "platform/headless/headless.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

constexpr int W = plat::kPageWidth, H = plat::kPageHeight;

// Fills the page with 0x1111, then presents parts of a 0x2222 page, so a pixel's value tells which
// call wrote it last.
TEST(HeadlessPresentRects, ShowsJustTheRectanglesInOneUpdate) {
    plat::headless::Reset();
    std::vector<uint16_t> first(static_cast<size_t>(W) * H, 0x1111), second(first.size(), 0x2222);
    plat::Present(first.data(), W, {0, 0, W, H});
    const uint32_t before = plat::headless::PresentCount();
    // An ordinary rectangle, one running past the page's right and bottom edges, and one of zero
    // width.
    const plat::Rect rects[] = {{8, 16, 16, 24}, {792, 592, 808, 608}, {400, 300, 400, 310}};
    plat::PresentRects(second.data(), W, rects, 3);
    EXPECT_EQ(plat::headless::PresentCount(), before + 1);
    // The bounding box of the clipped parts: 8 and 16 come from the first rectangle, while 808 and
    // 608 are cut to the page.
    const plat::Rect all = plat::headless::LastPresentedRect();
    EXPECT_EQ(all.left, 8);
    EXPECT_EQ(all.top, 16);
    EXPECT_EQ(all.right, W);
    EXPECT_EQ(all.bottom, H);
    const auto& shown = plat::headless::Frame();
    // Right and bottom edges are exclusive: x 15 changes, 16 does not. (100, 100) is within the
    // bounding box but in no rectangle, so it keeps its old value.
    for (auto [x, y, inside] : {std::tuple{8, 16, true},
                                {15, 23, true},
                                {16, 23, false},
                                {7, 16, false},
                                {799, 599, true},
                                {791, 599, false},
                                {400, 300, false},
                                {100, 100, false}}) {
        EXPECT_EQ(shown[static_cast<size_t>(y) * W + x], inside ? 0x2222 : 0x1111) << x << "," << y;
    }
    // Nothing to show: no update.
    plat::PresentRects(second.data(), W, rects + 2, 1);
    plat::PresentRects(second.data(), W, nullptr, 0);
    EXPECT_EQ(plat::headless::PresentCount(), before + 1);
}

}  // namespace
