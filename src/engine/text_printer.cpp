/*
 * Lays text out from a moving cursor and paints the glyphs into the target surface. Print walks
 * the bytes between BeginDc and EndDc, breaks lines and hands one character at a time to
 * DrawGlyph, which gets 4-bit coverage from the font and paints it with Stroke on surfaces flagged
 * kSurfaceClearAlpha and with MaskPass on the others. The formatted variants fill a buffer and end
 * in Print. The font and its context live in the screen buffer and are shared, so a glyph size set
 * through one printer reaches the others. Without a screen buffer nothing is painted.
 */
#include "engine/text_printer.h"

#include "engine/base.h"
#include "engine/blit.h"
#include "engine/font.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

const uint16_t kEscapeColours[8] = {0x0000, 0x001F, 0x7C00, 0x7C1F, 0x03E0, 0x431F, 0x7FE0, 0x7FFF};

namespace {

constexpr int kMaxGlyph = 24;                 // the largest glyph edge
// At most 27 x 26 entries are used: a 24-wide glyph plus three columns, by 24 rows plus two.
constexpr int kMaskEdge = 2 * kMaxGlyph + 4;  // a full-width glyph with the stroke margins

// Two pixels share a byte, the even index in the low half: index 5 is the high half of byte 2.
// Rows follow each other without padding.
inline uint8_t Coverage(const uint8_t* glyph, int index) {
    uint8_t b = glyph[index >> 1];
    return (index & 1) ? b >> 4 : b & 0x0F;
}

// Weighs `colour` over the target pixel with a level 0..255 (a = level + 1).
void BlendPixel(CSurface& s, int x, int y, uint16_t colour, uint8_t level) {
    uint32_t a = OpacityWeight(level);
    switch (s.Format()) {
    case kFormat555: {
        uint16_t& p = s.Row16(y)[x];
        p = Blend555(p, colour, a);
        break;
    }
    case kFormat24: {
        uint8_t* p = s.Row8(y) + 3 * static_cast<ptrdiff_t>(x);
        // Widens 5 bits to 8 by a shift, so full intensity 31 becomes 248. Red goes to the first
        // byte of the pixel.
        const uint32_t c[3] = {((colour >> 10) & 0x1Fu) << 3, ((colour >> 5) & 0x1Fu) << 3, (colour & 0x1Fu) << 3};
        for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>((p[k] * (256 - a) + c[k] * a) >> 8);
        break;
    }
    case kFormat8:
        // Indices do not blend: the stronger half of the coverage takes the index.
        if (level >= 128) s.Row8(y)[x] = static_cast<uint8_t>(colour);
        break;
    default: break;
    }
}

void PutPixel(CSurface& s, int x, int y, uint16_t colour) {
    switch (s.Format()) {
    case kFormat555: s.Row16(y)[x] = colour; break;
    case kFormat8: s.Row8(y)[x] = static_cast<uint8_t>(colour); break;
    // Level 255 gives weight 256, which leaves the old pixel no share, so this stores the plain
    // colour in three bytes.
    case kFormat24: BlendPixel(s, x, y, colour, 255); break;
    default: break;
    }
}

// The positions of the outline around the character (with bold one column
// more to the right, without the bold stroke's own place).
int OutlineOffsets(bool bold, CPoint out[12]) {
    int n = 0;
    for (int dx = -1; dx <= (bold ? 2 : 1); ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            // Leaves 8 of 9 places without bold and 10 of 12 with it, so out[12] has room for
            // both.
            if (dy == 0 && (dx == 0 || (bold && dx == 1))) continue;
            out[n++] = CPoint{dx, dy};
        }
    return n;
}

}  // namespace

// --------------------------------------------------------------- construction

CTextPrinter::CTextPrinter() { SetGlyphSize(CSize{8, 16}); }

CTextPrinter::CTextPrinter(CSurface* surface) : CTextPrinter() { SetSurface(surface); }

CFont* CTextPrinter::Font() const {
    CScreenBuffer* sb = GetScreenBuffer();
    return sb ? &sb->font : nullptr;
}

// EndDc leaves dc set, so a true result does not mean that a BeginDc is still open.
int CTextPrinter::bHasDc() { return dc != nullptr; }

