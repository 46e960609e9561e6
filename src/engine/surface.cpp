/*
 * Stores pictures in one of three pixel formats and fills, draws, copies and mirrors them. A
 * surface has to be created before drawing shows: creation lays pixels, palette and alpha out in a
 * single heap block, and the format bits in `flags` then choose the branch taken by later calls.
 * Fills and shapes cut their rect to the surface first so that the inner loops need no bounds
 * tests, while rect copies are clipped here and then mostly handed to the blit helpers. Changes
 * end in SetDirty, which links ordinary surfaces into the shared g_DirtySurfaces list until
 * ClearDirtySurfaces empties it.
 */
#include "engine/surface.h"

#include "engine/blit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// The list does not keep `count` itself: each PushFront or Remove on it in this code is paired
// with a manual change of the count, and new code must do the same.
CDirtySurfaceList g_DirtySurfaces;

namespace {

// Pixel bytes of a block are padded so that the palette after them is aligned.
size_t PaddedPixelBytes(size_t bytes) { return (bytes + 3) & ~static_cast<size_t>(3); }

// A surface larger than this is refused rather than overflowing a size.
constexpr int64_t kMaxSurfaceBytes = int64_t(1) << 30;

// 24-bit bytes of an RGB555 colour: each 5-bit field shifted left by 3.
void Widen555(uint16_t c, uint8_t out[3]) {
    // The low three bits stay 0, so full red 0x7C00 becomes the bytes 0xF8, 0, 0 and not 0xFF.
    // Rgb888To555 turns such bytes back into the same word.
    out[0] = static_cast<uint8_t>(((c >> 10) & 0x1F) << 3);
    out[1] = static_cast<uint8_t>(((c >> 5) & 0x1F) << 3);
    out[2] = static_cast<uint8_t>((c & 0x1F) << 3);
}

// The weight `a` runs from 0 to 256, not 255, so that both ends are exact: 0 keeps d and 256 gives
// c. For d = 100, c = 200, a = 128 the sum is 38400, and shifted right by 8 that is 150.
uint8_t BlendByte(uint32_t d, uint32_t c, uint32_t a) { return static_cast<uint8_t>((d * (256 - a) + c * a) >> 8); }

}  // namespace

// Drops the low three bits of each channel and moves red from the bottom of the value to the top
// of the word: 0x0000FF (red) gives 31 << 10 = 0x7C00.
uint16_t Rgb888To555(uint32_t rgb) {
    uint32_t r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
    return static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}

uint32_t SurfacePixelBytes(int format, const CSize& size) {
    if (format < kFormat24 || format > kFormat8 || size.w <= 0 || size.h <= 0) return 0;
    // The format number doubles as the pixel size: 3 - format is 3, 2 or 1 bytes. Rows are packed
    // without padding. The 64-bit product lets a 65536 x 65536 8-bit request be seen as too large,
    // where 32 bits would wrap to 0.
    int64_t n = int64_t(size.w) * size.h * (3 - format);
    return n > kMaxSurfaceBytes ? 0 : static_cast<uint32_t>(n);
}

bool ClipToBounds(CRect& dest, CRect& source, const CRect& bounds) {
    CRect cut = IntersectRects(dest, bounds);
    if (cut.w <= 0 || cut.h <= 0) return false;
    // Assumes a copy at 1:1. With dest (-10, 5, 50, 20) and bounds (0, 0, 100, 100) the cut is (0,
    // 5, 40, 20), so source.x grows by 10 and the source becomes 40 x 20. A dest that already fits
    // leaves the source alone, even when its size differs.
    if (RectsDiffer(cut, dest)) {
        source.x += cut.x - dest.x;
        source.y += cut.y - dest.y;
        source.w = cut.w;
        source.h = cut.h;
        dest = cut;
    }
    return true;
}

void ClearDirtySurfaces() {
    // Takes the head each time, because removing an element while walking the list would lose the
    // way to the next one. Pages are not listed, so their dirty flag is not cleared here.
    while (CListElement* e = g_DirtySurfaces.first) {
        static_cast<CSurface*>(e)->flags &= ~kSurfaceDirty;
        g_DirtySurfaces.Remove(e);
        --g_DirtySurfaces.count;
    }
}

// ------------------------------------------------------------------ storage

CSurface::CSurface() = default;

// Free also unlinks an ordinary surface from the dirty list, which would otherwise keep a pointer
// to a destroyed object.
CSurface::~CSurface() { Free(); }

int CSurface::bIsCreated() const { return Format() != kFormatNone; }

uint32_t CSurface::GetPixelBytes() const { return SurfacePixelBytes(Format(), CSize{width, height}); }

