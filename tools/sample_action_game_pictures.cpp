// The pictures of the action mini-games, one manifest line each:
//   sabotagegame  the sabotage field's backdrops (0x89026, 0x8902B for the
//                 rumours), the paddle segment (0x8901F, 24 x 24), the balls
//                 (0x89020..0x89022, 16 x 16 by theme), the blocks
//                 (0x89023..0x89025, six 24 x 24 damage states side by side)
//                 and the lives icon (0x89004, empty and full, 24 x 24 each);
//   rangeparts    the crossbow range (0x8909C) and the archery range
//                 (0x890A4), the angle buttons (0x89098 raise, 0x89099 lower:
//                 four 56 x 40 faces), the bolt (0x8909D, 8 x 8), the power
//                 bar's fill (0x8909E, 160 x 16) and back (0x8909F), the bow
//                 (0x890A0, five 112 x 64 frames stacked), the draw handle
//                 (0x890A1, three 16 x 32 faces), the wall strip (0x890A2, 72
//                 wide: top rows 0..15, middle 16..23, foot 24..47) and the
//                 arrow (0x890A3, nine 32 x 32 directions from steeply up to
//                 steeply down);
//   ridinggame    the riding ground (0x890C7), the track (0x890C8, 512 x
//                 520, seamless top to bottom), the rider's poses
//                 (0x890C3..0x890C5, four 64 x 128 frames each), the falling
//                 arrows (0x890C2, three 16 x 48 frames) and the steering
//                 buttons (0x890C0 left, 0x890C1 right: four 96 x 40 faces).
// All 8-bit with index 0 clear.
#include "tools/sample_pictures.h"

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

constexpr Rgba kClear{0, 0, 0, 0};
constexpr Rgba kInk{40, 30, 24, 255};
constexpr double kSampleActionGamePicturesPi = 3.14159265358979;

void Disc(Canvas& c, double cx, double cy, double r, Rgba colour) {
    for (uint32_t y = 0; y < c.h; ++y)
        for (uint32_t x = 0; x < c.w; ++x)
            if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) c.At(x, y) = colour;
}

// A thick line from (x0, y0) to (x1, y1), clipped to the canvas.
void Line(Canvas& c, double x0, double y0, double x1, double y1, double width, Rgba colour) {
    const double len = std::max(1.0, std::hypot(x1 - x0, y1 - y0));
    // NOLINTNEXTLINE(cert-flp30-c,clang-analyzer-security.FloatLoopCounter): half-pixel steps are exact
    for (double t = 0; t <= len; t += 0.5) {
        const double px = x0 + (x1 - x0) * t / len, py = y0 + (y1 - y0) * t / len;
        // NOLINTNEXTLINE(cert-flp30-c,clang-analyzer-security.FloatLoopCounter): half-pixel steps are exact
        for (double dy = -width / 2; dy <= width / 2; dy += 0.5)
            // NOLINTNEXTLINE(cert-flp30-c,clang-analyzer-security.FloatLoopCounter): half-pixel steps are exact
            for (double dx = -width / 2; dx <= width / 2; dx += 0.5) {
                const int x = static_cast<int>(px + dx), y = static_cast<int>(py + dy);
                if (x >= 0 && y >= 0 && x < static_cast<int>(c.w) && y < static_cast<int>(c.h))
                    c.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) = colour;
            }
    }
}

// A bevelled tile at (x0, y0) of w x h.
void Tile(Canvas& c, int x0, int y0, int w, int h, Rgba face) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int edge = std::min({x, y, w - 1 - x, h - 1 - y});
            Rgba p = face;
            if (edge == 0) p = kInk;
            else if (edge < 3) p = (x < y || x < 3) && y < h - 3 ? Tint(face, 1.3) : Tint(face, 0.65);
            c.At(static_cast<uint32_t>(x0 + x), static_cast<uint32_t>(y0 + y)) = p;
        }
}

