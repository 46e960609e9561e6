/*
 * Paints frames, bars and name boxes from archive pictures. A decoration number selects a table
 * row, its pieces are loaded, and one of four painters lays them out: corners or ends at their
 * natural size, with the stretches between them filled by repeating a piece. Pictures are loaded
 * for each call and freed before it returns. A piece that fails to load has no size and is
 * skipped, so the rest is still drawn.
 */
#include "ui/decorations.h"

#include "engine/surface.h"
#include "ui/image_library.h"

#include <memory>
#include <vector>

// Each row gives the painter's index, the number of pieces and the first picture's id; the other
// pieces follow with consecutive ids. The row number is also passed on as the kind, and
// PaintStyledFrame picks its background by it, so rows 2 to 8 must keep their places.
const DecorationKind kDecorationTable[kDecorationKinds] = {
    {0, 9, 0x10024},    {0, 9, 0x1104F},    {1, 8, 0x1105A},    {1, 8, 0x1105A},    {1, 8, 0x1105A}, {1, 8, 0x1105A},
    {1, 8, 0x110AA},    {1, 8, 0x8152E},    {1, 8, 0x81542},    {2, 3, 0x110B9},    {2, 3, 0x110B9}, {2, 3, 0x1001E},
    {2, 3, 0x10053},    {2, 3, 0x10018},    {2, 3, 0x10000},    {2, 3, 0x10003},    {2, 3, 0x10006}, {2, 3, 0x10009},
    {2, 3, 0x10050},    {2, 3, 0x1000C},    {2, 3, 0x81504},    {2, 3, 0x8154E},    {2, 3, 0x1001B}, {2, 3, 0x110B5},
    {3, 8, 0x10060014}, {3, 8, 0x10060006}, {3, 8, 0x10060011}, {3, 8, 0x10060017},
};

// The order must match the painter numbers in the table above; DrawNameBox also relies on index 2
// being the horizontal painter.
const DecorationPainter kDecorationPainters[4] = {PaintNineSlice, PaintStyledFrame, PaintThreeSliceH, PaintThreeSliceV};

