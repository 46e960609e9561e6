#include "fieldbattle/hex_grid.h"

#include "sim/random_alt.h"

#include <cstdlib>

namespace {

// Axial coordinates of a hex: q the column, r the row shifted by half the column.
struct Axial {
    int q, r;
};
Axial ToAxial(int x, int y) { return {x, y - (x - (x & 1)) / 2}; }

}  // namespace

int IsOnMap(int x, int y) { return x >= 0 && x < HEX_MAP_SIZE && y >= 0 && y < HEX_MAP_SIZE ? 1 : 0; }
int IsOnEdge(int x, int y) { return x == 0 || y == 0 || x == HEX_MAP_SIZE - 1 || y == HEX_MAP_SIZE - 1 ? 1 : 0; }

HexPoint HexNeighbour(int x, int y, int direction) {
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

uint32_t HexDistance(int x1, int y1, int x2, int y2) {
    if (!IsOnMap(x1, y1) || !IsOnMap(x2, y2)) return UINT32_MAX;
    const Axial a = ToAxial(x1, y1), b = ToAxial(x2, y2);
    const int dq = b.q - a.q, dr = b.r - a.r;
    return static_cast<uint32_t>((std::abs(dq) + std::abs(dr) + std::abs(dq + dr)) / 2);
}

int HexDirection(int x1, int y1, int x2, int y2) {
    const Axial a = ToAxial(x1, y1), b = ToAxial(x2, y2);
    const int dq = b.q - a.q, dr = b.r - a.r;
    if (dq == 0 && dr == 0) return 6;
    if (dq == 0) return dr < 0 ? 0 : 3;
    if (dr == 0) return dq > 0 ? 2 : 5;
    if (dq == -dr) return dq > 0 ? 1 : 4;
    return 6;
}

int HexRing(int x, int y, int radius, HexPoint* out) {
    int n = 0;
    if (radius < 0 || !IsOnMap(x, y)) return 0;
    for (int cx = x - radius; cx <= x + radius; ++cx)
        for (int cy = y - radius; cy <= y + radius; ++cy)
            if (IsOnMap(cx, cy) && HexDistance(x, y, cx, cy) == static_cast<uint32_t>(radius)) out[n++] = {cx, cy};
    return n;
}

int HexesInRange(int x, int y, int r1, int r2, HexPoint* out) {
    int n = 0;
    for (int r = r1 < 0 ? 0 : r1; r <= r2; ++r) n += HexRing(x, y, r, out + n);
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
    int n = 0;
    while (IsOnMap(hexes[n].x, hexes[n].y)) ++n;
    return n;
}

int IntersectHexLists(const HexPoint* a, int countA, const HexPoint* b, int countB, HexPoint* out) {
    int n = 0;
    for (int i = 0; i < countA; ++i)
        if (HexInList(a[i].x, a[i].y, b, countB)) out[n++] = a[i];
    return n;
}

int SubtractHexLists(const HexPoint* a, int countA, const HexPoint* b, int countB, HexPoint* out) {
    int n = 0;
    for (int i = 0; i < countA; ++i)
        if (!HexInList(a[i].x, a[i].y, b, countB)) out[n++] = a[i];
    return n;
}

int NearestHexes(int x, int y, const HexPoint* hexes, int count, HexPoint* out) {
    uint32_t best = UINT32_MAX;
    for (int i = 0; i < count; ++i) {
        const uint32_t d = HexDistance(x, y, hexes[i].x, hexes[i].y);
        if (d < best) best = d;
    }
    int n = 0;
    for (int i = 0; i < count; ++i)
        if (HexDistance(x, y, hexes[i].x, hexes[i].y) == best) out[n++] = hexes[i];
    return n;
}

HexPoint PickNearestHex(int x, int y, const HexPoint* hexes, int count) {
    if (count <= 0) return {};
    HexPoint nearest[HEX_MAP_SIZE * HEX_MAP_SIZE];
    const int n = NearestHexes(x, y, hexes, count > HEX_MAP_SIZE * HEX_MAP_SIZE ? HEX_MAP_SIZE * HEX_MAP_SIZE : count, nearest);
    return n ? nearest[RandAlt(n)] : HexPoint{};
}
