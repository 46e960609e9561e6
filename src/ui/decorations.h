// Decorations: frames, plates and panels of 28 kinds painted onto surfaces
// from skin pictures of the image archives, by four painters (nine-slice,
// styled frame, horizontal and vertical three-slice); the styled frame adds a
// background (a corner of a large picture, a tiled texture, or a frame cut
// from one skin picture). Every piece keeps its natural size: edges and
// centres repeat, and the corner or cap drawn after a repeat covers its
// overhang.
#pragma once

#include "engine/geometry.h"

#include <cstdint>

class CSurface;

struct PartSize {
    uint32_t w = 0, h = 0;
};

using DecorationPainter = void (*)(CSurface* dest, CSurface* const* parts, const PartSize* sizes, int left, int top,
                                   int right, int bottom, int kind, int alpha);

void PaintNineSlice(CSurface* dest, CSurface* const* parts, const PartSize* sizes, int left, int top, int right,
                    int bottom, int kind, int alpha);
void PaintStyledFrame(CSurface* dest, CSurface* const* parts, const PartSize* sizes, int left, int top, int right,
                      int bottom, int kind, int alpha);
void PaintThreeSliceH(CSurface* dest, CSurface* const* parts, const PartSize* sizes, int left, int top, int right,
                      int bottom, int kind, int alpha);
void PaintThreeSliceV(CSurface* dest, CSurface* const* parts, const PartSize* sizes, int left, int top, int right,
                      int bottom, int kind, int alpha);
// The frame cut in nine from skin 0 (image 65584, kind 3) or skin 1 (65585).
void PaintSkinnedFrame(CSurface* dest, int x, int y, int width, int height, int kind, int alpha);
// The top-left area of image 69735 (kind 2) or 536583 (other kinds).
void DrawCornerImage(int kind, CSurface* dest, int left, int top, int width, int height);

struct DecorationKind {
    uint32_t painter;  // 0 nine-slice, 1 styled frame, 2 and 3 three-slice
    uint32_t parts;
    uint32_t firstImage;
};
constexpr int kDecorationKinds = 28;
extern const DecorationKind kDecorationTable[kDecorationKinds];
extern const DecorationPainter kDecorationPainters[4];

// Paints decoration `kind` into the rect (the whole surface when null).
void DrawDecoration(CSurface* surface, int kind, const CRect* rect, int alpha);
// A name-entry field box: row 0 plain, 1 followed by a suffix, 2 the suffix.
void DrawNameBox(int row, CSurface* surface, const CRect* rect, int alpha);
// Tiles image 0x1002E (kind 4) or 0x81521 (other kinds) over the rect.
void FillDecorationInterior(CSurface* surface, const CRect& rect, int kind, int alpha);
// Tiles an archive image over a rect of a 16- or 24-bit surface; the shift
// moves it one pixel right and down and grows it by two.
void DrawArchiveImageInRect(CSurface* surface, uint32_t id, const CRect& rect, int shift);
