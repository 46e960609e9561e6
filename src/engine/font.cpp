/*
 * Holds the bitmap font in one static buffer and finds glyphs in it. Load or UseData fills the
 * buffer and ends in Prepare, which sets the character count, the code table and size 16; only
 * then does GetGlyph return glyphs. All CFont objects share the buffer, so loading through one
 * changes the glyph data behind the others.
 */
#include "engine/font.h"

#include "engine/file.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstring>

namespace fl = font_layout;

const uint8_t kGlyphLevels[16] = {0, 15, 39, 47, 63, 79, 95, 111, 127, 151, 167, 191, 207, 231, 255, 255};

namespace {

// The whole font file, read once.
uint8_t g_FontData[fl::kFileBytes];

// Little-endian: bytes 00 5A 00 00 give 23040. The top byte is widened first because shifting it
// as an int could reach the sign bit.
uint32_t ReadU32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

}  // namespace

CFont::~CFont() { Release(); }

const uint8_t* CFont::Data() const { return g_FontData; }

void CFont::Load() {
    std::memset(g_FontData, 0, sizeof g_FontData);
    // Read without pumping messages (unlike CFile): the font is read while the
    // UI manager is still being created, and no message may reach it then.
    std::string path = ResolveFolderPath(FONT_FILE, FOLDER_PROGRAM);
    if (plat::File* f = path.empty() ? nullptr : plat::OpenFile(path, plat::OpenMode::Read)) {
        plat::ReadFile(f, g_FontData, sizeof g_FontData);
        plat::CloseFile(f);
    }
    Prepare();
}

const char* CFont::FileFault() {
    const std::string path = ResolveFolderPath(FONT_FILE, FOLDER_PROGRAM);
    if (path.empty() || !plat::PathExists(path)) return "檔案遺失";
    plat::File* f = plat::OpenFile(path, plat::OpenMode::Read);
    if (!f) return "無法開啟";
    const int64_t size = plat::FileSize(f);
    plat::CloseFile(f);
    return size < int64_t{fl::kFileBytes} ? "檔案不完整" : nullptr;
}

void CFont::UseData(const uint8_t* data, size_t bytes) {
    std::memset(g_FontData, 0, sizeof g_FontData);
    if (data) std::memcpy(g_FontData, data, std::min(bytes, sizeof g_FontData));
    Prepare();
}

void CFont::Prepare() {  // The count is bounded by the room of the code table and glyph areas.
    charCount = std::min(ReadU32(g_FontData + fl::kCountOffset), fl::kMaxChars);
    codeTable = g_FontData + fl::kCodeTableOffset;
    dc = &dcStorage;
    dcStorage = CFontDc{};
    SetGlyphSize(CSize{8, 16});
}

void CFont::SetGlyphSize(const CSize& size) {
    glyphSize = size;
    // glyphSize keeps the size asked for even when the glyphs fall back to 16.
    sizeIndex = size.h == 24 ? 0 : size.h == 12 ? 2 : 1;
    halfArea = g_FontData + fl::kAreas[sizeIndex].half;
    fullArea = g_FontData + fl::kAreas[sizeIndex].full;
}

int CFont::FindCode(uint16_t big5) const {
    if (!codeTable) return -1;
    uint8_t lo = static_cast<uint8_t>(big5), hi = static_cast<uint8_t>(big5 >> 8);
    // The position in the table is also the glyph's position in the full-width area; the first
    // match wins.
    for (uint32_t i = 0; i < charCount; ++i)
        if (codeTable[size_t{2} * i] == lo && codeTable[size_t{2} * i + 1] == hi) return static_cast<int>(i);
    return -1;
}

const uint8_t* CFont::GetGlyph(uint32_t code, int* cells) const {
    if (!halfArea) {
        if (cells) *cells = 1;
        return nullptr;
    }
    int s = fl::kSizes[sizeIndex];
    uint8_t first = static_cast<uint8_t>(code), second = static_cast<uint8_t>(code >> 8);
    if (first < 0xA1 || first > 0xF9) {
        if (cells) *cells = 1;
        return halfArea + size_t{first} * fl::HalfGlyphBytes(s);
    }
    if (cells) *cells = 2;
    // The bytes are swapped here: code 0x40A4 has first byte A4 and is looked up as 0xA440.
    int index = FindCode(static_cast<uint16_t>(first << 8 | second));
    uint32_t glyph = index < 0 ? fl::kMissingGlyph : static_cast<uint32_t>(index);
    // At size 16 a glyph takes 128 bytes, so glyph 216 starts 27648 bytes into the area.
    return fullArea + size_t{glyph} * fl::FullGlyphBytes(s);
}

void CFont::Release() {
    bitmap = nullptr;
    previousObject = nullptr;
    dc = nullptr;
}
