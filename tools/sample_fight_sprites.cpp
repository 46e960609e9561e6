// The melee fight's pictures besides the grounds, three manifest lines:
//   fightpanels    the overlay palette (0x04000012), the three ground rings
//                  (0x04000013..15, five 40 x 40 frames), the status panels'
//                  plates, frames, bars, points and marker cells
//                  (0x04000016..1E, 1F..23, 2C, 2D) and the banners of the
//                  introduction and the result (0x04000024..2B)
//   fightfigures   every figure the figure rule gives (0x4001000 + 88 f +
//                  pose x 8 + direction): one row of 160 x 160 cells a sheet,
//                  the body, the weapon and the pose's step drawn from
//                  numbers, standing on the pose's anchor
//   fighteffects   the 36 effect animations (0x4003000 + offset; the
//                  directional ones in 16 directions) and the twelve
//                  technique backdrops (0x400306F + n, 800 x 600)
// All 8-bit with index 0 transparent.
#include "melee/fighter_poses.h"
#include "melee/fighter_setup.h"
#include "tools/archive_writer.h"
#include "tools/sample_pictures.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace kit {
namespace {

// Draws the fight's panels, figure sheets and effect sheets from numbers and passes each canvas to
// add under its picture number. The painters for figures and effects loop over tables, open a Pen
// on each cell of a sheet and let the drawing routines work in cell coordinates. A figure starts
// from its pose's swing, which gives the hand position and aim passed on to the weapon; an effect
// starts from its row in the shape table. Later strokes cover earlier ones, so call order is depth
// order. Tables read by the same index must keep their rows in step.
constexpr double kSampleFightSpritesPi = 3.14159265358979;
constexpr int kCell = 160;

// ------------------------------------------------------------ drawing kit

// Drawing into one cell of a sheet: every pixel outside the cell is left.
struct Pen {
    Canvas& c;
    int x0, y0, w, h;

    // Negative coordinates are rejected while still signed, before the cast to unsigned could turn
    // them into huge ones. A weapon or ring that reaches past the cell is cut here instead of
    // marking the neighbouring frame.
    void Dot(int x, int y, Rgba col) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        c.At(static_cast<uint32_t>(x0 + x), static_cast<uint32_t>(y0 + y)) = col;
    }
    // Tests each pixel of the bounding box against the ellipse equation; the box is one pixel
    // wider on each side because int() truncates. A radius of zero or less draws nothing, which
    // also keeps the divisions below defined.
    void Ellipse(double cx, double cy, double rx, double ry, Rgba col) {
        if (rx <= 0 || ry <= 0) return;
        for (int y = int(cy - ry) - 1; y <= int(cy + ry) + 1; ++y)
            for (int x = int(cx - rx) - 1; x <= int(cx + rx) + 1; ++x) {
                const double dx = (x - cx) / rx, dy = (y - cy) / ry;
                if (dx * dx + dy * dy <= 1.0) Dot(x, y, col);
            }
    }
    void Disc(double cx, double cy, double r, Rgba col) { Ellipse(cx, cy, r, r, col); }
    // d is 1 on the ellipse itself. Its deviation is turned into pixels with the shorter radius,
    // so width holds along the short axis only: radii 48 and 18 with width 4 give about 4 pixels
    // at top and bottom but some 10 at the sides. Both radii must be above zero.
    void Ring(double cx, double cy, double rx, double ry, double width, Rgba col) {
        for (int y = int(cy - ry - width) - 1; y <= int(cy + ry + width) + 1; ++y)
            for (int x = int(cx - rx - width) - 1; x <= int(cx + rx + width) + 1; ++x) {
                const double dx = (x - cx) / rx, dy = (y - cy) / ry;
                const double d = std::sqrt(dx * dx + dy * dy);
                if (std::fabs(d - 1.0) * std::min(rx, ry) <= width / 2) Dot(x, y, col);
            }
    }
    // Stamps discs about half a pixel apart, which gives round ends that reach width / 2 past both
    // points. At least one step is taken, so a line of zero length divides by 1 and leaves a dot.
    void Line(double ax, double ay, double bx, double by, double width, Rgba col) {
        const double len = std::hypot(bx - ax, by - ay);
        const int steps = std::max(1, int(len * 2));
        for (int i = 0; i <= steps; ++i) {
            const double t = double(i) / steps;
            Disc(ax + (bx - ax) * t, ay + (by - ay) * t, width / 2, col);
        }
    }
};

// Colours with few levels, so that an 8-bit picture keeps them all.
Rgba Level(double r, double g, double b) {
    // Each channel is clamped and rounded to a multiple of 17, leaving 16 possible values: 100 /
    // 17 is 5.88, rounds to 6 and becomes 102. Alpha comes out as 255 whatever was blended.
    auto q = [](double v) { return Clamp8(std::round(std::clamp(v, 0.0, 255.0) / 17.0) * 17.0); };
    return Rgba{q(r), q(g), q(b), 255};
}
// t = 0 gives a and t = 1 gives b, each after rounding by Level, so even an end colour can shift
// slightly, such as 200 to 204. A t outside 0..1 extrapolates and is then clamped.
Rgba SampleFightSpritesMix(Rgba a, Rgba b, double t) {
    return Level(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t);
}

// ----------------------------------------------------------------- figures

struct SampleFightSpritesFigureLook {
    Rgba robe, trim, hair, skin;
    double scale;  // 1 ordinary; larger for the heavy kinds
};

