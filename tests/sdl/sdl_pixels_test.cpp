// Widening RGB555 pages into the 32-bit texture formats of the renderers.
#include "platform/sdl/sdl_pixels.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// The page holds each value once, and SDL's own conversion of the same page is the reference, so
// no table of expected colours is needed.
TEST(SdlPixels, WideningGivesWhatSdlsOwnConversionGives) {
    // Every RGB555 value, in rows of an odd width with room after each row.
    const int width = 181, pitch = 200, rows = (32768 + width - 1) / width;
    // The 181 x 182 places are 174 more than the values, so the last row holds seven values and
    // then zeros. Value i lies at row i / 181 and column i % 181: value 181 opens the second row,
    // at page[200].
    std::vector<uint16_t> page(static_cast<size_t>(pitch) * rows, 0);
    for (int i = 0; i < 32768; ++i) page[static_cast<size_t>(i / width) * pitch + i % width] = static_cast<uint16_t>(i);
    for (uint32_t format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_RGBA8888,
                            SDL_PIXELFORMAT_BGRA8888, SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_BGR888}) {
        SCOPED_TRACE(SDL_GetPixelFormatName(format));
        plat::sdl::Rgb32Layout layout;
        ASSERT_TRUE(plat::sdl::Rgb32LayoutOf(format, layout));
        const int outPitch = width * 4 + 12;
        // The 0xAB in ours marks bytes that were not written; the check after the loop over the
        // values relies on it.
        std::vector<uint8_t> ours(static_cast<size_t>(outPitch) * rows, 0xAB), sdls(ours.size(), 0);
        // The page's pitch counts pixels here but bytes for SDL, hence pitch * 2 below. The output
        // pitch is in bytes for both: 181 * 4 + 12 = 736.
        plat::sdl::WidenRgb555(page.data(), pitch, ours.data(), outPitch, width, rows, layout);
        ASSERT_EQ(SDL_ConvertPixels(width, rows, SDL_PIXELFORMAT_RGB555, page.data(), pitch * 2, format, sdls.data(),
                                    outPitch),
                  0)
            << SDL_GetError();
        // The masks say where the colours lie in each format. RGB888 and BGR888 have no alpha
        // mask, so the fourth byte is taken as whatever r, g and b leave over.
        int bpp;
        Uint32 r, g, b, a;
        ASSERT_TRUE(SDL_PixelFormatEnumToMasks(format, &bpp, &r, &g, &b, &a));
        int wrong = 0;
        for (int i = 0; i < 32768; ++i) {
            size_t at = static_cast<size_t>(i / width) * outPitch + static_cast<size_t>(i % width) * 4;
            uint32_t got, want;
            std::memcpy(&got, &ours[at], 4);
            std::memcpy(&want, &sdls[at], 4);
            // The picture is opaque: alpha, or the unused byte, is all ones.
            if ((got & (r | g | b)) != (want & (r | g | b)) || (got | (r | g | b)) != 0xFFFFFFFFu)
                if (wrong++ < 3) ADD_FAILURE() << std::hex << i << ": " << got << " for " << want;
        }
        EXPECT_EQ(wrong, 0);
        // Nothing is written beyond a row's width.
        EXPECT_EQ(ours[static_cast<size_t>(width) * 4], 0xAB);
    }
}

// A layout needs four bytes a pixel and eight bits a channel: RGB24 fails the first condition,
// ARGB2101010 the second.
TEST(SdlPixels, OnlyFourByteFormatsWithByteChannelsHaveALayout) {
    plat::sdl::Rgb32Layout layout;
    for (uint32_t format : {SDL_PIXELFORMAT_RGB555, SDL_PIXELFORMAT_RGB565, SDL_PIXELFORMAT_RGB24,
                            SDL_PIXELFORMAT_ARGB2101010, SDL_PIXELFORMAT_YV12, SDL_PIXELFORMAT_UNKNOWN})
        EXPECT_FALSE(plat::sdl::Rgb32LayoutOf(format, layout)) << SDL_GetPixelFormatName(format);
    ASSERT_TRUE(plat::sdl::Rgb32LayoutOf(SDL_PIXELFORMAT_ABGR8888, layout));
    // Shifts count from the low end of the 32-bit value: ABGR8888 has red in bits 0 to 7, and fill
    // sets the alpha bits at the top.
    EXPECT_EQ(layout.redShift, 0);
    EXPECT_EQ(layout.greenShift, 8);
    EXPECT_EQ(layout.blueShift, 16);
    EXPECT_EQ(layout.fill, 0xFF000000u);
}

}  // namespace

