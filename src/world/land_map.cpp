/*
 * Reads the two land grids and answers what lies on a cell, who may enter it and at what cost,
 * with integer geometry for points and angles beside it. A cell word splits into a low and a high
 * field; the raw terrain and waterway lookups feed GetEffectiveTerrainAt, which adapts the ground
 * to the walker, and passability, move cost and StepOnMap build on that. The grids are shared
 * globals picked through GetMapGrid and need loading before use. Lookups off the grid answer a
 * fixed value without touching the cells.
 */
#include "world/land_map.h"

#include "world/band_tables.h"

#include "engine/file.h"
#include "world/ids.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/world_constants.h"
#include "world/world_data.h"

#include <algorithm>
#include <cstdlib>

// Both start without cells, so lookups give their outside values until LoadMainMap and LoadSubMap
// have run.
CLandMap g_LandMap;
CSubLandMap g_SubLandMap;

namespace {

// A word of 1557 splits into 21 in the low nine bits and 3 above them: place 21 - 16 = 5 in
// commandery 3.
constexpr int LOW_FIELD_MASK = 0x01FF;
constexpr int FIRST_PLACE_CELL = 16;
constexpr int HIGH_FIELD_SHIFT = 9;
constexpr int FIRST_ZONE_FIELD = 66;
constexpr int NO_AREA_FIELD = 86;
// The high field has seven bits, at most 127, so this value cannot be mistaken for a stored one
// and fails both the commandery and the zone test.
constexpr int OUTSIDE_HIGH_FIELD = 65535;

constexpr int TITLE_PATHFINDER = 54;

int ProtagonistFlagB(int i) { return GetProtagonistTable().IsFlag54Set(i) ? 1 : 0; }

// The easy-going of the protagonist's party on land: flag 14 or title 54.
int ProtagonistWalksLight() {
    if (ProtagonistFlagB(14)) return 1;
    int id = GetProtagonistId();
    if (!bIsPersonId(id)) return 0;
    return GetPerson(id).HoldsTitle(TITLE_PATHFINDER) ? 1 : 0;
}

// The province sits in bits 6 to 9 of the record's word: 0x0140 shifted down by 6 gives 5.
int GetCountryProvinceId(int country) {
    const CountryRecord* row = GetCountryRecord(country);
    return row ? (row->word >> 6) & 0xF : PROVINCE_ANY;
}

// The cost is the number of TakeStep calls a mover spends per cell. Kinds 0 and 1 are open to the
// party alone; a water band not allowed ashore is left with places and water.
int MoveCostOfKind(int kind, int mode) {
    switch (kind) {
    case 0:
        if (mode != MOVE_PARTY) return MOVE_COST_BLOCKED;
        return ProtagonistWalksLight() ? 2 : 4;
    case 1:
        if (mode != MOVE_PARTY) return MOVE_COST_BLOCKED;
        return ProtagonistWalksLight() ? 3 : 6;
    case 2:
        if (mode == MOVE_WATER_BAND) return MOVE_COST_BLOCKED;
        return mode == MOVE_WATER_BAND_ASHORE ? 5 : 1;
    case 3:
        if (mode == MOVE_WATER_BAND) return MOVE_COST_BLOCKED;
        if (mode == MOVE_WATER_BAND_ASHORE) return 10;
        if (mode == MOVE_PARTY && ProtagonistWalksLight()) return 1;
        return 2;
    case TERRAIN_PLACE: return 1;
    case TERRAIN_WATER:
        if (mode == MOVE_PARTY) return ProtagonistFlagB(0) ? 1 : 3;
        return 1;
    default: return MOVE_COST_BLOCKED;
    }
}

}  // namespace

// ------------------------------------------------------------------ loading

