// The siege screen's castle pictures:
//   siegecastles  the backdrops 0x21000001 + L of the castle layouts 0..22
//                 (not 0x21000016, the travel scene that layout 21 shows),
//                 each with its works drawn at their points; the work flag
//                 0x21000018; the area pictures 0x21000033 + 3v (v 0..63),
//                 solid only on their area within the 698 × 404 map, each
//                 followed by its hover and second palettes.
//   siegepanels   the screen's bars (troops, health, situation, durability
//                 of the area buttons and the caption, in rows of their
//                 states), the area buttons' icons, the castle strip's
//                 tiles and the lower map of the back gate and the ring.
//   siegemarkers  the unit sheets of the three relations (64 × 64 cells, a
//                 row per troop type, over the shared palette) each followed
//                 by its hover and selected palettes, and the figures
//                 (54 × 28, six frames a row) at 0x20000AC1..0x20000ACA.
//   siegemarkerparts  the side window's plates 0x20000A19, 0x20000A1A, the
//                 stance sheets 0x20000A1F, 0x20000A24, 0x20000A25 (five
//                 48 × 48 frames each) and the control mark 0x20000A21.
#include "siege/siege_work_points.h"
#include "tools/archive_writer.h"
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
            const size_t at = 2 * static_cast<size_t>(j);
            const int px = kSiegeWorkPoints[layout].p[w][at], py = kSiegeWorkPoints[layout].p[w][at + 1];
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
        // Clear of the map frame's corner, whose plates carry the castle's
        // name and its defence (map rows 9..68): a selected area stays lit
        // while the player looks at the castle.
        const int x0 = 40 + static_cast<int>((v * 97) % 480), y0 = 80 + static_cast<int>((v * 53) % 220);
        const double cx = x0 + 90, cy = y0 + 50;
        for (int y = y0; y < y0 + 100; ++y)
            for (int x = x0; x < x0 + 180; ++x) {
                const double dx = (x - cx) / 90, dy = (y - cy) / 50;
                if (dx * dx + dy * dy > 1) continue;
                area.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) = {240, 210, 110, 96};
            }
        // Over the shared palette, so that its hover palettes light it.
        add(kAreaPictures + 3 * v, area, kFixedPaletteFormat, true);
        add(kAreaPictures + 3 * v + 1, HighlightPalette({255, 255, 255, 255}, 0.6), kPaletteFormat, false);
        add(kAreaPictures + 3 * v + 2, HighlightPalette({255, 230, 120, 255}, 0.4), kPaletteFormat, false);
    }
}

// A bar picture of rows of 16 (or h) pixels, each a colour with a light top
// line; a grey row is the empty back.
Canvas Bars(int w, int h, std::initializer_list<Rgba> rows) {
    Canvas c(static_cast<uint32_t>(w), static_cast<uint32_t>(h * static_cast<int>(rows.size())));
    int y = 0;
    for (const Rgba& row : rows) {
        Fill(c, 0, y, w, h, row);
        Fill(c, 0, y, w, 1, Tint(row, 0.5));
        Fill(c, 0, y + h - 1, w, 1, Shade(row, 0.6));
        y += h;
    }
    return c;
}

