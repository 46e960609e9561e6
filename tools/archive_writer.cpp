/*
 * Converts RGBA pixels into the pixel, palette and alpha layouts that an image archive holds, and
 * assembles such images into the archive's bytes. ImageFromRgba makes one ArchiveImage, for
 * example from the pixels ReadPngRgba decodes; a list of them in an ArchiveSpec goes through
 * BuildArchive, and WriteArchive saves the result. BuildArchive checks all sizes first, derives
 * one literal table from the images marked packed, compresses on a few threads, then lays out
 * entries and data in id order. The threads share read-only input and write to separate slots.
 */
#include "tools/archive_writer.h"

#include "tools/kit.h"
#include "tools/lz_writer.h"

#include <png.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <map>

namespace kit {

namespace {

// Overwrites four bytes in place, low byte first on any host, so the vector must already reach at
// + 4.
void ArchiveWriterPut32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Keeps the top five bits of each channel and leaves bit 15 clear, so no colour can equal the key
// 0x8000. For example (200, 30, 30) becomes 25, 3, 3 and packs to 0x6463.
uint16_t To555(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}

}  // namespace

std::vector<uint8_t> ArchiveImage::Unpacked() const {
    std::vector<uint8_t> data(pixels);
    for (uint16_t w : palette) {
        data.push_back(static_cast<uint8_t>(w));
        data.push_back(static_cast<uint8_t>(w >> 8));
    }
    data.insert(data.end(), alpha.begin(), alpha.end());
    return data;
}

uint32_t ArchiveImage::Flags() const {
    if (!stored) return 0;
    // The format number sits in the low bits. An 8-bit image with an alpha plane gives 2 | 0x10 |
    // 0x20 | 0x40 = 0x72, while a gap gives 0.
    uint32_t flags = static_cast<uint32_t>(format) | 0x10;
    if (format == 2) flags |= 0x20;
    if (!alpha.empty()) flags |= 0x40;
    return flags;
}

bool BuildArchive(const ArchiveSpec& spec, std::vector<uint8_t>& out, std::string* error) {
    const size_t n = spec.images.size();
    std::vector<std::vector<uint8_t>> unpacked(n);
    std::vector<uint8_t> toPack;
    for (size_t i = 0; i < n; ++i) {
        const ArchiveImage& im = spec.images[i];
        if (!im.stored) continue;
        // Widening the first factor makes the product size_t, so it does not wrap at 32 bits where
        // size_t is wider.
        const size_t area = size_t{im.width} * im.height;
        const size_t bpp = im.format == 0 ? 3 : im.format == 1 ? 2 : 1;
        // A 4 x 2 image of format 1 needs 16 pixel bytes, no palette, and either no alpha or 8
        // levels. Every image passes here before `out` is touched, so a rejected spec leaves the
        // caller's buffer as it was.
        bool ok = im.format >= 0 && im.format <= 2 && area > 0 && im.pixels.size() == area * bpp &&
                  im.palette.size() == (im.format == 2 ? 256u : 0u) &&
                  (im.alpha.empty() || im.alpha.size() == (im.format == 2 ? 256u : area));
        if (!ok) {
            if (error) *error = "image " + std::to_string(spec.firstId + i) + " does not match its size and format";
            return false;
        }
        unpacked[i] = im.Unpacked();
        if (im.packed) toPack.insert(toPack.end(), unpacked[i].begin(), unpacked[i].end());
    }
    // One literal table serves every packed image of the archive.
    const LzTable table = LzFrequencyTable(toPack.data(), toPack.size());
    // The data follows 16 header bytes, the 256-byte literal table and 24 bytes per image; ten
    // images put it at 512.
    const size_t dataStart = 272 + 24 * n;
    // Zero filling matters for gaps: their entries are skipped below and stay all zero, yet keep
    // their place so that entry i still belongs to id firstId + i.
    out.assign(dataStart, 0);
    std::memcpy(out.data(), "QZAR", 4);
    ArchiveWriterPut32(out, 4, spec.firstId);
    ArchiveWriterPut32(out, 8, static_cast<uint32_t>(n));
    ArchiveWriterPut32(out, 12, spec.inMemory ? 2u : 0u);
    std::memcpy(out.data() + 16, table.data(), 256);
    // Each image packs on its own, so the images are packed side by side.
    std::vector<std::vector<uint8_t>> packed(n);
    std::atomic<size_t> next{0};
    auto work = [&] {
        // The atomic increment hands each index to exactly one worker, so every packed[i] has a
        // single writer and needs no lock. Workers stop once the counter reaches n.
        for (size_t i = next++; i < n; i = next++) {
            const ArchiveImage& im = spec.images[i];
            packed[i] = unpacked[i];
            if (!im.stored || !im.packed) continue;
            std::vector<uint8_t> code;
            // The reader tells packed data by a size that differs from the
            // unpacked one, so code no smaller than the data is not used.
            if (LzEncode(unpacked[i].data(), unpacked[i].size(), table, code) && code.size() < packed[i].size())
                packed[i].swap(code);
        }
    };
    // hardware_concurrency may return 0, hence the lower bound of 1. The calling thread works too,
    // so the pool gets at most three threads and never more than n - 1.
    const size_t threads = std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), 4);
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads && t < n; ++t) pool.emplace_back(work);
    work();
    // All workers must finish before the loop below reads `packed`.
    for (std::thread& t : pool) t.join();
    for (size_t i = 0; i < n; ++i) {
        const ArchiveImage& im = spec.images[i];
        const size_t entry = 272 + 24 * i;
        if (!im.stored) continue;
        std::vector<uint8_t>& stored = packed[i];
        ArchiveWriterPut32(out, entry + 0, im.width);
        ArchiveWriterPut32(out, entry + 4, im.height);
        ArchiveWriterPut32(out, entry + 8, static_cast<uint32_t>(unpacked[i].size()));
        ArchiveWriterPut32(out, entry + 12, static_cast<uint32_t>(stored.size()));
        // The size before this image's bytes are appended is its offset from the start of the
        // archive, so this must run ahead of the insert.
        ArchiveWriterPut32(out, entry + 16, static_cast<uint32_t>(out.size()));
        ArchiveWriterPut32(out, entry + 20, im.Flags());
        out.insert(out.end(), stored.begin(), stored.end());
    }
    return true;
}

