// Directives of the sample manifest for what moves on the world map:
//   mapsprites FIRST      the 104 sprite sheets: the protagonist by kind and
//                         pose, boats, travellers, the peddler and the bandit,
//                         armies and fleets by relation and direction (8-bit)
//   mapbattles LAND SEA   the field battle on land (8 frames of 144 x 88) and
//                         at sea (16 frames), with alpha
//   mapsoldiers ID        the soldier figures of the sieges (20 x 44 cells, six
//                         a row, rows 0..7) over the shared palette, then its
//                         hover and selected palettes
//   mapcreatures FIRST    the nine seasonal animal strips, four frames each
//   mapclouds FIRST       three cloud coverages (8-bit index maps)
//   mapflag ID            the destination flag, four 36 x 28 frames
//   placeframe ID         the 352 x 272 frame of a place picture on the map
//   harbour ID            the 320 x 272 picture of boarding a boat
//   seachart ID           the 800 x 1056 sea chart of the small map, 32 pixels
//                         to a cell
#include "tools/archive_writer.h"
#include "tools/sample_pictures.h"
#include "tools/world_sources.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace kit {
namespace {

constexpr double kPi = 3.14159265358979;
constexpr int kPal8 = 2;
constexpr int kRgb555 = 1;

void Dot(Canvas& c, double cx, double cy, double r, Rgba colour) {
    const int x0 = std::max(0, static_cast<int>(cx - r - 1)),
              x1 = std::min(static_cast<int>(c.w) - 1, static_cast<int>(cx + r + 1));
    const int y0 = std::max(0, static_cast<int>(cy - r - 1)),
              y1 = std::min(static_cast<int>(c.h) - 1, static_cast<int>(cy + r + 1));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) c.At(x, y) = colour;
}

// A thick line from (x0, y0) to (x1, y1).
void Stroke(Canvas& c, double x0, double y0, double x1, double y1, double width, Rgba colour) {
    const double len = std::max(1.0, std::hypot(x1 - x0, y1 - y0));
    // NOLINTNEXTLINE(cert-flp30-c,clang-analyzer-security.FloatLoopCounter): half-pixel steps are exact
    for (double t = 0; t <= len; t += 0.5)
        Dot(c, x0 + (x1 - x0) * t / len, y0 + (y1 - y0) * t / len, width / 2, colour);
}

// A filled trapezoid: top edge at y0 (half width h0), bottom at y1 (h1), centred on cx.
void Robe(Canvas& c, double cx, double y0, double y1, double h0, double h1, Rgba colour) {
    for (int y = std::max(0, static_cast<int>(y0)); y <= std::min(static_cast<int>(c.h) - 1, static_cast<int>(y1));
         ++y) {
        const double t = (y - y0) / std::max(1.0, y1 - y0), h = h0 + (h1 - h0) * t;
        for (int x = std::max(0, static_cast<int>(cx - h));
             x <= std::min(static_cast<int>(c.w) - 1, static_cast<int>(cx + h)); ++x)
            c.At(x, y) = Shade(colour, 0.85 + 0.3 * (x - cx + h) / (2 * h + 1));
    }
}

const Rgba kSkin{232, 196, 160, 255}, kInk{40, 32, 28, 255}, kHair{30, 24, 20, 255}, kWood{120, 80, 44, 255};

struct FigureStyle {
    Rgba robe, hat;
    bool female = false, pack = false, bandit = false;
};

