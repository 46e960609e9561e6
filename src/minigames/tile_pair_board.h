// The tile-pair board as data: a 10x10 grid of tile kinds (0 empty, 1..16 the
// military books), the board's deal, the search for a link of at most three
// straight segments between two tiles of one kind, the test whether any pair
// can still be taken, the fall of a column when a tile leaves, and the
// geometry of a drawn link.
#pragma once

#include "engine/geometry.h"

#include <cstdint>

class CSurface;

constexpr int kTileGridSide = 10;
constexpr int kTileGridCells = kTileGridSide * kTileGridSide;
constexpr int kTileKinds = 16;
constexpr int kTileWidth = 68;
constexpr int kTileHeight = 44;

// Cell (c, r) of the grid: column c from the left, row r from the bottom,
// both 0..9; the board itself takes columns 1..C and rows 1..R.
struct TileCell {
    int c = 0;
    int r = 0;
    bool operator==(const TileCell&) const = default;
};
constexpr int TileCellIndex(const TileCell& cell) { return kTileGridSide * cell.c + cell.r; }

// The columns and rows of the board at the level (0..5).
struct TileBoardSize {
    int columns;
    int rows;
};
TileBoardSize GetTileBoardSize(int level);

// Entry i (0..15) of the order in which kinds come into play: the four
// subjects of volume 0 first, then of volume 1 and so on.
int TileKindInOrder(int i);
// Whether the kind (1..16) is among the first `kinds` of that order.
bool bIsTileKindInPlay(int kind, int kinds);

// Clears the grid and deals tiles / 2 pairs over the C x R board, pair p of
// the kind TileKindInOrder(p mod K), each tile on a random empty cell.
void DealTiles(uint8_t* grid, int columns, int rows, int kinds, int tiles);

// 1 when a and b share a column or a row and every cell between them is
// empty; a itself is tested only when included, b likewise.
int IsSegmentClear(const uint8_t* grid, const TileCell& a, int includeA, const TileCell& b, int includeB);

// A link: n segments (0 neighbours, 1 straight, 2 one bend, 3 two bends)
// through the cells p[0] (the first tile) .. p[n] (the second).
struct TileLink {
    int n = 0;
    TileCell p[4] = {};
};
// 1 with the link when the two tiles (same non-zero kind, different cells)
// can be joined; the first link in the order of trial wins.
int FindLink(const uint8_t* grid, const TileCell& a, const TileCell& b, TileLink* link);
// 1 when some pair of one kind on the grid can be linked.
int HasAnyMove(const uint8_t* grid);
// Takes the tile away; the cells above it in its column move down one row.
void RemoveTile(uint8_t* grid, const TileCell& cell);

// The screen ends of segment k (1..n) of the link on a board whose cell
// (1, 1) picture has its top-left corner at `origin`.
struct TileSegment {
    CPoint from;
    CPoint to;
};
TileSegment GetLinkSegment(const CPoint& origin, const TileLink& link, int k);
// Draws segment k into the canvas standing at `canvasAt` on the screen:
// 4 pixels wide in palette index 255.
void DrawLinkSegment(CSurface* canvas, const CPoint& canvasAt, const CPoint& origin, const TileLink& link, int k);
