// The bitmap font and the text printer: glyph lookup, the bounded code table,
// printing with escapes, wrapping and vertical writing, the strokes; and a
// capture of real text from the sample font.
#include "engine/big5.h"
#include "engine/blit.h"
#include "engine/font.h"
#include "engine/text_printer.h"
#include "engine/window.h"
#include "tests/engine/ui_fixture.h"
#include "tools/font_writer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fl = font_layout;

constexpr uint16_t kTextWhite = 0x7FFF, kTextRed = 0x7C00;

// A font whose glyphs are solid blocks: every half-width glyph and the
// full-width glyph of 0xA440 are full coverage, glyph 216 is a hollow frame.
std::vector<uint8_t> BlockFont(uint32_t storedCount = 0) {
    kit::FontFileBuilder b;
    for (int k = 0; k < fl::kSizeCount; ++k) {
        int s = fl::kSizes[k];
        // The builder takes one coverage value per pixel, 0 to 15. Half-width glyphs are s / 2
        // wide and s high, full-width ones s square.
        std::vector<uint8_t> half(static_cast<size_t>(s) * s / 2, 15), full(static_cast<size_t>(s) * s, 15);
        for (int c = 0x21; c < 0x7F; ++c) b.SetHalfGlyph(k, static_cast<uint8_t>(c), half.data());
        std::vector<uint8_t> frame(static_cast<size_t>(s) * s, 0);
        for (int i = 0; i < s; ++i) frame[i] = frame[(s - 1) * s + i] = frame[i * s] = frame[i * s + s - 1] = 15;
        b.SetFullGlyph(k, 216, frame.data());
        // Full-width glyphs are found by their position in the code table. 0xA440 is the first
        // code added below, so its picture goes in slot 0.
        b.SetFullGlyph(k, 0, full.data());
    }
    b.AddCode(0xA440);
    // Overrides the character count written into the file, which lets a test store a count that
    // does not match the table.
    if (storedCount) b.SetStoredCount(storedCount);
    return b.Bytes();
}

class TextTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        surface = MakeSurface(kFormat555, 200, 100);
    }
    void UseBlocks() {
        auto bytes = BlockFont();
        sb->font.UseData(bytes.data(), bytes.size());
    }
    // Counts the pixels of `colour` in a rect of the surface.
    int Count(CRect r, uint16_t colour) {
        int n = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) n += surface->GetPixel16({x, y}) == colour;
        return n;
    }
    std::unique_ptr<CSurface> surface;
};

TEST_F(TextTest, SampleFontHoldsEveryBig5Character) {
    CFont& font = sb->font;
    ASSERT_GT(font.charCount, 13000u);
    int cells = 0;
    const uint8_t* a = font.GetGlyph('A', &cells);
    EXPECT_EQ(cells, 1);
    // A half-width glyph of 8 x 16 has 128 pixels at 4 bits each, so 64 bytes, and the character
    // code itself is the index.
    EXPECT_EQ(a, font.Data() + fl::kAreas[1].half + 'A' * 64);
    const std::string& zhi = Big5("執");
    // GetGlyph takes the code as the text bytes lie in memory, lead byte in the low 8 bits.
    // FindCode below takes the lead byte high, as in 0xB0F5.
    uint32_t code = static_cast<uint8_t>(zhi[0]) | (static_cast<uint8_t>(zhi[1]) << 8);
    const uint8_t* g = font.GetGlyph(code, &cells);
    EXPECT_EQ(cells, 2);
    int ink = 0;
    // A full-width glyph of 16 x 16 pixels at 4 bits each is 128 bytes.
    for (int i = 0; i < 128; ++i) ink += g[i] != 0;
    EXPECT_GT(ink, 20) << "the glyph is drawn";
    EXPECT_GE(font.FindCode(0xB0F5), 0);
}

