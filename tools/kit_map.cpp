// The sample world's land grids, painted from readable layers, with the places
// on their cells and the ground under the map routes.
#include "tools/kit.h"
#include "tools/map_block_writer.h"
#include "tools/map_grid_writer.h"
#include "tools/map_route_writer.h"
#include "tools/world_sources.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <queue>

namespace kit {

namespace {

// The most steps a route may have. PaintSampleWorld treats a longer walk as none at all, and holds
// the staircase that replaces it to the same limit.
constexpr int MAX_ROUTE_STEPS = 251;
constexpr int kMapCellsX = 440, kMapCellsY = 280;
constexpr int SEARCH_MARGIN = 40;  // cells around a route's two ends that its walk may use

// The layer's rows without its comment lines.
bool ReadLayer(const std::string& path, std::vector<std::string>& rows) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A '#' in the first column marks a comment, so a layer row cannot begin with it. Skipped
        // lines do not count as rows, which keeps row numbers in step with the grid.
        if (line.empty() || line[0] == '#') continue;
        rows.push_back(line);
    }
    return true;
}

// Terrain is one hexadecimal digit. '~' is a second way to write 5, the kind a sea lane may cross;
// -1 marks a bad character.
int TerrainOfChar(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c == '~') return 5;
    return -1;
}

// The ground kind an army reads on a painted cell: 4 a place, 11 what it
// may never enter, else the stored terrain.
int ArmyKind(uint16_t cell) {
    // The low nine bits hold the terrain, or a place id plus 16; the upper seven hold the area. A
    // cell of 21507 is area 42 with terrain 3, as 42 * 512 + 3 = 21507.
    const int low = cell & 0x1FF;
    if (low >= 16) return 4;
    // 9 passes through unchanged, but ArmyCellCost has no case for it, so it costs as much as 11.
    if (low >= 6 && low != 9) return 11;
    return low;
}

// Direction codes 0 to 3 are up, left, right and down, with y growing downwards. The opposite of d
// is 3 - d. Both arrays must keep this order, as the codes are stored in the routes.
constexpr int kDx[4] = {0, -1, 1, 0};
constexpr int kDy[4] = {-1, 0, 0, 1};

struct Walk {
    std::vector<uint8_t> codes;  // from the start to the end
    int cost = 0;
};

// Whether a route may lead over the cell: its own ends, and for a land route
// open land and hills, for a sea lane water.
bool RouteMayEnter(const MapGridCanvas& grid, int x, int y, bool sea, int endA, int endB) {
    const uint16_t cell = grid.Get(x, y);
    const int kind = ArmyKind(cell);
    if (kind == 4) {
        // Undoes the offset of 16 to get the place id: a low part of 21 is place 5. Other places
        // block the walk, though an army could enter them.
        const int place = (cell & 0x1FF) - 16;
        return place == endA || place == endB;
    }
    return sea ? kind == 5 : (kind == 2 || kind == 3);
}