void CTextPrinter::SetColour(uint16_t value) {
    // The one field holds either an RGB555 colour or a palette index. On an 8-bit target this call
    // is ignored, colour escapes included, so that a colour does not overwrite the index.
    if (!target || target->Format() != kFormat8) colour = value;
}

void CTextPrinter::SetColourIndex(uint8_t index) {
    if (target && target->Format() == kFormat8) colour = index;
}

CSize CTextPrinter::GetGlyphSize() { return glyphSize; }

CSize CTextPrinter::GetCellSize() { return cellSize; }

void CTextPrinter::BeginDc() {
    // Nested calls just count; the outermost one saves the context's state. The depth rises even
    // when no font is found, so EndDc must follow in that case too.
    if (dcDepth++ > 0) return;
    CFont* font = Font();
    if (!font || !font->dc) return;
    dc = font->dc;
    savedTextColour = dc->textColour;
    savedBackgroundMode = dc->backgroundMode;
    dc->textColour = 0xFFFFFF;
    dc->backgroundMode = 1;
}

void CTextPrinter::EndDc() {
    // A call without an open BeginDc is ignored, and inner calls leave the restoring to the last
    // one.
    if (dcDepth <= 0 || --dcDepth > 0) return;
    if (dc) {
        dc->textColour = savedTextColour;
        dc->backgroundMode = savedBackgroundMode;
    }
}

void CTextPrinter::SetSurface(CSurface* surface) {
    // A null surface detaches the target but keeps the old rectangle and cursor.
    target = surface;
    if (surface) FitToSurface();
}

void CTextPrinter::FitToSurface() {
    if (!target) return;
    rect = CRect(0, 0, target->width, target->height);
    cursor = rect.Origin();
}

void CTextPrinter::SetRect(int x, int y, int w, int h) {
    rect = CRect(x, y, w, h);
    // The cursor is in target pixels, not relative to the rectangle, so it has to move along with
    // it.
    cursor = CPoint{x, y};
}

void CTextPrinter::SetGlyphSize(const CSize& size) {
    // This resizes the shared font, and the constructor comes through here too: creating a printer
    // sets the font to 8x16.
    if (CFont* font = Font()) font->SetGlyphSize(size);
    glyphSize = size;
    cellSize = size;
    // Bytes in a row of 2 x w bits, rounded up to 32-bit words: w = 12 gives 55 / 32 = 1 word, 4
    // bytes; w = 24 gives 79 / 32 = 2 words, 8 bytes.
    glyphPitch = std::max(1, (2 * size.w + 31) / 32) * 4;
}

// -------------------------------------------------------------------- printing

void CTextPrinter::NewLine() {
    if (!vertical) {
        cursor.x = rect.x + indent;
        cursor.y += cellSize.h + spacingY;
    } else {
        // Vertical columns run from right to left. SetRect leaves the cursor at the left edge, so
        // vertical text of several columns needs the cursor placed further right first.
        cursor.y = rect.y + indent;
        cursor.x -= cellSize.w + spacingX;
    }
}

