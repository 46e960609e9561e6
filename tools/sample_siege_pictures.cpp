// The siege screen's castle pictures:
//   siegecastles  the backdrops 0x21000001 + L of the castle layouts 0..22
//                 (not 0x21000016, the travel scene that layout 21 shows),
//                 each with its works drawn at their points; the work flag
//                 0x21000018; the area pictures 0x21000033 + 3v (v 0..63),
//                 solid only on their area within the 698 × 404 map.
#include "siege/siege_work_points.h"
#include "tools/kit.h"
#include "tools/sample_pictures.h"

#include <cmath>

namespace kit {
namespace {

constexpr int kRgb555 = 1;
constexpr uint32_t kBackdrops = 0x21000001, kTravelScene = 0x21000016, kWorkFlag = 0x21000018;
constexpr uint32_t kAreaPictures = 0x21000033;

void PaintCastle(Canvas& c, int layout) {
    const uint32_t seed = 7001u + static_cast<uint32_t>(layout) * 31u;
    for (uint32_t y = 0; y < c.h; ++y)
        for (uint32_t x = 0; x < c.w; ++x) {
            const double n = Noise(x, y, seed, 0, 3);
            const double far = static_cast<double>(y) / c.h;
            c.At(x, y) = {Clamp8(70 + 50 * n + 30 * far), Clamp8(96 + 60 * n), Clamp8(52 + 30 * n), 255};
        }
    // The moat around the walls, the walls and the keep's stone.
    Fill(c, 90, 120, 620, 360, {60, 90, 130, 255});
    Fill(c, 110, 140, 580, 320, {128, 120, 104, 255});
    Fill(c, 130, 160, 540, 280, {96, 122, 70, 255});
    for (int i = 0; i < 6; ++i) {
        const int x = 150 + 90 * i, y = 180 + 40 * (i % 3);
        Fill(c, x, y, 70, 50, {170, 160, 140, 255});
        Fill(c, x + 4, y - 14, 62, 16, {80, 52, 40, 255});
    }
    // The works: a tower of stone and a dark roof on each point.
    for (int w = 0; w < 6; ++w)
        for (int j = 0; j < 2; ++j) {
            const int px = kSiegeWorkPoints[layout].p[w][2 * j], py = kSiegeWorkPoints[layout].p[w][2 * j + 1];
            if (px >= kSiegeNoPoint) continue;
            Fill(c, px + 8, py + 12, 48, 34, {188, 180, 160, 255});
            Fill(c, px + 4, py + 2, 56, 12, {64, 44, 36, 255});
            Fill(c, px + 26, py + 26, 12, 20, {50, 36, 30, 255});
        }
}

void PaintSiegeCastles(const std::vector<std::string>&, const AddPicture& add) {
    for (int layout = 0; layout < kSiegeLayoutCount; ++layout) {
        const uint32_t id = kBackdrops + static_cast<uint32_t>(layout);
        if (id == kTravelScene) continue;
        Canvas c(800, 600);
        PaintCastle(c, layout);
        add(id, c, kRgb555, false);
    }
    Canvas flag(64, 48);
    Fill(flag, 30, 4, 3, 42, {70, 50, 30, 255});
    Fill(flag, 33, 6, 24, 16, {200, 40, 40, 255});
    Fill(flag, 36, 9, 18, 10, {240, 220, 200, 255});
    add(kWorkFlag, flag, kRgb555, true);
    for (uint32_t v = 0; v < 64; ++v) {
        Canvas area(698, 404);
        const int x0 = 40 + static_cast<int>((v * 97) % 480), y0 = 30 + static_cast<int>((v * 53) % 260);
        const double cx = x0 + 90, cy = y0 + 50;
        for (int y = y0; y < y0 + 100; ++y)
            for (int x = x0; x < x0 + 180; ++x) {
                const double dx = (x - cx) / 90, dy = (y - cy) / 50;
                if (dx * dx + dy * dy > 1) continue;
                area.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) = {240, 210, 110, 96};
            }
        add(kAreaPictures + 3 * v, area, kRgb555, true);
    }
}

RegisterDirective siegeCastles("siegecastles", PaintSiegeCastles);

}  // namespace
}  // namespace kit
