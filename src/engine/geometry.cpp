/*
 * Does the integer arithmetic on points and rectangles: sums, products, hit tests, bounding boxes,
 * overlaps and clipping. Sums and products are formed in 64 bits and cut back to 32 by Narrow as
 * the last step, so a result that does not fit wraps; the squared distance wraps in unsigned
 * arithmetic instead. Hit tests, Union and IntersectRects work from the exclusive edges Right and
 * Bottom. A rectangle without a positive width and height contains no point and overlaps nothing.
 */
#include "engine/geometry.h"

#include <algorithm>
#include <cmath>

namespace {

// Sums of coordinates are taken wide so that rectangles near the edges of the
// 32-bit range do not overflow.
int32_t Narrow(int64_t v) { return static_cast<int32_t>(v); }
int64_t Right(const CRect& r) { return int64_t{r.x} + r.w; }   // exclusive
int64_t Bottom(const CRect& r) { return int64_t{r.y} + r.h; }  // exclusive

}  // namespace

CPoint AddPoints(CPoint a, CPoint b) { return {Narrow(int64_t{a.x} + b.x), Narrow(int64_t{a.y} + b.y)}; }
CPoint SubPoints(CPoint a, CPoint b) { return {Narrow(int64_t{a.x} - b.x), Narrow(int64_t{a.y} - b.y)}; }
CPoint MulPoints(CPoint a, CPoint b) { return {Narrow(int64_t{a.x} * b.x), Narrow(int64_t{a.y} * b.y)}; }
CPoint AddPointScalar(CPoint p, int32_t n) { return AddPoints(p, {n, n}); }
CPoint SubPointScalar(CPoint p, int32_t n) { return SubPoints(p, {n, n}); }
CPoint MulPointScalar(CPoint p, int32_t n) { return MulPoints(p, {n, n}); }

// The wide division also covers INT32_MIN / -1, which would overflow in 32 bits.
CPoint DivPointScalar(CPoint p, int32_t n) {
    if (n == 0) return {};
    return {Narrow(int64_t{p.x} / n), Narrow(int64_t{p.y} / n)};
}

uint16_t AngleBetweenPoints(CPoint from, CPoint to) {
    int64_t dx = int64_t{to.x} - from.x, dy = int64_t{to.y} - from.y;
    // No slope exists for a vertical line, so it is answered here; two equal points also land here
    // and give 270.
    if (dx == 0) return dy > 0 ? 90 : 270;
    int a = static_cast<int>(std::atan(static_cast<double>(dy) / static_cast<double>(dx)) * 180.0 / M_PI);
    // atan sees just the slope and answers -90..90, so directions to the left need half a turn
    // more: dx = -1, dy = 2 gives -63, then 117. With dx = 1, dy = -2 the -63 becomes 297 below.
    if (dx < 0) a += 180;
    return static_cast<uint16_t>((a + 360) % 360);
}

int32_t SquaredDistanceOfPoints(CPoint a, CPoint b) {
    // Unsigned, so that wrapping is defined; a difference of -3 becomes 2^32 - 3 and still squares
    // to 9.
    uint32_t dx = static_cast<uint32_t>(a.x) - static_cast<uint32_t>(b.x);
    uint32_t dy = static_cast<uint32_t>(a.y) - static_cast<uint32_t>(b.y);
    return static_cast<int32_t>(dx * dx + dy * dy);
}

bool RectsEqual(const CRect& a, const CRect& b) { return a == b; }
bool RectsDiffer(const CRect& a, const CRect& b) { return !(a == b); }

CRect AddRects(const CRect& a, const CRect& b) {
    return {Narrow(int64_t{a.x} + b.x), Narrow(int64_t{a.y} + b.y), Narrow(int64_t{a.w} + b.w),
            Narrow(int64_t{a.h} + b.h)};
}

bool PointInRect(CPoint p, const CRect& r) {
    if (r.IsEmpty()) return false;
    return p.x >= r.x && p.x < Right(r) && p.y >= r.y && p.y < Bottom(r);
}

