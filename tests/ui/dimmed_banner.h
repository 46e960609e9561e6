// A white screen under a banner, and the banner over the dimmed copy of that
// screen: where the banner is clear the screen stays seen, darker; its band
// covers it.
#pragma once

#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "platform/headless/headless.h"
#include "ui/image_library.h"
#include "ui/picture_window.h"
#include "ui/place_pictures.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

// White dimmed at 128: each field 31 * (256 - 129) >> 8 = 15.
inline constexpr uint16_t kDimmedWhite = 0x3DEF;

inline uint16_t PresentedPixel(int x, int y) { return plat::headless::Frame()[static_cast<size_t>(y) * 800 + x]; }

// A white picture over the whole screen at z order `z`, presented.
inline void ShowWhiteScreen(CPictureWindow& back, int z, CScreenBuffer& sb) {
    back.CreateSurface(CPoint{0, 0}, z, kFormat555, CSize{800, 600}, nullptr, nullptr, nullptr, nullptr, 0, 0);
    back.OwnedSurface()->FillRect(nullptr, 0x7FFF);
    back.Attach();
    back.SetVisible(1);
    sb.AddDirtyRect(CRect(0, 0, 800, 600));
    sb.Present();
    ASSERT_EQ(PresentedPixel(400, 100), 0x7FFF);
}

// Facility banner `id`: an 8-bit picture the size of the screen.
inline void LoadFacilityBanner(CSurface& banner, uint32_t id) {
    ASSERT_EQ(g_ImageLibrary.LoadImageCopy(&banner, FACILITY_BANNER_BASE + id), 1);
    ASSERT_EQ(banner.Format(), kFormat8);
    ASSERT_EQ(banner.width, 800);
    ASSERT_EQ(banner.height, 600);
}

// On every fifth row and column the presented screen shows the dimmed white
// where the banner is clear and the banner's own colour in its band; the
// banner has both parts.
inline void ExpectBannerOverDimmedWhite(const CSurface& banner) {
    int clear = 0, band = 0, wrong = 0;
    for (int y = 0; y < 600; y += 5)
        for (int x = 0; x < 800; x += 5) {
            const uint8_t index = banner.Row8(y)[x];
            (index == 0 ? clear : band) += 1;
            wrong += PresentedPixel(x, y) != (index == 0 ? kDimmedWhite : banner.palette[index]);
        }
    ASSERT_GT(clear, 0);
    ASSERT_GT(band, 0);
    EXPECT_EQ(wrong, 0);
}
