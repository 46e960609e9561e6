// The colour grid game's pictures, one manifest line:
//   colourgrid   the row and column markers (0x8906C 104 x 48, 0x8906D
//                48 x 104, four frames each), the four arrows (0x8906E,
//                0x8906F 40 x 32 and 0x89070, 0x89071 32 x 40, three frames:
//                normal, pressed, hovered), the backdrop (0x89072), six large
//                tiles (0x89073.., 80 x 80) and six small ones (0x89079..,
//                24 x 24) in clearly different colours.
// All 8-bit with index 0 clear.
#include "tools/sample_pictures.h"

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

constexpr Rgba kSampleColourGridPicturesClear{0, 0, 0, 0};
constexpr Rgba kColours[6] = {{208, 40, 36, 255}, {236, 196, 40, 255},  {40, 140, 64, 255},
                              {40, 88, 200, 255}, {236, 236, 228, 255}, {128, 52, 160, 255}};

// A raised tile of the colour: a dark rim, a light upper-left bevel.
void Tile(Canvas& c, int x0, int size, Rgba colour) {
    const int bevel = std::max(2, size / 10);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int edge = std::min({x, y, size - 1 - x, size - 1 - y});
            Rgba p = colour;
            if (edge == 0) p = Shade(colour, 0.35);
            else if (edge < bevel)
                p = (x < y ? x : y) == edge && (x < size - bevel && y < size - bevel) ? Tint(colour, 1.35)
                                                                                      : Shade(colour, 0.7);
            c.At(static_cast<uint32_t>(x0 + x), static_cast<uint32_t>(y)) = p;
        }
}

// A triangle arrow in a w x h frame at (fx, fy) pointing along (dx, dy).
void Arrow(Canvas& c, int fx, int fy, int w, int h, int dx, int dy, int state) {
    const Rgba face = state == 1   ? Rgba{200, 120, 40, 255}
                      : state == 2 ? Rgba{252, 220, 96, 255}
                                   : Rgba{176, 150, 104, 255};
    const double cx = w / 2.0, cy = h / 2.0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Along the arrow and across it, from the centre.
            const double a = (x + 0.5 - cx) * dx + (y + 0.5 - cy) * dy;
            const double b = std::abs((x + 0.5 - cx) * dy - (y + 0.5 - cy) * dx);
            const double len = dx ? cx : cy;
            const double half = dx ? cy : cx;
            const double reach = (len - 3 - a) / (2 * len - 6) * (half - 2);
            Rgba p = kSampleColourGridPicturesClear;
            if (a > -len + 3 && a < len - 3 && b < reach) p = b > reach - 1.5 ? Rgba{60, 40, 24, 255} : face;
            c.At(static_cast<uint32_t>(fx + x), static_cast<uint32_t>(fy + y)) = p;
        }
}

// A bracket marker of w x h at (fx, fy): a frame around the line's end with
// a small pointer showing the move's direction.
void Marker(Canvas& c, int fx, int fy, int w, int h, bool lit) {
    const Rgba rim = lit ? Rgba{250, 210, 60, 255} : Rgba{220, 120, 40, 255};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int edge = std::min({x, y, w - 1 - x, h - 1 - y});
            c.At(static_cast<uint32_t>(fx + x), static_cast<uint32_t>(fy + y)) =
                edge < 3 ? rim : kSampleColourGridPicturesClear;
        }
}

void PaintColourGrid(const std::vector<std::string>&, const AddPicture& add) {
    {
        Canvas c(104, 192);
        for (int f = 0; f < 4; ++f) Marker(c, 0, 48 * f, 104, 48, f % 2 == 0);
        add(0x8906C, c, 2, false);
    }
    {
        Canvas c(192, 104);
        for (int f = 0; f < 4; ++f) Marker(c, 48 * f, 0, 48, 104, f % 2 == 0);
        add(0x8906D, c, 2, false);
    }
    {
        Canvas up(120, 32), down(120, 32);
        for (int f = 0; f < 3; ++f) {
            Arrow(up, 40 * f, 0, 40, 32, 0, -1, f);
            Arrow(down, 40 * f, 0, 40, 32, 0, 1, f);
        }
        add(0x8906E, up, 2, false);
        add(0x8906F, down, 2, false);
    }
    {
        Canvas left(32, 120), right(32, 120);
        for (int f = 0; f < 3; ++f) {
            Arrow(left, 0, 40 * f, 32, 40, -1, 0, f);
            Arrow(right, 0, 40 * f, 32, 40, 1, 0, f);
        }
        add(0x89070, left, 2, false);
        add(0x89071, right, 2, false);
    }
    {
        Canvas c(800, 600);
        PaintTexture(c, "wood", Rgba{150, 112, 72, 255}, 0x89072, 0);
        // The cross's bed: the arms and the centre sunk into a darker board.
        const Rgba bed{70, 48, 32, 255};
        Fill(c, 308, 112, 248, 384, bed);
        Fill(c, 184, 236, 496, 256, bed);
        Fill(c, 288, 216, 248, 248, Rgba{52, 34, 22, 255});
        Fill(c, 24, 116, 152, 76, Rgba{232, 216, 180, 255});
        DrawBrushText(c, "彩格", 640, 80, 56, Rgba{90, 50, 30, 255}, false);
        DitherToPalette(c);
        add(0x89072, c, 2, false);
    }
    for (int k = 0; k < 6; ++k) {
        Canvas c(80, 80);
        Tile(c, 0, 80, kColours[k]);
        add(0x89073 + static_cast<uint32_t>(k), c, 2, false);
    }
    for (int k = 0; k < 6; ++k) {
        Canvas c(24, 24);
        Tile(c, 0, 24, kColours[k]);
        add(0x89079 + static_cast<uint32_t>(k), c, 2, false);
    }
}

RegisterDirective colourgrid("colourgrid", PaintColourGrid);

}  // namespace
}  // namespace kit
