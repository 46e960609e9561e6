// Directives of the sample manifest for the shell's and the scenes' pictures:
//   facility FIRST LAST            backdrops of the facilities, 800 x 600, 8-bit
//   banner ID TITLE                a banner across a transparent page, 800 x 600
//   nameplates FIRST LAST          name plates of 64 x 146 (8-bit, index 0 clear)
//   namestrip FIRST                the name strip's top cap, middle and bottom cap
//   bgband ID HEIGHT COLOUR        a strip of 9 frames of 800 x HEIGHT (8-bit)
//   titleplate ID WxH COLOUR       the shell screens' title plate
//   titleprompt ID TEXT            the title screen's pulsing prompt
//   titleband ID WxH COLOUR [TOP]  a band that scrolls along the title screen,
//                                  its strip from row TOP down
//   petal ID SIZE COLOUR           a falling petal of the title screens
//   titlescene ID WxH              the title screen's band of hills over the sea
//   titlepicture ID TITLE          the title screen's frame around that band
#include "tools/map_block_writer.h"
#include "tools/sample_pictures.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace kit {

// A fixed palette of 6 x 7 x 6 levels: no palette search.
void DitherToPalette(Canvas& c) {
    static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    auto snap = [](uint8_t v, int levels, double t) {
        const double step = 255.0 / (levels - 1);
        const double q = std::floor(v / step + t);
        return static_cast<uint8_t>(std::clamp(std::min<double>(levels - 1, q) * step, 0.0, 255.0));
    };
    for (uint32_t y = 0; y < c.h; ++y)
        for (uint32_t x = 0; x < c.w; ++x) {
            Rgba& p = c.At(x, y);
            if (p.a < 128) continue;
            const double t = (kBayer[y & 3][x & 3] + 0.5) / 16.0;
            p = Rgba{snap(p.r, 6, t), snap(p.g, 7, t), snap(p.b, 6, t), 255};
        }
}