// The cheapest walk between two cells (fewer steps on equal cost) inside the
// box around them; false when there is none.
bool CheapestWalk(const MapGridCanvas& grid, int x0, int y0, int x1, int y1, bool sea, int endA, int endB, Walk& out) {
    // The box keeps the search small. With x0 = 10 and x1 = 60 it spans columns 0 to 100, the left
    // side being cut off at the edge of the grid.
    const int left = std::max(0, std::min(x0, x1) - SEARCH_MARGIN),
              right = std::min(grid.width - 1, std::max(x0, x1) + SEARCH_MARGIN);
    const int top = std::max(0, std::min(y0, y1) - SEARCH_MARGIN),
              bottom = std::min(grid.height - 1, std::max(y0, y1) + SEARCH_MARGIN);
    const int w = right - left + 1, h = bottom - top + 1;
    auto index = [&](int x, int y) { return (y - top) * w + (x - left); };
    // Holds the best key so far for a cell of the box. Cost and steps share one number, cost *
    // 1024 + steps, so one comparison settles cost first and steps second.
    std::vector<long> best(static_cast<size_t>(w) * h, LONG_MAX);
    std::vector<uint8_t> from(static_cast<size_t>(w) * h, 255);  // the step into each cell, 255 none yet
    using Item = std::pair<long, int>;                           // cost * 1024 + steps, cell
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    best[index(x0, y0)] = 0;
    open.push({0, index(x0, y0)});
    while (!open.empty()) {
        auto [key, at] = open.top();
        open.pop();
        // An improved cell is pushed again and its older entry stays in the queue. Such an entry
        // no longer matches `best` and is dropped here.
        if (key != best[at]) continue;
        const int x = left + at % w, y = top + at / w;
        // Every step adds to the key, so the first time the end comes off the queue its key is
        // final.
        if (x == x1 && y == y1) break;
        for (int d = 0; d < 4; ++d) {
            const int nx = x + kDx[d], ny = y + kDy[d];
            if (nx < left || nx > right || ny < top || ny > bottom) continue;
            if (!RouteMayEnter(grid, nx, ny, sea, endA, endB)) continue;
            // The cell entered is charged, so the start is free and the end is paid for. Three
            // plain cells make 3 * 1024 + 3 = 3075; a plain and a hill cell make 3 * 1024 + 2 =
            // 3074 and win, with equal cost and fewer steps.
            const long next = key + ArmyCellCost(grid.Get(nx, ny)) * 1024L + 1;
            const int ni = index(nx, ny);
            if (next < best[ni]) {
                best[ni] = next;
                from[ni] = static_cast<uint8_t>(d);
                open.push({next, ni});
            }
        }
    }
    // When start and end are the same cell the key is 0, and the result is true with no codes and
    // no cost.
    if (best[index(x1, y1)] == LONG_MAX) return false;
    out.codes.clear();
    int x = x1, y = y1;
    // Goes back from the end by undoing the step that led into each cell. The codes come out last
    // first and are reversed below.
    while (x != x0 || y != y0) {
        const int d = from[index(x, y)];  // a direction 0..3 on every cell of the walk
        out.codes.push_back(static_cast<uint8_t>(d));
        x -= kDx[d];
        y -= kDy[d];
    }
    std::reverse(out.codes.begin(), out.codes.end());
    // The division drops the step count and leaves the cost, which holds while there are fewer
    // than 1024 steps; the caller accepts far shorter walks.
    out.cost = static_cast<int>(best[index(x1, y1)] / 1024);
    return true;
}

// Lays the route's ground along a staircase between its ends: open land for a
// land route (in the commandery under it, else in `country`), water of
// `zone` for a sea lane. Places on the way are left standing.
void LayStaircase(MapGridCanvas& grid, int x0, int y0, int x1, int y1, bool sea, int zone, int country) {
    int x = x0, y = y0;
    for (uint8_t d : StaircasePath(x0, y0, x1, y1)) {
        x += kDx[d];
        y += kDy[d];
        const uint16_t cell = grid.Get(x, y);
        const int kind = ArmyKind(cell);
        if (kind == 4) continue;
        if (sea) {
            // Water that is already there keeps its own zone, even if it differs from `zone`.
            if (kind != 5) grid.Set(x, y, MapWaterCell(zone));
        } else if (kind != 2 && kind != 3) {
            // An area of 66 or more is no commandery, so the new land goes to `country` instead.
            // Existing open land and hills are not touched.
            const int high = cell >> 9;
            grid.Set(x, y, MapCell(2, high < 66 ? high : country));
        }
    }
}

// Moves first and then charges, so the start is free, as in CheapestWalk, and the two costs can be
// compared.
int WalkCost(const MapGridCanvas& grid, int x, int y, const std::vector<uint8_t>& codes) {
    int cost = 0;
    for (uint8_t d : codes) {
        x += kDx[d];
        y += kDy[d];
        cost += ArmyCellCost(grid.Get(x, y));
    }
    return cost;
}

}  // namespace

// 65535 stands for closed ground. One such cell lifts a whole walk to the limit PaintSampleWorld
// rejects, while an open walk of 251 steps costs at most 502.
int ArmyCellCost(uint16_t cell) {
    switch (ArmyKind(cell)) {
    case 2:
    case 4:
    case 5: return 1;
    case 3: return 2;
    default: return 65535;
    }
}

