// Directives of the sample manifest for the main screen's status panel:
//   statusframes FIRST        416 x 96 frames of the status box, one per
//                             faction kind and rank (FIRST .. FIRST + 9)
//   statusclock FIRST         56 x 56 times of day: dawn, day, dusk, night
//   statusseasons SPRING SUMMER AUTUMN WINTER   56 x 56 seasons
//   staminabars ILL FULL      128 x 10 stamina bars with alpha
//   orderplates FIRST         112 x 56 plates of the orders box (five kinds)
//   orderstrips FIRST         432 x 80 strips of four 108 x 80 button cells
#include "tools/sample_pictures.h"

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

// The faction colours in the order of the plates' and strips' ids: force,
// water band, mountain band, none, merchant house.
const Rgba kKindColours[5] = {
    {150, 60, 50, 255}, {50, 90, 150, 255}, {90, 110, 50, 255}, {120, 110, 96, 255}, {170, 130, 50, 255}};

Rgba MixColour(Rgba a, Rgba b, double t) {
    return Rgba{Clamp8(a.r + (b.r - a.r) * t), Clamp8(a.g + (b.g - a.g) * t), Clamp8(a.b + (b.b - a.b) * t), 255};
}

// A paper board with a rim of the colour, rounded by `round` pixels.
void Board(Canvas& c, int x0, int y0, int w, int h, Rgba rim, int round, uint32_t seed) {
    const Rgba paper{236, 224, 196, 255};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int dx = std::max({round - x, x - (w - 1 - round), 0});
            const int dy = std::max({round - y, y - (h - 1 - round), 0});
            if (dx * dx + dy * dy > round * round) continue;
            const int edge = std::min({x, y, w - 1 - x, h - 1 - y});
            const double n = Noise((x0 + x) / 6.0, (y0 + y) / 6.0, seed, 0, 3);
            // A thin rim, and a band of the rim's colour where the label goes.
            Rgba p = edge < 2 ? Shade(rim, 0.8 + 0.3 * n)
                     : y < 22 ? Tint(MixColour(rim, paper, 0.7), 0.95 + 0.1 * n)
                              : Shade(paper, 0.92 + 0.1 * n);
            p.a = 255;
            c.At(static_cast<uint32_t>(x0 + x), static_cast<uint32_t>(y0 + y)) = p;
        }
}

// A sunken well where a picture goes.
void Well(Canvas& c, int x0, int y0, int w, int h, Rgba rim) {
    for (int y = -2; y < h + 2; ++y)
        for (int x = -2; x < w + 2; ++x) {
            const bool inside = x >= 0 && y >= 0 && x < w && y < h;
            c.At(static_cast<uint32_t>(x0 + x), static_cast<uint32_t>(y0 + y)) =
                inside ? Rgba{64, 52, 44, 255} : Shade(rim, 0.7);
        }
}

void PaintStatusFrames(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 2, "statusframes FIRST");
    const uint32_t first = Id(w[1]);
    // first + 0, 1 force; 2, 3 water band; 4, 5 mountain band; 6 none; 8, 9 merchant house.
    const Rgba rims[10] = {{150, 60, 50, 255},  {190, 150, 60, 255}, {50, 90, 150, 255},  {60, 140, 170, 255},
                           {90, 110, 50, 255},  {140, 150, 60, 255}, {120, 110, 96, 255}, {120, 110, 96, 255},
                           {170, 130, 50, 255}, {200, 170, 70, 255}};
    for (uint32_t i = 0; i < 10; ++i) {
        if (i == 7) continue;
        Canvas c(416, 96);
        Board(c, 0, 0, 416, 96, rims[i], 10, first + i);
        for (int y = 2; y < 22; ++y)  // no label band on the status box
            for (int x = 2; x < 414; ++x) {
                const double n = Noise(x / 6.0, y / 6.0, first + i, 0, 3);
                c.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) =
                    Shade(Rgba{236, 224, 196, 255}, 0.92 + 0.1 * n);
            }
        Well(c, 7, 7, 80, 80, rims[i]);
        Well(c, 228, 61, 128, 10, rims[i]);
        // The clock and season well on the right, a line under the name.
        for (int x = 92; x < 344; ++x) c.At(static_cast<uint32_t>(x), 27) = Shade(rims[i], 0.9);
        for (int y = 22; y < 82; ++y)
            for (int x = 352; x < 412; ++x) {
                const bool rim = y < 24 || y > 79 || x < 354 || x > 409;
                if (rim) c.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) = Shade(rims[i], 0.7);
            }
        DitherToPalette(c);
        add(first + i, c, 2, false);
    }
}