namespace {

// Left, middle and right pieces of each name box. They are written out because the ids are not
// consecutive, and the last box uses one picture for both its left end and its middle.
const uint32_t kNameBoxes[3][3] = {
    {0x1004C, 0x1004B, 0x1004E},
    {0x1004C, 0x1004B, 0x1004D},
    {0x1004A, 0x1004A, 0x10049},
};

// A piece at its natural size: a keyed copy, or Draw with the alpha flag.
void Put(CSurface* dest, const CSurface* part, const PartSize& size, int x, int y, bool keyed, int alpha) {
    if (!part || size.w == 0 || size.h == 0) return;
    const CRect to{x, y, static_cast<int>(size.w), static_cast<int>(size.h)};
    const CRect from{0, 0, static_cast<int>(size.w), static_cast<int>(size.h)};
    if (keyed) dest->BlitRect(part, to, from, 255);
    else dest->Draw(part, &to, &from, alpha);
}

// Repeats a piece from `from` while below `limit`; a piece of no size (a
// missing picture) is skipped instead of never advancing.
template <typename F>
void Repeat(int from, int limit, uint32_t step, F&& draw) {
    if (step == 0) return;
    // The last copy is not cut at the limit: from 10 to 90 in steps of 30 it draws at 10, 40 and
    // 70, and the last one reaches 100. The painters therefore draw the end piece afterwards, on
    // top of the overhang.
    for (int v = from; v < limit; v += static_cast<int>(step)) draw(v);
}

// The nine-slice walk shared by the nine-slice painter and the skinned frame.
struct Pieces {
    const CSurface* surface[9];
    CRect source[9];  // where each piece lies in its picture
};

// Pieces are numbered row by row: 0 to 2 the top, 3 to 5 the middle, 6 to 8 the bottom. The bottom
// row comes last so that it lies over whatever the middle rows draw past their limit. With keyed
// set the pieces are copied by colour key and alpha is not used.
void WalkNine(CSurface* dest, const Pieces& p, int left, int top, int right, int bottom, bool keyed, int alpha) {
    auto w = [&](int i) { return static_cast<uint32_t>(p.source[i].w); };
    auto h = [&](int i) { return static_cast<uint32_t>(p.source[i].h); };
    auto put = [&](int i, int x, int y) {
        if (!p.surface[i] || p.source[i].w <= 0 || p.source[i].h <= 0) return;
        const CRect to{x, y, p.source[i].w, p.source[i].h};
        if (keyed) dest->BlitRect(p.surface[i], to, p.source[i], 255);
        else dest->Draw(p.surface[i], &to, &p.source[i], alpha);
    };
    put(0, left, top);
    Repeat(left + static_cast<int>(w(0)), right - static_cast<int>(w(2)), w(1), [&](int x) { put(1, x, top); });
    put(2, right - static_cast<int>(w(2)), top);
    // Rows go down by the edge's height (the left and right edges match in
    // every skin).
    Repeat(top + static_cast<int>(h(0)), bottom - static_cast<int>(h(6)), h(3), [&](int y) {
        put(3, left, y);
        Repeat(left + static_cast<int>(w(3)), right - static_cast<int>(w(5)), w(4), [&](int x) { put(4, x, y); });
        put(5, right - static_cast<int>(w(5)), y);
    });
    // The height of the bottom-left corner places both that corner and the bottom edge; the
    // bottom-right corner is placed by its own height.
    const int bottomRow = bottom - static_cast<int>(h(6));
    put(6, left, bottomRow);
    Repeat(left + static_cast<int>(w(6)), right - static_cast<int>(w(8)), w(7), [&](int x) { put(7, x, bottomRow); });
    put(8, right - static_cast<int>(w(8)), bottom - static_cast<int>(h(8)));
}

// A temporary picture of the archives, freed with its scope.
struct Picture {
    explicit Picture(uint32_t id) {
        if (!LoadArchiveImage(&surface, id, 0)) loaded = false;
    }
    // Runs on every way out of the scope, including the early returns after a failed load.
    ~Picture() { surface.Free(); }
    CSurface surface;
    bool loaded = true;
};

}  // namespace

void PaintNineSlice(CSurface* dest, CSurface* const* parts, const PartSize* sizes, int left, int top, int right,
                    int bottom, int, int) {
    Pieces p{};
    for (int i = 0; i < 9; ++i) {
        // Each piece is a whole picture here, so its source starts at 0, 0; a skinned frame
        // instead cuts all nine out of one picture.
        p.surface[i] = parts[i];
        p.source[i] = CRect{0, 0, static_cast<int>(sizes[i].w), static_cast<int>(sizes[i].h)};
    }
    WalkNine(dest, p, left, top, right, bottom, true, 0);
}

void PaintSkinnedFrame(CSurface* dest, int x, int y, int width, int height, int kind, int alpha) {
    // The cuts tile one picture without gaps: the first skin covers 56 + 8 + 56 = 120 by 24 + 8 +
    // 24 = 56 pixels, the second 64 by 66.
    static const CRect kSkins[2][9] = {
        {{0, 0, 56, 24},
         {56, 0, 8, 24},
         {64, 0, 56, 24},
         {0, 24, 56, 8},
         {56, 24, 8, 8},
         {64, 24, 56, 8},
         {0, 32, 56, 24},
         {56, 32, 8, 24},
         {64, 32, 56, 24}},
        {{0, 0, 24, 22},
         {24, 0, 16, 22},
         {40, 0, 24, 22},
         {0, 22, 24, 20},
         {24, 22, 16, 20},
         {40, 22, 24, 20},
         {0, 42, 24, 24},
         {24, 42, 16, 24},
         {40, 42, 24, 24}},
    };
    const int skin = kind == 3 ? 0 : 1;
    Picture picture(skin == 0 ? 65584 : 65585);
    if (!picture.loaded) return;
    // An 8-bit picture without an alpha plane has no other way to mark its holes, so colour 0 is
    // made transparent.
    if (picture.surface.Format() == kFormat8 && !picture.surface.HasAlpha()) picture.surface.SetColourKey8(0);
    Pieces p{};
    for (int i = 0; i < 9; ++i) {
        p.surface[i] = &picture.surface;
        p.source[i] = kSkins[skin][i];
    }
    WalkNine(dest, p, x, y, x + width, y + height, false, alpha);
}

