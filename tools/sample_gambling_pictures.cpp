// The pictures of the gaming house's tables and of the haggling machine, two
// manifest lines:
//   gamblingtables  the three tables' backdrops (0x890CA three dice, 0x890E7
//                   cards, 0x8911A two dice), the small die faces
//                   (0x890CB..0x890D0, 24 x 24), the chips marker (0x890D1, 98 x 30),
//                   the tumbling frames (0x890D2..0x890D4) and three sets of
//                   large faces (0x890D5..0x890E6, 60 x 60), the card name
//                   plate (0x890E8), the value icons (0x890E9..0x890ED,
//                   72 x 24), the card back and the forty faces
//                   (0x890EE..0x89116, 64 x 80), the card number plate
//                   (0x89118), the turn marker (0x89119) and the pool's glow
//                   (0x8911C, frames of 160 x 32);
//   hagglemachine   the ten reel symbols (0x89010..0x89019, 80 x 80), the
//                   machine (0x8901A), its upper and lower covers (0x8901B,
//                   0x8901C) and the prize panel (0x8901E).
// All 8-bit with index 0 clear.
#include "tools/sample_pictures.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace kit {
namespace {

constexpr Rgba kSampleGamblingPicturesClear{0, 0, 0, 0};
constexpr Rgba kSampleGamblingPicturesInk{40, 28, 20, 255};
constexpr Rgba kIvory{246, 240, 224, 255};
constexpr Rgba kRed{196, 40, 36, 255};
constexpr Rgba kGold{226, 186, 90, 255};

int Edge(uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
    return std::min({int(x), int(y), int(w) - 1 - int(x), int(h) - 1 - int(y)});
}

// A rounded box of the colour with a dark rim, clear outside the corners.
void RoundBox(Canvas& c, int x0, int y0, int w, int h, Rgba fill, Rgba rim, int radius) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int dx = std::max({radius - x, x - (w - 1 - radius), 0});
            const int dy = std::max({radius - y, y - (h - 1 - radius), 0});
            const double d = std::hypot(dx, dy);
            if (d > radius) continue;
            const int edge = std::min({x, y, w - 1 - x, h - 1 - y});
            const Rgba p = d > radius - 2 || edge < 2 ? rim : fill;
            if (x0 + x >= 0 && y0 + y >= 0 && x0 + x < int(c.w) && y0 + y < int(c.h)) c.At(x0 + x, y0 + y) = p;
        }
}

void SampleGamblingPicturesDisc(Canvas& c, double cx, double cy, double r, Rgba p) {
    for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y)
        for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x)
            if (x >= 0 && y >= 0 && x < int(c.w) && y < int(c.h) && std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r)
                c.At(x, y) = p;
}

// The pips of a face 1..6 in a square die of `size` at (x0, y0).
void DiePips(Canvas& c, int x0, int y0, int size, int face) {
    static const int pips[6][6][2] = {{{1, 1}},
                                      {{0, 0}, {2, 2}},
                                      {{0, 0}, {1, 1}, {2, 2}},
                                      {{0, 0}, {2, 0}, {0, 2}, {2, 2}},
                                      {{0, 0}, {2, 0}, {1, 1}, {0, 2}, {2, 2}},
                                      {{0, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {2, 2}}};
    const double step = size / 3.6;
    const double r = face == 1 ? size / 7.0 : size / 11.0;
    for (int k = 0; k < face; ++k) {
        const double cx = x0 + size / 2.0 + (pips[face - 1][k][0] - 1) * step;
        const double cy = y0 + size / 2.0 + (pips[face - 1][k][1] - 1) * step;
        SampleGamblingPicturesDisc(c, cx, cy, r, face == 1 || face == 4 ? kRed : kSampleGamblingPicturesInk);
    }
}

void Die(Canvas& c, int size, int face, Rgba body) {
    RoundBox(c, 0, 0, size, size, body, kSampleGamblingPicturesInk, size / 6);
    DiePips(c, 0, 0, size, face);
}

// A tilted, blurred die in the middle of its tumble.
void TumblingDie(Canvas& c, int frame) {
    const double angle = 0.4 + 0.5 * frame;
    const double half = 20;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            const double dx = x - 29.5, dy = y - 29.5;
            const double u = dx * std::cos(angle) + dy * std::sin(angle);
            const double v = -dx * std::sin(angle) + dy * std::cos(angle);
            const double m = std::max(std::abs(u), std::abs(v));
            if (m > half) continue;
            c.At(x, y) = m > half - 2 ? kSampleGamblingPicturesInk : Tint(kIvory, 0.92 - 0.04 * frame);
            const double pu = std::fmod(std::abs(u) + 40, 12.0), pv = std::fmod(std::abs(v) + 40, 12.0);
            if (std::hypot(pu - 6, pv - 6) < 2.4 && m < half - 4)
                c.At(x, y) = frame == 1 ? kRed : kSampleGamblingPicturesInk;
        }
    // Motion streaks behind it.
    for (int k = 0; k < 3; ++k)
        for (int x = 2; x < 14; ++x) c.At(x, 20 + 10 * k) = Rgba{200, 200, 190, 255};
}

