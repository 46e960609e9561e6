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

// What the item pictures show. Pictures 18..24 are the forged weapons' and
// 35, 36 and 41..47 the tea room's made utensils (the game names them by
// number); the others serve the fixed items, a few pictures to a kind.
enum class Subject {
    Sword,
    Spear,
    Knives,
    Glaive,
    Crossbow,
    Bow,
    Armour,
    Horse,
    Tablet,
    Drum,
    Flute,
    Zither,
    Ocarina,
    Pipes,
    Chime,
    Bell,
    Book,
    Scroll,
    Spyglass,
    Jewel,
    Pass,
    Jar,
    Bottle,
    Packet,
    Bowl,
    Vase,
    Scoop
};

struct PictureUse {
    int first, last;  // picture numbers
    int kind;         // the item kind shown; -1 for the tea room's utensils
    Subject subject;
};
constexpr PictureUse kPictureUses[] = {
    {0, 2, 0, Subject::Sword},      {3, 5, 1, Subject::Spear},       {6, 8, 2, Subject::Knives},
    {9, 11, 3, Subject::Glaive},    {12, 14, 4, Subject::Crossbow},  {15, 17, 5, Subject::Bow},
    {18, 18, 0, Subject::Sword},    {19, 19, 1, Subject::Spear},     {20, 20, 4, Subject::Crossbow},
    {21, 21, 1, Subject::Spear},    {22, 22, 2, Subject::Knives},    {23, 23, 5, Subject::Bow},
    {24, 24, 3, Subject::Glaive},   {25, 27, 6, Subject::Armour},    {28, 30, 7, Subject::Horse},
    {31, 32, 8, Subject::Tablet},   {33, 34, 9, Subject::Tablet},    {35, 36, -1, Subject::Jar},
    {37, 37, 10, Subject::Drum},    {38, 38, 11, Subject::Flute},    {39, 39, 12, Subject::Zither},
    {40, 40, 13, Subject::Ocarina}, {41, 44, -1, Subject::Bowl},     {45, 46, -1, Subject::Vase},
    {47, 47, -1, Subject::Scoop},   {48, 50, 14, Subject::Pipes},    {51, 53, 15, Subject::Chime},
    {54, 56, 16, Subject::Bell},    {57, 59, 17, Subject::Book},     {60, 62, 18, Subject::Book},
    {63, 65, 19, Subject::Book},    {66, 68, 20, Subject::Book},     {69, 71, 21, Subject::Scroll},
    {72, 74, 22, Subject::Book},    {75, 77, 23, Subject::Spyglass}, {78, 80, 24, Subject::Jewel},
    {81, 82, 25, Subject::Pass},    {83, 85, 26, Subject::Jar},      {86, 88, 27, Subject::Jar},
    {89, 91, 28, Subject::Bottle},  {92, 93, 29, Subject::Packet},   {94, 95, 30, Subject::Packet},
    {96, 97, 31, Subject::Packet},  {98, 99, 32, Subject::Bottle},
};

const PictureUse* UseOf(uint32_t n) {
    for (const PictureUse& u : kPictureUses)
        if (static_cast<int>(n) >= u.first && static_cast<int>(n) <= u.last) return &u;
    return nullptr;
}

