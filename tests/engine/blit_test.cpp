// The blitters: keyed copies, opacity blends, mask blends and alpha blits for
// every source format, their weights and their dispatch.
#include "engine/blit.h"
#include "engine/surface.h"
#include "tests/engine/ui_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// RGB555 words: five bits a channel, red from bit 10, green from bit 5, blue from bit 0, with bit
// 15 clear.
constexpr uint16_t kRed = 0x7C00, kGreen = 0x03E0, kBlue = 0x001F, kWhite = 0x7FFF;

std::unique_ptr<CSurface> Make(int format, int w, int h, bool alpha = false) {
    return MakeSurface(format, w, h, alpha);
}

// A 2x1 source of the given format whose pixel 0 is red and pixel 1 the key
// (green), keyed when asked.
std::unique_ptr<CSurface> RedAndKey(int format, bool keyed) {
    auto s = Make(format, 2, 1);
    if (format == kFormat8) {
        // An 8-bit source is keyed by palette index, not by colour, so red and the key get entries
        // 1 and 2 and the key is set as index 2.
        uint16_t palette[256] = {};
        palette[1] = kRed;
        palette[2] = kGreen;
        s->SetPalette(palette);
        const uint8_t idx[] = {1, 2};
        s->SetPixels(idx);
        if (keyed) s->SetColourKey8(2);
    } else if (format == kFormat555) {
        const uint16_t px[] = {kRed, kGreen};
        s->SetPixels(px);
        if (keyed) s->SetColourKey16(kGreen);
    } else {
        // Three bytes a pixel in the order red, green, blue.
        const uint8_t px[] = {255, 0, 0, 0, 255, 0};
        s->SetPixels(px);
        if (keyed) s->SetColourKeyRgb(0x00FF00);
    }
    return s;
}

class BlitTest : public ::testing::Test {
protected:
    // What is cleared here is shared between tests. The surfaces a test made are locals and are
    // already destroyed when this runs.
    void TearDown() override { ClearDirtySurfaces(); }
};

TEST_F(BlitTest, KeyedCopiesSkipTheKeyForEverySourceFormat) {
    const CRect r(0, 0, 2, 1);
    for (int format : {kFormat24, kFormat555, kFormat8})
        for (bool keyed : {false, true}) {
            auto src = RedAndKey(format, keyed);
            auto dst = Make(kFormat555, 2, 1);
            // Blue occurs in neither source pixel, so a pixel that is still blue was skipped.
            dst->FillRect(nullptr, kBlue);
            BlitKeyedCopy(dst.get(), r, src.get(), r, true);
            EXPECT_EQ(dst->GetPixel16({0, 0}), kRed) << format << keyed;
            EXPECT_EQ(dst->GetPixel16({1, 0}), keyed ? kBlue : kGreen) << format << keyed;
            // The blend at the highest opacity below 255 is nearly the source.
            dst->FillRect(nullptr, kBlue);
            BlitBlendCopy(dst.get(), r, src.get(), r, 254);
            // Blending rounds down: 31 * 254 / 256 is 30.76, stored as 30.
            EXPECT_EQ(Red5(dst->GetPixel16({0, 0})), 30);
            // The second pixel must stay blue exactly when the source is keyed.
            EXPECT_EQ(dst->GetPixel16({1, 0}) == kBlue, keyed) << format << keyed;
        }
}

// White over black makes each channel the weight itself, scaled to 31 and rounded down. Opacity
// 128 gives 31 * 128 / 256 = 15.5, stored as 15, and opacity 1 is too weak to show at all.
TEST_F(BlitTest, OpacityWeights) {
    auto src = Make(kFormat555, 1, 1);
    auto dst = Make(kFormat555, 1, 1);
    src->FillRect(nullptr, kWhite);
    const CRect r(0, 0, 1, 1);
    struct Case {
        uint8_t opacity;
        int channel;
    } cases[] = {{0, 0}, {1, 0}, {127, 15}, {128, 15}, {254, 30}, {255, 31}};
    for (const Case& c : cases) {
        dst->FillRect(nullptr, 0);
        // Full opacity is drawn by the plain copy; the blend is used for the values below it.
        if (c.opacity == 255) BlitKeyedCopy(dst.get(), r, src.get(), r, true);
        else BlitBlendCopy(dst.get(), r, src.get(), r, c.opacity);
        uint16_t v = dst->GetPixel16({0, 0});
        EXPECT_EQ(Red5(v), c.channel) << int(c.opacity);
        EXPECT_EQ(Green5(v), c.channel);
        EXPECT_EQ(Blue5(v), c.channel);
    }
    // The weight runs from 0 to 256, not 255: only 256 returns the source whole, since 31 * 255 /
    // 256 would already round down to 30.
    EXPECT_EQ(Blend555(kBlue, kRed, 256), kRed);
    EXPECT_EQ(Blend555(kBlue, kRed, 0), kBlue);
}