// A walking person in a 80 x 80 cell at ox: direction 0 up (his back), 1
// left, 2 right, 3 down (his face); phase 0..7 swings the legs.
void PaintWalker(Canvas& c, int ox, const FigureStyle& s, int dir, int phase) {
    const double cx = ox + 40, swing = std::sin(phase * kPi / 4) * 6, bob = std::fabs(std::sin(phase * kPi / 4)) * 2;
    const double side = dir == 2 ? 1 : dir == 1 ? -1 : 0;
    // Legs, robe, arms, head.
    Stroke(c, cx - 5 + (side != 0 ? swing : 0), 58 - bob, cx - 5 + (side != 0 ? -swing : 0) * 0.4, 74, 5, kInk);
    Stroke(c, cx + 5 - (side != 0 ? swing : 0), 58 - bob, cx + 5 - (side != 0 ? -swing : 0) * 0.4,
           74 - (side != 0 ? 0 : swing * 0.3), 5, kInk);
    Robe(c, cx, 34 - bob, 64 - bob, 9, s.female ? 17 : 13, s.robe);
    Stroke(c, cx - 11, 38 - bob, cx - 13 - (side != 0 ? 0 : swing * 0.5), 54 - bob, 4, Shade(s.robe, 0.8));
    Stroke(c, cx + 11, 38 - bob, cx + 13 + (side != 0 ? 0 : swing * 0.5), 54 - bob, 4, Shade(s.robe, 0.8));
    if (s.pack) Robe(c, cx - side * 10, 30 - bob, 50 - bob, 10, 12, kWood);
    Dot(c, cx + side * 2, 26 - bob, 9, kSkin);
    if (dir == 0) Dot(c, cx, 25 - bob, 9, kHair);
    if (dir == 3) {
        Dot(c, cx - 3, 26 - bob, 1.3, kInk);
        Dot(c, cx + 3, 26 - bob, 1.3, kInk);
    } else if (side != 0) {
        Dot(c, cx + side * 6, 26 - bob, 1.3, kInk);
    }
    if (s.female) {
        Dot(c, cx - side * 4, 18 - bob, 6, kHair);
    } else {
        Robe(c, cx, 13 - bob, 19 - bob, s.bandit ? 6 : 4, s.bandit ? 9 : 15, s.hat);
    }
    if (s.bandit) Stroke(c, cx + 14, 30 - bob, cx + 22, 10 - bob, 3, Rgba{190, 190, 200, 255});
}

// Kneeling and picking: four frames of the arm reaching down.
void PaintGatherer(Canvas& c, int ox, const FigureStyle& s, int phase) {
    const double cx = ox + 40, reach = std::sin(phase * kPi / 2) * 6;
    Robe(c, cx, 42, 70, 10, 18, s.robe);
    Stroke(c, cx + 8, 48, cx + 20, 64 + reach, 4, Shade(s.robe, 0.8));
    Robe(c, cx - 20, 58, 72, 9, 11, kWood);
    Dot(c, cx + 4, 36, 9, kSkin);
    Robe(c, cx + 4, 22, 29, 4, 15, s.hat);
    for (int k = 0; k < 4; ++k)
        Stroke(c, cx + 14 + k * 4, 74, cx + 16 + k * 4, 66 - k % 2 * 3, 2, Rgba{60, 140, 60, 255});
}

// Seated with crossed legs, hands together.
void PaintMeditator(Canvas& c, int ox, const FigureStyle& s) {
    const double cx = ox + 40;
    Robe(c, cx, 66, 74, 20, 24, Shade(s.robe, 0.8));
    Robe(c, cx, 38, 68, 9, 16, s.robe);
    Dot(c, cx, 30, 9, kSkin);
    Stroke(c, cx - 3, 30, cx - 1, 30, 1.5, kInk);
    Stroke(c, cx + 1, 30, cx + 3, 30, 1.5, kInk);
    Dot(c, cx, 22, 7, kHair);
}