// Four button faces (normal, pressed, hover, disabled) with an arrow pointing
// `dir` (0 up, 1 down, 2 left, 3 right).
void ArrowButton(Canvas& c, int w, int h, int dir, Rgba base) {
    const Rgba faces[4] = {base, Tint(base, 0.75), Tint(base, 1.25), Rgba{150, 150, 150, 255}};
    for (int f = 0; f < 4; ++f) {
        Tile(c, w * f, 0, w, h, faces[f]);
        const double cx = w * f + w / 2.0 + (f == 1 ? 1 : 0), cy = h / 2.0 + (f == 1 ? 1 : 0);
        for (int k = 0; k < 12; ++k) {
            const double half = k * 0.9;
            const double along = (dir == 0 || dir == 2) ? -6 + k : 6 - k;
            if (dir < 2) Line(c, cx - half, cy + along, cx + half, cy + along, 1.5, Rgba{250, 244, 220, 255});
            else Line(c, cx + along, cy - half, cx + along, cy + half, 1.5, Rgba{250, 244, 220, 255});
        }
    }
}

void PaintSabotage(const std::vector<std::string>&, const AddPicture& add) {
    for (int rumour = 0; rumour < 2; ++rumour) {
        Canvas c(800, 600);
        PaintTexture(c, rumour ? "paper" : "wood", rumour ? Rgba{170, 150, 120, 255} : Rgba{110, 84, 60, 255},
                     0x89026 + 5 * rumour, 0);
        // The field the balls fly in, framed, and the town wall behind it.
        Fill(c, 186, 106, 504, 476, Rgba{60, 40, 28, 255});
        for (uint32_t y = 112; y < 576; ++y)
            for (uint32_t x = 192; x < 684; ++x) {
                const double shade = 0.85 + 0.15 * std::sin(y * 0.05);
                c.At(x, y) = rumour ? Tint(Rgba{90, 110, 130, 255}, shade) : Tint(Rgba{70, 96, 70, 255}, shade);
            }
        for (uint32_t x = 192; x < 684; x += 24) Fill(c, static_cast<int>(x), 112, 12, 20, Rgba{120, 110, 100, 255});
        Fill(c, 8, 104, 172, 64, Rgba{70, 50, 40, 255});      // the lives' slip
        Fill(c, 8, 290, 172, 240, Rgba{232, 220, 196, 255});  // the information panel's slip
        DrawBrushText(c, rumour ? "流言" : "破壞", 560, 24, 56, Rgba{240, 220, 160, 255}, false);
        DitherToPalette(c);
        add(0x89026 + 5 * static_cast<uint32_t>(rumour), c, 2, false);
    }
    {
        Canvas c(24, 24);
        Tile(c, 0, 0, 24, 24, Rgba{200, 160, 60, 255});
        add(0x8901F, c, 2, false);
    }
    const Rgba balls[3] = {{90, 90, 100, 255}, {250, 120, 30, 255}, {240, 240, 250, 255}};
    for (int t = 0; t < 3; ++t) {
        Canvas c(16, 16);
        Disc(c, 8, 8, 7.5, kInk);
        Disc(c, 8, 8, 6.5, balls[t]);
        Disc(c, 6, 6, 2.2, Tint(balls[t], 1.5));
        if (t == 1) Disc(c, 8, 4, 2.5, Rgba{255, 230, 80, 255});
        if (t == 2) Line(c, 4, 9, 12, 9, 1.5, kInk);
        add(0x89020 + static_cast<uint32_t>(t), c, 2, false);
    }
    // Blocks by theme: stores, granaries, the residents' trust.
    const Rgba blocks[3][3] = {{{170, 120, 80, 255}, {140, 100, 70, 255}, {110, 110, 120, 255}},
                               {{200, 170, 90, 255}, {180, 140, 60, 255}, {150, 110, 50, 255}},
                               {{120, 170, 210, 255}, {90, 140, 200, 255}, {70, 100, 180, 255}}};
    for (int t = 0; t < 3; ++t) {
        Canvas c(144, 24);
        // States 1..6: one-hit; two-hit whole, cracked; three-hit whole,
        // cracked, broken through.
        const int kind[6] = {0, 1, 1, 2, 2, 2};
        const int cracks[6] = {0, 0, 1, 0, 1, 2};
        for (int s = 0; s < 6; ++s) {
            Tile(c, 24 * s, 0, 24, 24, blocks[t][kind[s]]);
            if (kind[s] == 2) Fill(c, 24 * s + 4, 10, 16, 4, Tint(blocks[t][2], 0.7));
            if (cracks[s] >= 1) Line(c, 24 * s + 5, 4, 24 * s + 14, 18, 1.5, kInk);
            if (cracks[s] >= 2) Line(c, 24 * s + 19, 5, 24 * s + 9, 20, 1.5, kInk);
        }
        add(0x89023 + static_cast<uint32_t>(t), c, 2, false);
    }
    {
        Canvas c(48, 24);
        for (int full = 0; full < 2; ++full) {
            Disc(c, 24 * full + 12, 12, 10, kInk);
            Disc(c, 24 * full + 12, 12, 8.5, full ? Rgba{220, 50, 50, 255} : Rgba{120, 110, 100, 255});
            Disc(c, 24 * full + 9, 9, 2.5, full ? Rgba{255, 180, 170, 255} : Rgba{160, 150, 140, 255});
        }
        add(0x89004, c, 2, false);
    }
}

