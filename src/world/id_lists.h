// Small helpers over lists of ids that many world rules share.
#pragma once

#include <cstdint>

// Shuffles n values with the shared generator: for i from n down to 2 the
// value at i - 1 changes place with one drawn from 0..i-1.
void ShuffleU32Array(uint32_t* a, int n);
// Two pairs of u16 ids are equal element by element.
int bSameIdPair(const uint16_t* a, const uint16_t* b);
// Moves every entry other than v to the front in order, fills the rest with v
// and answers how many were kept.
template <class T>
int CompactIdList(T* a, T v, int n) {
    int kept = 0;
    for (int i = 0; i < n; ++i)
        if (a[i] != v) a[kept++] = a[i];
    for (int i = kept; i < n; ++i) a[i] = v;
    return kept;
}
// low when v <= low, else min(v, high); unsigned.
constexpr uint32_t ClampToRangeUnsigned(uint32_t low, uint32_t v, uint32_t high) {
    return v <= low ? low : (v < high ? v : high);
}