int CSurface::bCreate(int format, const CSize& size, const void* pixelSource, const uint16_t* paletteSource, int alpha,
                      const uint8_t* alphaSource, int clearAlpha) {
    // The old block goes before the new one is made, so a failure below leaves the surface empty,
    // and the source pointers must not point into this surface's own block.
    if (bIsCreated()) Free();
    if (format < kFormat24 || format > kFormat8 || size.w <= 0 || size.h <= 0) return 0;
    uint32_t pixelBytes = SurfacePixelBytes(format, size);
    if (pixelBytes == 0) return 0;
    // One block holds pixels, then the 256-word palette (8-bit only), then alpha, so freeing
    // `pixels` releases all three. An 8-bit surface of 5 x 3 with alpha has 15 pixel bytes padded
    // to 16, its palette at 16 and its alpha at 528, 784 bytes in all. Alpha is one byte per
    // palette index for 8-bit surfaces and one byte per pixel otherwise.
    size_t paletteOffset = PaddedPixelBytes(pixelBytes);
    size_t alphaOffset = paletteOffset + (format == kFormat8 ? 512 : 0);
    size_t alphaBytes = alpha ? (format == kFormat8 ? 256 : static_cast<size_t>(size.w) * size.h) : 0;
    auto* block = static_cast<uint8_t*>(std::malloc(alphaOffset + alphaBytes));
    if (!block) return 0;

    flags = static_cast<uint16_t>(flags & ~(kSurfaceAlpha | kSurfaceClearAlpha | kSurfaceDib));
    SetFormat(format);
    if (alpha) flags |= kSurfaceAlpha;
    if (alpha && clearAlpha) flags |= kSurfaceClearAlpha;
    width = size.w;
    height = size.h;
    pixels = block;
    palette = format == kFormat8 ? reinterpret_cast<uint16_t*>(block + paletteOffset) : nullptr;
    alphaPlane = alpha ? block + alphaOffset : nullptr;
    if (pixelSource) std::memcpy(pixels, pixelSource, pixelBytes);
    else std::memset(pixels, 0, pixelBytes);
    if (palette) {
        if (paletteSource) std::memcpy(palette, paletteSource, 512);
        else std::memset(palette, 0, 512);
    }
    if (alphaPlane) {
        if (alphaSource) std::memcpy(alphaPlane, alphaSource, alphaBytes);
        else std::memset(alphaPlane, 0, alphaBytes);
    }
    // Any earlier key value is lost here, so set the key after creating. 0x8000 uses bit 15, which
    // Rgb888To555 never sets.
    colourKey = format == kFormat8 ? 0 : 0x8000;
    SetDirty(1);
    return 1;
}

void* CSurface::bCreateDib(const CSize& size) {
    // Unlike bCreate, this refuses a surface that already exists instead of freeing it, so a
    // page's pixel pointer is not replaced behind its users.
    if (bIsCreated() || size.w <= 0 || size.h <= 0) return nullptr;
    uint32_t bytes = SurfacePixelBytes(kFormat555, size);
    if (bytes == 0) return nullptr;
    auto* bits = static_cast<uint8_t*>(std::calloc(bytes, 1));
    if (!bits) return nullptr;
    flags = static_cast<uint16_t>((flags & ~(kSurfaceAlpha | kSurfaceClearAlpha)) | kSurfaceDib);
    SetFormat(kFormat555);
    width = size.w;
    height = size.h;
    pixels = bits;
    // Both pointers name the same memory. The page flag makes Free release it through dibSection
    // only, so it is freed once.
    dibSection = bits;
    colourKey = 0x8000;
    return dibSection;
}

int CSurface::bRecreate(int format, const CSize& size, const void* pixelSource, const uint16_t* paletteSource,
                        const uint8_t* alphaSource) {
    bool wantAlpha = alphaSource != nullptr;
    // When format, size and presence of alpha all match, the block is reused: pointers into it
    // stay valid and the colour key is kept. On this path a null source leaves the old contents,
    // whereas bCreate would zero them.
    if (bIsCreated() && !IsDib() && Format() == format && width == size.w && height == size.h &&
        HasAlpha() == wantAlpha) {
        if (pixelSource) std::memcpy(pixels, pixelSource, GetPixelBytes());
        if (format == kFormat8 && palette && paletteSource) std::memcpy(palette, paletteSource, 512);
        if (alphaPlane && alphaSource)
            std::memcpy(alphaPlane, alphaSource, format == kFormat8 ? 256 : static_cast<size_t>(width) * height);
        SetDirty(1);
        return 1;
    }
    Free();
    return bCreate(format, size, pixelSource, paletteSource, wantAlpha, alphaSource, 0);
}