// A boat of 80 x 80 facing left (0) or right (1), rocking by phase.
void PaintBoat(Canvas& c, int ox, int facing, int phase, Rgba sail) {
    const double cx = ox + 40, rock = std::sin(phase * kPi / 4) * 2, dir = facing ? 1 : -1;
    for (int y = 56; y < 70; ++y) {
        const double h = 30 - (y - 56) * 1.2;
        for (int x = static_cast<int>(cx - h); x <= static_cast<int>(cx + h); ++x)
            c.At(x, static_cast<uint32_t>(y + rock)) = Shade(kWood, 0.8 + (y - 56) / 40.0);
    }
    Dot(c, cx + dir * 30, 56 + rock, 4, kWood);
    Stroke(c, cx, 14 + rock, cx, 58 + rock, 3, kInk);
    for (int y = 16; y < 52; ++y) {
        const double w = 4 + (y - 16) * 0.6;
        for (int x = 0; x < w; ++x)
            c.At(static_cast<int>(cx - dir * 2 - dir * x), static_cast<uint32_t>(y + rock)) =
                Shade(sail, 0.9 + 0.1 * std::sin(y * 0.5));
    }
    Dot(c, cx + dir * 8, 50 + rock, 5, kSkin);
    for (int x = 4; x < 76; x += 9) Stroke(c, ox + x, 72 + rock * 0.5, ox + x + 5, 71, 1.5, Rgba{220, 235, 245, 255});
}

const Rgba kRelation[3] = {{50, 90, 190, 255}, {200, 170, 50, 255}, {190, 40, 40, 255}};

// An army of 80 x 104: a banner of the relation and three soldiers marching.
void PaintArmy(Canvas& c, int ox, int relation, int dir, int phase, bool band) {
    const double side = dir == 2 ? 1 : dir == 1 ? -1 : 0;
    const Rgba flag = kRelation[relation];
    Stroke(c, ox + 40 - side * 14, 8, ox + 40 - side * 14, 70, 3, kWood);
    if (band) {
        Robe(c, ox + 40 - side * 14 + 12, 10, 34, 12, 6, flag);
    } else {
        Fill(c, ox + 40 - static_cast<int>(side * 14), 10, 22, 26, flag);
        Dot(c, ox + 51 - side * 14, 23, 6, Rgba{240, 230, 210, 255});
    }
    const FigureStyle s{band ? Rgba{120, 96, 64, 255} : Shade(flag, 0.7), Rgba{70, 60, 50, 255}, false, false, band};
    Canvas cell(80, 80);
    for (int k = 0; k < 3; ++k) {
        std::fill(cell.px.begin(), cell.px.end(), Rgba{});
        PaintWalker(cell, 0, s, dir, (phase + k * 3) % 8);
        const int dx = ox - 22 + k * 22, dy = 24 + (k % 2) * 8;
        for (uint32_t y = 0; y < 80; ++y)
            for (uint32_t x = 0; x < 80; ++x) {
                const Rgba p = cell.At(x, y);
                const int tx = dx + static_cast<int>(x * 3 / 4) + 10, ty = dy + static_cast<int>(y * 3 / 4) + 12;
                if (p.a && tx >= ox && tx < ox + 80 && ty >= 0 && ty < static_cast<int>(c.h)) c.At(tx, ty) = p;
            }
    }
}

