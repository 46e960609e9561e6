// Screen positions, sizes and rectangles, passed by value everywhere.
// Rectangles are origin and size {x, y, w, h}; the inclusive edge form CEdges
// serves the clip tests. y grows downwards.
#pragma once

#include <cstdint>

struct CPoint {
    int32_t x = 0, y = 0;

    constexpr bool operator==(const CPoint&) const = default;
    constexpr CPoint operator+(CPoint o) const { return {x + o.x, y + o.y}; }
    constexpr CPoint operator-(CPoint o) const { return {x - o.x, y - o.y}; }
};

struct CSize {
    int32_t w = 0, h = 0;

    constexpr bool operator==(const CSize&) const = default;
};

struct CEdges {
    int32_t left = 0, top = 0, right = 0, bottom = 0;  // inclusive

    constexpr bool operator==(const CEdges&) const = default;
};

struct CRect {
    int32_t x = 0, y = 0, w = 0, h = 0;

    constexpr CRect() = default;
    constexpr CRect(int32_t x_, int32_t y_, int32_t w_, int32_t h_) : x(x_), y(y_), w(w_), h(h_) {}
    static constexpr CRect CRectFromPointSize(CPoint p, CSize s) { return {p.x, p.y, s.w, s.h}; }
    static constexpr CRect CRectFill(int32_t v) { return {v, v, v, v}; }

    constexpr bool operator==(const CRect&) const = default;
    constexpr bool IsEmpty() const { return w <= 0 || h <= 0; }
    constexpr CPoint Origin() const { return {x, y}; }
    constexpr CSize Size() const { return {w, h}; }

    // Grows to the bounding box of both; an empty rect becomes the other.
    void Union(const CRect& other);
    // Shrinks to the overlap (the zero rect when there is none).
    void Intersect(const CRect& other);
};

// The screen the windows live on (the UI manager's screen size).
constexpr CSize kScreenSize{800, 600};

// ------------------------------------------------------------------ points

CPoint AddPoints(CPoint a, CPoint b);
CPoint SubPoints(CPoint a, CPoint b);
CPoint MulPoints(CPoint a, CPoint b);
CPoint AddPointScalar(CPoint p, int32_t n);
CPoint SubPointScalar(CPoint p, int32_t n);
CPoint MulPointScalar(CPoint p, int32_t n);
// Truncating toward zero; a divisor of 0 gives {0, 0}.
CPoint DivPointScalar(CPoint p, int32_t n);
// Direction from `from` to `to` in whole degrees 0..359, measured from the
// positive x axis toward the positive y axis (90 points down the screen).
uint16_t AngleBetweenPoints(CPoint from, CPoint to);
// dx * dx + dy * dy, wrapping in 32 bits.
int32_t SquaredDistanceOfPoints(CPoint a, CPoint b);

// -------------------------------------------------------------- rectangles

bool RectsEqual(const CRect& a, const CRect& b);
bool RectsDiffer(const CRect& a, const CRect& b);
CRect AddRects(const CRect& a, const CRect& b);
// Inclusive: x .. x + w - 1; false for an empty rect.
bool PointInRect(CPoint p, const CRect& r);
bool RectContainsPoint(const CRect& r, CPoint p);
// The border excluded.
bool PointInRectInterior(CPoint p, const CRect& r);
bool PointOutsideRect(CPoint p, const CRect& r);
CRect IntersectRects(const CRect& a, const CRect& b);
// {x, y, x + w - 1, y + h - 1} (a zero width or height keeps right = x or
// bottom = y), then each pair ordered.
CEdges RectToEdges(const CRect& r);
bool EdgesInsideEdges(const CEdges& inner, const CEdges& outer);
// The part of `source` that a blit of `dest` clipped to `clipped` still shows.
// false without writing out when dest or clipped is degenerate.
bool AdjustSourceRectToClip(const CRect& dest, const CRect& clipped, const CRect& source, CRect& out);
// Moves the rect left and up so that it ends on the screen (a negative origin
// stays); false when it is larger than the screen.
bool FitRectOnScreen(CRect& r, CSize screen = kScreenSize);
