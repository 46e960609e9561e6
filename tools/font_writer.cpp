/*
 * Builds a bitmap font file in memory and can fill it from a TrueType font. FontFileBuilder owns
 * one zeroed buffer of the final size and writes codes, count and glyphs into it by offset.
 * RenderBig5Font adds all the codes first and only then starts one thread per size to draw the
 * glyphs. A glyph is tied to its code by index alone, so the code table and the list of code
 * points must grow together.
 */
#include "tools/font_writer.h"

#include "engine/font_layout.h"
#include "platform/platform.h"
#include "tools/kit.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <thread>

namespace kit {

const char* const kDefaultFontSource = "/usr/share/fonts/truetype/arphic/uming.ttc";

namespace fl = font_layout;

FontFileBuilder::FontFileBuilder() : bytes_(fl::kFileBytes, 0) {}

int FontFileBuilder::AddCode(uint16_t code) {
    if (count_ >= fl::kMaxChars) return -1;
    uint32_t at = fl::kCodeTableOffset + 2 * count_;
    bytes_[at] = static_cast<uint8_t>(code & 0xFF);
    bytes_[at + 1] = static_cast<uint8_t>(code >> 8);
    ++count_;
    SetStoredCount(count_);
    return static_cast<int>(count_ - 1);
}

// count_ is left alone, so the next successful AddCode writes the real count over this value.
void FontFileBuilder::SetStoredCount(uint32_t n) {
    for (int i = 0; i < 4; ++i) bytes_[fl::kCountOffset + i] = static_cast<uint8_t>(n >> (8 * i));
}

// Packs two pixels a byte, the first in the low nibble: 3 then 12 gives 0xC3. Rows follow one
// another without padding. The offset is not checked here, so callers must bound it.
void FontFileBuilder::PutGlyph(uint32_t offset, int pixels, const uint8_t* coverage) {
    uint8_t* p = bytes_.data() + offset;
    for (int i = 0; i < pixels; i += 2) {
        uint8_t lo = coverage[i] & 0x0F;
        uint8_t hi = i + 1 < pixels ? coverage[i + 1] & 0x0F : 0;
        p[i / 2] = static_cast<uint8_t>(lo | (hi << 4));
    }
}

// Out-of-range indexes are ignored. The limit is the table's capacity, not Count(), so a glyph may
// be set before its code is added.
void FontFileBuilder::SetFullGlyph(int sizeIndex, uint32_t glyphIndex, const uint8_t* coverage) {
    if (sizeIndex < 0 || sizeIndex >= fl::kSizeCount || glyphIndex >= fl::kMaxChars) return;
    int s = fl::kSizes[sizeIndex];
    PutGlyph(fl::kAreas[sizeIndex].full + glyphIndex * fl::FullGlyphBytes(s), s * s, coverage);
}

void FontFileBuilder::SetHalfGlyph(int sizeIndex, uint8_t byte, const uint8_t* coverage) {
    if (sizeIndex < 0 || sizeIndex >= fl::kSizeCount) return;
    int s = fl::kSizes[sizeIndex];
    PutGlyph(fl::kAreas[sizeIndex].half + byte * fl::HalfGlyphBytes(s), s * s / 2, coverage);
}

bool FontFileBuilder::Write(const std::string& path) const { return WriteWholeFile(path, bytes_); }

namespace {

// Decodes the first character of a UTF-8 string; 0 for none.
uint32_t FirstCodePoint(const std::string& s) {
    if (s.empty()) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    size_t n = s.size();
    if (p[0] < 0x80) return p[0];
    int len = p[0] >= 0xF0 ? 4 : p[0] >= 0xE0 ? 3 : p[0] >= 0xC0 ? 2 : 0;
    if (len == 0 || n < static_cast<size_t>(len)) return 0;
    // The mask keeps the lead byte's payload: for E4 B8 80 it is 0x3F >> 2 = 0x0F, leaving 4, and
    // two rounds of six bits give 0x138, then 0x4E00.
    uint32_t cp = p[0] & (0x3F >> (len - 1));
    for (int i = 1; i < len; ++i) cp = (cp << 6) | (p[i] & 0x3F);
    return cp;
}

// Coverage levels of the printer; an 8-bit grey maps to the nearest one.
constexpr uint8_t kLevels[16] = {0, 15, 39, 47, 63, 79, 95, 111, 127, 151, 167, 191, 207, 231, 255, 255};

struct GreyToNibble {
    uint8_t v[256];
    GreyToNibble() {
        for (int g = 0; g < 256; ++g) {
            int best = 0;
            // Level 15 repeats the 255 of level 14, so it is left out and full grey becomes 14. On
            // a tie the lower level stays: grey 27 is 12 away from both 15 and 39 and becomes
            // level 1.
            for (int k = 1; k < 15; ++k)
                if (std::abs(kLevels[k] - g) < std::abs(kLevels[best] - g)) best = k;
            v[g] = static_cast<uint8_t>(best);
        }
    }
};
const GreyToNibble kGreyToNibble;

// Owns the library and the face, and releases the face first because it belongs to the library.
// Open is for one call per object, since it overwrites lib.
struct Face {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    ~Face() {
        if (face) FT_Done_Face(face);
        if (lib) FT_Done_FreeType(lib);
    }
    bool Open(const std::string& path, std::string* error) {
        if (FT_Init_FreeType(&lib) != 0) {
            if (error) *error = "FreeType does not start";
            return false;
        }
        FT_Long faces = 1;
        for (FT_Long i = 0; i < faces; ++i) {
            FT_Face f = nullptr;
            if (FT_New_Face(lib, path.c_str(), i, &f) != 0) break;
            faces = f->num_faces;
            bool tw = f->family_name && std::strcmp(f->family_name, "AR PL UMing TW") == 0;
            // The first face that opens is kept as a fallback; only the TW face replaces it, and
            // that ends the search.
            if (!face || tw) {
                if (face) FT_Done_Face(face);
                face = f;
            } else {
                FT_Done_Face(f);
            }
            if (tw) break;
        }
        if (!face && error) *error = "cannot open " + path;
        return face != nullptr;
    }
};

// Renders one character into a cell of w x s coverage values, centred by its
// advance and standing on the font's baseline for size s.
void RenderCell(FT_Face face, uint32_t cp, int s, int w, int baseline, uint8_t* out) {
    std::memset(out, 0, static_cast<size_t>(w) * s);
    FT_UInt gi = FT_Get_Char_Index(face, cp);
    // FT_LOAD_NO_BITMAP makes FreeType draw the outline instead of taking an embedded bitmap. A
    // character without a glyph leaves the cleared cell blank.
    if (gi == 0 || FT_Load_Glyph(face, gi, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) return;
    FT_GlyphSlot g = face->glyph;
    const FT_Bitmap& bm = g->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) return;
    // The advance is in 1/64 pixel, and adding 32 rounds it: 1536 becomes 24.
    int advance = static_cast<int>((g->advance.x + 32) >> 6);
    int ox = (w - advance) / 2 + g->bitmap_left;
    if (advance > w) ox = (w - static_cast<int>(bm.width)) / 2;  // wider than the cell: centre the ink
    int oy = baseline - g->bitmap_top;
    for (unsigned r = 0; r < bm.rows; ++r) {
        int y = oy + static_cast<int>(r);
        if (y < 0 || y >= s) continue;
        const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
        for (unsigned c = 0; c < bm.width; ++c) {
            int x = ox + static_cast<int>(c);
            if (x < 0 || x >= w) continue;
            out[y * w + x] = kGreyToNibble.v[row[c]];
        }
    }
}

// Renders every glyph of one size into the builder (each size on its own
// FreeType instance, so the three sizes render side by side).
bool RenderSize(FontFileBuilder& b, const std::string& path, int sizeIndex, uint32_t firstIndex,
                const std::vector<uint32_t>& fullCodePoints, std::string* error) {
    Face f;
    if (!f.Open(path, error)) return false;
    int s = fl::kSizes[sizeIndex];
    if (FT_Set_Pixel_Sizes(f.face, 0, static_cast<FT_UInt>(s)) != 0) {
        if (error) *error = "the font has no scalable outlines";
        return false;
    }
    // FreeType gives the descender as negative, hence the sign change. The baseline divides s in
    // proportion: with 880 above and 120 below, s = 24 gives (21120 + 500) / 1000 = 21.
    long asc = f.face->ascender, desc = -static_cast<long>(f.face->descender);
    int baseline = asc + desc > 0 ? static_cast<int>((s * asc + (asc + desc) / 2) / (asc + desc)) : s * 4 / 5;
    std::vector<uint8_t> cell(static_cast<size_t>(s) * s);
    for (int byte = 0x20; byte < 0x7F; ++byte) {
        RenderCell(f.face, static_cast<uint32_t>(byte), s, s / 2, baseline, cell.data());
        b.SetHalfGlyph(sizeIndex, static_cast<uint8_t>(byte), cell.data());
    }
    for (uint32_t i = 0; i < fullCodePoints.size(); ++i) {
        RenderCell(f.face, fullCodePoints[i], s, s, baseline, cell.data());
        b.SetFullGlyph(sizeIndex, firstIndex + i, cell.data());
    }
    return true;
}

}  // namespace

bool RenderBig5Font(FontFileBuilder& builder, const std::string& fontPath, std::string* error) {
    {
        // Opening the font once before any code is added leaves the builder unchanged when it
        // cannot be read.
        Face probe;
        if (!probe.Open(fontPath, error)) return false;
    }
    // Every code that code page 950 maps, in code order; the glyph index of a
    // code is its place in this table.
    std::vector<uint32_t> codePoints;
    const uint32_t first = builder.Count();
    for (int lead = 0xA1; lead <= 0xF9; ++lead)
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail > 0x7E && trail < 0xA1) continue;
            char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            uint32_t cp = FirstCodePoint(plat::Big5ToUtf8(std::string(pair, 2)));
            if (cp == 0 || cp == 0xFFFD) continue;
            // The code point is pushed only after its code has a place, which keeps codePoints[i]
            // at glyph first + i. The break ends only this lead byte; later ones get -1 again from
            // the full table.
            if (builder.AddCode(static_cast<uint16_t>(lead << 8 | trail)) < 0) break;
            codePoints.push_back(cp);
        }
    bool ok[fl::kSizeCount] = {};
    std::string errors[fl::kSizeCount];
    std::vector<std::thread> workers;
    workers.reserve(fl::kSizeCount);
    // k is captured by value because the loop changes it. The threads share the builder without a
    // lock: its buffer keeps its size, each thread draws under its own size index, and ok and
    // errors have a slot for each.
    for (int k = 0; k < fl::kSizeCount; ++k)
        workers.emplace_back([&, k] { ok[k] = RenderSize(builder, fontPath, k, first, codePoints, &errors[k]); });
    // The results may be read only after every thread has ended, and the threads use locals of
    // this function by reference.
    for (auto& t : workers) t.join();
    for (int k = 0; k < fl::kSizeCount; ++k)
        if (!ok[k]) {
            if (error) *error = errors[k];
            return false;
        }
    return true;
}

}  // namespace kit
