#include "minigames/tile_pair_board.h"

#include "engine/base.h"
#include "engine/surface.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

bool bIsOnGrid(const TileCell& cell) {
    return cell.c >= 0 && cell.c < kTileGridSide && cell.r >= 0 && cell.r < kTileGridSide;
}

uint8_t At(const uint8_t* grid, const TileCell& cell) { return grid[TileCellIndex(cell)]; }

int Sign(int v) { return (v > 0) - (v < 0); }

// The candidate lines for a two-bend link, in order of trial: from `to`
// towards `from` (both included), then beyond `to` outwards to its edge, then
// beyond `from` outwards to the other edge.
int ListCandidates(int from, int to, int* out) {
    int count = 0;
    const int step = to > from ? -1 : 1;
    for (int v = to;; v += step) {
        out[count++] = v;
        if (v == from) break;
    }
    if (to > from) {
        for (int v = to + 1; v < kTileGridSide; ++v) out[count++] = v;
        for (int v = from - 1; v >= 0; --v) out[count++] = v;
    } else {
        for (int v = to - 1; v >= 0; --v) out[count++] = v;
        for (int v = from + 1; v < kTileGridSide; ++v) out[count++] = v;
    }
    return count;
}

}  // namespace

TileBoardSize GetTileBoardSize(int level) {
    static constexpr TileBoardSize kSizes[] = {{6, 5}, {6, 6}, {7, 6}, {8, 7}, {8, 8}, {8, 8}};
    return kSizes[std::clamp(level, 0, 5)];
}

int TileKindInOrder(int i) {
    i &= 15;
    return (i % 4) * 4 + i / 4 + 1;
}

bool bIsTileKindInPlay(int kind, int kinds) {
    const int volume = (kind - 1) % 4, subject = (kind - 1) / 4;
    return volume < kinds / 4 || (volume == kinds / 4 && subject < kinds % 4);
}

void DealTiles(uint8_t* grid, int columns, int rows, int kinds, int tiles) {
    std::memset(grid, 0, kTileGridCells);
    columns = std::clamp(columns, 1, 8);
    rows = std::clamp(rows, 1, 8);
    kinds = std::clamp(kinds, 1, kTileKinds);
    tiles = std::min(tiles, columns * rows);
    for (int p = 0; p < tiles / 2; ++p) {
        const auto kind = static_cast<uint8_t>(TileKindInOrder(p % kinds));
        for (int placed = 0; placed < 2;) {
            const int c = Rand(static_cast<uint16_t>(columns));
            const int r = Rand(static_cast<uint16_t>(rows));
            uint8_t& cell = grid[TileCellIndex({c + 1, r + 1})];
            if (cell == 0) {
                cell = kind;
                ++placed;
            }
        }
    }
}

int IsSegmentClear(const uint8_t* grid, const TileCell& a, int includeA, const TileCell& b, int includeB) {
    if (!bIsOnGrid(a) || !bIsOnGrid(b) || (a.c != b.c && a.r != b.r)) return 0;
    if (a == b) return includeA || includeB ? At(grid, a) == 0 : 1;
    const int dc = Sign(b.c - a.c), dr = Sign(b.r - a.r);
    for (TileCell cell = a;; cell = {cell.c + dc, cell.r + dr}) {
        const bool tested = cell == a ? includeA : cell == b ? includeB : true;
        if (tested && At(grid, cell) != 0) return 0;
        if (cell == b) return 1;
    }
}