TEST_F(TextTest, CountIsBoundedAndMissingCodesGiveGlyph216) {
    auto bytes = BlockFont(0xFFFFFFFFu);
    ASSERT_EQ(bytes.size(), fl::kFileBytes);
    EXPECT_EQ(bytes[fl::kCodeTableOffset], 0x40) << "codes are stored with the trail byte first";
    EXPECT_EQ(bytes[fl::kCodeTableOffset + 1], 0xA4);
    sb->font.UseData(bytes.data(), bytes.size());
    // The stored count is cut to the table's capacity, so a lookup cannot run past the end of the
    // code table.
    EXPECT_EQ(sb->font.charCount, fl::kMaxChars);
    auto small = BlockFont();
    sb->font.UseData(small.data(), small.size());
    EXPECT_EQ(sb->font.charCount, 1u);
    int cells = 0;
    sb->font.SetGlyphSize(CSize{12, 24});
    // At height 24 a full-width glyph takes 24 * 24 / 2 = 288 bytes. 0xA441 is not in the table,
    // so the lookup falls back to slot 216, whereas 0xA440 below is slot 0.
    EXPECT_EQ(sb->font.GetGlyph(0xA4 | (0x41 << 8), &cells), sb->font.Data() + fl::kAreas[0].full + 216 * 288);
    EXPECT_EQ(sb->font.GetGlyph(0xA4 | (0x40 << 8), &cells), sb->font.Data() + fl::kAreas[0].full);
    sb->font.UseData(nullptr, 0);  // a missing file: no characters, blank glyphs
    EXPECT_EQ(sb->font.charCount, 0u);
}

TEST_F(TextTest, EscapesSelectColoursAndOtherEscapesAreDropped) {
    UseBlocks();
    CTextPrinter tp(surface.get());
    tp.SetColour(kTextWhite);
    // The literals are split because a hex escape takes every hex digit after it: "\x1bC2AB" would
    // be read as one number.
    const char text[] =
        "\x1b"
        "C2AB\x1bZC";
    EXPECT_EQ(tp.Print(text), text + std::strlen(text));
    EXPECT_EQ(Count({0, 0, 8, 16}, kTextRed), 8 * 16);
    EXPECT_EQ(Count({8, 0, 8, 16}, kTextRed), 8 * 16);
    EXPECT_EQ(Count({16, 0, 8, 16}, kTextRed), 8 * 16) << "ESC Z is dropped and Z printed";
    EXPECT_EQ(Count({24, 0, 8, 16}, kTextRed), 8 * 16);
    // Four characters are printed, A, B, Z and C, at 8 pixels each. The escapes take no width.
    EXPECT_EQ(tp.cursor.x, 32);
    // Escapes cut short at the end neither read past the text nor print.
    for (const char* cut : {"\x1b",
                            "\x1b"
                            "C",
                            "\x1b"
                            "C9"}) {
        CTextPrinter p2(surface.get());
        p2.Print(cut);
        EXPECT_LE(p2.cursor.x, 8) << cut;
    }
}

TEST_F(TextTest, FullWidthCharacterWrapsOrCrossesTheEdge) {
    UseBlocks();
    const char text[] =
        "AAA\xA4\x40"
        "A";  // three half-width and one full-width
    CTextPrinter wrapOn(surface.get());
    // Three half-width cells take 24 pixels and the full-width one needs 16 more, 40 in all, which
    // is past the 36 of the rect.
    wrapOn.SetRect(0, 0, 36, 64);
    wrapOn.SetColour(kTextWhite);
    wrapOn.Print(text);
    EXPECT_EQ(Count({24, 0, 16, 16}, kTextWhite), 0);
    EXPECT_EQ(Count({0, 16, 16, 16}, kTextWhite), 16 * 16) << "the full-width character moves to the next line";
    // The last A follows the moved character on the second line, at x = 16.
    EXPECT_EQ(Count({16, 16, 8, 16}, kTextWhite), 8 * 16);

    surface->FillRect(nullptr, 0);
    CTextPrinter wrapOff(surface.get());
    wrapOff.SetRect(0, 0, 36, 64);
    // Without wrap a character is drawn if it starts inside the rect, even if it ends outside. The
    // cursor is then at 40, past the edge, so the next one goes to a new line.
    wrapOff.wrap = 0;
    wrapOff.SetColour(kTextWhite);
    wrapOff.Print(text);
    EXPECT_EQ(Count({24, 0, 16, 16}, kTextWhite), 16 * 16) << "drawn across the edge";
    EXPECT_EQ(Count({0, 16, 8, 16}, kTextWhite), 8 * 16) << "the next character starts a new line";
}

