// The world database: the whole state of one game in one fixed object,
// g_World, made of the twenty world tables in save order.
#pragma once

#include "siege/war_table.h"
#include "world/faction.h"
#include "world/faction_tables.h"
#include "world/force.h"
#include "world/game_table.h"
#include "world/item_table.h"
#include "world/person_table.h"
#include "world/place_table.h"
#include "world/post_table.h"
#include "world/protagonist.h"
#include "world/region_table.h"
#include "world/traveller_table.h"
#include "world/world_header.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t WORLD_SAVED_SIZE = 390576;
constexpr int SCENARIO_CHUNK_COUNT = 24;
constexpr int SCENARIO_PERSON_CHUNK_FIRST = 13;
constexpr int SCENARIO_PERSON_CHUNK_LAST = 16;

class CWorldData : public CWorldHeader,
                   public CProtagonist,
                   public CPersonTable,
                   public CPlaceTable,
                   public CForceTable,
                   public CArmyTable,
                   public CTimedEntryTable,
                   public CPostTable,
                   public CItemTable,
                   public CRankingBoard,
                   public CTravellerTable,
                   public CWaterwayTable,
                   public CMerchantHouseTable,
                   public CWaterBandTable,
                   public CMountainBandTable,
                   public CFactionTable,
                   public CMartialSectTable,
                   public CRegionTable,
                   public CTradeRouteTable,
                   public CWarTable {
public:
    CWorldData();

    void Reset() override;
    int InitFromScenario(CScenarioFile* file) override;
    // 1 only when every table wrote all its rows.
    int bSave(CSaveFile* file) override;
    // Reads the whole body, checks it, and only then takes it into the world;
    // a short or damaged body leaves the world as it was and answers 0.
    int bLoad(CSaveFile* file) override;
    void DailyUpdate() override;

    // Fills the whole world from scenario file n; 0 (world untouched) when the
    // file does not open or a chunk has the wrong size.
    int LoadScenario(int n);
    int LoadScenarioPersons(int n);
    // The same from a scenario file already open.
    int LoadScenarioFrom(CScenarioFile& file);
    int LoadScenarioPersonsFrom(CScenarioFile& file);

    void StepTime();
    // Resets every table; the place table reads the route file only when asked.
    void ResetTables(bool readFiles);
    void StepDay();
    void StepMapMovers();
    void DailyCheck(int previousCouncilCountdown);
    void CancelAllJobs();

    // The twenty tables in save order, each as its own table.
    std::vector<CGameTable*> Tables();
    // Offsets of the tables' parts in the save body, in table order.
    std::vector<uint32_t> SavedOffsets();
};

extern CWorldData g_World;

CWorldData& GetWorld();
CProtagonist& GetProtagonistTable();
CPersonTable& GetPersonTable();
CPlaceTable& GetPlaceTable();
CForceTable& GetForceTable();
CArmyTable& GetArmyTable();
CTimedEntryTable& GetTimedEntryTable();
CPostTable& GetPostTable();
CItemTable& GetItemTable();
CRankingBoard& GetRankingBoard();
CTravellerTable& GetTravellerTable();
CWaterwayTable& GetWaterwayTable();
CMerchantHouseTable& GetMerchantHouseTable();
CWaterBandTable& GetWaterBandTable();
CMountainBandTable& GetMountainBandTable();
CFactionTable& GetFactionTable();
CMartialSectTable& GetMartialSectTable();
CRegionTable& GetRegionTable();
CTradeRouteTable& GetTradeRouteTable();
CWarTable& GetWarTable();

// The allowed length of each scenario chunk: exactly `min` when min == max.
struct ScenarioChunkSize {
    uint32_t min;
    uint32_t max;
};
extern const ScenarioChunkSize kScenarioChunkSizes[SCENARIO_CHUNK_COUNT];

// Reads a whole file of the program folder, at most `maxSize` bytes; false
// when it does not open.
bool ReadProgramFile(const std::string& name, uint32_t maxSize, std::vector<uint8_t>& out);

// The daily update reports each of its steps by name to this observer, in
// the order they run (for tests and tools; none by default).
using DailyStepObserver = void (*)(const char* step);
void SetDailyStepObserver(DailyStepObserver observer);
// Reports a step of one table's member ("think force 5") to the observer.
void ReportDailyStep(const char* step, int index);