int CSurface::bResize(const CSize& size) {
    // The pixels are not carried over: the new block starts zeroed and the picture has to be drawn
    // again. An 8-bit surface keeps its palette and its alpha table, since neither depends on the
    // size.
    if (size.w == width && size.h == height) return 1;
    if (size.w <= 0 || size.h <= 0) return 0;
    // Page bitmaps keep their size; a surface without a block has nothing to carry.
    if (!bIsCreated() || IsDib()) return 0;
    int format = Format();
    uint32_t pixelBytes = SurfacePixelBytes(format, size);
    if (pixelBytes == 0) return 0;
    size_t paletteOffset = PaddedPixelBytes(pixelBytes);
    size_t alphaOffset = paletteOffset + (format == kFormat8 ? 512 : 0);
    size_t oldAlphaBytes = alphaPlane ? (format == kFormat8 ? 256 : static_cast<size_t>(width) * height) : 0;
    size_t alphaBytes = alphaPlane ? (format == kFormat8 ? 256 : static_cast<size_t>(size.w) * size.h) : 0;
    auto* block = static_cast<uint8_t*>(std::calloc(alphaOffset + alphaBytes, 1));
    // The old block is still untouched here, so running out of memory leaves the surface as it
    // was.
    if (!block) return 0;
    uint16_t* newPalette = format == kFormat8 ? reinterpret_cast<uint16_t*>(block + paletteOffset) : nullptr;
    uint8_t* newAlpha = alphaPlane ? block + alphaOffset : nullptr;
    if (newPalette && palette) std::memcpy(newPalette, palette, 512);
    if (newAlpha) std::memcpy(newAlpha, alphaPlane, std::min(oldAlphaBytes, alphaBytes));
    // Must come after the copies above, because the old palette and alpha plane lie inside this
    // block.
    std::free(pixels);
    pixels = block;
    palette = newPalette;
    alphaPlane = newAlpha;
    width = size.w;
    height = size.h;
    SetDirty(1);
    return 1;
}

void CSurface::CopyFrom(const CSurface& source) {
    // An empty source leaves this surface unchanged. The alpha plane is not copied and bCreate
    // resets the key value, so callers set those again. The source must be a different surface, as
    // bCreate frees this one before it copies.
    if (!source.bIsCreated() || !source.pixels) return;
    bCreate(source.Format(), CSize{source.width, source.height}, source.pixels, source.palette, 0, nullptr, 0);
}

int CSurface::CreateCopyOf(const CSurface* source) {
    if (!source || !source->bIsCreated() || !source->pixels) return 0;
    CopyFrom(*source);
    // bCreate frees first, so after a failed allocation the format is kFormatNone and this returns
    // 0 rather than reporting the old picture.
    return bIsCreated();
}

void CSurface::Free() {
    if (IsDib()) {
        std::free(dibSection);
        dibSection = nullptr;
        flags &= ~kSurfaceDib;
    } else {
        // `owner` tells which list holds the element; the test keeps Remove and the count from
        // running for a surface that is not listed.
        if (owner == &g_DirtySurfaces) {
            g_DirtySurfaces.Remove(this);
            --g_DirtySurfaces.count;
        }
        std::free(pixels);
    }
    // Palette and alpha plane pointed into the released block, so they are dropped with it. Width,
    // height and the colour key keep their old values; the format and the null `pixels` are what
    // mark the surface as empty.
    pixels = nullptr;
    palette = nullptr;
    alphaPlane = nullptr;
    SetFormat(kFormatNone);
    flags &= ~kSurfaceAlpha;
}

void CSurface::SetPixels(const void* source) {
    if (pixels) {
        // The source must hold GetPixelBytes() bytes in this surface's format with packed rows.
        // Null clears to 0, which is black in the colour formats and index 0 in the 8-bit one.
        if (source) std::memcpy(pixels, source, GetPixelBytes());
        else std::memset(pixels, 0, GetPixelBytes());
    }
    SetDirty(1);
}

void CSurface::SetPalette(const uint16_t* source) {
    if (palette) {
        if (source) std::memcpy(palette, source, 512);
        else std::memset(palette, 0, 512);
    }
    SetDirty(1);
}

void CSurface::SetAlphaPlane(const uint8_t* source) {
    if (alphaPlane) {
        // The same size rule as in bCreate: a table over the 256 palette indices for 8-bit
        // surfaces, otherwise a byte for each pixel.
        size_t n = Format() == kFormat8 ? 256 : static_cast<size_t>(width) * height;
        if (source) std::memcpy(alphaPlane, source, n);
        else std::memset(alphaPlane, 0, n);
    }
    SetDirty(1);
}

// ------------------------------------------------------------- pixel access

uint8_t CSurface::GetPixelIndex(const CPoint& p) const {
    if (Format() != kFormat8 || !Contains(p.x, p.y)) return 0;
    return Row8(p.y)[p.x];
}