TEST_F(TextTest, MissingCharacterIsDrawnAsGlyph216) {
    UseBlocks();
    CTextPrinter tp(surface.get());
    tp.SetColour(kTextWhite);
    tp.Print("\xA4\x41");
    EXPECT_EQ(surface->GetPixel16({0, 0}), kTextWhite);
    EXPECT_EQ(surface->GetPixel16({8, 8}), 0) << "the frame of glyph 216 is hollow";
}

TEST_F(TextTest, RectsTooSmallAndStopsReturnWhereTextStopped) {
    UseBlocks();
    CTextPrinter tp(surface.get());
    // One pixel short of the 16 a line needs.
    tp.SetRect(0, 0, 100, 15);
    const char text[] = "ABC";
    EXPECT_EQ(tp.Print(text), text) << "lower than one line: nothing printed";
    EXPECT_EQ(Count({0, 0, 200, 100}, 0), 200 * 100);
    EXPECT_EQ(tp.Print(nullptr), nullptr);

    tp.SetRect(0, 0, 24, 32);
    tp.SetColour(kTextWhite);
    const char lines[] = "AAAAAAAAAAAA";  // 3 a line, 2 lines fit
    const char* stop = tp.Print(lines);
    // Six characters fill the two visible lines. The three of the third line are passed over
    // without leaving ink, and printing ends where a fourth line would begin, 9 characters in.
    EXPECT_EQ(stop, lines + 9) << "stops below the rect";
    EXPECT_EQ(Count({0, 32, 200, 68}, kTextWhite), 0);
    const char byNewLine[] = "A\nA\nA\nA";
    // SetRect also puts the cursor back to the corner of the rect, so each of these prints starts
    // afresh.
    tp.SetRect(0, 0, 24, 32);
    EXPECT_EQ(tp.Print(byNewLine), byNewLine + 4) << "the line feed below the rect ends it";
    const char lead[] = "A\xA4";  // a lead byte without partner
    tp.SetRect(0, 0, 100, 32);
    // The lone lead byte is consumed and the end of the text is returned. Taking it as half of a
    // pair would step over the terminating zero.
    EXPECT_EQ(tp.Print(lead), lead + 2);
}

TEST_F(TextTest, CentringAndVerticalWriting) {
    UseBlocks();
    CTextPrinter tp(surface.get());
    tp.SetRect(50, 0, 40, 100);
    tp.SetColour(kTextWhite);
    tp.PrintCentred("AAAAAAAA");  // 64 wide in a 40 rect: starts at 38
    EXPECT_EQ(Count({38, 0, 16, 16}, kTextWhite), 0) << "the two cells left of the rect are skipped";
    EXPECT_EQ(Count({54, 0, 32, 16}, kTextWhite), 32 * 16);
    // The line starts at 50 + (40 - 64) / 2 = 38. Cells at 38 and 46 are skipped, four fit from 54
    // to 86, and the last two wrap to the rect's left edge at 50, not to 38.
    EXPECT_EQ(Count({50, 16, 16, 16}, kTextWhite), 16 * 16);
    tp.PrintCentred("AA");
    // 16 wide in 40: the start is 50 + 24 / 2 = 62, and the cursor ends behind the two cells.
    EXPECT_EQ(tp.cursor.x, 62 + 16);

    surface->FillRect(nullptr, 0);
    CTextPrinter v(surface.get());
    v.vertical = 1;
    v.SetGlyphSize(CSize{8, 16});
    v.SetRect(100, 0, 50, 48);
    // Set after SetRect, which would move the cursor back to the corner. Vertical text begins near
    // the right edge, since its columns advance to the left.
    v.cursor.x = 130;
    v.SetColour(kTextWhite);
    v.Print("AAAA");  // 3 a column, the fourth in the next column to the left
    EXPECT_EQ(Count({130, 0, 8, 48}, kTextWhite), 8 * 48);
    EXPECT_EQ(Count({122, 0, 8, 16}, kTextWhite), 8 * 16);
    // 48 / 16 = 3 cells fill a column. The fourth starts at 130 - 8 = 122 and leaves the cursor
    // one cell down.
    EXPECT_EQ(v.cursor, (CPoint{122, 16}));
}

