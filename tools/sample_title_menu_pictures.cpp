// The title menu's pictures, one manifest line:
//   titlemenu BACKDROP
// draws the backdrop (800 x 600), the ornaments (BACKDROP+1..+10), the quit
// item's plate (+11), the two sets of plate pieces (+12..+17), the
// decorations (+18..+25) and the ten item pictures (+26..+35), each a strip
// of three frames (normal, lit, greyed) of its place on the menu. All 8-bit,
// index 0 clear.
#include "tools/sample_pictures.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kit {
namespace {

Rgba Blend(Rgba a, Rgba b, double t) {
    return Rgba{Clamp8(a.r + (b.r - a.r) * t), Clamp8(a.g + (b.g - a.g) * t), Clamp8(a.b + (b.b - a.b) * t), 255};
}
Rgba Grey(Rgba c) {
    const uint8_t v = Clamp8((c.r * 0.3 + c.g * 0.59 + c.b * 0.11) * 0.75);
    return Rgba{v, v, v, 255};
}

// The items in the order of their picture ids (529820 upward): the menu's
// item each picture belongs to, its size, a colour and a brush character.
struct ItemArt {
    int w, h;
    Rgba colour;
    const char* glyph;
};
const ItemArt kItemArt[10] = {
    {176, 176, {70, 110, 150, 255}, "樂"},  // 529820 music room
    {140, 192, {150, 60, 50, 255}, "卡"},   // 529821 card list
    {108, 108, {90, 70, 60, 255}, "終"},    // 529822 quit
    {188, 138, {130, 90, 140, 255}, "事"},  // 529823 event pictures
    {272, 278, {80, 120, 80, 255}, "續"},   // 529824 continue
    {172, 172, {170, 130, 50, 255}, "遊"},  // 529825 mini-games
    {234, 234, {60, 100, 110, 255}, "將"},  // 529826 officer editor
    {144, 136, {160, 90, 110, 255}, "典"},  // 529827 bonus pictures
    {196, 262, {170, 60, 40, 255}, "始"},   // 529828 new game
    {200, 212, {110, 80, 50, 255}, "戰"},   // 529829 war guide
};

// A rounded medallion of the item filling its frame: lacquer ground, a
// golden rim (brighter when lit) and the item's character in brush script.
void PaintItemFrame(Canvas& c, int x0, const ItemArt& art, int frame, uint32_t seed) {
    const double cx = art.w / 2.0, cy = art.h / 2.0;
    const double rx = art.w / 2.0 - 2, ry = art.h / 2.0 - 2;
    const Rgba gold = frame == 1 ? Rgba{255, 226, 140, 255} : Rgba{196, 160, 84, 255};
    for (int y = 0; y < art.h; ++y)
        for (int x = 0; x < art.w; ++x) {
            // A superellipse: rounded corners that stay clear.
            const double u = std::fabs((x + 0.5 - cx) / rx), v = std::fabs((y + 0.5 - cy) / ry);
            const double d = std::pow(u, 4) + std::pow(v, 4);
            if (d > 1.0) continue;
            const double n = Noise((x0 + x) / 9.0, y / 9.0, seed, 0, 3);
            Rgba p = d > 0.82 ? Tint(gold, 0.85 + 0.3 * n)
                              : Blend(Tint(art.colour, 0.75 + 0.35 * n), Rgba{240, 228, 200, 255}, 0.25 * (1.0 - d));
            if (frame == 1 && d <= 0.82) p = Tint(p, 1.25);
            c.At(static_cast<uint32_t>(x0 + x), static_cast<uint32_t>(y)) = p;
        }
    const int size = std::min(art.w, art.h) * 11 / 20;
    const Rgba ink = frame == 1 ? Rgba{255, 244, 210, 255} : Rgba{236, 222, 190, 255};
    DrawBrushText(c, art.glyph, x0 + (art.w - size) / 2, (art.h - size) / 2 - size / 10, size, ink, false);
    if (frame == 2)
        for (int y = 0; y < art.h; ++y)
            for (int x = 0; x < art.w; ++x) {
                Rgba& p = c.At(static_cast<uint32_t>(x0 + x), static_cast<uint32_t>(y));
                if (p.a >= 128) p = Grey(p);
            }
}

// A painted night garden: deep indigo above, mist, a moon and a far ridge.
void PaintBackdrop(Canvas& c) {
    const Rgba top{30, 34, 60, 255}, low{96, 80, 96, 255}, ridge{40, 40, 52, 255};
    for (uint32_t y = 0; y < c.h; ++y)
        for (uint32_t x = 0; x < c.w; ++x) {
            const double n = Noise(x / 40.0, y / 40.0, 301, 0, 4);
            Rgba p = Tint(Blend(top, low, y / 600.0), 0.85 + 0.3 * n);
            const double dx = x - 400.0, dy = y - 250.0;
            const double moon = std::sqrt(dx * dx + dy * dy);
            if (moon < 70) p = Blend(p, Rgba{246, 236, 200, 255}, 0.9);
            else if (moon < 140) p = Blend(p, Rgba{200, 190, 170, 255}, 0.35 * (140 - moon) / 70);
            const double crest = 430 - 60 * Noise(x / 150.0, 3.0, 302, 0, 5);
            if (y > crest) p = Tint(ridge, 0.8 + 0.4 * n);
            c.At(x, y) = p;
        }
    DitherToPalette(c);
}

// A four-petalled star that the pulse fades in and out.
void PaintOrnament(Canvas& c, Rgba colour) {
    const double r = c.w / 2.0;
    for (uint32_t y = 0; y < c.h; ++y)
        for (uint32_t x = 0; x < c.w; ++x) {
            const double dx = x + 0.5 - r, dy = y + 0.5 - r;
            const double d = std::sqrt(dx * dx + dy * dy) / r;
            const double a = std::atan2(dy, dx);
            const double reach = 0.35 + 0.65 * std::pow(std::fabs(std::cos(2 * a)), 6);
            if (d > reach) continue;
            c.At(x, y) = Blend(colour, Rgba{255, 255, 240, 255}, 1.0 - d);
        }
}

// Three columns of a vertical wooden plate piece: normal, lit, spare.
void PaintPlateColumns(Canvas& c, Rgba wood, bool topCap, bool bottomCap, uint32_t seed) {
    for (int col = 0; col < 3; ++col) {
        const Rgba base = col == 1 ? Rgba{236, 214, 160, 255} : wood;
        for (uint32_t y = 0; y < c.h; ++y)
            for (uint32_t x = 0; x < 36; ++x) {
                const bool edge = x < 3 || x > 32 || (topCap && y < 3) || (bottomCap && y + 3 >= c.h);
                const bool corner =
                    (topCap && y < 4 && (x < 4 || x > 31)) || (bottomCap && y + 4 >= c.h && (x < 4 || x > 31));
                if (corner) continue;
                const double n = Noise((col * 36 + x) / 3.0, y / 14.0, seed, 0, 3);
                c.At(col * 36 + x, y) = edge ? Rgba{120, 84, 40, 255} : Tint(base, 0.85 + 0.25 * n);
            }
    }
}

// A blossom sprig or a wisp of cloud, drawn over the backdrop.
void PaintDecoration(Canvas& c, int kind, uint32_t seed) {
    const Rgba colours[4] = {{240, 180, 196, 255}, {220, 220, 236, 255}, {236, 210, 130, 255}, {180, 210, 230, 255}};
    const Rgba colour = colours[kind % 4];
    for (int blob = 0; blob < 5; ++blob) {
        const double bx = c.w * (0.2 + 0.15 * blob), by = c.h * (0.5 + 0.25 * std::sin(blob * 1.7 + kind));
        const double r = std::min(c.w, c.h) * (0.18 + 0.06 * (blob % 3));
        for (uint32_t y = 0; y < c.h; ++y)
            for (uint32_t x = 0; x < c.w; ++x) {
                const double dx = x - bx, dy = y - by;
                const double d = std::sqrt(dx * dx + dy * dy) / r;
                if (d > 1.0) continue;
                const double n = Noise(x / 5.0, y / 5.0, seed, 0, 2);
                c.At(x, y) = Tint(colour, 0.8 + 0.3 * n - 0.15 * d);
            }
    }
}

void PaintTitleMenu(const std::vector<std::string>& w, const AddPicture& add) {
    if (w.size() < 2) throw std::runtime_error("titlemenu BACKDROP");
    const uint32_t first = static_cast<uint32_t>(std::stoul(w[1], nullptr, 0));
    {
        Canvas c(800, 600);
        PaintBackdrop(c);
        add(first, c, 2, false);
    }
    for (uint32_t k = 0; k < 10; ++k) {
        Canvas c(40, 40);
        PaintOrnament(c, Rgba{250, 210, 110, 255});
        DitherToPalette(c);
        add(first + 1 + k, c, 2, false);
    }
    {
        Canvas c(108, 64);
        PaintPlateColumns(c, Rgba{196, 170, 120, 255}, true, true, first + 11);
        DitherToPalette(c);
        add(first + 11, c, 2, false);
    }
    for (uint32_t set = 0; set < 2; ++set) {
        const Rgba wood = set ? Rgba{200, 180, 140, 255} : Rgba{206, 160, 100, 255};
        const uint32_t base = first + 12 + set * 3;
        Canvas topCap(108, 16), middle(108, 8), bottomCap(108, 16);
        PaintPlateColumns(topCap, wood, true, false, base);
        PaintPlateColumns(middle, wood, false, false, base + 1);
        PaintPlateColumns(bottomCap, wood, false, true, base + 2);
        for (Canvas* piece : {&topCap, &middle, &bottomCap}) DitherToPalette(*piece);
        add(base, topCap, 2, false);
        add(base + 1, middle, 2, false);
        add(base + 2, bottomCap, 2, false);
    }
    const int decoSizes[8][2] = {{72, 48}, {96, 40}, {64, 64}, {80, 48}, {56, 56}, {88, 44}, {60, 60}, {72, 40}};
    for (uint32_t k = 0; k < 8; ++k) {
        Canvas c(decoSizes[k][0], decoSizes[k][1]);
        PaintDecoration(c, static_cast<int>(k), first + 18 + k);
        DitherToPalette(c);
        add(first + 18 + k, c, 2, false);
    }
    for (uint32_t k = 0; k < 10; ++k) {
        const ItemArt& art = kItemArt[k];
        Canvas c(static_cast<uint32_t>(art.w * 3), static_cast<uint32_t>(art.h));
        for (int frame = 0; frame < 3; ++frame) PaintItemFrame(c, frame * art.w, art, frame, first + 26 + k);
        DitherToPalette(c);
        add(first + 26 + k, c, 2, false);
    }
}

RegisterDirective titlemenu("titlemenu", PaintTitleMenu);

}  // namespace
}  // namespace kit