const char* CTextPrinter::Print(const char* text) {
    if (!text) return nullptr;
    // A rectangle smaller than one cell prints nothing, and the returned text start tells the
    // caller so.
    if (rect.w < cellSize.w || rect.h < cellSize.h) return text;
    BeginDc();
    if (!bHasDc()) {
        // Balances the depth that BeginDc raised although it found no context.
        EndDc();
        return text;
    }
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    while (*p) {
        if (*p == '\n') {
            NewLine();
            ++p;
            // p is already past the line break, so a caller going on from the result does not
            // repeat it.
            if (!PointInRect(cursor, rect)) break;
            continue;
        }
        // p[2] is looked at only after p[1] proved to be 'C', so an escape at the very end does
        // not read past the terminator. The chosen colour stays in force after Print returns.
        if (*p == 27) {
            // ESC 'C' digit selects a colour. Any other escape is dropped (with
            // its 'C'), and what follows prints as text.
            if (p[1] == 'C' && p[2] >= '0' && p[2] <= '7') {
                SetColour(kEscapeColours[p[2] - '0']);
                p += 3;
            } else {
                p += p[1] == 'C' ? 2 : 1;
            }
            continue;
        }
        // A lead byte right before the end has no partner and is dropped.
        bool doubleByte = IsBig5LeadByte(*p);
        // Stepping over the lead byte makes the result point at the terminator, as for text
        // printed to its end.
        if (doubleByte && p[1] == 0) {
            ++p;
            break;
        }
        int cells = doubleByte ? 2 : 1;
        // In vertical writing single and double characters both take one cell height.
        int advance = vertical ? cellSize.h : cells * cellSize.w;
        if (!vertical) {
            // With wrap, a character that would cross the right edge moves down whole: in a
            // rectangle 20 wide at x = 0, a double character 16 wide at cursor 8 would end at 24,
            // so it wraps. Without wrap the line breaks once the cursor itself has reached the
            // edge, and the last glyph may hang over.
            if (cursor.x >= rect.x + rect.w || (wrap && rect.x + rect.w < cursor.x + advance)) NewLine();
        } else {
            if (cursor.y >= rect.y + rect.h || (wrap && rect.y + rect.h < cursor.y + advance)) NewLine();
        }
        // Just the cursor is tested, so a glyph starting inside may reach beyond the rectangle;
        // the clip is what cuts pixels.
        if (PointInRect(cursor, rect)) {
            // DrawGlyph reads a terminated string, hence the closing zero.
            char bytes[3] = {static_cast<char>(p[0]), doubleByte ? static_cast<char>(p[1]) : '\0', '\0'};
            DrawGlyph(cursor, bytes);
        } else if (!vertical ? cursor.y > rect.y + rect.h : cursor.x < rect.x) {
            // p has not moved, so the caller gets this character back and can resume from it.
            break;
        }
        if (!vertical) cursor.x += spacingX + advance;
        else cursor.y += spacingY + cellSize.h;
        // A character has as many bytes as cells, one or two, so the cell count also steps the
        // text.
        p += cells;
    }
    EndDc();
    return reinterpret_cast<const char*>(p);
}

const char* CTextPrinter::PrintAtXY(int x, int y, const char* text) {
    // x and y count from the rectangle's corner, while the cursor is absolute.
    cursor = CPoint{rect.x + x, rect.y + y};
    return Print(text);
}

const char* CTextPrinter::PrintCentred(const char* text) {
    // Bytes equal cells in Big5, so the byte count gives the width: 6 bytes of width 8 in a
    // rectangle 100 wide start at (100 - 48) / 2 = 26. The cursor's y is kept.
    if (text) cursor.x = rect.x + (rect.w - static_cast<int>(std::strlen(text)) * cellSize.w) / 2;
    return Print(text);
}

namespace {
// The shared format buffers of the printers (printing is not re-entrant).
char g_PrintBuffer[1024];
// Apart from g_PrintBuffer so that a plain Printf does not overwrite text to which an aligned
// print returned a pointer. The next aligned print does.
char g_AlignedBuffer[1024];
}  // namespace

const char* CTextPrinter::VPrintf(size_t bufferSize, const char* format, const FormatArg* args, size_t count) {
    // Printf passes 0 and so gets the shared buffer. A result from there points into that buffer
    // and holds until the next formatted print through it.
    if (bufferSize > sizeof g_PrintBuffer) {
        std::unique_ptr<char[]> heap(new (std::nothrow) char[bufferSize]);
        // Null also comes back after a successful heap print, so it does not tell the two apart.
        if (!heap) return nullptr;
        FormatString(heap.get(), bufferSize, format, args, count);
        Print(heap.get());
        return nullptr;  // the heap text is gone once printed
    }
    FormatString(g_PrintBuffer, sizeof g_PrintBuffer, format, args, count);
    return Print(g_PrintBuffer);
}