TEST_F(TextTest, FormattedAndAlignedPrinting) {
    UseBlocks();
    CTextPrinter tp(surface.get());
    tp.SetColour(kTextWhite);
    tp.PrintfAligned(1, 100, 0, "%d%s", 12345, "abcde");  // 10 bytes end at x = 100
    EXPECT_EQ(Count({20, 0, 80, 16}, kTextWhite), 80 * 16);
    EXPECT_EQ(Count({0, 0, 20, 16}, kTextWhite), 0);
    // Mode 2 centres the text on x: two cells are 16 wide, so they start at 100 - 8 = 92. Mode 1
    // above ends the text at x, with 10 cells starting at 100 - 80 = 20.
    tp.PrintfAligned(2, 100, 20, "%s", "AB");
    EXPECT_EQ(Count({92, 20, 16, 16}, kTextWhite), 16 * 16);
    tp.PrintfAt(0, 40, "%d", 7);
    EXPECT_EQ(tp.cursor, (CPoint{8, 40}));
    std::string big(1500, 'A');
    tp.SetRect(0, 60, 200, 40);
    tp.VPrintf(2000, "%s", std::vector<FormatArg>{FormatArg(big)}.data(), 1);
    // A line holds 200 / 8 = 25 characters and two lines fit in the 40 pixels, so only the first
    // 50 of the 1500 leave ink.
    EXPECT_EQ(Count({0, 60, 200, 32}, kTextWhite), 200 * 32) << "a large buffer prints whole";
}

TEST_F(TextTest, MeasuredBoxes) {
    EXPECT_EQ(MeasureTextBox(nullptr, {8, 16}, {1, 2}, 0, 0), (CSize{0, 0}));
    // Three cells in the longest line and two lines, each cell with its gap: 3 * (8 + 1) = 27 and
    // 2 * (16 + 2) = 36.
    EXPECT_EQ(MeasureTextBox("ab\ncde", {8, 16}, {1, 2}, 0, 0), (CSize{27, 36}));
    // With the flag set the gap after the last cell is left out: 27 - 1 = 26 and 36 - 2 = 34.
    EXPECT_EQ(MeasureTextBox("ab\ncde", {8, 16}, {1, 2}, 1, 0), (CSize{26, 34}));
    // An empty text still measures one cell, whereas a null one measures nothing.
    EXPECT_EQ(MeasureTextBox("", {8, 16}, {0, 0}, 0, 0), (CSize{8, 16}));
}

TEST_F(TextTest, OutlineShadowAndBoldStrokes) {
    UseBlocks();
    surface->FillRect(nullptr, 0);
    CTextPrinter tp(surface.get());
    tp.SetColour(kTextWhite);
    tp.outline = 1;
    tp.outlineColour = kTextRed;
    tp.Print("A");  // drawn at (1, 1); the outline one pixel around it
    EXPECT_EQ(surface->GetPixel16({0, 0}), kTextRed);
    // The glyph covers columns 1 to 8 and rows 1 to 16, so its outline reaches column 9 and row
    // 17, and column 10 stays clear.
    EXPECT_EQ(surface->GetPixel16({9, 16}), kTextRed);
    EXPECT_EQ(surface->GetPixel16({1, 1}), kTextWhite);
    EXPECT_EQ(surface->GetPixel16({10, 1}), 0);

    surface->FillRect(nullptr, 0);
    CTextPrinter sh(surface.get());
    sh.SetColour(kTextWhite);
    sh.shadow = 1;
    sh.bold = 1;
    sh.shadowColour = kTextRed;
    sh.Print("A");
    EXPECT_EQ(surface->GetPixel16({8, 0}), 0) << "bold strokes only inside the glyph rect";
    EXPECT_EQ(surface->GetPixel16({7, 0}), kTextWhite);
    // The shadow is drawn one pixel down at offsets 1 and 2, so the second covers columns 2 to 9
    // and rows 1 to 16. Nothing falls on column 0 of row 16.
    EXPECT_EQ(surface->GetPixel16({9, 16}), kTextRed) << "the bold shadow reaches two columns right";
    EXPECT_EQ(surface->GetPixel16({0, 16}), 0);
}

