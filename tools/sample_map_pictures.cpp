// Directives of the sample manifest for the world map's pictures:
//   mapblocks FIRST       the zoomed map's block pictures (256 x 160, one per
//                         distinct block of the land map's terrain, 32 pixels
//                         to a cell); the last picture number is open sea too
//   mapoverview FIRST     the 100 overview tiles (352 x 224, 8 pixels to a cell)
//                         over one shared palette
//   mapicons FIRST        the 35 place icons with alpha
//   mapscreens FIRST      the three 800 x 600 map screen pictures: the small
//                         map, its foreground (keyed on index 0) and the index
//                         map of regions (1..15) and waterway zones (16..31)
#include "tools/archive_writer.h"
#include "tools/map_block_writer.h"
#include "tools/sample_pictures.h"
#include "tools/world_sources.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace kit {
namespace {

constexpr int kBlockW = 256, kBlockH = 160, kSampleMapPicturesCell = 32;
const Rgba kSea{70, 112, 150, 255}, kShallow{108, 150, 176, 255}, kSand{212, 196, 150, 255};
const Rgba kPlain{150, 172, 102, 255}, kHill{152, 138, 92, 255}, kPeak{116, 104, 92, 255}, kSnow{236, 236, 230, 255};

// Value noise that repeats every px lattice units across and py down (each
// octave doubles both), so that a block's texture meets the next block's.
double PeriodicNoise(double x, double y, uint32_t seed, int px, int py, int octaves) {
    auto lattice = [](int ix, int iy, int px, int py, uint32_t s) {
        ix = ((ix % px) + px) % px;
        iy = ((iy % py) + py) % py;
        uint32_t h = static_cast<uint32_t>(ix) * 374761393u + static_cast<uint32_t>(iy) * 668265263u + s * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
    };
    auto smooth = [](double t) { return t * t * (3 - 2 * t); };
    double sum = 0, amp = 1, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
        const double tx = smooth(x - ix), ty = smooth(y - iy);
        const double a = lattice(ix, iy, px, py, seed + o), b = lattice(ix + 1, iy, px, py, seed + o);
        const double c = lattice(ix, iy + 1, px, py, seed + o), d = lattice(ix + 1, iy + 1, px, py, seed + o);
        sum += amp * (a + (b - a) * tx + (c + (d - c) * tx - a - (b - a) * tx) * ty);
        norm += amp;
        amp *= 0.5;
        x *= 2;
        y *= 2;
        px *= 2;
        py *= 2;
    }
    return sum / norm;
}

// Noise of one block's pixels, the same for every block so that identical
// blocks get identical pictures.
struct BlockNoise {
    static constexpr size_t kPixels = static_cast<size_t>(kBlockW) * kBlockH;
    std::vector<float> wx, wy, tex;
    BlockNoise() : wx(kPixels), wy(kPixels), tex(kPixels) {
        for (int y = 0; y < kBlockH; ++y)
            for (int x = 0; x < kBlockW; ++x) {
                const size_t i = static_cast<size_t>(y) * kBlockW + x;
                wx[i] = static_cast<float>(Noise(x / 14.0, y / 14.0, 301, 0, 2));
                wy[i] = static_cast<float>(Noise(x / 14.0, y / 14.0, 302, 0, 2));
                // The texture repeats every block, so that blocks meet without a seam.
                tex[i] = static_cast<float>(PeriodicNoise(x / 8.0, y / 8.0, 303, kBlockW / 8, kBlockH / 8, 3));
            }
    }
};

// A shade in eight steps, so that a picture keeps few colours.
Rgba Step(Rgba c, double f) { return Shade(c, 0.8 + std::floor(std::clamp(f, 0.0, 0.999) * 8) * 0.05); }

Rgba TerrainColour(char cls, double tex, bool nearLand, bool nearSea) {
    switch (cls) {
    case kMapSea: return nearLand ? Step(kShallow, tex) : Step(kSea, tex);
    case kMapHill: return Step(kHill, tex);
    case kMapPeak: return tex > 0.7 ? Step(kSnow, tex - 0.5) : Step(kPeak, tex);
    default: return nearSea && tex > 0.55 ? kSand : Step(kPlain, tex);
    }
}