// By figure kind 0..14: protagonist, officers, townsfolk, bandits, monks...
const SampleFightSpritesFigureLook kSampleFightSpritesLooks[15] = {
    {{60, 90, 160, 255}, {220, 200, 120, 255}, {30, 24, 20, 255}, {232, 196, 160, 255}, 1.0},
    {{150, 40, 40, 255}, {230, 190, 90, 255}, {30, 24, 20, 255}, {228, 190, 152, 255}, 1.05},
    {{110, 100, 80, 255}, {170, 150, 110, 255}, {40, 30, 24, 255}, {220, 180, 140, 255}, 1.0},
    {{70, 60, 50, 255}, {150, 60, 40, 255}, {20, 20, 20, 255}, {200, 160, 120, 255}, 1.1},
    {{200, 130, 40, 255}, {120, 60, 20, 255}, {220, 200, 170, 255}, {236, 200, 164, 255}, 1.0},
    {{40, 110, 90, 255}, {200, 220, 200, 255}, {30, 24, 20, 255}, {230, 194, 158, 255}, 1.0},
    {{90, 50, 120, 255}, {220, 180, 230, 255}, {24, 20, 30, 255}, {236, 204, 172, 255}, 0.95},
    {{200, 200, 210, 255}, {90, 110, 150, 255}, {160, 160, 170, 255}, {230, 196, 160, 255}, 1.0},
    {{40, 40, 50, 255}, {180, 40, 40, 255}, {10, 10, 10, 255}, {210, 170, 130, 255}, 1.0},
    {{130, 150, 60, 255}, {230, 220, 130, 255}, {50, 36, 24, 255}, {228, 190, 150, 255}, 1.0},
    {{210, 90, 120, 255}, {250, 220, 150, 255}, {20, 16, 16, 255}, {240, 210, 180, 255}, 0.92},
    {{80, 80, 80, 255}, {200, 170, 60, 255}, {60, 40, 30, 255}, {220, 180, 140, 255}, 1.15},
    {{30, 60, 110, 255}, {230, 230, 240, 255}, {24, 24, 30, 255}, {230, 196, 160, 255}, 1.02},
    {{120, 30, 30, 255}, {40, 40, 40, 255}, {20, 20, 20, 255}, {210, 170, 130, 255}, 1.08},
    {{180, 170, 140, 255}, {100, 70, 40, 255}, {90, 80, 70, 255}, {226, 190, 154, 255}, 1.0},
};

// The swing of the weapon arm at a pose's cell: the angle off the facing
// (degrees, positive to the figure's right), how high the hand is raised
// (0 at the hip, 1 above the head) and the reach of the arm (0..1).
struct Swing {
    double angle, raise, reach;
};

Swing SwingOf(int pose, int cell, int cells) {
    // Progress from 0 in the first cell to 1 in the last. A single-cell sheet stays at 0, which
    // avoids dividing by zero.
    const double t = cells > 1 ? double(cell) / (cells - 1) : 0.0;
    switch (pose) {
    case POSE_READY: return {-30.0 + 6 * cell, 0.35 + 0.04 * cell, 0.6};
    // One sine cycle over five cells, the same phase that DrawFighter uses for the stride, so arm
    // and legs swing together.
    case POSE_WALK: return {-30 + 10 * std::sin(cell * 2 * kSampleFightSpritesPi / 5), 0.3, 0.55};
    // Sweeps from 100 degrees on the left to 50 on the right while the hand drops from 0.9 to 0.3.
    // With four cells the second has t = 1/3, angle -50 and raise 0.7.
    case POSE_STRIKE: return {-100 + 150 * t, 0.9 - 0.6 * t, 0.6 + 0.4 * t};
    case POSE_HEAVY_STRIKE: return {-140 + 200 * t, 1.1 - 0.9 * t, 0.7 + 0.3 * t};
    case POSE_GUARD: return {-5, 0.7, 0.5};
    case POSE_HURT: return {-90 - 30 * t, 0.2, 0.4};
    // A full turn; the raise peaks at 1.0 halfway and is back at 0.6 at the end, so the last cell
    // matches the first.
    case POSE_SPECIAL: return {-180 + 360 * t, 0.6 + 0.4 * std::sin(t * kSampleFightSpritesPi), 0.9};
    case POSE_DOWN: return {-60, 0.0, 0.5};
    case POSE_VICTORY: return {-20 + 20 * t, 0.5 + 0.7 * t, 0.6};
    case POSE_CAST: return {0, 0.9 + 0.2 * t, 0.3};
    case POSE_CALL: return {-60, 0.8, 0.3};
    default: return {0, 0.3, 0.5};
    }
}

// (hx, hy) is the hand and (dx, dy) the aim. (-dy, dx) is the aim turned by a right angle, used
// for the guards, the crossbow's arms and the bow. An aim shorter than 1 foreshortens the weapon,
// as the fallen pose does.
void DrawWeapon(Pen& p, int kind, double hx, double hy, double dx, double dy, double s) {
    const Rgba steel{214, 220, 230, 255}, dark{110, 116, 126, 255}, wood{120, 80, 40, 255};
    auto along = [&](double l, double& x, double& y) {
        x = hx + dx * l * s;
        y = hy + dy * l * s;
    };
    double ex, ey, tx, ty;
    switch (kind) {
    case 0:  // sword
        along(42, ex, ey);
        p.Line(hx, hy, ex, ey, 3, steel);
        p.Line(hx - dy * 5, hy + dx * 5, hx + dy * 5, hy - dx * 5, 3, Rgba{200, 170, 60, 255});
        break;
    case 1:  // spear
        along(-20, tx, ty);
        along(62, ex, ey);
        p.Line(tx, ty, ex, ey, 3, wood);
        along(74, tx, ty);
        p.Line(ex, ey, tx, ty, 4, steel);
        p.Disc(ex, ey, 3, Rgba{200, 40, 40, 255});
        break;
    case 2:  // throwing knives
        along(16, ex, ey);
        p.Line(hx, hy, ex, ey, 3, steel);
        p.Line(hx - dy * 6, hy + dx * 6, ex - dy * 6, ey + dx * 6, 2, dark);
        break;
    case 3:  // great sword
        along(58, ex, ey);
        p.Line(hx, hy, ex, ey, 6, steel);
        p.Line(hx, hy, ex, ey, 2, dark);
        p.Line(hx - dy * 7, hy + dx * 7, hx + dy * 7, hy - dx * 7, 4, Rgba{180, 140, 50, 255});
        break;
    case 4:  // crossbow
        along(26, ex, ey);
        p.Line(hx, hy, ex, ey, 4, wood);
        p.Line(ex - dy * 12, ey + dx * 12, ex + dy * 12, ey - dx * 12, 3, dark);
        break;
    case 5:  // bow: an arc across the aim and its string
        // a runs from -1 to 1 across the bow. The forward offset 14 - 8 * a * a is 14 at the grip
        // and 6 at the tips, where the string runs at scale 1; the sideways offset reaches 24 each
        // way.
        for (int i = -10; i <= 10; ++i) {
            const double a = i / 10.0;
            const double bx = hx + dx * (14 - 8 * a * a) * s - dy * 24 * a * s;
            const double by = hy + dy * (14 - 8 * a * a) * s + dx * 24 * a * s;
            p.Disc(bx, by, 1.6, wood);
        }
        p.Line(hx - dy * 24 * s + dx * 6, hy + dx * 24 * s + dy * 6, hx + dy * 24 * s + dx * 6,
               hy - dx * 24 * s + dy * 6, 1, Rgba{240, 240, 230, 255});
        break;
    default: p.Disc(hx, hy, 4, Rgba{220, 180, 140, 255}); break;
    }
}

