// The medicine game's pictures, one manifest line:
//   medicinegame   the backdrop (0x89084), three herbs (0x89085.., 104 x 88),
//                  three medicine jars and their spoiled looks (0x89088..,
//                  0x8908B.., 88 x 88), three vessels (0x8908E.., 80 x 48),
//                  the arrow strip (0x89091, 17 frames of 24 x 24: sixteen
//                  heads by direction, then a trail dot), four panel tiles
//                  (0x89092..0x89095: normal, choosable, pressed, spoiled) and
//                  the vessel's back, normal and choosable (0x89096, 0x89097).
// All 8-bit with index 0 clear.
#include "tools/sample_pictures.h"

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

// Each painter draws one shape into a canvas whose size its own constants assume, and
// PaintMedicine creates those canvases, calls the painters and hands each finished canvas to the
// add callback under its picture id. Ids are a base plus a loop index, so the loop order fixes
// which look gets which id. The object at the end of the file ties the manifest word to
// PaintMedicine.
constexpr Rgba kClear{0, 0, 0, 0};
constexpr Rgba kSampleMedicinePicturesInk{48, 36, 28, 255};

// Tests every pixel's centre (hence + 0.5) against the radius. Because the loops cover only the
// canvas, a disc overhanging the edge is clipped and needs no bounds check.
void Disc(Canvas& c, double cx, double cy, double r, Rgba colour) {
    for (uint32_t y = 0; y < c.h; ++y)
        for (uint32_t x = 0; x < c.w; ++x)
            if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) < r) c.At(x, y) = colour;
}

// Seven overlapping leaf discs 0.9 radians apart nearly close a circle, later ones lying over
// earlier ones. The kind, 0 to 2, picks the colour and also turns the ring.
void Herb(Canvas& c, int kind) {
    const Rgba leaf[3] = {{60, 150, 60, 255}, {170, 120, 50, 255}, {150, 60, 120, 255}};
    for (int i = 0; i < 7; ++i) {
        const double a = i * 0.9 + kind;
        Disc(c, 52 + 24 * std::cos(a), 48 + 20 * std::sin(a), 13, Shade(leaf[kind], 0.8 + 0.05 * i));
    }
    Disc(c, 52, 48, 8, Tint(leaf[kind], 1.4));
}

// Needs a canvas of at least 88 x 88, since the loops use fixed bounds. Order matters: the neck
// covers the top of the body and the lid comes last.
void Jar(Canvas& c, Rgba body, bool spoiled) {
    for (uint32_t y = 0; y < 88; ++y)
        for (uint32_t x = 0; x < 88; ++x) {
            const double dx = (x + 0.5 - 44) / 34.0, dy = (y + 0.5 - 52) / 32.0;
            // The shade factor falls from about 1.4 at the left edge (dx near -1) to 0.8 at the
            // right (dx near 1).
            if (dx * dx + dy * dy < 1) c.At(x, y) = Shade(body, 0.8 + 0.3 * (1 - dx));
            if (y >= 10 && y < 26 && x >= 30 && x < 58) c.At(x, y) = Shade(body, 0.6);
            if (y >= 4 && y < 10 && x >= 26 && x < 62) c.At(x, y) = Rgba{140, 100, 60, 255};
        }
    if (spoiled)
        for (int t = -30; t <= 30; ++t)
            for (int w = -2; w <= 2; ++w) {
                // The two diagonals form a cross spanning x 12 to 76 and y 22 to 82, so the casts
                // to unsigned never see a negative value.
                c.At(static_cast<uint32_t>(44 + t + w), static_cast<uint32_t>(52 + t)) = Rgba{30, 30, 30, 255};
                c.At(static_cast<uint32_t>(44 - t + w), static_cast<uint32_t>(52 + t)) = Rgba{30, 30, 30, 255};
            }
}

void Vessel(Canvas& c, int kind) {
    const int widths[3] = {72, 60, 44};
    const int w = widths[kind];
    // Even widths centre exactly in 80 pixels: 72 starts at 4, 60 at 10 and 44 at 18.
    const int x0 = (80 - w) / 2;
    for (int y = 6; y < 46; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const bool rim = y < 10 || y > 42 || x < x0 + 3 || x >= x0 + w - 3;
            c.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) =
                rim ? Rgba{90, 60, 36, 255} : Rgba{200, 168, 120, 255};
        }
}

