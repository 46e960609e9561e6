// `tessaly-kit maproute SRC OUT`: paints the land grids of the world sources
// in SRC and draws the map routes on them into OUT/MapRoute.qzr.
#include "tools/map_route_writer.h"

#include "tools/kit.h"
#include "tools/map_grid_writer.h"
#include "world/army_table.h"
#include "world/ids.h"
#include "world/place_table.h"
#include "world/world_constants.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kit {

// The file starts with a 16-bit length for each route, followed by path records of a fixed size.
// Routes beyond MAP_ROUTE_COUNT are ignored, and missing ones stay zero.
std::vector<uint8_t> BuildMapRouteImage(const std::vector<RoutePath>& routes) {
    std::vector<uint8_t> file(MAP_ROUTE_FILE_SIZE, 0);
    for (size_t r = 0; r < routes.size() && r < static_cast<size_t>(MAP_ROUTE_COUNT); ++r) {
        file[2 * r] = static_cast<uint8_t>(routes[r].length);
        file[2 * r + 1] = static_cast<uint8_t>(routes[r].length >> 8);
        uint8_t* path = file.data() + size_t{MAP_ROUTE_COUNT} * 2 + r * MAP_ROUTE_PATH_SIZE;
        // The first byte of a path record holds the step count, and each remaining byte holds four
        // steps. Steps that do not fit are cut off.
        size_t n = std::min<size_t>(routes[r].steps.size(), (size_t{MAP_ROUTE_PATH_SIZE} - 1) * 4);
        path[0] = static_cast<uint8_t>(n);
        // Two bits a step, the first in the lowest bits: steps 2, 3, 0, 1 give 2 + 12 + 0 + 64 =
        // 78. The OR relies on the file starting out zeroed.
        for (size_t i = 0; i < n; ++i)
            path[1 + i / 4] |= static_cast<uint8_t>((routes[r].steps[i] & 3) << (2 * (i % 4)));
    }
    return file;
}

// Builds a constants image with a single section, the routes: a 12-byte header, one 16-byte
// section entry, then the rows.
std::vector<uint8_t> BuildRouteConstantsImage(const std::vector<RouteRecord>& rows) {
    std::vector<uint8_t> image(12 + 16 + MAP_ROUTE_COUNT * sizeof(RouteRecord), 0);
    std::memcpy(image.data(), "TSWCONST", 8);
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) image[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(8, 1);
    put(12, WORLD_CONSTANTS_SECTION_ROUTES);
    put(16, sizeof(RouteRecord));
    put(20, MAP_ROUTE_COUNT);
    // The rows start right after the header and the entry, 12 + 16 = 28. The same offset is used
    // for the copies below, so the two must change together.
    put(24, 28);
    for (int r = 0; r < MAP_ROUTE_COUNT; ++r) {
        // Missing rows are filled with routes between no places, so the section has its full count
        // even when rows is short or empty.
        const RouteRecord row = r < static_cast<int>(rows.size()) ? rows[r] : RouteRecord{PLACE_NONE, PLACE_NONE, 0};
        // Rows are stored exactly as RouteRecord lies in memory, so a change to that struct
        // changes the file.
        std::memcpy(image.data() + 28 + r * sizeof row, &row, sizeof row);
    }
    return image;
}

// Returns one code for each step: 0 lowers y, 1 lowers x, 2 raises x and 3 raises y. It spreads
// the horizontal steps evenly: from (0, 0) to (2, 1) the result is 2, 3, 2. Equal points give an
// empty path.
std::vector<uint8_t> StaircasePath(int x0, int y0, int x1, int y1) {
    int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    uint8_t horizontal = x1 > x0 ? 2 : 1, vertical = y1 > y0 ? 3 : 0;
    int n = dx + dy;
    std::vector<uint8_t> steps;
    steps.reserve(n);
    int doneX = 0;
    for (int i = 0; i < n; ++i) {
        // Take a horizontal step while the horizontal share lags the line.
        bool takeX = doneX < dx && (static_cast<long>(doneX) * n <= static_cast<long>(i) * dx);
        if (takeX) ++doneX;
        steps.push_back(takeX ? horizontal : vertical);
    }
    return steps;
}

// Everything is read and painted before the first file is written, so bad sources leave outDir
// unchanged. The three writes run in turn, so when a later one fails the earlier files are already
// there.
bool WriteSampleMapRoutes(const std::string& outDir, const std::string& sourceDir, std::string& error) {
    WorldSources sources;
    if (!ReadWorldSources(sourceDir, sources, error)) return false;
    // The routes are drawn on the painted land, so both grids come with them.
    MapGridCanvas mainGrid(440, 280, MapCell(11, 86));
    // Both grids start with terrain 11 and high field 86, which is neither a commandery nor a
    // waterway zone.
    MapGridCanvas subGrid(25, 33, MapCell(11, 86));
    std::vector<RoutePath> routes;
    if (!PaintSampleWorld(sources, sourceDir, mainGrid, subGrid, routes, error)) return false;
    if (!WriteWholeFile(outDir + "/" + MAP_ROUTE_FILE, BuildMapRouteImage(routes)) ||
        !WriteWholeFile(outDir + "/MapLand_j.QZR", mainGrid.Bytes()) ||
        !WriteWholeFile(outDir + "/MapLand_n.QZR", subGrid.Bytes())) {
        error = "cannot write the route file and land grids into " + outDir;
        return false;
    }
    return true;
}

namespace {

int RunMapRoute(const Args& args) {
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: tessaly-kit maproute SRC OUT\n");
        return 2;
    }
    std::string error;
    // The command line names the source first, but the function takes the output folder first,
    // hence the swapped arguments.
    if (!WriteSampleMapRoutes(args[1], args[0], error)) {
        std::fprintf(stderr, "tessaly-kit maproute: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// The sample step is given the root of the source data and adds the world folder itself, while the
// command expects SRC to be that folder already.
bool SampleMapRoutes(const std::string& outDir, const std::string& sourceDir) {
    std::string error;
    if (!WriteSampleMapRoutes(outDir, sourceDir + "/world", error)) {
        std::fprintf(stderr, "maproute: %s\n", error.c_str());
        return false;
    }
    return true;
}

Register MapRouteWriterReg("maproute", "draw the map routes of world sources: maproute SRC OUT", RunMapRoute);
RegisterSample MapRouteWriterSample("maproute", SampleMapRoutes);

}  // namespace
}  // namespace kit