// The glyph drawing as first designed: a coverage mask the size of the whole
// target, merged at each stroke position and blended over that position's
// glyph rect; the printer works on the glyph's rect only and must agree.
void WholeSurfaceMaskGlyph(CSurface& s, const std::vector<uint8_t>& cov, int gw, int gh, int x, int y, bool outline,
                           bool shadow, bool bold, uint16_t colour, uint16_t outlineColour, uint16_t shadowColour) {
    // An outlined glyph moves one pixel right and down, so that its outline starts at the position
    // asked for.
    if (outline) ++x, ++y;
    std::vector<uint8_t> mask(static_cast<size_t>(s.width) * s.height, 0);
    auto merge = [&](int ox, int oy) {
        for (int gy = 0; gy < gh; ++gy)
            for (int gx = 0; gx < gw; ++gx) {
                int px = x + ox + gx, py = y + oy + gy;
                if (px < 0 || py < 0 || px >= s.width || py >= s.height) continue;
                uint8_t& m = mask[static_cast<size_t>(py) * s.width + px];
                // Strokes that overlap keep the stronger coverage instead of adding up, so the
                // result does not depend on the order of the merges.
                m = std::max(m, kGlyphLevels[cov[static_cast<size_t>(gy) * gw + gx]]);
            }
    };
    auto blend = [&](int ox, int oy, uint16_t c) {
        for (int gy = 0; gy < gh; ++gy)
            for (int gx = 0; gx < gw; ++gx) {
                int px = x + ox + gx, py = y + oy + gy;
                if (px < 0 || py < 0 || px >= s.width || py >= s.height) continue;
                uint32_t a = OpacityWeight(mask[static_cast<size_t>(py) * s.width + px]);
                uint16_t& d = s.Row16(py)[px];
                uint32_t out = 0;
                // Each channel is blended in place, without shifting it down first. The mask after
                // the shift by 8 removes fraction bits that would fall into the channel below. At
                // weight 256 the old colour drops out and the new one is exact.
                for (uint32_t f : {0x7C00u, 0x03E0u, 0x001Fu}) out |= (((d & f) * (256 - a) + (c & f) * a) >> 8) & f;
                d = static_cast<uint16_t>(out);
            }
    };
    if (outline) {
        for (int dx = -1; dx <= (bold ? 2 : 1); ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                // Skips the positions that the glyph itself will cover: the middle one, and for
                // bold also the one to its right. That leaves 8 strokes, or 10 when bold.
                if (dy == 0 && (dx == 0 || (bold && dx == 1))) continue;
                // The mask is not cleared between strokes, so each blend sees the union of all
                // strokes so far. A pixel can therefore be blended several times, and the order of
                // the loops matters for partial coverage.
                merge(dx, dy);
                blend(dx, dy, outlineColour);
            }
    } else if (shadow) {
        merge(1, 1);
        blend(1, 1, shadowColour);
        if (bold) {
            merge(2, 1);
            blend(2, 1, shadowColour);
        }
    }
    // The outline or shadow coverage must go first, or the glyph's own colour would be blended
    // over those pixels too.
    std::fill(mask.begin(), mask.end(), 0);
    // The copy shifted by one column is merged but never blended at its own position. What falls
    // to the right of the glyph rect is lost, which is why bold does not widen the glyph.
    if (bold) merge(1, 0);
    merge(0, 0);
    blend(0, 0, colour);
}

