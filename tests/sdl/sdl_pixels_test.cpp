// Widening RGB555 pages into the 32-bit texture formats of the renderers.
#include "platform/sdl/sdl_pixels.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(SdlPixels, WideningGivesWhatSdlsOwnConversionGives) {
    // Every RGB555 value, in rows of an odd width with room after each row.
    const int width = 181, pitch = 200, rows = (32768 + width - 1) / width;
    std::vector<uint16_t> page(static_cast<size_t>(pitch) * rows, 0);
    for (int i = 0; i < 32768; ++i) page[static_cast<size_t>(i / width) * pitch + i % width] = static_cast<uint16_t>(i);
    for (uint32_t format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_RGBA8888,
                            SDL_PIXELFORMAT_BGRA8888, SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_BGR888}) {
        SCOPED_TRACE(SDL_GetPixelFormatName(format));
        plat::sdl::Rgb32Layout layout;
        ASSERT_TRUE(plat::sdl::Rgb32LayoutOf(format, layout));
        const int outPitch = width * 4 + 12;
        std::vector<uint8_t> ours(static_cast<size_t>(outPitch) * rows, 0xAB), sdls(ours.size(), 0);
        plat::sdl::WidenRgb555(page.data(), pitch, ours.data(), outPitch, width, rows, layout);
        ASSERT_EQ(SDL_ConvertPixels(width, rows, SDL_PIXELFORMAT_RGB555, page.data(), pitch * 2, format, sdls.data(),
                                    outPitch),
                  0)
            << SDL_GetError();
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

TEST(SdlPixels, OnlyFourByteFormatsWithByteChannelsHaveALayout) {
    plat::sdl::Rgb32Layout layout;
    for (uint32_t format : {SDL_PIXELFORMAT_RGB555, SDL_PIXELFORMAT_RGB565, SDL_PIXELFORMAT_RGB24,
                            SDL_PIXELFORMAT_ARGB2101010, SDL_PIXELFORMAT_YV12, SDL_PIXELFORMAT_UNKNOWN})
        EXPECT_FALSE(plat::sdl::Rgb32LayoutOf(format, layout)) << SDL_GetPixelFormatName(format);
    ASSERT_TRUE(plat::sdl::Rgb32LayoutOf(SDL_PIXELFORMAT_ABGR8888, layout));
    EXPECT_EQ(layout.redShift, 0);
    EXPECT_EQ(layout.greenShift, 8);
    EXPECT_EQ(layout.blueShift, 16);
    EXPECT_EQ(layout.fill, 0xFF000000u);
}

}  // namespace