void PaintSprites(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 2, "mapsprites FIRST");
    const uint32_t first = Id(w[1]);
    // The six protagonist kinds: general, a lord's high officer, merchant,
    // mountain band, water band, female.
    const FigureStyle kinds[6] = {
        {{96, 112, 150, 255}, {60, 60, 70, 255}},  {{150, 40, 50, 255}, {30, 30, 30, 255}},
        {{60, 130, 110, 255}, {110, 80, 40, 255}}, {{120, 90, 60, 255}, {90, 60, 30, 255}, false, false, true},
        {{40, 100, 150, 255}, {30, 60, 90, 255}},  {{200, 110, 140, 255}, {0, 0, 0, 255}, true}};
    for (int k = 0; k < 6; ++k) {
        for (int d = 0; d < 4; ++d) {
            Canvas c(640, 80);
            for (int f = 0; f < 8; ++f) PaintWalker(c, f * 80, kinds[k], d, f);
            add(first + k * 6 + d, c, kPal8, false);
        }
        Canvas g(320, 80);
        for (int f = 0; f < 4; ++f) PaintGatherer(g, f * 80, kinds[k], f);
        add(first + k * 6 + 4, g, kPal8, false);
        Canvas m(80, 80);
        PaintMeditator(m, 0, kinds[k]);
        add(first + k * 6 + 5, m, kPal8, false);
    }
    auto boats = [&](uint32_t at, Rgba sail) {
        for (int facing = 0; facing < 2; ++facing) {
            Canvas c(640, 80);
            for (int f = 0; f < 8; ++f) PaintBoat(c, f * 80, facing, f, sail);
            add(at + facing, c, kPal8, false);
        }
    };
    boats(first + 36, Rgba{236, 226, 196, 255});
    // Travellers: a lord's man, a merchant, a water-band man, a free man, a
    // woman, the mountain bandit; their boats; the peddler.
    const FigureStyle travellers[6] = {
        {{150, 60, 50, 255}, {40, 40, 40, 255}},      {{70, 140, 100, 255}, {120, 90, 40, 255}},
        {{50, 110, 160, 255}, {40, 70, 100, 255}},    {{130, 120, 100, 255}, {90, 80, 60, 255}},
        {{210, 120, 150, 255}, {0, 0, 0, 255}, true}, {{110, 80, 50, 255}, {80, 50, 30, 255}, false, false, true}};
    for (int k = 0; k < 6; ++k)
        for (int d = 0; d < 4; ++d) {
            Canvas c(640, 80);
            for (int f = 0; f < 8; ++f) PaintWalker(c, f * 80, travellers[k], d, f);
            add(first + 38 + k * 4 + d, c, kPal8, false);
        }
    boats(first + 62, Rgba{200, 210, 220, 255});
    const FigureStyle peddler{{150, 130, 90, 255}, {170, 140, 80, 255}, false, true};
    for (int d = 0; d < 4; ++d) {
        Canvas c(640, 80);
        for (int f = 0; f < 8; ++f) PaintWalker(c, f * 80, peddler, d, f);
        add(first + 64 + d, c, kPal8, false);
    }
    // Armies and mountain bands on land by relation and direction; fleets.
    for (int band = 0; band < 2; ++band)
        for (int r = 0; r < 3; ++r)
            for (int d = 0; d < 4; ++d) {
                Canvas c(640, 104);
                for (int f = 0; f < 8; ++f) PaintArmy(c, f * 80, r, d, f, band != 0);
                add(first + 68 + band * 12 + r * 4 + d, c, kPal8, false);
            }
    for (int r = 0; r < 3; ++r) {
        boats(first + 92 + r * 2, kRelation[r]);
        boats(first + 98 + r * 2, Shade(kRelation[r], 0.7));
    }
}

// Two lines of soldiers clashing in dust, frame by frame.
void PaintBattles(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 3, "mapbattles LAND SEA");
    for (int sea = 0; sea < 2; ++sea) {
        const int frames = sea ? 16 : 8;
        Canvas c(144 * frames, 88);
        for (int f = 0; f < frames; ++f) {
            const int ox = f * 144;
            const double t = f * 2 * kPi / frames;
            for (int k = 0; k < 7; ++k) {
                const double px = ox + 20 + std::fmod(k * 37.0 + f * 5, 100), py = 20 + std::fmod(k * 23.0, 50);
                Dot(c, px, py, 9 + 3 * std::sin(t + k), Rgba{200, 180, 140, static_cast<uint8_t>(150)});
            }
            if (sea) {
                for (int s = 0; s < 2; ++s) {
                    const double bx = ox + 36 + s * 64 + std::sin(t + s) * 4;
                    Robe(c, bx, 56, 70, 24, 16, kWood);
                    Stroke(c, bx, 24, bx, 58, 2, kInk);
                    Robe(c, bx, 26, 50, 4, 14, kRelation[static_cast<size_t>(s) * 2]);
                }
                Dot(c, ox + 72 + std::sin(t) * 10, 40, 6 + 4 * std::fabs(std::sin(t)), Rgba{230, 120, 40, 230});
            } else {
                for (int k = 0; k < 10; ++k) {
                    const int side = k % 2, row = k / 2;  // two figures a row
                    const double x =
                        ox + 30 + side * 60 + (side != 0 ? -1 : 1) * std::fabs(std::sin(t + k)) * 14 + row * 4;
                    const double y = 36 + row * 8;
                    Robe(c, x, y, y + 16, 3, 6, kRelation[static_cast<size_t>(side) * 2]);
                    Dot(c, x, y - 3, 3.5, kSkin);
                    Stroke(c, x, y + 2, x + (side != 0 ? -12 : 12), y - 6 + std::sin(t * 2 + k) * 5, 1.5,
                           Rgba{200, 200, 210, 255});
                }
            }
        }
        add(Id(w[1 + sea]), c, kRgb555, true);
    }
}

