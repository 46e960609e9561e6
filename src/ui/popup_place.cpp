/*
 * Fits a span between 0 and a limit and holds one anchor point for the whole program.
 */
#include "ui/popup_place.h"

namespace {
CPoint g_PopupAnchor{-1, -1};
}

int32_t PlaceSpan(int32_t start, int32_t size, int32_t limit, int centre) {
    if (centre && start == -1) start = (limit - size) / 2;
    if (start < 0) start = 0;
    // This test runs last, so size 300 in limit 200 gives -100.
    if (start + size > limit) start = limit - size;
    return start;
}

CPoint GetPopupAnchor() { return g_PopupAnchor; }

void SetPopupAnchor(int32_t x, int32_t y) { g_PopupAnchor = CPoint{x, y}; }
