// Writer of the land grids "MapLand_j.QZR" and "MapLand_n.QZR": width x height
// little-endian u16 cells row by row, no header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kit {

// A cell word: ground in bits 0..8 (terrain 0..15, or place id + 16) and the
// commandery, waterway zone (66 + zone) or 86+ (neither) in bits 9..15.
constexpr uint16_t MapCell(int low, int high) {
    return static_cast<uint16_t>((low & 0x1FF) | ((high & 0x7F) << 9));
}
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
bool PaintMapGridFromLayers(const std::string& terrainPath, const std::string& areaPath, int scale,
                            MapGridCanvas& grid, std::string& error);

// Paints both sample grids from the layers of `worldDir` (map_terrain.txt,
// map_area.txt, submap_terrain.txt, submap_area.txt).
bool PaintSampleGrids(const std::string& worldDir, MapGridCanvas& mainGrid, MapGridCanvas& subGrid,
                      std::string& error);

}  // namespace kit
