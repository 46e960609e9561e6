// The new-field and mine games' pictures, two manifest lines:
//   fieldgame   the backdrop (0x8902C), the next-tile panel (0x8902D,
//               272 x 120), 25 plot tiles (0x8902E.., 48 x 48: the dry
//               source, the wet tiles of kinds 0..10, the wet source, the dry
//               tiles of kinds 0..10, the empty plot) and the frame around
//               the source (0x89047, 240 x 144);
//   minegame    the rock (0x89048), four dig frames (0x89049, 48 x 192), the
//               dug ground (0x8904A), the miner (0x8904B), the backdrop
//               (0x8904C), four sparkle frames (0x8904E, 192 x 48), the big,
//               medium and small nuggets (0x8904F..0x89051), the four arrows
//               north, south, east, west (0x89052..0x89055), all 48 x 48
//               cells, and the counter bar (0x89069, 128 x 24).
// All 8-bit with index 0 clear.
#include "tools/sample_pictures.h"

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

// Paints the field and mine games' pictures from arithmetic and the shared paint helpers, handing
// each finished canvas to the caller's add under a fixed picture number. Two entry painters, one
// for each manifest word, make a canvas for a picture, run small tile painters on it and add it.
// Within a tile later writes replace earlier ones, so the order of the layers decides the look. No
// changing state is kept between pictures; what must stay in step are the loop indices, the small
// tables and the picture numbers.
constexpr Rgba kClear{0, 0, 0, 0};
constexpr Rgba kSampleFieldMinePicturesInk{48, 36, 28, 255};
constexpr Rgba kSoil{150, 112, 64, 255};
constexpr Rgba kDryBed{110, 78, 44, 255};
constexpr Rgba kWater{56, 120, 216, 255};

// West, east, north, south openings of the channel kinds 0..10.
constexpr bool kOpens[11][4] = {{0, 0, 1, 1}, {1, 1, 0, 0}, {0, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 0, 1}, {1, 1, 1, 0},
                                {0, 1, 1, 0}, {1, 0, 1, 0}, {0, 1, 0, 1}, {1, 0, 0, 1}, {1, 1, 1, 1}};

// Fills the whole 48 x 48 canvas with noisy soil. Rows 3, 11, 19, 27, 35 and 43 are darkened, then
// the outermost ring of pixels replaces both with a flat dark border, so adjoining plots can be
// told apart.
void Plot(Canvas& c, uint32_t seed) {
    for (uint32_t y = 0; y < 48; ++y)
        for (uint32_t x = 0; x < 48; ++x) {
            const double n = Noise(x, y, seed, 48, 3);
            Rgba p = Shade(kSoil, 0.8 + 0.35 * n);
            if (y % 8 == 3) p = Shade(p, 0.82);  // furrows
            const int edge = std::min({int(x), int(y), 47 - int(x), 47 - int(y)});
            if (edge == 0) p = Shade(kSoil, 0.55);
            c.At(x, y) = p;
        }
}

// A channel of kind (0..10) over the plot: a bed from the centre to each
// opening, filled with water when wet.
void Channel(Canvas& c, int kind, bool wet) {
    // kind indexes kOpens with no check, so it must be 0..10; the caller gets that range from i -
    // 1 for wet tiles and i - 13 for dry ones.
    const Rgba bed = wet ? kWater : kDryBed;
    // Paints one rectangle with its own one-pixel dark rim. The wet highlights test x + y in tile
    // coordinates, so the diagonal streaks run on from one band into the next.
    auto band = [&](int x0, int y0, int w, int h) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                const bool rim = x == x0 || y == y0 || x == x0 + w - 1 || y == y0 + h - 1;
                c.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) =
                    rim ? Shade(bed, 0.7) : (wet && (x + y) % 7 == 0 ? Tint(kWater, 1.4) : bed);
            }
    };
    // The hub comes first and each arm reaches 8 pixels into it, which overpaints the hub's rim at
    // the open sides only. An arm that stopped at the hub's edge would leave a dark line across
    // the channel.
    band(16, 16, 16, 16);
    if (kOpens[kind][0]) band(0, 16, 24, 16);
    if (kOpens[kind][1]) band(24, 16, 24, 16);
    if (kOpens[kind][2]) band(16, 0, 16, 24);
    if (kOpens[kind][3]) band(16, 24, 16, 24);
    band(18, 18, 12, 12);
}

