// The pictures of the catalogue and the items in the sample data set: card
// frames (120 x 192), entry pictures (104 x 146) and item pictures (64 x 64),
// painted by the kit.
#include "tools/sample_pictures.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kit {
namespace {

Rgba Tone(Rgba c, double f) { return Rgba{Clamp8(c.r * f), Clamp8(c.g * f), Clamp8(c.b * f), 255}; }
Rgba Blend(Rgba a, Rgba b, double t) {
    return Rgba{Clamp8(a.r + (b.r - a.r) * t), Clamp8(a.g + (b.g - a.g) * t), Clamp8(a.b + (b.b - a.b) * t), 255};
}

// The lacquer colour of each frame: persons 0..2, titles 3..5, techniques,
// tactics, sites, arts.
const Rgba kFrameColours[10] = {{120, 40, 36, 255},   {40, 64, 110, 255}, {54, 90, 50, 255}, {150, 110, 30, 255},
                                {130, 120, 110, 255}, {110, 70, 40, 255}, {90, 40, 90, 255}, {60, 60, 60, 255},
                                {30, 96, 100, 255},   {140, 60, 20, 255}};

// A lacquered frame around a paper window (8, 8, 104 x 146) and a dark name
// plate below it, where the card's name is written in white.
void PaintCardFrame(Canvas& c, int frame) {
    const Rgba lacquer = kFrameColours[frame % 10];
    const Rgba gold{214, 180, 90, 255};
    for (uint32_t y = 0; y < c.h; ++y)
        for (uint32_t x = 0; x < c.w; ++x) {
            double n = Noise(x * 0.08, y * 0.08, 900 + frame, 0, 3);
            Rgba p = Tone(lacquer, 0.8 + 0.35 * n);
            bool window = x >= 8 && x < 112 && y >= 8 && y < 154;
            bool plate = x >= 6 && x < 114 && y >= 156 && y < 184;
            if (window) p = Tone(Rgba{236, 224, 196, 255}, 0.92 + 0.1 * n);
            if (plate) p = Tone(Rgba{34, 26, 22, 255}, 0.9 + 0.3 * n);
            bool rim = x == 3 || y == 3 || x == c.w - 4 || y == c.h - 4;
            bool windowRim = (x == 7 || x == 112) && y >= 7 && y <= 154;
            windowRim = windowRim || ((y == 7 || y == 154) && x >= 7 && x <= 112);
            if (rim || windowRim) p = gold;
            c.At(x, y) = p;
        }
}

const char* const kPictureGlyphs[] = {"山", "水", "風", "月", "花", "雪", "龍", "虎", "劍", "書", "琴", "酒"};

// A small painted scene: sky, far and near hills, a sun, and a brush
// character, all chosen by the picture number.
void PaintEntryPicture(Canvas& c, uint32_t n) {
    const Rgba sky = Blend(Rgba{200, 190, 160, 255}, Rgba{150, 180, 210, 255}, (n * 37 % 100) / 100.0);
    const Rgba hills[2] = {Blend(Rgba{90, 110, 90, 255}, Rgba{80, 80, 120, 255}, (n % 5) / 5.0),
                           Blend(Rgba{50, 70, 40, 255}, Rgba{60, 40, 30, 255}, (n % 3) / 3.0)};
    const double sunX = 20 + (n * 29) % 64, sunY = 24 + (n * 13) % 20;
    for (uint32_t y = 0; y < c.h; ++y)
        for (uint32_t x = 0; x < c.w; ++x) {
            Rgba p = Blend(sky, Rgba{240, 232, 210, 255}, y / static_cast<double>(c.h));
            if (std::hypot(x - sunX, y - sunY) < 9) p = Rgba{200, 70, 50, 255};
            for (int layer = 0; layer < 2; ++layer) {
                double ridge = c.h * (0.45 + 0.2 * layer) - 30 * Noise(x * 0.03, layer * 7.0, n * 3 + layer, 0, 3);
                if (y > ridge) p = Tone(hills[layer], 0.85 + 0.3 * Noise(x * 0.1, y * 0.1, n + 50, 0, 2));
            }
            c.At(x, y) = p;
        }
    DrawBrushText(c, kPictureGlyphs[n % (sizeof kPictureGlyphs / sizeof kPictureGlyphs[0])], 30, 50, 44,
                  Rgba{24, 20, 18, 255}, false);
}

// An item on a cloth: a blade, a bow, a jar or a scroll shape by number.
void PaintItemPicture(Canvas& c, uint32_t n) {
    const Rgba cloth = Blend(Rgba{120, 30, 30, 255}, Rgba{30, 50, 100, 255}, (n % 4) / 4.0);
    const Rgba metal{200, 200, 210, 255}, wood{130, 90, 50, 255}, clay{170, 120, 80, 255}, paper{235, 225, 200, 255};
    const int shape = static_cast<int>(n % 4);
    for (uint32_t y = 0; y < c.h; ++y)
        for (uint32_t x = 0; x < c.w; ++x) {
            double fx = x, fy = y;
            Rgba p = Tone(cloth, 0.85 + 0.25 * Noise(fx * 0.15, fy * 0.15, n + 300, 0, 2));
            switch (shape) {
            case 0:  // a sword across the cloth
                if (std::abs((fx - fy)) < 3 && fx > 10 && fx < 48) p = metal;
                if (std::abs((fx + fy) - 88) < 5 && fx > 40 && fx < 50) p = Rgba{200, 170, 60, 255};
                if (std::abs(fx - fy) < 3 && fx >= 48 && fx < 58) p = wood;
                break;
            case 1:  // a bow
                if (std::abs(std::hypot(fx - 8, fy - 32) - 40) < 2.5 && fx > 12) p = wood;
                if (std::abs(fx - 30) < 1 && fy > 6 && fy < 58) p = paper;
                break;
            case 2:  // a jar
                if (((fx - 32) * (fx - 32)) / 400 + ((fy - 38) * (fy - 38)) / 480 < 1 ||
                    (std::abs(fx - 32) < 8 && fy > 10 && fy < 20))
                    p = Tone(clay, 0.8 + 0.4 * (fx / 64));
                break;
            default:  // a scroll
                if (fx > 12 && fx < 52 && fy > 18 && fy < 46) p = paper;
                if ((std::abs(fx - 12) < 3 || std::abs(fx - 52) < 3) && fy > 14 && fy < 50) p = wood;
                break;
            }
            c.At(x, y) = p;
        }
}

void PaintCardFrames(const std::vector<std::string>& w, const AddPicture& add) {
    if (w.size() < 3) throw std::runtime_error("cardframes FIRST COUNT");
    for (uint32_t i = 0; i < Id(w[2]); ++i) {
        Canvas c(120, 192);
        PaintCardFrame(c, static_cast<int>(i));
        add(Id(w[1]) + i, c, 1, false);
    }
}

// The card of no entry: a frame of dark lacquer around a paper window with a
// red seal, and an empty name plate.
void PaintBlankCard(const std::vector<std::string>& w, const AddPicture& add) {
    if (w.size() < 2) throw std::runtime_error("cardblank ID");
    Canvas c(120, 192);
    PaintCardFrame(c, 7);
    for (uint32_t y = 60; y < 110; ++y)
        for (uint32_t x = 35; x < 85; ++x)
            if (x < 38 || x >= 82 || y < 63 || y >= 107) c.At(x, y) = Rgba{168, 40, 32, 255};
    DrawBrushText(c, "卡", 40, 64, 40, Rgba{168, 40, 32, 255}, false);
    add(Id(w[1]), c, 1, false);
}

void PaintEntryPictures(const std::vector<std::string>& w, const AddPicture& add) {
    if (w.size() < 3) throw std::runtime_error("entrypictures FIRST COUNT");
    for (uint32_t i = 0; i < Id(w[2]); ++i) {
        Canvas c(104, 146);
        PaintEntryPicture(c, i);
        add(Id(w[1]) + i, c, 1, false);
    }
}

void PaintItemPictures(const std::vector<std::string>& w, const AddPicture& add) {
    if (w.size() < 3) throw std::runtime_error("itempictures FIRST COUNT");
    for (uint32_t i = 0; i < Id(w[2]); ++i) {
        Canvas c(64, 64);
        PaintItemPicture(c, i);
        add(Id(w[1]) + i, c, 1, false);
    }
}

// A trade good on a 64 x 64 plate: a sack, a bale, a jar or a bundle in the
// picture's own colour, by the picture number.
void PaintGoodsPicture(Canvas& c, uint32_t n) {
    const Rgba ground = Tone(Rgba{210, 196, 160, 255}, 0.95);
    const Rgba ware = Blend(Rgba{150, 60, 40, 255}, Rgba{40, 110, 90, 255}, (n * 37 % 100) / 100.0);
    const Rgba rope{120, 90, 50, 255};
    const int shape = static_cast<int>(n % 4);
    for (uint32_t y = 0; y < c.h; ++y)
        for (uint32_t x = 0; x < c.w; ++x) {
            const double fx = x, fy = y;
            Rgba p = Tone(ground, 0.9 + 0.15 * Noise(fx * 0.2, fy * 0.2, n + 700, 0, 2));
            switch (shape) {
            case 0:  // a tied sack
                if (((fx - 32) * (fx - 32)) / 380 + ((fy - 38) * (fy - 38)) / 420 < 1)
                    p = Tone(ware, 0.8 + 0.4 * (fx / 64));
                if (std::abs(fy - 18) < 2 && std::abs(fx - 32) < 8) p = rope;
                break;
            case 1:  // a bale with two ropes
                if (fx > 10 && fx < 54 && fy > 16 && fy < 52) p = Tone(ware, 0.85 + 0.3 * (fy / 64));
                if ((std::abs(fx - 24) < 2 || std::abs(fx - 40) < 2) && fy > 16 && fy < 52) p = rope;
                break;
            case 2:  // a jar with a lid
                if (((fx - 32) * (fx - 32)) / 360 + ((fy - 40) * (fy - 40)) / 400 < 1)
                    p = Tone(ware, 0.75 + 0.45 * (fx / 64));
                if (std::abs(fx - 32) < 10 && fy > 12 && fy < 20) p = Tone(rope, 1.2);
                break;
            default:  // a bundle of three rolls
                for (int k = 0; k < 3; ++k)
                    if (std::hypot(fx - (18 + 14 * k), fy - 36) < 8) p = Tone(ware, 0.8 + 0.1 * k);
                if (std::abs(fy - 36) < 1.5 && fx > 8 && fx < 56) p = rope;
                break;
            }
            c.At(x, y) = p;
        }
}

void PaintGoodsPictures(const std::vector<std::string>& w, const AddPicture& add) {
    if (w.size() < 3) throw std::runtime_error("goodspictures FIRST COUNT");
    for (uint32_t i = 0; i < Id(w[2]); ++i) {
        Canvas c(64, 64);
        PaintGoodsPicture(c, i);
        add(Id(w[1]) + i, c, 1, false);
    }
}

// The 74 x 74 frame around a goods picture: a wooden border, the centre
// transparent (index 0).
void PaintGoodsFrame(const std::vector<std::string>& w, const AddPicture& add) {
    if (w.size() < 3) throw std::runtime_error("goodsframe ID COLOUR");
    const Rgba wood = ParseColour(w[2]);
    Canvas c(74, 74);
    for (uint32_t y = 0; y < c.h; ++y)
        for (uint32_t x = 0; x < c.w; ++x) {
            const uint32_t edge = std::min(std::min(x, y), std::min(73 - x, 73 - y));
            if (edge >= 5) continue;
            c.At(x, y) = Tone(wood, edge == 0 ? 0.6 : edge == 4 ? 0.7 : 1.0 + 0.1 * Noise(x * 0.3, y * 0.3, 77, 0, 2));
        }
    add(Id(w[1]), c, 2, false);
}

RegisterDirective goodspictures("goodspictures", PaintGoodsPictures);
RegisterDirective goodsframe("goodsframe", PaintGoodsFrame);
RegisterDirective cardblank("cardblank", PaintBlankCard);
RegisterDirective cardframes("cardframes", PaintCardFrames);
RegisterDirective entrypictures("entrypictures", PaintEntryPictures);
RegisterDirective itempictures("itempictures", PaintItemPictures);

}  // namespace
}  // namespace kit
