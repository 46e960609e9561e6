// Writer of the bitmap font "TW\F_FONTT.qzr": a builder for the file layout
// (tests build fixtures with it) and a renderer that fills it from a
// TrueType font through FreeType.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// The Traditional Chinese Ming-style font of Debian's fonts-arphic-uming.
extern const char* const kDefaultFontSource;

// A font file of the program's layout, zeroed (N = 0) until glyphs are set.
class FontFileBuilder {
public:
    FontFileBuilder();

    // Appends a full-width Big5 code (lead byte high) to the code table and
    // returns its glyph index; -1 when the table is full.
    int AddCode(uint16_t code);
    uint32_t Count() const { return count_; }
    // Overwrites the stored count only (fixtures for damaged files).
    void SetStoredCount(uint32_t n);

    // `coverage` holds w x h values 0..15, row-major: s x s for full-width
    // glyphs, s/2 x s for half-width ones (s = 24, 16, 12 for size 0, 1, 2).
    void SetFullGlyph(int sizeIndex, uint32_t glyphIndex, const uint8_t* coverage);
    void SetHalfGlyph(int sizeIndex, uint8_t byte, const uint8_t* coverage);

    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    bool Write(const std::string& path) const;

private:
    void PutGlyph(uint32_t offset, int pixels, const uint8_t* coverage);

    std::vector<uint8_t> bytes_;
    uint32_t count_ = 0;
};

// Fills the builder with every Big5 code of code page 950 that the system's
// converter maps (lead bytes 0xA1..0xF9) and the printable half-width bytes,
// rendered in the three sizes from `fontPath` (a collection's Traditional
// Chinese face is preferred). False with a reason when the font cannot be read.
bool RenderBig5Font(FontFileBuilder& builder, const std::string& fontPath, std::string* error);

}  // namespace kit