struct Panel {
    int x, y, w, h;
};

// A dark inset with a gold rim, for figures the tables print in white.
void SampleGamblingPicturesTray(Canvas& c, int x, int y, int w, int h) {
    Fill(c, x, y, w, h, kGold);
    Fill(c, x + 1, y + 1, w - 2, h - 2, Rgba{52, 34, 24, 255});
}

void Felt(Canvas& c, Rgba felt, uint32_t seed, const std::string& title, const Panel* panels, bool banker) {
    PaintTexture(c, "wood", Rgba{110, 66, 36, 255}, seed, 0);
    for (uint32_t y = 0; y < c.h; ++y)
        for (uint32_t x = 0; x < c.w; ++x) {
            const double ex = (x - 400.0) / 300.0, ey = (y - 330.0) / 230.0;
            const double d = ex * ex + ey * ey;
            if (d < 1.0) {
                const double n = Noise(x, y, seed + 7, 0, 3);
                c.At(x, y) = d > 0.93 ? Rgba{212, 170, 80, 255} : Tint(felt, 0.85 + 0.3 * n - 0.15 * d);
            }
        }
    // The title's plaque at the top (the scene prints the name on it).
    Fill(c, 432, 8, 168, 48, Rgba{70, 30, 24, 255});
    Fill(c, 436, 12, 160, 40, Rgba{140, 44, 36, 255});
    DrawBrushText(c, title, 40, 24, 40, Rgba{240, 210, 140, 255}, false);
    // The parchment under each seat's status.
    for (int k = 0; k < 4; ++k) {
        const Panel& p = panels[k];
        Fill(c, p.x - 4, p.y - 4, p.w + 8, p.h + 8, Rgba{90, 56, 34, 255});
        Fill(c, p.x - 2, p.y - 2, p.w + 4, p.h + 4, Rgba{236, 224, 192, 255});
    }
    // The plaque under the banker's label (52 x 26 at (123, 179), printed in white).
    if (banker) SampleGamblingPicturesTray(c, 119, 175, 60, 34);
}

