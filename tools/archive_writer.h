// The writer of the image archives (".QZG"): header "QZAR", the entry table
// and the data area, each image stored plain or LZ-packed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// One picture as the game reads it. Format 0 is 24-bit (bytes red, green,
// blue), 1 RGB555 (little-endian words), 2 8-bit with a palette of 256 RGB555
// words. The alpha plane is empty, or 256 levels for 8-bit and one level per
// pixel otherwise.
struct ArchiveImage {
    bool stored = true;  // false: a gap, no image under this id
    uint32_t width = 0;
    uint32_t height = 0;
    int format = 1;
    std::vector<uint8_t> pixels;
    std::vector<uint16_t> palette;
    std::vector<uint8_t> alpha;
    bool packed = false;  // store the LZ code when it is smaller
    // The data in the archive's order: pixels, palette, alpha plane.
    std::vector<uint8_t> Unpacked() const;
    uint32_t Flags() const;
};

struct ArchiveSpec {
    uint32_t firstId = 0;
    bool inMemory = false;             // archive flag bit 1: read whole at open
    std::vector<ArchiveImage> images;  // image i has id firstId + i
};

// The archive's bytes; false (with a reason) when an image does not match its
// dimensions and format.
bool BuildArchive(const ArchiveSpec& spec, std::vector<uint8_t>& out, std::string* error);
bool WriteArchive(const std::string& path, const ArchiveSpec& spec, std::string* error);

// Reads a PNG file as 8-bit RGBA rows.
bool ReadPngRgba(const std::string& path, uint32_t& width, uint32_t& height, std::vector<uint8_t>& rgba,
                 std::string* error);
// An RGBA picture in an archive format: RGB555 and 24-bit keep the colours
// (RGB555 pixels whose alpha is 0 become the key 0x8000 when no alpha plane
// is asked for); 8-bit maps the colours to a palette of at most 255 colours
// after index 0, which stands for transparent pixels. kIndexedFormat writes an
// 8-bit index map whose indices are the red channel of the opaque pixels.
constexpr int kIndexedFormat = 4;
// kFixedPaletteFormat writes an 8-bit picture over one palette shared by all
// pictures of the format: 6 x 7 x 6 levels of red, green and blue from index
// 1 (the colours DitherToPalette snaps to).
// With an alpha plane, fully clear pixels take index 0 and every other
// index the highest alpha of its pixels (translucent pictures stay so).
constexpr int kFixedPaletteFormat = 5;
// The colour of entry `index` (1..252) of that shared palette.
void FixedPaletteColour(int index, uint8_t& red, uint8_t& green, uint8_t& blue);
// A picture that is only a palette: pixel i of the canvas in row order (at
// most 256) is palette entry i, and the picture's pixels are the indexes.
// A highlight drawn with it over a picture of the shared palette recolours
// that picture.
constexpr int kPaletteFormat = 7;
// An index map like kIndexedFormat whose palette also carries the tint
// colours of the commerce map: index 128 + e (regions) and 160 + e (waterway
// zones) a hue for each emblem index e 0..31.
constexpr int kTintIndexedFormat = 6;
ArchiveImage ImageFromRgba(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba, int format,
                           bool withAlpha, bool packed);

}  // namespace kit