// One fighter in one cell: the foot point at the anchor.
void DrawFighter(Pen& p, const SampleFightSpritesFigureLook& look, int weapon, int pose, int cell, int cells,
                 int direction, CPoint anchor) {
    const double s = look.scale;
    // Directions step by 45 degrees with y growing downward: 0 faces right, 2 toward the viewer, 4
    // left and 6 away.
    const double fa = direction * 45.0 * kSampleFightSpritesPi / 180.0;
    const double fx = std::cos(fa), fy = std::sin(fa);
    const double ax = anchor.x, ay = anchor.y;
    p.Ellipse(ax, ay, 20 * s, 7 * s, Rgba{34, 34, 34, 255});  // shadow
    const Swing sw = SwingOf(pose, cell, cells);
    if (pose == POSE_DOWN) {
        // Falling over backwards: lying flat by the last cell.
        const double lie = std::min(1.0, cell / 2.0);
        const double bx = -fx, by = -fy * 0.5;
        // The upper end of the body slides from standing height to the ground as lie goes 0, 0.5,
        // 1. At scale 1, facing right, it is at (ax, ay - 66), then (ax - 20, ay - 36), then (ax -
        // 40, ay - 6).
        const double hx = ax + bx * 40 * s * lie, hy = ay - 60 * s * (1 - lie) + by * 40 * s * lie - 6;
        p.Line(ax, ay - 4, hx, hy, 20 * s, look.robe);
        p.Line(ax, ay - 4, (ax + hx) / 2, (ay + hy) / 2, 6, look.trim);
        p.Disc(hx + bx * 10 * s, hy + by * 10 * s - 4 * (1 - lie), 9 * s, look.skin);
        p.Ellipse(hx + bx * 13 * s, hy + by * 13 * s - 6 * (1 - lie), 9 * s, 6 * s, look.hair);
        DrawWeapon(p, weapon, ax + fx * 18, ay + 2, fx, fy * 0.5, s);
        return;
    }
    // Lean shifts the shoulders in full and the hips by 0.3 of it, along fx only, so a figure
    // facing straight toward or away from the viewer does not lean.
    const double lean = pose == POSE_HURT ? -8.0 : pose == POSE_STRIKE || pose == POSE_HEAVY_STRIKE ? 6.0 : 0.0;
    const double hipX = ax + fx * lean * 0.3, hipY = ay - 36 * s;
    const double shX = ax + fx * lean, shY = ay - 64 * s;
    // Legs: a stride while walking, a stance otherwise.
    const double stride = pose == POSE_WALK    ? 9 * std::sin(cell * 2 * kSampleFightSpritesPi / 5)
                          : pose == POSE_GUARD ? 6
                                               : 3;
    const double side = 6 * s;
    p.Line(hipX - fy * side * 0.6 - 2, hipY, ax + fx * stride - 6 * s, ay - 2, 7 * s, Shade(look.robe, 0.6));
    p.Line(hipX + fy * side * 0.6 + 2, hipY, ax - fx * stride + 6 * s, ay - 2, 7 * s, Shade(look.robe, 0.6));
    // The far arm stays behind the body when the figure looks away.
    const double wa = fa + sw.angle * kSampleFightSpritesPi / 180.0;
    // The aim is halved in y for the slanted view of the ground, then lifted by the raise. Facing
    // right, a strike starts at -100 degrees and raise 0.9, giving (-0.17, -1.21), nearly straight
    // up, and ends at 50 degrees and 0.3, giving (0.64, 0.14), forward.
    const double dx = std::cos(wa), dy = std::sin(wa) * 0.5 - sw.raise * 0.8;
    const double norm = std::hypot(dx, dy);
    // The hand sits up to 24 pixels from the shoulder at scale 1, by reach, plus a small shift
    // along dx. Dividing by norm keeps the raise from stretching the arm.
    const double hx = shX + dx / norm * 24 * s * sw.reach + dx * 4, hy = shY + 6 + dy / norm * 24 * s * sw.reach;
    // True for directions 5, 6 and 7. The arm and weapon are then drawn before the torso so that
    // it covers them; otherwise they follow the head and a hand is added.
    const bool behind = fy < -0.3;
    if (behind) {
        p.Line(shX, shY + 4, hx, hy, 6 * s, look.robe);
        DrawWeapon(p, weapon, hx, hy, dx / norm, dy / norm, s);
    }
    p.Ellipse((hipX + shX) / 2, (hipY + shY) / 2 + 2, 13 * s, 19 * s, look.robe);
    p.Line(hipX - 11 * s, hipY - 4, hipX + 11 * s, hipY - 4, 4, look.trim);
    p.Line(shX - 9 * s, shY + 2, (hipX + shX) / 2 + 3, (hipY + shY) / 2, 3, look.trim);
    // Head: hair on the back, the face toward the facing.
    const double headX = shX + fx * 2, headY = shY - 12 * s;
    p.Disc(headX, headY, 10 * s, look.skin);
    if (fy < -0.3) p.Disc(headX, headY, 10 * s, look.hair);
    else p.Ellipse(headX - fx * 4, headY - 5 * s, 10 * s, 6 * s, look.hair);
    p.Disc(headX, headY - 12 * s, 4 * s, look.hair);
    if (fy > -0.3) {
        p.Dot(int(headX + fx * 5 - 2), int(headY), Rgba{20, 20, 20, 255});
        p.Dot(int(headX + fx * 5 + 2), int(headY), Rgba{20, 20, 20, 255});
    }
    if (!behind) {
        p.Line(shX, shY + 4, hx, hy, 6 * s, look.robe);
        p.Disc(hx, hy, 3.5 * s, look.skin);
        DrawWeapon(p, weapon, hx, hy, dx / norm, dy / norm, s);
    }
    if (pose == POSE_CAST) {
        p.Ring(headX, headY - 24, 10 + 4 * cell, 6 + 2 * cell, 3, Rgba{250, 230, 140, 255});
    } else if (pose == POSE_CALL) {
        // The free arm goes up to the face, and each cell adds one more ring: cell 0 has one of
        // radius 4, cell 2 has three out to 12.
        p.Line(shX, shY + 2, headX + fx * 10, headY + 4, 5 * s, look.robe);
        for (int i = 1; i <= cell + 1; ++i)
            p.Ring(headX + fx * 14, headY, 4.0 * i, 4.0 * i, 1.5, Rgba{250, 250, 250, 255});
    } else if (pose == POSE_HURT && cell > 0) {
        p.Disc(headX + fx * 12, headY - 6, 3, Rgba{220, 30, 30, 255});
    }
}

