// Directives of the sample manifest for the battle map of a field battle:
//   fieldpictures     the map's pictures 0x20000A11..0x20000ABD: the unit
//                     sheet, plate, badge, morale bars, the officers screen's
//                     rules and empty portrait, digits, cursor, highlights,
//                     obstacle and trap, status icons 18..27 and the effect
//                     strips of kinds 28..166 (the projectile sets of three
//                     88 x 88 frames, the bursts and cut-ins the siege shares)
//   fieldoverlays     0x20000ACB..0x20000ADB: the four hex tiles (8-bit
//                     index maps, index 255 transparent), the empty portrait,
//                     the move highlight, the obstacle, second trap, exit,
//                     shade, rain and snow, wind gauge, weather icons, header
//                     band, unit panel and castle gate
//   fieldbacks        the background tiles of layouts 0..9, 16 x 16 tiles of
//                     100 x 100 under (layout + 0x200000) x 256 + row x 16 +
//                     column, painted from the layouts' terrain grids
#include "fieldbattle/battle_pictures.h"
#include "fieldbattle/field_map.h"
#include "tools/archive_writer.h"
#include "tools/sample_pictures.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kit {
namespace {

// Draws the field battle's pictures from code and hands each finished canvas to the `add` callback
// with its picture id and format. Three painters, bound to manifest words by the registration
// objects at the end, do this independently and share only constant colours and small drawing
// helpers. Disc is the base of those helpers: Line stamps discs along a path, HexOutline joins
// lines, and units, icons and projectiles are built from these. Shapes replace pixels instead of
// blending with them, so the order of calls decides what stays on top. Only the background painter
// reads input, a terrain grid for each layout.
constexpr int kSampleFieldBattlePicturesRgb555 = 1;
constexpr double kPi = 3.14159265358979;

// The loop bounds are clamped to the canvas, so a shape may hang over an edge or lie wholly
// outside it. Callers rely on this when they draw up to or past a border. The colour replaces the
// pixel together with its alpha.
void Disc(Canvas& c, double cx, double cy, double r, Rgba colour) {
    for (int y = std::max(0, int(cy - r - 1)); y <= std::min(static_cast<int>(c.h) - 1, int(cy + r + 1)); ++y)
        for (int x = std::max(0, int(cx - r - 1)); x <= std::min(static_cast<int>(c.w) - 1, int(cx + r + 1)); ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) c.At(x, y) = colour;
}

// Stamps a disc of half the width at every half pixel of the path, which leaves no gaps and gives
// round ends. The length is taken as at least 1, so two equal end points give a dot and not a
// division by zero.
void Line(Canvas& c, double x0, double y0, double x1, double y1, double width, Rgba colour) {
    const double len = std::max(1.0, std::hypot(x1 - x0, y1 - y0));
    // NOLINTNEXTLINE(cert-flp30-c,clang-analyzer-security.FloatLoopCounter): half-pixel steps are exact
    for (double t = 0; t <= len; t += 0.5)
        Disc(c, x0 + (x1 - x0) * t / len, y0 + (y1 - y0) * t / len, width / 2, colour);
}

// Whether (x, y) of a 72 x 48 cell lies inside its hexagon (flat top, the
// slanted sides 12 pixels deep).
bool InHex(double x, double y) {
    // At row 0 dy is 23.5, so x must lie in 11.75..59.25 and pixels 12..59 are inside; at row 23
    // dy is 0.5 and pixels 1..70 are inside.
    if (y < 0 || y >= 48 || x < 0 || x >= 72) return false;
    const double dy = std::fabs(y - 23.5);
    return x >= 12 * dy / 24.0 && x <= 71 - 12 * dy / 24.0;
}

// The seventh point repeats the first, so six lines close the ring. Points lie on the cell's very
// edge and the stroke spreads to both sides of them; on a canvas of one cell Disc cuts off the
// outer part.
void HexOutline(Canvas& c, int ox, int oy, Rgba colour, double width) {
    const double pts[7][2] = {{12, 0}, {60, 0}, {71.5, 24}, {60, 47.5}, {12, 47.5}, {0.5, 24}, {12, 0}};
    for (int i = 0; i < 6; ++i)
        Line(c, ox + pts[i][0], oy + pts[i][1], ox + pts[i + 1][0], oy + pts[i + 1][1], width, colour);
}

// Indexed by the value FieldCellTerrain returns, so reordering the entries repaints every
// background.
const Rgba kTerrain[8] = {{176, 150, 96, 255}, {40, 80, 150, 255},  {120, 104, 88, 255},  {50, 100, 50, 255},
                          {130, 170, 90, 255}, {150, 110, 70, 255}, {196, 176, 130, 255}, {70, 120, 190, 255}};
const Rgba kInk{30, 24, 20, 255}, kWhite{240, 240, 232, 255};
const Rgba kCamp[3] = {{50, 90, 190, 255}, {200, 170, 50, 255}, {190, 40, 40, 255}};

// One figure of a unit kind facing right (facing 0) or mirrored.
void PaintUnit(Canvas& c, int ox, int oy, int row, int facing) {
    // Facing has no other effect than this test: facings 0, 1 and 2 give the same picture, and
    // those from 3 up give its mirror image.
    const bool left = facing >= 3;
    // All horizontal positions go through X, which mirrors about column 27: 10 becomes 44, while a
    // mast at 27 stays put. A shape drawn without it would not turn with the unit.
    auto X = [&](double x) { return left ? ox + 54 - x : ox + x; };
    const Rgba body{96, 70, 52, 255}, metal{170, 170, 180, 255}, hull{120, 80, 40, 255};
    const int kind = row;
    if (kind >= 6 && kind <= 8) {
        // Ships: a hull with sails.
        const double size = kind == 6 ? 0.7 : 1.0;
        // Each row is a pixel shorter at both ends, from 6..48 at the top to 13..41 at the bottom,
        // which gives the hull its slanted ends.
        for (int y = 0; y < 8; ++y)
            Line(c, X(6 + y), oy + 18 + y, X(48 - y), oy + 18 + y, 1, kind == 8 ? Rgba{60, 60, 70, 255} : hull);
        // The size factor shortens mast and sail together: kind 6 gets a mast of 11.2 pixels and 8
        // sail rows, kinds 7 and 8 get 16 pixels and 12 rows.
        Line(c, X(27), oy + 18, X(27), oy + 18 - 16 * size, 1.5, kInk);
        for (int y = 0; y < int(12 * size); ++y) Line(c, X(28), oy + 4 + y, X(28 + 12 * size), oy + 4 + y, 1, kWhite);
        if (kind == 8) Disc(c, X(40), oy + 14, 3, metal);
        return;
    }
    if (row == 10) {
        // A ship beached: the hull tilted on sand.
        for (int y = 0; y < 7; ++y) {
            // Integer division makes this end drop by 0, 1, 2, 2, 3, 4, 4 pixels while the other
            // end drops one per row. The slope between the ends therefore eases from 5 pixels in
            // the first row to 3 in the last.
            const int keel = oy + 19 + y - y / 3;  // the keel rises a pixel every third row
            Line(c, X(8 + y), keel, X(46 - y), oy + 14 + y, 1, hull);
        }
        Line(c, X(27), oy + 16, X(22), oy + 2, 1.5, kInk);
        return;
    }
    if (row == 9) {
        // Soldiers in boats.
        for (int b = 0; b < 2; ++b) {
            const double bx = 6 + b * 24;
            for (int y = 0; y < 5; ++y) Line(c, X(bx + y), oy + 21 + y, X(bx + 20 - y), oy + 21 + y, 1, hull);
            // The comma joins body and head into the loop's single statement. With a semicolon
            // there the head would fall outside the loop, where k does not exist.
            for (int k = 0; k < 3; ++k)
                Disc(c, X(bx + 4 + k * 6), oy + 16, 2.5, body),
                    Disc(c, X(bx + 4 + k * 6), oy + 12, 2, {230, 200, 160, 255});
        }
        return;
    }
    // Only rows 0 to 5 get this far, since the ship and boat rows have returned. Three figures
    // stand at x 10, 25 and 40, the middle one 2 pixels higher.
    for (int k = 0; k < 3; ++k) {
        const double x = 10 + k * 15, base = oy + 26 - (k % 2) * 2;
        if (kind == 1) {
            // A rider on a horse.
            for (int y = 0; y < 5; ++y)
                Line(c, X(x - 6), base - 10 + y, X(x + 7), base - 10 + y, 1, {110, 72, 40, 255});
            Line(c, X(x - 5), base - 5, X(x - 6), base, 1.5, kInk);
            Line(c, X(x + 6), base - 5, X(x + 7), base, 1.5, kInk);
            Line(c, X(x + 7), base - 10, X(x + 10), base - 14, 2, {110, 72, 40, 255});
            Disc(c, X(x), base - 15, 2.5, body);
            Disc(c, X(x), base - 19, 2, {230, 200, 160, 255});
            Line(c, X(x + 2), base - 16, X(x + 11), base - 24, 1, metal);
        } else if (kind == 3) {
            // A cannon and its crew.
            Line(c, X(x - 6), base - 6, X(x + 8), base - 9, 3.5, {60, 60, 66, 255});
            Disc(c, X(x - 3), base - 3, 3, hull);
            Disc(c, X(x - 9), base - 12, 2, {230, 200, 160, 255});
        } else {
            Line(c, X(x - 2), base, X(x - 1), base - 7, 1.5, kInk);
            Line(c, X(x + 2), base, X(x + 1), base - 7, 1.5, kInk);
            for (int y = 0; y < 8; ++y) Line(c, X(x - 3), base - 15 + y, X(x + 3), base - 15 + y, 1, body);
            Disc(c, X(x), base - 18, 2.5, {230, 200, 160, 255});
            // Kinds 1 and 3 were taken by the branches above, so the last case is kind 0, with a
            // long slanted pole. Kinds 2 and 4 hold a short thick one, and kind 5 an upright one.
            if (kind == 2 || kind == 4) Line(c, X(x + 2), base - 11, X(x + 10), base - 13, 1.5, {60, 60, 66, 255});
            else if (kind == 5) Line(c, X(x + 4), base - 20, X(x + 4), base - 6, 1, {140, 100, 60, 255});
            else Line(c, X(x + 3), base - 4, X(x + 6), base - 24, 1, metal);
        }
    }
}

// Digits 0..9 in 7 x 10 cells from seven segments.
void PaintDigit(Canvas& c, int ox, int d, Rgba colour) {
    // The digit indexes the table directly, so d must be 0 to 9.
    static const uint8_t kSegs[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    const uint8_t s = kSegs[d];
    // The glyph takes six of its seven columns, as the plate shows them.
    auto h = [&](int y) {
        // Horizontal strokes fill columns 1 to 4 and leave columns 0 and 5 to the vertical ones.
        // Pixels are written directly, without the clipping Disc does, so the whole glyph must fit
        // on the canvas.
        for (int x = 1; x < 5; ++x) c.At(ox + x, y) = colour;
    };
    auto v = [&](int x, int y0) {
        for (int y = y0; y < y0 + 4; ++y) c.At(ox + x, y) = colour;
    };
    // Bits 0 to 6 stand for top, upper right, lower right, bottom, lower left, upper left and
    // middle. The upper strokes cover rows 1 to 4 and the lower ones rows 5 to 8, between the top
    // row 0 and the bottom row 9.
    if (s & 1) h(0);
    if (s & 2) v(5, 1);
    if (s & 4) v(5, 5);
    if (s & 8) h(9);
    if (s & 16) v(0, 5);
    if (s & 32) v(0, 1);
    if (s & 64) h(4);
}

// A strip of square frames: a ring of sparks that grows and fades.
Canvas EffectStrip(int kind, int size, int frames) {
    Canvas c(static_cast<uint32_t>(size * frames), static_cast<uint32_t>(size));
    // The kind picks the colour here, and below it sets the number of sparks (6 to 10) and the
    // turn of the ring, so that neighbouring kinds look different.
    const Rgba hot = kind % 3 == 0   ? Rgba{250, 200, 60, 255}
                     : kind % 3 == 1 ? Rgba{240, 110, 40, 255}
                                     : Rgba{220, 230, 250, 255};
    for (int f = 0; f < frames; ++f) {
        const double cx = f * size + size / 2.0, cy = size / 2.0;
        // The radius runs from 0.12 to 0.44 of the frame size. For 64 pixels and 4 frames that is
        // about 7.7, 14.5, 21.3 and 28.2, so the sparks stay inside their own frame. The max keeps
        // a strip of one frame from dividing by zero.
        const double r = size * (0.12 + 0.32 * f / std::max(1, frames - 1));
        const int n = 6 + kind % 5;
        for (int k = 0; k < n; ++k) {
            const double a = 2 * kPi * k / n + kind * 0.3;
            Disc(c, cx + std::cos(a) * r, cy + std::sin(a) * r, std::max(1.5, size * 0.06 * (1.0 - 0.6 * f / frames)),
                 hot);
        }
        // The cast matters: f / frames in integers would be 0 in each frame and the white core
        // would never shrink. The floor of 1 pixel keeps it visible to the end.
        Disc(c, cx, cy, std::max(1.0, size * 0.1 * (1.0 - double(f) / frames)), kWhite);
    }
    return c;
}

// A projectile of three 88 x 88 frames flying in one of sixteen directions.
Canvas Projectile(int set, int direction) {
    Canvas c(264, 88);
    // Steps of 22.5 degrees from pointing right. Canvas y grows downwards, so the directions turn
    // clockwise and direction 4 points straight down.
    const double a = direction * 2 * kPi / 16;
    const Rgba colour = set == 0 ? Rgba{120, 90, 60, 255} : set <= 2 ? Rgba{240, 140, 40, 255} : Rgba{50, 50, 56, 255};
    for (int f = 0; f < 3; ++f) {
        const double cx = f * 88 + 44, cy = 44, len = 10 + f * 2;
        if (set <= 2)
            Line(c, cx - std::cos(a) * len, cy - std::sin(a) * len, cx + std::cos(a) * len, cy + std::sin(a) * len, 2,
                 colour);
        else Disc(c, cx, cy, 4 + f, colour);
        // The pale dot sits 4 pixels behind the tail end of the shaft, opposite to the direction
        // of flight. The farthest reach is 14 + 4 + 2 = 20 pixels, well within the 44 from centre
        // to frame edge.
        Disc(c, cx - std::cos(a) * (len + 4), cy - std::sin(a) * (len + 4), 2, {250, 230, 160, 255});
    }
    return c;
}

// The frame size and count of the bursts and cut-ins the siege shares.
bool SharedStrip(uint32_t id, int& size, int& frames) {
    struct Row {
        uint32_t id;
        int size, frames;
    };
    static const Row kRows[] = {{0x20000AAF, 88, 10}, {0x20000AB0, 88, 8},  {0x20000AB4, 64, 10}, {0x20000AB5, 80, 8},
                                {0x20000AB6, 64, 8},  {0x20000AB7, 100, 8}, {0x20000AB8, 100, 8}, {0x20000AB9, 96, 8},
                                {0x20000ABA, 128, 8}, {0x20000ABB, 96, 8},  {0x20000ABC, 64, 8},  {0x20000ABD, 80, 8}};
    // An id that is not in the table leaves size and frames untouched, and the caller counts on
    // that: its defaults then stand. Set both before calling.
    for (const Row& r : kRows)
        if (r.id == id) {
            size = r.size;
            frames = r.frames;
            return true;
        }
    return false;
}

// The fill takes its opacity from `alpha`, and the alpha in `fill` is ignored; the rim keeps its
// own. The rim is drawn last, since the fill would otherwise cover its inner half.
Canvas HexPicture(Rgba fill, Rgba rim, int alpha) {
    Canvas c(72, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 72; ++x)
            if (InHex(x, y)) c.At(x, y) = Rgba{fill.r, fill.g, fill.b, static_cast<uint8_t>(alpha)};
    HexOutline(c, 0, 0, rim, 2);
    return c;
}

void PaintFieldPictures(const std::vector<std::string>&, const AddPicture& add) {
    // The unit sheet.
    Canvas units(FIELD_UNIT_CELL_W * FIELD_UNIT_FACINGS, FIELD_UNIT_CELL_H * 11);
    // The row doubles as the unit kind and the column as the facing, so the sheet's layout and
    // PaintUnit's row tests must change together.
    for (int row = 0; row < 11; ++row)
        for (int f = 0; f < FIELD_UNIT_FACINGS; ++f)
            PaintUnit(units, f * FIELD_UNIT_CELL_W, row * FIELD_UNIT_CELL_H, row, f);
    add(FIELD_PIC_UNITS, units, kSampleFieldBattlePicturesRgb555, true);
    Canvas plate(28, 14);
    Fill(plate, 0, 0, 28, 14, {30, 26, 22, 255});
    // The second fill is inset by one pixel, which leaves the first one showing as a border.
    Fill(plate, 1, 1, 26, 12, {60, 52, 40, 255});
    add(FIELD_PIC_PLATE, plate, kSampleFieldBattlePicturesRgb555, false);
    Canvas badge(12, 12);
    Disc(badge, 5.5, 5.5, 5.5, {220, 180, 40, 255});
    Disc(badge, 5.5, 5.5, 2.5, {160, 40, 30, 255});
    add(FIELD_PIC_BADGE, badge, kSampleFieldBattlePicturesRgb555, true);
    Canvas spare(4, 4);
    Fill(spare, 0, 0, 4, 4, {0, 0, 0, 255});
    add(0x20000A14, spare, kSampleFieldBattlePicturesRgb555, false);
    // The position is added to FIELD_PIC_MORALE_OWN, so the order of these colours decides which
    // of the four consecutive ids gets which bar.
    const Rgba bars[4] = {{60, 200, 90, 255}, {220, 60, 50, 255}, {40, 110, 60, 255}, {120, 40, 36, 255}};
    for (int i = 0; i < 4; ++i) {
        Canvas bar(27, 4);
        Fill(bar, 0, 0, 27, 4, bars[i]);
        Fill(bar, 0, 0, 27, 1, Tint(bars[i], 0.4));
        add(FIELD_PIC_MORALE_OWN + static_cast<uint32_t>(i), bar, 2, false);
    }
    Canvas ruleV(8, 496), ruleH(160, 8);
    for (int y = 0; y < 496; ++y) {
        for (int x = 0; x < 8; ++x) ruleV.At(x, y) = x == 0 || x == 7 ? Rgba{70, 50, 30, 255} : Rgba{170, 130, 70, 255};
    }
    for (int x = 0; x < 160; ++x)
        for (int y = 0; y < 8; ++y) ruleH.At(x, y) = y == 0 || y == 7 ? Rgba{70, 50, 30, 255} : Rgba{170, 130, 70, 255};
    add(FIELD_PIC_RULE_V, ruleV, 2, false);
    add(FIELD_PIC_RULE_H, ruleH, 2, false);
    // Digit d at x 8d, the slash the siege markers use at 80.
    Canvas digits(88, 10);
    for (int d = 0; d < 10; ++d) PaintDigit(digits, 8 * d, d, kWhite);
    // Halving y moves the slash one column left every two rows, from column 85 at the top to 81 at
    // the bottom.
    for (int y = 0; y < 10; ++y) digits.At(80 + 5 - y / 2, y) = kWhite;
    add(FIELD_PIC_DIGITS, digits, 2, false);
    add(
        FIELD_PIC_CURSOR,
        [] {
            Canvas c(72, 48);
            HexOutline(c, 0, 0, {250, 240, 120, 255}, 3);
            return c;
        }(),
        kSampleFieldBattlePicturesRgb555, true);
    add(FIELD_PIC_TARGET_HIGHLIGHT, HexPicture({240, 70, 50, 255}, {255, 200, 190, 255}, 110),
        kSampleFieldBattlePicturesRgb555, true);
    {
        Canvas c(72, 48);
        Disc(c, 36, 24, 14, {70, 50, 30, 255});
        // Six spokes 60 degrees apart, squeezed to 12 pixels vertically against 16 across. Only
        // the two horizontal ones reach past the disc of radius 14.
        for (int k = 0; k < 6; ++k)
            Line(c, 36, 24, 36 + 16 * std::cos(k * kPi / 3), 24 + 12 * std::sin(k * kPi / 3), 1.5,
                 {200, 200, 210, 255});
        add(FIELD_PIC_TRAP, c, kSampleFieldBattlePicturesRgb555, true);
    }
    // Status icons 18..27.
    const Rgba icons[10] = {{200, 60, 200, 255},  {60, 200, 220, 255}, {80, 80, 220, 255},  {240, 200, 40, 255},
                            {240, 120, 40, 255},  {230, 60, 60, 255},  {180, 80, 200, 255}, {120, 120, 120, 255},
                            {250, 130, 160, 255}, {100, 90, 60, 255}};
    for (int i = FIELD_STATUS_ICON_FIRST; i <= FIELD_STATUS_ICON_LAST; ++i) {
        // Icons 19 and 20 are the siege's stance sheets (siegemarkerparts).
        if (i == 19 || i == 20) continue;
        Canvas c(16, 16);
        Disc(c, 7.5, 7.5, 7.5, kInk);
        // Colours are looked up by distance from the first icon, so the skipped icons still hold
        // their places in the table. Removing their entries would shift the colours after them.
        Disc(c, 7.5, 7.5, 6, icons[i - FIELD_STATUS_ICON_FIRST]);
        Line(c, 4, 7.5, 11, 7.5, 2, kWhite);
        // Odd icons get a second stroke and show a cross, even ones only a bar.
        if (i % 2) Line(c, 7.5, 4, 7.5, 11, 2, kWhite);
        add(FieldPictureId(i), c, kSampleFieldBattlePicturesRgb555, true);
    }
    // The effect strips of kinds 28..165 and the siege's strips up to the
    // burst 0x20000ABD that kind 166 shows.
    for (uint32_t id = FieldPictureId(FIELD_EFFECT_FIRST); id <= FieldPictureId(FIELD_EFFECT_LAST); ++id) {
        const int kind = static_cast<int>(id - FIELD_PICTURE_BASE);
        // Defaults for a strip that SharedStrip does not list.
        int size = 64, frames = 4;
        // This half-open range holds 112 ids, 7 sets of 16 directions. For example 0x20000A45 is
        // 22 past the start, which gives set 1, direction 6.
        if (id >= 0x20000A2F && id < 0x20000A9F) {
            const uint32_t rel = id - 0x20000A2F;
            add(id, Projectile(static_cast<int>(rel / 16), static_cast<int>(rel % 16)), kFixedPaletteFormat, false);
            continue;
        }
        SharedStrip(id, size, frames);
        add(id, EffectStrip(kind, size, frames), kFixedPaletteFormat, false);
    }
}

// Each picture is built in its own scope and added at once, so blocks can be moved or changed
// without touching the others. The words of the directive are not used.
void PaintFieldOverlays(const std::vector<std::string>&, const AddPicture& add) {
    {
        Canvas c(72, 48);
        Disc(c, 36, 24, 13, {60, 40, 24, 255});
        Line(c, 26, 14, 46, 34, 2, {230, 60, 40, 255});
        Line(c, 46, 14, 26, 34, 2, {230, 60, 40, 255});
        add(FIELD_PIC_TRAP2, c, kSampleFieldBattlePicturesRgb555, true);
    }
    add(
        FIELD_PIC_EXIT,
        [] {
            Canvas c = HexPicture({250, 230, 90, 255}, {250, 250, 200, 255}, 90);
            Line(c, 24, 24, 48, 24, 3, {90, 60, 20, 255});
            Line(c, 40, 16, 48, 24, 3, {90, 60, 20, 255});
            Line(c, 40, 32, 48, 24, 3, {90, 60, 20, 255});
            return c;
        }(),
        kSampleFieldBattlePicturesRgb555, true);
    add(FIELD_PIC_DIM, HexPicture({0, 0, 0, 255}, {0, 0, 0, 255}, 255), kSampleFieldBattlePicturesRgb555, true);
    for (int snow = 0; snow < 2; ++snow) {
        Canvas c(100, 100);
        // Rain and snow start from different fixed seeds, so their patterns differ from each other
        // but come out the same on every run.
        uint32_t s = 77u + snow;
        for (int k = 0; k < 40; ++k) {
            // Unsigned arithmetic wraps at 32 bits by definition, which this generator needs. The
            // positions are taken from bits 8 and up, because the lowest bits of such a sequence
            // repeat after very few steps.
            s = s * 1664525u + 1013904223u;
            const double x = (s >> 8) % 100, y = (s >> 16) % 100;
            // A streak runs 3 pixels left and 9 down and is cut off at the tile's edge; it does
            // not continue on the opposite side.
            if (snow) Disc(c, x, y, 1.5, kWhite);
            else Line(c, x, y, x - 3, y + 9, 1, {200, 210, 240, 200});
        }
        add(snow ? FIELD_PIC_SNOW : FIELD_PIC_RAIN, c, kSampleFieldBattlePicturesRgb555, true);
    }
    {
        Canvas c(48 * 6, 48);
        for (int d = 0; d < 6; ++d) {
            Disc(c, d * 48 + 23.5, 23.5, 22, {40, 36, 30, 255});
            Disc(c, d * 48 + 23.5, 23.5, 20, {210, 196, 160, 255});
            // Dial 0 points straight up and each next one is turned 60 degrees clockwise. The
            // needle reaches 16 pixels ahead of the centre and 14 behind it.
            const double a = -kPi / 2 + d * kPi / 3;
            Line(c, d * 48 + 23.5 - std::cos(a) * 14, 23.5 - std::sin(a) * 14, d * 48 + 23.5 + std::cos(a) * 16,
                 23.5 + std::sin(a) * 16, 3, {160, 40, 30, 255});
        }
        add(FIELD_PIC_WIND, c, kSampleFieldBattlePicturesRgb555, true);
    }
    {
        Canvas c(128, 32);
        // Four cells of 32 pixels, with the drawings centred at x 16, 48, 80 and 112. The third
        // disc is smaller and higher to leave room for the strokes beneath it.
        Disc(c, 16, 16, 10, {250, 200, 40, 255});
        Disc(c, 48, 16, 10, {200, 200, 210, 255});
        Disc(c, 80, 12, 9, {150, 150, 170, 255});
        for (int k = 0; k < 4; ++k) Line(c, 74 + k * 4, 22, 72 + k * 4, 29, 1.5, {80, 120, 230, 255});
        Disc(c, 112, 16, 9, {240, 240, 250, 255});
        add(FIELD_PIC_WEATHER, c, kSampleFieldBattlePicturesRgb555, true);
    }
    {
        Canvas c(800, 40);
        PaintTexture(c, "wood", {110, 80, 52, 255}, 5, 40);
        Fill(c, 0, 38, 800, 2, {40, 28, 18, 255});
        add(FIELD_PIC_HEADER, c, kSampleFieldBattlePicturesRgb555, false);
    }
    {
        Canvas c(232, 212);
        PaintTexture(c, "paper", {226, 210, 172, 255}, 9, 200);
        // Three nested one-pixel rings, ring i inset by i on all sides, make the frame. They
        // follow the texture so that they end up on top of it.
        for (int i = 0; i < 3; ++i) {
            Fill(c, i, i, 232 - 2 * i, 1, {90, 60, 30, 255});
            Fill(c, i, 211 - i, 232 - 2 * i, 1, {90, 60, 30, 255});
            Fill(c, i, i, 1, 212 - 2 * i, {90, 60, 30, 255});
            Fill(c, 231 - i, i, 1, 212 - 2 * i, {90, 60, 30, 255});
        }
        add(FIELD_PIC_PANEL, c, kSampleFieldBattlePicturesRgb555, false);
    }
    {
        Canvas c(72, 72);
        Fill(c, 8, 20, 56, 48, {110, 100, 92, 255});
        Fill(c, 26, 40, 20, 28, {60, 40, 24, 255});
        // Four blocks 8 pixels wide with gaps of 8 stand directly on the wall, whose top is row
        // 20.
        for (int k = 0; k < 4; ++k) Fill(c, 8 + k * 16, 12, 8, 8, {110, 100, 92, 255});
        Fill(c, 4, 4, 64, 6, {140, 60, 40, 255});
        add(FIELD_PIC_GATE, c, kSampleFieldBattlePicturesRgb555, true);
    }
    // The hex tiles, index maps over a grey palette (index 255 transparent):
    // the grid, a lighter grid, the selection rim and a dotted rim.
    const int rims[4] = {40, 90, 230, 140};
    for (int t = 0; t < 4; ++t) {
        Canvas c(72, 48);
        // In these tiles the red channel carries the palette index, so the canvas has to start at
        // 255, the transparent index, and not at zero.
        for (auto& p : c.px) p = Rgba{255, 255, 255, 255};
        const Rgba rim{static_cast<uint8_t>(rims[t]), 0, 0, 255};
        HexOutline(c, 0, 0, rim, t == 2 ? 2.5 : 1);
        // Clears two of every four pixels along the diagonals, which breaks the rim into dots. The
        // exact comparison with the rim value works because Disc writes colours unmixed.
        if (t == 3)
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 72; ++x)
                    if (c.At(x, y).r == rims[t] && (x + y) % 4 >= 2) c.At(x, y) = Rgba{255, 255, 255, 255};
        add(FIELD_PIC_HEX_FIRST + static_cast<uint32_t>(t), c, kIndexedFormat, false);
    }
    // After the hex tiles: the empty portrait and the move and obstacle
    // pictures.
    Canvas empty(96, 120);
    Fill(empty, 0, 0, 96, 120, {90, 86, 80, 255});
    Fill(empty, 3, 3, 90, 114, {130, 126, 118, 255});
    Disc(empty, 48, 46, 20, {100, 96, 90, 255});
    // The shoulders widen by 0.7 pixel a side per row, from 5.6 either side of the centre at row
    // 70 to 37.8 at row 116, the last row inside the border.
    for (int y = 70; y < 117; ++y) Line(empty, 48 - (y - 62) * 0.7, y, 48 + (y - 62) * 0.7, y, 1, {100, 96, 90, 255});
    add(FIELD_PIC_PORTRAIT_EMPTY, empty, kSampleFieldBattlePicturesRgb555, false);
    add(FIELD_PIC_MOVE_HIGHLIGHT, HexPicture({80, 160, 250, 255}, {200, 230, 255, 255}, 110),
        kSampleFieldBattlePicturesRgb555, true);
    {
        Canvas c(72, 48);
        for (int k = 0; k < 5; ++k) {
            Line(c, 14 + k * 11, 40, 18 + k * 11, 10, 3, {120, 84, 44, 255});
            Disc(c, 18 + k * 11, 9, 2, {90, 60, 30, 255});
        }
        // The rail comes last so that it crosses in front of the five leaning stakes.
        Line(c, 10, 24, 62, 20, 2, {100, 70, 40, 255});
        add(FIELD_PIC_OBSTACLE, c, kSampleFieldBattlePicturesRgb555, true);
    }
}

// The background of a layout: each pixel takes the terrain of the hex whose
// centre is nearest, with a little texture; the margin around the map is
// dark ground.
void PaintFieldBacks(const std::vector<std::string>&, const AddPicture& add) {
    for (int layout = 0; layout < 10; ++layout) {
        FieldMapAttrRecord record;
        // A grid that cannot be read stops the directive with an exception; backgrounds of earlier
        // layouts have already been passed to `add` by then.
        if (!ReadFieldLayoutGrid(ManifestSourceDir() + "/fieldmaps", layout, record))
            throw std::runtime_error("fieldbacks: layout grid missing");
        for (int row = 0; row < FIELD_BACK_TILES; ++row)
            for (int col = 0; col < FIELD_BACK_TILES; ++col) {
                Canvas c(FIELD_BACK_TILE, FIELD_BACK_TILE);
                for (int y = 0; y < FIELD_BACK_TILE; ++y)
                    for (int x = 0; x < FIELD_BACK_TILE; ++x) {
                        // All that follows works in coordinates of the whole map, not of the tile,
                        // so hexes and texture run on across tile borders.
                        const int px = col * FIELD_BACK_TILE + x, py = row * FIELD_BACK_TILE + y;
                        // Column centres are 48 pixels apart, starting at 104. For px 200, py 130
                        // this gives column 2; there row 1 has its centre at y 140, and that hex
                        // wins with a distance of 100.
                        const int gx = static_cast<int>(std::lround((px - 104) / 48.0));
                        int best = -1, bx = 0, by = 0;
                        for (int hx = gx - 1; hx <= gx + 1; ++hx) {
                            // Odd columns sit half a hex lower. The bit test also gives 1 for
                            // column -1, where the remainder operator would give -1 and move the
                            // column the wrong way.
                            const double cy0 = 92 + 24 * (hx & 1);
                            const int gy = static_cast<int>(std::lround((py - cy0) / 48.0));
                            // Rounding alone can pick the wrong hex near a slanted border, so the
                            // rows next to it are tried in each of the three columns.
                            for (int hy = gy - 1; hy <= gy + 1; ++hy) {
                                const double dx = px - (104 + 48.0 * hx), dy = py - (cy0 + 48.0 * hy);
                                const int d = static_cast<int>(dx * dx * 0.56 + dy * dy);
                                // A negative best means that nothing has been tried yet. The
                                // strict comparison leaves a tie with the candidate met first, the
                                // one with the lower column, then the lower row.
                                if (best < 0 || d < best) best = d, bx = hx, by = hy;
                            }
                        }
                        const double n = Noise(px, py, 31u + static_cast<uint32_t>(layout), 0, 3);
                        Rgba colour{46, 40, 32, 255};
                        // The search is not limited to the 30 x 30 grid. A margin pixel may
                        // therefore find a hex outside it and keep the dark ground; clamping the
                        // search would smear the edge terrain outwards. The test also guards the
                        // grid lookup.
                        if (bx >= 0 && bx < 30 && by >= 0 && by < 30)
                            colour = kTerrain[FieldCellTerrain(record, bx, by)];
                        c.At(x, y) = Shade(colour, 0.85 + 0.3 * n);
                    }
                add(FieldBackgroundTileId(layout, row, col), c, kFixedPaletteFormat, false);
            }
    }
}

// These objects exist for their constructors, which tie a manifest word to its painter. The quoted
// word is what a manifest has to use, so renaming it breaks manifests that name it.
RegisterDirective fieldPictures("fieldpictures", PaintFieldPictures);
RegisterDirective fieldOverlays("fieldoverlays", PaintFieldOverlays);
RegisterDirective fieldBacks("fieldbacks", PaintFieldBacks);

}  // namespace
}  // namespace kit
