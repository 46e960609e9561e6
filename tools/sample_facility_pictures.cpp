// The place view's pictures: a button for each facility (a small painted
// house, nine frames side by side: at rest, four frames of a warm light
// passing over it, four pressed frames), the home button, the strip's end
// piece and its 8-pixel middle piece behind the buttons, and the large label
// plate of the hovered button.
#include "tools/sample_pictures.h"

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

constexpr uint32_t kButtonW = 104, kButtonH = 172, kFrames = 9;

Rgba SampleFacilityPicturesMix(Rgba a, Rgba b, double t) {
    return Rgba{Clamp8(a.r + (b.r - a.r) * t), Clamp8(a.g + (b.g - a.g) * t), Clamp8(a.b + (b.b - a.b) * t), a.a};
}

// Roof and wall colours by facility: halls dark blue, shops red-brown,
// houses grey, training grounds and yards ochre, water places teal.
void FacilityColours(uint32_t f, Rgba& roof, Rgba& wall) {
    static const Rgba kRoofs[6] = {{52, 64, 96, 255},   {128, 56, 40, 255},  {84, 84, 88, 255},
                                   {150, 112, 44, 255}, {36, 100, 104, 255}, {96, 48, 96, 255}};
    uint32_t k = 2;
    if (f == 0 || f == 17 || f == 22 || f == 26 || f == 31) k = 0;
    else if (f == 3 || f == 4 || f == 5 || f == 6 || f == 8 || f == 12 || f == 15 || f == 18 || f == 21) k = 1;
    else if (f == 2 || f == 14 || f == 19 || f == 23 || f == 24) k = 3;
    else if (f == 27 || f == 28 || f == 29 || f == 30) k = 4;
    else if (f == 9 || f == 10 || f == 11 || f == 16) k = 5;
    roof = kRoofs[k];
    wall = Rgba{226, 216, 190, 255};
}

// One frame of a facility's house at (x0, 0): a stone base, a wall with a
// door and a window, a curved roof; `light` 0..1 warms it, `press` lowers it.
void PaintHouse(Canvas& c, uint32_t x0, uint32_t f, double light, int press) {
    Rgba roof, wall;
    FacilityColours(f, roof, wall);
    const Rgba glow{255, 220, 150, 255};
    roof = SampleFacilityPicturesMix(roof, glow, 0.35 * light);
    wall = SampleFacilityPicturesMix(wall, glow, 0.25 * light);
    if (press) {
        roof = Shade(roof, 0.85);
        wall = Shade(wall, 0.85);
    }
    const int dy = press ? 3 : 0;
    auto put = [&](int x, int y, Rgba p) {
        if (x >= 0 && x < static_cast<int>(kButtonW) && y >= 0 && y < static_cast<int>(kButtonH))
            c.At(x0 + static_cast<uint32_t>(x), static_cast<uint32_t>(y)) = p;
    };
    // Ground shadow and base.
    for (int y = 150; y < 166; ++y)
        for (int x = 4; x < 100; ++x) {
            const double n = Noise((static_cast<double>(x0) + x) / 6.0, y / 6.0, f + 11, 0, 2);
            put(x, y + dy / 2, Shade(Rgba{132, 124, 110, 255}, 0.8 + 0.3 * n));
        }
    // Wall.
    for (int y = 84; y < 150; ++y)
        for (int x = 10; x < 94; ++x) {
            const double n = Noise((static_cast<double>(x0) + x) / 5.0, y / 5.0, f + 3, 0, 2);
            put(x, y + dy, Shade(wall, 0.9 + 0.12 * n));
        }
    // Pillars, door and window.
    for (int y = 84; y < 150; ++y) {
        for (int x = 10; x < 15; ++x) put(x, y + dy, Shade(roof, 0.6));
        for (int x = 89; x < 94; ++x) put(x, y + dy, Shade(roof, 0.6));
    }
    for (int y = 110; y < 150; ++y)
        for (int x = 24; x < 46; ++x) put(x, y + dy, Rgba{70, 48, 34, 255});
    for (int y = 96; y < 116; ++y)
        for (int x = 24; x < 58; ++x)
            put(x, y + dy,
                (x + y) % 6 < 2 ? Rgba{90, 70, 50, 255}
                                : SampleFacilityPicturesMix(Rgba{250, 236, 190, 255}, glow, light));
    // Curved roof over the wall, wider than it.
    for (int y = 30; y < 86; ++y) {
        const double t = (y - 30) / 56.0;
        const int half = static_cast<int>(22 + 30 * t + 6 * t * t);
        // Left of the button nothing is drawn (and x0 + x would wrap).
        for (int x = std::max(52 - half, 0); x <= 52 + half; ++x) {
            const double n = Noise((x0 + x) / 4.0, y / 3.0, f + 7, 0, 2);
            Rgba p = Shade(roof, 0.75 + 0.35 * n + 0.2 * (1 - t));
            if ((y - 30) % 7 == 0) p = Shade(roof, 0.55);
            put(x, y + dy, p);
        }
    }
    // Ridge.
    for (int x = 28; x < 77; ++x)
        for (int y = 26; y < 31; ++y) put(x, y + dy, Shade(roof, 0.5));
}