int CMapGrid::Load(const char* fileName, int width, int height, int smallFlag) {
    m_width = width;
    m_height = height;
    m_small = smallFlag;
    // Cells already held, even zeros left by a failed read, answer 1 without reading the file.
    // FreeCells has to come first to read again, and the size passed must match the held cells,
    // because lookups index by it.
    if (!m_cells.empty()) return 1;
    if (width <= 0 || height <= 0) return 0;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    m_cells.assign(count, 0);
    std::vector<uint8_t> bytes;
    // One byte past the grid is asked for: a longer file is not the grid either.
    if (!ReadProgramFile(fileName, static_cast<uint32_t>(count * 2 + 1), bytes)) return 0;
    // A short file fills the leading cells and an odd last byte is dropped; the rest keep the 0
    // assigned above.
    const size_t got = std::min(bytes.size() / 2, count);
    for (size_t i = 0; i < got; ++i) m_cells[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    // The main map needs exactly 440 x 280 x 2 = 246400 bytes, the small one 1650.
    return bytes.size() == count * 2 ? 1 : 0;
}

int CMapGrid::LoadMainMap() { return Load(MAIN_MAP_FILE, MAIN_MAP_WIDTH, MAIN_MAP_HEIGHT, 0); }
int CMapGrid::LoadSubMap() { return Load(SUB_MAP_FILE, SUB_MAP_WIDTH, SUB_MAP_HEIGHT, 1); }

void CMapGrid::AssignCells(int width, int height, int smallFlag, const std::vector<uint16_t>& cells) {
    // Negative sizes become 0 before the cast to size_t, which would otherwise turn them into a
    // huge count.
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    m_small = smallFlag;
    m_cells.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), 0);
    std::copy_n(cells.begin(), std::min(cells.size(), m_cells.size()), m_cells.begin());
}

void CMapGrid::FreeCells() {
    // The recorded size stays. It is the empty vector that makes lookups answer as outside and
    // lets Load read again.
    m_cells.clear();
    m_cells.shrink_to_fit();
}

// ------------------------------------------------------------------ queries

uint16_t CMapGrid::GetCellWord(int x, int y) const {
    // 0 is also a real word (terrain 0, commandery 0), so the field lookups test for outside
    // themselves instead of relying on it.
    if (m_cells.empty() || !IsInside(x, y)) return 0;
    return m_cells[static_cast<size_t>(y) * m_width + x];
}

int CMapGrid::GetHighFieldAt(int x, int y) const {
    if (m_cells.empty() || !IsInside(x, y)) return OUTSIDE_HIGH_FIELD;
    return GetCellWord(x, y) >> HIGH_FIELD_SHIFT;
}

int CMapGrid::GetCountryIdAt(int x, int y) const {
    int high = GetHighFieldAt(x, y);
    return high < FIRST_ZONE_FIELD ? high : COUNTRY_NONE;
}

int CMapGrid::GetWaterwayAt(int x, int y) const {
    int high = GetHighFieldAt(x, y);
    return high >= FIRST_ZONE_FIELD && high < NO_AREA_FIELD ? high - FIRST_ZONE_FIELD : WATERWAY_NONE;
}

int CMapGrid::GetTerrainAt(int x, int y) const {
    if (m_cells.empty() || !IsInside(x, y)) return TERRAIN_IMPASSABLE;
    int low = GetCellWord(x, y) & LOW_FIELD_MASK;
    // Places are tested first, since their values from 16 up would also pass the test for 10 and
    // above.
    if (low >= FIRST_PLACE_CELL) return TERRAIN_PLACE;
    if (low >= 10) return TERRAIN_IMPASSABLE;
    return low;
}

int CMapGrid::GetPlaceIdAt(int x, int y) const {
    if (m_cells.empty() || !IsInside(x, y)) return PLACE_NONE;
    int low = GetCellWord(x, y) & LOW_FIELD_MASK;
    return low >= FIRST_PLACE_CELL ? low - FIRST_PLACE_CELL : PLACE_NONE;
}

int CMapGrid::GetProvinceAtPoint(MapPoint p) const {
    // Commandery and zone share the high field, so at most one of the two lookups finds something.
    int country = GetCountryIdAtPoint(p);
    if (bIsValidCountryId(country)) return GetCountryProvinceId(country);
    int zone = GetWaterwayAtPoint(p);
    if (bIsValidWaterwayIndex(zone)) return GetWaterwayProvince(zone);
    return PROVINCE_ANY;
}