namespace {

Rgba SampleShellPicturesMix(Rgba a, Rgba b, double t) {
    return Rgba{Clamp8(a.r + (b.r - a.r) * t), Clamp8(a.g + (b.g - a.g) * t), Clamp8(a.b + (b.b - a.b) * t), a.a};
}


// ------------------------------------------------------------- facilities

struct FacilityLook {
    const char* name;
    bool outdoors;
    Rgba tone;
};

// By the offset of the picture from the first facility picture: its name and
// whether the scene is a room or a yard.
FacilityLook LookOf(uint32_t offset) {
    static const FacilityLook kLooks[] = {
        {"米鋪", false, {196, 170, 112, 255}},
        {"馬廄", false, {150, 110, 70, 255}},
        {"酒肆", false, {170, 84, 60, 255}},
        {"客棧", false, {176, 140, 96, 255}},
        {"民宅", false, {160, 150, 120, 255}},
        {"商鋪", false, {190, 150, 80, 255}},
        {"商鋪", false, {170, 140, 100, 255}},
        {"醫師宅", false, {120, 160, 130, 255}},
        {"樂師宅", false, {150, 120, 170, 255}},
        {"塾", false, {180, 170, 140, 255}},
        {"武館", false, {140, 100, 80, 255}},
        {"鐵匠鋪", false, {110, 90, 80, 255}},
        {"聚義堂", false, {150, 70, 50, 255}},
        {"海賊屋敷", false, {70, 100, 130, 255}},
        {"農渠", true, {120, 160, 80, 255}},
        {"西域商館", false, {190, 130, 70, 255}},
        {"公家宅", false, {170, 120, 150, 255}},
        {"皇宮", true, {190, 60, 50, 255}},
        {"城校兵場", true, {160, 140, 100, 255}},
        {"寨校兵場", true, {140, 130, 90, 255}},
        {"砦校兵場", true, {120, 140, 150, 255}},
        {"寨練武場", true, {150, 120, 90, 255}},
        {"砦練武場", true, {110, 130, 140, 255}},
        {"市", true, {190, 160, 100, 255}},
        {"職人宅", false, {150, 130, 100, 255}},
        {"造船場", true, {90, 130, 160, 255}},
        {"自宅", false, {140, 120, 90, 255}},
        {"水軍宅", false, {80, 120, 150, 255}},
        {"評定間", false, {170, 60, 50, 255}},
        {"評定間", false, {150, 60, 60, 255}},
        {"評定間", false, {180, 140, 70, 255}},
        {"評定間", false, {160, 130, 80, 255}},
        {"評定間", false, {120, 110, 80, 255}},
        {"評定間", false, {110, 100, 80, 255}},
        {"評定間", false, {80, 110, 140, 255}},
        {"評定間", false, {70, 100, 130, 255}},
        {"城", true, {150, 150, 160, 255}},
        {"城", true, {160, 140, 150, 255}},
        {"城", true, {140, 150, 140, 255}},
        {"自宅", false, {150, 140, 110, 255}},
        {"自宅", false, {190, 150, 80, 255}},
        {"山賊宅", false, {120, 100, 70, 255}},
        {"自宅", false, {170, 80, 60, 255}},
        {"自宅", false, {160, 90, 60, 255}},
        {"自宅", false, {150, 100, 70, 255}},
        {"自宅", false, {140, 110, 80, 255}},
        {"自宅", false, {130, 120, 90, 255}},
        {"自宅", false, {120, 130, 100, 255}},
        {"武將宅", false, {150, 80, 60, 255}},
        {"武將宅", false, {140, 100, 70, 255}},
        {"武將宅", false, {130, 110, 90, 255}},
        {"", false, {}},
        {"", false, {}},
        {"", false, {}},
        {"交易所", false, {180, 150, 90, 255}},
    };
    return offset < sizeof kLooks / sizeof kLooks[0] ? kLooks[offset] : FacilityLook{"", false, {150, 130, 100, 255}};
}

void PaintRoom(Canvas& c, Rgba tone, uint32_t seed) {
    const Rgba paper{236, 226, 200, 255}, wood = Shade(SampleShellPicturesMix(tone, Rgba{90, 60, 40, 255}, 0.6), 0.9);
    const int floorY = 400;
    for (uint32_t y = 0; y < c.h; ++y)
        for (uint32_t x = 0; x < c.w; ++x) {
            const double n = Noise(x / 9.0, y / 9.0, seed, 0, 3);
            Rgba p;
            if (static_cast<int>(y) < floorY) {
                // Sliding paper doors between posts, a lattice over the paper.
                const int px = static_cast<int>(x) % 200, py = static_cast<int>(y);
                const bool post = px < 14 || (py > 60 && py < 82) || py < 14;
                const bool lattice = py > 82 && ((px - 14) % 31 < 3 || (py - 82) % 40 < 3);
                if (post) p = Shade(wood, 0.85 + 0.2 * n);
                else if (lattice) p = Shade(wood, 1.05 + 0.1 * n);
                else p = Shade(SampleShellPicturesMix(paper, tone, 0.18), 0.92 + 0.12 * n);
            } else {
                // Floor boards running into the room.
                const double depth = (y - floorY) / static_cast<double>(c.h - floorY);
                const double cx = (static_cast<double>(x) - 400.0) / (0.4 + depth);
                const bool seam = static_cast<int>(std::fabs(cx)) % 90 < 3;
                p = Shade(SampleShellPicturesMix(wood, tone, 0.35),
                          (0.7 + 0.35 * depth) * (seam ? 0.7 : 1.0) * (0.94 + 0.1 * n));
            }
            c.At(x, y) = p;
        }
    // The shadow line where the wall meets the floor.
    Fill(c, 0, floorY - 4, static_cast<int>(c.w), 4, Shade(wood, 0.6));
}

void PaintYard(Canvas& c, Rgba tone, uint32_t seed, bool castle) {
    const Rgba skyTop{150, 180, 210, 255}, skyLow{230, 226, 210, 255};
    const int horizon = 330;
    for (uint32_t y = 0; y < c.h; ++y)
        for (uint32_t x = 0; x < c.w; ++x) {
            const double n = Noise(x / 12.0, y / 12.0, seed, 0, 3);
            Rgba p;
            if (static_cast<int>(y) < horizon)
                p = Shade(SampleShellPicturesMix(skyTop, skyLow, y / static_cast<double>(horizon)), 0.97 + 0.06 * n);
            else
                p = Shade(SampleShellPicturesMix(tone, Rgba{170, 150, 110, 255}, 0.5),
                          0.75 + 0.3 * n + 0.15 * (y - horizon) / 270.0);
            c.At(x, y) = p;
        }
    // Far hills in mist.
    for (uint32_t x = 0; x < c.w; ++x) {
        const double ridge = horizon - 90 * Noise(x / 120.0, 1.5, seed + 5, 0, 4);
        for (int y = static_cast<int>(ridge); y < horizon; ++y)
            c.At(x, y) = SampleShellPicturesMix(c.At(x, y), Rgba{96, 110, 120, 255}, 0.55);
    }
    if (castle) {
        // A keep of three roofs on a stone base.
        const Rgba stone{120, 116, 110, 255}, wall{232, 228, 216, 255}, roof{60, 70, 84, 255};
        Fill(c, 250, 270, 300, 70, stone);
        for (int tier = 0; tier < 3; ++tier) {
            const int w = 240 - tier * 60, x0 = 400 - w / 2, y0 = 220 - tier * 70;
            Fill(c, x0, y0, w, 50, wall);
            for (int k = 0; k < 24; ++k) Fill(c, x0 - 24 + k, y0 - 4 - k / 2, w + 48 - 2 * k, 1, roof);
        }
    } else {
        // A gate of two posts and a beam.
        const Rgba post = Shade(tone, 0.5);
        Fill(c, 180, 170, 22, 200, post);
        Fill(c, 598, 170, 22, 200, post);
        Fill(c, 150, 160, 500, 20, post);
        Fill(c, 170, 196, 460, 12, post);
    }
}

void PaintFacilities(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 3, "facility FIRST LAST");
    const uint32_t first = Id(w[1]), last = Id(w[2]);
    for (uint32_t id = first; id <= last; ++id) {
        const FacilityLook look = LookOf(id - first);
        if (!*look.name) continue;
        Canvas c(800, 600);
        if (look.outdoors)
            PaintYard(c, look.tone, id, look.name == std::string("城") || look.name == std::string("皇宮"));
        else PaintRoom(c, look.tone, id);
        // The name down the left side and a seal under it: clear of the
        // command buttons in the top right corner, of the speaker's portrait
        // on the right and of the name plate in the lower left corner.
        DrawBrushText(c, look.name, 40, 72, 64, Rgba{30, 24, 20, 255}, true);
        const int n = static_cast<int>(std::string(look.name).size() / 3);
        Fill(c, 52, 88 + n * 72, 40, 40, Rgba{170, 36, 30, 255});
        DitherToPalette(c);
        add(id, c, 2, false);
    }
}