// The source: a stone well mouth opening to the south.
void Source(Canvas& c, bool wet) {
    for (uint32_t y = 0; y < 48; ++y)
        for (uint32_t x = 0; x < 48; ++x) {
            const double d = std::hypot(x + 0.5 - 24, y + 0.5 - 22);
            Rgba p = kClear;
            if (d < 20) p = Rgba{128, 128, 120, 255};
            if (d < 16) p = wet ? kWater : Rgba{60, 48, 36, 255};
            if (d >= 19 && d < 20) p = kSampleFieldMinePicturesInk;
            // The outlet is written last so that it cuts through the stone ring, which ends near y
            // = 42. It starts at y = 34, inside the mouth, and so joins the well to the tile's
            // south edge.
            if (x >= 18 && x < 30 && y >= 34) p = wet ? kWater : kDryBed;
            c.At(x, y) = p;
        }
}

void PaintFields(const std::vector<std::string>&, const AddPicture& add) {
    {
        Canvas c(800, 600);
        PaintTexture(c, "paper", Rgba{150, 176, 110, 255}, 0x8902C, 0);
        Fill(c, 300, 140, 420, 440, Rgba{110, 136, 70, 255});
        Fill(c, 720, 150, 60, 330, Rgba{196, 180, 140, 255});
        DrawBrushText(c, "新田開發", 40, 300, 56, Rgba{60, 80, 30, 255}, true);
        DitherToPalette(c);
        add(0x8902C, c, 2, false);
    }
    {
        Canvas c(272, 120);
        for (uint32_t y = 0; y < 120; ++y)
            for (uint32_t x = 0; x < 272; ++x) {
                const int edge = std::min({int(x), int(y), 271 - int(x), 119 - int(y)});
                c.At(x, y) = edge < 4 ? Rgba{120, 84, 48, 255} : Rgba{232, 216, 176, 255};
            }
        Fill(c, 196, 44, 56, 56, Rgba{180, 150, 100, 255});
        add(0x8902D, c, 2, false);
    }
    // i is also the offset from 0x8902E. Tiles 1..11 are wet kinds and 13..23 dry ones; 24 fails
    // both tests below and stays a bare plot.
    for (int i = 0; i < 25; ++i) {
        Canvas c(48, 48);
        if (i == 0 || i == 12) {
            Source(c, i == 12);
        } else {
            Plot(c, 0x8902E + static_cast<uint32_t>(i));
            if (i <= 11) Channel(c, i - 1, true);
            else if (i <= 23) Channel(c, i - 13, false);
        }
        add(0x8902E + static_cast<uint32_t>(i), c, 2, false);
    }
    {
        Canvas c(240, 144);
        for (uint32_t y = 0; y < 144; ++y)
            for (uint32_t x = 0; x < 240; ++x) {
                // A 48 x 48 hole in the middle of the bottom row of a frame 5 x 3 tiles large.
                // Each layer below tests it, so it stays clear for the source.
                const bool inside = x >= 96 && x < 144 && y >= 96;
                const double d = std::hypot(x + 0.5 - 120, (y + 0.5 - 120) * 1.4);
                Rgba p = kClear;
                if (!inside && d < 96) p = Shade(Rgba{96, 140, 80, 255}, 0.8 + 0.3 * Noise(x, y, 7, 0, 3));
                if (!inside && d < 96 && d > 90) p = Rgba{90, 70, 50, 255};
                if (!inside && d < 60 && y < 96) p = Rgba{140, 136, 126, 255};
                c.At(x, y) = p;
            }
        add(0x89047, c, 2, false);
    }
}