const char* CTextPrinter::VPrintfAligned(int alignment, int x, int y, const char* format, const FormatArg* args,
                                         size_t count) {
    FormatString(g_AlignedBuffer, sizeof g_AlignedBuffer, format, args, count);
    // Includes the spacing after the last character: 5 bytes at 8 + 1 make 45, so with x = 100
    // alignment 1 starts at 55 and alignment 2 at 100 - 22 = 78.
    int width = static_cast<int>(std::strlen(g_AlignedBuffer)) * (cellSize.w + spacingX);
    switch (alignment) {
    case 0: cursor = CPoint{rect.x + x, rect.y + y}; break;
    case 1: cursor = CPoint{rect.x + x - width, rect.y + y}; break;
    case 2: cursor = CPoint{rect.x + x - width / 2, rect.y + y}; break;
    default: break;
    }
    return Print(g_AlignedBuffer);
}

// ----------------------------------------------------------------- glyphs

// The glyph into the surface and its alpha plane: set (outline and shadow) or
// blended (the character), the alpha raised to the coverage level.
CRect CTextPrinter::DrawBounds() const {
    // Stroke and MaskPass test their pixels against this rectangle. DrawGlyph lets partly visible
    // glyphs through, so this test is what keeps writes inside the surface.
    const CRect all = target ? target->GetBounds() : CRect();
    return clip.IsEmpty() ? all : IntersectRects(all, clip);
}

void CTextPrinter::Stroke(const uint8_t* glyph, int gw, int gh, int x, int y, uint16_t c, bool blend) {
    CSurface& s = *target;
    const CRect b = DrawBounds();
    for (int gy = 0; gy < gh; ++gy) {
        int py = y + gy;
        if (py < b.y || py >= b.y + b.h) continue;
        for (int gx = 0; gx < gw; ++gx) {
            int px = x + gx;
            uint8_t v = Coverage(glyph, gy * gw + gx);
            // Uncovered pixels keep both their colour and their alpha.
            if (v == 0 || px < b.x || px >= b.x + b.w) continue;
            uint8_t level = kGlyphLevels[v];
            // Without blending, even a faint edge pixel gets the full colour; its softness is then
            // carried by the alpha level below.
            if (blend) BlendPixel(s, px, py, c, level);
            else PutPixel(s, px, py, c);
            if (s.HasAlpha() && s.Format() == kFormat555) {
                uint8_t& a = s.alphaPlane[static_cast<size_t>(py) * s.width + px];
                // Taking the larger value keeps a faint edge of a later stroke from lowering the
                // alpha an earlier one left.
                a = std::max(a, level);
            }
        }
    }
}

// The usual way: the glyph's levels at each offset are merged (by the larger
// value) into a coverage mask and the colour is weighed into the target by
// the mask. Outline passes blend after each offset over that offset's glyph
// rect; the character pass blends once over the rect at (x, y). The mask
// covers only the glyph with its stroke margins, which is all it can hold.
void CTextPrinter::MaskPass(const uint8_t* glyph, int gw, int gh, int x, int y, const CPoint* offsets, int count,
                            uint16_t c, bool each) {
    // Starts at zero and is kept across the offsets, so later strokes add to the earlier ones.
    uint8_t mask[kMaskEdge * kMaskEdge] = {};
    const int mw = gw + 3;  // columns x - 1 .. x + gw + 1
    const CRect b = DrawBounds();
    auto blendRect = [&](int ox, int oy) {
        for (int gy = 0; gy < gh; ++gy) {
            int py = y + oy + gy;
            if (py < b.y || py >= b.y + b.h) continue;
            for (int gx = 0; gx < gw; ++gx) {
                int px = x + ox + gx;
                if (px < b.x || px >= b.x + b.w) continue;
                // The added 1s shift offset -1 to row and column 0. At the other end, dx = 2 with
                // gw = 8 reaches column 10, the last of mw = 11.
                uint8_t level = mask[(oy + gy + 1) * mw + ox + gx + 1];
                if (level) BlendPixel(*target, px, py, c, level);
            }
        }
    };
    for (int k = 0; k < count; ++k) {
        const CPoint& o = offsets[k];
        for (int gy = 0; gy < gh; ++gy)
            for (int gx = 0; gx < gw; ++gx) {
                uint8_t level = kGlyphLevels[Coverage(glyph, gy * gw + gx)];
                uint8_t& m = mask[(o.y + gy + 1) * mw + o.x + gx + 1];
                m = std::max(m, level);
            }
        // Blending after each offset weighs a pixel covered by several offsets more than once,
        // which draws the outline denser than one pass would.
        if (each) blendRect(o.x, o.y);
    }
    // A single blend keeps the overlap of the two bold strokes from being weighed twice.
    if (!each) blendRect(0, 0);
}

