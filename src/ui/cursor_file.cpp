/*
 * Turns the bytes of a cursor file into RGBA frames. The content decides the path: data starting
 * with "RIFF" is split into chunks and each icon chunk goes through the same single-picture
 * decoder that handles a plain cursor file. An animation is then unrolled into one frame per step,
 * each with its own duration. Sizes are compared by subtraction from what remains, so large values
 * in the file cannot wrap round a check.
 */
#include "ui/cursor_file.h"

#include <cstring>
#include <vector>

namespace {

// The readers take little-endian values byte by byte, so alignment does not matter. They check no
// bounds; the caller must have done so.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }

// A RIFF chunk inside [data, data + size).
struct Chunk {
    // The fifth byte stays zero, which lets strcmp compare the four-letter id.
    char id[5] = {};
    // Points into the file's bytes, so a chunk must not outlive them.
    const uint8_t* body = nullptr;
    uint32_t size = 0;
};

// The chunks of a RIFF body, each checked to lie inside it.
bool Chunks(const uint8_t* data, size_t size, std::vector<Chunk>& out) {
    size_t at = 0;
    while (at + 8 <= size) {
        Chunk c;
        std::memcpy(c.id, data + at, 4);
        c.size = U32(data + at + 4);
        // The loop condition guarantees at + 8 <= size, so this subtraction cannot go below zero.
        if (c.size > size - at - 8) return false;
        c.body = data + at + 8;
        out.push_back(c);
        // Chunks are padded to an even length: a body of 5 bytes advances by 8 + 5 + 1 = 14.
        at += 8 + static_cast<size_t>(c.size) + (c.size & 1);
        if (out.size() > size_t{4} * kMaxCursorSteps) return false;
    }
    return true;
}

}  // namespace

