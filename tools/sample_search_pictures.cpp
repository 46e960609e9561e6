// The search game's pictures, one manifest line:
//   searchgame   the wanted poster (0x89064, 96 x 104, the portrait's place
//                at 8, 10), the progress icons done, pending and current
//                (0x89065..0x89067, 40 x 32), the roller that rises with the
//                uncovered portrait (0x89068, 104 x 24), the backdrop
//                (0x8906A) and the grid's cell tile (0x8906B, 96 x 96 with
//                the portrait's place at 8, 8).
// All 8-bit with index 0 clear.
#include "tools/sample_pictures.h"

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

// Draws the seven pictures of the search game when the manifest names the directive registered at
// the end. PaintSearch ignores the manifest words, as the picture ids are fixed. Each block paints
// its own canvas from the ground up, later shapes covering earlier ones, and hands it to `add`.
// Frame, Figure and Card are the shared shapes.
constexpr Rgba kSampleSearchPicturesClear{0, 0, 0, 0};
constexpr Rgba kInk{44, 32, 24, 255};
constexpr Rgba kSampleSearchPicturesPaper{226, 204, 150, 255};
constexpr Rgba kWood{120, 80, 44, 255};
constexpr Rgba kSeal{196, 40, 32, 255};

void Frame(Canvas& c, int x0, int y0, int w, int h, int band, Rgba colour) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            // Distance in pixels to the nearest side, 0 on the outermost ring, which is drawn at
            // half brightness. With a band of 3 the rings 0, 1 and 2 are painted and the inside
            // keeps what was there.
            const int edge = std::min({x - x0, y - y0, x0 + w - 1 - x, y0 + h - 1 - y});
            if (edge < band) c.At(uint32_t(x), uint32_t(y)) = edge == 0 ? Shade(colour, 0.5) : colour;
        }
}

// A head and shoulders in outline, as on a card.
void Figure(Canvas& c, int x0, int y0, Rgba colour) {
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const double hx = x - 11.5, hy = y - 8.0;
            const bool head = hx * hx + hy * hy <= 26.0;
            // The body's ellipse is centred on row 25, below the 24-row box, so only its upper arc
            // shows, from row 17 down.
            const double sx = x - 11.5, sy = y - 25.0;
            const bool body = sx * sx / 110.0 + sy * sy / 70.0 <= 1.0 && y >= 15;
            if (head || body) c.At(uint32_t(x0 + x), uint32_t(y0 + y)) = colour;
        }
}

void Card(Canvas& c, Rgba face, Rgba rim, Rgba figure) {
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 40; ++x) {
            const bool inside = x >= 4 && x < 36 && y >= 1 && y < 31;
            // The noise seed is the same for the three cards, so they share one grain and differ
            // only in colour.
            c.At(x, y) = inside ? Shade(face, 0.92 + 0.16 * Noise(x, y, 0x89066, 16, 2)) : kSampleSearchPicturesClear;
        }
    Frame(c, 4, 1, 32, 30, 2, rim);
    // The 24 x 24 figure fills columns 8 to 31 and rows 5 to 28, just clear of the rim, whose
    // inside ends at row 28.
    Figure(c, 8, 5, figure);
}