void CTextPrinter::DrawGlyph(const CPoint& pos, const char* bytes) {
    // dc is set by BeginDc, so a direct call needs a successful BeginDc before it.
    if (!dc || !target || !target->pixels || !bytes) return;
    CFont* font = Font();
    if (!font) return;
    int x = pos.x, y = pos.y;
    // Moves the character in by one pixel so that the strokes at offset -1 start at the given
    // position.
    if (outline) {
        ++x;
        ++y;
    }
    const int size = font_layout::kSizes[font->SizeIndex()];
    const auto* p = reinterpret_cast<const uint8_t*>(bytes);
    while (*p) {
        int cells = 1;
        // The lead byte goes into the low half of the code: bytes A4 40 become 0x40A4.
        uint32_t code = p[0] | (IsBig5LeadByte(p[0]) && p[1] ? p[1] << 8 : 0);
        const uint8_t* glyph = font->GetGlyph(code, &cells);
        // Two bytes are skipped only when the second is not the terminator, even if the font
        // reports two cells.
        p += (cells == 2 && p[1]) ? 2 : 1;
        // The font's own glyph dimensions, whatever size the printer claims.
        const int gw = size / 2 * cells, gh = size;
        // The margins count the strokes to the right and below: with gw = 8 and x = -9, the bold
        // outline's last column still falls on column 0.
        if (glyph && x < target->width && y < target->height && x + gw + 2 > 0 && y + gh + 1 > 0) {
            CPoint around[12];
            int n = OutlineOffsets(bold != 0, around);
            const CPoint shadowAt[2] = {{1, 1}, {2, 1}};
            // Bold uses both entries; the plain character starts at the second, the unshifted one.
            const CPoint body[2] = {{1, 0}, {0, 0}};
            // Stroke is the path that records alpha; MaskPass changes colours alone. In both,
            // outline or shadow goes first so that the character lies on top, and an outline rules
            // out the shadow.
            if (target->flags & kSurfaceClearAlpha) {
                if (outline)
                    for (int k = 0; k < n; ++k)
                        Stroke(glyph, gw, gh, x + around[k].x, y + around[k].y, outlineColour, false);
                else if (shadow)
                    for (int k = 0; k < (bold ? 2 : 1); ++k)
                        Stroke(glyph, gw, gh, x + shadowAt[k].x, y + shadowAt[k].y, shadowColour, false);
                if (bold) Stroke(glyph, gw, gh, x + 1, y, colour, true);
                Stroke(glyph, gw, gh, x, y, colour, true);
            } else {
                if (outline) MaskPass(glyph, gw, gh, x, y, around, n, outlineColour, true);
                else if (shadow) MaskPass(glyph, gw, gh, x, y, shadowAt, bold ? 2 : 1, shadowColour, true);
                MaskPass(glyph, gw, gh, x, y, bold ? body : body + 1, bold ? 2 : 1, colour, false);
            }
        }
        // A missing glyph still takes up its place. The cursor and the letter spacing are left to
        // Print.
        x += cellSize.w * cells;
    }
    target->SetDirty(1);
}

// ------------------------------------------------------------------- measure

CSize MeasureTextBox(const char* text, const CSize& cell, const CSize& spacing, int trim, uint32_t wrapWidth) {
    if (!text) return CSize{0, 0};
    uint32_t lines = 0;
    uint32_t longest = MeasureText(&lines, text, wrapWidth);
    // Empty text still gets a box of one cell.
    int l = static_cast<int>(std::max<uint32_t>(lines, 1)), n = static_cast<int>(std::max<uint32_t>(longest, 1));
    CSize size{n * (cell.w + spacing.w), l * (cell.h + spacing.h)};
    // Drops the spacing after the last cell and line: 5 cells by 2 lines of 8x16 with spacing 1, 2
    // give 45x36, trimmed to 44x34.
    if (trim) {
        size.w -= spacing.w;
        size.h -= spacing.h;
    }
    return size;
}