void DrawCornerImage(int kind, CSurface* dest, int left, int top, int width, int height) {
    Picture picture(kind == 2 ? 69735 : 536583);
    if (!picture.loaded) return;
    const CRect to{left, top, width, height};
    // The source has the target's size, so the picture is not stretched: a smaller box shows just
    // its top-left part.
    const CRect from{0, 0, width, height};
    dest->Draw(&picture.surface, &to, &from, 0);
}

void FillDecorationInterior(CSurface* surface, const CRect& rect, int kind, int alpha) {
    if (!surface) return;
    Picture picture(kind == 4 ? 0x1002E : 0x81521);
    if (!picture.loaded) return;
    if (picture.surface.Format() == kFormat8 && !picture.surface.HasAlpha()) picture.surface.SetColourKey8(0);
    surface->TileFrom(&picture.surface, &rect, nullptr, alpha);
}

// Draws the background chosen by the kind first and then the eight border pieces over it. Kind 5
// stops after its background, and kind 8 has a border alone.
void PaintStyledFrame(CSurface* dest, CSurface* const* parts, const PartSize* sizes, int left, int top, int right,
                      int bottom, int kind, int alpha) {
    if (kind < 2 || kind > 8) return;
    const int width = right - left, height = bottom - top;
    // Parts: 0 top-left, 1 top, 2 top-right, 3 left, 4 right, 5 bottom-left,
    // 6 bottom, 7 bottom-right.
    auto w = [&](int i) { return static_cast<int>(sizes[i].w); };
    auto h = [&](int i) { return static_cast<int>(sizes[i].h); };
    switch (kind) {
    case 2: DrawCornerImage(2, dest, left, top, width, height); break;
    case 3: PaintSkinnedFrame(dest, left, top, width, height, 3, alpha); break;
    case 4: FillDecorationInterior(dest, CRect{left, top, width, height}, 4, alpha); break;
    case 5: PaintSkinnedFrame(dest, left, top, width, height, 5, alpha); return;  // the skinned frame alone
    case 6: DrawCornerImage(6, dest, left, top, width, height); break;
    case 7:
        // The fill is inset by the top-left and bottom-right corners: with corners 10 wide, a box
        // 100 wide is filled from left + 10 over 80 pixels.
        FillDecorationInterior(
            dest, CRect{left + w(0), top + h(0), right - left - w(0) - w(7), bottom - top - h(0) - h(7)}, 7, alpha);
        break;
    default: break;
    }
    auto put = [&](int i, int x, int y) { Put(dest, parts[i], sizes[i], x, y, false, alpha); };
    put(0, left, top);
    Repeat(left + w(0), right - w(2), sizes[1].w, [&](int x) { put(1, x, top); });
    put(2, right - w(2), top);
    // Both sides go down together by the height of the right piece, so the left piece must have
    // the same height to join without gaps.
    Repeat(top + h(0), bottom - h(6), sizes[4].h, [&](int y) {
        put(3, left, y);
        put(4, right - w(4), y);
    });
    // The bottom row follows the sides and covers their overhang.
    put(5, left, bottom - h(5));
    Repeat(left + w(5), right - w(7), sizes[6].w, [&](int x) { put(6, x, bottom - h(6)); });
    put(7, right - w(7), bottom - h(7));
}

// The bottom edge is ignored: the bar is as high as its pieces, however tall the rectangle is.
void PaintThreeSliceH(CSurface* dest, CSurface* const* parts, const PartSize* sizes, int left, int top, int right, int,
                      int, int alpha) {
    Put(dest, parts[0], sizes[0], left, top, false, alpha);
    Repeat(left + static_cast<int>(sizes[0].w), right - static_cast<int>(sizes[2].w), sizes[1].w,
           [&](int x) { Put(dest, parts[1], sizes[1], x, top, false, alpha); });
    Put(dest, parts[2], sizes[2], right - static_cast<int>(sizes[2].w), top, false, alpha);
}

