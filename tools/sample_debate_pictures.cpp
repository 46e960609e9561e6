// The debate game's pictures, one manifest line:
//   debategame   the backdrop (0x8905D), the protagonist's and the
//                opponent's turn markers (0x8905E, 0x8905F, 96 x 24), the
//                round marker (0x89060, 72 x 104) and the plain card faces
//                (0x89062, 160 x 40: unused at x 0, used at x 120).
// All 8-bit with index 0 clear.
#include "tools/sample_pictures.h"

namespace kit {
namespace {

void Pointer(Canvas& c, Rgba colour, bool down) {
    for (uint32_t y = 0; y < 24; ++y)
        for (uint32_t x = 0; x < 96; ++x) {
            const int dy = down ? int(y) : 23 - int(y);
            const int half = 24 - dy;  // a wedge pointing at the card slot
            if (int(x) >= 48 - half && int(x) < 48 + half)
                c.At(x, y) = (int(x) == 48 - half || int(x) == 47 + half) ? Shade(colour, 0.5) : colour;
        }
}

void CardFace(Canvas& c, uint32_t x0, Rgba face, Rgba ink) {
    for (uint32_t y = 0; y < 40; ++y)
        for (uint32_t x = 0; x < 40; ++x) {
            const bool edge = x == 0 || y == 0 || x == 39 || y == 39;
            c.At(x0 + x, y) = edge ? ink : Shade(face, 0.9 + 0.2 * Noise(x, y, 0x89062, 16, 2));
        }
}

void PaintDebate(const std::vector<std::string>&, const AddPicture& add) {
    {
        Canvas c(800, 600);
        PaintTexture(c, "paper", Rgba{188, 176, 150, 255}, 0x8905D, 0);
        Fill(c, 50, 120, 540, 356, Rgba{152, 136, 110, 255});
        Fill(c, 600, 140, 112, 340, Rgba{120, 96, 72, 255});
        Fill(c, 60, 252, 520, 100, Rgba{170, 156, 128, 255});
        DitherToPalette(c);
        add(0x8905D, c, 2, false);
    }
    {
        Canvas c(96, 24);
        Pointer(c, Rgba{60, 110, 200, 255}, false);
        add(0x8905E, c, 2, false);
    }
    {
        Canvas c(96, 24);
        Pointer(c, Rgba{200, 60, 50, 255}, true);
        add(0x8905F, c, 2, false);
    }
    {
        Canvas c(72, 104);
        const Rgba gold{236, 196, 72, 255};
        for (uint32_t y = 0; y < 104; ++y)
            for (uint32_t x = 0; x < 72; ++x)
                if (x < 3 || y < 3 || x > 68 || y > 100) c.At(x, y) = gold;
        add(0x89060, c, 2, false);
    }
    {
        Canvas c(160, 40);
        CardFace(c, 0, Rgba{230, 214, 170, 255}, Rgba{90, 70, 40, 255});
        CardFace(c, 120, Rgba{150, 150, 150, 255}, Rgba{80, 80, 80, 255});
        add(0x89062, c, 2, false);
    }
}

RegisterDirective debate("debategame", PaintDebate);

}  // namespace
}  // namespace kit