// Steps may show the same cell more than once, so the width comes from the highest cell used and
// not from the step count: steps showing cells 0, 1, 1, 2 would need 3 cells. Starting at 1 keeps
// the canvas from having no width.
int SheetCells(int pose, int weapon) {
    int cells = 1;
    for (int step = 0; step < PoseFrameCount(pose, weapon); ++step)
        cells = std::max(cells, PoseSheetCell(pose, weapon, step) + 1);
    return cells;
}

void PaintFigures(const std::vector<std::string>&, const AddPicture& add) {
    // Each figure's kind (for its look) and weapon, from the figure rule.
    int kindOf[64], weaponOf[64];
    std::fill(kindOf, kindOf + 64, -1);
    for (int k = 0; k < 15; ++k)
        for (int w = 0; w < 6; ++w) {
            const int f = FighterFigureOf(k, w);
            // When several pairs give the same figure, the first to arrive keeps it. The lowest
            // kind, then the lowest weapon, thus decides how it is drawn, and changing the loop
            // order could change pictures.
            if (f < 63 && kindOf[f] < 0) kindOf[f] = k, weaponOf[f] = w;
        }
    for (int f = 0; f < 63; ++f) {
        if (kindOf[f] < 0) continue;
        const SampleFightSpritesFigureLook& look = kSampleFightSpritesLooks[kindOf[f]];
        const int weapon = weaponOf[f];
        for (int pose = 0; pose < POSE_COUNT; ++pose) {
            const int cells = SheetCells(pose, weapon);
            for (int d = 0; d < 8; ++d) {
                Canvas c(static_cast<uint32_t>(kCell * cells), kCell);
                for (int cell = 0; cell < cells; ++cell) {
                    Pen p{c, cell * kCell, 0, kCell, kCell};
                    // The anchor of step 0 is used for all cells of the sheet, so the feet keep
                    // one spot within the cell while the pose plays.
                    DrawFighter(p, look, weapon, pose, cell, cells, d, FighterAnchor(pose, weapon, 0, d));
                }
                add(FighterFigureImage(f, pose, d), c, kFixedPaletteFormat, false);
            }
        }
    }
}

// ----------------------------------------------------------------- effects

struct EffectShape {
    // Added to 0x4003000 for the picture number. A directional effect takes 16 numbers from here
    // on, for example 0x11..0x20, and the next row starts at 0x21.
    uint32_t offset;
    // The frames lie side by side, each w x h. ay is the foot point's row in the cell and can lie
    // below it: the icon at 0x6B has ay 80 in a cell 32 high.
    int frames, ax, ay, w, h;
    int look;  // what is drawn
};

enum SampleFightSpritesLook {
    HIT,
    BIND,
    ICON_POISON,
    ICON_LURE,
    ICON_TARGET,
    ICON_STUN,
    GLOW,
    VANISH,
    AURA,
    RECOVER,
    ACTIVATE,
    BLESS,
    EVADE,
    STAMPEDE,
    KNIFE,
    ORB,
    BOLT,
    ARROW,
    WHIRL,
    PARRY,
    CALLING,
    CONVERT,
    LURE,
    AFFLICT,
    STUN,
};

// The row number is the animation number that TintOf and kDirectional go by, and it can differ
// from the offset: row 8 has offset 3. Inserting or moving a row means changing both of those too.
const EffectShape kShapes[36] = {
    {0, 6, 40, 80, 80, 80, HIT},
    {1, 6, 60, 100, 120, 120, HIT},
    {2, 6, 100, 140, 200, 200, HIT},
    {0x6a, 1, 80, 100, 160, 160, BIND},
    {0x6b, 5, 28, 80, 56, 32, ICON_POISON},
    {0x6c, 5, 28, 80, 56, 32, ICON_LURE},
    {0x6d, 5, 24, 80, 48, 32, ICON_TARGET},
    {0x6e, 5, 20, 16, 40, 32, ICON_STUN},
    {3, 8, 80, 120, 160, 160, GLOW},
    {4, 10, 100, 140, 200, 200, VANISH},
    {5, 6, 80, 80, 160, 160, AURA},
    {6, 10, 80, 140, 160, 160, RECOVER},
    {7, 6, 80, 120, 160, 160, ACTIVATE},
    {8, 6, 80, 100, 160, 160, ACTIVATE},
    {9, 9, 80, 180, 160, 240, ACTIVATE},
    {0xa, 6, 80, 120, 160, 160, AURA},
    {0xb, 6, 80, 100, 160, 160, BLESS},
    {0xc, 6, 80, 100, 160, 160, BLESS},
    {0xd, 6, 80, 100, 160, 160, BLESS},
    {0xe, 6, 80, 100, 160, 160, BLESS},
    {0xf, 10, 80, 80, 160, 160, EVADE},
    {0x10, 6, 80, 100, 160, 160, STAMPEDE},
    {0x11, 3, 80, 120, 160, 160, KNIFE},
    {0x21, 3, 80, 120, 160, 160, ORB},
    {0x31, 8, 80, 80, 160, 160, BOLT},
    {0x32, 8, 80, 80, 160, 160, ORB},
    {0x33, 3, 80, 120, 160, 160, ARROW},
    {0x43, 3, 80, 120, 160, 160, ARROW},
    {0x53, 3, 80, 120, 160, 160, ORB},
    {0x63, 8, 100, 100, 200, 200, WHIRL},
    {0x64, 3, 40, 40, 80, 80, PARRY},
    {0x65, 10, 80, 100, 160, 160, CALLING},
    {0x66, 10, 80, 120, 160, 160, CONVERT},
    {0x67, 8, 80, 180, 160, 160, LURE},
    {0x68, 8, 80, 140, 160, 160, AFFLICT},
    {0x69, 8, 80, 120, 160, 160, STUN},
};