TEST_F(TextTest, GlyphRectDrawingMatchesTheWholeSurfaceMask) {
    // Random coverage for 'A' and for the full-width 0xA440 in every size.
    uint32_t seed = 2024;
    // A small generator with a fixed seed gives the same 15-bit values on each run, so a mismatch
    // can be repeated.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    kit::FontFileBuilder b;
    std::vector<uint8_t> half[fl::kSizeCount], full[fl::kSizeCount];
    for (int k = 0; k < fl::kSizeCount; ++k) {
        int sz = fl::kSizes[k];
        half[k].resize(static_cast<size_t>(sz) * sz / 2);
        full[k].resize(static_cast<size_t>(sz) * sz);
        // A good third of the pixels are empty and the rest spread over all 16 levels, so partly
        // covered pixels meet in the strokes.
        for (auto& v : half[k]) v = static_cast<uint8_t>(next() % 3 == 0 ? 0 : next() % 16);
        for (auto& v : full[k]) v = static_cast<uint8_t>(next() % 3 == 0 ? 0 : next() % 16);
        b.SetHalfGlyph(k, 'A', half[k].data());
        b.SetFullGlyph(k, 0, full[k].data());
    }
    b.AddCode(0xA440);
    sb->font.UseData(b.Bytes().data(), b.Bytes().size());

    auto target = MakeSurface(kFormat555, 40, 30);
    auto want = MakeSurface(kFormat555, 40, 30);
    std::vector<uint16_t> background(40 * 30);
    for (auto& v : background) v = static_cast<uint16_t>(next());
    // One place inside the 40 x 30 target, one cut at the top left, one near the bottom right, one
    // wholly off the left side and one with only its corner showing.
    const CPoint places[] = {{5, 3}, {-3, -2}, {30, 20}, {-30, 5}, {38, 28}};
    for (int k = 0; k < fl::kSizeCount; ++k)
        for (bool wide : {false, true})
            for (int strokes = 0; strokes < 6; ++strokes)
                for (CPoint at : places) {
                    // strokes / 2 picks plain, outline or shadow, and an odd value adds bold: 3 is
                    // a bold outline and 4 a plain shadow.
                    bool outline = strokes / 2 == 1, shadow = strokes / 2 == 2, bold = strokes % 2 == 1;
                    int sz = fl::kSizes[k];
                    // Both targets restart from the same noise, because blending depends on what
                    // lies below and earlier glyphs would add up.
                    target->SetPixels(background.data());
                    want->SetPixels(background.data());
                    CTextPrinter tp(target.get());
                    tp.SetGlyphSize(CSize{sz / 2, sz});
                    tp.SetColour(0x7FFF);
                    tp.outline = outline;
                    tp.shadow = shadow;
                    tp.bold = bold;
                    tp.outlineColour = 0x7C00;
                    tp.shadowColour = 0x0210;
                    // DrawGlyph is called directly here, so the test brackets it with BeginDc and
                    // EndDc itself.
                    tp.BeginDc();
                    tp.DrawGlyph(at, wide ? "\xA4\x40" : "A");
                    tp.EndDc();
                    WholeSurfaceMaskGlyph(*want, wide ? full[k] : half[k], wide ? sz : sz / 2, sz, at.x, at.y, outline,
                                          shadow, bold, 0x7FFF, 0x7C00, 0x0210);
                    // The whole target is compared, 40 * 30 pixels of 2 bytes, so a stray pixel
                    // outside the glyph rect fails too.
                    ASSERT_EQ(std::memcmp(target->pixels, want->pixels, 40 * 30 * 2), 0)
                        << "size " << sz << " wide " << wide << " strokes " << strokes << " at " << at.x << "," << at.y;
                }
}