// Head frame f of 16 directions: the head points at the angle in the middle
// of the frame's range (frame 0 and the last share the leftward direction).
void ArrowHead(Canvas& c, int f) {
    // Rows grow downward, so -90 in frame 4 points towards row 0 and 90 in frame 12 away from it.
    static const double kMid[16] = {180, -157.5, -135, -112.5, -90, -67.5, -45, -22.5,
                                    0,   22.5,   45,   67.5,   90,  112.5, 135, 157.5};
    const double a = kMid[f] * 3.14159265358979 / 180.0;
    const double ux = std::cos(a), uy = std::sin(a);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const double px = x + 0.5 - 12, py = y + 0.5 - 12;
            // Splits the offset from the frame's centre into distance along the heading and
            // distance sideways from it.
            const double along = px * ux + py * uy, across = std::abs(-px * uy + py * ux);
            // The half-width shrinks from 9 at the tail (along -8) to 0 at the tip (along 10). At
            // along 0 it is 5, with ink beyond 3.8.
            if (along > -8 && along < 10 && across < (10 - along) * 0.5)
                c.At(static_cast<uint32_t>(24 * f + x), static_cast<uint32_t>(y)) =
                    across > (10 - along) * 0.5 - 1.2 ? kSampleMedicinePicturesInk : Rgba{236, 80, 40, 255};
        }
}

void PaintMedicine(const std::vector<std::string>&, const AddPicture& add) {
    {
        Canvas c(800, 600);
        PaintTexture(c, "paper", Rgba{214, 196, 160, 255}, 0x89084, 0);
        Fill(c, 60, 140, 144, 440, Rgba{170, 140, 100, 255});
        Fill(c, 228, 150, 164, 380, Rgba{150, 120, 86, 255});
        Fill(c, 430, 96, 300, 470, Rgba{176, 150, 110, 255});
        DrawBrushText(c, "藥房", 60, 40, 56, Rgba{90, 50, 30, 255}, false);
        // Runs after the texture, panels and lettering so that all of them are reduced together.
        DitherToPalette(c);
        add(0x89084, c, 2, false);
    }
    for (int h = 0; h < 3; ++h) {
        Canvas c(104, 88);
        Herb(c, h);
        add(0x89085 + static_cast<uint32_t>(h), c, 2, false);
    }
    const Rgba jars[3] = {{180, 60, 40, 255}, {60, 110, 170, 255}, {80, 140, 80, 255}};
    for (int spoiled = 0; spoiled < 2; ++spoiled)
        for (int m = 0; m < 3; ++m) {
            Canvas c(88, 88);
            Jar(c, spoiled ? Shade(jars[m], 0.45) : jars[m], spoiled != 0);
            // Spoiled jar m = 2 gets 0x8908D, just below the first vessel's id.
            add((spoiled ? 0x8908B : 0x89088) + static_cast<uint32_t>(m), c, 2, false);
        }
    for (int v = 0; v < 3; ++v) {
        Canvas c(80, 48);
        Vessel(c, v);
        add(0x8908E + static_cast<uint32_t>(v), c, 2, false);
    }
    {
        // 17 frames of 24 make 408 columns; the dot's frame, index 16, starts at 384.
        Canvas c(408, 24);
        for (int f = 0; f < 16; ++f) ArrowHead(c, f);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                if (std::hypot(x + 0.5 - 12, y + 0.5 - 12) < 4)
                    c.At(static_cast<uint32_t>(384 + x), static_cast<uint32_t>(y)) = Rgba{236, 80, 40, 255};
        add(0x89091, c, 2, false);
    }
    const Rgba panels[4] = {{120, 90, 60, 255}, {220, 170, 40, 255}, {90, 60, 40, 255}, {110, 110, 110, 255}};
    for (int k = 0; k < 4; ++k) {
        Canvas c(24, 24);
        for (uint32_t y = 0; y < 24; ++y)
            for (uint32_t x = 0; x < 24; ++x) {
                // Distance to the nearest side, 0 on the border and 11 in the middle. Pixel (1, 5)
                // gives 1, so it takes the plain colour between the 0.6 outline and the 1.7
                // centre.
                const int edge = std::min({int(x), int(y), 23 - int(x), 23 - int(y)});
                c.At(x, y) = edge < 3 ? Tint(panels[k], edge == 0 ? 0.6 : 1.0) : Tint(panels[k], 1.7);
            }
        add(0x89092 + static_cast<uint32_t>(k), c, 2, false);
    }
    for (int k = 0; k < 2; ++k) {
        Canvas c(104, 28);
        Fill(c, 0, 0, 104, 28, k ? Rgba{250, 230, 150, 255} : Rgba{236, 224, 200, 255});
        add(0x89096 + static_cast<uint32_t>(k), c, 2, false);
    }
    (void)kClear;
}

RegisterDirective medicinegame("medicinegame", PaintMedicine);

}  // namespace
}  // namespace kit
