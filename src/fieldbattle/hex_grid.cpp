/*
 * Steps, distances, rings and point lists on a hex grid stored as offset columns and rows, plus
 * screen-direction, scroll-cursor and bit-array helpers. Movement goes through HexNeighbour, on
 * which walks, line tests and rings are built, while distance converts to axial coordinates first.
 * The set operations mark points in a bit mask and read it back. Functions that fill a list return
 * its count and write no end marker, so the caller keeps the count and supplies a large enough
 * buffer.
 */
#include "fieldbattle/hex_grid.h"

#include "sim/random_alt.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace {

// Axial coordinates of a hex: q the column, r the row shifted by half the column.
struct Axial {
    int q, r;
};
// Taking the parity off first keeps the halving exact: (3, 5) becomes q 3, r 5 - 1 = 4.
Axial ToAxial(int x, int y) { return {x, y - (x - (x & 1)) / 2}; }

}  // namespace

int IsOnMap(int x, int y) { return x >= 0 && x < HEX_MAP_SIZE && y >= 0 && y < HEX_MAP_SIZE ? 1 : 0; }
int IsOnEdge(int x, int y) { return x == 0 || y == 0 || x == HEX_MAP_SIZE - 1 || y == HEX_MAP_SIZE - 1 ? 1 : 0; }

HexPoint HexNeighbour(int x, int y, int direction) {
    // Odd columns sit lower, so a diagonal's row change depends on the starting column: north-east
    // of (4, 5) is (5, 4), but of (5, 5) it is (6, 5).
    const int p = x & 1;
    switch (direction) {
    case 0: return {x, y - 1};
    case 1: return {x + 1, y + p - 1};
    case 2: return {x + 1, y + p};
    case 3: return {x, y + 1};
    case 4: return {x - 1, y + p};
    case 5: return {x - 1, y + p - 1};
    default: return {x, y};
    }
}

HexPoint WalkHex(int x, int y, int direction, int n) {
    HexPoint h{x, y};
    // Column parity flips on each diagonal step, so the offset can't simply be multiplied by n.
    // Zero or negative n returns the start.
    for (int i = 0; i < n; ++i) h = HexNeighbour(h.x, h.y, direction);
    return h;
}

int bMakeHexPoint(HexPoint* out, int x, int y) {
    if (!IsOnMap(x, y)) return 0;
    *out = HexPoint{x, y};
    return 1;
}

uint32_t HexDistance(int x1, int y1, int x2, int y2) {
    if (!IsOnMap(x1, y1) || !IsOnMap(x2, y2)) return UINT32_MAX;
    // In axial coordinates the two diagonal walks of the line reduce to
    // this sum: the steps along the columns and the rows left over.
    const Axial a = ToAxial(x1, y1), b = ToAxial(x2, y2);
    const int dq = b.q - a.q, dr = b.r - a.r;
    // From (0, 0) to (3, 4) dq and dr are both 3, giving (3 + 3 + 6) / 2 = 6: three diagonal
    // steps, then three south.
    return static_cast<uint32_t>((std::abs(dq) + std::abs(dr) + std::abs(dq + dr)) / 2);
}

int HexDirection(int x1, int y1, int x2, int y2) {
    if (!IsOnMap(x1, y1) || !IsOnMap(x2, y2)) return 6;
    if (x1 == x2) return y1 == y2 ? 6 : y1 > y2 ? 0 : 3;
    if (y1 == y2) {
        // On one row only a neighbour lies on a line.
        for (int d = 0; d < 6; ++d)
            if (HexNeighbour(x1, y1, d) == HexPoint{x2, y2}) return d;
        return 6;
    }
    // A diagonal step changes the column by exactly one, so walking the column difference must
    // land on the target if it lies on that line. From (2, 2) to (5, 3), direction 2 passes (3, 2)
    // and (4, 3) and arrives.
    const int candidate = y1 > y2 ? (x1 > x2 ? 5 : 1) : (x1 > x2 ? 4 : 2);
    return WalkHex(x1, y1, candidate, std::abs(x1 - x2)) == HexPoint{x2, y2} ? candidate : 6;
}