void PaintTables(const std::vector<std::string>&, const AddPicture& add) {
    // The seat panels of each table (three dice, cards, two dice), around
    // what each seat's status shows and inside the window with their
    // borders: at the dice table the seat's bet stands beside its canvas
    // (right of it on the left-hand seat, left of it on the others), on the
    // chips line, in white on a dark tray inside the panel; at the card table
    // the right-hand seats use 144 x 72 of their canvases (name, hand, value
    // icon, chips).
    static const Panel panels[3][4] = {
        {{28, 216, 180, 72}, {600, 168, 180, 72}, {600, 344, 180, 72}, {600, 520, 180, 72}},
        {{20, 216, 152, 96}, {644, 168, 144, 72}, {644, 344, 144, 72}, {644, 520, 144, 72}},
        {{28, 520, 132, 56}, {28, 216, 132, 56}, {644, 216, 132, 56}, {644, 520, 132, 56}}};
    const struct {
        uint32_t id;
        Rgba felt;
        const char* title;
        int panels;
    } tables[] = {{0x890CA, Rgba{40, 110, 60, 255}, "賭場", 0},
                  {0x890E7, Rgba{36, 80, 120, 255}, "牌桌", 1},
                  {0x8911A, Rgba{120, 50, 44, 255}, "雙壹", 2}};
    // The dice table's bet canvases (40 x 24) at the places that bet (the
    // banker's place, the first, never shows one).
    static const int betCanvases[3][2] = {{600, 196}, {600, 372}, {600, 548}};
    for (const auto& t : tables) {
        Canvas c(800, 600);
        Felt(c, t.felt, t.id, t.title, panels[t.panels], t.panels < 2);
        if (t.panels == 0)
            for (const auto& b : betCanvases) SampleGamblingPicturesTray(c, b[0] - 2, b[1] - 2, 44, 28);
        DitherToPalette(c);
        add(t.id, c, 2, false);
    }
    for (int face = 1; face <= 6; ++face) {
        Canvas c(24, 24);
        Die(c, 24, face, kIvory);
        add(0x890CB + face - 1, c, 2, false);
    }
    {
        // The chips marker (also the card table's bet plate): a stack of
        // chips on a plate that carries an amount. The tables print the
        // amount from x 36 to 96 and a label ("持卡") ending at x 8: the plate
        // starts after the label and reaches past the amount's last cell.
        Canvas c(98, 30);
        RoundBox(c, 8, 0, 90, 30, Rgba{236, 220, 180, 255}, Rgba{120, 70, 30, 255}, 5);
        for (int k = 0; k < 4; ++k) {
            for (int x = 12; x < 34; ++x)
                for (int y = 0; y < 6; ++y)
                    c.At(x, 21 - 6 * k + y) = y == 0 || y == 5 ? kSampleGamblingPicturesInk : (k % 2 ? kRed : kGold);
        }
        add(0x890D1, c, 2, false);
    }
    for (int f = 0; f < 3; ++f) {
        Canvas c(60, 60);
        TumblingDie(c, f);
        add(0x890D2 + f, c, 2, false);
    }
    const Rgba bodies[3] = {kIvory, Rgba{250, 230, 200, 255}, Rgba{232, 240, 250, 255}};
    for (int set = 0; set < 3; ++set)
        for (int face = 1; face <= 6; ++face) {
            Canvas c(60, 60);
            Die(c, 60, face, bodies[set]);
            add(0x890D5 + 6 * set + face - 1, c, 2, false);
        }
    {
        Canvas c(84, 24);
        RoundBox(c, 0, 0, 84, 24, Rgba{250, 236, 200, 255}, Rgba{140, 90, 40, 255}, 6);
        add(0x890E8, c, 2, false);
    }
    const Rgba icons[5] = {Rgba{120, 120, 120, 255}, Rgba{80, 130, 200, 255}, Rgba{220, 170, 40, 255},
                           Rgba{200, 70, 50, 255}, Rgba{170, 60, 180, 255}};
    for (int k = 0; k < 5; ++k) {
        Canvas c(72, 24);
        RoundBox(c, 0, 0, 72, 24, Tint(icons[k], 1.5), Tint(icons[k], 0.6), 8);
        add(0x890E9 + k, c, 2, false);
    }
    {
        Canvas c(64, 80);
        RoundBox(c, 0, 0, 64, 80, Rgba{150, 36, 40, 255}, kSampleGamblingPicturesInk, 6);
        for (uint32_t y = 6; y < 74; ++y)
            for (uint32_t x = 6; x < 58; ++x)
                if ((x + y) % 8 < 2 || (x + 80 - y) % 8 < 2) c.At(x, y) = kGold;
        add(0x890EE, c, 2, false);
    }
    static const char* const numerals[10] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
    static const char* const suits[4] = {"梅", "竹", "松", "菊"};
    const Rgba suitColours[4] = {kRed, Rgba{40, 120, 60, 255}, Rgba{30, 70, 150, 255}, Rgba{170, 110, 20, 255}};
    for (int v = 1; v <= 10; ++v)
        for (int s = 0; s < 4; ++s) {
            Canvas c(64, 80);
            RoundBox(c, 0, 0, 64, 80, kIvory, kSampleGamblingPicturesInk, 6);
            DrawBrushText(c, numerals[v - 1], 12, 14, 40, suitColours[s], false);
            DrawBrushText(c, suits[s], 4, 56, 18, suitColours[s], false);
            for (int k = 0; k < v; ++k) SampleGamblingPicturesDisc(c, 28 + 3.2 * (k % 10), 68, 1.4, suitColours[s]);
            add(0x890EF + (v - 1) * 4 + s, c, 2, false);
        }
    {
        Canvas c(26, 24);
        RoundBox(c, 0, 0, 26, 24, Rgba{60, 40, 30, 255}, kGold, 5);
        add(0x89118, c, 2, false);
    }
    {
        Canvas c(112, 54);
        for (uint32_t y = 0; y < 54; ++y)
            for (uint32_t x = 0; x < 112; ++x) {
                const bool arrow = x >= 96 && std::abs(int(y) - 27) < int(112 - x) + 2;
                if (x < 96 || arrow)
                    c.At(x, y) =
                        Edge(x, y, 112, 54) < 2 && !arrow ? kSampleGamblingPicturesInk : Rgba{232, 160, 50, 255};
            }
        add(0x89119, c, 2, false);
    }
    {
        Canvas c(640, 32);
        for (int f = 0; f < 4; ++f)
            for (uint32_t y = 0; y < 32; ++y)
                for (uint32_t x = 0; x < 160; ++x) {
                    const double d = std::hypot((x - 79.5) / 80.0, (y - 15.5) / 16.0);
                    if (d >= 1.0) continue;
                    const double wave = 0.5 + 0.5 * std::sin(x * 0.12 + f * 1.6);
                    c.At(160 * f + x, y) = Tint(Rgba{250, 200, 60, 255}, 0.7 + 0.5 * wave * (1 - d));
                }
        add(0x8911C, c, 2, false);
    }
}