TEST_F(BlitTest, PalettedOntoPalettedCopiesIndices) {
    auto src = RedAndKey(kFormat8, true);
    auto dst = Make(kFormat8, 2, 1);
    const uint8_t idx[] = {9, 9};
    dst->SetPixels(idx);
    const CRect r(0, 0, 2, 1);
    // Palette indices cannot be mixed, so the opacity of 100 has no effect here: index 1 is copied
    // as it is, and the key index 2 leaves the 9 in place.
    BlitBlendCopy(dst.get(), r, src.get(), r, 100);
    EXPECT_EQ(dst->GetPixelIndex({0, 0}), 1);
    EXPECT_EQ(dst->GetPixelIndex({1, 0}), 9);
}

TEST_F(BlitTest, SizesThatDifferStretchOnlyTheKeyedCopy) {
    auto src = Make(kFormat555, 2, 2);
    src->FillRect(nullptr, kRed);
    // The rectangle is x, y, width, height: the right column of the source, both rows.
    CRect right(1, 0, 1, 2);
    src->FillRect(&right, kGreen);
    src->SetColourKey16(kGreen);
    auto dst = Make(kFormat555, 4, 4);
    const CRect d(0, 0, 4, 4), s(0, 0, 2, 2);
    BlitBlendCopy(dst.get(), d, src.get(), s, 100);
    BlitAlpha(dst.get(), d, src.get(), s, 255);
    // Neither the blend nor the alpha blit draws when the sizes differ, so the new surface is
    // still 0.
    EXPECT_EQ(dst->GetPixel16({0, 0}), 0);
    BlitKeyedCopy(dst.get(), d, src.get(), s, true);  // keys take no part in a stretch
    // Two columns stretched to four: columns 0 and 1 come from source column 0, columns 2 and 3
    // from column 1. The green arrives although it is the key.
    EXPECT_EQ(dst->GetPixel16({1, 3}), kRed);
    EXPECT_EQ(dst->GetPixel16({2, 0}), kGreen);
    // Nearest pixels; those that fall outside the source are left alone.
    dst->FillRect(nullptr, kBlue);
    BlitKeyedCopy(dst.get(), CRect(0, 0, 3, 3), src.get(), CRect(0, 0, 6, 6), false);
    // Six source columns over three pixels make a step of two, and pixel 0 reads column 1, which
    // is green. Pixel 2 falls beyond the two columns there are and stays blue.
    EXPECT_EQ(dst->GetPixel16({0, 0}), kGreen);
    EXPECT_EQ(dst->GetPixel16({2, 2}), kBlue);
}

TEST_F(BlitTest, AlphaWeightsOfPalettedSource) {
    auto src = Make(kFormat8, 3, 1, true);
    uint16_t palette[256] = {};
    // All three entries are white, so the pixels differ only in their alpha.
    palette[0] = palette[1] = palette[2] = kWhite;
    src->SetPalette(palette);
    const uint8_t idx[] = {0, 1, 2};
    src->SetPixels(idx);
    src->alphaPlane[0] = 0;
    src->alphaPlane[1] = 255;
    src->alphaPlane[2] = 127;
    auto dst = Make(kFormat555, 3, 1, true);
    dst->FillRect(nullptr, 0);
    const CRect r(0, 0, 3, 1);
    BlitAlpha(dst.get(), r, src.get(), r, 255);
    EXPECT_EQ(dst->GetPixel16({0, 0}), 0) << "alpha 0: left as it was";
    EXPECT_EQ(dst->GetPixel16({1, 0}), kWhite) << "alpha 255 at opacity 255: exact";
    // Alpha 127 weighs 128 of 256, which gives 31 * 128 / 256 = 15.5, stored as 15.
    EXPECT_EQ(Red5(dst->GetPixel16({2, 0})), 15);
    EXPECT_EQ(dst->alphaPlane[1], 255);
    EXPECT_EQ(dst->alphaPlane[2], 127);
    // The destination alpha goes from 127 to 254 here; the next pass would reach 381 and is held
    // at 255.
    BlitAlpha(dst.get(), r, src.get(), r, 255);
    EXPECT_EQ(dst->alphaPlane[2], 254) << "the destination alpha adds up";
    BlitAlpha(dst.get(), r, src.get(), r, 255);
    EXPECT_EQ(dst->alphaPlane[2], 255) << "and stops at 255";
}