void PaintSiegePanels(const std::vector<std::string>&, const AddPicture& add) {
    const Rgba red{196, 52, 40, 255}, blue{48, 84, 196, 255}, back{70, 64, 56, 255};
    const Rgba green{60, 170, 70, 255}, purple{140, 70, 170, 255};
    // Troop bars: the attackers' (own, enemy) and the defenders' (own, enemy).
    add(0x2100001E, Bars(106, 16, {blue, red, blue, red}), kRgb555, false);
    add(0x2100001F, Bars(88, 16, {green}), kRgb555, false);
    add(0x21000020, Bars(88, 16, {purple}), kRgb555, false);
    // The situation bar 0x210000F5 is the ceasefire talks' gauge picture
    // (rows 0 and 16 the attackers' fill and frame, 96 and 112 the defenders').
    add(0x21000027, Bars(32, 8, {blue, red, back}), kRgb555, false);
    add(0x2100002F, Bars(104, 16, {blue, red, back}), kRgb555, false);
    for (int deploy = 0; deploy < 2; ++deploy) {
        Canvas icon(16, 16);
        Fill(icon, 2, 4, 12, 10, deploy ? Rgba{230, 200, 80, 255} : Rgba{150, 140, 130, 255});
        Fill(icon, 2, 1, 3, 4, {120, 110, 100, 255});
        Fill(icon, 11, 1, 3, 4, {120, 110, 100, 255});
        add(0x21000025u + static_cast<uint32_t>(deploy), icon, kRgb555, true);
    }
    const Rgba stone{168, 160, 148, 255}, roof{86, 58, 44, 255};
    Canvas wall(24, 8);
    Fill(wall, 0, 0, 24, 8, stone);
    Fill(wall, 0, 0, 24, 2, Shade(stone, 0.7));
    add(0x21000028, wall, kRgb555, false);
    for (int t = 0; t < 2; ++t) {
        Canvas tower(24, 64);
        Fill(tower, 2, 20, 20, 44, stone);
        Fill(tower, 0, 12, 24, 10, roof);
        Fill(tower, 8, 44, 8, 20, Shade(stone, 0.5));
        add(0x21000029u + static_cast<uint32_t>(t), tower, kRgb555, true);
    }
    for (int k = 0; k < 2; ++k) {
        Canvas keep(104, 64);
        Fill(keep, 16, 30, 72, 34, stone);
        Fill(keep, 8, 22, 88, 10, roof);
        Fill(keep, 30, 8, 44, 16, stone);
        Fill(keep, 24, 2, 56, 8, roof);
        Fill(keep, 46, 44, 12, 20, Shade(stone, 0.45));
        if (k) Fill(keep, 16, 30, 72, 2, Tint(stone, 0.5));
        add(0x2100002Bu + static_cast<uint32_t>(k), keep, kRgb555, true);
    }
    // The lower map: the sea or moat below the back gate, with a pier.
    Canvas lower(704, 192);
    for (uint32_t y = 100; y < 192; ++y)
        for (uint32_t x = 0; x < 704; ++x) {
            const double n = Noise(x, y, 911u, 0, 3);
            lower.At(x, y) = {Clamp8(40 + 30 * n), Clamp8(80 + 40 * n), Clamp8(150 + 40 * n), 255};
        }
    Fill(lower, 300, 80, 40, 70, {120, 90, 60, 255});
    add(0x210000F3, lower, kRgb555, true);
}

void Dot(Canvas& c, int cx, int cy, int r, Rgba colour) {
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x)
            if (x >= 0 && y >= 0 && x < static_cast<int>(c.w) && y < static_cast<int>(c.h) &&
                (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                c.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) = colour;
}

void PaintSiegeMarkers(const std::vector<std::string>&, const AddPicture& add) {
    // The ground plate of a unit: its relation's colour, a mark of its type.
    const Rgba relation[3] = {{60, 100, 200, 255}, {70, 150, 80, 255}, {190, 60, 50, 255}};
    const uint32_t sheets[3] = {0x20000AC7, 0x20000AC1, 0x20000AC4};
    for (int r = 0; r < 3; ++r) {
        Canvas c(64, 64 * 9);
        for (int type = 0; type < 9; ++type) {
            const int y0 = 64 * type;
            Fill(c, 6, y0 + 44, 52, 18, Shade(relation[r], 0.8));
            Fill(c, 6, y0 + 44, 52, 2, Tint(relation[r], 0.5));
            Fill(c, 4, y0 + 46, 2, 14, Shade(relation[r], 0.5));
            Fill(c, 58, y0 + 46, 2, 14, Shade(relation[r], 0.5));
            for (int k = 0; k <= type % 5; ++k) Fill(c, 44 + 3 * (k % 3), y0 + 30 + 3 * (k / 3), 2, 2, relation[r]);
        }
        add(sheets[r], c, kFixedPaletteFormat, true);
        // The hover and selected palettes of the sheet: lighter, and gilded.
        add(sheets[r] + 1, HighlightPalette({255, 255, 255, 255}, 0.45), kPaletteFormat, false);
        add(sheets[r] + 2, HighlightPalette({255, 214, 70, 255}, 0.5), kPaletteFormat, false);
    }
    // Figures: three soldiers of the troop type stepping in six frames.
    const Rgba coat[9] = {{90, 70, 50, 255},  {120, 80, 40, 255}, {70, 90, 60, 255},
                          {60, 60, 66, 255},  {80, 80, 110, 255}, {100, 60, 90, 255},
                          {110, 90, 60, 255}, {90, 70, 40, 255},  {70, 70, 80, 255}};
    Canvas figures(54 * 6, 28 * 9);
    for (int type = 0; type < 9; ++type)
        for (int f = 0; f < 6; ++f)
            for (int k = 0; k < 3; ++k) {
                const int x = 54 * f + 10 + 16 * k, y = 28 * type + 26 - ((f + k) % 2);
                if (type >= 6) {
                    Fill(figures, x - 7, y - 6, 14, 5, {120, 80, 40, 255});
                    Fill(figures, x - 1, y - 18, 2, 12, {40, 30, 20, 255});
                    Fill(figures, x, y - 17, 6, 8, {236, 232, 220, 255});
                    continue;
                }
                Fill(figures, x - 2, y - 14, 5, 9, coat[type]);
                Fill(figures, x - 2, y - 5, 2, 5 - (f % 2), {40, 32, 26, 255});
                Fill(figures, x + 1, y - 5, 2, 4 + (f % 2), {40, 32, 26, 255});
                Dot(figures, x, y - 17, 2, {232, 200, 160, 255});
                if (type == 1) Fill(figures, x - 5, y - 9, 11, 4, {110, 72, 40, 255});
                Fill(figures, x + 3, y - 22 + (type == 3 ? 8 : 0), 1, 14, {170, 170, 180, 255});
            }
    add(0x20000ACA, figures, kRgb555, true);
}