TEST_F(TextTest, AlphaSurfacesTakeTheGlyphIntoTheirAlphaPlane) {
    UseBlocks();
    CSurface s;
    ASSERT_EQ(s.bCreate(kFormat555, CSize{40, 20}, nullptr, nullptr, 1, nullptr, 1), 1);
    CTextPrinter tp(&s);
    tp.SetColour(kTextWhite);
    tp.outline = 1;
    tp.outlineColour = kTextRed;
    tp.Print("A");
    EXPECT_EQ(s.GetPixel16({1, 1}), kTextWhite);
    EXPECT_EQ(s.GetPixel16({0, 0}), kTextRed);
    EXPECT_EQ(s.alphaPlane[0], 255);
    // The plane is indexed by row * width + column, so this is pixel (1, 1), inside the glyph.
    // Pixel (19, 19) further down is beyond glyph and outline and keeps alpha 0.
    EXPECT_EQ(s.alphaPlane[1 * 40 + 1], 255);
    EXPECT_EQ(s.alphaPlane[19 * 40 + 19], 0);
}

TEST_F(TextTest, AClipKeepsEveryGlyphPixelInsideIt) {
    UseBlocks();
    CSurface alpha;
    ASSERT_EQ(alpha.bCreate(kFormat555, CSize{200, 100}, nullptr, nullptr, 1, nullptr, 1), 1);
    // The plain surface blends through the mask; the alpha one strokes.
    for (CSurface* s : {surface.get(), &alpha}) {
        s->FillRect(nullptr, 0);
        CTextPrinter tp(s);
        tp.SetColour(kTextWhite);
        // Columns 4 to 23 and rows 2 to 11. The text covers 32 x 16 pixels from (0, 0), so the
        // clip must come out completely filled, and it cuts through the first and third cells.
        tp.clip = CRect(4, 2, 20, 10);
        tp.PrintAtXY(0, 0, "AAAA");
        int inside = 0, outside = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x)
                (PointInRect({x, y}, tp.clip) ? inside : outside) += s->GetPixel16({x, y}) == kTextWhite;
        EXPECT_EQ(inside, 20 * 10);
        EXPECT_EQ(outside, 0);
        // Without a clip the same text covers its four cells.
        s->FillRect(nullptr, 0);
        // An empty rect means no clipping at all, not that everything is clipped away.
        tp.clip = CRect();
        tp.PrintAtXY(0, 0, "AAAA");
        int all = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x) all += s->GetPixel16({x, y}) == kTextWhite;
        EXPECT_EQ(all, 32 * 16);
    }
}