// A reel symbol: a coloured medallion with a character, or the blank.
void Symbol(Canvas& c, int k) {
    static const char* const glyphs[10] = {"福", "米", "馬", "貨", "鐵", "洋", "樂", "市", "", "財"};
    const Rgba grounds[10] = {{220, 60, 50, 255},   {200, 170, 60, 255}, {150, 90, 50, 255},  {70, 140, 80, 255},
                              {110, 110, 130, 255}, {60, 110, 190, 255}, {160, 70, 160, 255}, {60, 150, 150, 255},
                              {230, 226, 214, 255}, {230, 150, 40, 255}};
    for (uint32_t y = 0; y < 80; ++y)
        for (uint32_t x = 0; x < 80; ++x) c.At(x, y) = Rgba{246, 242, 230, 255};
    if (k == 8) {
        for (uint32_t x = 16; x < 64; ++x) c.At(x, 40) = Rgba{180, 170, 150, 255};
        return;
    }
    SampleGamblingPicturesDisc(c, 40, 40, 34, kSampleGamblingPicturesInk);
    SampleGamblingPicturesDisc(c, 40, 40, 31, grounds[k]);
    DrawBrushText(c, glyphs[k], 16, 14, 48, kIvory, false);
}

void PaintHaggle(const std::vector<std::string>&, const AddPicture& add) {
    for (int k = 0; k < 10; ++k) {
        Canvas c(80, 80);
        Symbol(c, k);
        add(0x89010 + k, c, 2, false);
    }
    {
        // The machine: a lacquered cabinet with three windows for the reels
        // (200 + 88r, 144) - (176, 112) and the stop buttons' shelf below.
        Canvas c(304, 336);
        PaintTexture(c, "lacquer", Rgba{150, 40, 36, 255}, 0x8901A, 0);
        for (uint32_t y = 0; y < c.h; ++y)
            for (uint32_t x = 0; x < c.w; ++x) {
                const int e = Edge(x, y, c.w, c.h);
                if (e < 4) c.At(x, y) = kGold;
                else if (e < 8) c.At(x, y) = Rgba{90, 24, 20, 255};
            }
        for (int r = 0; r < 3; ++r) {
            Fill(c, 20 + 88 * r, 28, 88, 248, Rgba{60, 20, 16, 255});
            Fill(c, 24 + 88 * r, 32, 80, 240, kSampleGamblingPicturesClear);
        }
        // The line across the reels.
        Fill(c, 14, 150, 276, 3, kGold);
        Fill(c, 14, 194, 276, 3, kGold);
        Fill(c, 16, 284, 272, 44, Rgba{110, 70, 40, 255});
        DitherToPalette(c);
        add(0x8901A, c, 2, false);
    }
    for (int lower = 0; lower < 2; ++lower) {
        Canvas c(80, 40);
        for (uint32_t y = 0; y < 40; ++y)
            for (uint32_t x = 0; x < 80; ++x) {
                const double t = lower ? y / 39.0 : 1.0 - y / 39.0;
                c.At(x, y) = Tint(Rgba{50, 30, 24, 255}, 0.6 + 0.9 * t);
            }
        add(0x8901B + lower, c, 2, false);
    }
    {
        Canvas c(104, 120);
        RoundBox(c, 0, 0, 104, 120, Rgba{240, 220, 170, 255}, Rgba{150, 40, 36, 255}, 10);
        Fill(c, 10, 30, 84, 84, Rgba{200, 170, 110, 255});
        add(0x8901E, c, 2, false);
    }
}

RegisterDirective gamblingtables("gamblingtables", PaintTables);
RegisterDirective hagglemachine("hagglemachine", PaintHaggle);

}  // namespace
}  // namespace kit
