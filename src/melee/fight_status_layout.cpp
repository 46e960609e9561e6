/*
 * Integer measures for the fight's panels, worked out from the arguments alone and touching no
 * shared state.
 */
#include "melee/fight_status_layout.h"

#include <algorithm>
#include <cstdlib>

int HealthBarWidth(int full, int health) {
    if (health <= 0) return 0;
    const int least = full >= 128 ? 2 : 1;
    return std::max(full * health / 10000, least);
}

int HealthChangeWidth(int full, int change) { return change == 0 ? 0 : std::max(full * std::abs(change) / 10000, 1); }

HealthFrame HealthAnimationFrame(int from, int to, int c) {
    const int delta = to - from;
    // Health falling from 6000 to 4000 gives {4000, 1000} at c = 4; the opposite gain gives {5000,
    // 1000}.
    if (delta <= 0) return {to, std::abs(c * delta / 8)};
    const int grown = (8 - c) * delta / 8;
    return {from + grown, delta - grown};
}

CPoint FighterCardPosition(int x, int y) {
    CPoint p{x - 300 - 20, std::clamp(y - 48 - 20, 8, 468)};
    // x = 300 gives -20, so the card moves to 320 on the other side.
    if (p.x <= 0 || p.x >= 800 || p.y <= 0 || p.y >= 600) p.x = x + 20;
    return p;
}

int ActionMarkerSide(int facing) { return facing >= 90 && facing < 270 ? 1 : 0; }

CPoint ActionMarkerPosition(int x, int y, int side) { return {side == 1 ? x - 48 : x, std::max(y - 80, 0)}; }

int VictoryConditionMessage(int memberCount, int flags) { return memberCount == 1 || (flags & 0x40) ? 3405 : 3406; }
