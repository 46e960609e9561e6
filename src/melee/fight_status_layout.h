// The measures of the fight's status panels: bar widths, the eight-frame
// change of a health bar, where the fighter card and the action markers go,
// and which message states the victory condition.
#pragma once

#include "engine/geometry.h"

// A bar of full width for 10000 health: full × health / 10000, at least
// `least` when health is above 0 (2 for the gauges' 128 pixels, 1 for the
// 42-pixel bars under the fighters).
int HealthBarWidth(int full, int health);
// The change window's width: max(full × change / 10000, 1), 0 for no change.
int HealthChangeWidth(int full, int change);

// One frame of a health animation: the counter c left after the frame
// (0..7), from and to. A loss shows `to` with the lost part shrinking; a gain
// grows the bar toward `to`.
struct HealthFrame {
    int bar;
    int change;
};
HealthFrame HealthAnimationFrame(int from, int to, int c);

// The card's top left for a fighter at (x, y): to the fighter's left, or to
// its right when that would leave the screen; y within 8..468.
CPoint FighterCardPosition(int x, int y);

// The side (0 right, 1 left) an action marker takes for a facing.
int ActionMarkerSide(int facing);
CPoint ActionMarkerPosition(int x, int y, int side);

// 3405 (the leader is the aim) for a single opponent or flag bit 6, else 3406.
int VictoryConditionMessage(int memberCount, int flags);
