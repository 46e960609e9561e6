// The bitmap font "TW\F_FONTT.qzr": anti-aliased glyphs of every Big5
// character in three sizes, read whole into a fixed buffer at start-up.
#pragma once

#include "engine/font_layout.h"
#include "engine/geometry.h"

#include <cstddef>
#include <cstdint>

// The font file, below the program folder.
constexpr const char* FONT_FILE = "TW\\F_FONTT.qzr";

// The font's drawing context: the text state the printers set while they
// print (text colour, transparent background).
struct CFontDc {
    uint32_t textColour = 0;
    int backgroundMode = 0;  // 1 transparent, 2 opaque
};

class CFont {
public:
    CFont() = default;
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;
    ~CFont();

    // Reads the font file of the program folder (a missing or short file
    // leaves the rest of the buffer zero), creates the context and selects
    // size 16.
    void Load();
    // What is wrong with the font file of the program folder, as the player
    // is told it (UTF-8): missing, not a file that opens (a folder, one the
    // player may not read) or shorter than the font; null when it is whole.
    static const char* FileFault();
    // The same from font bytes in memory (a short block leaves the rest zero).
    void UseData(const uint8_t* data, size_t bytes);
    // Selects the size by height: 24 and 12 choose those sizes, any other 16.
    void SetGlyphSize(const CSize& size);
    // The glyph of a character: `code` holds the first byte in bits 0..7 and
    // the second in bits 8..15. A non-lead first byte gives its half-width
    // glyph (one cell); a lead byte the full-width glyph of the pair (two
    // cells), glyph 216 when the table lacks it.
    const uint8_t* GetGlyph(uint32_t code, int* cells) const;
    void Release();

    // Full-width glyph index of a Big5 code (lead byte high), -1 when missing.
    int FindCode(uint16_t big5) const;
    int SizeIndex() const { return sizeIndex; }
    const uint8_t* Data() const;

    CFontDc* dc = nullptr;
    CSize glyphSize;
    void* bitmap = nullptr;
    uint32_t reserved = 0;
    void* previousObject = nullptr;
    uint32_t charCount = 0;
    const uint8_t* codeTable = nullptr;
    const uint8_t* fullArea = nullptr;
    const uint8_t* halfArea = nullptr;
    int sizeIndex = 1;

private:
    void Prepare();
    CFontDc dcStorage;
};

// Coverage (glyph nibble 0..15) to blend level.
extern const uint8_t kGlyphLevels[16];
