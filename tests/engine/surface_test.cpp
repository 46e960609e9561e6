// Surfaces: storage, pixel access, keys, fills, copies and the dirty list.
#include "engine/blit.h"
#include "engine/surface.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// RGB555 packs red in bits 10 to 14, green in 5 to 9 and blue in 0 to 4, so bit 15 stays clear in
// each of these.
constexpr uint16_t kRed = 0x7C00, kGreen = 0x03E0, kBlue = 0x001F, kWhite = 0x7FFF;

// The surface is allocated with new and belongs to the caller, who must delete it. A failed
// creation is reported as a test failure but the pointer is still returned.
CSurface* Make(int format, int w, int h, bool alpha = false) {
    auto* s = new CSurface;
    EXPECT_EQ(s->bCreate(format, CSize{w, h}, nullptr, nullptr, alpha, nullptr, 0), 1);
    return s;
}

class SurfaceTest : public ::testing::Test {
protected:
    // The dirty list is global. Emptying it keeps one test's surfaces from being counted in the
    // next.
    void TearDown() override { ClearDirtySurfaces(); }
};

TEST_F(SurfaceTest, CreateRefusesBadFormatsAndSizes) {
    CSurface s;
    // Unknown formats, zero and negative sides, and a size whose pixel count is 2^32, which would
    // wrap to 0 in 32-bit arithmetic.
    struct Case {
        int format, w, h;
    } bad[] = {{3, 4, 4}, {-1, 4, 4}, {1, 0, 0}, {1, 5, 0}, {1, -4, 4}, {0, 4, -1}, {1, 1 << 16, 1 << 16}};
    for (const Case& c : bad) {
        EXPECT_EQ(s.bCreate(c.format, CSize{c.w, c.h}, nullptr, nullptr, 0, nullptr, 0), 0) << c.format << " " << c.w;
        EXPECT_FALSE(s.bIsCreated());
    }
}

TEST_F(SurfaceTest, FreshSurfaceHasKeyValueButNoKey) {
    CSurface* s = Make(kFormat555, 4, 4);
    // 0x8000 has only bit 15 set, which no 15-bit colour uses. The value alone does not make a
    // key: HasKey stays false until a key is set, and Clear has nothing to fill with.
    EXPECT_EQ(s->colourKey, 0x8000u);
    EXPECT_FALSE(s->HasKey());
    s->FillRect(nullptr, kRed);
    s->Clear(nullptr);  // no key: nothing
    EXPECT_EQ(s->GetPixel16({1, 1}), kRed);
    s->SetColourKey16(kGreen);
    s->Clear(nullptr);
    EXPECT_EQ(s->GetPixel16({1, 1}), kGreen);
    delete s;

    CSurface* p = Make(kFormat8, 4, 4);
    EXPECT_EQ(p->colourKey, 0u);
    delete p;
}

TEST_F(SurfaceTest, PixelsOfEveryFormatReadAsRgb555) {
    CSurface* s24 = Make(kFormat24, 2, 2);
    // Three bytes a pixel in the order red, green, blue, two pixels a row and no padding between
    // rows.
    const uint8_t bytes[] = {200, 10, 10, 0, 0, 255, 8, 16, 24, 255, 255, 255};
    s24->SetPixels(bytes);
    // Each channel converts on its own: (200, 10, 10) is a red, not a grey.
    EXPECT_EQ(s24->GetPixel16({0, 0}), (25 << 10) | (1 << 5) | 1);
    EXPECT_EQ(s24->GetPixel16({1, 0}), 0x001F);
    // The low three bits of each channel are dropped: (8, 16, 24) becomes (1, 2, 3).
    EXPECT_EQ(s24->GetPixel16({0, 1}), (1 << 10) | (2 << 5) | 3);
    EXPECT_EQ(s24->GetPixel16({1, 1}), kWhite);
    // The packed form holds red in the lowest byte, then green, then blue.
    EXPECT_EQ(Rgb888To555(200 | (10 << 8) | (10 << 16)), (25 << 10) | (1 << 5) | 1);

    CSurface* s8 = Make(kFormat8, 2, 1);
    uint16_t palette[256] = {};
    palette[7] = kBlue;
    s8->SetPalette(palette);
    s8->SetPixel(1, 0, 7);
    EXPECT_EQ(s8->GetPixelIndex({1, 0}), 7);
    EXPECT_EQ(s8->GetPixel16({1, 0}), kBlue);
    delete s24;
    delete s8;
}

