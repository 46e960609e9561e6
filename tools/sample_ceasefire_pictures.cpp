// The ceasefire talks' pictures:
//   ceasefirepictures  the gauge rows 0x210000F5 (116 × 192: per camp a
//                      frame, a fill, the value gauge's frame, its fill up to
//                      the reference, a rise and a fall, 16 rows each) and
//                      the centre picture 0x21000129 of the two screens
//                      (288 × 150: a parchment oval with two crossed spears
//                      under a white flag).
#include "tools/kit.h"
#include "tools/sample_pictures.h"

#include <cmath>

namespace kit {
namespace {

constexpr int kRgb555 = 1;
constexpr uint32_t kGauge = 0x210000F5, kCentre = 0x21000129;

// A frame row: a dark rim and a dim inside.
void GaugeFrame(Canvas& c, int y, Rgba rim) {
    Fill(c, 0, y, 116, 16, rim);
    Fill(c, 1, y + 1, 114, 14, {24, 20, 16, 255});
}

// A fill row inside the rim: lighter at the top.
void GaugeFill(Canvas& c, int y, Rgba colour) {
    for (int r = 2; r < 14; ++r) Fill(c, 0, y + r, 116, 1, Shade(colour, 1.25 - 0.04 * r));
}

void PaintGauge(Canvas& c) {
    // The player's camp: rows 0..80; the other camp: rows 96..176.
    GaugeFill(c, 0, {70, 130, 220, 255});
    GaugeFrame(c, 16, {200, 180, 120, 255});
    GaugeFill(c, 32, {80, 150, 200, 255});
    GaugeFrame(c, 48, {200, 180, 120, 255});
    GaugeFill(c, 64, {90, 210, 110, 255});
    GaugeFill(c, 80, {220, 80, 60, 255});
    GaugeFrame(c, 96, {160, 150, 140, 255});
    GaugeFill(c, 112, {210, 80, 70, 255});
    GaugeFrame(c, 128, {160, 150, 140, 255});
    GaugeFill(c, 144, {200, 110, 80, 255});
    GaugeFill(c, 160, {220, 80, 60, 255});
    GaugeFill(c, 176, {90, 210, 110, 255});
}

void PaintCentre(Canvas& c) {
    const double cx = c.w / 2.0, cy = c.h / 2.0;
    for (uint32_t y = 0; y < c.h; ++y)
        for (uint32_t x = 0; x < c.w; ++x) {
            const double dx = (x - cx) / (cx - 2), dy = (y - cy) / (cy - 2);
            const double d = dx * dx + dy * dy;
            if (d > 1) continue;
            const double n = Noise(x, y, 9129, 0, 3);
            c.At(x, y) = {Clamp8(150 + 40 * n - 40 * d), Clamp8(128 + 34 * n - 40 * d), Clamp8(92 + 24 * n - 30 * d),
                          255};
        }
    // Two spears crossed under the flag.
    for (int t = 0; t < 200; ++t) {
        const int x1 = 44 + t, y1 = 130 - t / 2, x2 = 244 - t;
        Fill(c, x1, y1, 3, 3, {70, 48, 30, 255});
        Fill(c, x2, y1, 3, 3, {70, 48, 30, 255});
    }
    Fill(c, 142, 18, 4, 70, {60, 40, 26, 255});
    Fill(c, 146, 20, 48, 30, {236, 232, 220, 255});
    Fill(c, 146, 48, 48, 2, {180, 176, 164, 255});
}

void PaintCeasefirePictures(const std::vector<std::string>&, const AddPicture& add) {
    Canvas gauge(116, 192);
    PaintGauge(gauge);
    add(kGauge, gauge, kRgb555, true);
    Canvas centre(288, 150);
    PaintCentre(centre);
    add(kCentre, centre, kRgb555, true);
}

RegisterDirective ceasefirePictures("ceasefirepictures", PaintCeasefirePictures);

}  // namespace
}  // namespace kit