void PaintSearch(const std::vector<std::string>&, const AddPicture& add) {
    {
        Canvas c(96, 104);
        for (uint32_t y = 0; y < 104; ++y)
            for (uint32_t x = 0; x < 96; ++x)
                c.At(x, y) = Shade(kSampleSearchPicturesPaper, 0.85 + 0.25 * Noise(x, y, 0x89064, 32, 3));
        Frame(c, 0, 0, 96, 104, 3, kWood);
        // A band of 2 from 6, 8 leaves an 80 x 80 opening at 8, 10, the portrait's place; moving
        // the frame moves that place.
        Frame(c, 6, 8, 84, 84, 2, kInk);
        for (int k = 0; k < 2; ++k) Fill(c, 30 + 28 * k, 94, 8, 8, kSeal);
        add(0x89064, c, 2, false);
    }
    {
        Canvas c(40, 32);
        Card(c, Rgba{200, 226, 180, 255}, Rgba{40, 120, 56, 255}, Rgba{60, 110, 70, 255});
        // A red seal: this one is found.
        for (int y = 17; y < 29; ++y)
            for (int x = 23; x < 35; ++x) c.At(uint32_t(x), uint32_t(y)) = kSeal;
        add(0x89065, c, 2, false);
    }
    {
        Canvas c(40, 32);
        Card(c, Rgba{176, 170, 160, 255}, Rgba{96, 90, 84, 255}, Rgba{120, 114, 106, 255});
        add(0x89066, c, 2, false);
    }
    {
        Canvas c(40, 32);
        Card(c, Rgba{250, 232, 160, 255}, Rgba{236, 170, 32, 255}, Rgba{150, 70, 30, 255});
        add(0x89067, c, 2, false);
    }
    {
        Canvas c(104, 24);
        for (uint32_t y = 4; y < 20; ++y)
            for (uint32_t x = 6; x < 98; ++x) {
                // Shades the bar as a cylinder: row 11 gets 0.94 and a brightness of about 1.21,
                // row 4 gets 0.17 and about 0.67, before the grain is added.
                const double round = 1.0 - std::abs(int(y) - 11.5) / 9.0;
                c.At(x, y) = Shade(kWood, 0.55 + 0.7 * round + 0.1 * Noise(x, y, 0x89068, 0, 2));
            }
        for (int end = 0; end < 2; ++end)
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 10; ++x) {
                    // Each end knob is an ellipse in a box 10 wide. The boxes start at 0 and 94
                    // and overlap the bar by four columns, so the knobs must be painted after it.
                    const double dx = x - 4.5, dy = y - 11.5;
                    if (dx * dx / 25.0 + dy * dy / 144.0 <= 1.0)
                        c.At(uint32_t(end ? 94 + x : x), uint32_t(y)) =
                            Shade(Rgba{200, 150, 60, 255}, 1.1 - dy * dy / 300.0);
                }
        add(0x89068, c, 2, false);
    }
    {
        Canvas c(800, 600);
        PaintTexture(c, "paper", Rgba{196, 184, 156, 255}, 0x8906A, 0);
        // The notice board at the left, the hidden poster on it, the frame
        // of the grid and the place of the gauge.
        Fill(c, 24, 96, 176, 480, Rgba{132, 96, 60, 255});
        Fill(c, 32, 104, 160, 464, Rgba{150, 112, 72, 255});
        Fill(c, 60, 128, 104, 112, Rgba{70, 56, 44, 255});
        // The same 96 x 104 as the wanted poster, with a darker margin of 4 pixels left round it.
        Fill(c, 64, 132, 96, 104, Rgba{96, 84, 70, 255});
        const Rgba mark{170, 150, 120, 255};
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 28; ++x) {
                const double dx = x - 13.5, dy = y - 12.0;
                const double r = std::sqrt(dx * dx + dy * dy);
                // A ring with its lower left quarter cut away; with the stem and dot below it
                // makes a question mark. At row 14, column 23 is kept and column 3 is dropped.
                const bool hook = r > 8 && r < 13 && (dy < 3 || dx > 0) && !(dy > 0 && dx < 0);
                const bool stem = x >= 11 && x < 17 && y >= 22 && y < 30;
                const bool dot = x >= 11 && x < 17 && y >= 33 && y < 39;
                if (hook || stem || dot) c.At(uint32_t(98 + x), uint32_t(160 + y)) = mark;
            }
        Fill(c, 204, 92, 504, 504, Rgba{110, 78, 48, 255});
        Fill(c, 208, 96, 496, 496, Rgba{62, 48, 36, 255});
        Fill(c, 726, 136, 32, 388, Rgba{120, 90, 60, 255});
        // Has to follow the last fill, so that the flat areas are also brought down to the fixed
        // palette.
        DitherToPalette(c);
        add(0x8906A, c, 2, false);
    }
    {
        Canvas c(96, 96);
        for (uint32_t y = 0; y < 96; ++y)
            for (uint32_t x = 0; x < 96; ++x) c.At(x, y) = Shade(kWood, 0.85 + 0.3 * Noise(x, y, 0x8906B, 32, 3));
        Frame(c, 0, 0, 96, 96, 2, Shade(kWood, 0.7));
        Fill(c, 6, 6, 84, 84, kInk);
        // Leaves 2 pixels of ink showing round the portrait's 80 x 80 place.
        Fill(c, 8, 8, 80, 80, Rgba{88, 80, 72, 255});
        add(0x8906B, c, 2, false);
    }
}

RegisterDirective search("searchgame", PaintSearch);

}  // namespace
}  // namespace kit