uint16_t CSurface::GetPixel16(const CPoint& p) const {
    if (!Contains(p.x, p.y)) return 0;
    switch (Format()) {
    case kFormat555: return Row16(p.y)[p.x];
    // Goes through the palette, so callers get an RGB555 colour whatever the format; GetPixelIndex
    // gives the raw index.
    case kFormat8: return palette ? palette[Row8(p.y)[p.x]] : 0;
    // A 24-bit pixel reads each of its red, green and blue bytes into its own
    // field, so a coloured pixel stays that colour instead of turning grey.
    case kFormat24: return Pixel24To555(Row8(p.y) + 3 * static_cast<ptrdiff_t>(p.x));
    default: return 0;
    }
}

int CSurface::bIsKeyPixel(const CPoint& p) const {
    if (!HasKey() || !Contains(p.x, p.y)) return 0;
    switch (Format()) {
    case kFormat555: return Row16(p.y)[p.x] == colourKey;
    // An 8-bit key is an index, not a colour: two indices with the same palette colour do not both
    // match. A 24-bit surface answers 0 here even when it is keyed.
    case kFormat8: return Row8(p.y)[p.x] == colourKey;
    default: return 0;
    }
}

int CSurface::bIsAlphaZeroAt(const CPoint& p) const {
    if (!HasAlpha() || !Contains(p.x, p.y)) return 0;
    switch (Format()) {
    case kFormat555: return alphaPlane[static_cast<size_t>(p.y) * width + p.x] == 0;
    // The pixel is the index into the alpha table, so pixels of the same index share one answer.
    case kFormat8: return alphaPlane[Row8(p.y)[p.x]] == 0;
    default: return 0;
    }
}

void CSurface::SetPixel(int x, int y, uint16_t colour) {
    // Points outside are ignored, so callers need not clip. On an 8-bit surface the low byte of
    // `colour` is the palette index.
    if (Contains(x, y)) {
        switch (Format()) {
        case kFormat555: Row16(y)[x] = colour; break;
        case kFormat8: Row8(y)[x] = static_cast<uint8_t>(colour); break;
        case kFormat24: Widen555(colour, Row8(y) + 3 * static_cast<ptrdiff_t>(x)); break;
        default: break;
        }
    }
    SetDirty(1);
}

// --------------------------------------------------------------- colour keys

void CSurface::SetColourKey8(uint8_t index) {
    // A surface of another format ignores the key but is still marked dirty.
    if (Format() == kFormat8) {
        colourKey = index;
        flags |= kSurfaceKeyed;
    }
    SetDirty(1);
}

void CSurface::SetColourKey16(uint16_t colour) {
    if (Format() == kFormat555) {
        colourKey = colour;
        flags |= kSurfaceKeyed;
    }
    SetDirty(1);
}

void CSurface::SetColourKeyRgb(uint32_t rgb) {
    if (Format() == kFormat24) {
        // Kept in the byte order in which BlendRect reads a 24-bit pixel, so the two compare
        // directly. An RGB555 surface needs the narrowed word instead: 0xFF00FF becomes 0x7C1F. An
        // 8-bit surface ignores the call, since its key is an index.
        colourKey = rgb & 0xFFFFFF;
        flags |= kSurfaceKeyed;
    } else if (Format() == kFormat555) {
        colourKey = Rgb888To555(rgb);
        flags |= kSurfaceKeyed;
    }
    SetDirty(1);
}

void CSurface::SetColourKeyFromPixel(const CPoint* p) {
    // Null means the top left pixel, which suits pictures whose corner shows the background.
    // 24-bit surfaces do not take a key this way.
    CPoint at = p ? *p : CPoint{0, 0};
    if (Contains(at.x, at.y)) {
        if (Format() == kFormat8) {
            colourKey = Row8(at.y)[at.x];
            flags |= kSurfaceKeyed;
        } else if (Format() == kFormat555) {
            colourKey = Row16(at.y)[at.x];
            flags |= kSurfaceKeyed;
        }
    }
    SetDirty(1);
}

void CSurface::ClearColourKey() {
    colourKey = 0;
    // The flag decides whether a key counts, not the value: 0 is also a valid key, as index 0 or
    // black.
    flags &= ~kSurfaceKeyed;
    SetDirty(1);
}

// ----------------------------------------------------------- fills and shapes

CRect CSurface::CutRect(const CRect* rect) const { return IntersectRects(rect ? *rect : GetBounds(), GetBounds()); }