// Needs room for up to 6 * radius points, or one for radius 0. The centre may be off the map.
int HexRing(int x, int y, int radius, HexPoint* out) {
    if (radius < 0) return 0;
    if (radius == 0) {
        if (!IsOnMap(x, y)) return 0;
        out[0] = HexPoint{x, y};
        return 1;
    }
    // From the south-west corner round the ring; cells off the map are
    // walked through but not written.
    int n = 0;
    HexPoint h = WalkHex(x, y, 4, radius);
    for (int d = 0; d < 6; ++d)
        for (int i = 0; i < radius; ++i) {
            h = HexNeighbour(h.x, h.y, d);
            if (IsOnMap(h.x, h.y)) out[n++] = h;
        }
    return n;
}

int HexesInRange(int x, int y, int r1, int r2, HexPoint* out) {
    // A negative lower radius is raised to 0; if both are negative the loop doesn't run.
    const int lo = std::max(0, std::min(r1, r2)), hi = std::max(r1, r2);
    int n = 0;
    for (int r = lo; r <= hi; ++r) n += HexRing(x, y, r, out + n);
    return n;
}

int HexesWithin(int x, int y, int radius, HexPoint* out, int includeCentre) {
    return HexesInRange(x, y, includeCentre ? 0 : 1, radius, out);
}

int HexInList(int x, int y, const HexPoint* hexes, int count) {
    for (int i = 0; i < count; ++i)
        if (hexes[i].x == x && hexes[i].y == y) return 1;
    return 0;
}

int HexListCount(const HexPoint* hexes) {
    // Relies on an off-map end marker, such as a default HexPoint; without one the scan runs past
    // the list.
    int n = 0;
    while (IsOnMap(hexes[n].x, hexes[n].y)) ++n;
    return n;
}

namespace {

// One bit per cell: bit x of row y.
struct HexMask {
    uint32_t rows[HEX_MAP_SIZE] = {};
    void Mark(const HexPoint* list, int count) {
        for (int i = 0; i < count; ++i)
            if (IsOnMap(list[i].x, list[i].y)) rows[list[i].y] |= 1u << list[i].x;
    }
    // Has no range test of its own, so callers must check the point is on the map first.
    bool Has(const HexPoint& h) const { return (rows[h.y] >> h.x) & 1u; }
};

int FilterHexList(const HexPoint* a, int countA, const HexPoint* b, int countB, HexPoint* out, bool keepMarked) {
    HexMask mask;
    mask.Mark(b, countB);
    int n = 0;
    // Duplicates in A survive. The write index never passes the read index, so `out` may be A
    // itself.
    for (int i = 0; i < countA; ++i)
        if (IsOnMap(a[i].x, a[i].y) && mask.Has(a[i]) == keepMarked) out[n++] = a[i];
    return n;
}

}  // namespace

int IntersectHexLists(const HexPoint* a, int countA, const HexPoint* b, int countB, HexPoint* out) {
    return FilterHexList(a, countA, b, countB, out, true);
}

int SubtractHexLists(const HexPoint* a, int countA, const HexPoint* b, int countB, HexPoint* out) {
    return FilterHexList(a, countA, b, countB, out, false);
}

int nUniteHexLists(const HexPoint* a, int countA, const HexPoint* b, int countB, HexPoint* out) {
    HexMask mask;
    mask.Mark(a, countA);
    mask.Mark(b, countB);
    int n = 0;
    // Clearing the lowest set bit each time yields columns in ascending order: a row of binary
    // 1010 gives 1, then 3.
    for (int y = 0; y < HEX_MAP_SIZE; ++y)
        for (uint32_t row = mask.rows[y]; row; row &= row - 1) out[n++] = HexPoint{std::countr_zero(row), y};
    return n;
}