void PaintSiegeMarkerParts(const std::vector<std::string>&, const AddPicture& add) {
    const Rgba plates[2] = {{200, 160, 60, 255}, {120, 160, 210, 255}};
    for (int i = 0; i < 2; ++i) {
        Canvas c(32, 16);
        Fill(c, 0, 0, 32, 16, Shade(plates[i], 0.6));
        Fill(c, 1, 1, 30, 14, plates[i]);
        add(0x20000A19u + static_cast<uint32_t>(i), c, kRgb555, false);
    }
    // The first stance: a shield whose rim glows in five frames.
    Canvas stance(48 * 5, 48);
    for (int f = 0; f < 5; ++f) {
        const int cx = 48 * f + 24;
        Dot(stance, cx, 24, 14 + (f % 3), {250, 220, 120, 160});
        Dot(stance, cx, 24, 12, {80, 110, 170, 255});
        Fill(stance, cx - 2, 14, 4, 20, {230, 230, 240, 255});
    }
    add(0x20000A1F, stance, kRgb555, true);
    // The second stance, a fist whose glow beats, and the third, a wind
    // that turns; the field battle's markers show their first frames as its
    // status icons 19 and 20.
    Canvas fight(48 * 5, 48), wind(48 * 5, 48);
    for (int f = 0; f < 5; ++f) {
        const int cx = 48 * f + 24;
        Dot(fight, cx, 24, 13 + f % 3, {250, 120, 60, 150});
        Dot(fight, cx, 24, 11, {170, 50, 40, 255});
        Fill(fight, cx - 6, 18, 12, 12, {240, 210, 170, 255});
        Fill(fight, cx - 6, 16, 12, 3, {120, 40, 30, 255});
        Dot(wind, cx, 24, 13, {120, 200, 150, 140});
        for (int k = 0; k < 3; ++k) {
            const double a = (f * 24 + k * 120) * 3.14159265 / 180;
            Dot(wind, cx + static_cast<int>(9 * std::cos(a)), 24 + static_cast<int>(9 * std::sin(a)), 4,
                {40, 120, 80, 255});
        }
        Dot(wind, cx, 24, 3, {230, 240, 230, 255});
    }
    add(0x20000A24, fight, kRgb555, true);
    add(0x20000A25, wind, kRgb555, true);
    Canvas mark(16, 16);
    Dot(mark, 7, 7, 7, {40, 40, 40, 255});
    Dot(mark, 7, 7, 5, {240, 200, 60, 255});
    Fill(mark, 4, 6, 7, 3, {40, 40, 40, 255});
    add(0x20000A21, mark, kRgb555, true);
}

RegisterDirective siegeCastles("siegecastles", PaintSiegeCastles);
RegisterDirective siegeMarkers("siegemarkers", PaintSiegeMarkers);
RegisterDirective siegeMarkerParts("siegemarkerparts", PaintSiegeMarkerParts);
RegisterDirective siegePanels("siegepanels", PaintSiegePanels);

}  // namespace
}  // namespace kit