void PaintBlock(const MapBlockPicture& p, const BlockNoise& n, Canvas& c) {
    auto at = [&](int col, int row) {
        col = std::clamp(col, 0, 9);
        row = std::clamp(row, 0, 6);
        return p.cells[static_cast<size_t>(row) * 10 + col];
    };
    for (int y = 0; y < kBlockH; ++y)
        for (int x = 0; x < kBlockW; ++x) {
            const size_t i = static_cast<size_t>(y) * kBlockW + x;
            // Coasts wander inside the block and meet its edges straight.
            const double window =
                std::min({1.0, x / 16.0, (kBlockW - 1 - x) / 16.0, y / 16.0, (kBlockH - 1 - y) / 16.0});
            const double sx = x + (n.wx[i] - 0.5) * 28 * window, sy = y + (n.wy[i] - 0.5) * 28 * window;
            const int col = static_cast<int>(std::floor(sx / kSampleMapPicturesCell)) + 1,
                      row = static_cast<int>(std::floor(sy / kSampleMapPicturesCell)) + 1;
            const char cls = at(col, row);
            bool nearLand = false, nearSea = false;
            for (int d = -1; d <= 1; d += 2) {
                const int ncol = static_cast<int>(std::floor((sx + d * 10) / kSampleMapPicturesCell)) + 1;
                const int nrow = static_cast<int>(std::floor((sy + d * 10) / kSampleMapPicturesCell)) + 1;
                for (char o : {at(ncol, row), at(col, nrow)}) {
                    nearLand = nearLand || o != kMapSea;
                    nearSea = nearSea || o == kMapSea;
                }
            }
            c.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) = TerrainColour(cls, n.tex[i], nearLand, nearSea);
        }
}

void PaintMapBlocks(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 2, "mapblocks FIRST");
    const uint32_t first = Id(w[1]);
    MapBlockLayout layout;
    std::string error;
    if (!BuildMapBlockLayout(ManifestSourceDir() + "/world", layout, error)) throw std::runtime_error(error);
    const BlockNoise noise;
    Canvas c(kBlockW, kBlockH);
    for (size_t k = 0; k < layout.pictures.size(); ++k) {
        PaintBlock(layout.pictures[k], noise, c);
        add(first + static_cast<uint32_t>(k), c, 2, false);
    }
    // Table values out of range show the last picture: open sea as well.
    if (layout.pictures.size() < 1360) {
        PaintBlock(layout.pictures[0], noise, c);
        add(first + 1359, c, 2, false);
    }
}

// The painted map's classes per cell of the 440 x 280 map.
std::vector<char> ReadTerrainCells() {
    std::vector<char> cells;
    std::string error;
    if (!ReadPaintedMapClasses(ManifestSourceDir() + "/world", cells, error)) throw std::runtime_error(error);
    return cells;
}

void PaintMapOverview(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 2, "mapoverview FIRST");
    const uint32_t first = Id(w[1]);
    const std::vector<char> cells = ReadTerrainCells();
    std::vector<float> tex(size_t{64} * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) tex[y * 64 + x] = static_cast<float>(Noise(x / 4.0, y / 4.0, 311, 16, 2));
    auto cls = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= 440 || y >= 280) return static_cast<char>(kMapSea);
        return cells[static_cast<size_t>(y) * 440 + x];
    };
    Canvas c(352, 224);
    for (int n = 0; n < 100; ++n) {
        const int ox = (n % 10) * 352, oy = (n / 10) * 224;
        for (int y = 0; y < 224; ++y)
            for (int x = 0; x < 352; ++x) {
                const int X = ox + x, Y = oy + y, cx = X / 8, cy = Y / 8;
                const char k = cls(cx, cy);
                bool nearLand = false, nearSea = false;
                for (const auto& d : {std::array<int, 2>{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    nearLand = nearLand || cls(cx + d[0], cy + d[1]) != kMapSea;
                    nearSea = nearSea || cls(cx + d[0], cy + d[1]) == kMapSea;
                }
                c.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) =
                    TerrainColour(k, tex[(Y % 64) * 64 + X % 64], nearLand, nearSea);
            }
        // The overview takes the palette of its first tile: all share one.
        DitherToPalette(c);
        add(first + static_cast<uint32_t>(n), c, kFixedPaletteFormat, false);
    }
}

// ------------------------------------------------------------------ icons

struct IconShape {
    int w, h;
    int kind;  // 0 castle, 1 town, 2 mountain fort, 3 sea fort
    bool named;
};

IconShape IconOf(int i) {
    static const int kSizes[4][2] = {{64, 58}, {72, 62}, {78, 68}, {84, 74}};
    if (i < 5) return {84, 74, 0, true};
    if (i < 9) return {78, 68, 1, true};
    if (i < 21) return {kSizes[(i - 9) % 4][0], kSizes[(i - 9) % 4][1], 0, false};
    if (i < 29) return {kSizes[(i - 21) % 4][0], kSizes[(i - 21) % 4][1], 1, false};
    if (i < 32) return {kSizes[i - 29][0], kSizes[i - 29][1], 2, false};
    return {kSizes[i - 32][0], kSizes[i - 32][1], 3, false};
}

