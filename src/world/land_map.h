// The two land grids of the world map and the geometry on them.
//
// "MapLand_j.QZR" (440 x 280) and "MapLand_n.QZR" (25 x 33, the inset on which
// the places of province 9 lie) hold one little-endian u16 per cell, row by
// row, without a header. A cell word keeps the ground in bits 0..8 (terrain
// 0..9 as stored, 10..15 impassable, 16..289 the place id + 16 standing there)
// and in bits 9..15 its commandery (0..65), its waterway zone (66 + zone) or
// neither (86 and above).
#pragma once

#include "engine/geometry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A cell position: x (column) in the low and y (row) in the high 16 bits.
struct MapPoint {
    uint16_t x = 0, y = 0;

    constexpr bool operator==(const MapPoint&) const = default;
    constexpr uint32_t Packed() const { return x | (static_cast<uint32_t>(y) << 16); }
    static constexpr MapPoint FromPacked(uint32_t v) {
        return {static_cast<uint16_t>(v), static_cast<uint16_t>(v >> 16)};
    }
};
static_assert(sizeof(MapPoint) == 4);

constexpr MapPoint MAP_POINT_NONE{65535, 65535};

// Direction codes of every step on a map; the opposite of d is 3 - d.
enum MapDirection : int { DIR_UP = 0, DIR_LEFT = 1, DIR_RIGHT = 2, DIR_DOWN = 3 };

// Terrain kinds as the movement rules read them.
constexpr int TERRAIN_PLACE = 4;
constexpr int TERRAIN_WATER = 5;
constexpr int TERRAIN_IMPASSABLE = 11;

constexpr uint16_t MOVE_COST_BLOCKED = 65535;
constexpr int SMALL_MAP_CELL_COST = 48;

constexpr int MAIN_MAP_WIDTH = 440, MAIN_MAP_HEIGHT = 280;
constexpr int SUB_MAP_WIDTH = 25, SUB_MAP_HEIGHT = 33;
constexpr const char* MAIN_MAP_FILE = "MapLand_j.QZR";
constexpr const char* SUB_MAP_FILE = "MapLand_n.QZR";

// Movement modes: 0 any faction's army, 1 the protagonist's party, 2 a water
// band, 3 a water band allowed ashore.
enum MovementMode : int { MOVE_ARMY = 0, MOVE_PARTY = 1, MOVE_WATER_BAND = 2, MOVE_WATER_BAND_ASHORE = 3 };

class CMapGrid {
public:
    CMapGrid() = default;
    virtual ~CMapGrid() = default;
    CMapGrid(const CMapGrid&) = delete;
    CMapGrid& operator=(const CMapGrid&) = delete;

    // Records the size and flag; when no cells exist yet, allocates them and
    // reads the file into them. A missing or short file leaves the cells it
    // did not fill at 0 and answers 0 (the caller logs it); 1 when every cell
    // was read or the cells already existed.
    int Load(const char* fileName, int width, int height, int smallFlag);
    int LoadMainMap();
    int LoadSubMap();
    // Takes cells already in memory (the kit's painter, tests): replaces any
    // cells held. A size that does not match width x height leaves the rest 0.
    void AssignCells(int width, int height, int smallFlag, const std::vector<uint16_t>& cells);
    void FreeCells();

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int IsSmallMap() const { return m_small; }
    int HasCells() const { return m_cells.empty() ? 0 : 1; }
    // The raw cell word; 0 outside or without cells.
    uint16_t GetCellWord(int x, int y) const;

    int IsInside(int x, int y) const { return x >= 0 && x < m_width && y >= 0 && y < m_height ? 1 : 0; }
    int GetHighFieldAt(int x, int y) const;
    int GetCountryIdAt(int x, int y) const;
    int GetCountryIdAtPoint(MapPoint p) const { return GetCountryIdAt(p.x, p.y); }
    int GetWaterwayAt(int x, int y) const;
    int GetWaterwayAtPoint(MapPoint p) const { return GetWaterwayAt(p.x, p.y); }
    int IsWaterAt(int x, int y) const { return GetWaterwayAt(x, y) < 20 ? 1 : 0; }
    int IsWaterAtPoint(MapPoint p) const { return IsWaterAt(p.x, p.y); }
    int GetTerrainAt(int x, int y) const;
    int GetTerrainAtPoint(MapPoint p) const { return GetTerrainAt(p.x, p.y); }
    int GetPlaceIdAt(int x, int y) const;
    int GetPlaceIdAtPoint(MapPoint p) const { return GetPlaceIdAt(p.x, p.y); }
    // Province 0..9 of the cell's commandery or waterway zone; 11 for neither.
    int GetProvinceAtPoint(MapPoint p) const;
    int GetEffectiveTerrainAt(int x, int y, int isProtagonistParty, int factionId) const;
    int GetEffectiveTerrainAtPoint(MapPoint p, int isProtagonistParty, int factionId) const {
        return GetEffectiveTerrainAt(p.x, p.y, isProtagonistParty, factionId);
    }
    // A faction outside 0..119 counts as the protagonist's party.
    int IsPassableAt(int x, int y, int factionId) const;
    int nGetMoveCostAt(int x, int y, int mode, int factionId) const;
    int nGetMoveCostAtPoint(MapPoint p, int mode, int factionId) const {
        return nGetMoveCostAt(p.x, p.y, mode, factionId);
    }
    // Moves the point to the nearest cell of effective terrain 0..5 by a
    // square spiral. The spiral stops once it has covered the whole grid, so a
    // grid without any such cell leaves the point unchanged.
    void MoveToNearestPassable(MapPoint& point, int factionId) const;

private:
    std::vector<uint16_t> m_cells;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_small = 0;
};

class CLandMap : public CMapGrid {};
class CSubLandMap : public CMapGrid {};

extern CLandMap g_LandMap;
extern CSubLandMap g_SubLandMap;

inline CMapGrid& GetMapGrid(int onSubMap) {
    if (onSubMap) return g_SubLandMap;
    return g_LandMap;
}

// Protagonist flag 3: his party may cross water and ground of terrain 6, 7.
int IsProtagonistWaterFlagSet();
int CanPassBetweenTerrains(int kindA, int kindB, int withFlag);
int GetMovementMode(int isProtagonistParty, int factionId, int atSea);
// Moves the point one cell and tells whether the step was allowed. A step
// off the grid or in no direction leaves the point; a refused step inside the
// grid has still moved it.
int StepOnMap(MapPoint& point, int direction, int onSubMap, int isProtagonistParty, int factionId);

int ArePointsAdjacent(MapPoint a, MapPoint b);
uint32_t SquaredDistance(MapPoint a, MapPoint b);
void LerpPoint(CPoint& out, CPoint from, CPoint to, int t, int n);
int FixedSin(int angle);
int FixedCos(int angle);
void RotatePointAround(CPoint& out, CPoint point, CPoint centre, int angle);

// Where a place stands: its map position and province (the small map's
// places are those of province 9). No place gives MAP_POINT_NONE and 11.
MapPoint GetPlaceMapPoint(int place);
int GetPlaceProvince(int place);