TEST_F(SurfaceTest, PointsOutsideReadZeroAndWritesAreDropped) {
    CSurface* s = Make(kFormat555, 3, 3);
    s->FillRect(nullptr, kRed);
    // With red as key every pixel inside is a key pixel, so a point wrongly clamped to the edge
    // would answer 1 here.
    s->SetColourKey16(kRed);
    const CPoint outside[] = {{-1, 0}, {0, -1}, {3, 0}, {0, 3}, {100000, 100000}};
    for (CPoint p : outside) {
        EXPECT_EQ(s->GetPixel16(p), 0);
        EXPECT_EQ(s->bIsKeyPixel(p), 0);
        s->SetPixel(p.x, p.y, kBlue);
    }
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(s->GetPixel16({x, y}), kRed);
    delete s;
}

TEST_F(SurfaceTest, FillWidensRgb555IntoThreeBytes) {
    CSurface* s = Make(kFormat24, 2, 1);
    // Each 5-bit channel is shifted left by 3: 31 gives 248, 1 gives 8 and 16 gives 128. Full
    // intensity therefore ends at 248, not 255.
    s->FillRect(nullptr, (31 << 10) | (1 << 5) | 16);
    EXPECT_EQ(s->pixels[0], 248);
    EXPECT_EQ(s->pixels[1], 8);
    EXPECT_EQ(s->pixels[2], 128);
    delete s;
}

TEST_F(SurfaceTest, BlendRectLevels) {
    CSurface* s = Make(kFormat555, 2, 1);
    s->FillRect(nullptr, kBlue);
    s->BlendRect(nullptr, kWhite, 0);
    EXPECT_EQ(s->GetPixel16({0, 0}), kBlue);
    s->BlendRect(nullptr, kRed, 255);
    EXPECT_EQ(s->GetPixel16({0, 0}), kRed);
    s->SetPixel(1, 0, kGreen);
    s->SetColourKey16(kGreen);
    s->BlendRect(nullptr, kBlue, 127);  // a = 128: half way
    // Red 31 and blue 31 each come out as 31 * 128 / 256 = 15.5, rounded down to 15.
    EXPECT_EQ(s->GetPixel16({0, 0}), (15 << 10) | 15);
    EXPECT_EQ(s->GetPixel16({1, 0}), kGreen) << "key pixels are left alone";
    delete s;
}

TEST_F(SurfaceTest, FillAlphaOfPalettedSurfaceSetsAllEntries) {
    CSurface* s = Make(kFormat8, 4, 4, true);
    CRect small(0, 0, 1, 1);
    // In a paletted surface alpha belongs to the palette index and not to the pixel. The plane has
    // 256 entries although the surface has 16 pixels, and the one-pixel rect does not limit the
    // fill.
    s->FillAlpha(&small, 77);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(s->alphaPlane[i], 77);
    delete s;
}

TEST_F(SurfaceTest, DirtyListCountsEachSurfaceOnceAndSkipsPages) {
    ClearDirtySurfaces();
    CSurface* a = Make(kFormat555, 2, 2);
    CSurface page;
    // A surface made by bCreateDib is a page: drawing on it does not put it on the dirty list,
    // whereas an ordinary surface is listed once however often it is marked.
    ASSERT_NE(page.bCreateDib(CSize{4, 4}), nullptr);
    EXPECT_EQ(page.bCreateDib(CSize{4, 4}), nullptr) << "a second page bitmap on the same surface";
    page.FillRect(nullptr, kRed);
    a->FillRect(nullptr, kRed);
    a->SetDirty(0);
    a->SetDirty(1);
    EXPECT_EQ(g_DirtySurfaces.count, 1);
    EXPECT_TRUE(g_DirtySurfaces.bContains(a));
    EXPECT_FALSE(g_DirtySurfaces.bContains(&page));
    // The destructor must unlink the surface, or the global list would keep a pointer to freed
    // memory.
    delete a;  // leaves the list
    EXPECT_EQ(g_DirtySurfaces.count, 0);
    EXPECT_EQ(g_DirtySurfaces.first, nullptr);
}

