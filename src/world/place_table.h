// The place table, table 3 of the world: the handles and saved rows of the
// 180 castles, 66 towns, 12 mountain forts and 16 sea forts, the route slots
// of every place and the 489 map routes with their step paths.
#pragma once

#include "world/game_table.h"
#include "world/ids.h"
#include "world/place.h"
#include "world/place_records.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr const char* MAP_ROUTE_FILE = "MapRoute.qzr";
constexpr uint32_t MAP_ROUTE_PATH_SIZE = 64;
constexpr uint32_t MAP_ROUTE_FILE_SIZE = MAP_ROUTE_COUNT * 2 + MAP_ROUTE_COUNT * MAP_ROUTE_PATH_SIZE;  // 32,274
constexpr uint32_t PLACE_TABLE_SAVED_SIZE = 33596;

class CPlaceTable : public CGameTable {
public:
    static constexpr size_t CASTLE_NEW_HOLDER_BYTE = 29;

    CPlaceTable();

    // Rebuilds the route slots and the wiring and reads the route file.
    void Reset() override;
    // The reset without the route file: slots and wiring only.
    void ResetWiring() {
        BuildRouteSlots();
        WireHandles();
    }
    int InitFromScenario(CScenarioFile* file) override;
    int nGetTableId() const override { return 3; }
    // Castles, then mountain forts, sea forts and towns do their daily work.
    void DailyUpdate() override;
    void AppendSavedBlocks(SavedBlockList& out) override;
    bool bIsSavedBlockValid(const uint8_t* bytes) const override;
    // Whether 274 state rows (as saved and as scenario chunk 8 holds them)
    // name their places after entries of the name table.
    static bool bAreStateRowsValid(const uint8_t* bytes);

    // Never null: another id gives the kind's first place, read-only.
    CPlace& GetPlace(int id);
    CCastle& GetCastle(int id);
    CTown& GetTown(int id);
    CMountainFort& GetMountainFort(int id);
    CSeaFort& GetSeaFort(int id);
    // The id from the handle's place in its kind's array; 275 for null or
    // a handle of no place kind.
    int nGetPlaceId(const CPlace* place) const;

    // The castle rows (6,480 bytes), mountain-fort rows (288) and sea-fort
    // rows (448) out to or back from caller buffers; a null buffer is skipped.
    void CopyRecordsOut(uint8_t* castles, uint8_t* mountainForts, uint8_t* seaForts) const;
    void CopyRecordsIn(const uint8_t* castles, const uint8_t* mountainForts, const uint8_t* seaForts);

    // The map routes: 489 rows with ends A < B after a reset, and their step
    // paths (byte 0 the step count, then 2-bit directions, four to a byte).
    const RouteRecord& GetRoute(int route) const;
    const uint8_t* GetRoutePath(int route) const;
    int nGetRouteLength(int route) const { return GetRoute(route).lengthWord & ROUTE_LENGTH_MASK; }
    // Takes a route file image: false (every length and path zeroed) when it
    // is not 32,274 bytes or a path has more than 251 steps.
    bool bTakeRouteFile(const std::vector<uint8_t>& image);

    // Every saved row, for tests and tools.
    PlaceStateRecord* StateRows() { return m_stateRows; }
    CastleRecord* CastleRows() { return m_castleRows; }
    TownRecord* TownRows() { return m_townRows; }
    TownTradeRecord* TownTradeRows() { return m_townTradeRows; }
    MountainFortRecord* MountainFortRows() { return m_mountainFortRows; }
    FortJobRecord* MountainFortJobRows() { return m_mountainFortJobRows; }
    SeaFortRecord* SeaFortRows() { return m_seaFortRows; }
    FortJobRecord* SeaFortJobRows() { return m_seaFortJobRows; }

    // The trade row's values at every scenario start.
    static void SetTownTradeDefaults(TownTradeRecord& row);

private:
    void BuildRouteSlots();
    void WireHandles();
    void ReadRouteFile();
    void ClearRouteLengths();

    CCastle m_castles[CASTLE_COUNT];
    CTown m_towns[TOWN_COUNT];
    CMountainFort m_mountainForts[MOUNTAIN_FORT_COUNT];
    CSeaFort m_seaForts[SEA_FORT_COUNT];
    // Read-only stand-ins for ids outside a lookup's range.
    CCastle m_fallbackCastle;
    CTown m_fallbackTown;
    CMountainFort m_fallbackMountainFort;
    CSeaFort m_fallbackSeaFort;

    // Saved rows, in save order.
    PlaceStateRecord m_stateRows[PLACE_COUNT] = {};
    CastleRecord m_castleRows[CASTLE_COUNT] = {};
    TownRecord m_townRows[TOWN_COUNT] = {};
    TownTradeRecord m_townTradeRows[TOWN_COUNT] = {};
    MountainFortRecord m_mountainFortRows[MOUNTAIN_FORT_COUNT] = {};
    FortJobRecord m_mountainFortJobRows[MOUNTAIN_FORT_COUNT] = {};
    SeaFortRecord m_seaFortRows[SEA_FORT_COUNT] = {};
    FortJobRecord m_seaFortJobRows[SEA_FORT_COUNT] = {};

    // Rebuilt at every reset, never saved.
    uint16_t m_routeSlots[PLACE_COUNT][PLACE_ROUTE_SLOTS] = {};
    RouteRecord m_routes[MAP_ROUTE_COUNT] = {};
    uint8_t m_routePaths[MAP_ROUTE_COUNT][MAP_ROUTE_PATH_SIZE] = {};
};