// A sky of the hour with the sun or the moon over hills.
void PaintStatusClock(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 2, "statusclock FIRST");
    const uint32_t first = Id(w[1]);
    const Rgba skies[4][2] = {{{90, 110, 170, 255}, {240, 180, 150, 255}},
                              {{110, 170, 230, 255}, {200, 230, 250, 255}},
                              {{120, 60, 90, 255}, {250, 150, 80, 255}},
                              {{16, 20, 60, 255}, {40, 50, 100, 255}}};
    const double sunX[4] = {14, 28, 42, 36}, sunY[4] = {30, 14, 30, 16};
    for (uint32_t q = 0; q < 4; ++q) {
        Canvas c(56, 56);
        for (uint32_t y = 0; y < 56; ++y)
            for (uint32_t x = 0; x < 56; ++x) {
                Rgba p = MixColour(skies[q][0], skies[q][1], y / 56.0);
                const double dx = x - sunX[q], dy = y - sunY[q];
                const double d = std::sqrt(dx * dx + dy * dy);
                if (d < 8) p = q == 3 ? Rgba{236, 232, 200, 255} : Rgba{250, 220, 120, 255};
                if (q == 3 && d < 8 && std::hypot(dx - 3, dy - 2) < 7)
                    p = MixColour(skies[q][0], skies[q][1], y / 56.0);
                const double hill = 40 + 6 * std::sin(x / 9.0 + q);
                if (y > hill) p = Shade(Rgba{60, 90, 60, 255}, q == 3 ? 0.4 : 1.0 - 0.1 * (q == 2));
                if (x < 2 || y < 2 || x > 53 || y > 53) p = Rgba{80, 60, 40, 255};
                c.At(x, y) = p;
            }
        add(first + q, c, 2, false);
    }
}

// Spring blossom, summer green, autumn maple and winter snow on a branch.
void PaintStatusSeasons(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 5, "statusseasons SPRING SUMMER AUTUMN WINTER");
    const Rgba grounds[4] = {{240, 226, 230, 255}, {214, 236, 200, 255}, {244, 220, 180, 255}, {220, 228, 240, 255}};
    const Rgba marks[4] = {{236, 140, 170, 255}, {60, 150, 70, 255}, {210, 80, 40, 255}, {255, 255, 255, 255}};
    for (uint32_t s = 0; s < 4; ++s) {
        Canvas c(56, 56);
        for (uint32_t y = 0; y < 56; ++y)
            for (uint32_t x = 0; x < 56; ++x) {
                Rgba p = grounds[s];
                const double branch = 44 - x * 0.55;
                if (std::fabs(y - branch) < 1.6 && x > 4) p = Rgba{90, 60, 40, 255};
                const double n = Noise(x / 3.0, y / 3.0, 500 + s, 0, 2);
                if (n > 0.68 && std::fabs(y - branch) < 14) p = marks[s];
                if (s == 3 && n > 0.72) p = marks[s];
                if (x < 2 || y < 2 || x > 53 || y > 53) p = Rgba{80, 60, 40, 255};
                c.At(x, y) = p;
            }
        add(Id(w[1 + s]), c, 2, false);
    }
}

void PaintStaminaBars(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 3, "staminabars ILL FULL");
    const Rgba colours[2] = {{170, 90, 200, 255}, {90, 200, 90, 255}};
    for (int i = 0; i < 2; ++i) {
        Canvas c(128, 10);
        for (uint32_t y = 0; y < 10; ++y)
            for (uint32_t x = 0; x < 128; ++x) {
                Rgba p = MixColour(Shade(colours[i], 0.7), Tint(colours[i], 1.2), x / 128.0);
                p = Shade(p, y < 3 ? 1.15 : y > 7 ? 0.8 : 1.0);
                c.At(x, y) = p;
            }
        add(Id(w[1 + i]), c, 2, true);
    }
}

void PaintOrderPlates(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 2, "orderplates FIRST");
    const uint32_t first = Id(w[1]);
    for (uint32_t k = 0; k < 5; ++k) {
        Canvas c(112, 56);
        Board(c, 0, 0, 112, 56, kKindColours[k], 8, first + k);
        DitherToPalette(c);
        add(first + k, c, 2, false);
    }
}

void PaintOrderStrips(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 2, "orderstrips FIRST");
    const uint32_t first = Id(w[1]);
    for (uint32_t k = 0; k < 5; ++k) {
        Canvas c(432, 80);
        for (int cell = 0; cell < 4; ++cell) {
            Rgba rim = kKindColours[k];
            if (cell == 1) rim = Shade(rim, 0.7);
            if (cell == 2) rim = Tint(rim, 1.3);
            if (cell == 3) rim = Rgba{140, 136, 130, 255};
            const int inset = cell == 1 ? 2 : 0;
            Board(c, 108 * cell + inset, inset, 108 - inset, 80 - inset, rim, 10, first + k);
        }
        DitherToPalette(c);
        add(first + k, c, 2, true);
    }
}

RegisterDirective statusframes("statusframes", PaintStatusFrames);
RegisterDirective statusclock("statusclock", PaintStatusClock);
RegisterDirective statusseasons("statusseasons", PaintStatusSeasons);
RegisterDirective staminabars("staminabars", PaintStaminaBars);
RegisterDirective orderplates("orderplates", PaintOrderPlates);
RegisterDirective orderstrips("orderstrips", PaintOrderStrips);

}  // namespace
}  // namespace kit