int nSortHexList(HexPoint* hexes, int count) {
    HexMask mask;
    // The mask is complete before the list is overwritten, and the result can't be longer than the
    // input.
    mask.Mark(hexes, count);
    int n = 0;
    for (int y = 0; y < HEX_MAP_SIZE; ++y)
        for (uint32_t row = mask.rows[y]; row; row &= row - 1) hexes[n++] = HexPoint{std::countr_zero(row), y};
    return n;
}

int NearestHexes(int x, int y, const HexPoint* hexes, int count, HexPoint* out) {
    uint32_t best = UINT32_MAX;
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const uint32_t d = HexDistance(x, y, hexes[i].x, hexes[i].y);
        if (d < best) {
            best = d;
            // A closer hex discards the ties collected so far, then is stored by the test below.
            n = 0;
        }
        if (d == best) out[n++] = hexes[i];
    }
    return n;
}

HexPoint PickNearestHex(int x, int y, const HexPoint* hexes, int count) {
    // The tied points are counted, not copied: an off-map centre ties the
    // whole list, however long it is.
    uint32_t best = UINT32_MAX;
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const uint32_t d = HexDistance(x, y, hexes[i].x, hexes[i].y);
        if (d < best) {
            best = d;
            n = 0;
        }
        if (d == best) ++n;
    }
    if (n == 0) return HexPoint{};
    int pick = static_cast<int>(RandAlt(n));
    // Second pass counts `pick` down on ties only: with pick 2, the third tied hex is returned.
    for (int i = 0; i < count; ++i)
        if (HexDistance(x, y, hexes[i].x, hexes[i].y) == best && pick-- == 0) return hexes[i];
    return HexPoint{};
}

int nPixelDirection16(int x0, int y0, int x1, int y1) {
    const int dx = x1 - x0, dy = y1 - y0, ax = std::abs(dx), ay = std::abs(dy);
    const bool right = dx >= 0, down = dy >= 0;
    // Slope limits 1/5, 2/3, 3/2 and 5 are cross-multiplied, so a zero dx needs no division. An
    // offset of (10, 5) fails 25 <= 10 but passes 15 <= 20, giving 1; identical points give 0.
    if (5 * ay <= ax) return right ? 0 : 8;
    if (3 * ay <= 2 * ax) return down ? (right ? 1 : 7) : (right ? 15 : 9);
    if (2 * ay <= 3 * ax) return down ? (right ? 2 : 6) : (right ? 14 : 10);
    if (ay <= 5 * ax) return down ? (right ? 3 : 5) : (right ? 13 : 11);
    return down ? 4 : 12;
}

int nScrollCursorAt(int x, int y) {
    constexpr int w = 800, h = 600, band = 32;
    if (x < 0 || x >= w || y < 0 || y >= h) return 1;
    // The outer quarters of each edge count as corners, so (100, 10) gives 10, as does (10, 100)
    // from the left band.
    if (y < band) return x < w / 4 ? 10 : x <= 3 * w / 4 ? 11 : 4;
    if (y > h - band) return x < w / 4 ? 8 : x <= 3 * w / 4 ? 7 : 6;
    if (x < band) return y < h / 4 ? 10 : y <= 3 * h / 4 ? 9 : 8;
    if (x > w - band) return y < h / 4 ? 4 : y <= 3 * h / 4 ? 5 : 6;
    return 1;
}

void SetBitInArray(uint8_t* bytes, int i, int on) {
    // Bits count from the lowest of each byte: i = 10 is mask 4 in byte 1. The index must be
    // non-negative and inside the array.
    const uint8_t bit = static_cast<uint8_t>(1u << (i % 8));
    if (on) bytes[i / 8] |= bit;
    else bytes[i / 8] &= static_cast<uint8_t>(~bit);
}

// Compare the result with zero, not one: a set bit 10 answers 4.
int IsBitInArray(const uint8_t* bytes, int i) { return static_cast<int>(bytes[i / 8] & (1u << (i % 8))); }
