/*
 * Strict comparisons for the merge sorter: equal keys give 0, which keeps its sort stable.
 */
#include "engine/sort.h"

uint32_t CompareUnsignedForSort(uint32_t context, uint32_t a, uint32_t b) { return context == 0 ? (a < b) : (b < a); }

uint32_t CompareSignedForSort(uint32_t context, uint32_t a, uint32_t b) {
    int32_t sa = static_cast<int32_t>(a), sb = static_cast<int32_t>(b);
    return context == 0 ? (sa < sb) : (sa > sb);
}
