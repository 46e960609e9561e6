// The pictures a run captures, read back as RGB to look at their pixels; and
// the removal of a capture before the run that is to write it, so that a file
// an earlier run left cannot stand in for one this run missed.
#pragma once

#include <png.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    uint32_t At(int x, int y) const {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
    }
};

// A rectangle of a capture.
struct Area {
    int x, y, w, h;
};

// Pixels of every second row and column of the area that pass the test (-1
// for a capture that could not be read).
inline int Count(const Picture& p, const Area& a, bool (*test)(uint32_t)) {
    if (p.width == 0) return -1;
    int n = 0;
    for (int y = a.y; y < a.y + a.h; y += 2)
        for (int x = a.x; x < a.x + a.w; x += 2) n += test(p.At(x, y));
    return n;
}

// Pixels of every second row and column of the area that differ.
inline int Differing(const Picture& a, const Picture& b, const Area& r) {
    if (a.width == 0 || b.width == 0) return -1;
    int n = 0;
    for (int y = r.y; y < r.y + r.h; y += 2)
        for (int x = r.x; x < r.x + r.w; x += 2) n += a.At(x, y) != b.At(x, y);
    return n;
}

// The distinct colours of every second row and column of the area (-1 for a
// capture that could not be read): one for a bare page, many for a window
// with its frame, text and pictures.
inline int Colours(const Picture& p, const Area& a) {
    if (p.width == 0) return -1;
    std::set<uint32_t> seen;
    for (int y = a.y; y < a.y + a.h; y += 2)
        for (int x = a.x; x < a.x + a.w; x += 2) seen.insert(p.At(x, y));
    return static_cast<int>(seen.size());
}

// The light paper of the game's windows and talk boxes, and the dark ink of
// their text.
inline bool IsPaper(uint32_t c) { return (c >> 16 & 0xFF) >= 0xC8 && (c >> 8 & 0xFF) >= 0xC8 && (c & 0xFF) >= 0xC8; }
inline bool IsInk(uint32_t c) { return (c >> 16 & 0xFF) < 0x60 && (c >> 8 & 0xFF) < 0x60 && (c & 0xFF) < 0x60; }

// What a capture shows in an area: at least `least` pixels (of every second
// row and column) of paper or of ink, or `least` distinct colours.
enum class Shows { Paper, Ink, Colours };
struct Sight {
    std::string capture;
    Area area;
    Shows what;
    int least;
};

// The measure of the sight in the picture (-1 when it could not be read).
inline int Measure(const Picture& p, const Sight& s) {
    switch (s.what) {
    case Shows::Paper: return Count(p, s.area, IsPaper);
    case Shows::Ink: return Count(p, s.area, IsInk);
    case Shows::Colours: break;
    }
    return Colours(p, s.area);
}

inline bool ReadPng(const fs::path& file, Picture& out) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, file.c_str())) return false;
    img.format = PNG_FORMAT_RGB;
    out.rgb.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, out.rgb.data(), 0, nullptr)) return false;
    out.width = static_cast<int>(img.width);
    out.height = static_cast<int>(img.height);
    return true;
}

// The capture at `file`, unread (width 0) when there is none.
inline Picture ReadCapture(const fs::path& file) {
    Picture p;
    if (!ReadPng(file, p)) p = Picture();
    return p;
}

// Removes the capture at `file` before the run that is to write it; returns
// the path.
inline std::string ForgetCapture(const fs::path& file) {
    std::error_code ignored;
    fs::remove(file, ignored);
    return file.string();
}

}  // namespace e2e