// Rows: 0 the first side, 1 its second line, 2 the second side, 3 the
// others, 4 the first side's reserve, 5 spare, 6 and 7 the reserves of 2 and 3.
void PaintSoldiers(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 2, "mapsoldiers ID");
    const Rgba rows[8] = {kRelation[0],
                          Shade(kRelation[0], 0.7),
                          kRelation[2],
                          {60, 150, 70, 255},
                          Tint(kRelation[0], 0.3),
                          {120, 120, 120, 255},
                          Tint(kRelation[2], 0.3),
                          Tint(Rgba{60, 150, 70, 255}, 0.3)};
    Canvas c(120, 352);
    for (int r = 0; r < 8; ++r)
        for (int col = 0; col < 6; ++col) {
            const double x = col * 20 + 10, y = r * 44;
            const double lift = col == 3 ? 4 : col % 2 * 2;
            Stroke(c, x - 3, y + 30, x - 4, y + 43, 2.5, kInk);
            Stroke(c, x + 3, y + 30, x + 4 - lift, y + 43, 2.5, kInk);
            Robe(c, x, y + 14, y + 32, 4, 7, rows[r]);
            Dot(c, x, y + 10, 4, kSkin);
            Robe(c, x, y + 3, y + 7, 2, 6, Shade(rows[r], 0.6));
            Stroke(c, x + 6, y + 20, x + 8, y + 2 + lift, 1.5, Rgba{180, 180, 190, 255});
        }
    // Over the shared palette, followed by the hover and selected palettes
    // the siege's banners are drawn with.
    add(Id(w[1]), c, kFixedPaletteFormat, true);
    add(Id(w[1]) + 1, HighlightPalette({255, 255, 255, 255}, 0.45), kPaletteFormat, false);
    add(Id(w[1]) + 2, HighlightPalette({255, 214, 70, 255}, 0.5), kPaletteFormat, false);
}

// Birds and beasts by season: swallows, a flock resting, herons, dragonflies,
// egrets, a crane pair, a wedge of geese, two winter crows.
void PaintCreatures(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 2, "mapcreatures FIRST");
    struct Kind {
        int fw, fh, birds;
        Rgba colour;
        double span;
    };
    const Kind kinds[9] = {{84, 68, 3, {40, 40, 60, 255}, 12},     {208, 120, 7, {60, 50, 60, 255}, 10},
                           {76, 100, 2, {230, 230, 230, 255}, 16}, {248, 108, 6, {60, 120, 160, 255}, 8},
                           {100, 52, 3, {240, 240, 235, 255}, 14}, {240, 128, 5, {220, 220, 220, 255}, 16},
                           {256, 256, 9, {90, 80, 70, 255}, 14},   {72, 82, 2, {30, 30, 30, 255}, 14},
                           {72, 82, 1, {30, 30, 30, 255}, 16}};
    for (int i = 0; i < 9; ++i) {
        const Kind& k = kinds[i];
        Canvas c(k.fw * 4, k.fh);
        for (int f = 0; f < 4; ++f)
            for (int b = 0; b < k.birds; ++b) {
                // A wedge for the geese, a loose group for the others.
                const double bx = f * k.fw + (i == 6 ? 40 + b * 22 : k.fw * (0.2 + 0.6 * std::fmod(b * 0.37, 1.0)));
                const double by = i == 6 ? 40 + std::abs(b - 4) * 22 : k.fh * (0.25 + 0.5 * std::fmod(b * 0.61, 1.0));
                const double flap = std::sin((f + b) * kPi / 2) * k.span * 0.5;
                Stroke(c, bx - k.span, by - flap, bx, by, 2.5, k.colour);
                Stroke(c, bx, by, bx + k.span, by - flap, 2.5, k.colour);
                Dot(c, bx, by + 1, 2.5, Shade(k.colour, 0.8));
            }
        add(Id(w[1]) + i, c, kPal8, false);
    }
}