void CSurface::FillRect(const CRect* rect, uint16_t colour) {
    CRect r = CutRect(rect);
    if (pixels && r.w > 0 && r.h > 0) {
        switch (Format()) {
        case kFormat555:
            for (int y = r.y; y < r.y + r.h; ++y) std::fill_n(Row16(y) + r.x, r.w, colour);
            break;
        case kFormat8:
            // For 8-bit surfaces `colour` is a palette index in its low byte, not an RGB555 word.
            for (int y = r.y; y < r.y + r.h; ++y) std::memset(Row8(y) + r.x, colour & 0xFF, r.w);
            break;
        case kFormat24: {
            uint8_t rgb[3];
            Widen555(colour, rgb);
            for (int y = r.y; y < r.y + r.h; ++y)
                for (uint8_t* p = Row8(y) + 3 * static_cast<ptrdiff_t>(r.x);
                     p < Row8(y) + 3 * static_cast<ptrdiff_t>(r.x + r.w); p += 3)
                    std::memcpy(p, rgb, 3);
            break;
        }
        default: break;
        }
    }
    SetDirty(1);
}

void CSurface::Clear(const CRect* rect) {
    // Clearing means filling with the key colour, so that keyed copies skip the area. Without a
    // key there is no such colour, and the surface is neither changed nor marked dirty.
    if (!HasKey()) return;
    CRect r = CutRect(rect);
    if (pixels && r.w > 0 && r.h > 0) {
        // A 24-bit key does not fit FillRect's 16-bit colour, and the bytes must equal the key
        // exactly to count as key pixels, so they are written directly.
        if (Format() == kFormat24) {
            uint8_t rgb[3] = {static_cast<uint8_t>(colourKey), static_cast<uint8_t>(colourKey >> 8),
                              static_cast<uint8_t>(colourKey >> 16)};
            for (int y = r.y; y < r.y + r.h; ++y)
                for (uint8_t* p = Row8(y) + 3 * static_cast<ptrdiff_t>(r.x);
                     p < Row8(y) + 3 * static_cast<ptrdiff_t>(r.x + r.w); p += 3)
                    std::memcpy(p, rgb, 3);
        } else {
            FillRect(&r, static_cast<uint16_t>(colourKey));
        }
    }
    if (flags & kSurfaceClearAlpha) FillAlpha(&r, 0);
    SetDirty(1);
}

void CSurface::FillAlpha(const CRect* rect, uint8_t value) {
    if (HasAlpha()) {
        if (Format() == kFormat8) {
            // The rect has no meaning here: alpha belongs to palette indices, so the whole table
            // is set and every pixel of the surface is affected.
            std::memset(alphaPlane, value, 256);
        } else if (Format() == kFormat555) {
            CRect r = CutRect(rect);
            for (int y = r.y; y < r.y + r.h; ++y)
                std::memset(alphaPlane + static_cast<size_t>(y) * width + r.x, value, r.w);
        }
    }
    SetDirty(1);
}

void CSurface::BlendRect(const CRect* rect, uint16_t colour, uint8_t level) {
    // Palette indices cannot be mixed like colours, so 8-bit surfaces are left alone.
    if (Format() == kFormat8) return;
    CRect r = CutRect(rect);
    uint32_t a = OpacityWeight(level);
    if (pixels && r.w > 0 && r.h > 0) {
        if (Format() == kFormat555) {
            for (int y = r.y; y < r.y + r.h; ++y) {
                uint16_t* p = Row16(y) + r.x;
                for (int x = 0; x < r.w; ++x)
                    if (!HasKey() || p[x] != colourKey) p[x] = Blend555(p[x], colour, a);
            }
        } else if (Format() == kFormat24) {
            uint8_t c[3];
            Widen555(colour, c);
            for (int y = r.y; y < r.y + r.h; ++y)
                for (uint8_t* p = Row8(y) + 3 * static_cast<ptrdiff_t>(r.x);
                     p < Row8(y) + 3 * static_cast<ptrdiff_t>(r.x + r.w); p += 3) {
                    // Assembled red lowest, as SetColourKeyRgb stores it. Key pixels are skipped
                    // in both formats, because tinting them would make transparent areas visible.
                    uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
                    if (HasKey() && v == colourKey) continue;
                    for (int k = 0; k < 3; ++k) p[k] = BlendByte(p[k], c[k], a);
                }
        }
    }
    SetDirty(1);
}

void CSurface::FrameRect(const CRect* rect, uint16_t colour, int t) {
    if (Format() == kFormat8) {
        SetDirty(1);
        return;
    }
    CRect r = rect ? *rect : GetBounds();
    // The bands lie inside the rect and overlap at the corners, which is harmless for a solid
    // fill. Rect (10, 10, 100, 50) with t = 2 gives rows at y = 10 and 58 and columns at x = 10
    // and 108. The rect is not cut beforehand: otherwise a side outside the surface would be drawn
    // along the surface's edge.
    CRect bands[4] = {CRect(r.x, r.y, r.w, t), CRect(r.x, r.y + r.h - t, r.w, t), CRect(r.x, r.y, t, r.h),
                      CRect(r.x + r.w - t, r.y, t, r.h)};
    for (const CRect& b : bands) FillRect(&b, colour);
}

