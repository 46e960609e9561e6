// What the crossbow and archery games share on their shooting range: the
// angle gauge (a quarter circle whose aim line pivots at the bottom left),
// the target bar pictures and the test of which bars a projectile's last
// step passed through.
#pragma once

#include "engine/geometry.h"

#include <cstdint>

class CSurface;

constexpr CPoint kAimPivot{108, 319};
constexpr int kAimLength = 88;

// The screen direction of angle a (degrees above the horizontal, to the
// right): (cos, sin) of 360 - a, y growing downwards.
struct AimDirection {
    double cx;
    double sy;
};
AimDirection GetAimDirection(int angle);
// The far end of the aim line on the gauge canvas (pivot at (0, 87)).
CPoint AimLineEnd(int angle);
// 1 when the screen point lies on the aim line at `angle`.
int IsOnAimLine(int angle, int x, int y);
// The angle the gauge takes for the mouse at `mouse`.
int AimAngleForMouse(const CPoint& mouse);

// Composes a target bar of length `length` from the 16-wide strip picture
// `imageId` into the 8-bit destination, with the post below it when asked.
void DrawTargetBar(CSurface* dest, int length, uint32_t imageId, int post);

// The targets a projectile's step from `from` to `to` (top-left corner, in
// 1/100 pixel; `half` the half side of its picture) passed through, among
// the four bars `bars` (screen rectangles) not yet marked in `hitBits`
// (bits 0..3); sets their bits and returns how many.
int CountPathHits(const CPoint& from, const CPoint& to, int half, const CRect bars[4], uint32_t& hitBits);