namespace {

TEST(SdlPixels, ThePageFillsTheWindowWithItsAspectOnBars) {
    struct Case {
        int windowW, windowH;
        plat::sdl::PageView want;
    };
    for (Case c :
         {Case{800, 600, {0, 0, 800, 600}}, Case{1200, 600, {200, 0, 800, 600}}, Case{1024, 768, {0, 0, 1024, 768}},
          Case{1920, 1080, {240, 0, 1440, 1080}}, Case{800, 800, {0, 100, 800, 600}},
          Case{1366, 768, {171, 0, 1024, 768}}, Case{401, 300, {0, 0, 400, 300}}}) {
        // The smaller scale wins and the spare room is halved: 1920 x 1080 gives a width of 1080 *
        // 800 / 600 = 1440 and x = (1920 - 1440) / 2 = 240. A single spare pixel goes to the far
        // side, so a width of 401 leaves x at 0.
        const plat::sdl::PageView v = plat::sdl::FitPage(800, 600, c.windowW, c.windowH);
        EXPECT_EQ(std::tuple(v.x, v.y, v.w, v.h), std::tuple(c.want.x, c.want.y, c.want.w, c.want.h))
            << c.windowW << "x" << c.windowH;
    }
}

// A source of 40 x 30 whose every byte differs from its neighbours'.
std::vector<uint32_t> Source() {
    std::vector<uint32_t> src(40 * 30);
    // The product wraps at 32 bits, which is well defined for unsigned numbers, and the odd factor
    // keeps the 1200 values distinct.
    for (uint32_t i = 0; i < src.size(); ++i) src[i] = (i * 2654435761u) ^ 0xFF000000u;
    return src;
}

TEST(SdlPixels, LinearScalingOfAChangedPartGivesWhatScalingTheWholeGives) {
    const auto src = Source();
    struct Change {
        plat::sdl::Area area;
    };
    for (auto [dstW, dstH] : {std::pair{40, 30}, {51, 38}, {80, 60}, {128, 96}, {29, 22}}) {
        SCOPED_TRACE(std::to_string(dstW) + "x" + std::to_string(dstH));
        std::vector<uint32_t> whole(static_cast<size_t>(dstW) * dstH);
        plat::sdl::ScaleLinear(src.data(), 40, 30, whole.data(), dstW, dstW, dstH, {0, 0, dstW, dstH});
        for (Change c :
             {Change{{0, 0, 1, 1}}, Change{{39, 29, 1, 1}}, Change{{10, 5, 3, 7}}, Change{{20, 0, 20, 30}}}) {
            // The source changes in the area; the scaled picture is redrawn
            // only in the part the change can reach.
            auto changed = src;
            for (int y = c.area.y; y < c.area.y + c.area.h; ++y)
                for (int x = c.area.x; x < c.area.x + c.area.w; ++x)
                    changed[static_cast<size_t>(y) * 40 + x] ^= 0x00A5A5A5u;
            std::vector<uint32_t> want(whole.size());
            plat::sdl::ScaleLinear(changed.data(), 40, 30, want.data(), dstW, dstW, dstH, {0, 0, dstW, dstH});
            const plat::sdl::Area part = plat::sdl::ScaledArea(c.area, 40, 30, dstW, dstH);
            // Starting from the old picture exposes a part that is too small: a pixel the change
            // reaches outside it would keep its old value and differ from want.
            auto got = whole;
            // The target pointer stands at the part's first pixel, while the part itself is given
            // in the whole picture's coordinates and the pitch stays dstW.
            plat::sdl::ScaleLinear(changed.data(), 40, 30, got.data() + static_cast<size_t>(part.y) * dstW + part.x,
                                   dstW, dstW, dstH, part);
            EXPECT_EQ(got, want) << c.area.x << "," << c.area.y;
            EXPECT_GE(part.x, 0);
            EXPECT_LE(part.x + part.w, dstW);
            EXPECT_LE(part.y + part.h, dstH);
        }
    }
}

TEST(SdlPixels, LinearScalingMixesNeighboursByDistanceAndHoldsTheEdges) {
    // Two pixels, black and white, doubled: centres fall a quarter of the way
    // between them; the outer pixels keep the edge colour.
    const uint32_t src[2] = {0xFF000000u, 0xFFFFFFFFu};
    uint32_t dst[4] = {};
    plat::sdl::ScaleLinear(src, 2, 1, dst, 4, 4, 1, {0, 0, 4, 1});
    EXPECT_EQ(dst[0], 0xFF000000u);
    // The centre of target pixel 1 lies at (1 + 0.5) / 2 - 0.5 = 0.25 in the source: 255 * 0.25 =
    // 63.75, cut to 0x3F. Pixel 2 lies at 0.75, which gives 191.25, cut to 0xBF. Pixels 0 and 3
    // fall at -0.25 and 1.25 and are held to the edge.
    EXPECT_EQ(dst[1], 0xFF3F3F3Fu);
    EXPECT_EQ(dst[2], 0xFFBFBFBFu);
    EXPECT_EQ(dst[3], 0xFFFFFFFFu);
    // At the source's size it is the source.
    const auto s = Source();
    std::vector<uint32_t> copy(s.size());
    plat::sdl::ScaleLinear(s.data(), 40, 30, copy.data(), 40, 40, 30, {0, 0, 40, 30});
    EXPECT_EQ(copy, s);
}

}  // namespace