int FindLink(const uint8_t* grid, const TileCell& a, const TileCell& b, TileLink* link) {
    if (!bIsOnGrid(a) || !bIsOnGrid(b) || a == b || At(grid, a) == 0 || At(grid, a) != At(grid, b)) return 0;
    TileLink found;
    found.p[0] = a;
    auto done = [&](int n) {
        found.n = n;
        found.p[n] = b;
        if (link) *link = found;
        return 1;
    };
    if ((a.c == b.c && std::abs(a.r - b.r) == 1) || (a.r == b.r && std::abs(a.c - b.c) == 1)) {
        found.n = 0;
        if (link) *link = found;
        return 1;
    }
    if ((a.c == b.c || a.r == b.r) && IsSegmentClear(grid, a, 0, b, 0)) return done(1);
    for (const TileCell k : {TileCell{a.c, b.r}, TileCell{b.c, a.r}}) {
        if (IsSegmentClear(grid, a, 0, k, 1) && IsSegmentClear(grid, b, 0, k, 1)) {
            found.p[1] = k;
            return done(2);
        }
    }
    int lines[kTileGridSide + 2];
    const int columns = ListCandidates(a.c, b.c, lines);
    for (int i = 0; i < columns; ++i) {
        const TileCell ka{lines[i], a.r}, kb{lines[i], b.r};
        if (!IsSegmentClear(grid, ka, 1, kb, 1)) continue;
        if (IsSegmentClear(grid, a, 0, ka, 1) && IsSegmentClear(grid, b, 0, kb, 1)) {
            found.p[1] = ka;
            found.p[2] = kb;
            return done(3);
        }
    }
    const int rows = ListCandidates(a.r, b.r, lines);
    for (int i = 0; i < rows; ++i) {
        const TileCell ka{a.c, lines[i]}, kb{b.c, lines[i]};
        if (!IsSegmentClear(grid, ka, 1, kb, 1)) continue;
        if (IsSegmentClear(grid, a, 0, ka, 1) && IsSegmentClear(grid, b, 0, kb, 1)) {
            found.p[1] = ka;
            found.p[2] = kb;
            return done(3);
        }
    }
    return 0;
}

int HasAnyMove(const uint8_t* grid) {
    TileCell cells[kTileGridCells];
    for (int kind = 1; kind <= kTileKinds; ++kind) {
        int count = 0;
        for (int r = 0; r < kTileGridSide; ++r)
            for (int c = 0; c < kTileGridSide; ++c)
                if (grid[TileCellIndex({c, r})] == kind) cells[count++] = {c, r};
        for (int i = 0; i < count; ++i)
            for (int j = 0; j < count; ++j)
                if (i != j && FindLink(grid, cells[j], cells[i], nullptr)) return 1;
    }
    return 0;
}

void RemoveTile(uint8_t* grid, const TileCell& cell) {
    if (!bIsOnGrid(cell)) return;
    uint8_t* column = grid + std::ptrdiff_t{kTileGridSide} * cell.c;
    for (int r = cell.r; r < kTileGridSide - 1; ++r) column[r] = column[r + 1];
    column[kTileGridSide - 1] = 0;
}

namespace {

CPoint CellCentre(const CPoint& origin, const TileCell& cell) {
    return {origin.x + kTileWidth * (cell.c - 1) + kTileWidth / 2,
            origin.y - kTileHeight * (cell.r - 1) + kTileHeight / 2};
}

// Half a cell from `from` towards `to` along their common line.
CPoint HalfCellTowards(const CPoint& from, const CPoint& to) {
    return {from.x + Sign(to.x - from.x) * (kTileWidth / 2), from.y + Sign(to.y - from.y) * (kTileHeight / 2)};
}

}  // namespace

TileSegment GetLinkSegment(const CPoint& origin, const TileLink& link, int k) {
    const int n = std::clamp(link.n, 0, 3);
    k = std::clamp(k, 1, std::max(n, 1));
    CPoint points[4];
    for (int i = 0; i <= n; ++i) points[i] = CellCentre(origin, link.p[i]);
    if (n == 3 && link.p[1].c == link.p[2].c) {
        // A U shape: the middle column stands a quarter cell nearer the tiles.
        const int x = link.p[1].c;
        const int side = Sign(link.p[0].c - x);
        if (side != 0 && side == Sign(link.p[3].c - x)) {
            points[1].x += side * (kTileWidth / 4);
            points[2].x += side * (kTileWidth / 4);
        }
    }
    TileSegment segment{points[k - 1], points[k]};
    if (k == 1) segment.from = HalfCellTowards(points[0], points[1]);
    if (k == n) segment.to = HalfCellTowards(points[n], points[n - 1]);
    return segment;
}

void DrawLinkSegment(CSurface* canvas, const CPoint& canvasAt, const CPoint& origin, const TileLink& link, int k) {
    if (!canvas || link.n < 1 || k < 1 || k > link.n) return;
    const TileSegment s = GetLinkSegment(origin, link, k);
    canvas->DrawLine({s.from.x - canvasAt.x, s.from.y - canvasAt.y}, {s.to.x - canvasAt.x, s.to.y - canvasAt.y}, 255,
                     4);
}
