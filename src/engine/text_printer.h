// The text printer: prints Big5 text onto a surface from the bitmap font,
// inside a print rectangle, with wrapping, vertical writing, colour escapes
// (ESC 'C' digit) and optional outline, shadow and bold strokes.
#pragma once

#include "engine/format.h"
#include "engine/geometry.h"

#include <cstddef>
#include <cstdint>

class CFont;
class CSurface;
struct CFontDc;

// The colours of the escape ESC 'C' '0'..'7'.
extern const uint16_t kEscapeColours[8];

class CTextPrinterBase {
public:
    CTextPrinterBase() = default;
    CTextPrinterBase(const CTextPrinterBase&) = delete;
    CTextPrinterBase& operator=(const CTextPrinterBase&) = delete;

    // The slots in their order; the destructor is the last.
    virtual int bHasDc() = 0;                                          // 0
    virtual void Reserved() {}                                         // 1
    virtual void DrawGlyph(const CPoint& pos, const char* bytes) = 0;  // 2
    virtual void SetColour(uint16_t colour) = 0;                       // 3
    virtual CSize GetGlyphSize() = 0;                                  // 4
    virtual CSize GetCellSize() = 0;                                   // 5
    virtual void BeginDc() {}                                          // 6
    virtual void EndDc() {}                                            // 7
    virtual ~CTextPrinterBase() = default;                             // 8

    CRect rect;
    uint32_t wrap = 1;
    uint32_t vertical = 0;
    int32_t spacingX = 0, spacingY = 0;
    CPoint cursor;
    int32_t indent = 0;
    CSurface* target = nullptr;
    CFontDc* dc = nullptr;
    uint16_t colour = 0, outlineColour = 0, shadowColour = 0;
    int32_t dcDepth = 0;
    int savedBackgroundMode = 0;
    uint32_t savedTextColour = 0;
    CSize glyphSize;
    CSize cellSize;
    uint32_t outline = 0, bold = 0, shadow = 0;
    int32_t glyphPitch = 4;
};

class CTextPrinter : public CTextPrinterBase {
public:
    CTextPrinter();
    explicit CTextPrinter(CSurface* surface);

    int bHasDc() override;
    void DrawGlyph(const CPoint& pos, const char* bytes) override;
    void SetColour(uint16_t value) override;
    CSize GetGlyphSize() override;
    CSize GetCellSize() override;
    void BeginDc() override;
    void EndDc() override;

    void SetSurface(CSurface* surface);
    void FitToSurface();
    void SetRect(int x, int y, int w, int h);
    // Selects the size in the shared font (24, 16 or 12 high).
    void SetGlyphSize(const CSize& size);
    void SetColourIndex(uint8_t index);

    // Each returns where printing stopped: the end of the text, or the first
    // character not printed.
    const char* Print(const char* text);
    const char* PrintAtXY(int x, int y, const char* text);
    const char* PrintCentred(const char* text);
    void NewLine();

    // Formatted printing (FormatString) at the cursor, or at x, y of the rect.
    template <typename... A>
    const char* Printf(const char* format, const A&... args) {
        const FormatArg list[sizeof...(A) + 1] = {FormatArg(args)...};
        return VPrintf(0, format, list, sizeof...(A));
    }
    template <typename... A>
    const char* PrintfAt(int x, int y, const char* format, const A&... args) {
        cursor = CPoint{rect.x + x, rect.y + y};
        return Printf(format, args...);
    }
    // Formats into the shared 1,024-byte buffer, or a heap buffer of
    // `bufferSize` bytes when that is larger, and prints at the cursor.
    const char* VPrintf(size_t bufferSize, const char* format, const FormatArg* args, size_t count);
    // Alignment 0 starts at x, 1 ends at x, 2 centres on x (relative to the
    // rect); any other value prints at the cursor.
    template <typename... A>
    const char* PrintfAligned(int alignment, int x, int y, const char* format, const A&... args) {
        const FormatArg list[sizeof...(A) + 1] = {FormatArg(args)...};
        return VPrintfAligned(alignment, x, y, format, list, sizeof...(A));
    }
    const char* VPrintfAligned(int alignment, int x, int y, const char* format, const FormatArg* args, size_t count);

    // When not empty, no glyph pixel lands outside it (in target pixels);
    // where the glyphs start is still the print rectangle's business.
    CRect clip;

private:
    CFont* Font() const;
    // The target's bounds, cut to the clip when there is one.
    CRect DrawBounds() const;
    void Stroke(const uint8_t* glyph, int gw, int gh, int x, int y, uint16_t c, bool blend);
    void MaskPass(const uint8_t* glyph, int gw, int gh, int x, int y, const CPoint* offsets, int count, uint16_t c,
                  bool blendEach);
};

// The box a text needs: lines x (cell h + spacing y) by the longest line x
// (cell w + spacing x), each less one spacing with `trim`; {0, 0} for null.
CSize MeasureTextBox(const char* text, const CSize& cell, const CSize& spacing, int trim, uint32_t wrapWidth);