// A silk banner across the middle of a page that is otherwise clear.
void PaintBanner(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 3, "banner ID TITLE");
    Canvas c(800, 600);
    const Rgba silk{200, 60, 44, 255}, rim{120, 90, 40, 255};
    for (uint32_t y = 220; y < 380; ++y)
        for (uint32_t x = 0; x < c.w; ++x) {
            const double n = Noise(x / 6.0, y / 6.0, Id(w[1]), 0, 2);
            const bool edge = y < 228 || y >= 372;
            c.At(x, y) = edge ? Shade(rim, 0.9 + 0.2 * n) : Shade(silk, 0.85 + 0.2 * n);
        }
    DrawBrushText(c, w[2], 400 - static_cast<int>(w[2].size() / 3) * 48, 250, 96, Rgba{248, 236, 200, 255}, false);
    DitherToPalette(c);
    add(Id(w[1]), c, 2, false);
}

// ------------------------------------------------------------ name plates

void PaintNamePlates(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 3, "nameplates FIRST LAST");
    const uint32_t first = Id(w[1]), last = Id(w[2]);
    for (uint32_t id = first; id <= last; ++id) {
        Canvas c(64, 146);
        const Rgba wood = Shade(Rgba{150, 100, 60, 255}, 0.8 + 0.05 * ((id - first) % 5));
        for (uint32_t y = 0; y < c.h; ++y)
            for (uint32_t x = 4; x < 64; ++x) {
                const double n = Noise(x / 3.0, y / 14.0, id, 0, 3);
                const bool rimLine = x < 6 || x > 61 || y < 2 || y > 143;
                c.At(x, y) = rimLine ? Shade(wood, 0.5) : Shade(wood, 0.8 + 0.3 * n);
            }
        // A tassel cord on the left and its knot.
        for (uint32_t y = 10; y < 140; ++y) c.At(16, y) = c.At(17, y) = Rgba{170, 40, 36, 255};
        Fill(c, 12, 120, 10, 10, Rgba{200, 60, 50, 255});
        add(id, c, 2, false);
    }
}