bool WriteArchive(const std::string& path, const ArchiveSpec& spec, std::string* error) {
    std::vector<uint8_t> bytes;
    // The archive is built completely before the file is written, so an invalid spec does not
    // touch the path.
    if (!BuildArchive(spec, bytes, error)) return false;
    if (!WriteWholeFile(path, bytes)) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

bool ReadPngRgba(const std::string& path, uint32_t& width, uint32_t& height, std::vector<uint8_t>& rgba,
                 std::string* error) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    // Asks libpng to convert any PNG to four 8-bit channels. PNG_IMAGE_SIZE depends on this field,
    // so it has to be set before the buffer is sized.
    img.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, rgba.data(), 0, nullptr)) {
        if (error) *error = "cannot decode " + path;
        png_image_free(&img);
        return false;
    }
    width = img.width;
    height = img.height;
    return true;
}

void FixedPaletteColour(int index, uint8_t& red, uint8_t& green, uint8_t& blue) {
    // Undoes index = 1 + red * 42 + green * 6 + blue, where 42 is 7 green times 6 blue levels.
    // Index 100 gives n = 99, levels 2, 2, 3 and the colour (102, 85, 153). Out-of-range indexes
    // are clamped to 1 or 252.
    const int n = std::clamp(index, 1, 252) - 1;
    red = static_cast<uint8_t>(n / 42 * 255 / 5);
    green = static_cast<uint8_t>(n / 6 % 7 * 255 / 6);
    blue = static_cast<uint8_t>(n % 6 * 255 / 5);
}