// ------------------------------------------------------------------ mine

void Rock(Canvas& c, int x0, int y0, uint32_t seed) {
    // Noise is taken at the cell's own x and y, not at the sheet position, so one seed gives the
    // same rock wherever the cell is placed. The dig frames rely on this to start from the still
    // tile's rock.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            const double n = Noise(x, y, seed, 48, 4);
            Rgba p = Shade(Rgba{120, 112, 104, 255}, 0.7 + 0.5 * n);
            const int edge = std::min({x, y, 47 - x, 47 - y});
            if (edge == 0) p = Rgba{60, 56, 52, 255};
            if (edge == 1) p = Tint(p, 1.2);
            c.At(static_cast<uint32_t>(x0 + x), static_cast<uint32_t>(y0 + y)) = p;
        }
}

void Ground(Canvas& c) {
    for (uint32_t y = 0; y < 48; ++y)
        for (uint32_t x = 0; x < 48; ++x) {
            const double n = Noise(x, y, 0x8904A, 48, 3);
            c.At(x, y) = Shade(Rgba{88, 64, 44, 255}, 0.7 + 0.4 * n);
        }
}

void Nugget(Canvas& c, double radius) {
    for (uint32_t y = 0; y < 48; ++y)
        for (uint32_t x = 0; x < 48; ++x) {
            const double dx = x + 0.5 - 24, dy = (y + 0.5 - 26) * 1.3;
            // Adding 2 * sin(5 * angle) pushes the outline in and out by up to two pixels in five
            // lobes. The 1.3 on dy flattens the lump.
            const double d = std::hypot(dx, dy) + 2 * std::sin(std::atan2(dy, dx) * 5);
            if (d < radius)
                c.At(x, y) = d > radius - 1.5
                                 ? Rgba{120, 84, 20, 255}
                                 : (dx + dy < -radius / 3 ? Rgba{255, 240, 150, 255} : Rgba{228, 180, 40, 255});
        }
}

void Miner(Canvas& c) {
    for (uint32_t y = 0; y < 48; ++y)
        for (uint32_t x = 0; x < 48; ++x) {
            const double hx = x + 0.5 - 24, hy = y + 0.5 - 12;
            Rgba p = kClear;
            if (std::hypot(hx, hy) < 7) p = Rgba{232, 196, 150, 255};
            if (y < 9 && std::hypot(hx, y + 0.5 - 9) < 9) p = Rgba{200, 160, 40, 255};  // hat
            // y is unsigned, and y - 19 is worked out only after y >= 19 has held, so it can't
            // wrap. The half-width narrows from 9 at the shoulders to 6 at y = 37.
            if (y >= 19 && y < 38 && std::abs(hx) < 9 - (y - 19) / 6.0) p = Rgba{60, 90, 150, 255};
            if (y >= 38 && y < 47 && (std::abs(hx - 4) < 2.5 || std::abs(hx + 4) < 2.5))
                p = kSampleFieldMinePicturesInk;
            if (x >= 32 && x < 35 && y >= 12 && y < 36) p = Rgba{130, 90, 50, 255};    // pick handle
            if (y >= 10 && y < 14 && x >= 26 && x < 44) p = Rgba{150, 150, 160, 255};  // pick head
            c.At(x, y) = p;
        }
}

void Arrow(Canvas& c, int dx, int dy) {
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            const double px = x + 0.5 - 24, py = y + 0.5 - 24;
            // Splits the offset from the centre into a part along the direction and a distance
            // across it. This needs a unit vector, which the four axis directions are.
            const double along = px * dx + py * dy, across = std::abs(px * dy - py * dx);
            // A triangle whose half-width shrinks from about 12.6 at the tail to 0 at the tip.
            // Near the tip it falls below the 1.5 pixel ink rim, so the point is solid ink.
            if (along > -14 && along < 14 && across < (14 - along) * 0.45)
                c.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) =
                    across > (14 - along) * 0.45 - 1.5 ? kSampleFieldMinePicturesInk : Rgba{250, 200, 60, 255};
        }
}