int CMapGrid::GetEffectiveTerrainAt(int x, int y, int isProtagonistParty, int factionId) const {
    const int t = GetTerrainAt(x, y);
    const int zone = GetWaterwayAt(x, y);
    // For a walker at home on water a zone cell counts as water whatever its low field says, even
    // where a place stands.
    if (bIsValidWaterwayIndex(zone) &&
        ((isProtagonistParty && IsProtagonistWaterFlagSet()) || bIsWaterBandFactionId(factionId)))
        return TERRAIN_WATER;
    if (t != 6 && t != 7) return t == 8 ? TERRAIN_IMPASSABLE : t;
    // Terrain 6 and 7 open to the flagged party as plain kinds 0 and 1, and so cost it the same as
    // those; for others they are closed.
    if (!(isProtagonistParty && IsProtagonistWaterFlagSet())) return TERRAIN_IMPASSABLE;
    return t == 6 ? 0 : 1;
}

int CMapGrid::IsPassableAt(int x, int y, int factionId) const {
    return GetEffectiveTerrainAt(x, y, bIsValidFactionId(factionId) ? 0 : 1, factionId) < 6 ? 1 : 0;
}

int CMapGrid::nGetMoveCostAt(int x, int y, int mode, int factionId) const {
    // The small map charges 48 for impassable cells too, so a cost there does not tell whether the
    // cell can be entered.
    if (m_small) return SMALL_MAP_CELL_COST;
    return MoveCostOfKind(GetEffectiveTerrainAt(x, y, mode == MOVE_PARTY ? 1 : 0, factionId), mode);
}

void CMapGrid::MoveToNearestPassable(MapPoint& point, int factionId) const {
    // As in IsPassableAt, an invalid faction id stands for the protagonist's party.
    const int party = bIsValidFactionId(factionId) ? 0 : 1;
    auto passable = [&](int x, int y) {
        int kind = GetEffectiveTerrainAt(x, y, party, factionId);
        return kind >= 0 && kind <= 5;
    };
    if (passable(point.x, point.y)) return;
    // Legs of 1 up, 1 right, 2 down, 2 left, 3 up, ... The spiral has covered
    // every cell of the grid once its leg is twice the larger dimension.
    static constexpr int kDx[4] = {0, 1, 0, -1};
    static constexpr int kDy[4] = {-1, 0, 1, 0};
    // For the main map this is 2 x 440 + 2 = 882, which ends the loop when no cell qualifies.
    const int bound = 2 * std::max(m_width, m_height) + 2;
    int x = point.x, y = point.y;
    int leg = 1;
    int heading = 0;
    while (leg <= bound) {
        for (int i = 0; i < leg; ++i) {
            x += kDx[heading];
            y += kDy[heading];
            // The first hit in spiral order wins, so the cell up and to the right is taken before
            // the one directly to the right. Cells off the grid are walked over but not tested.
            if (IsInside(x, y) && passable(x, y)) {
                point = {static_cast<uint16_t>(x), static_cast<uint16_t>(y)};
                return;
            }
        }
        if (heading == 1 || heading == 3) ++leg;
        heading = (heading + 1) % 4;
    }
}

// ------------------------------------------------------------------ rules

int IsProtagonistWaterFlagSet() { return ProtagonistFlagB(3); }

int CanPassBetweenTerrains(int kindA, int kindB, int withFlag) {
    if (kindA == TERRAIN_IMPASSABLE || kindB == TERRAIN_IMPASSABLE) return 0;
    // A place joins land and water: stepping from terrain 2 to water is refused, while going 2 to
    // place and then place to water passes.
    if (kindA == TERRAIN_PLACE || kindB == TERRAIN_PLACE) return 1;
    if (withFlag && IsProtagonistWaterFlagSet()) return 1;
    return (kindA == TERRAIN_WATER) == (kindB == TERRAIN_WATER) ? 1 : 0;
}

int GetMovementMode(int isProtagonistParty, int factionId, int atSea) {
    // The party test comes first, so the faction id does not matter for the protagonist's party.
    if (isProtagonistParty) return MOVE_PARTY;
    if (bIsWaterBandFactionId(factionId)) return atSea ? MOVE_WATER_BAND_ASHORE : MOVE_WATER_BAND;
    return MOVE_ARMY;
}