void CSurface::FillDithered(const CRect* rect, uint16_t colour, uint8_t pattern) {
    CRect r = CutRect(rect);
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
            // The low four bits of `pattern` stand for the cells of a 2 x 2 tile: bits 0 and 1 for
            // even and odd x on odd rows, bits 2 and 3 the same on even rows. Pattern 6 sets bits
            // 1 and 2 and gives a checkerboard. Parity comes from surface coordinates, so
            // neighbouring fills join without a seam.
            int bit = (x % 2) + ((y % 2) == 0 ? 2 : 0);
            if (pattern & (1 << bit)) SetPixel(x, y, colour);
        }
    SetDirty(1);
}

namespace {

// Sets one pixel of a surface in its own format: RGB555 words, the 8-bit
// index (the low byte), 24-bit widened.
void PutColour(CSurface& s, int x, int y, uint16_t colour) {
    // Does the work of SetPixel without marking the surface dirty, so the shape loops can mark it
    // once at the end.
    if (!s.Contains(x, y)) return;
    switch (s.Format()) {
    case kFormat555: s.Row16(y)[x] = colour; break;
    case kFormat8: s.Row8(y)[x] = static_cast<uint8_t>(colour); break;
    case kFormat24: Widen555(colour, s.Row8(y) + 3 * static_cast<ptrdiff_t>(x)); break;
    default: break;
    }
}

}  // namespace

void CSurface::DrawLineXY(int x1, int y1, int x2, int y2, uint16_t colour, int penWidth) {
    if (pixels) {
        if (penWidth <= 1) {
            // A one-pixel line, the end point left out as the platform draws it.
            int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
            int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
            // Integer line stepping: `err` holds the drift from the true line and decides whether
            // x, y or both advance. From (0, 0) to (3, 1) it starts at 2 and paints (0, 0), (1, 0)
            // and (2, 1). Equal end points paint nothing.
            int err = dx + dy, x = x1, y = y1;
            while (x != x2 || y != y2) {
                PutColour(*this, x, y, colour);
                int e2 = 2 * err;
                if (e2 >= dy) {
                    err += dy;
                    x += sx;
                }
                if (e2 <= dx) {
                    err += dx;
                    y += sy;
                }
            }
        } else {
            // A wide pen: every pixel within half the width of the segment (round ends).
            double half = penWidth / 2.0;
            // The box only limits the scan; the extra pixel covers the half lost when an odd width
            // is halved.
            int pad = penWidth / 2 + 1;
            CRect box(std::min(x1, x2) - pad, std::min(y1, y2) - pad, std::abs(x2 - x1) + 2 * pad + 1,
                      std::abs(y2 - y1) + 2 * pad + 1);
            CRect r = CutRect(&box);
            double vx = x2 - x1, vy = y2 - y1, len2 = vx * vx + vy * vy;
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x) {
                    double px = x + 0.5 - (x1 + 0.5), py = y + 0.5 - (y1 + 0.5);
                    // `t` is the nearest place on the segment, held to 0..1 so that the distance
                    // beyond an end is taken from the end point; this rounds the ends. With equal
                    // end points it stays 0, which avoids dividing by zero and draws a disc. For
                    // (0, 0) to (10, 0) and width 3, pixel (11, 1) has squared distance 2, within
                    // 2.25, and is painted.
                    double t = len2 > 0 ? std::clamp((px * vx + py * vy) / len2, 0.0, 1.0) : 0.0;
                    double ex = px - t * vx, ey = py - t * vy;
                    if (ex * ex + ey * ey <= half * half) PutColour(*this, x, y, colour);
                }
        }
    }
    SetDirty(1);
}

void CSurface::DrawLine(const CPoint& from, const CPoint& to, uint16_t colour, int penWidth) {
    DrawLineXY(from.x, from.y, to.x, to.y, colour, penWidth);
}

