/*
 * Shuffles id lists in place and compares id pairs in order, so a swapped pair counts as
 * different.
 */
#include "world/id_lists.h"

#include "engine/base.h"

void ShuffleU32Array(uint32_t* a, int n) {
    for (int i = n; i >= 2; --i) {
        int j = static_cast<int>(Rand(static_cast<uint32_t>(i)));
        uint32_t t = a[i - 1];
        a[i - 1] = a[j];
        a[j] = t;
    }
}

int bSameIdPair(const uint16_t* a, const uint16_t* b) { return a[0] == b[0] && a[1] == b[1] ? 1 : 0; }
