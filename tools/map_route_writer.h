// Writer of the route file "MapRoute.qzr": 489 route lengths (u16), then 489
// step paths of 64 bytes (byte 0 the step count, then 2-bit direction codes,
// four to a byte, lowest bits first: 0 up, 1 left, 2 right, 3 down).
#pragma once

#include "tools/world_sources.h"

#include "world/place_records.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

struct RoutePath {
    uint16_t length = 0;         // in cost units (one tick each)
    std::vector<uint8_t> steps;  // direction codes 0..3
};

// Lays out the file from 489 routes; a path of more than 252 steps is cut
// there (fixtures may ask for 252 to show a damaged file).
std::vector<uint8_t> BuildMapRouteImage(const std::vector<RoutePath>& routes);
// A constants file ("TW\\WorldCon.qzr") holding only the route ends: 489 rows
// of place A, place B and the sea-lane word (missing rows join no place).
std::vector<uint8_t> BuildRouteConstantsImage(const std::vector<RouteRecord>& rows);

// The step path between two map cells: a staircase that keeps close to the
// straight line, horizontal and vertical steps interleaved.
std::vector<uint8_t> StaircasePath(int x0, int y0, int x1, int y1);

// Reads the sources of `sourceDir`, paints the land grids (PaintSampleWorld)
// and writes "MapRoute.qzr", "MapLand_j.QZR" and "MapLand_n.QZR" into outDir.
bool WriteSampleMapRoutes(const std::string& outDir, const std::string& sourceDir, std::string& error);

}  // namespace kit