TEST_F(SurfaceTest, BlitCutsBothRectsToTheirSurfaces) {
    CSurface* src = Make(kFormat555, 4, 4);
    CSurface* dst = Make(kFormat555, 6, 6);
    src->FillRect(nullptr, kRed);
    dst->FillRect(nullptr, kBlue);
    // The source rect reaches 2 pixels past the source's right and bottom.
    CRect d(0, 0, 6, 6), s(2, 2, 6, 6);
    // Only columns and rows 2 and 3 of the source rect exist in the 4 x 4 source. They land on
    // destination pixels 0 and 1, and everything from 2 on keeps its blue.
    dst->Blit(src, &d, &s, 255);
    EXPECT_EQ(dst->GetPixel16({0, 0}), kRed);
    EXPECT_EQ(dst->GetPixel16({1, 1}), kRed);
    EXPECT_EQ(dst->GetPixel16({2, 2}), kBlue) << "outside the source nothing is copied";
    EXPECT_EQ(dst->GetPixel16({5, 0}), kBlue);
    // Negative source origins and a destination that hangs off the left.
    dst->FillRect(nullptr, kBlue);
    CRect d2(-1, 0, 4, 4), s2(-2, 0, 4, 4);
    // Both rects must be cut by the same amount to stay in step. Source column 0 lies 2 into its
    // rect, so it lands at -1 + 2 = 1 and column 1 at 2. Destination column 0 would need source
    // column -1 and column 3 is past the rect, so both stay blue.
    dst->Blit(src, &d2, &s2, 128);
    EXPECT_EQ(dst->GetPixel16({0, 0}), kBlue);
    EXPECT_NE(dst->GetPixel16({1, 0}), kBlue);
    EXPECT_EQ(dst->GetPixel16({2, 0}), dst->GetPixel16({1, 0}));
    EXPECT_EQ(dst->GetPixel16({3, 0}), kBlue);
    delete src;
    delete dst;
}

TEST_F(SurfaceTest, BlitWithOpacityZeroLeavesDestination) {
    CSurface* src = Make(kFormat555, 2, 2);
    CSurface* dst = Make(kFormat555, 2, 2);
    src->FillRect(nullptr, kRed);
    dst->FillRect(nullptr, kGreen);
    dst->Blit(src, nullptr, nullptr, 0);
    EXPECT_EQ(dst->GetPixel16({0, 0}), kGreen);
    dst->Blit(src, nullptr, nullptr, 254);
    // 254 is still a blend, so a little of the green remains and the pixel falls short of pure
    // red.
    EXPECT_NE(dst->GetPixel16({0, 0}), kRed);
    delete src;
    delete dst;
}

TEST_F(SurfaceTest, DrawOfPalettedSourceSetsAlphaOfDestination) {
    CSurface* src = Make(kFormat8, 2, 1);
    uint16_t palette[256] = {};
    palette[1] = kRed;
    palette[2] = kGreen;
    src->SetPalette(palette);
    const uint8_t idx[] = {1, 2};
    src->SetPixels(idx);
    // The key of a paletted source is an index, not a colour: index 2 is skipped, leaving the blue
    // pixel and its alpha 0, while the drawn pixel gets alpha 255.
    src->SetColourKey8(2);
    CSurface* dst = Make(kFormat555, 2, 1, true);
    dst->FillRect(nullptr, kBlue);
    dst->Draw(src, nullptr, nullptr, 0);
    EXPECT_EQ(dst->GetPixel16({0, 0}), kRed);
    EXPECT_EQ(dst->GetPixel16({1, 0}), kBlue);
    EXPECT_EQ(dst->alphaPlane[0], 255);
    EXPECT_EQ(dst->alphaPlane[1], 0);
    delete src;
    delete dst;
}