// An item on a cloth, drawn as what its picture number shows (see above).
void PaintItemPicture(Canvas& c, uint32_t n) {
    const PictureUse* use = UseOf(n);
    const Subject subject = use ? use->subject : Subject::Jewel;
    const int variant = use ? static_cast<int>(n) - use->first : 0;
    const Rgba cloth = Blend(Rgba{120, 30, 30, 255}, Rgba{30, 50, 100, 255}, (n % 4) / 4.0);
    const Rgba metal{200, 200, 210, 255}, wood{130, 90, 50, 255}, clay{170, 120, 80, 255}, paper{235, 225, 200, 255};
    const Rgba gold{210, 170, 60, 255}, ink{30, 24, 20, 255};
    // The colour of a book's cover, a jar's glaze or a packet's paper by kind.
    const Rgba kinds[6] = {{60, 80, 140, 255},  {140, 60, 40, 255}, {70, 110, 70, 255},
                           {150, 120, 60, 255}, {90, 60, 110, 255}, {40, 40, 40, 255}};
    const Rgba own = kinds[((use ? use->kind : 0) + 6) % 6];
    auto line = [](double fx, double fy, double x0, double y0, double x1, double y1, double width) {
        const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
        double t = ((fx - x0) * dx + (fy - y0) * dy) / len2;
        t = std::clamp(t, 0.0, 1.0);
        return std::hypot(fx - (x0 + t * dx), fy - (y0 + t * dy)) < width;
    };
    auto ellipse = [](double fx, double fy, double cx, double cy, double rx, double ry) {
        return (fx - cx) * (fx - cx) / (rx * rx) + (fy - cy) * (fy - cy) / (ry * ry) < 1;
    };
    for (uint32_t y = 0; y < c.h; ++y)
        for (uint32_t x = 0; x < c.w; ++x) {
            const double fx = x, fy = y;
            Rgba p = Tone(cloth, 0.85 + 0.25 * Noise(fx * 0.15, fy * 0.15, n + 300, 0, 2));
            switch (subject) {
            case Subject::Sword:  // a blade across the cloth, its guard and hilt
                if (line(fx, fy, 10, 54, 44, 20, 2.5)) p = metal;
                if (line(fx, fy, 38, 18, 52, 32, 2.5)) p = gold;
                if (line(fx, fy, 46, 18, 56, 8, 3)) p = wood;
                break;
            case Subject::Spear:  // a long shaft and its head
                if (line(fx, fy, 6, 60, 46, 20, 1.8)) p = wood;
                if (line(fx, fy, 46, 20, 58, 6, 3.5 - 0.15 * std::hypot(fx - 46, fy - 20))) p = metal;
                break;
            case Subject::Knives:  // three throwing knives
                for (int k = 0; k < 3; ++k) {
                    const double ox = 14 + 14 * k;
                    if (line(fx, fy, ox, 14, ox, 40, 2.2)) p = metal;
                    if (line(fx, fy, ox, 40, ox, 52, 2)) p = wood;
                }
                break;
            case Subject::Glaive:  // a pole with a broad curved blade
                if (line(fx, fy, 8, 60, 40, 28, 2)) p = wood;
                if (ellipse(fx, fy, 46, 18, 9, 14) && fx + fy > 56) p = metal;
                break;
            case Subject::Crossbow:  // a stock across a bow, its string drawn back
                if (line(fx, fy, 32, 10, 32, 58, 3)) p = wood;
                if (std::abs(std::hypot(fx - 32, fy - 46) - 26) < 2.5 && fy < 34) p = wood;
                if (line(fx, fy, 8, 32, 32, 42, 0.8) || line(fx, fy, 56, 32, 32, 42, 0.8)) p = paper;
                break;
            case Subject::Bow:  // a bent bow with its string
                if (std::abs(std::hypot(fx - 8, fy - 32) - 40) < 2.5 && fx > 12) p = wood;
                if (std::abs(fx - 30) < 1 && fy > 6 && fy < 58) p = paper;
                break;
            case Subject::Armour:  // a cuirass of laced plates
                if (fx > 16 && fx < 48 && fy > 14 && fy < 56 && !(fy < 22 && std::abs(fx - 32) < 8))
                    p = Tone(own, static_cast<int>(fy) % 6 < 2 ? 0.7 : 1.1);
                if (line(fx, fy, 16, 16, 8, 30, 3) || line(fx, fy, 48, 16, 56, 30, 3)) p = Tone(own, 0.9);
                break;
            case Subject::Horse:  // a horse's head and mane
                if (ellipse(fx, fy, 30, 30, 12, 20) || line(fx, fy, 26, 36, 14, 52, 6)) p = Rgba{110, 70, 40, 255};
                if (line(fx, fy, 38, 12, 40, 44, 2.5)) p = ink;
                if (std::hypot(fx - 24, fy - 26) < 2) p = ink;
                break;
            case Subject::Tablet:  // a stone slab with columns of text
                if (fx > 16 && fx < 48 && fy > 8 && fy < 58) p = Tone(Rgba{150, 150, 140, 255}, 0.9 + 0.2 * variant);
                if (fy > 14 && fy < 52 &&
                    (static_cast<int>(fx) == 24 || static_cast<int>(fx) == 32 || static_cast<int>(fx) == 40) &&
                    static_cast<int>(fy) % 5 < 3)
                    p = ink;
                break;
            case Subject::Drum:  // a drum's head and rim
                if (ellipse(fx, fy, 32, 34, 22, 18)) p = Rgba{150, 60, 40, 255};
                if (ellipse(fx, fy, 32, 28, 20, 10)) p = paper;
                break;
            case Subject::Flute:  // a bamboo flute with its holes
                if (line(fx, fy, 8, 50, 56, 14, 3)) p = Rgba{180, 160, 80, 255};
                for (int k = 0; k < 5; ++k)
                    if (std::hypot(fx - (22 + 6 * k), fy - (40 - 4.5 * k)) < 1.5) p = ink;
                break;
            case Subject::Zither:  // a long board with its strings
                if (line(fx, fy, 6, 44, 58, 20, 7)) p = wood;
                for (int k = -2; k <= 2; ++k)
                    if (line(fx, fy, 8, 44 + 2.5 * k, 56, 20 + 2.5 * k, 0.5)) p = paper;
                break;
            case Subject::Ocarina:  // a clay egg with finger holes
                if (ellipse(fx, fy, 32, 34, 16, 20)) p = clay;
                if (std::hypot(fx - 32, fy - 22) < 3 || std::hypot(fx - 26, fy - 36) < 2 ||
                    std::hypot(fx - 38, fy - 36) < 2)
                    p = ink;
                break;
            case Subject::Pipes:  // a bundle of bamboo pipes in a bowl
                if (fy > 40 && ellipse(fx, fy, 32, 44, 14, 12)) p = wood;
                for (int k = 0; k < 6; ++k)
                    if (std::abs(fx - (22 + 4 * k)) < 1.5 && fy > 10 + 3 * std::abs(k - 2.5) && fy < 44)
                        p = Rgba{190, 170, 90, 255};
                break;
            case Subject::Chime:  // a bent stone hanging from a cord
                if (line(fx, fy, 32, 4, 32, 18, 0.8)) p = paper;
                if (line(fx, fy, 12, 36, 32, 20, 5) || line(fx, fy, 32, 20, 54, 34, 5)) p = Rgba{100, 120, 110, 255};
                break;
            case Subject::Bell:  // a bronze bell
                if (fy > 12 && fy < 54 && std::abs(fx - 32) < 10 + (fy - 12) * 0.3) p = Rgba{150, 120, 60, 255};
                if (ellipse(fx, fy, 32, 10, 5, 4)) p = Rgba{120, 90, 40, 255};
                if (static_cast<int>(fy) == 30 && std::abs(fx - 32) < 16) p = ink;
                break;
            case Subject::Book:  // a stitched book, the cover by its kind
                if (fx > 14 && fx < 50 && fy > 10 && fy < 56) p = Tone(own, 0.9 + 0.1 * variant);
                if (fx > 16 && fx < 20 && fy > 10 && fy < 56 && static_cast<int>(fy) % 10 < 2) p = paper;
                if (fx > 36 && fx < 44 && fy > 14 && fy < 40) p = paper;
                break;
            case Subject::Scroll:  // a scroll on its rollers
                if (fx > 12 && fx < 52 && fy > 18 && fy < 46) p = paper;
                if ((std::abs(fx - 12) < 3 || std::abs(fx - 52) < 3) && fy > 14 && fy < 50) p = wood;
                if (fx > 20 && fx < 44 && static_cast<int>(fy) % 6 == 0 && fy > 22 && fy < 42) p = ink;
                break;
            case Subject::Spyglass:  // a brass spyglass
                if (line(fx, fy, 10, 46, 54, 18, 4 + 0.06 * (54 - fx))) p = gold;
                if (line(fx, fy, 24, 37, 26, 36, 4.5)) p = Tone(gold, 0.7);
                break;
            case Subject::Jewel: {  // a cut stone
                const double d = std::abs(fx - 32) + std::abs(fy - 32);
                if (d < 18) p = Tone(Rgba{60, 150, 120, 255}, 0.8 + 0.04 * (18 - d) - 0.1 * variant);
                break;
            }
            case Subject::Pass:  // a folded letter with a red seal
                if (fx > 12 && fx < 52 && fy > 10 && fy < 54) p = paper;
                if (std::hypot(fx - 40, fy - 42) < 6) p = Rgba{190, 40, 30, 255};
                if (fx > 18 && fx < 30 && static_cast<int>(fy) % 6 == 0 && fy > 14 && fy < 48) p = ink;
                break;
            case Subject::Jar:  // a glazed jar with its stopper
                if (ellipse(fx, fy, 32, 38, 18, 20) || (std::abs(fx - 32) < 7 && fy > 12 && fy < 22))
                    p = Tone(use && use->kind < 0 ? clay : own, 0.8 + 0.4 * (fx / 64));
                if (std::abs(fx - 32) < 5 && fy > 8 && fy <= 12) p = wood;
                break;
            case Subject::Bottle:  // a slender bottle
                if (ellipse(fx, fy, 32, 42, 13, 14) || (std::abs(fx - 32) < 4 && fy > 10 && fy < 32))
                    p = Tone(own, 0.7 + 0.5 * (fx / 64));
                break;
            case Subject::Packet:  // a folded paper packet tied with string
                if (std::abs(fx - 32) + std::abs(fy - 34) * 0.8 < 22) p = Tone(paper, 0.9 + 0.05 * variant);
                if (std::abs(fx - 32) < 1 && fy > 18 && fy < 50) p = own;
                break;
            case Subject::Bowl:  // a tea bowl
                if (fy > 26 && fy < 48 && ellipse(fx, fy, 32, 26, 22, 22)) p = Tone(clay, 0.6 + 0.1 * variant);
                break;
            case Subject::Vase:  // a tall flower vase
                if (ellipse(fx, fy, 32, 42, 14, 16) ||
                    (std::abs(fx - 32) < 6 + (fy < 20 ? (20 - fy) * 0.4 : 0) && fy > 8 && fy < 30))
                    p = Tone(Rgba{90, 120, 150, 255}, 0.8 + 0.3 * (fx / 64));
                break;
            case Subject::Scoop:  // a bamboo tea scoop
                if (line(fx, fy, 10, 50, 50, 16, 2)) p = Rgba{190, 170, 110, 255};
                if (ellipse(fx, fy, 52, 14, 5, 3)) p = Rgba{190, 170, 110, 255};
                break;
            }
            c.At(x, y) = p;
        }
}

}  // namespace

int ItemPictureKind(uint32_t picture) {
    const PictureUse* use = UseOf(picture);
    return use ? use->kind : -1;
}

namespace {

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