void Rect(Canvas& c, double x0, double y0, double x1, double y1, Rgba colour) {
    Fill(c, static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0), colour);
}

// A roof tier: a trapezoid wider at the eaves.
void Roof(Canvas& c, double cx, double top, double bottom, double half, Rgba colour) {
    for (int y = static_cast<int>(top); y < static_cast<int>(bottom); ++y) {
        const double t = (y - top) / std::max(1.0, bottom - top);
        const double hw = half * (0.45 + 0.55 * t);
        Rect(c, cx - hw, y, cx + hw, y + 1, Shade(colour, 0.8 + 0.3 * t));
    }
}

void PaintIcon(int i, Canvas& c) {
    const IconShape s = IconOf(i);
    const double W = s.w, H = s.h, cx = W / 2;
    const Rgba stone{150, 146, 136, 255}, wall{240, 236, 226, 255}, wood{130, 90, 56, 255};
    const Rgba roof = s.named ? Rgba{60, 70, 90, 255} : Rgba{70, 76, 84, 255}, gold{220, 180, 70, 255};
    // A soft shadow on the ground.
    for (uint32_t y = 0; y < c.h; ++y)
        for (uint32_t x = 0; x < c.w; ++x) {
            const double dx = (x - cx) / (W * 0.45), dy = (y - H * 0.86) / (H * 0.12);
            if (dx * dx + dy * dy < 1) c.At(x, y) = Rgba{30, 30, 20, 90};
        }
    switch (s.kind) {
    case 0:  // a keep on a stone base
        Rect(c, cx - W * 0.36, H * 0.62, cx + W * 0.36, H * 0.86, stone);
        Rect(c, cx - W * 0.24, H * 0.40, cx + W * 0.24, H * 0.64, wall);
        Roof(c, cx, H * 0.30, H * 0.42, W * 0.32, roof);
        Rect(c, cx - W * 0.16, H * 0.20, cx + W * 0.16, H * 0.31, wall);
        Roof(c, cx, H * 0.08, H * 0.21, W * 0.22, roof);
        if (s.named) Rect(c, cx - 3, H * 0.04, cx + 3, H * 0.09, gold);
        break;
    case 1:  // houses behind a low wall
        for (int k = 0; k < 3; ++k) {
            const double hx = W * (0.24 + 0.26 * k), top = H * (0.36 + 0.08 * (k % 2));
            Rect(c, hx - W * 0.11, top + H * 0.14, hx + W * 0.11, H * 0.78, wall);
            Roof(c, hx, top, top + H * 0.16, W * 0.15, Rgba{150, 80, 56, 255});
        }
        Rect(c, W * 0.08, H * 0.74, W * 0.92, H * 0.84, stone);
        if (s.named) Rect(c, cx - 4, H * 0.22, cx + 4, H * 0.30, gold);
        break;
    case 2:  // a stockade on a mound
        for (uint32_t y = 0; y < c.h; ++y)
            for (uint32_t x = 0; x < c.w; ++x) {
                const double dx = (x - cx) / (W * 0.44), dy = (y - H * 0.84) / (H * 0.36);
                if (dx * dx + dy * dy < 1 && y < H * 0.86) c.At(x, y) = Rgba{110, 124, 70, 255};
            }
        // NOLINTNEXTLINE(cert-flp30-c,clang-analyzer-security.FloatLoopCounter): posts 5 pixels apart, as drawn
        for (double x = cx - W * 0.26; x < cx + W * 0.26; x += 5) Rect(c, x, H * 0.36, x + 4, H * 0.66, wood);
        Roof(c, cx, H * 0.22, H * 0.36, W * 0.16, Rgba{90, 60, 40, 255});
        break;
    default:  // a fort by the water with a boat
        Rect(c, W * 0.06, H * 0.70, W * 0.94, H * 0.88, Rgba{90, 130, 170, 255});
        Rect(c, cx - W * 0.22, H * 0.40, cx + W * 0.18, H * 0.72, wood);
        Roof(c, cx - W * 0.02, H * 0.26, H * 0.40, W * 0.26, roof);
        Rect(c, W * 0.66, H * 0.62, W * 0.90, H * 0.70, Rgba{100, 70, 40, 255});
        Rect(c, W * 0.77, H * 0.40, W * 0.79, H * 0.62, Rgba{80, 60, 40, 255});
        break;
    }
}