TEST_F(SurfaceTest, TileRepeatsTheSourceAndCutsTheLastTiles) {
    CSurface* tile = Make(kFormat555, 2, 2);
    tile->FillRect(nullptr, kRed);
    tile->SetPixel(0, 0, kGreen);
    CSurface* dst = Make(kFormat555, 5, 5);
    // Five is not a multiple of two, so the third tile in each direction is cut to a single column
    // or row. Green shows wherever both coordinates are even.
    dst->TileFrom(tile, nullptr, nullptr, 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(dst->GetPixel16({x, y}), (x % 2 == 0 && y % 2 == 0) ? kGreen : kRed) << x << "," << y;
    delete tile;
    delete dst;
}

TEST_F(SurfaceTest, FramesFlipsAndResizes) {
    CSurface* s = Make(kFormat555, 4, 3);
    s->FillRect(nullptr, 0);
    s->FrameRect(nullptr, kWhite, 1);
    EXPECT_EQ(s->GetPixel16({0, 0}), kWhite);
    EXPECT_EQ(s->GetPixel16({3, 2}), kWhite);
    EXPECT_EQ(s->GetPixel16({1, 1}), 0);
    s->SetPixel(1, 1, kRed);
    s->FlipHorizontal();
    // Column 1 of 4 moves to 4 - 1 - 1 = 2.
    EXPECT_EQ(s->GetPixel16({2, 1}), kRed);
    s->FlipVertical();
    EXPECT_EQ(s->GetPixel16({2, 1}), kRed);  // the middle row stays

    CSurface* t = Make(kFormat24, 3, 1);
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    t->SetPixels(bytes);
    t->FlipHorizontal();
    // Whole pixels change places while the three bytes inside each keep their order. A flip by
    // bytes would give 9, 8, 7 first.
    EXPECT_EQ(std::vector<uint8_t>(t->pixels, t->pixels + 9), (std::vector<uint8_t>{7, 8, 9, 4, 5, 6, 1, 2, 3}));

    CSurface* a = Make(kFormat555, 2, 2, true);
    const uint8_t alpha[] = {10, 20, 30, 40};
    a->SetAlphaPlane(alpha);
    EXPECT_EQ(a->bResize(CSize{2, 2}), 1);
    EXPECT_EQ(a->bResize(CSize{0, 0}), 0);
    EXPECT_EQ(a->bResize(CSize{3, 3}), 1);
    EXPECT_EQ(a->width, 3);
    // The alpha bytes stay in storage order and are not laid out again for the wider rows: 30 was
    // at (0, 1) and is now at (2, 0).
    EXPECT_EQ(std::vector<uint8_t>(a->alphaPlane, a->alphaPlane + 4), (std::vector<uint8_t>{10, 20, 30, 40}));
    delete s;
    delete t;
    delete a;
}

TEST_F(SurfaceTest, LinesAndPies) {
    CSurface* s = Make(kFormat555, 20, 20);
    s->DrawLineXY(0, 5, 10, 5, kRed, 1);
    EXPECT_EQ(s->GetPixel16({0, 5}), kRed);
    EXPECT_EQ(s->GetPixel16({9, 5}), kRed);
    EXPECT_EQ(s->GetPixel16({0, 6}), 0);
    s->DrawLine({5, 10}, {15, 10}, kGreen, 3);
    // A line of width 3 is centred on its path, here covering rows 9 to 11 around row 10.
    EXPECT_EQ(s->GetPixel16({10, 9}), kGreen);
    EXPECT_EQ(s->GetPixel16({10, 11}), kGreen);
    EXPECT_EQ(s->GetPixel16({10, 13}), 0);
    s->DrawLineXY(-50, -50, 50, 50, kBlue, 5);  // cut to the surface

    CSurface* p = Make(kFormat555, 20, 20);
    // From the radial pointing right to the one pointing up: the upper right quarter.
    p->DrawPie(0, 0, 20, 20, 20, 10, 10, 0, kRed);
    EXPECT_EQ(p->GetPixel16({15, 5}), kRed);
    EXPECT_EQ(p->GetPixel16({5, 5}), 0);
    EXPECT_EQ(p->GetPixel16({15, 15}), 0);
    delete s;
    delete p;
}

}  // namespace