void CSurface::DrawPie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2, uint16_t colour) {
    if (left >= width && top >= height) return;
    if (pixels && right > left && bottom > top) {
        // The box's right and bottom edges are exclusive; the pie runs
        // counter-clockwise (as seen on the screen) from the radial through
        // (x1, y1) to the radial through (x2, y2).
        double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
        double rx = (right - left) / 2.0, ry = (bottom - top) / 2.0;
        // Screen y grows downwards, so it is negated to make growing angles run counter-clockwise
        // on the screen. The two points only give directions and need not lie on the ellipse.
        double a1 = std::atan2(-(y1 - cy), x1 - cx), a2 = std::atan2(-(y2 - cy), x2 - cx);
        // Brought above 0 by whole turns, so equal radials draw the full ellipse. From straight up
        // (90 degrees) to the right (0) the difference is -90 and the span becomes 270.
        double span = a2 - a1;
        while (span <= 0) span += 2 * M_PI;
        CRect box(left, top, right - left, bottom - top);
        CRect r = CutRect(&box);
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) {
                double px = x + 0.5 - cx, py = y + 0.5 - cy;
                if ((px * px) / (rx * rx) + (py * py) / (ry * ry) > 1.0) continue;
                // Measured onward from the first radial, so one comparison with the span works
                // even where the pie crosses the angle at which atan2 jumps.
                double a = std::atan2(-py, px) - a1;
                while (a < 0) a += 2 * M_PI;
                if (a <= span) PutColour(*this, x, y, colour);
            }
    }
    SetDirty(1);
}

// -------------------------------------------------------------------- copies

void CSurface::Blit(const CSurface* source, const CRect* dest, const CRect* sourceRect, uint8_t opacity) {
    if (!source) return;
    CRect d = dest ? *dest : GetBounds();
    CRect s = sourceRect ? *sourceRect : source->GetBounds();
    // A null dest is the surface's own bounds and needs no clipping. When nothing is left, the
    // surface is not marked dirty.
    if (dest && !ClipToBounds(d, s, GetBounds())) return;
    if (opacity == 255) BlitKeyedCopy(this, d, source, s, true);
    else BlitBlendCopy(this, d, source, s, opacity);
    SetDirty(1);
}

void CSurface::BlitRect(const CSurface* source, const CRect& dest, const CRect& sourceRect, uint8_t opacity) {
    if (!source) return;
    // Works on copies, because ClipToBounds changes both rects and the caller's are const.
    CRect d = dest, s = sourceRect;
    if (!ClipToBounds(d, s, GetBounds())) return;
    if (opacity == 255) BlitKeyedCopy(this, d, source, s, true);
    else BlitBlendCopy(this, d, source, s, opacity);
    SetDirty(1);
}

void CSurface::BlitWithAlpha(const CSurface* source, const CRect* dest, const CRect* sourceRect, uint8_t opacity) {
    if (!source) return;
    // Without an alpha plane in the source, the colour key and the opacity decide alone.
    if (!source->HasAlpha()) {
        Blit(source, dest, sourceRect, opacity);
        return;
    }
    CRect d = dest ? *dest : GetBounds();
    CRect s = sourceRect ? *sourceRect : source->GetBounds();
    if (dest && !ClipToBounds(d, s, GetBounds())) return;
    BlitAlpha(this, d, source, s, opacity);
    SetDirty(1);
}

namespace {

// 8-bit pixels into an RGB555 surface of the same cut size.
void CopyFromPaletted8(CSurface& dst, const CRect& d, const CSurface& src, const CRect& s) {
    // Both rects must already be cut and of equal size, because one x and y step through both.
    if (!dst.pixels || !src.pixels || !src.palette) return;
    bool key = src.HasKey();
    for (int y = 0; y < d.h; ++y) {
        const uint8_t* in = src.Row8(s.y + y) + s.x;
        uint16_t* out = dst.Row16(d.y + y) + d.x;
        uint8_t* alpha = dst.HasAlpha() ? dst.alphaPlane + static_cast<size_t>(d.y + y) * dst.width + d.x : nullptr;
        for (int x = 0; x < d.w; ++x) {
            bool isKey = key && in[x] == src.colourKey;
            if (!isKey) out[x] = src.palette[in[x]];
            if (alpha) {
                // A source with alpha writes its value even for key pixels, whose colour stays. A
                // source without alpha makes the drawn pixels opaque and leaves the target's alpha
                // under key pixels.
                if (src.HasAlpha()) alpha[x] = src.alphaPlane[in[x]];
                else if (!isKey) alpha[x] = 255;
            }
        }
    }
}

}  // namespace

void CSurface::Draw(const CSurface* source, const CRect* dest, const CRect* sourceRect, int useAlpha) {
    if (!source) return;
    if (useAlpha) {
        BlitWithAlpha(source, dest, sourceRect, 255);
        return;
    }
    // With no alpha plane on either side a plain keyed copy is enough. Past this point an 8-bit
    // source going into RGB555 takes its own path, which keeps the target's alpha plane in step
    // with the new pixels; other pairs fall back to Blit.
    if (!HasAlpha() && !source->HasAlpha()) {
        Blit(source, dest, sourceRect, 255);
        return;
    }
    if (source->Format() == kFormat8 && Format() == kFormat555) {
        CRect d = dest ? *dest : GetBounds();
        CRect s = sourceRect ? *sourceRect : source->GetBounds();
        if (dest && !ClipToBounds(d, s, GetBounds())) return;
        // This path does not scale: rects of different sizes copy nothing.
        if (d.w == s.w && d.h == s.h && CutBlitRects(*this, d, *source, s)) CopyFromPaletted8(*this, d, *source, s);
        SetDirty(1);
        return;
    }
    Blit(source, dest, sourceRect, 255);
}