void PaintClouds(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 2, "mapclouds FIRST");
    const int sizes[3][2] = {{256, 128}, {192, 96}, {224, 112}};
    for (int i = 0; i < 3; ++i) {
        Canvas c(sizes[i][0], sizes[i][1]);
        for (uint32_t y = 0; y < c.h; ++y)
            for (uint32_t x = 0; x < c.w; ++x) {
                const double dx = (x - c.w / 2.0) / (c.w / 2.0), dy = (y - c.h / 2.0) / (c.h / 2.0);
                const double shape = 1 - std::hypot(dx, dy) + 0.5 * (Noise(x / 24.0, y / 24.0, 70 + i, 0, 3) - 0.5);
                const double a = std::clamp(shape * 2.2, 0.0, 1.0) * 150;
                // The index is the coverage the map shows the cloud's white with.
                const uint8_t level = static_cast<uint8_t>(a);
                c.At(x, y) = level ? Rgba{level, 0, 0, 255} : Rgba{};
            }
        add(Id(w[1]) + i, c, kIndexedFormat, false);
    }
}

void PaintFlag(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 2, "mapflag ID");
    Canvas c(144, 28);
    for (int f = 0; f < 4; ++f) {
        const int ox = f * 36;
        Stroke(c, ox + 8, 2, ox + 8, 27, 2, kWood);
        for (int x = 0; x < 20; ++x) {
            const double wave = std::sin(x * 0.4 + f * kPi / 2) * 2;
            for (int y = 3; y < 14; ++y) c.At(ox + 9 + x, static_cast<int>(y + wave)) = Rgba{210, 40, 40, 255};
        }
    }
    add(Id(w[1]), c, kPal8, false);
}

void PaintPlaceFrame(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 2, "placeframe ID");
    Canvas c(352, 272);
    PaintTexture(c, "wood", Rgba{110, 70, 40, 255}, 91, 0);
    for (uint32_t y = 12; y < 260; ++y)
        for (uint32_t x = 12; x < 340; ++x)
            c.At(x, y) = (x < 16 || y < 16 || x >= 336 || y >= 256) ? Rgba{210, 180, 110, 255} : Rgba{};
    add(Id(w[1]), c, kRgb555, false);
}

void PaintHarbour(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 2, "harbour ID");
    Canvas c(320, 272);
    for (uint32_t y = 0; y < c.h; ++y)
        for (uint32_t x = 0; x < c.w; ++x)
            c.At(x, y) = y < 140 ? Tint(Rgba{150, 180, 210, 255}, y / 300.0)
                                 : Shade(Rgba{60, 100, 140, 255}, 0.85 + 0.2 * Noise(x / 12.0, y / 4.0, 5, 0, 2));
    Fill(c, 0, 150, 110, 20, kWood);
    for (int k = 0; k < 5; ++k) Fill(c, 8 + k * 22, 170, 5, 40, Shade(kWood, 0.7));
    Canvas boat(80, 80);
    PaintBoat(boat, 0, 1, 0, Rgba{236, 226, 196, 255});
    for (uint32_t y = 0; y < 80; ++y)
        for (uint32_t x = 0; x < 80; ++x)
            if (boat.At(x, y).a) {
                const Rgba p = boat.At(x, y);
                for (int s = 0; s < 4; ++s) c.At(140 + x * 2 + s % 2, 60 + y * 2 + s / 2) = p;
            }
    DrawBrushText(c, "出航", 20, 30, 48, Rgba{120, 30, 30, 255}, true);
    add(Id(w[1]), c, kRgb555, false);
}

