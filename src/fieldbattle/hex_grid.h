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
int IsOnEdge(int x, int y);
HexPoint HexNeighbour(int x, int y, int direction);
// Steps between two hexes; the largest unsigned value when either is off the map.
uint32_t HexDistance(int x1, int y1, int x2, int y2);
// The direction of the straight line from the first hex toward the second;
// 6 when none.
int HexDirection(int x1, int y1, int x2, int y2);
// The on-map hexes at exactly the radius (0: the hex itself), in column order.
int HexRing(int x, int y, int radius, HexPoint* out);
// The on-map hexes at distance r1..r2, ring by ring.
int HexesInRange(int x, int y, int r1, int r2, HexPoint* out);
// The on-map hexes at distance 1 (0 with the centre) up to the radius.
int HexesWithin(int x, int y, int radius, HexPoint* out, int includeCentre);
int HexInList(int x, int y, const HexPoint* hexes, int count);
int HexListCount(const HexPoint* hexes);
int IntersectHexLists(const HexPoint* a, int countA, const HexPoint* b, int countB, HexPoint* out);
int SubtractHexLists(const HexPoint* a, int countA, const HexPoint* b, int countB, HexPoint* out);
// The listed hexes at the least distance from (x, y).
int NearestHexes(int x, int y, const HexPoint* hexes, int count, HexPoint* out);
// One of the nearest listed hexes, at random among equals; (-1, -1) for none.
HexPoint PickNearestHex(int x, int y, const HexPoint* hexes, int count);