// The paper strip behind the name: its caps fade out at their ends.
void PaintNameStrip(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 2, "namestrip FIRST");
    const uint32_t first = Id(w[1]);
    const uint32_t heights[3] = {8, 16, 8};
    for (uint32_t k = 0; k < 3; ++k) {
        Canvas c(24, heights[k]);
        for (uint32_t y = 0; y < c.h; ++y)
            for (uint32_t x = 0; x < c.w; ++x) {
                Rgba p = Shade(Rgba{240, 232, 208, 255}, 0.95 + 0.05 * Noise(x / 2.0, y / 2.0, first + k, 0, 2));
                const bool side = x == 0 || x == 23;
                uint32_t a = side ? 160 : 255;
                if (k == 0 && y < 3) a = 80 + 60 * y;
                if (k == 2 && y > 4) a = 80 + 60 * (7 - y);
                p.a = static_cast<uint8_t>(a);
                c.At(x, y) = p;
            }
        add(first + k, c, 2, true);
    }
}

// ---------------------------------------------------------- shell screens

// Nine frames of a band of clouds whose light drifts along it.
void PaintBackgroundBand(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 4, "bgband ID HEIGHT COLOUR");
    const uint32_t height = std::stoul(w[2]);
    const Rgba base = ParseColour(w[3]);
    Canvas c(800, height * 9);
    for (uint32_t f = 0; f < 9; ++f)
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < 800; ++x) {
                const double n = Noise(x / 40.0 + f * 0.35, y / 12.0, Id(w[1]), 0, 3);
                const double edge = std::min(y, height - 1 - y) / 6.0;
                Rgba p = Shade(base, 0.7 + 0.5 * n);
                if (y == 0 || y == height - 1) p = Shade(base, 0.45);
                p.a = edge < 0.2 && n < 0.45 ? 0 : 255;
                c.At(x, f * height + y) = p;
            }
    DitherToPalette(c);
    add(Id(w[1]), c, 2, false);
}

void PaintTitlePlate(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 4, "titleplate ID WxH COLOUR");
    uint32_t width = 0, height = 0;
    Size(w[2], width, height);
    Canvas c(width, height);
    PaintPlatePiece(c, 0, width, false, true, ParseColour(w[3]), 0);
    add(Id(w[1]), c, 2, false);
}