ArchiveImage ImageFromRgba(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba, int format,
                           bool withAlpha, bool packed) {
    ArchiveImage im;
    im.width = width;
    im.height = height;
    im.format = format;
    im.packed = packed;
    // `rgba` must hold four bytes for each of these pixels; the loops below index it without
    // checking.
    const size_t area = size_t{width} * height;
    if (format == kIndexedFormat || format == kTintIndexedFormat) {
        // The red channel is the palette index itself (an index map); the
        // palette shows index i as a grey level.
        im.format = 2;
        im.palette.assign(256, 0);
        im.pixels.resize(area);
        for (int i = 0; i < 256; ++i)
            im.palette[i] = To555(static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i));
        if (format == kTintIndexedFormat) {
            for (int e = 0; e < 32; ++e) {
                const double h = e * 2.39996;  // the golden angle: neighbours differ
                auto channel = [h](double shift) {
                    // The cosine term runs from 0 to 1, so a channel stays within 110 to 250 and
                    // fits a byte.
                    return static_cast<uint8_t>(110 + 140 * (0.5 + 0.5 * std::cos(h + shift)));
                };
                const uint16_t colour = To555(channel(0), channel(-2.1), channel(2.1));
                im.palette[128 + e] = colour;
                im.palette[160 + e] = To555(channel(2.1) / 2, channel(0) / 2 + 60, channel(-2.1));
            }
            im.palette[3] = To555(200, 30, 30);  // the trade route's line
        }
        for (size_t i = 0; i < area; ++i) im.pixels[i] = rgba[i * 4 + 3] < 128 ? 0 : rgba[i * 4];
        return im;
    }
    if (format == kFixedPaletteFormat) {
        im.format = 2;
        im.palette.assign(256, 0);
        im.pixels.resize(area);
        // Adding 127 rounds to the nearest level: 100 with six levels gives 627 / 255 = 2, where
        // plain truncation would give 1.
        auto level = [](uint8_t v, int levels) { return (v * (levels - 1) + 127) / 255; };
        for (int i = 1; i <= 252; ++i) {
            uint8_t r = 0, g = 0, b = 0;
            FixedPaletteColour(i, r, g, b);
            im.palette[static_cast<size_t>(i)] = To555(r, g, b);
        }
        if (withAlpha) im.alpha.assign(256, 0);
        for (size_t i = 0; i < area; ++i) {
            const uint8_t* p = &rgba[i * 4];
            // With an alpha plane only fully clear pixels are dropped, because the others keep a
            // level; without one, alpha is cut at 128.
            const bool clear = withAlpha ? p[3] == 0 : p[3] < 128;
            im.pixels[i] =
                clear ? 0 : static_cast<uint8_t>(1 + level(p[0], 6) * 42 + level(p[1], 7) * 6 + level(p[2], 6));
            // Alpha is held per index, so pixels of alpha 40 and 200 that share an index both end
            // up at 200.
            if (withAlpha && !clear) im.alpha[im.pixels[i]] = std::max(im.alpha[im.pixels[i]], p[3]);
        }
        if (withAlpha) im.alpha[0] = 0;
        return im;
    }
    if (format == kPaletteFormat) {
        im.format = 2;
        im.palette.assign(256, 0);
        im.pixels.resize(area);
        for (size_t i = 0; i < area; ++i) {
            const uint8_t* p = &rgba[i * 4];
            if (i < 256) im.palette[i] = To555(p[0], p[1], p[2]);
            // Past 256 pixels the index wraps around, while the palette keeps the colours of the
            // first 256.
            im.pixels[i] = static_cast<uint8_t>(i & 0xFF);
        }
        return im;
    }
    if (format == 2) {
        im.palette.assign(256, 0);
        im.pixels.resize(area);
        std::map<uint16_t, uint8_t> index;
        for (size_t i = 0; i < area; ++i) {
            const uint8_t* p = &rgba[i * 4];
            if (p[3] < 128) {
                im.pixels[i] = 0;
                continue;
            }
            uint16_t c = To555(p[0], p[1], p[2]);
            auto it = index.find(c);
            if (it == index.end()) {
                // Past 255 colours the nearest earlier colour stands in.
                if (index.size() < 255) {
                    // The size is read before the insertion, so the first colour gets index 1 and
                    // index 0 stays free for transparent pixels.
                    it = index.emplace(c, static_cast<uint8_t>(index.size() + 1)).first;
                    im.palette[it->second] = c;
                } else {
                    int best = 1 << 30;
                    for (auto e = index.begin(); e != index.end(); ++e) {
                        int dr = ((e->first >> 10) & 31) - ((c >> 10) & 31);
                        int dg = ((e->first >> 5) & 31) - ((c >> 5) & 31);
                        int db = (e->first & 31) - (c & 31);
                        int d = dr * dr + dg * dg + db * db;
                        // Distances are in 5-bit steps. The strict comparison settles ties for the
                        // lower RGB555 value, as the map iterates in key order.
                        if (d < best) best = d, it = e;
                    }
                }
            }
            im.pixels[i] = it->second;
        }
        if (withAlpha) {
            // Opacity is all or nothing here: pixels under 128 already took index 0, and the rest
            // become fully opaque.
            im.alpha.assign(256, 255);
            im.alpha[0] = 0;
        }
        return im;
    }
    const size_t bpp = format == 0 ? 3 : 2;
    im.pixels.resize(area * bpp);
    if (withAlpha) im.alpha.resize(area);
    for (size_t i = 0; i < area; ++i) {
        const uint8_t* p = &rgba[i * 4];
        if (format == 0) {
            im.pixels[i * 3] = p[0];
            im.pixels[i * 3 + 1] = p[1];
            im.pixels[i * 3 + 2] = p[2];
        } else {
            uint16_t c = To555(p[0], p[1], p[2]);
            // Without an alpha plane, transparency is carried by a word with bit 15 set, which
            // To555 never produces.
            if (!withAlpha && p[3] < 128) c = 0x8000;
            im.pixels[i * 2] = static_cast<uint8_t>(c);
            im.pixels[i * 2 + 1] = static_cast<uint8_t>(c >> 8);
        }
        if (withAlpha) im.alpha[i] = p[3];
    }
    return im;
}

}  // namespace kit
