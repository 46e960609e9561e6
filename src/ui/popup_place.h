// The remembered place of the yes/no popups and the rule that keeps popups
// and speech bubbles on the screen.
#pragma once

#include "engine/geometry.h"

#include <cstdint>

// With the centre flag, -1 becomes (limit - size) / 2; a negative start
// becomes 0; a start whose span would pass the limit becomes limit - size.
int32_t PlaceSpan(int32_t start, int32_t size, int32_t limit, int centre);

// The screen point every yes/no popup stores when it closes; (-1, -1) until
// the first one has.
CPoint GetPopupAnchor();
void SetPopupAnchor(int32_t x, int32_t y);