bool PaintMapGridFromLayers(const std::string& terrainPath, const std::string& areaPath, int scale, MapGridCanvas& grid,
                            std::string& error) {
    std::vector<std::string> terrain, area;
    if (!ReadLayer(terrainPath, terrain) || !ReadLayer(areaPath, area)) {
        error = "missing layer " + terrainPath + " or " + areaPath;
        return false;
    }
    // Rounds up so that a partly covered last block still needs a layer cell: width 25 at scale 2
    // takes 13 columns. Extra rows and columns in the layers are ignored.
    const int cols = (grid.width + scale - 1) / scale, rows = (grid.height + scale - 1) / scale;
    if (static_cast<int>(terrain.size()) < rows || static_cast<int>(area.size()) < rows) {
        error = "layer rows short: " + terrainPath;
        return false;
    }
    for (int r = 0; r < rows; ++r) {
        if (static_cast<int>(terrain[r].size()) < cols || static_cast<int>(area[r].size()) < 2 * cols) {
            error = "layer row " + std::to_string(r) + " short: " + terrainPath;
            return false;
        }
        for (int c = 0; c < cols; ++c) {
            const int t = TerrainOfChar(terrain[r][c]);
            // An area takes two digits, so column 3 is read from characters 6 and 7, and '4' with
            // '2' is area 42.
            const char hi = area[r][2 * static_cast<size_t>(c)], lo = area[r][2 * static_cast<size_t>(c) + 1];
            if (t < 0 || hi < '0' || hi > '9' || lo < '0' || lo > '9') {
                error = "bad layer cell at row " + std::to_string(r) + " column " + std::to_string(c);
                return false;
            }
            grid.Fill(c * scale, r * scale, scale, scale, MapCell(t, (hi - '0') * 10 + (lo - '0')));
        }
    }
    return true;
}

// The order matters: layers first, then places over them, then the water beside sea forts, then
// the routes, whose search depends on all three. On failure the grids may be partly painted.
bool PaintSampleWorld(const WorldSources& sources, const std::string& worldDir, MapGridCanvas& mainGrid,
                      MapGridCanvas& subGrid, std::vector<RoutePath>& routes, std::string& error) {
    // The main layers are drawn at half size, so one character covers 2 by 2 cells; the small map
    // has one for each cell.
    if (!PaintMapGridFromLayers(worldDir + "/map_terrain.txt", worldDir + "/map_area.txt", 2, mainGrid, error) ||
        !PaintMapGridFromLayers(worldDir + "/submap_terrain.txt", worldDir + "/submap_area.txt", 1, subGrid, error))
        return false;
    // Places whose country belongs to province 9 go on the small map. The range is checked first
    // because `country` is used as an index.
    auto onSmallMap = [&](const PlaceSource& p) {
        return p.country >= 0 && p.country < static_cast<int>(sources.countries.size()) &&
               sources.countries[p.country].province == 9;
    };
    for (const PlaceSource& p : sources.places) {
        MapGridCanvas& grid = onSmallMap(p) ? subGrid : mainGrid;
        if (!grid.Inside(p.x, p.y)) {
            error = "place " + std::to_string(p.id) + " lies off its map";
            return false;
        }
        grid.Set(p.x, p.y, MapPlaceCell(p.id, p.country));
    }
    // A sea fort is a port: one of its four neighbours is water of its zone.
    for (const PlaceSource& p : sources.places) {
        if (p.kind != 3 || onSmallMap(p) || p.waterway < 0 || p.waterway >= 20) continue;
        int free = -1;
        bool port = false;
        for (int d = 0; d < 4; ++d) {
            const uint16_t cell = mainGrid.Get(p.x + kDx[d], p.y + kDy[d]);
            if (cell == MapWaterCell(p.waterway)) port = true;
            // Remembers the first neighbour that lies on the map and holds no place, in case water
            // has to be added.
            if (free < 0 && ArmyKind(cell) != 4 && mainGrid.Inside(p.x + kDx[d], p.y + kDy[d])) free = d;
        }
        // Paints at most one cell, and none when water of the right zone already touches the fort.
        // With no free neighbour the fort stays as it is.
        if (!port && free >= 0) mainGrid.Set(p.x + kDx[free], p.y + kDy[free], MapWaterCell(p.waterway));
    }

    // Indexed by route id. Ids that no source gives, and routes with an end on the small map, keep
    // an empty path.
    routes.assign(489, RoutePath{});
    std::vector<int> laid(routes.size(), 0);
    // First lay the ground where a route finds no walk of its own, then walk
    // every route on the finished grid.
    for (int pass = 0; pass < 2; ++pass) {
        for (const RouteSource& r : sources.routes) {
            if (r.id < 0 || r.id >= static_cast<int>(routes.size()) || r.a < 0 || r.b < 0 ||
                r.a >= static_cast<int>(sources.places.size()) || r.b >= static_cast<int>(sources.places.size()))
                continue;
            // Orders the ends by index, so a route written 7-3 gives the same path as 3-7: both
            // walk from place 7 to place 3.
            const PlaceSource& a = sources.places[std::min(r.a, r.b)];
            const PlaceSource& b = sources.places[std::max(r.a, r.b)];
            if (onSmallMap(a) || onSmallMap(b)) continue;
            const bool sea = r.sea != 0;
            Walk walk;
            const bool found = CheapestWalk(mainGrid, b.x, b.y, a.x, a.y, sea, a.id, b.id, walk) &&
                               walk.codes.size() <= static_cast<size_t>(MAX_ROUTE_STEPS);
            if (pass == 0) {
                if (!found) {
                    // The zone is that of `a` if it is a sea fort with a waterway below 20, else
                    // that of `b` if below 20, else 0.
                    const int zone = a.kind == 3 && a.waterway < 20 ? a.waterway : b.waterway < 20 ? b.waterway : 0;
                    LayStaircase(mainGrid, b.x, b.y, a.x, a.y, sea, zone, a.country);
                    laid[r.id] = 1;
                }
                continue;
            }
            if (!found) {
                // A staircase may cross other places, which CheapestWalk refuses but WalkCost
                // counts as 1. Such a route is still valid, so it is tried before giving up.
                walk.codes = StaircasePath(b.x, b.y, a.x, a.y);
                walk.cost = WalkCost(mainGrid, b.x, b.y, walk.codes);
                if (walk.cost >= 65535 || walk.codes.size() > static_cast<size_t>(MAX_ROUTE_STEPS)) {
                    error = "route " + std::to_string(r.id) + " has no walk";
                    return false;
                }
            }
            RoutePath& path = routes[r.id];
            // The order is turned round but the codes are not: a walk 2, 2, 3 is stored as 3, 2,
            // 2. Following it from `a` means going against each code.
            path.steps.assign(walk.codes.rbegin(), walk.codes.rend());
            path.length = static_cast<uint16_t>(walk.cost);
        }
    }
    return true;
}

