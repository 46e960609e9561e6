// `tessaly-kit maproute SRC OUT`: draws the map routes of the world sources
// in SRC into OUT/MapRoute.qzr.
#include "tools/map_route_writer.h"

#include "tools/kit.h"
#include "world/army_table.h"
#include "world/ids.h"
#include "world/place_table.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kit {

std::vector<uint8_t> BuildMapRouteImage(const std::vector<RoutePath>& routes) {
    std::vector<uint8_t> file(MAP_ROUTE_FILE_SIZE, 0);
    for (size_t r = 0; r < routes.size() && r < static_cast<size_t>(MAP_ROUTE_COUNT); ++r) {
        file[2 * r] = static_cast<uint8_t>(routes[r].length);
        file[2 * r + 1] = static_cast<uint8_t>(routes[r].length >> 8);
        uint8_t* path = file.data() + MAP_ROUTE_COUNT * 2 + r * MAP_ROUTE_PATH_SIZE;
        size_t n = std::min<size_t>(routes[r].steps.size(), (MAP_ROUTE_PATH_SIZE - 1) * 4);
        path[0] = static_cast<uint8_t>(n);
        for (size_t i = 0; i < n; ++i) path[1 + i / 4] |= static_cast<uint8_t>((routes[r].steps[i] & 3) << (2 * (i % 4)));
    }
    return file;
}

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

bool BuildSampleMapRoutes(const WorldSources& sources, std::vector<uint8_t>& out, std::string& error) {
    std::vector<RoutePath> routes(MAP_ROUTE_COUNT);
    for (const RouteSource& r : sources.routes) {
        const PlaceSource& a = sources.places[std::min(r.a, r.b)];
        const PlaceSource& b = sources.places[std::max(r.a, r.b)];
        RoutePath& path = routes[r.id];
        path.steps = StaircasePath(a.x, a.y, b.x, b.y);
        if (path.steps.size() > static_cast<size_t>(STEP_LIST_MAX)) {
            error = "route " + std::to_string(r.id) + " needs " + std::to_string(path.steps.size()) + " steps";
            return false;
        }
        path.length = static_cast<uint16_t>(path.steps.size() * (r.sea ? 3 : 4));
    }
    out = BuildMapRouteImage(routes);
    return true;
}

bool WriteSampleMapRoutes(const std::string& outDir, const std::string& sourceDir, std::string& error) {
    WorldSources sources;
    if (!ReadWorldSources(sourceDir, sources, error)) return false;
    std::vector<uint8_t> image;
    if (!BuildSampleMapRoutes(sources, image, error)) return false;
    if (!WriteWholeFile(outDir + "/" + MAP_ROUTE_FILE, image)) {
        error = "cannot write " + outDir + "/" + MAP_ROUTE_FILE;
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
    if (!WriteSampleMapRoutes(args[1], args[0], error)) {
        std::fprintf(stderr, "tessaly-kit maproute: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

bool SampleMapRoutes(const std::string& outDir, const std::string& sourceDir) {
    std::string error;
    if (!WriteSampleMapRoutes(outDir, sourceDir + "/world", error)) {
        std::fprintf(stderr, "maproute: %s\n", error.c_str());
        return false;
    }
    return true;
}

Register reg("maproute", "draw the map routes of world sources: maproute SRC OUT", RunMapRoute);
RegisterSample sample("maproute", SampleMapRoutes);

}  // namespace
}  // namespace kit