// The world map from the terrain layer: sea, plains, hills and mountains,
// darker coasts, on paper.
void PaintWorldMap(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 2, "worldmap ID [WxH RIM]");
    // A smaller picture (the place map's mini-map) keeps a wooden rim round the map.
    uint32_t width = 800, height = 600, rim = 0;
    if (w.size() >= 4) {
        const size_t cross = w[2].find('x');
        if (cross == std::string::npos) throw std::runtime_error("worldmap: WxH");
        width = Id(w[2].substr(0, cross));
        height = Id(w[2].substr(cross + 1));
        rim = Id(w[3]);
        if (width <= 2 * rim || height <= 2 * rim) throw std::runtime_error("worldmap: rim too wide");
    }
    const std::vector<std::string> rows = ReadTerrainRows(ManifestSourceDir() + "/world");
    if (rows.empty()) throw std::runtime_error("worldmap: no terrain layer under " + ManifestSourceDir());
    const size_t cols = rows[0].size();
    auto cell = [&](int cx, int cy) -> char {
        cy = std::clamp(cy, 0, static_cast<int>(rows.size()) - 1);
        cx = std::clamp(cx, 0, static_cast<int>(cols) - 1);
        return static_cast<size_t>(cx) < rows[cy].size() ? rows[cy][cx] : '~';
    };
    Canvas c(width, height);
    const uint32_t innerW = width - 2 * rim, innerH = height - 2 * rim;
    const Rgba sea{88, 128, 150, 255}, plain{168, 176, 112, 255}, hill{160, 136, 92, 255}, peak{110, 96, 80, 255};
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            if (x < rim || y < rim || x >= width - rim || y >= height - rim) {
                const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
                c.At(x, y) = Shade(Rgba{122, 80, 42, 255}, edge ? 0.6 : 0.9 + 0.2 * Noise(x / 3.0, y / 3.0, 5, 0, 2));
                continue;
            }
            const uint32_t ix = x - rim, iy = y - rim;
            const int cx = static_cast<int>(ix * cols / innerW), cy = static_cast<int>(iy * rows.size() / innerH);
            const char t = cell(cx, cy);
            const double n = Noise(x / 7.0, y / 7.0, 77, 0, 4);
            Rgba p;
            if (t == '~') {
                bool coast = false;
                for (int d = -1; d <= 1; ++d) coast = coast || cell(cx + d, cy) != '~' || cell(cx, cy + d) != '~';
                p = Shade(sea, coast ? 1.12 : 0.9 + 0.15 * n);
            } else if (t == '3') {
                p = Shade(hill, 0.85 + 0.3 * n);
            } else if (t >= 'a' && t <= 'f') {
                p = Shade(peak, 0.75 + 0.4 * n);
            } else {
                p = Shade(plain, 0.88 + 0.2 * n);
            }
            c.At(x, y) = p;
        }
    DitherToPalette(c);
    add(Id(w[1]), c, 2, false);
}

// ---------------------------------------------------------- title screens

void PaintTitlePrompt(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 3, "titleprompt ID TEXT");
    Canvas c(800, 48);
    const int n = static_cast<int>(w[2].size() / 3);
    DrawBrushText(c, w[2], 400 - n * 18, 4, 36, Rgba{248, 236, 200, 255}, false);
    add(Id(w[1]), c, 2, false);
}

void PaintTitleBand(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 4, "titleband ID WxH COLOUR [TOP]");
    uint32_t width = 0, height = 0;
    Size(w[2], width, height);
    const Rgba base = ParseColour(w[3]);
    // The strip may lie lower in its picture, leaving its top rows clear
    // (the bottom band passes below the prompt).
    const uint32_t top = w.size() >= 5 && w[4] != "lz" ? Id(w[4]) : 0;
    if (top >= height) throw std::runtime_error("titleband: TOP below the picture");
    const double strip = height - top;
    Canvas c(width, height);
    for (uint32_t y = top; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // Curled clouds: a wave along the band, thicker in the middle.
            const double wave = std::sin(x / 23.0) * strip / 4.0 + strip / 2.0;
            const double d = std::fabs(static_cast<double>(y - top) - wave);
            const double n = Noise(x / 10.0, (y - top) / 5.0, Id(w[1]), 0, 2);
            if (d < strip / 3.0 + 3 * n) {
                Rgba p = Shade(base, 0.8 + 0.35 * n);
                p.a = 255;
                c.At(x, y) = p;
            }
        }
    DitherToPalette(c);
    add(Id(w[1]), c, 2, false);
}