// The small map's cells at 32 pixels each: sea, coast, land and hills.
void PaintSeaChart(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 2, "seachart ID");
    std::vector<std::string> rows;
    {
        std::ifstream in(ManifestSourceDir() + "/world/submap_terrain.txt");
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty() && line[0] != '#') rows.push_back(line);
        }
    }
    if (rows.empty()) throw std::runtime_error("no small-map terrain under " + ManifestSourceDir());
    auto cell = [&](int x, int y) {
        if (x < 0 || y < 0 || y >= static_cast<int>(rows.size()) || x >= static_cast<int>(rows[y].size())) return '~';
        return rows[y][x];
    };
    Canvas c(800, 1056);
    for (uint32_t y = 0; y < c.h; ++y)
        for (uint32_t x = 0; x < c.w; ++x) {
            const int cx = static_cast<int>(x / 32), cy = static_cast<int>(y / 32);
            const double n = Noise(x / 18.0, y / 18.0, 17, 0, 3);
            // Coasts wander a little inside the cell.
            const int sx = static_cast<int>(x + (n - 0.5) * 20) / 32, sy = static_cast<int>(y + (n - 0.5) * 20) / 32;
            const char t = cell(sx, sy);
            bool coast = false;
            for (int d = -1; d <= 1; d += 2) coast = coast || cell(cx + d, cy) != t || cell(cx, cy + d) != t;
            Rgba p;
            if (t == '~') p = Shade(coast ? Rgba{110, 150, 180, 255} : Rgba{64, 104, 146, 255}, 0.9 + 0.2 * n);
            else if (t == '3') p = Shade(Rgba{150, 136, 92, 255}, 0.85 + 0.3 * n);
            else p = Shade(Rgba{146, 170, 100, 255}, 0.85 + 0.3 * n);
            c.At(x, y) = p;
        }
    // The outlying towns: a few roofs on their cells.
    WorldSources sources;
    std::string error;
    if (ReadWorldSources(ManifestSourceDir() + "/world", sources, error))
        for (const PlaceSource& p : sources.places) {
            if (p.id < 242 || p.id > 245) continue;
            const int x0 = p.x * 32, y0 = p.y * 32;
            for (int k = 0; k < 3; ++k) {
                const int hx = x0 + 2 + k * 10, hy = y0 + 14 - (k % 2) * 6;
                Fill(c, hx, hy + 6, 9, 8, Rgba{236, 228, 210, 255});
                Robe(c, hx + 4.5, hy, hy + 6, 1, 6, Rgba{170, 60, 40, 255});
            }
        }
    DitherToPalette(c);
    add(Id(w[1]), c, kFixedPaletteFormat, false);
}

RegisterDirective mapsprites("mapsprites", PaintSprites);
RegisterDirective mapbattles("mapbattles", PaintBattles);
RegisterDirective mapsoldiers("mapsoldiers", PaintSoldiers);
RegisterDirective mapcreatures("mapcreatures", PaintCreatures);
RegisterDirective mapclouds("mapclouds", PaintClouds);
RegisterDirective mapflag("mapflag", PaintFlag);
RegisterDirective placeframe("placeframe", PaintPlaceFrame);
RegisterDirective harbour("harbour", PaintHarbour);
RegisterDirective seachart("seachart", PaintSeaChart);

}  // namespace
}  // namespace kit