const bool kDirectional[36] = {false, false, false, false, false, false, false, false, false, false, false, false,
                               false, false, false, false, false, false, false, false, false, false, true,  true,
                               false, false, true,  true,  true,  false, false, false, false, false, false, false};

// The colours of the blessings, activations and auras by animation.
Rgba TintOf(int anim) {
    switch (anim) {
    case 12: return {140, 200, 255, 255};
    case 13: return {255, 210, 110, 255};
    case 14: return {255, 120, 90, 255};
    case 16: return {255, 90, 60, 255};
    case 17: return {90, 150, 255, 255};
    case 18: return {250, 240, 110, 255};
    case 19: return {110, 255, 150, 255};
    case 15: return {200, 160, 255, 255};
    case 23:
    case 25: return {150, 220, 255, 255};
    case 28: return {255, 160, 220, 255};
    default: return {255, 240, 200, 255};
    }
}

void DrawEffect(Pen& p, int anim, const EffectShape& e, int frame, int dir) {
    const double t = e.frames > 1 ? double(frame) / (e.frames - 1) : 0.0;
    const double cx = e.w / 2.0;
    // Most effects sit on the body, about 45 pixels above the foot point.
    const double by = std::max(8.0, e.ay - 45.0);
    const Rgba tint = TintOf(anim);
    // Sixteen directions, 22.5 degrees apart: 0 points right and 4 down. Effects without
    // directions are drawn with 0, so an orb among them has its tail to the left.
    const double a = dir * 22.5 * kSampleFightSpritesPi / 180.0;
    const double dx = std::cos(a), dy = std::sin(a) * 0.6;
    switch (e.look) {
    case HIT: {
        // The burst grows from 0.2 to 1 of 0.42 of the cell width, about 7 to 34 pixels in the
        // 80-pixel cell, while its rays thin from 5 to 1 and the white core shrinks.
        const double r = (0.2 + 0.8 * t) * e.w * 0.42;
        const double cy = e.ay - e.h * 0.45;
        for (int i = 0; i < 10; ++i) {
            const double ra = i * 2 * kSampleFightSpritesPi / 10 + t;
            p.Line(cx, cy, cx + std::cos(ra) * r, cy + std::sin(ra) * r, 4 * (1 - t) + 1,
                   SampleFightSpritesMix(tint, {255, 200, 60, 255}, t));
        }
        p.Disc(cx, cy, r * 0.35 * (1 - t) + 2, Rgba{255, 255, 255, 255});
        break;
    }
    case BIND:
        p.Ring(cx, e.ay - 6, 48, 18, 4, Rgba{200, 80, 220, 255});
        p.Ring(cx, e.ay - 6, 30, 11, 3, Rgba{240, 160, 250, 255});
        break;
    case ICON_POISON:
        p.Ellipse(e.w / 2.0, 14 - frame % 2, 8, 10, Rgba{80, 200, 60, 255});
        p.Disc(e.w / 2.0 - 3, 11 - frame % 2, 2, Rgba{220, 255, 200, 255});
        break;
    case ICON_LURE:
        p.Ring(e.w / 2.0, 16, 10 + frame % 3, 8 + frame % 3, 2.5, Rgba{250, 120, 200, 255});
        p.Disc(e.w / 2.0, 16, 3, Rgba{250, 200, 230, 255});
        break;
    case ICON_TARGET:
        p.Line(e.w / 2.0 - 12, 16, e.w / 2.0 + 10, 16, 3, Rgba{250, 80, 60, 255});
        p.Line(e.w / 2.0 + 10, 16, e.w / 2.0 + 2 - frame % 2, 9, 3, Rgba{250, 80, 60, 255});
        p.Line(e.w / 2.0 + 10, 16, e.w / 2.0 + 2 - frame % 2, 23, 3, Rgba{250, 80, 60, 255});
        break;
    case ICON_STUN:
        for (int i = 0; i < 3; ++i) {
            // Five frames of 72 degrees make a full turn, so the loop closes without a jump.
            const double sa = (frame * 72 + i * 120) * kSampleFightSpritesPi / 180.0;
            p.Disc(20 + std::cos(sa) * 14, 16 + std::sin(sa) * 6, 3.5, Rgba{250, 230, 80, 255});
        }
        break;
    case GLOW:
    case AURA: {
        // The sine is 0 at both ends, so the radius goes 30, 42, 30. The 0.17 between the strokes
        // below shifts their peaks: stroke 0 is tallest at t = 0.5, stroke 1 at 0.33.
        const double r = 30 + 12 * std::sin(t * kSampleFightSpritesPi);
        p.Ring(cx, e.ay - 8, r * 1.3, r * 0.45, 4, tint);
        for (int i = 0; i < 6; ++i) {
            const double x = cx + std::cos(i * 1.05 + t * 3) * r;
            p.Line(x, e.ay - 10, x, e.ay - 10 - 60 * (0.3 + 0.7 * std::sin((t + i * 0.17) * kSampleFightSpritesPi)), 3,
                   tint);
        }
        break;
    }
    case VANISH:
        for (int i = 0; i < 24; ++i) {
            const double r = 10 + 60 * t * ((i % 5) + 1) / 5.0;
            const double ra = i * 0.9;
            p.Disc(cx + std::cos(ra) * r, e.ay - 50 + std::sin(ra) * r * 0.7, 4 * (1 - t) + 1,
                   Rgba{230, 230, 250, 255});
        }
        break;
    case RECOVER:
        for (int i = 0; i < 8; ++i) {
            // fmod brings a cross that has risen 110 pixels back to the foot, and i * 23 staggers
            // them. The first cross has risen 120 at t = 1, which wraps to 10.
            const double x = cx - 36 + i * 10, y = e.ay - 10 - std::fmod(t * 120 + i * 23, 110);
            p.Line(x, y - 6, x, y + 6, 3, Rgba{120, 250, 150, 255});
            p.Line(x - 6, y, x + 6, y, 3, Rgba{120, 250, 150, 255});
        }
        break;
    case ACTIVATE: {
        // The rays grow from 30 to 100 percent of 0.7 of the cell height: 112 pixels in a 160
        // cell, 168 in the 240 one. They lean inward, 9 pixels apart at the foot and 5 at the top,
        // with the outer ones shorter.
        const double h = e.h * 0.7 * (0.3 + 0.7 * t);
        for (int i = -3; i <= 3; ++i)
            p.Line(cx + i * 9, e.ay - 4, cx + i * 5, e.ay - 4 - h * (1 - std::abs(i) * 0.12), 4, tint);
        p.Ring(cx, e.ay - 4, 40 + 20 * t, 14 + 6 * t, 4, SampleFightSpritesMix(tint, {255, 255, 255, 255}, 0.4));
        break;
    }
    case BLESS:
        for (int i = 0; i < 3; ++i) p.Ring(cx, by + 20 - i * 22 * t, 30 - i * 6, 10 - i * 2, 4, tint);
        p.Disc(cx, by - 30 * t, 6, Rgba{255, 255, 255, 255});
        break;
    case EVADE:
        for (int i = 0; i < 4; ++i)
            p.Ellipse(cx - 30 + i * 14 + 20 * t, e.ay - 45, 10, 36,
                      SampleFightSpritesMix({120, 160, 255, 255}, {255, 255, 255, 255}, i / 4.0));
        break;
    case STAMPEDE:
        for (int i = 0; i < 5; ++i)
            p.Disc(cx - 60 + i * 30 + 10 * std::sin(t * 6 + i), e.ay - 10 - (i % 2) * 12, 10, Rgba{150, 110, 70, 255});
        break;
    case KNIFE:
        p.Line(cx - dx * 14, by - dy * 14, cx + dx * 14, by + dy * 14, 4, Rgba{220, 225, 235, 255});
        p.Line(cx - dx * (22 + frame * 6), by - dy * (22 + frame * 6), cx - dx * 14, by - dy * 14, 1,
               Rgba{200, 200, 210, 255});
        break;
    case ARROW:
        p.Line(cx - dx * 26, by - dy * 26, cx + dx * 22, by + dy * 22, 3, Rgba{140, 100, 50, 255});
        p.Line(cx + dx * 22, by + dy * 22, cx + dx * 30, by + dy * 30, 5, Rgba{220, 225, 235, 255});
        p.Line(cx - dx * 26 - dy * 6, by - dy * 26 + dx * 6, cx - dx * 20, by - dy * 20, 2, Rgba{240, 240, 240, 255});
        p.Line(cx - dx * 26 + dy * 6, by - dy * 26 - dx * 6, cx - dx * 20, by - dy * 20, 2, Rgba{240, 240, 240, 255});
        break;
    case BOLT:
        p.Line(e.w / 2.0 - 18, e.h / 2.0, e.w / 2.0 + 18, e.h / 2.0, 4, Rgba{160, 120, 60, 255});
        p.Disc(e.w / 2.0 + 18, e.h / 2.0, 4, Rgba{230, 230, 240, 255});
        p.Ring(e.w / 2.0, e.h / 2.0, 10 + frame * 3, 6 + frame, 2, Rgba{255, 240, 160, 255});
        break;
    case ORB:
        p.Disc(cx + dx * 6, by + dy * 6, 13 + (frame % 3) * 2, SampleFightSpritesMix(tint, {255, 255, 255, 255}, 0.2));
        p.Disc(cx + dx * 6, by + dy * 6, 6, Rgba{255, 255, 255, 255});
        for (int i = 1; i <= 3; ++i) p.Disc(cx - dx * 14 * i, by - dy * 14 * i, 8 - 2 * i, tint);
        break;
    case WHIRL:
        for (int i = 0; i < 16; ++i) {
            const double ra = i * kSampleFightSpritesPi / 8 + t * 4;
            const double r = 20 + 70 * t;
            // Each stroke joins half the radius to the full radius 0.5 radians further round,
            // which gives the spiral. y is halved at both ends; 100 is the middle of the 200-pixel
            // cell.
            p.Line(cx + std::cos(ra) * r * 0.5, 100 + std::sin(ra) * r * 0.25, cx + std::cos(ra + 0.5) * r,
                   100 + std::sin(ra + 0.5) * r * 0.5, 3, Rgba{200, 230, 255, 255});
        }
        break;
    case PARRY:
        p.Line(cx - 20, 40 - 20 + frame * 4, cx + 20, 40 + 20 - frame * 4, 3, Rgba{255, 255, 210, 255});
        p.Line(cx - 20, 40 + 20 - frame * 4, cx + 20, 40 - 20 + frame * 4, 3, Rgba{255, 255, 210, 255});
        p.Disc(cx, 40, 6 - frame, Rgba{255, 255, 255, 255});
        break;
    case CALLING:
        // The rings grow by up to 60 pixels across and 40 down, then wrap. Their starts are about
        // a third of that apart, so small rings keep following large ones.
        for (int i = 0; i < 3; ++i)
            p.Ring(cx, by, 12 + std::fmod(t * 60 + i * 20, 60), 8 + std::fmod(t * 40 + i * 13, 40), 3,
                   Rgba{250, 250, 200, 255});
        break;
    case CONVERT:
        for (int i = 0; i < 12; ++i) {
            const double ra = i * kSampleFightSpritesPi / 6 + t * 5;
            p.Disc(cx + std::cos(ra) * 34, e.ay - 10 - t * 80 + std::sin(ra) * 12, 4, Rgba{250, 200, 90, 255});
        }
        break;
    case LURE:
        for (int i = 0; i < 5; ++i)
            p.Ellipse(cx - 40 + i * 20, e.ay - 40 - 50 * std::sin(t * kSampleFightSpritesPi + i), 5, 9,
                      Rgba{255, 130, 200, 255});
        break;
    case AFFLICT:
        // Bubbles wrap after 90 pixels, and t = 1 adds exactly 90, so the last frame repeats the
        // first.
        for (int i = 0; i < 6; ++i)
            p.Disc(cx - 30 + i * 12, e.ay - 20 - std::fmod(t * 90 + i * 17, 90), 5, Rgba{110, 200, 70, 255});
        break;
    case STUN:
        for (int i = 0; i < 5; ++i) {
            const double sa = (t * 360 + i * 72) * kSampleFightSpritesPi / 180.0;
            p.Disc(cx + std::cos(sa) * 26, e.ay - 96 + std::sin(sa) * 9, 5, Rgba{255, 230, 70, 255});
        }
        break;
    default: break;
    }
}

