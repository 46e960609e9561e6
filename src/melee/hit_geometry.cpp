/*
 * Tests whether a point or fighter lies within the area of an attack or of support, and draws such
 * areas on an overlay surface. Angles are in degrees and distances are compared as squares, which
 * saves the root. Cones join a distance ring with an arc, while bands, fans and crosses measure
 * the offset from a line through OffLine. The drawing functions repeat the sizes as numbers of
 * their own, so a changed reach must be changed in both places.
 */
#include "melee/hit_geometry.h"

#include "engine/surface.h"
#include "melee/fight_queries.h"
#include "melee/fight_record.h"

#include <cmath>
#include <cstdlib>

namespace {
constexpr double kPi = 3.1415926535;

double Rad(int degrees) { return degrees * kPi / 180.0; }

// Both bounds are squares and both are included: 400 and 6400 stand for distances 20 to 80.
int InDisc(CPoint a, CPoint b, int lo2, int hi2) {
    const int32_t d2 = SquaredDistanceOfPoints(a, b);
    return d2 >= lo2 && d2 <= hi2 ? 1 : 0;
}

int InCone(CPoint a, CPoint b, int f, int width, int lo2, int hi2) {
    return InDisc(a, b, lo2, hi2) && IsAngleInArc(width, f, AngleBetweenPoints(a, b)) ? 1 : 0;
}

// How far b - a lies off the line through a with direction (c, s) and its
// signed length t along it.
long long OffLine(CPoint a, CPoint b, double c, double s, double& t) {
    // Subtracts from b - a its projection on the line and returns the square of what is left. With
    // a at (0, 0), b at (100, 10) and direction (1, 0), t is 100 and the result is 10 * 10 = 100.
    // A negative t means b lies behind a.
    const double dx = b.x - a.x, dy = b.y - a.y;
    t = dx * c + dy * s;
    const long long ox = static_cast<long long>(dx) - static_cast<long long>(std::trunc(t * c));
    const long long oy = static_cast<long long>(dy) - static_cast<long long>(std::trunc(t * s));
    return ox * ox + oy * oy;
}

void Put(int* out, int value) {
    if (out) *out = value;
}
}  // namespace

int InSwordReach(CPoint a, CPoint b, int f) { return InCone(a, b, f, 60, 400, 6400); }
// From 60 to 120 away, so a target that stands too close is out of reach.
int InSpearReach(CPoint a, CPoint b, int f) { return InCone(a, b, f, 30, 3600, 14400); }
// The upper bound is the largest 32-bit value, so only the near limit of 20 counts.
int InKnifeReach(CPoint a, CPoint b, int f) { return InCone(a, b, f, 20, 400, 0x7fffffff); }
int InGreatSwordReach(CPoint a, CPoint b, int f) { return InCone(a, b, f, 30, 400, 14400); }
// From 120 to 1024 away.
int InBowReach(CPoint a, CPoint b, int f) { return InCone(a, b, f, 30, 14400, 1048576); }

// Up to 32 to either side of the line (32 * 32 = 1024) and only ahead; the length is not limited
// here.
int InBand(CPoint a, CPoint b, int f) {
    double t = 0;
    const long long off = OffLine(a, b, std::cos(Rad(f)), std::sin(Rad(f)), t);
    return t >= 0 && off <= 1024 ? 1 : 0;
}

// Each ray is 20 wide on either side and the first hit wins, so close to a, where the rays
// overlap, straight ahead goes first. With f = 0, a at (0, 0) and b at (50, 50), ray 0 is off by
// 2500, ray 45 fits, and side is 3 with distance 70. Side and distance stay untouched on a miss.
int InFan(CPoint a, CPoint b, int f, int* side, int* distance) {
    const int rays[3] = {f, f + 45, f - 45};
    const int sides[3] = {0, 3, 2};
    for (int i = 0; i < 3; ++i) {
        double t = 0;
        const long long off = OffLine(a, b, std::cos(Rad(rays[i])), std::sin(Rad(rays[i])), t);
        if (off <= 400 && t > 0) {
            Put(side, sides[i]);
            Put(distance, std::abs(static_cast<int>(std::trunc(t))));
            return 1;
        }
    }
    return 0;
}