void PaintMapIcons(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 2, "mapicons FIRST");
    const uint32_t first = Id(w[1]);
    for (int i = 0; i < 35; ++i) {
        const IconShape s = IconOf(i);
        Canvas c(static_cast<uint32_t>(s.w), static_cast<uint32_t>(s.h));
        PaintIcon(i, c);
        add(first + static_cast<uint32_t>(i), c, 1, true);
    }
}

// ------------------------------------------------------- map screen pictures

void PaintMapScreens(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 2, "mapscreens FIRST");
    const uint32_t first = Id(w[1]);
    const std::vector<char> cells = ReadTerrainCells();
    // The small map: the land map at the scale of the places' second points
    // (8 pixels to a small-map unit of 440 / 25 by 280 / 33 cells).
    // The small map: 80 x 51 cells of 8 pixels, where the places' second
    // points lie.
    constexpr int kMapW = 640, kMapH = 408;
    auto cellAt = [&](int px, int py) { return std::array<int, 2>{px * 440 / kMapW, py * 280 / kMapH}; };
    std::vector<std::string> areaRows;
    {
        std::ifstream in(ManifestSourceDir() + "/world/map_area.txt");
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty() && line[0] != '#') areaRows.push_back(line);
        }
    }
    auto area = [&](int cx, int cy) {
        if (areaRows.empty()) return 99;
        const std::string& row = areaRows[std::min<size_t>(cy / 2, areaRows.size() - 1)];
        const size_t at = static_cast<size_t>(cx / 2) * 2;
        return at + 1 < row.size() ? std::stoi(row.substr(at, 2)) : 99;
    };
    WorldSources sources;
    std::string error;
    if (!ReadWorldSources(ManifestSourceDir() + "/world", sources, error)) throw std::runtime_error(error);
    std::vector<int> regionOfCountry(66, -1);
    for (const PlaceSource& p : sources.places)
        if (p.kind == 1 && p.country >= 0 && p.country < 66 && p.region >= 0) regionOfCountry[p.country] = p.region;
    static const int kZoneIndex[16] = {16, 17, 19, 18, 20, 22, 21, 23, 24, 25, 26, 28, 27, 29, 30, 31};

    Canvas base(800, 600), front(800, 600), index(800, 600);
    for (uint32_t y = 0; y < 600; ++y)
        for (uint32_t x = 0; x < 800; ++x) {
            const double n = Noise(x / 9.0, y / 9.0, 321, 0, 2);
            base.At(x, y) = Step(Rgba{222, 206, 170, 255}, n);
            index.At(x, y) = Rgba{0, 0, 0, 0};
            // The foreground: a border around the screen and around the map.
            const bool border = x < 6 || y < 6 || x >= 794 || y >= 594;
            const bool mapEdge =
                (x >= kMapW && x < kMapW + 3 && y < kMapH + 3) || (y >= kMapH && y < kMapH + 3 && x < kMapW + 3);
            front.At(x, y) = border || mapEdge ? Rgba{96, 64, 40, 255} : Rgba{0, 0, 0, 0};
        }
    for (int y = 0; y < kMapH; ++y)
        for (int x = 0; x < kMapW; ++x) {
            const auto [cx, cy] = cellAt(x, y);
            const char k = cells[static_cast<size_t>(cy) * 440 + cx];
            base.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) =
                TerrainColour(k, Noise(x / 3.0, y / 3.0, 322, 0, 2), false, false);
            const int a = area(cx, cy);
            int value = 0;
            if (a >= 0 && a < 66 && regionOfCountry[a] >= 0 && regionOfCountry[a] < 15) value = regionOfCountry[a] + 1;
            else if (a >= 66 && a < 82) value = kZoneIndex[a - 66];
            const uint8_t v = static_cast<uint8_t>(value);
            index.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) =
                value ? Rgba{v, v, v, 255} : Rgba{0, 0, 0, 0};
        }
    DitherToPalette(base);
    add(first, base, 2, false);
    add(first + 1, front, 2, false);
    add(first + 2, index, kTintIndexedFormat, false);
}

RegisterDirective mapblocks("mapblocks", PaintMapBlocks);
RegisterDirective mapoverview("mapoverview", PaintMapOverview);
RegisterDirective mapicons("mapicons", PaintMapIcons);
RegisterDirective mapscreens("mapscreens", PaintMapScreens);

}  // namespace
}  // namespace kit