void PaintPetal(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 4, "petal ID SIZE COLOUR");
    const int size = std::stoi(w[2]);
    const Rgba base = ParseColour(w[3]);
    Canvas c(size, size);
    const double r = size / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // An ellipse leaning along the fall, lighter at its heart.
            const double u = (x - r + 0.5 + (y - r + 0.5)) / 1.414, v = (x - y) / 1.414;
            const double d = (u * u) / (r * r) + (v * v) / (r * r * 0.3);
            if (d > 1.0) continue;
            Rgba p = Shade(base, 1.15 - 0.3 * d);
            p.a = 255;
            c.At(x, y) = p;
        }
    add(Id(w[1]), c, 2, false);
}

void PaintTitleScene(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 3, "titlescene ID WxH");
    uint32_t width = 0, height = 0;
    Size(w[2], width, height);
    Canvas c(width, height);
    const Rgba skyTop{236, 200, 170, 255}, skyLow{250, 232, 206, 255}, sea{70, 110, 140, 255};
    const uint32_t shore = height * 3 / 4;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const double n = Noise(x / 8.0, y / 8.0, 41, 0, 3);
            c.At(x, y) = y < shore ? Shade(SampleShellPicturesMix(skyTop, skyLow, y / static_cast<double>(shore)),
                                           0.96 + 0.06 * n)
                                   : Shade(sea, 0.85 + 0.25 * n + 0.1 * std::sin(x / 9.0 + y));
        }
    // Three ranges of hills, far and pale to near and dark.
    for (int layer = 0; layer < 3; ++layer)
        for (uint32_t x = 0; x < width; ++x) {
            const double ridge =
                shore - (90 - layer * 22) * Noise(x / 110.0 + layer * 7, layer * 2.0, 60 + layer, 0, 5);
            for (uint32_t y = static_cast<uint32_t>(std::max(0.0, ridge)); y < shore; ++y)
                c.At(x, y) = SampleShellPicturesMix(c.At(x, y), Rgba{60, 70, 76, 255}, 0.3 + 0.22 * layer);
        }
    DitherToPalette(c);
    add(Id(w[1]), c, 2, false);
}

// Dark lacquer above and below the band, the title in brush script above.
void PaintTitlePicture(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 3, "titlepicture ID TITLE");
    Canvas c(800, 600);
    const Rgba lacquer{44, 26, 22, 255};
    for (uint32_t y = 0; y < 600; ++y)
        for (uint32_t x = 0; x < 800; ++x) {
            if (y >= 208 && y < 408) continue;  // the band shows through
            const double n = Noise(x / 30.0, y / 30.0, 91, 0, 3);
            Rgba p = Shade(lacquer, 0.8 + 0.4 * n);
            if (y == 204 || y == 205 || y == 410 || y == 411) p = Rgba{190, 150, 70, 255};
            c.At(x, y) = p;
        }
    std::string text = w[2];
    std::replace(text.begin(), text.end(), '_', ' ');  // a manifest word has no spaces
    const int n = static_cast<int>(text.size());
    DrawBrushText(c, text, 400 - n * 17, 70, 72, Rgba{232, 196, 120, 255}, false);
    DitherToPalette(c);
    add(Id(w[1]), c, 2, false);
}

RegisterDirective titlescene("titlescene", PaintTitleScene);
RegisterDirective titlepicture("titlepicture", PaintTitlePicture);
RegisterDirective facility("facility", PaintFacilities);
RegisterDirective banner("banner", PaintBanner);
RegisterDirective nameplates("nameplates", PaintNamePlates);
RegisterDirective namestrip("namestrip", PaintNameStrip);
RegisterDirective bgband("bgband", PaintBackgroundBand);
RegisterDirective titleplate("titleplate", PaintTitlePlate);
RegisterDirective worldmap("worldmap", PaintWorldMap);
RegisterDirective titleprompt("titleprompt", PaintTitlePrompt);
RegisterDirective titleband("titleband", PaintTitleBand);
RegisterDirective petal("petal", PaintPetal);

}  // namespace
}  // namespace kit
