// The merits of an army's officers after a battle: the five rows are ranked
// by what each officer achieved, the three best get a bonus, and every
// officer of a faction gains merit of his faction's kind.
#pragma once

#include <cstdint>

struct MeritRow {
    uint32_t person = 1101;
    uint32_t achievement = 0;
    uint32_t merit = 0;  // 3 × achievement / 100 + 10
    uint32_t bonus = 0;
    uint32_t rank = 4;
};

// Kinds below 6 name the result window's backdrop; 7 awards without a
// window. The result window is not built yet: every kind awards as kind 7
// does.
enum MeritKind : int {
    MERIT_KIND_FIELD_LAND = 0,
    MERIT_KIND_SIEGE_CASTLE = 1,
    MERIT_KIND_SIEGE_MOUNTAIN_FORT = 2,
    MERIT_KIND_SIEGE_SEA_FORT = 3,
    MERIT_KIND_SIEGE_ATTACK = 4,
    MERIT_KIND_FIELD_WATER = 5,
    MERIT_KIND_MERITS_ONLY = 7,
};
void ShowMeritResult(MeritRow rows[5], int kind);
