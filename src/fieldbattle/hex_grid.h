// The 30 × 30 hex map of the field battle: column x and row y 0..29, odd
// columns half a hex lower; directions 0 north, 1 north-east, 2 south-east,
// 3 south, 4 south-west, 5 north-west. Hex lists end at the first pair that
// lies off the map.
#pragma once

#include <cstdint>

constexpr int HEX_MAP_SIZE = 30;

struct HexPoint {
    int x = -1, y = -1;
    bool operator==(const HexPoint&) const = default;
};

int IsOnMap(int x, int y);
// Column 0 or 29, or row 0 or 29 (no range test).
int IsOnEdge(int x, int y);
// (x, y) into `out` when it is on the map (1); else 0 and `out` unchanged.
int bMakeHexPoint(HexPoint* out, int x, int y);
// The neighbour in the direction (no bounds test); any other direction
// answers the hex itself. A negative column takes its absolute value's parity.
HexPoint HexNeighbour(int x, int y, int direction);
// n steps in one direction; the steps between may leave the map.
HexPoint WalkHex(int x, int y, int direction, int n);
// Steps between two hexes; the largest unsigned value (-1) when either is
// off the map.
uint32_t HexDistance(int x1, int y1, int x2, int y2);
// The direction of the straight line from the first hex through the second;
// 6 when none (on one row only neighbours have one).
int HexDirection(int x1, int y1, int x2, int y2);
// The on-map hexes at exactly the radius in ring order: from the south-west
// corner (radius steps in direction 4) r steps in each direction 0..5, the
// corner itself last. Radius 0: the centre when it is on the map.
int HexRing(int x, int y, int radius, HexPoint* out);
// The rings min(r1, r2)..max(r1, r2), one after the other.
int HexesInRange(int x, int y, int r1, int r2, HexPoint* out);
// The rings from 1 (0 with the centre) to the radius; the radii may come in
// either order, so radius 0 without the centre gives rings 0 and 1.
int HexesWithin(int x, int y, int radius, HexPoint* out, int includeCentre);
int HexInList(int x, int y, const HexPoint* hexes, int count);
int HexListCount(const HexPoint* hexes);
// The points of A that are on the map and in (not in) B, in A's order.
int IntersectHexLists(const HexPoint* a, int countA, const HexPoint* b, int countB, HexPoint* out);
int SubtractHexLists(const HexPoint* a, int countA, const HexPoint* b, int countB, HexPoint* out);
// Every on-map point of A or B once, by row, then column (at most 900).
int nUniteHexLists(const HexPoint* a, int countA, const HexPoint* b, int countB, HexPoint* out);
// The list's on-map points once each, by row then column, over the list.
int nSortHexList(HexPoint* hexes, int count);
// The listed hexes at the least distance from (x, y), in list order; an
// off-map point counts as the farthest of all.
int NearestHexes(int x, int y, const HexPoint* hexes, int count, HexPoint* out);
// One of the nearest listed hexes, at random among equals; (-1, -1) for none.
HexPoint PickNearestHex(int x, int y, const HexPoint* hexes, int count);

// The sector 0..15 of the direction between two pixel points, clockwise
// from east (y grows downward); a boundary falls into the flatter sector.
int nPixelDirection16(int x0, int y0, int x1, int y1);
// The cursor kind at a screen point: a scroll cursor 4..11 in the 32-pixel
// bands along the edges of the 800 x 600 screen, else 1.
int nScrollCursorAt(int x, int y);

// Bit i of a byte array: set or cleared; the test answers the masked byte.
void SetBitInArray(uint8_t* bytes, int i, int on);
int IsBitInArray(const uint8_t* bytes, int i);