bool RectContainsPoint(const CRect& r, CPoint p) { return PointInRect(p, r); }

bool PointInRectInterior(CPoint p, const CRect& r) {
    if (r.IsEmpty()) return false;
    // A width of 3 at x = 0 leaves just x = 1; a width or height of 2 or less has no interior.
    return p.x > r.x && p.x < Right(r) - 1 && p.y > r.y && p.y < Bottom(r) - 1;
}

bool PointOutsideRect(CPoint p, const CRect& r) { return !PointInRect(p, r); }

void CRect::Union(const CRect& other) {
    if (other.IsEmpty()) return;
    if (IsEmpty()) {
        *this = other;
        return;
    }
    // Both far edges are taken before x and y move, since Right and Bottom read them.
    int64_t right = std::max(Right(*this), Right(other));
    int64_t bottom = std::max(Bottom(*this), Bottom(other));
    x = std::min(x, other.x);
    y = std::min(y, other.y);
    w = Narrow(right - x);
    h = Narrow(bottom - y);
}

CRect IntersectRects(const CRect& a, const CRect& b) {
    if (a.IsEmpty() || b.IsEmpty()) return {};
    int64_t left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    // Inclusive from here on. Spans 0..9 and 10..19 give left 10 and right 9; their centre 9 is
    // outside the second, so the result is empty.
    int64_t right = std::min(Right(a), Right(b)) - 1, bottom = std::min(Bottom(a), Bottom(b)) - 1;
    // The centre must lie in both, which also rejects rects that only touch.
    CPoint centre{Narrow((left + right) / 2), Narrow((top + bottom) / 2)};
    if (!PointInRect(centre, a) || !PointInRect(centre, b)) return {};
    return {Narrow(left), Narrow(top), Narrow(right - left + 1), Narrow(bottom - top + 1)};
}

void CRect::Intersect(const CRect& other) { *this = IntersectRects(*this, other); }

CEdges RectToEdges(const CRect& r) {
    // A negative width runs leftwards: x = 10, w = -4 gives 10 and 5, swapped below to 5..10.
    CEdges e{r.x, r.y, r.w == 0 ? r.x : Narrow(Right(r) - 1), r.h == 0 ? r.y : Narrow(Bottom(r) - 1)};
    if (e.left > e.right) std::swap(e.left, e.right);
    if (e.top > e.bottom) std::swap(e.top, e.bottom);
    return e;
}

// Shared borders count as inside; outer must have its edges in order, or nothing fits.
bool EdgesInsideEdges(const CEdges& inner, const CEdges& outer) {
    auto in = [](int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; };
    return in(inner.left, outer.left, outer.right) && in(inner.right, outer.left, outer.right) &&
           in(inner.top, outer.top, outer.bottom) && in(inner.bottom, outer.top, outer.bottom);
}

bool AdjustSourceRectToClip(const CRect& dest, const CRect& clipped, const CRect& source, CRect& out) {
    if (dest.w < 1 || dest.h < 1 || clipped.w < 1 || clipped.h < 1) return false;
    // Assumes an unscaled blit: dest {100, 0, 50, 50} clipped to {110, 0, 40, 50} turns source {0,
    // 0, 50, 50} into {10, 0, 40, 50}.
    out = {Narrow(int64_t{clipped.x} - dest.x + source.x), Narrow(int64_t{clipped.y} - dest.y + source.y),
           Narrow(int64_t{source.w} - dest.w + clipped.w), Narrow(int64_t{source.h} - dest.h + clipped.h)};
    return out.w >= 1 && out.h >= 1;
}

bool FitRectOnScreen(CRect& r, CSize screen) {
    if (r.w > screen.w || r.h > screen.h) return false;
    // A rect 20 wide at x = 790 on a screen 800 wide moves to 780.
    r.x = std::min(r.x, screen.w - r.w);
    r.y = std::min(r.y, screen.h - r.h);
    return true;
}