void CSurface::CopyAlphaFromPaletted(const CSurface* source, const CRect* dest, const CRect* sourceRect) {
    if (!source || !HasAlpha() || !source->HasAlpha() || source->Format() != kFormat8 || Format() != kFormat555 ||
        !source->palette)
        return;
    CRect d = dest ? *dest : GetBounds();
    CRect s = sourceRect ? *sourceRect : source->GetBounds();
    if (dest && !ClipToBounds(d, s, GetBounds())) return;
    if (!CutBlitRects(*this, d, *source, s)) return;
    for (int y = 0; y < d.h; ++y) {
        const uint8_t* in = source->Row8(s.y + y) + s.x;
        uint16_t* out = Row16(d.y + y) + d.x;
        uint8_t* alpha = alphaPlane + static_cast<size_t>(d.y + y) * width + d.x;
        for (int x = 0; x < d.w; ++x) {
            uint8_t a = source->alphaPlane[in[x]];
            // Fully transparent pixels leave the target's colour and alpha alone. Others replace
            // both without blending, so a source alpha of 128 is stored as 128 for a later alpha
            // blit. The colour key plays no part.
            if (a == 0) continue;
            out[x] = source->palette[in[x]];
            alpha[x] = a;
        }
    }
    SetDirty(1);
}

void CSurface::TileFrom(const CSurface* source, const CRect* dest, const CRect* sourceRect, int useAlpha) {
    if (!source) return;
    CRect d = dest ? *dest : GetBounds();
    CRect s = sourceRect ? *sourceRect : source->GetBounds();
    // An empty tile would never advance the loops below.
    if (s.w <= 0 || s.h <= 0) return;
    for (int y = d.y; y < d.y + d.h; y += s.h)
        for (int x = d.x; x < d.x + d.w;) {
            // Tiles start at the corner of `d`, and the last column and row are cut to fit. A tile
            // 32 wide over a width of 100 is drawn at 0, 32, 64 and 96, the last one 4 wide.
            CRect cut = IntersectRects(CRect(x, y, s.w, s.h), d);
            if (cut.w <= 0 || cut.h <= 0) break;
            CRect part(s.x + cut.x - x, s.y + cut.y - y, cut.w, cut.h);
            Draw(source, &cut, &part, useAlpha);
            x += cut.w;
        }
    SetDirty(1);
}

// ----------------------------------------------------------------- mirroring

void CSurface::FlipVertical() {
    if (pixels) {
        size_t rowBytes = static_cast<size_t>(width) * BytesPerPixel();
        // Rows are swapped from both ends inwards, so the middle row of an odd height stays in
        // place and no second buffer is needed.
        for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(Row8(top), Row8(top) + rowBytes, Row8(bottom));
    }
    SetDirty(1);
}

void CSurface::FlipHorizontal() {
    if (pixels) {
        // Swaps whole pixels rather than single bytes, which would reverse the byte order within
        // each pixel.
        int bpp = BytesPerPixel();
        for (int y = 0; y < height; ++y) {
            uint8_t* row = Row8(y);
            for (int l = 0, r = width - 1; l < r; ++l, --r)
                std::swap_ranges(row + static_cast<ptrdiff_t>(l) * bpp, row + static_cast<ptrdiff_t>(l + 1) * bpp,
                                 row + static_cast<ptrdiff_t>(r) * bpp);
        }
    }
    SetDirty(1);
}

// --------------------------------------------------------------- dirty state

void CSurface::SetDirty(int flag) {
    if (!flag) {
        // The surface stays on the list if it is there; only the flag goes. The owner test below
        // then keeps a later change from linking it twice.
        flags &= ~kSurfaceDirty;
        return;
    }
    // Pages only carry the flag and are never linked. For an ordinary surface a set flag is taken
    // to mean that it has been listed already.
    if (bIsDirty() || IsDib()) {
        flags |= kSurfaceDirty;
        return;
    }
    flags |= kSurfaceDirty;
    // Linking an element that is already in the list would break its links and make the count too
    // high.
    if (owner != &g_DirtySurfaces) {
        g_DirtySurfaces.PushFront(this);
        ++g_DirtySurfaces.count;
    }
}