TEST_F(TextTest, CaptureTextInThreeSizes) {
    auto page = MakeSurface(kFormat555, 800, 600);
    page->FillRect(nullptr, Rgb(24, 28, 48));
    CRect paper(20, 20, 560, 560);
    page->FillRect(&paper, Rgb(236, 228, 206));
    CTextPrinter tp(page.get());
    struct Line {
        int h;
        const char* text;
    };
    const Line lines[] = {
        {24, "Orvane Tessaly 執行錯誤"},
        {16, "Orvane Tessaly 執行錯誤"},
        {12, "Orvane Tessaly 執行錯誤"},
        {16, "半形ABC與全形ＡＢＣ混在一行 123 一二三"},
    };
    int y = 30;
    for (const Line& l : lines) {
        // The glyph size is that of a half-width cell, half as wide as high. Full-width characters
        // take two such cells.
        tp.SetGlyphSize(CSize{l.h / 2, l.h});
        tp.SetRect(30, y, 540, l.h);
        tp.SetColour(Rgb(20, 20, 20));
        // The literals are converted to Big5 first, since the printer looks up full-width
        // characters by their two Big5 bytes.
        tp.Print(Big5C(l.text));
        y += l.h + 10;
    }
    // Colour escapes, then wrapping in a narrow rect.
    tp.SetGlyphSize(CSize{8, 16});
    tp.SetRect(30, y, 540, 40);
    tp.SetColour(Rgb(20, 20, 20));
    // Each escape is its own literal, for otherwise the C after it would be read as another hex
    // digit.
    std::string escapes = Big5("色彩：") +
                          "\x1b"
                          "C2" +
                          Big5("紅色") +
                          "\x1b"
                          "C1" +
                          Big5("藍色") +
                          "\x1b"
                          "C4" +
                          Big5("綠色") +
                          "\x1b"
                          "C3" +
                          Big5("洋紅") +
                          "\x1b"
                          "C0" +
                          Big5("黑色");
    // The escapes change the printer's current colour, and the last one, C0, is still in force
    // when the wrapped text below is printed.
    tp.Print(escapes.c_str());
    y += 30;
    CRect box(30, y, 240, 120);
    page->FrameRect(&box, Rgb(120, 90, 60), 1);
    tp.SetRect(32, y + 2, 236, 116);
    tp.Print(Big5C("自動換行：天下大勢，分久必合，合久必分。Text wraps at the edge of its rect."));
    // Vertical writing from the right edge of a column box, moving left.
    CRect column(400, 200, 160, 300);
    page->FrameRect(&column, Rgb(120, 90, 60), 1);
    CTextPrinter v(page.get());
    v.vertical = 1;
    v.SetGlyphSize(CSize{12, 24});
    // The cell is wider than a full-width glyph of 24, which leaves 2 pixels between neighbouring
    // columns.
    v.cellSize = CSize{26, 24};
    v.SetRect(402, 202, 156, 296);
    // Full-width characters of the first column span 530 to 554, just inside the right edge of the
    // rect at 402 + 156 = 558.
    v.cursor.x = 530;
    v.SetColour(Rgb(120, 20, 20));
    v.Print(Big5C("縱書：天下大勢分久必合合久必分"));
    // Outlined and shadowed titles.
    CTextPrinter title(page.get());
    title.SetGlyphSize(CSize{12, 24});
    title.SetRect(30, 520, 540, 40);
    title.outline = 1;
    title.outlineColour = Rgb(0, 0, 0);
    title.SetColour(Rgb(250, 220, 80));
    title.Print(Big5C("描邊文字 Outline"));
    CTextPrinter shadowed(page.get());
    shadowed.SetGlyphSize(CSize{12, 24});
    shadowed.SetRect(300, 520, 260, 40);
    shadowed.shadow = 1;
    shadowed.bold = 1;
    shadowed.shadowColour = Rgb(90, 90, 90);
    shadowed.SetColour(Rgb(30, 60, 160));
    shadowed.Print(Big5C("粗體陰影"));

    CWindow win;
    win.Init(1, {0, 0, 800, 600}, nullptr, 255);
    win.SetSurface(page.get(), nullptr);
    win.Attach();
    // The page has to go through a window and Present before Shown can read its pixels, so the
    // checks below look at the final picture.
    sb->Present();
    // Ink of the first line lies in its row; the escapes gave their colours.
    int ink = 0;
    // Rows 30 to 53 are the first line, 24 high. The paper's red is 236 / 8 = 29 and the ink's 20
    // / 8 = 2, so a limit of 16 separates them.
    for (int yy = 30; yy < 54; ++yy)
        for (int xx = 30; xx < 400; ++xx) ink += Red5(Shown(xx, yy)) < 16;
    EXPECT_GT(ink, 300);
    int red = 0;
    // y was moved on by 30 after the escapes were printed, so y - 30 is the top of that line and
    // 16 its height.
    for (int yy = y - 30; yy < y - 14; ++yy)
        for (int xx = 30; xx < 300; ++xx) {
            uint16_t c = Shown(xx, yy);
            // The paper is also strong in red, at 29, but its green of 28 and blue of 25 fail the
            // upper limits, so only reddish ink counts.
            red += Red5(c) > 24 && Green5(c) < 20 && Blue5(c) < 20;
        }
    EXPECT_GT(red, 20);
    // This point lies on the paper, which starts at 20, and before the text, which starts at 30,
    // so it must show the plain paper colour.
    EXPECT_EQ(Shown(25, 25), Rgb(236, 228, 206));
    Capture("text_sizes_escapes_wrap_vertical");
}

}  // namespace