TEST_F(BlitTest, DestinationKeyUnderAlphaBlit) {
    const CRect r(0, 0, 1, 1);
    // 8-bit source: the key pixel counts as empty, the colour is scaled.
    auto p = Make(kFormat8, 1, 1, true);
    uint16_t palette[256] = {};
    palette[0] = kWhite;
    p->SetPalette(palette);
    p->alphaPlane[0] = 127;
    auto dst = Make(kFormat555, 1, 1);
    dst->FillRect(nullptr, kGreen);
    dst->SetColourKey16(kGreen);
    BlitAlpha(dst.get(), r, p.get(), r, 255);
    // White at half weight over nothing is 15 in each channel. Had the green key been blended in,
    // the green channel would have stayed at 31.
    EXPECT_EQ(dst->GetPixel16({0, 0}), (15 << 10) | (15 << 5) | 15);
    // RGB555 source: the key pixel takes the source colour unweighted.
    auto w = Make(kFormat555, 1, 1, true);
    w->FillRect(nullptr, kWhite);
    w->alphaPlane[0] = 127;
    // The first blit overwrote the key pixel, so it is painted again; the colour key itself is
    // still set on the surface.
    dst->FillRect(nullptr, kGreen);
    BlitAlpha(dst.get(), r, w.get(), r, 255);
    EXPECT_EQ(dst->GetPixel16({0, 0}), kWhite);
}

TEST_F(BlitTest, TwentyFourBitSourcesKeepTheirChannelsUnderEveryBlitter) {
    // (200, 10, 10) is a red: every reader converts the three bytes, none
    // takes the first byte as a grey or the bytes as an RGB555 word.
    const uint16_t want = (25 << 10) | (1 << 5) | 1;
    // Eight bits become five by dropping the lowest three: 200 >> 3 is 25 and 10 >> 3 is 1.
    const uint8_t px[] = {200, 10, 10};
    const CRect r(0, 0, 1, 1);
    auto src = Make(kFormat24, 1, 1, true);
    src->SetPixels(px);
    src->alphaPlane[0] = 255;
    auto mask = Make(kFormat8, 1, 1);
    // With mask, alpha and opacity all at 255 nothing is scaled, so the three blitters must agree
    // exactly.
    const uint8_t full[] = {255};
    mask->SetPixels(full);
    auto dst = Make(kFormat555, 1, 1);
    BlitKeyedCopy(dst.get(), r, src.get(), r, true);
    EXPECT_EQ(dst->GetPixel16({0, 0}), want);
    dst->FillRect(nullptr, 0);
    BlitAlpha(dst.get(), r, src.get(), r, 255);
    EXPECT_EQ(dst->GetPixel16({0, 0}), want) << "alpha blit";
    dst->FillRect(nullptr, 0);
    BlitMaskBlend(dst.get(), r, src.get(), r, mask.get(), r, 255);
    EXPECT_EQ(dst->GetPixel16({0, 0}), want) << "mask blend";
}

TEST_F(BlitTest, AdditiveModeSaturatesEachField) {
    auto src = Make(kFormat555, 1, 1, true);
    src->FillRect(nullptr, (20 << 10) | (20 << 5) | 4);
    src->alphaPlane[0] = 255;
    src->flags |= kSurfaceAdditive;
    auto dst = Make(kFormat555, 1, 1);
    dst->FillRect(nullptr, (31 << 10) | (15 << 5) | 1);
    const CRect r(0, 0, 1, 1);
    BlitAlpha(dst.get(), r, src.get(), r, 255);
    // Red is 31 + 20 and green 15 + 20 = 35, both held at 31; blue is 4 + 1 = 5. Without the limit
    // the green sum would carry into red.
    EXPECT_EQ(dst->GetPixel16({0, 0}), (31 << 10) | (31 << 5) | 5);
}

