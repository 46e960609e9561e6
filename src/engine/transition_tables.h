// The rectangle tables of the zoom and iris transitions: centred squares
// around (400, 300), clipped to the 800x600 screen.
#pragma once

#include "engine/geometry.h"

constexpr int kZoomRectCount = 14;
constexpr int kIrisRectCount = 14;

// From the empty rectangle at the centre to the whole screen.
extern const CRect g_ZoomRects[kZoomRectCount];
// The bounding squares of the iris circles, radius 16 first, clipped to the
// screen; the last three cover the whole screen.
extern const CRect g_IrisRects[kIrisRectCount];