// Side is 0 ahead, 1 behind, 2 towards f - 90 and 3 towards f + 90. With f = 0 and b 50 above a (y
// smaller), the first line is off by 2500 and the second gives side 2, distance 50.
int InCross(CPoint a, CPoint b, int f, int* side, int* distance) {
    const double c = std::cos(Rad(f)), s = std::sin(Rad(f));
    double t = 0;
    if (OffLine(a, b, c, s, t) <= 400) {
        Put(side, t <= 0 ? 1 : 0);
        Put(distance, std::abs(static_cast<int>(std::trunc(t))));
        return 1;
    }
    // The line across: direction (sin f, -cos f).
    double across = 0;
    if (OffLine(a, b, s, -c, across) <= 400) {
        Put(side, across <= 0 ? 3 : 2);
        Put(distance, std::abs(static_cast<int>(std::trunc(across))));
        return 1;
    }
    return 0;
}

int InSupportRange(int user, int candidate) {
    const CFightRecord* r = GetFightRecord();
    if (!r || AreOpponents(user, candidate)) return 0;
    // Within 100, the radius DrawDiscOverlay draws.
    return SquaredDistanceOfPoints(r->GetPos(user), r->GetPos(candidate)) <= 10000 ? 1 : 0;
}

int InHealingRange(int user, int candidate) {
    const CFightRecord* r = GetFightRecord();
    return r && InSupportRange(user, candidate) && r->GetHealth(candidate) != 10000 ? 1 : 0;
}

// The user decides who is an opponent, the row fighter gives the row. Only y is compared, so any
// distance in x will do.
int InSameRow(int user, int rowFighter, int candidate) {
    const CFightRecord* r = GetFightRecord();
    if (!r || !AreOpponents(user, candidate)) return 0;
    return std::abs(r->GetPos(candidate).y - r->GetPos(rowFighter).y) <= 20 ? 1 : 0;
}

namespace {
CPoint Ray(int x, int y, int length, int degrees) {
    return {x + static_cast<int>(std::trunc(length * std::cos(Rad(degrees)))),
            y + static_cast<int>(std::trunc(length * std::sin(Rad(degrees))))};
}
}  // namespace

void DrawFilledCircle(CSurface* surface, int x, int y, int r, int colour) {
    if (!surface || r <= 0) return;
    // Start and end point are the same, so that the pie closes to a full circle.
    surface->DrawPie(x - r, y - r, x + r, y + r, x + r, y, x + r, y, static_cast<uint16_t>(colour));
}

void DrawConeOverlay(int width, int facing, CSurface* surface, int x, int y, int inner, int outer) {
    if (!surface) return;
    // Adding 360 keeps the angle positive: facing 10 with width 60 gives 400 and 340 instead of 40
    // and -20.
    const CPoint a = Ray(x, y, outer, facing + width / 2 + 360);
    const CPoint b = Ray(x, y, outer, facing - width / 2 + 360);
    surface->DrawPie(x - outer, y - outer, x + outer, y + outer, a.x, a.y, b.x, b.y, 3);
    // Drawn after the outer pie, since it cuts the near part out again with colour 0.
    if (inner > 0) surface->DrawPie(x - inner, y - inner, x + inner, y + inner, a.x, a.y, b.x, b.y, 0);
}

void DrawBandOverlay(int x, int y, int facing, CSurface* surface) {
    if (!surface) return;
    // 64 wide, twice the 32 that InBand allows to each side.
    surface->DrawLine({x, y}, Ray(x, y, 1024, facing), 3, 64);
    DrawFilledCircle(surface, x, y, 20, 0);
}

void DrawFanOverlay(CSurface* surface, int x, int y, int facing) {
    if (!surface) return;
    // 40 wide, matching the 20 to each side in InFan.
    for (int turn : {0, 45, -45}) surface->DrawLine({x, y}, Ray(x, y, 1024, facing + turn), 3, 40);
    DrawFilledCircle(surface, x, y, 20, 0);
}

void DrawCrossOverlay(CSurface* surface, int x, int y, int facing) {
    if (!surface) return;
    for (int turn : {0, 90, 180, 270}) surface->DrawLine({x, y}, Ray(x, y, 1024, facing + turn), 3, 40);
    DrawFilledCircle(surface, x, y, 20, 0);
}

void DrawDiscOverlay(int x, int y, CSurface* surface) {
    DrawFilledCircle(surface, x, y, 100, 4);
    DrawFilledCircle(surface, x, y, 20, 0);
}

void DrawRowOverlay(CSurface* surface, CPoint point) {
    // The row spans y - 20 to y + 20, as in InSameRow.
    if (surface) surface->DrawLine({0, point.y}, {800, point.y}, 3, 40);
}

void FillOverlay(int colour, CSurface* surface) {
    if (surface) surface->FillRect(nullptr, static_cast<uint16_t>(colour));
}
