// The building-site game's pictures, one manifest line:
//   buildingsite   the backdrop (0x89056) and six 24 x 24 tiles (0x89057..):
//                  a piece's cell, a held piece that does not fit, one that
//                  fits or lies under the mouse, and three ground tiles.
// All 8-bit with index 0 clear.
#include "tools/sample_pictures.h"

#include <algorithm>

namespace kit {
namespace {

void Block(Canvas& c, Rgba colour, uint32_t seed, bool beam) {
    for (uint32_t y = 0; y < 24; ++y)
        for (uint32_t x = 0; x < 24; ++x) {
            const int edge = std::min({int(x), int(y), 23 - int(x), 23 - int(y)});
            Rgba p = Shade(colour, 0.85 + 0.25 * Noise(x, y, seed, 24, 2));
            if (beam && (y == 8 || y == 15)) p = Shade(colour, 0.7);
            if (edge <= 2) p = edge == 0 ? Shade(colour, 0.45) : Tint(colour, 1.25);
            c.At(x, y) = p;
        }
}

void PaintBuildingSite(const std::vector<std::string>&, const AddPicture& add) {
    {
        Canvas c(800, 600);
        PaintTexture(c, "paper", Rgba{196, 180, 140, 255}, 0x89056, 0);
        Fill(c, 40, 140, 290, 400, Rgba{150, 120, 84, 255});
        Fill(c, 366, 142, 328, 328, Rgba{90, 70, 50, 255});
        DrawBrushText(c, "普請", 400, 490, 56, Rgba{90, 50, 30, 255}, false);
        DitherToPalette(c);
        add(0x89056, c, 2, false);
    }
    const struct {
        Rgba colour;
        bool beam;
    } tiles[6] = {{{176, 120, 64, 255}, true},  {{200, 64, 48, 255}, true},   {{236, 200, 72, 255}, true},
                  {{104, 136, 80, 255}, false}, {{120, 150, 92, 255}, false}, {{140, 128, 100, 255}, false}};
    for (int k = 0; k < 6; ++k) {
        Canvas c(24, 24);
        Block(c, tiles[k].colour, 0x89057 + static_cast<uint32_t>(k), tiles[k].beam);
        add(0x89057 + static_cast<uint32_t>(k), c, 2, false);
    }
}

RegisterDirective buildingsite("buildingsite", PaintBuildingSite);

}  // namespace
}  // namespace kit
