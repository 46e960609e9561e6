#include "minigames/range_kit.h"

#include "engine/surface.h"
#include "ui/image_library.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.1415926535;
}  // namespace

AimDirection GetAimDirection(int angle) {
    const double theta = (360 - angle) * kPi * (1.0 / 180);
    return {std::cos(theta), std::sin(theta)};
}

CPoint AimLineEnd(int angle) {
    const AimDirection d = GetAimDirection(angle);
    return {static_cast<int>(d.cx * kAimLength), static_cast<int>(d.sy * kAimLength) + 87};
}

int IsOnAimLine(int angle, int x, int y) {
    const AimDirection d = GetAimDirection(angle);
    const CPoint r{x - kAimPivot.x, y - kAimPivot.y};
    const double t = r.x * d.cx + r.y * d.sy;
    if (t < 0 || t > kAimLength) return 0;
    const CPoint f{static_cast<int>(d.cx * t), static_cast<int>(d.sy * t)};
    return SquaredDistanceOfPoints(r, f) <= 4 ? 1 : 0;
}

int AimAngleForMouse(const CPoint& mouse) {
    const int v = 360 - AngleBetweenPoints(kAimPivot, mouse);
    return v < 226 ? std::min(v, 90) : 0;
}

void DrawTargetBar(CSurface* dest, int length, uint32_t imageId, int post) {
    if (!dest) return;
    dest->SetColourKey8(0);
    dest->Clear(nullptr);
    CSurface strip;
    if (!LoadArchiveImage(&strip, imageId, 0)) return;
    strip.SetColourKey8(0);
    if (strip.palette) dest->SetPalette(strip.palette);
    auto piece = [&](int row, int height, int y) { dest->BlitRect(&strip, CRect(0, y, 16, height), CRect(0, row, 16, height), 255); };
    for (int y = 16; y < length - 16; y += 8) piece(16, 8, y);
    piece(0, 16, 0);
    piece(24, 16, length - 16);
    if (post)
        for (int y = length + 8; y < dest->height; y += 8) piece(40, 8, y);
}

int CountPathHits(const CPoint& from, const CPoint& to, int half, const CRect bars[4], uint32_t& hitBits) {
    const CPoint d{(to.x - from.x) / 16, (to.y - from.y) / 16};
    int hits = 0;
    for (int i = 0; i < 4; ++i) {
        if (hitBits & (1u << i)) continue;
        bool hit = PointInRectInterior({to.x / 100 + half, to.y / 100 + half}, bars[i]);
        CPoint p{from.x + 100 * half, from.y + 100 * half};
        for (int k = 0; k < 16 && !hit; ++k) {
            p = {p.x + d.x, p.y + d.y};
            hit = PointInRectInterior({p.x / 100, p.y / 100}, bars[i]);
        }
        if (hit) {
            hitBits |= 1u << i;
            ++hits;
        }
    }
    return hits;
}