bool ReadPaintedMapClasses(const std::string& worldDir, std::vector<char>& out, std::string& error) {
    const std::vector<std::string> rows = ReadTerrainRows(worldDir);
    if (rows.empty()) {
        error = "no terrain layer under " + worldDir;
        return false;
    }
    WorldSources sources;
    if (!ReadWorldSources(worldDir, sources, error)) return false;
    // Both grids start as terrain 11, closed to armies, in area 86. The small one is needed for
    // the call alone and is dropped afterwards.
    MapGridCanvas grid(kMapCellsX, kMapCellsY, MapCell(11, 86));
    MapGridCanvas small(25, 33, MapCell(11, 86));
    std::vector<RoutePath> routes;
    if (!PaintSampleWorld(sources, worldDir, grid, small, routes, error)) return false;
    out.assign(static_cast<size_t>(kMapCellsX) * kMapCellsY, kMapSea);
    for (int y = 0; y < kMapCellsY; ++y) {
        // The layer has half the grid's size, so rows 6 and 7 both read layer row 3. The last row
        // serves if the layer is short.
        const std::string& row = rows[std::min<size_t>(y / 2, rows.size() - 1)];
        for (int x = 0; x < kMapCellsX; ++x) {
            const char layer = static_cast<size_t>(x / 2) < row.size() ? row[x / 2] : '~';
            const uint16_t cell = grid.Get(x, y);
            const int low = cell & 0x1FF, high = cell >> 9;
            char cls = 0;
            // A place has replaced the terrain in its cell, so the class comes from the layer
            // underneath.
            if (low >= 16) cls = MapTerrainClassOf(layer);
            else if (high >= 66 && high <= 85) cls = kMapSea;
            else if (low == 3) cls = kMapHill;
            else if (low >= 10) cls = kMapPeak;
            else cls = kMapPlain;
            out[static_cast<size_t>(y) * kMapCellsX + x] = cls;
        }
    }
    return true;
}

}  // namespace kit