TEST_F(BlitTest, MaskBlendWeighsByMaskBytes) {
    auto src = Make(kFormat555, 2, 1);
    src->FillRect(nullptr, kWhite);
    auto mask = Make(kFormat8, 2, 1);
    const uint8_t m[] = {0, 255};
    mask->SetPixels(m);
    auto dst = Make(kFormat555, 2, 1);
    const CRect r(0, 0, 2, 1);
    BlitMaskBlend(dst.get(), r, src.get(), r, mask.get(), r, 255);
    EXPECT_EQ(dst->GetPixel16({0, 0}), 0);
    EXPECT_EQ(dst->GetPixel16({1, 0}), kWhite);
    // Onto an 8-bit destination nothing is drawn; a mask of another size neither.
    auto dst8 = Make(kFormat8, 2, 1);
    BlitMaskBlend(dst8.get(), r, src.get(), r, mask.get(), r, 255);
    EXPECT_EQ(dst8->GetPixelIndex({1, 0}), 0);
    dst->FillRect(nullptr, 0);
    // The sizes are compared before any cutting, so a 1x1 mask for a 2x1 blit draws nothing.
    BlitMaskBlend(dst.get(), r, src.get(), r, mask.get(), CRect(0, 0, 1, 1), 255);
    EXPECT_EQ(dst->GetPixel16({1, 0}), 0);
    // A mask rect reaching past the mask is cut with the others.
    BlitMaskBlend(dst.get(), r, src.get(), r, mask.get(), CRect(1, 0, 2, 1), 255);
    // The mask rectangle is 2x1 and passes the size check, then loses its right column, and the
    // other two lose theirs with it. Pixel 0 is thus weighed by mask byte 1, which is 255, and
    // pixel 1 is not drawn.
    EXPECT_EQ(dst->GetPixel16({0, 0}), kWhite);
    EXPECT_EQ(dst->GetPixel16({1, 0}), 0);
}

// The field formula as written: ((d & F) x (256 - a) + (c & F) x a) >> 8 & F.
uint16_t FieldBlend(uint32_t d, uint32_t c, uint32_t a) {
    uint32_t out = 0;
    // The fields are blended in place, since even 0x7C00 * 256 fits 32 bits, and the last mask
    // drops the fraction that slides below the field. Red 0x7C00 over 0 at weight 128 gives
    // 0x3E00, masked to 0x3C00, which is 15. Bit 15 belongs to no field and comes out clear.
    for (uint32_t f : {0x7C00u, 0x03E0u, 0x001Fu}) out |= (((d & f) * (256 - a) + (c & f) * a) >> 8) & f;
    return static_cast<uint16_t>(out);
}

