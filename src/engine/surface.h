// Surfaces: pictures in memory (24-bit, RGB555 or 8-bit paletted), with an
// optional colour key and alpha plane; the screen pages are surfaces whose
// pixels belong to a page bitmap.
//
// Colours are RGB555 words (0x7C00 red, 0x3E0 green, 0x1F blue). A 24-bit
// colour value has red in bits 0..7, green in 8..15 and blue in 16..23;
// 24-bit pixels are stored as the bytes red, green, blue.
#pragma once

#include "engine/geometry.h"
#include "engine/list.h"

#include <cstddef>
#include <cstdint>

enum SurfaceFlag : uint16_t {
    kSurfaceDib = 0x0001,         // pixels belong to a page bitmap
    kSurfaceKeyed = 0x0002,       // the colour key counts
    kSurfaceDirty = 0x0004,       // changed since the last compose
    kSurfaceFormatMask = 0x0030,  // SurfaceFormat << 4
    kSurfaceAlpha = 0x0040,       // has an alpha plane
    kSurfaceClearAlpha = 0x0080,  // Clear also clears the alpha plane; glyphs drawn into the alpha plane
    kSurfaceAdditive = 0x0100,    // alpha blits from it add their light
};

enum SurfaceFormat : int {
    kFormat24 = 0,
    kFormat555 = 1,
    kFormat8 = 2,
    kFormatNone = 3,
};

// Red, green and blue of a 24-bit colour value each cut to 5 bits.
uint16_t Rgb888To555(uint32_t rgb);
// width x height x bytes per pixel; 0 for kFormatNone.
uint32_t SurfacePixelBytes(int format, const CSize& size);

class CSurface : public CListElement {
public:
    CSurface();
    ~CSurface() override;
    virtual int bIsCreated() const;

    // ----- storage
    int bCreate(int format, const CSize& size, const void* pixelSource, const uint16_t* paletteSource, int alpha,
                const uint8_t* alphaSource, int clearAlpha);
    // A page: RGB555 pixels owned by a page bitmap. Null when the surface is
    // already created or the memory cannot be had.
    void* bCreateDib(const CSize& size);
    int bRecreate(int format, const CSize& size, const void* pixelSource, const uint16_t* paletteSource,
                  const uint8_t* alphaSource);
    int bResize(const CSize& size);
    void CopyFrom(const CSurface& source);
    // This surface made again as a copy of the source (format, size, pixels
    // and palette) when the source is valid; 1 when copied.
    int CreateCopyOf(const CSurface* source);
    void Free();
    void SetPixels(const void* source);
    void SetPalette(const uint16_t* source);
    void SetAlphaPlane(const uint8_t* source);

    // ----- pixel access (points outside the surface read as 0)
    CRect GetBounds() const { return CRect(0, 0, width, height); }
    uint32_t GetPixelBytes() const;
    uint8_t GetPixelIndex(const CPoint& p) const;
    uint16_t GetPixel16(const CPoint& p) const;
    int bIsKeyPixel(const CPoint& p) const;
    int bIsAlphaZeroAt(const CPoint& p) const;
    void SetPixel(int x, int y, uint16_t colour);

    // ----- colour keys
    void SetColourKey8(uint8_t index);
    void SetColourKey16(uint16_t colour);
    void SetColourKeyRgb(uint32_t rgb);
    void SetColourKeyFromPixel(const CPoint* p);
    void ClearColourKey();

    // ----- fills and shapes (null rect = the whole surface)
    void FillRect(const CRect* rect, uint16_t colour);
    void Clear(const CRect* rect);
    void FillAlpha(const CRect* rect, uint8_t value);
    void BlendRect(const CRect* rect, uint16_t colour, uint8_t level);
    void FrameRect(const CRect* rect, uint16_t colour, int thickness);
    void FillDithered(const CRect* rect, uint16_t colour, uint8_t pattern);
    void DrawLineXY(int x1, int y1, int x2, int y2, uint16_t colour, int penWidth);
    void DrawLine(const CPoint& from, const CPoint& to, uint16_t colour, int penWidth);
    void DrawPie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2, uint16_t colour);

    // ----- copies (source and destination rects are both cut to their surfaces)
    void Blit(const CSurface* source, const CRect* dest, const CRect* sourceRect, uint8_t opacity);
    void BlitRect(const CSurface* source, const CRect& dest, const CRect& sourceRect, uint8_t opacity);
    void BlitWithAlpha(const CSurface* source, const CRect* dest, const CRect* sourceRect, uint8_t opacity);
    void Draw(const CSurface* source, const CRect* dest, const CRect* sourceRect, int useAlpha);
    void CopyAlphaFromPaletted(const CSurface* source, const CRect* dest, const CRect* sourceRect);
    void TileFrom(const CSurface* source, const CRect* dest, const CRect* sourceRect, int useAlpha);

    // ----- mirroring
    void FlipVertical();
    void FlipHorizontal();

    // ----- dirty state
    void SetDirty(int flag);
    int bIsDirty() const { return (flags & kSurfaceDirty) != 0; }

    // ----- helpers
    int Format() const { return (flags & kSurfaceFormatMask) >> 4; }
    int BytesPerPixel() const { return Format() == kFormatNone ? 0 : 3 - Format(); }
    bool HasKey() const { return (flags & kSurfaceKeyed) != 0; }
    bool HasAlpha() const { return (flags & kSurfaceAlpha) != 0 && alphaPlane != nullptr; }
    bool IsDib() const { return (flags & kSurfaceDib) != 0; }
    bool Contains(int x, int y) const { return pixels && x >= 0 && y >= 0 && x < width && y < height; }
    uint16_t* Row16(int y) const { return reinterpret_cast<uint16_t*>(pixels) + static_cast<size_t>(y) * width; }
    uint8_t* Row8(int y) const { return pixels + static_cast<size_t>(y) * width * BytesPerPixel(); }

    uint16_t flags = kFormatNone << 4;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t* pixels = nullptr;
    uint16_t* palette = nullptr;
    uint8_t* alphaPlane = nullptr;
    uint32_t colourKey = 0;
    void* dibSection = nullptr;

private:
    void SetFormat(int format) { flags = static_cast<uint16_t>((flags & ~kSurfaceFormatMask) | (format << 4)); }
    CRect CutRect(const CRect* rect) const;
};

// The surfaces changed since the screen was last composed (page surfaces are
// never listed).
struct CDirtySurfaceList : CList {
    int32_t count = 0;
};
extern CDirtySurfaceList g_DirtySurfaces;

// Clears the dirty flag of every listed surface and empties the list.
void ClearDirtySurfaces();

// Cuts `dest` to `bounds`; when that changes it, `source` moves by the same
// amount and takes the cut size. False when nothing is left.
bool ClipToBounds(CRect& dest, CRect& source, const CRect& bounds);