// A shooting range: sky, the far bank with the target area, the near ground
// where the shooter stands.
void Range(Canvas& c, uint32_t seed, bool archery) {
    PaintTexture(c, "paper", Rgba{196, 214, 226, 255}, seed, 0);
    for (uint32_t y = 0; y < 600; ++y)
        for (uint32_t x = 0; x < 800; ++x) {
            if (y >= 382) c.At(x, y) = Tint(Rgba{120, 150, 80, 255}, 0.9 + 0.1 * Noise(x, y, seed, 0, 2));
            else if (y > 300 + static_cast<uint32_t>(20 * std::sin(x * 0.01))) c.At(x, y) = Rgba{150, 170, 110, 255};
        }
    Fill(c, 352, 112, 416, 270, Rgba{170, 186, 160, 255});  // the target ground
    Fill(c, 352, 378, 416, 4, Rgba{110, 90, 60, 255});
    Fill(c, 40, 190, 172, 190, Rgba{230, 220, 196, 255});  // the gauge's board
    Fill(c, 108, 230, 92, 92, Rgba{60, 70, 60, 255});
    Fill(c, 500, 440, 160, 100, Rgba{230, 220, 196, 255});               // the tally's board
    if (archery) Fill(c, 100, 420, 240, 120, Rgba{220, 208, 180, 255});  // the bow's board
    DrawBrushText(c, archery ? "射箭" : "弩術", 660, 520, 48, Rgba{70, 50, 30, 255}, false);
    DitherToPalette(c);
}