const char* const kBackdropWords[12] = {"龍", "虎", "風", "雷", "劍", "月", "火", "水", "山", "雲", "鶴", "影"};
const Rgba kBackdropColours[12] = {
    {40, 60, 110, 255}, {110, 70, 30, 255},   {60, 100, 90, 255}, {70, 50, 110, 255},
    {90, 90, 100, 255}, {30, 40, 80, 255},    {130, 40, 30, 255}, {30, 80, 120, 255},
    {70, 90, 50, 255},  {100, 100, 120, 255}, {60, 80, 80, 255},  {50, 40, 60, 255},
};

void PaintEffects(const std::vector<std::string>&, const AddPicture& add) {
    for (int anim = 0; anim < 36; ++anim) {
        const EffectShape& e = kShapes[anim];
        for (int d = 0; d < (kDirectional[anim] ? 16 : 1); ++d) {
            Canvas c(static_cast<uint32_t>(e.w * e.frames), static_cast<uint32_t>(e.h));
            for (int f = 0; f < e.frames; ++f) {
                Pen p{c, f * e.w, 0, e.w, e.h};
                DrawEffect(p, anim, e, f, d);
            }
            add(0x4003000u + e.offset + static_cast<uint32_t>(d), c, 2, true);
        }
    }
    for (int n = 0; n < 12; ++n) {
        Canvas c(800, 600);
        PaintTexture(c, "silk", kBackdropColours[n], 0x400306Fu + static_cast<uint32_t>(n), 0);
        Pen p{c, 0, 0, 800, 600};
        for (int i = 0; i < 48; ++i) {
            // 48 rays 7.5 degrees apart, from radius 120 to 560. The corners are 500 from the
            // centre, so the rays run past the edges and the Pen cuts them.
            const double ra = i * kSampleFightSpritesPi / 24;
            p.Line(400 + std::cos(ra) * 120, 300 + std::sin(ra) * 120, 400 + std::cos(ra) * 560,
                   300 + std::sin(ra) * 560, 3, Tint(kBackdropColours[n], 1.6));
        }
        // The word goes over the rays, and dithering comes last so that it takes in all the
        // layers.
        DrawBrushText(c, kBackdropWords[n], 240, 140, 320, Rgba{240, 232, 210, 255}, false);
        DitherToPalette(c);
        add(0x400306Fu + static_cast<uint32_t>(n), c, kFixedPaletteFormat, false);
    }
}

