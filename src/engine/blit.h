// The blitters: the pixel loops that move a rectangle of one surface onto a
// rectangle of another, chosen by the formats, colour keys and alpha planes
// of the two surfaces.
//
// Each loop works on rects of equal size, cut first to both surfaces so that
// nothing outside either is read or written. Opacities and levels o weigh
// with a = o + 1 (0 for o = 0): (d x (256 - a) + c x a) >> 8 per RGB555 field.
#pragma once

#include "engine/geometry.h"

#include <cstdint>
#include <vector>

class CSurface;

// The copy at full opacity. Rects of different sizes stretch the source onto
// an RGB555 destination (averaging when `smooth`, else nearest pixel).
void BlitKeyedCopy(CSurface* dest, const CRect& destRect, const CSurface* source, const CRect& sourceRect, bool smooth);
// The copy at an opacity 0..254.
void BlitBlendCopy(CSurface* dest, const CRect& destRect, const CSurface* source, const CRect& sourceRect,
                   uint8_t opacity);
// Weighted per pixel by the bytes of an 8-bit mask surface and the level.
void BlitMaskBlend(CSurface* dest, const CRect& destRect, const CSurface* source, const CRect& sourceRect,
                   const CSurface* mask, const CRect& maskRect, uint8_t level);
// Weighted per pixel by the source's alpha plane and the opacity.
void BlitAlpha(CSurface* dest, const CRect& destRect, const CSurface* source, const CRect& sourceRect, uint8_t opacity);

// Cuts a pair of equal-sized rects to their two surfaces, keeping them in
// step. False when the sizes differ or nothing is left.
bool CutBlitRects(const CSurface& dest, CRect& destRect, const CSurface& source, CRect& sourceRect);

// The vector widths (pixels a step) at which the commonest loops can run on
// this processor, widest first; the widest is used. UseWideSpanWidth makes
// them run at the widest width up to `pixels` (below the narrowest: pixel
// by pixel) and returns the width in use before; tests use it to hold every
// width to the per-pixel results.
std::vector<int> WideSpanWidths();
int UseWideSpanWidth(int pixels);

// a = o + 1, or 0 for o = 0.
inline uint32_t OpacityWeight(uint8_t o) { return o ? o + 1u : 0u; }

// The blend of colour c over d with weight a (0..256), field by field:
// ((d_field x (256 - a) + c_field x a) >> 8) & field. Worked on the 5-bit
// values, whose weighted sums fit 16 bits, so that the loops run 16-bit lanes.
inline uint16_t Blend555(uint16_t d, uint16_t c, uint16_t a) {
    const uint16_t ia = static_cast<uint16_t>(256 - a);
    const uint16_t r = static_cast<uint16_t>(static_cast<uint16_t>(((d >> 10) & 31) * ia) +
                                             static_cast<uint16_t>(((c >> 10) & 31) * a));
    const uint16_t g =
        static_cast<uint16_t>(static_cast<uint16_t>(((d >> 5) & 31) * ia) + static_cast<uint16_t>(((c >> 5) & 31) * a));
    const uint16_t b =
        static_cast<uint16_t>(static_cast<uint16_t>((d & 31) * ia) + static_cast<uint16_t>((c & 31) * a));
    return static_cast<uint16_t>(((r >> 8) << 10) | ((g >> 8) << 5) | (b >> 8));
}

// The RGB555 colour of a 24-bit pixel stored as red, green, blue bytes. Every
// reading path takes all three bytes, each into its own field: taking the first
// byte for all three would turn every coloured 24-bit picture grey.
inline uint16_t Pixel24To555(const uint8_t* p) {
    return static_cast<uint16_t>(((p[0] >> 3) << 10) | ((p[1] >> 3) << 5) | (p[2] >> 3));
}
