// Writer of the land grids "MapLand_j.QZR" and "MapLand_n.QZR": width x height
// little-endian u16 cells row by row, no header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kit {

// A cell word: ground in bits 0..8 (terrain 0..15, or place id + 16) and the
// commandery, waterway zone (66 + zone) or 86+ (neither) in bits 9..15.
constexpr uint16_t MapCell(int low, int high) { return static_cast<uint16_t>((low & 0x1FF) | ((high & 0x7F) << 9)); }
constexpr uint16_t MapPlaceCell(int place, int high) { return MapCell(place + 16, high); }
constexpr uint16_t MapWaterCell(int zone) { return MapCell(5, 66 + zone); }

// A grid being painted.
struct MapGridCanvas {
    int width = 0, height = 0;
    std::vector<uint16_t> cells;

    MapGridCanvas(int w, int h, uint16_t fill) : width(w), height(h), cells(static_cast<size_t>(w) * h, fill) {}
    bool Inside(int x, int y) const { return x >= 0 && x < width && y >= 0 && y < height; }
    uint16_t Get(int x, int y) const { return Inside(x, y) ? cells[static_cast<size_t>(y) * width + x] : 0; }
    void Set(int x, int y, uint16_t cell) {
        if (Inside(x, y)) cells[static_cast<size_t>(y) * width + x] = cell;
    }
    // Fills the rectangle [x, x + w) x [y, y + h).
    void Fill(int x, int y, int w, int h, uint16_t cell) {
        for (int yy = y; yy < y + h; ++yy)
            for (int xx = x; xx < x + w; ++xx) Set(xx, yy, cell);
    }
    // A grid row written as text: each character is a terrain digit 0..9 or
    // a..f for 10..15, all with the high field given.
    void SetRow(int x, int y, const char* text, int high);
    std::vector<uint8_t> Bytes() const;
};

}  // namespace kit

#include <string>

namespace kit {

// Paints a grid from its two readable layers (terrain characters and
// two-digit country-or-zone fields, `scale` x `scale` cells each); false with
// a reason when a layer is missing or does not cover the grid.
bool PaintMapGridFromLayers(const std::string& terrainPath, const std::string& areaPath, int scale, MapGridCanvas& grid,
                            std::string& error);

struct WorldSources;
struct RoutePath;

// Paints the sample world: both grids from the layers of `worldDir`
// (map_terrain.txt and map_area.txt at 2 x 2 cells a character,
// submap_terrain.txt and submap_area.txt at a cell a character), every place
// on its own cell (province 9 on the small map, with its country as high
// field), and the ground under the routes: each route (of main-map places
// only) gets the cheapest walk of at most 251 steps from B's cell to A's over
// cells an army may enter (open land, hills and places; water for a sea
// lane), and where there is none the kit lays land or water along a
// staircase. Fills the 489 routes' steps (popped from the end they walk from
// B to A) and lengths (the sum of the army's costs along the walk).
bool PaintSampleWorld(const WorldSources& sources, const std::string& worldDir, MapGridCanvas& mainGrid,
                      MapGridCanvas& subGrid, std::vector<RoutePath>& routes, std::string& error);
// The cost an army pays to enter a painted cell (65535 where it may not).
int ArmyCellCost(uint16_t cell);

}  // namespace kit