// ------------------------------------------------------------------ panels

Canvas Plate(uint32_t w, uint32_t h, Rgba base, uint32_t seed) {
    // w and h must be at least 2: they are unsigned, and h - 2 on a smaller value would wrap.
    Canvas c(w, h);
    PaintTexture(c, "paper", base, seed, 0);
    Pen p{c, 0, 0, int(w), int(h)};
    for (uint32_t x = 0; x < w; ++x)
        for (uint32_t y : {0u, 1u, h - 2, h - 1}) c.At(x, y) = Shade(base, 0.45);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x : {0u, 1u, w - 2, w - 1}) c.At(x, y) = Shade(base, 0.45);
    (void)p;
    return c;
}

Canvas Bar(uint32_t w, uint32_t h, Rgba top, Rgba bottom) {
    Canvas c(w, h);
    // Blends down the rows with h - 1 as divisor, so that the first row gets top and the last gets
    // bottom; a one-row bar takes top.
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            c.At(x, y) = SampleFightSpritesMix(top, bottom, h > 1 ? double(y) / (h - 1) : 0);
    return c;
}

Canvas Banner(uint32_t w, uint32_t h, const char* word, Rgba ink, Rgba plate, int size) {
    Canvas c(w, h);
    Pen p{c, 0, 0, int(w), int(h)};
    p.Ellipse(w / 2.0, h / 2.0, w / 2.0 - 2, h / 2.0 - 2, plate);
    p.Ring(w / 2.0, h / 2.0, w / 2.0 - 6, h / 2.0 - 6, 3, Shade(ink, 0.9));
    // The words are UTF-8 with three bytes for each of these characters, so 連勝 has 6 bytes and 2
    // characters. At size 44 it is 88 wide and starts at 100 - 44 = 56 in the 200-pixel banner.
    // One-byte letters would be counted wrongly.
    const int chars = int(std::string(word).size() / 3);
    DrawBrushText(c, word, int(w) / 2 - chars * size / 2, int(h) / 2 - size / 2 - size / 10, size, ink, false);
    return c;
}

