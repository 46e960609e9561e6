// The places' own pictures (800 x 600, the backdrop of a place's view and,
// made small, the picture of the map's "enter?" question): a sky, far hills
// and the ground, with what stands there by the kind of the place: a castle's
// walls and keep, a town's rows of houses along a road, a mountain fort's
// palisade under the peaks, or a sea fort's pier and towers over the water.
#include "tools/sample_pictures.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kit {
namespace {

constexpr int kPlacePictureW = 800, kPlacePictureH = 600;
constexpr int kPlacePictureHorizon = 250;

Rgba PlacePictureMix(Rgba a, Rgba b, double t) {
    return Rgba{Clamp8(a.r + (b.r - a.r) * t), Clamp8(a.g + (b.g - a.g) * t), Clamp8(a.b + (b.b - a.b) * t), 255};
}

// The sky, one range of far hills, and the ground (or the sea from the
// horizon down).
void PaintPlacePictureLand(Canvas& c, uint32_t seed, bool sea, double hillHeight) {
    const Rgba skyTop{150, 186, 220, 255}, skyLow{226, 232, 222, 255};
    const Rgba ground{128, 150, 88, 255}, earth{150, 132, 92, 255}, water{64, 112, 150, 255};
    for (int y = 0; y < kPlacePictureH; ++y)
        for (int x = 0; x < kPlacePictureW; ++x) {
            Rgba p;
            if (y < kPlacePictureHorizon) {
                p = PlacePictureMix(skyTop, skyLow, y / static_cast<double>(kPlacePictureHorizon));
            } else if (sea && y < kPlacePictureH - 120) {
                const double wave = 0.9 + 0.12 * std::sin(x / 11.0 + y * 0.7) + 0.05 * ((x * 7 + y * 3) % 5) / 4.0;
                p = Shade(PlacePictureMix(water, Rgba{120, 160, 186, 255}, (kPlacePictureH - y) / 600.0), wave);
            } else {
                const double n = ((x * 13 + y * 7 + seed) % 17) / 17.0;
                p = Shade(PlacePictureMix(ground, earth, (y - kPlacePictureHorizon) / 700.0), 0.9 + 0.15 * n);
            }
            c.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) = p;
        }
    // The far hills: a ridge from the shared noise, pale blue-green.
    for (int x = 0; x < kPlacePictureW; ++x) {
        const double ridge = kPlacePictureHorizon - hillHeight * Noise(x / 140.0, 0.5, seed, 0, 3);
        for (int y = std::max(0, static_cast<int>(ridge)); y < kPlacePictureHorizon; ++y)
            c.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) = Rgba{112, 138, 128, 255};
    }
}

// A curved roof over [x0, x0 + w) whose eaves sit at y; `rise` high.
void PaintPlacePictureRoof(Canvas& c, int x0, int w, int y, int rise, Rgba colour) {
    for (int x = x0 - 6; x < x0 + w + 6; ++x) {
        const double t = (x - (x0 - 6)) / static_cast<double>(w + 12);
        const double lift = 5.0 * (std::pow(2 * t - 1, 4));  // the eaves turn up
        const int top = y - rise + static_cast<int>(rise * 0.15 * std::fabs(2 * t - 1));
        for (int yy = std::max(0, top); yy < y - static_cast<int>(lift) + 4; ++yy)
            if (x >= 0 && x < kPlacePictureW && yy < kPlacePictureH)
                c.At(static_cast<uint32_t>(x), static_cast<uint32_t>(yy)) = Shade(colour, yy == top ? 1.3 : 1.0);
    }
}

// A house: white wall with a dark door, a roof.
void PaintPlacePictureHouse(Canvas& c, int x, int base, int w, int h, Rgba roof) {
    Fill(c, x, base - h, w, h, Rgba{226, 220, 204, 255});
    Fill(c, x, base - 4, w, 4, Rgba{110, 96, 80, 255});
    Fill(c, x + w / 2 - 6, base - h / 2, 12, h / 2, Rgba{86, 64, 48, 255});
    PaintPlacePictureRoof(c, x, w, base - h, h / 2 + 8, roof);
}

void PaintPlacePictureCastle(Canvas& c) {
    const Rgba stone{150, 146, 136, 255}, roof{56, 70, 92, 255};
    // Outer walls along the ground, with a gate in the middle.
    Fill(c, 60, 330, 680, 70, Rgba{214, 208, 196, 255});
    Fill(c, 60, 392, 680, 8, Rgba{120, 112, 100, 255});
    PaintPlacePictureRoof(c, 60, 680, 330, 14, roof);
    Fill(c, 370, 350, 60, 50, Rgba{86, 64, 48, 255});
    // The stone base of the keep.
    for (int y = 250; y < 330; ++y) {
        const int inset = (y - 250) / -4 + 20;
        Fill(c, 290 + inset, y, 220 - 2 * inset, 1, Shade(stone, 0.9 + 0.1 * ((y / 8) % 2)));
    }
    // Three storeys of the keep, each smaller, each with its roof.
    const int widths[3] = {180, 140, 96};
    int base = 250;
    for (int s = 0; s < 3; ++s) {
        const int w = widths[s], h = 44 - s * 6;
        const int x = 400 - w / 2;
        Fill(c, x, base - h, w, h, Rgba{236, 232, 222, 255});
        for (int k = 0; k < w / 28; ++k) Fill(c, x + 10 + k * 28, base - h + 12, 10, 14, Rgba{60, 52, 48, 255});
        PaintPlacePictureRoof(c, x, w, base - h, 22, roof);
        base -= h + 14;
    }
    // Two corner towers.
    for (int x : {80, 640}) {
        Fill(c, x, 280, 80, 50, Rgba{232, 228, 218, 255});
        PaintPlacePictureRoof(c, x, 80, 280, 20, roof);
    }
}