void PaintRangeParts(const std::vector<std::string>&, const AddPicture& add) {
    for (int archery = 0; archery < 2; ++archery) {
        Canvas c(800, 600);
        Range(c, archery ? 0x890A4 : 0x8909C, archery != 0);
        add(archery ? 0x890A4 : 0x8909C, c, 2, false);
    }
    for (int lower = 0; lower < 2; ++lower) {
        Canvas c(224, 40);
        ArrowButton(c, 56, 40, lower, Rgba{90, 110, 150, 255});
        add(0x89098 + static_cast<uint32_t>(lower), c, 2, false);
    }
    {
        Canvas c(8, 8);
        Disc(c, 4, 4, 3.6, kInk);
        Disc(c, 4, 4, 2.6, Rgba{230, 200, 120, 255});
        add(0x8909D, c, 2, false);
    }
    {
        Canvas fill(160, 16), back(160, 16);
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 160; ++x) {
                const int edge = std::min({int(y), 15 - int(y)});
                fill.At(x, y) = edge < 2 ? kInk : Rgba{Clamp8(250 - x / 2.0), Clamp8(60 + x), 40, 255};
                back.At(x, y) = edge < 2 || x < 2 || x > 157 ? kInk : Rgba{80, 70, 60, 255};
            }
        add(0x8909E, fill, 2, false);
        add(0x8909F, back, 2, false);
    }
    {
        Canvas c(112, 320);
        for (int f = 0; f < 5; ++f) {
            // The bow seen from the side, drawn further with each frame.
            const double pull = 6 + 8 * f;
            const double y0 = 64 * f;
            for (int k = 0; k <= 40; ++k) {
                const double a = (k - 20) / 20.0;
                const double x = 80 - 18 * std::cos(a * kSampleActionGamePicturesPi / 2) + 18;
                Line(c, x, y0 + 32 + 28 * a, x, y0 + 32 + 28 * a, 3, Rgba{120, 70, 30, 255});
            }
            Line(c, 80, y0 + 4, 80 - pull, y0 + 32, 1, kInk);
            Line(c, 80 - pull, y0 + 32, 80, y0 + 60, 1, kInk);
            Line(c, 80 - pull, y0 + 32, 110, y0 + 32, 1.5, Rgba{160, 120, 80, 255});
        }
        add(0x890A0, c, 2, false);
    }
    {
        Canvas c(48, 32);
        const Rgba faces[3] = {{180, 140, 90, 255}, {230, 120, 60, 255}, {240, 200, 110, 255}};
        for (int f = 0; f < 3; ++f) Tile(c, 16 * f, 0, 16, 32, faces[f]);
        add(0x890A1, c, 2, false);
    }
    {
        Canvas c(72, 48);
        for (uint32_t y = 0; y < 48; ++y)
            for (uint32_t x = 0; x < 72; ++x) {
                Rgba p = Tint(Rgba{150, 130, 110, 255}, 0.9 + 0.2 * Noise(x, y, 0x890A2, 0, 2));
                if (y % 8 == 0 || (x + (y / 8) * 12) % 24 == 0) p = Rgba{90, 76, 64, 255};
                if (y < 16 && (x / 12) % 2 == 1 && y < 8) p = kClear;  // the crenels
                c.At(x, y) = p;
            }
        add(0x890A2, c, 2, false);
    }
    {
        Canvas c(288, 32);
        for (int f = 0; f < 9; ++f) {
            const double a = (-90 + 22.5 * f) * kSampleActionGamePicturesPi / 180;
            const double cx = 32 * f + 16, cy = 16;
            const double dx = std::cos(a), dy = std::sin(a);
            Line(c, cx - 13 * dx, cy - 13 * dy, cx + 11 * dx, cy + 11 * dy, 1.5, Rgba{120, 80, 40, 255});
            Line(c, cx + 9 * dx, cy + 9 * dy, cx + 14 * dx, cy + 14 * dy, 3, Rgba{80, 80, 90, 255});
            Line(c, cx - 13 * dx - 3 * dy, cy - 13 * dy + 3 * dx, cx - 9 * dx, cy - 9 * dy, 1.5,
                 Rgba{240, 240, 240, 255});
            Line(c, cx - 13 * dx + 3 * dy, cy - 13 * dy - 3 * dx, cx - 9 * dx, cy - 9 * dy, 1.5,
                 Rgba{240, 240, 240, 255});
        }
        add(0x890A3, c, 2, false);
    }
}