void PaintMine(const std::vector<std::string>&, const AddPicture& add) {
    {
        Canvas c(48, 48);
        Rock(c, 0, 0, 0x89048);
        add(0x89048, c, 2, false);
    }
    {
        Canvas c(48, 192);
        for (int f = 0; f < 4; ++f) {
            // Each frame redraws the intact rock and compares the same noise with a rising
            // threshold: 0.25 per frame plus 0, 0.05 or 0.1 by 8-pixel block. A pixel cleared in
            // one frame is therefore clear in the following ones; frame 2 clears below 0.5 to 0.6.
            Rock(c, 0, 48 * f, 0x89048);
            // The rock breaks up frame by frame into clear pieces.
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 48; ++x)
                    if (Noise(x, y, 0x89049, 0, 2) < 0.25 * f + 0.05 * ((x / 8 + y / 8) % 3))
                        c.At(static_cast<uint32_t>(x), static_cast<uint32_t>(48 * f + y)) = kClear;
        }
        add(0x89049, c, 2, false);
    }
    {
        Canvas c(48, 48);
        Ground(c);
        add(0x8904A, c, 2, false);
    }
    {
        Canvas c(48, 48);
        Miner(c);
        add(0x8904B, c, 2, false);
    }
    {
        Canvas c(800, 600);
        PaintTexture(c, "wood", Rgba{96, 80, 64, 255}, 0x8904C, 0);
        Fill(c, 272, 144, 400, 400, Rgba{44, 36, 30, 255});
        // The counters' panel holds the last count's line and its bar (to 476).
        Fill(c, 80, 170, 190, 312, Rgba{200, 184, 150, 255});
        DrawBrushText(c, "礦山", 96, 490, 64, Rgba{240, 210, 120, 255}, false);
        DitherToPalette(c);
        add(0x8904C, c, 2, false);
    }
    {
        Canvas c(192, 48);
        for (int f = 0; f < 4; ++f)
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 48; ++x) {
                    const double px = std::abs(x + 0.5 - 24), py = std::abs(y + 0.5 - 24);
                    const double size = 6 + 4 * f;
                    if ((px < 1.5 && py < size) || (py < 1.5 && px < size) || px + py < size / 3)
                        c.At(static_cast<uint32_t>(48 * f + x), static_cast<uint32_t>(y)) = Rgba{255, 250, 200, 255};
                }
        add(0x8904E, c, 2, false);
    }
    const double radii[3] = {18, 13, 8};
    for (int k = 0; k < 3; ++k) {
        Canvas c(48, 48);
        Nugget(c, radii[k]);
        add(0x8904F + static_cast<uint32_t>(k), c, 2, false);
    }
    // The order follows the picture numbers north, south, east, west; y grows downward, so north
    // is -1.
    const int dirs[4][2] = {{0, -1}, {0, 1}, {1, 0}, {-1, 0}};
    for (int k = 0; k < 4; ++k) {
        Canvas c(48, 48);
        Arrow(c, dirs[k][0], dirs[k][1]);
        add(0x89052 + static_cast<uint32_t>(k), c, 2, false);
    }
    {
        Canvas c(128, 24);
        for (uint32_t y = 0; y < 24; ++y)
            for (uint32_t x = 0; x < 128; ++x)
                c.At(x, y) = y < 2 || y > 21 ? Rgba{160, 100, 20, 255} : Rgba{250, 214, 90, 255};
        add(0x89069, c, 2, false);
    }
}

RegisterDirective fieldgame("fieldgame", PaintFields);
RegisterDirective minegame("minegame", PaintMine);

}  // namespace
}  // namespace kit