// Nothing is written to out until every check has passed, so a refused picture leaves it as it
// was.
bool DecodeCursor(const uint8_t* data, size_t size, plat::CursorFrame& out) {
    if (!data || size < 6 || U16(data) != 0) return false;
    const uint16_t type = U16(data + 2), count = U16(data + 4);
    if ((type != 1 && type != 2) || count == 0 || 6 + 16 * size_t{count} > size) return false;
    const uint8_t* entry = data + 6;
    const uint32_t bytes = U32(entry + 8), offset = U32(entry + 12);
    // The offset is tested first so that size - offset cannot wrap. The 40 bytes cover all the
    // header fields read below.
    if (offset > size || bytes > size - offset || bytes < 40) return false;
    const uint8_t* bmp = data + offset;
    const uint32_t headerSize = U32(bmp);
    const int32_t width = I32(bmp + 4), doubleHeight = I32(bmp + 8);
    const uint16_t bpp = U16(bmp + 14);
    const uint32_t compression = U32(bmp + 16), coloursUsed = U32(bmp + 32);
    // Pictures stored as PNG and compressed bitmaps are not cursors of ours.
    if (headerSize < 40 || headerSize > bytes || compression != 0) return false;
    // The stored height counts the colour rows and the mask rows together, so a 32 by 32 cursor
    // says 64.
    if (width <= 0 || width > kMaxCursorSide || doubleHeight <= 0 || doubleHeight > 2 * kMaxCursorSide) return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
    const int height = doubleHeight / 2;
    if (height == 0) return false;
    // A zero colour count means the full palette for the depth, for example 16 entries at 4 bits.
    const size_t colours = bpp <= 8 ? (coloursUsed ? coloursUsed : size_t{1} << bpp) : 0;
    if (colours > 256) return false;
    // Rows are padded to four bytes: 33 pixels at 1 bit give (33 + 31) / 32 = 2 words, or 8 bytes.
    const size_t xorStride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
    const size_t andStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
    const size_t paletteAt = headerSize, xorAt = paletteAt + colours * 4, andAt = xorAt + xorStride * height;
    // Only a 32-bit picture may lack the mask, since it can carry its shape in its alpha.
    const bool hasMask = andAt + andStride * height <= bytes;
    if (xorAt + xorStride * height > bytes || (!hasMask && bpp != 32)) return false;

    out.width = width;
    out.height = height;
    // In an icon (type 1) these two fields do not hold a hotspot, so it gets 0, 0.
    out.hotX = type == 2 ? U16(entry + 4) : 0;
    out.hotY = type == 2 ? U16(entry + 6) : 0;
    if (out.hotX >= width) out.hotX = width - 1;
    if (out.hotY >= height) out.hotY = height - 1;
    out.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    bool anyAlpha = false;
    for (int row = 0; row < height; ++row) {
        // Rows are stored from the bottom up.
        const uint8_t* src = bmp + xorAt + xorStride * (height - 1 - row);
        const uint8_t* mask = hasMask ? bmp + andAt + andStride * (height - 1 - row) : nullptr;
        for (int x = 0; x < width; ++x) {
            uint8_t* d = &out.rgba[(static_cast<size_t>(row) * width + x) * 4];
            uint8_t b = 0, g = 0, r = 0, a = 255;
            if (bpp == 32) {
                b = src[static_cast<ptrdiff_t>(x) * 4], g = src[static_cast<ptrdiff_t>(x) * 4 + 1],
                r = src[static_cast<ptrdiff_t>(x) * 4 + 2], a = src[static_cast<ptrdiff_t>(x) * 4 + 3];
                anyAlpha |= a != 0;
            } else if (bpp == 24) {
                b = src[static_cast<ptrdiff_t>(x) * 3], g = src[static_cast<ptrdiff_t>(x) * 3 + 1],
                r = src[static_cast<ptrdiff_t>(x) * 3 + 2];
            } else {
                const size_t bit = static_cast<size_t>(x) * bpp;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 1 gives bit 4 and a
                // shift of 0, the low half of the first byte.
                const uint32_t index = (src[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                // An index beyond a shortened palette stays black instead of reading past it.
                if (index < colours) {
                    const uint8_t* c = bmp + paletteAt + size_t{index} * 4;
                    b = c[0], g = c[1], r = c[2];
                }
            }
            const bool transparent = mask && ((mask[x / 8] >> (7 - x % 8)) & 1);
            d[0] = r, d[1] = g, d[2] = b;
            d[3] = bpp == 32 ? a : (transparent ? 0 : 255);
            if (bpp == 32 && transparent && a == 0) d[0] = d[1] = d[2] = 0;
        }
    }
    // A 32-bit picture without any alpha takes its shape from the mask.
    if (bpp == 32 && !anyAlpha)
        for (int row = 0; row < height; ++row) {
            const uint8_t* mask = hasMask ? bmp + andAt + andStride * (height - 1 - row) : nullptr;
            for (int x = 0; x < width; ++x)
                out.rgba[(static_cast<size_t>(row) * width + x) * 4 + 3] =
                    mask && ((mask[x / 8] >> (7 - x % 8)) & 1) ? 0 : 255;
        }
    return true;
}

namespace {

bool DecodeAnimated(const uint8_t* data, size_t size, plat::CursorImage& out) {
    if (size < 12 || std::memcmp(data + 8, "ACON", 4) != 0) return false;
    const uint32_t riffSize = U32(data + 4);
    // The RIFF size counts from byte 8 and so includes "ACON"; the chunks start at byte 12 with 4
    // bytes fewer.
    if (riffSize < 4 || riffSize > size - 8) return false;
    std::vector<Chunk> top;
    if (!Chunks(data + 12, riffSize - 4, top)) return false;
    // These point into top, which must not grow after the loop below has set them. If a chunk is
    // repeated, the last one counts.
    const Chunk* header = nullptr;
    const Chunk* rate = nullptr;
    const Chunk* seq = nullptr;
    std::vector<Chunk> icons;
    for (const Chunk& c : top) {
        if (!std::strcmp(c.id, "anih") && c.size >= 36) header = &c;
        else if (!std::strcmp(c.id, "rate")) rate = &c;
        else if (!std::strcmp(c.id, "seq ")) seq = &c;
        else if (!std::strcmp(c.id, "LIST") && c.size >= 4 && !std::memcmp(c.body, "fram", 4)) {
            std::vector<Chunk> inner;
            if (!Chunks(c.body + 4, c.size - 4, inner)) return false;
            for (const Chunk& i : inner)
                if (!std::strcmp(i.id, "icon")) icons.push_back(i);
        }
    }
    if (!header) return false;
    const uint32_t frames = U32(header->body + 4), steps = U32(header->body + 8);
    const uint32_t jiffies = U32(header->body + 28), flags = U32(header->body + 32);
    // Only frames that are cursor files (not raw bitmaps).
    if (!(flags & 1) || frames == 0 || frames > icons.size() || steps == 0 || steps > kMaxCursorSteps) return false;
    if ((rate && rate->size < 4 * size_t{steps}) || (seq && seq->size < 4 * size_t{steps})) return false;
    // Each frame is decoded once here, even if the sequence shows it several times.
    std::vector<plat::CursorFrame> decoded(frames);
    for (uint32_t i = 0; i < frames; ++i)
        if (!DecodeCursor(icons[i].body, icons[i].size, decoded[i])) return false;
    out.frames.clear();
    uint64_t total = 0;
    for (uint32_t s = 0; s < steps; ++s) {
        // Without a sequence chunk, step s shows frame s, so more steps than frames is refused.
        const uint32_t index = seq ? U32(seq->body + size_t{4} * s) : s;
        if (index >= frames) return false;
        // Every step is a frame of its own for the platform: keep the sum sane.
        total += decoded[index].rgba.size();
        // The limit is 16 MiB of pixels: a 256 by 256 frame takes 262144 bytes, so 64 such steps
        // pass and the 65th fails.
        if (total > (16u << 20)) return false;
        plat::CursorFrame f = decoded[index];
        // A rate of 0 counts as 1. The sum rounds to the nearest millisecond: 10 jiffies give
        // (10000 + 30) / 60 = 167.
        const uint32_t j = rate ? U32(rate->body + size_t{4} * s) : jiffies;
        // Jiffies of 1/60 s.
        f.durationMs = static_cast<uint32_t>((uint64_t{j ? j : 1} * 1000 + 30) / 60);
        out.frames.push_back(std::move(f));
    }
    return true;
}

}  // namespace

bool DecodeCursorFile(const uint8_t* data, size_t size, plat::CursorImage& out) {
    out.frames.clear();
    if (!data) return false;
    if (size >= 4 && std::memcmp(data, "RIFF", 4) == 0) return DecodeAnimated(data, size, out);
    plat::CursorFrame f;
    if (!DecodeCursor(data, size, f)) return false;
    out.frames.push_back(std::move(f));
    return true;
}