TEST_F(BlitTest, WideRowsGiveThePerPixelResults) {
    // Random rows of 77 pixels: whole vectors of every width the processor
    // offers and a tail; each width, and the per-pixel loops, must give the
    // field formula's results.
    constexpr int kW = 77, kH = 3, kN = kW * kH;
    auto src = Make(kFormat555, kW, kH, true);
    auto base = Make(kFormat555, kW, kH);
    uint32_t seed = 12345;
    // A fixed seed gives the same rows on every run; the value returned is the middle 16 bits of
    // the new state.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
    for (int i = 0; i < kN; ++i) {
        // Bit 15 is let through on some source pixels and forced on every seventh destination
        // pixel, so that a blitter letting it leak into a result is noticed.
        reinterpret_cast<uint16_t*>(src->pixels)[i] = static_cast<uint16_t>(next() & (i % 11 == 0 ? 0xFFFF : 0x7FFF));
        reinterpret_cast<uint16_t*>(base->pixels)[i] = static_cast<uint16_t>(next() | 0x8000 * (i % 7 == 0));
        // Fully clear, fully opaque and random alphas alternate within five pixels, so one vector
        // meets all the kinds.
        src->alphaPlane[i] = static_cast<uint8_t>(i % 5 == 0 ? 0 : i % 5 == 1 ? 255 : next());
    }
    // The key is a colour taken from the rows themselves, so at least one pixel matches it.
    const uint16_t key = reinterpret_cast<uint16_t*>(src->pixels)[20];
    const CRect r(0, 0, kW, kH);
    auto at = [](const CSurface& s, int i) { return reinterpret_cast<const uint16_t*>(s.pixels)[i]; };
    std::vector<int> widths = WideSpanWidths();
    // Width 0 selects the per-pixel loops, which are held to the same results as the vectors.
    widths.push_back(0);
    // The call returns the width that was in use, which is put back at the end of the test.
    const int widest = UseWideSpanWidth(0);
    for (int width : widths) {
        UseWideSpanWidth(width);
        // Both ends of the range and both sides of the middle, where an error of one in the weight
        // is likeliest to show.
        for (uint8_t opacity : {0, 1, 2, 100, 127, 128, 200, 254, 255})
            for (bool keyed : {false, true}) {
                auto dst = Make(kFormat555, kW, kH);
                dst->SetPixels(base->pixels);
                // The surface serves both kinds of blit: the flag is off for the copy and the
                // blend and set again for the alpha blit, while the alpha plane keeps its values.
                src->flags &= ~kSurfaceAlpha;
                keyed ? src->SetColourKey16(key) : src->ClearColourKey();
                if (opacity == 255) BlitKeyedCopy(dst.get(), r, src.get(), r, true);
                else BlitBlendCopy(dst.get(), r, src.get(), r, opacity);
                for (int i = 0; i < kN; ++i) {
                    uint16_t c = at(*src, i), d = at(*base, i);
                    // A key pixel leaves the destination word whole and a full copy takes the
                    // source word whole, bit 15 included; only the blend goes through the field
                    // formula.
                    uint16_t want = keyed && c == key ? d
                                    : opacity == 255  ? c
                                                      : FieldBlend(d, c, OpacityWeight(opacity));
                    ASSERT_EQ(at(*dst, i), want) << width << " " << int(opacity) << keyed << " pixel " << i;
                }
                // The alpha blit, plain.
                src->flags |= kSurfaceAlpha;
                // The key may still be set from the keyed pass, and the alpha results below are
                // expected for every pixel.
                src->ClearColourKey();
                dst->SetPixels(base->pixels);
                BlitAlpha(dst.get(), r, src.get(), r, opacity);
                for (int i = 0; i < kN; ++i) {
                    uint32_t al = src->alphaPlane[i];
                    // Adding 1 turns alpha 255 into a factor of 256, which leaves the opacity
                    // weight unreduced, while 0 stays 0. An opacity weight of 128 with alpha 127
                    // gives 128 * 128 >> 8 = 64.
                    uint32_t wt = (OpacityWeight(opacity) * (al ? al + 1 : 0)) >> 8;
                    ASSERT_EQ(at(*dst, i), FieldBlend(at(*base, i), at(*src, i), wt))
                        << width << " " << int(opacity) << " alpha pixel " << i;
                }
            }
    }
    UseWideSpanWidth(widest);
}

// What is cut from one rectangle is cut from the other at the same side. A destination starting at
// x = -2 loses two columns, so the source starts at 2 and both are 2 wide. A source starting at
// (-1, -1) moves the destination to (1, 1) and leaves 3x3. Rectangles of unequal size, or with
// nothing left, are refused.
TEST_F(BlitTest, CutKeepsThePairInStep) {
    auto dst = Make(kFormat555, 10, 10);
    auto src = Make(kFormat555, 4, 4);
    struct Case {
        CRect d, s;
        bool any;
        CRect wantD, wantS;
    } cases[] = {
        {{0, 0, 4, 4}, {0, 0, 4, 4}, true, {0, 0, 4, 4}, {0, 0, 4, 4}},
        {{-2, 0, 4, 4}, {0, 0, 4, 4}, true, {0, 0, 2, 4}, {2, 0, 2, 4}},
        {{0, 0, 4, 4}, {-1, -1, 4, 4}, true, {1, 1, 3, 3}, {0, 0, 3, 3}},
        {{8, 8, 4, 4}, {2, 2, 4, 4}, true, {8, 8, 2, 2}, {2, 2, 2, 2}},
        {{0, 0, 4, 4}, {4, 0, 4, 4}, false, {}, {}},
        {{0, 0, 4, 4}, {0, 0, 3, 4}, false, {}, {}},
    };
    for (const Case& c : cases) {
        // The rectangles are changed in place, so the call works on copies of the table's.
        CRect d = c.d, s = c.s;
        ASSERT_EQ(CutBlitRects(*dst, d, *src, s), c.any);
        // After a refusal the rectangles have no expected value.
        if (!c.any) continue;
        EXPECT_EQ(d, c.wantD);
        EXPECT_EQ(s, c.wantS);
    }
}

}  // namespace