void Rider(Canvas& c, int pose) {
    const Rgba coats[3] = {{150, 40, 36, 255}, {90, 90, 90, 255}, {200, 120, 60, 255}};
    for (int f = 0; f < 4; ++f) {
        const double x0 = 64 * f, bob = (f % 2) * 3;
        const double legs = (f - 1.5) * 4;
        // The horse from above: body, neck and head up the track, legs.
        for (int side = -1; side <= 1; side += 2) {
            Line(c, x0 + 32 + 10 * side, 40, x0 + 32 + 12 * side, 30 + legs * side, 3, Rgba{70, 40, 20, 255});
            Line(c, x0 + 32 + 10 * side, 96, x0 + 32 + 12 * side, 108 - legs * side, 3, Rgba{70, 40, 20, 255});
        }
        for (int y = 34; y < 104; ++y) {
            const double half = 12 * std::sin((y - 34) / 70.0 * kSampleActionGamePicturesPi) + 2;
            Line(c, x0 + 32 - half, y, x0 + 32 + half, y, 1, Rgba{130, 80, 40, 255});
        }
        Line(c, x0 + 32, 34, x0 + 32, 10, 8, Rgba{120, 72, 36, 255});
        Line(c, x0 + 32, 96, x0 + 32 + (f % 2 ? 4 : -4), 122, 3, Rgba{40, 26, 16, 255});  // the tail
        // The rider.
        Disc(c, x0 + 32, 62 + bob, 10, coats[pose]);
        Disc(c, x0 + 32, 54 + bob, 6, Rgba{240, 210, 170, 255});
        Disc(c, x0 + 32, 53 + bob, 4, Rgba{30, 30, 30, 255});
        if (pose == 1) Line(c, x0 + 14, 20, x0 + 50, 110, 3, Rgba{220, 40, 40, 255});
    }
}

void PaintRiding(const std::vector<std::string>&, const AddPicture& add) {
    {
        Canvas c(800, 600);
        PaintTexture(c, "paper", Rgba{120, 150, 90, 255}, 0x890C7, 0);
        Fill(c, 8, 108, 132, 100, Rgba{70, 50, 40, 255});      // the failures' slip
        Fill(c, 140, 0, 520, 524, Rgba{70, 50, 30, 255});      // the track's frame
        Fill(c, 290, 528, 220, 56, Rgba{200, 184, 150, 255});  // the steering board
        DrawBrushText(c, "騎術", 670, 20, 48, Rgba{240, 230, 200, 255}, true);
        DitherToPalette(c);
        add(0x890C7, c, 2, false);
    }
    {
        Canvas c(512, 520);
        PaintTexture(c, "paper", Rgba{190, 160, 110, 255}, 0x890C8, 40);
        for (uint32_t y = 0; y < 520; ++y)
            for (uint32_t x = 0; x < 512; ++x) {
                if (x < 24 || x >= 488) c.At(x, y) = Tint(Rgba{80, 130, 60, 255}, 0.9 + 0.1 * ((x * 7 + y * 3) % 5));
                if ((x == 24 || x == 487) || ((x == 26 || x == 485) && (y / 10) % 2 == 0))
                    c.At(x, y) = Rgba{240, 240, 230, 255};
                // Hoof prints and furrows, every 40 rows so the picture repeats.
                if ((y % 40) < 3 && (x + 3 * (y / 40)) % 64 < 4) c.At(x, y) = Rgba{140, 110, 70, 255};
            }
        add(0x890C8, c, 2, false);
    }
    for (int pose = 0; pose < 3; ++pose) {
        Canvas c(256, 128);
        Rider(c, pose);
        add(0x890C3 + static_cast<uint32_t>(pose), c, 2, false);
    }
    {
        Canvas c(48, 48);
        for (int f = 0; f < 3; ++f) {
            const double x = 16 * f + 8;
            Line(c, x, 2, x, 40, 1.5, Rgba{110, 70, 30, 255});
            Line(c, x - 3, 36 + f, x, 46, 1.5, Rgba{70, 70, 80, 255});
            Line(c, x + 3, 36 + f, x, 46, 1.5, Rgba{70, 70, 80, 255});
            Line(c, x - 3, 2 + f, x, 8, 1.5, Rgba{240, 240, 240, 255});
            Line(c, x + 3, 2 + f, x, 8, 1.5, Rgba{240, 240, 240, 255});
        }
        add(0x890C2, c, 2, false);
    }
    for (int right = 0; right < 2; ++right) {
        Canvas c(384, 40);
        ArrowButton(c, 96, 40, 2 + right, Rgba{140, 90, 50, 255});
        add(0x890C0 + static_cast<uint32_t>(right), c, 2, false);
    }
}

RegisterDirective sabotagegame("sabotagegame", PaintSabotage);
RegisterDirective rangeparts("rangeparts", PaintRangeParts);
RegisterDirective ridinggame("ridinggame", PaintRiding);

}  // namespace
}  // namespace kit