void PaintPanels(const std::vector<std::string>&, const AddPicture& add) {
    // The overlay's palette: index 1 the step range, 2 what is blocked, 3
    // reach rings and areas, 4 friends, 5 the dark layer behind a backdrop.
    const Rgba kOverlay[8] = {{80, 160, 255, 255}, {230, 50, 40, 255},   {250, 210, 60, 255}, {80, 220, 110, 255},
                              {16, 12, 24, 255},   {200, 200, 200, 255}, {140, 90, 200, 255}, {255, 255, 255, 255}};
    Canvas palette(8, 1);
    // The order carries the meaning: pixel i stands one below the index listed above, so pixel 0
    // is the step range's colour.
    for (uint32_t i = 0; i < 8; ++i) palette.At(i, 0) = kOverlay[i];
    add(0x04000012, palette, 2, false);
    const Rgba kRings[3] = {{70, 140, 255, 255}, {80, 220, 110, 255}, {240, 60, 50, 255}};
    for (int r = 0; r < 3; ++r) {
        Canvas c(200, 40);
        for (int f = 0; f < 5; ++f) {
            Pen p{c, f * 40, 0, 40, 40};
            // Brightness over the five frames is 0.7, 0.91, 1.0, 0.91, 0.7, and the thin inner
            // ring shrinks by a pixel on odd frames.
            const double glow = 0.7 + 0.3 * std::sin(f * kSampleFightSpritesPi / 4);
            p.Ring(20, 20, 17, 12, 3, Tint(kRings[r], glow));
            p.Ring(20, 20, 13 - f % 2, 9 - f % 2, 1, Tint(kRings[r], 1.3));
        }
        add(0x04000013u + static_cast<uint32_t>(r), c, 2, false);
    }
    add(0x04000016, Plate(312, 112, {196, 176, 136, 255}, 0x16), 1, false);
    add(0x04000017, Plate(300, 96, {170, 190, 210, 255}, 0x17), 1, false);
    add(0x04000018, Plate(300, 96, {214, 168, 150, 255}, 0x18), 1, false);
    {
        Canvas frame(16, 16), point(16, 16);
        Pen f{frame, 0, 0, 16, 16}, q{point, 0, 0, 16, 16};
        f.Ring(8, 8, 6, 6, 2, {90, 70, 50, 255});
        q.Disc(8, 8, 5, {250, 200, 60, 255});
        q.Disc(6.5, 6.5, 2, {255, 250, 210, 255});
        add(0x04000019, frame, 2, false);
        add(0x0400001A, point, 2, false);
    }
    {
        Canvas frame(128, 16);
        Pen p{frame, 0, 0, 128, 16};
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 128; ++x) frame.At(x, y) = Rgba{40, 32, 28, 255};
        p.Line(0, 0, 127, 0, 1, {120, 100, 70, 255});
        p.Line(0, 15, 127, 15, 1, {120, 100, 70, 255});
        add(0x0400001B, frame, 2, false);
    }
    add(0x0400001C, Bar(128, 16, {120, 240, 120, 255}, {30, 140, 40, 255}), 2, false);
    add(0x0400001D, Bar(128, 16, {210, 200, 110, 255}, {120, 110, 40, 255}), 2, false);
    add(0x0400001E, Bar(128, 16, {255, 230, 200, 255}, {220, 60, 40, 255}), 2, false);
    add(0x0400001F, Bar(48, 8, {40, 60, 100, 255}, {20, 30, 60, 255}), 2, false);
    add(0x04000020, Bar(48, 8, {100, 40, 30, 255}, {60, 20, 16, 255}), 2, false);
    add(0x04000021, Bar(42, 8, {120, 200, 255, 255}, {40, 110, 200, 255}), 2, false);
    add(0x04000022, Bar(42, 8, {255, 150, 110, 255}, {200, 50, 30, 255}), 2, false);
    add(0x04000023, Bar(42, 8, {255, 250, 220, 255}, {250, 200, 120, 255}), 2, false);
    add(0x04000024, Banner(200, 64, "連勝", {250, 230, 160, 255}, {120, 30, 30, 255}, 44), 2, false);
    add(0x04000025, Banner(72, 64, "勝", {250, 230, 160, 255}, {40, 70, 130, 255}, 44), 2, false);
    add(0x04000026, Banner(72, 64, "敗", {250, 230, 160, 255}, {80, 50, 50, 255}, 44), 2, false);
    {
        Canvas digits(40, 640);
        // Each digit is painted on a canvas of its own and copied whole to row 64 * d, so all ten
        // start at the same place in their cells; digit 7 starts at row 448.
        for (int d = 0; d < 10; ++d) {
            Canvas one(40, 64);
            DrawBrushText(one, std::to_string(d), 4, 4, 52, {250, 236, 190, 255}, false);
            for (uint32_t y = 0; y < 64; ++y)
                for (uint32_t x = 0; x < 40; ++x) digits.At(x, static_cast<uint32_t>(d) * 64 + y) = one.At(x, y);
        }
        add(0x04000027, digits, 2, false);
    }
    add(0x04000028, Banner(460, 180, "逃脫", {250, 240, 220, 255}, {70, 80, 90, 255}, 96), 2, false);
    add(0x04000029, Banner(384, 210, "勝利", {255, 236, 150, 255}, {160, 30, 30, 255}, 110), 2, false);
    add(0x0400002A, Banner(384, 210, "敗北", {220, 220, 230, 255}, {40, 40, 60, 255}, 110), 2, false);
    {
        Canvas band(744, 56);
        // Rows 0..3 and 52..55 stay untouched as a margin. The blend is 0 at row 28 and 1 at row
        // 4, so the middle is darkest; 28.0 makes the subtraction floating point, where unsigned y
        // would wrap.
        for (uint32_t y = 4; y < 52; ++y)
            for (uint32_t x = 0; x < 744; ++x)
                band.At(x, y) = SampleFightSpritesMix({30, 24, 20, 255}, {90, 60, 30, 255}, std::fabs(y - 28.0) / 24);
        add(0x0400002B, band, 2, false);
    }
    {
        // Five plates of 48 x 24, the last for no action.
        const Rgba kPlates[5] = {
            {80, 120, 200, 255}, {200, 80, 60, 255}, {170, 170, 170, 255}, {80, 170, 90, 255}, {120, 110, 100, 255}};
        Canvas plates(240, 24), pointers(80, 8);
        for (int a = 0; a < 5; ++a) {
            Pen p{plates, a * 48, 0, 48, 24};
            for (int y = 1; y < 23; ++y)
                for (int x = 1; x < 47; ++x) p.Dot(x, y, Tint(kPlates[a], 1.2 - y / 40.0));
            p.Line(1, 1, 46, 1, 1, {250, 250, 240, 255});
            for (int side = 0; side < 2; ++side) {
                Pen q{pointers, (side + 2 * a) * 8, 0, 8, 8};
                // Row y is filled with y + 1 pixels, from the left for side 0 and from the right
                // for side 1, giving mirrored triangles.
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8; ++x)
                        if (side == 0 ? x <= y : 7 - x <= y) q.Dot(x, y, Tint(kPlates[a], 0.9));
            }
        }
        add(0x0400002C, plates, 2, false);
        add(0x0400002D, pointers, 2, false);
    }
}

// These objects sit at namespace scope, so they are constructed during static initialisation. With
// the rest in an unnamed namespace, they are the only link from the manifest words to the
// painters.
RegisterDirective fightpanels("fightpanels", PaintPanels);
RegisterDirective fightfigures("fightfigures", PaintFigures);
RegisterDirective fighteffects("fighteffects", PaintEffects);

}  // namespace
}  // namespace kit