void PaintPlacePictureTown(Canvas& c, uint32_t seed) {
    const Rgba roofs[3] = {{92, 84, 80, 255}, {120, 72, 52, 255}, {70, 80, 96, 255}};
    // A road from the front to the horizon.
    for (int y = kPlacePictureHorizon + 20; y < kPlacePictureH; ++y) {
        const int half = 20 + (y - kPlacePictureHorizon) * 3 / 5;
        Fill(c, 400 - half, y, 2 * half, 1, Rgba{188, 170, 132, 255});
    }
    // The far row, then the near rows on both sides of the road.
    for (int k = 0; k < 12; ++k) {
        const int w = 48 + static_cast<int>((seed + k * 5) % 3) * 8;
        PaintPlacePictureHouse(c, 16 + k * 66, 300, w, 40, roofs[(k + seed) % 3]);
    }
    for (int k = 0; k < 4; ++k) {
        PaintPlacePictureHouse(c, 10 + k * 82, 380 + k * 4, 72, 56, roofs[(k + 1 + seed) % 3]);
        PaintPlacePictureHouse(c, 470 + k * 82, 392 - k * 4, 72, 56, roofs[(k + 2 + seed) % 3]);
    }
    // A market banner over the road.
    Fill(c, 360, 262, 80, 18, Rgba{176, 52, 40, 255});
}

void PaintPlacePictureMountainFort(Canvas& c, uint32_t seed) {
    // The peaks close behind, dark.
    for (int x = 0; x < kPlacePictureW; ++x) {
        const double peak = 260 - 190 * Noise(x / 90.0, 3.5, seed + 7, 0, 4);
        for (int y = std::max(0, static_cast<int>(peak)); y < 300; ++y)
            c.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) =
                Shade(Rgba{86, 96, 82, 255}, 0.85 + 0.2 * ((y - static_cast<int>(peak)) % 9) / 9.0);
    }
    // A palisade of logs, a gate and a watch-tower.
    for (int x = 120; x < 680; x += 14) {
        Fill(c, x, 300, 11, 80, Rgba{118, 84, 54, 255});
        Fill(c, x + 2, 296, 7, 4, Rgba{96, 66, 40, 255});
    }
    Fill(c, 360, 320, 80, 60, Rgba{70, 50, 34, 255});
    Fill(c, 600, 210, 10, 130, Rgba{100, 70, 44, 255});
    Fill(c, 650, 210, 10, 130, Rgba{100, 70, 44, 255});
    Fill(c, 592, 200, 76, 30, Rgba{124, 92, 60, 255});
    PaintPlacePictureRoof(c, 592, 76, 200, 18, Rgba{90, 78, 60, 255});
}

void PaintPlacePictureSeaFort(Canvas& c) {
    // The rocky shore on the left, the fort on it, a pier into the water.
    for (int y = 240; y < 420; ++y) Fill(c, 0, y, 380 - (y - 240) / 3, 1, Rgba{120, 112, 100, 255});
    for (int x = 40; x < 340; x += 14) Fill(c, x, 250, 11, 70, Rgba{118, 84, 54, 255});
    Fill(c, 120, 200, 140, 60, Rgba{230, 224, 210, 255});
    PaintPlacePictureRoof(c, 120, 140, 200, 24, Rgba{60, 74, 90, 255});
    Fill(c, 330, 360, 340, 14, Rgba{110, 80, 52, 255});
    for (int x = 340; x < 670; x += 40) Fill(c, x, 374, 8, 30, Rgba{90, 64, 40, 255});
    // A boat at the pier: hull and sail.
    Fill(c, 520, 330, 120, 26, Rgba{96, 68, 44, 255});
    Fill(c, 572, 240, 6, 92, Rgba{80, 60, 40, 255});
    Fill(c, 580, 250, 50, 70, Rgba{232, 224, 200, 255});
}

// placescene ID castle|town|mountain|sea: one place picture.
void PaintPlaceScene(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 3, "placescene ID castle|town|mountain|sea");
    const uint32_t id = Id(w[1]);
    const std::string& kind = w[2];
    Canvas c(kPlacePictureW, kPlacePictureH);
    if (kind == "castle") {
        PaintPlacePictureLand(c, id, false, 60);
        PaintPlacePictureCastle(c);
    } else if (kind == "town") {
        PaintPlacePictureLand(c, id, false, 40);
        PaintPlacePictureTown(c, id);
    } else if (kind == "mountain") {
        PaintPlacePictureLand(c, id, false, 90);
        PaintPlacePictureMountainFort(c, id);
    } else if (kind == "sea") {
        PaintPlacePictureLand(c, id, true, 30);
        PaintPlacePictureSeaFort(c);
    } else {
        throw std::runtime_error("placescene: unknown kind " + kind);
    }
    DitherToPalette(c);
    add(id, c, 2, false);
}

RegisterDirective placePictureDirective("placescene", PaintPlaceScene);

}  // namespace
}  // namespace kit