int StepOnMap(MapPoint& point, int direction, int onSubMap, int isProtagonistParty, int factionId) {
    const CMapGrid& grid = GetMapGrid(onSubMap);
    // The ground being left has to be read before the point is overwritten below.
    const int from = grid.GetEffectiveTerrainAtPoint(point, isProtagonistParty, factionId);
    if (direction < 0 || direction > 3) return 0;
    // Indexed by MapDirection (up, left, right, down), unlike the clockwise headings of the spiral
    // in MoveToNearestPassable.
    static constexpr int kDx[4] = {0, -1, 1, 0};
    static constexpr int kDy[4] = {-1, 0, 0, 1};
    const int x = point.x + kDx[direction];
    const int y = point.y + kDy[direction];
    const int width = onSubMap ? SUB_MAP_WIDTH : MAIN_MAP_WIDTH;
    const int height = onSubMap ? SUB_MAP_HEIGHT : MAIN_MAP_HEIGHT;
    // x and y are ints, so a step left from column 0 gives -1 and is caught here instead of
    // wrapping to 65535.
    if (x < 0 || x >= width || y < 0 || y >= height) return 0;
    point = {static_cast<uint16_t>(x), static_cast<uint16_t>(y)};
    return CanPassBetweenTerrains(from, grid.GetEffectiveTerrainAt(x, y, isProtagonistParty, factionId),
                                  isProtagonistParty);
}

// ------------------------------------------------------------------ geometry

int ArePointsAdjacent(MapPoint a, MapPoint b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y) < 2 ? 1 : 0; }

uint32_t SquaredDistance(MapPoint a, MapPoint b) {
    const int32_t dx = a.x - b.x, dy = a.y - b.y;
    return static_cast<uint32_t>(dx * dx) + static_cast<uint32_t>(dy * dy);
}

// t = 0 gives from and t = n gives to. Multiplying before the single division keeps the precision:
// from 0 to 100 with t = 1 and n = 4 is (0 x 3 + 100 x 1) / 4 = 25. An n below 1 jumps to the end
// and avoids dividing by zero.
void LerpPoint(CPoint& out, CPoint from, CPoint to, int t, int n) {
    if (n < 1) {
        out = to;
        return;
    }
    out = DivPointScalar(AddPoints(MulPointScalar(from, n - t), MulPointScalar(to, t)), n);
}

namespace {
// 256 x sin(2 pi i / 256), nearest integer, for a quarter turn.
constexpr int16_t kSineTable[65] = {0,   6,   13,  19,  25,  31,  38,  44,  50,  56,  62,  68,  74,  80,  86,  92,  98,
                                    104, 109, 115, 121, 126, 132, 137, 142, 147, 152, 157, 162, 167, 172, 177, 181, 185,
                                    190, 194, 198, 202, 206, 209, 213, 216, 220, 223, 226, 229, 231, 234, 237, 239, 241,
                                    243, 245, 247, 248, 250, 251, 252, 253, 254, 255, 255, 256, 256, 256};
}  // namespace

// A full turn is 256 units and the mask also wraps negative angles. The other three quarters
// mirror or negate the stored one: 160 reads entry 32 and gives -181.
int FixedSin(int angle) {
    const int a = angle & 255;
    if (a <= 64) return kSineTable[a];
    if (a <= 128) return kSineTable[128 - a];
    if (a <= 192) return -kSineTable[a - 128];
    return -kSineTable[256 - a];
}

// Cosine is sine a quarter turn (64 units) ahead.
int FixedCos(int angle) { return FixedSin((angle + 64) & 255); }

// The factors are scaled by 256, hence the division, which truncates toward zero. An angle of 64
// has sine 256 and cosine 0, so an offset of (10, 0) becomes (0, 10), clockwise where y grows
// downward.
void RotatePointAround(CPoint& out, CPoint point, CPoint centre, int angle) {
    const int32_t s = FixedSin(angle), c = FixedCos(angle);
    const int32_t dx = point.x - centre.x, dy = point.y - centre.y;
    out.x = (c * dx - s * dy) / 256 + centre.x;
    out.y = (c * dy + s * dx) / 256 + centre.y;
}

// ------------------------------------------------------------------ places

MapPoint GetPlaceMapPoint(int place) {
    if (!bIsValidPlaceId(place)) return MAP_POINT_NONE;
    const PlaceStaticRecord& row = GetPlaceStaticRecord(place);
    return {row.x, row.y};
}

int GetPlaceProvince(int place) {
    if (!bIsValidPlaceId(place)) return PROVINCE_ANY;
    return GetPlaceById(place).GetProvince();
}
