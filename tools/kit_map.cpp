// `tessaly-kit mapgrid SRC OUT`: paints the land grids "MapLand_j.QZR" and
// "MapLand_n.QZR" from the readable layers of the world sources SRC.
#include "tools/kit.h"
#include "tools/map_grid_writer.h"

#include <cstdio>
#include <fstream>

namespace kit {

namespace {

// The layer's rows without its comment lines.
bool ReadLayer(const std::string& path, std::vector<std::string>& rows) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        rows.push_back(line);
    }
    return true;
}

int TerrainOfChar(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c == '~') return 5;
    return -1;
}

}  // namespace

bool PaintMapGridFromLayers(const std::string& terrainPath, const std::string& areaPath, int scale,
                            MapGridCanvas& grid, std::string& error) {
    std::vector<std::string> terrain, area;
    if (!ReadLayer(terrainPath, terrain) || !ReadLayer(areaPath, area)) {
        error = "missing layer " + terrainPath + " or " + areaPath;
        return false;
    }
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
            const char hi = area[r][2 * c], lo = area[r][2 * c + 1];
            if (t < 0 || hi < '0' || hi > '9' || lo < '0' || lo > '9') {
                error = "bad layer cell at row " + std::to_string(r) + " column " + std::to_string(c);
                return false;
            }
            grid.Fill(c * scale, r * scale, scale, scale, MapCell(t, (hi - '0') * 10 + (lo - '0')));
        }
    }
    return true;
}

bool PaintSampleGrids(const std::string& worldDir, MapGridCanvas& mainGrid, MapGridCanvas& subGrid,
                      std::string& error) {
    return PaintMapGridFromLayers(worldDir + "/map_terrain.txt", worldDir + "/map_area.txt", 4, mainGrid, error) &&
           PaintMapGridFromLayers(worldDir + "/submap_terrain.txt", worldDir + "/submap_area.txt", 1, subGrid, error);
}

namespace {

bool WriteSampleGrids(const std::string& worldDir, const std::string& outDir, std::string& error) {
    MapGridCanvas mainGrid(440, 280, MapCell(11, 86));
    MapGridCanvas subGrid(25, 33, MapCell(11, 86));
    if (!PaintSampleGrids(worldDir, mainGrid, subGrid, error)) return false;
    if (!WriteWholeFile(outDir + "/MapLand_j.QZR", mainGrid.Bytes()) ||
        !WriteWholeFile(outDir + "/MapLand_n.QZR", subGrid.Bytes())) {
        error = "cannot write the grids into " + outDir;
        return false;
    }
    return true;
}

int RunMapGrid(const Args& args) {
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: tessaly-kit mapgrid SRC OUT\n");
        return 2;
    }
    std::string error;
    if (!WriteSampleGrids(args[0], args[1], error)) {
        std::fprintf(stderr, "tessaly-kit mapgrid: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

bool SampleMapGrid(const std::string& outDir, const std::string& sourceDir) {
    std::string error;
    if (!WriteSampleGrids(sourceDir + "/world", outDir, error)) {
        std::fprintf(stderr, "mapgrid: %s\n", error.c_str());
        return false;
    }
    return true;
}

Register reg("mapgrid", "paint the land grids from world layers: mapgrid SRC OUT", RunMapGrid);
RegisterSample sample("mapgrid", SampleMapGrid);

}  // namespace
}  // namespace kit