void PaintFacilityButtons(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 2, "facbuttons FIRST");
    const uint32_t first = Id(w[1]);
    // Facilities 0..30, then the home (31).
    for (uint32_t f = 0; f <= 31; ++f) {
        Canvas c(kButtonW * kFrames, kButtonH);
        for (uint32_t k = 0; k < kFrames; ++k) {
            const double light = k == 0 ? 0.0 : 0.3 + 0.35 * std::sin((k - 1) % 4 * 1.5708);
            PaintHouse(c, kButtonW * k, f, k == 0 ? 0.0 : std::max(light, 0.2), k >= 5 ? 1 : 0);
        }
        DitherToPalette(c);
        add(first + f, c, 2, true);
    }
    // The strip: an end piece with a rising roll of paper, and the piece that
    // repeats to the right edge.
    auto paper = [](uint32_t x, uint32_t y, uint32_t seed) {
        const double n = Noise(x / 9.0, y / 7.0, seed, 0, 3);
        Rgba p = Shade(Rgba{150, 120, 84, 255}, 0.8 + 0.25 * n);
        if (y < 4) p = Shade(Rgba{96, 70, 44, 255}, 0.9 + 0.1 * n);
        return p;
    };
    Canvas end(168, 112);
    for (uint32_t y = 0; y < end.h; ++y)
        for (uint32_t x = 0; x < end.w; ++x) {
            // The roll rises from the left: transparent above its curve.
            const double top = 112.0 - 100.0 * std::min(1.0, x / 120.0);
            if (y < top) continue;
            Rgba p = paper(x, y, first + 0x20);
            if (y < top + 4) p = Shade(Rgba{96, 70, 44, 255}, 0.9);
            end.At(x, y) = p;
        }
    DitherToPalette(end);
    add(first + 0x20, end, 2, true);
    Canvas piece(8, 112);
    for (uint32_t y = 12; y < piece.h; ++y)
        for (uint32_t x = 0; x < piece.w; ++x) piece.At(x, y) = paper(x + 160, y - 12, first + 0x20);
    DitherToPalette(piece);
    add(first + 0x21, piece, 2, true);
}

// The large label plate: top 24 x 8, middle 24 x 24, bottom 24 x 8, on
// dark lacquer with gilt edges.
void PaintLargePlate(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 2, "largeplate FIRST");
    const uint32_t first = Id(w[1]);
    const uint32_t heights[3] = {8, 24, 8};
    for (uint32_t k = 0; k < 3; ++k) {
        Canvas c(24, heights[k]);
        for (uint32_t y = 0; y < c.h; ++y)
            for (uint32_t x = 0; x < c.w; ++x) {
                Rgba p = Shade(Rgba{244, 226, 170, 255}, 0.95 + 0.08 * Noise(x / 3.0, y / 3.0, first + k, 0, 2));
                if (x <= 1 || x >= 22) p = Rgba{150, 108, 40, 255};
                if ((k == 0 && y <= 1) || (k == 2 && y >= 6)) p = Rgba{150, 108, 40, 255};
                p.a = (k == 0 && y == 0) || (k == 2 && y == 7) ? 160 : 255;
                c.At(x, y) = p;
            }
        add(first + k, c, 2, true);
    }
}

RegisterDirective facbuttons("facbuttons", PaintFacilityButtons);
RegisterDirective largeplate("largeplate", PaintLargePlate);

}  // namespace
}  // namespace kit
