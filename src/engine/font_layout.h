// Layout of the bitmap font file "TW\F_FONTT.qzr", shared by the reader and
// the data kit's writer.
//
// Glyph pixels are 4-bit coverage values, two a byte, the left pixel in the
// low nibble, rows following each other directly. A half-width glyph of size s
// is s/2 x s pixels, a full-width one s x s. The areas sit at fixed offsets
// laid out for 23,040 full-width characters, whatever the count in the file.
#pragma once

#include <cstdint>

namespace font_layout {

constexpr uint32_t kFileBytes = 11352080;
constexpr uint32_t kMaxChars = 23040;     // room of every full-width area
constexpr uint32_t kCountOffset = 0;      // u32 N
constexpr uint32_t kCodeTableOffset = 4;  // N x u16, lead byte in the high byte

constexpr int kSizeCount = 3;
constexpr int kSizes[kSizeCount] = {24, 16, 12};

struct Area {
    uint32_t half;  // 256 half-width glyphs, by byte value
    uint32_t full;  // full-width glyphs in code-table order
};
constexpr Area kAreas[kSizeCount] = {
    {46096, 82960},
    {6718480, 6734864},
    {9683984, 9693200},
};

constexpr uint32_t HalfGlyphBytes(int size) { return static_cast<uint32_t>(size * size / 4); }
constexpr uint32_t FullGlyphBytes(int size) { return static_cast<uint32_t>(size * size / 2); }

static_assert(kAreas[0].half + 256 * HalfGlyphBytes(24) == kAreas[0].full);
static_assert(kAreas[0].full + kMaxChars * FullGlyphBytes(24) == kAreas[1].half);
static_assert(kAreas[1].half + 256 * HalfGlyphBytes(16) == kAreas[1].full);
static_assert(kAreas[1].full + kMaxChars * FullGlyphBytes(16) == kAreas[2].half);
static_assert(kAreas[2].half + 256 * HalfGlyphBytes(12) == kAreas[2].full);
static_assert(kAreas[2].full + kMaxChars * FullGlyphBytes(12) == kFileBytes);
static_assert(kCodeTableOffset + 2 * kMaxChars <= kAreas[0].half);

// The glyph shown for a full-width code that the table lacks.
constexpr uint32_t kMissingGlyph = 216;

}  // namespace font_layout