// The counterpart for upright bars ignores the right edge and copies by colour key, so alpha has
// no effect on it.
void PaintThreeSliceV(CSurface* dest, CSurface* const* parts, const PartSize* sizes, int left, int top, int, int bottom,
                      int, int) {
    Put(dest, parts[0], sizes[0], left, top, true, 0);
    Repeat(top + static_cast<int>(sizes[0].h), bottom - static_cast<int>(sizes[2].h), sizes[1].h,
           [&](int y) { Put(dest, parts[1], sizes[1], left, y, true, 0); });
    Put(dest, parts[2], sizes[2], left, bottom - static_cast<int>(sizes[2].h), true, 0);
}

namespace {

// Loads the pictures, gives the target the first part's palette, paints.
void PaintParts(CSurface* surface, const uint32_t* ids, uint32_t count, uint32_t painter, const CRect* rect, int kind,
                int alpha) {
    // Without a rectangle the decoration fills the whole surface.
    const CRect box = rect ? *rect : surface->GetBounds();
    std::vector<std::unique_ptr<CSurface>> parts(count);
    std::vector<CSurface*> raw(count);
    std::vector<PartSize> sizes(count);
    for (uint32_t i = 0; i < count; ++i) {
        parts[i] = std::make_unique<CSurface>();
        // A failed load leaves a null pointer and a zero size in these arrays, which the painters
        // take as nothing to draw.
        if (LoadArchiveImage(parts[i].get(), ids[i], 0)) {
            sizes[i] = PartSize{static_cast<uint32_t>(parts[i]->width), static_cast<uint32_t>(parts[i]->height)};
            if (!parts[i]->HasAlpha()) {
                if (parts[i]->Format() == kFormat8) parts[i]->SetColourKey8(0);
                else parts[i]->SetColourKey16(0);
            }
            raw[i] = parts[i].get();
        }
    }
    if (surface->Format() == kFormat8 && raw[0]) {
        // This replaces the target's palette, so anything already drawn on an 8-bit surface takes
        // on the new colours too.
        surface->SetPalette(raw[0]->palette);
        if (raw[0]->HasAlpha() && surface->HasAlpha()) surface->SetAlphaPlane(raw[0]->alphaPlane);
    }
    kDecorationPainters[painter](surface, raw.data(), sizes.data(), box.x, box.y, box.x + box.w, box.y + box.h, kind,
                                 alpha);
    // The raw pointers handed to the painter end here, so a painter must not keep them.
    for (auto& p : parts) p->Free();
}

}  // namespace

void DrawDecoration(CSurface* surface, int kind, const CRect* rect, int alpha) {
    if (!surface || kind < 0 || kind >= kDecorationKinds) return;
    const DecorationKind& row = kDecorationTable[kind];
    if (row.painter >= 4) return;
    // Nine is the largest piece count in the table; a row with more pieces needs a larger array.
    uint32_t ids[9];
    for (uint32_t i = 0; i < row.parts; ++i) ids[i] = row.firstImage + i;
    PaintParts(surface, ids, row.parts, row.painter, rect, kind, alpha);
}

void DrawNameBox(int row, CSurface* surface, const CRect* rect, int alpha) {
    if (!surface || row < 0 || row > 2) return;
    // The kind is passed as 0 because the horizontal painter does not read it.
    PaintParts(surface, kNameBoxes[row], 3, 2, rect, 0, alpha);
}

void DrawArchiveImageInRect(CSurface* surface, uint32_t id, const CRect& rect, int shift) {
    // Targets with 8 bits are left untouched.
    if (!surface || surface->Format() == kFormat8) return;
    Picture picture(id);
    if (!picture.loaded) return;
    if (picture.surface.Format() == kFormat8) picture.surface.SetColourKey8(0);
    CRect r = rect;
    // The shift moves the rectangle by one pixel and also enlarges it by two: 10, 10, 20, 20
    // becomes 11, 11, 22, 22, so its right edge goes from 30 to 33.
    if (shift) r = CRect{r.x + 1, r.y + 1, r.w + 2, r.h + 2};
    surface->TileFrom(&picture.surface, &r, nullptr, 0);
}
