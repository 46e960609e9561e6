// The council hall's pictures, drawn for the sample archives:
//   councilgrades STAMP PANEL   the five grade stamps (104 x 32, index 0
//                               transparent), then the entry panel behind a
//                               graded attendee (244 x 100, 8-bit with alpha)
#include "tools/sample_pictures.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kit {
namespace {

void PaintGradeStamps(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 3, "councilgrades STAMP PANEL");
    // The rim darkens and thickens with the grade; the middle stays pale so
    // that the grade's label printed over it reads.
    static const Rgba kRims[5] = {
        {120, 112, 100, 255}, {110, 120, 90, 255}, {60, 100, 140, 255}, {150, 90, 40, 255}, {176, 36, 30, 255}};
    const uint32_t first = Id(w[1]);
    for (int g = 0; g < 5; ++g) {
        Canvas c(104, 32);
        const int band = 2 + g / 2;
        for (uint32_t y = 0; y < c.h; ++y)
            for (uint32_t x = 0; x < c.w; ++x) {
                const int edge = std::min({static_cast<int>(x), static_cast<int>(y), static_cast<int>(c.w - 1 - x),
                                           static_cast<int>(c.h - 1 - y)});
                const double n = Noise(x, y, 41 + static_cast<uint32_t>(g), 0, 3);
                if (edge < band) {
                    c.At(x, y) = Shade(kRims[g], 0.8 + 0.35 * n);
                } else if (edge == band + 1) {
                    c.At(x, y) = Shade(kRims[g], 1.1);
                } else {
                    c.At(x, y) = Shade(Rgba{240, 228, 200, 255}, 0.94 + 0.08 * n);
                }
            }
        // Rounded corners stay transparent.
        for (int k = 0; k < 2; ++k)
            for (int d = 0; d < 2 - k; ++d) {
                c.At(static_cast<uint32_t>(k), static_cast<uint32_t>(d)) = Rgba{};
                c.At(c.w - 1 - static_cast<uint32_t>(k), static_cast<uint32_t>(d)) = Rgba{};
                c.At(static_cast<uint32_t>(k), c.h - 1 - static_cast<uint32_t>(d)) = Rgba{};
                c.At(c.w - 1 - static_cast<uint32_t>(k), c.h - 1 - static_cast<uint32_t>(d)) = Rgba{};
            }
        add(first + static_cast<uint32_t>(g), c, 2, false);
    }
    Canvas panel(244, 100);
    for (uint32_t y = 0; y < panel.h; ++y)
        for (uint32_t x = 0; x < panel.w; ++x) {
            const double dx = std::min(x, panel.w - 1 - x), dy = std::min(y, panel.h - 1 - y);
            const double fade = std::clamp(std::min(dx, dy) / 6.0, 0.0, 1.0);
            const double n = Noise(x, y, 77, 0, 4);
            // A lacquered board, darker towards its rim.
            const double rim = std::clamp(std::min(dx, dy) / 14.0, 0.0, 1.0);
            Rgba colour = Shade(Rgba{128, 84, 52, 255}, (0.75 + 0.25 * rim) * (0.85 + 0.3 * n));
            colour.a = static_cast<uint8_t>(std::lround(190 * fade));
            panel.At(x, y) = colour;
        }
    add(Id(w[2]), panel, 2, true);
}

RegisterDirective councilgrades("councilgrades", PaintGradeStamps);

}  // namespace
}  // namespace kit
