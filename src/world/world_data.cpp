/*
 * Holds the state of one game in g_World and moves it as a whole: reset, filled from a scenario,
 * saved, loaded and stepped by the day. The twenty base tables do the work on their own rows,
 * while the methods here fix the order and check the input. LoadScenarioFrom and bLoad do their
 * checks before a table changes, then rebuild what is derived from the rows, such as the forces'
 * dominance. DailyUpdate names its steps to an optional observer and ends early when
 * CheckNoShellRequest answers false. The table getters at the end hand out the same object, seen
 * as one of its bases.
 */
#include "world/world_data.h"

#include "events/trigger.h"
#include "engine/file.h"
#include "shell/save_file.h"
#include "shell/scenario_file.h"
#include "world/calendar.h"

#include <cstring>

CWorldData g_World;

namespace {

// Null means that nobody listens; Step and ReportDailyStep both test it before the call.
DailyStepObserver g_dailyObserver = nullptr;

void Step(const char* name) {
    if (g_dailyObserver) g_dailyObserver(name);
}

void Fire(int kind) {
    CTriggerContext context;
    context.InitKind(kind);
    FireTrigger(context);
}

}  // namespace

void SetDailyStepObserver(DailyStepObserver observer) { g_dailyObserver = observer; }

// Builds the text only when an observer is set. The pointer passed on belongs to the local string,
// so an observer that wants to keep the text must copy it.
void ReportDailyStep(const char* step, int index) {
    if (!g_dailyObserver) return;
    std::string line = std::string(step) + " " + std::to_string(index);
    g_dailyObserver(line.c_str());
}

// Indexed by chunk number, so the rows must stay in file order. Where the two numbers differ the
// length may vary between them: the relation and friendship chunks may hold up to 3 * 120 * 120 =
// 43,200 bytes each. bChunksFit compares every chunk it is asked about with its row here.
const ScenarioChunkSize kScenarioChunkSizes[SCENARIO_CHUNK_COUNT] = {
    {5, CHUNK0_WORK_AREA},  // 0 header
    {1400, 1400},           // 1 forces
    {4160, 4160},           // 2 merchant houses
    {180, 180},             // 3 mountain bands
    {180, 180},             // 4 water bands
    {0, 3 * 120 * 120},     // 5 relation entries of 3 bytes
    {0, 3 * 120 * 120},     // 6 friendship entries of 3 bytes
    {0, 120},               // 7 emblems
    {1096, 1096},           // 8 place states
    {6480, 6480},           // 9 castles
    {12144, 12144},         // 10 towns
    {288, 288},             // 11 mountain forts
    {448, 448},             // 12 sea forts
    {10080, 10080},         // 13 officer rows
    {36000, 36000},         // 14 person status rows
    {46640, 46640},         // 15 person core rows
    {26400, 26400},         // 16 person base rows
    {300, 300},             // 17 post holders
    {1200, 1200},           // 18 item states
    {80, 80},               // 19 waterways
    {240, 240},             // 20 martial sects
    {76, 76},               // 21 regions
    {4180, 4180},           // 22 trade routes
    {13, 13},               // 23 goods seen
};

// The program's static start wires the tables; the route file is read by the
// world reset of the game's initialisation.
CWorldData::CWorldData() { ResetTables(false); }

// The full reset, route file included; the constructor is the one that leaves the file out.
void CWorldData::Reset() { ResetTables(true); }

// The order here is the save format: bSave writes, bLoad reads and SavedOffsets counts in it, so
// moving an entry makes existing saves unreadable. Each cast picks one base, which then converts
// to that base's own CGameTable part; the world has twenty such parts, so a direct conversion
// would be ambiguous.
std::vector<CGameTable*> CWorldData::Tables() {
    return {static_cast<CWorldHeader*>(this),        static_cast<CProtagonist*>(this),
            static_cast<CPersonTable*>(this),        static_cast<CPlaceTable*>(this),
            static_cast<CForceTable*>(this),         static_cast<CArmyTable*>(this),
            static_cast<CTimedEntryTable*>(this),    static_cast<CPostTable*>(this),
            static_cast<CItemTable*>(this),          static_cast<CRankingBoard*>(this),
            static_cast<CTravellerTable*>(this),     static_cast<CWaterwayTable*>(this),
            static_cast<CMerchantHouseTable*>(this), static_cast<CWaterBandTable*>(this),
            static_cast<CMountainBandTable*>(this),  static_cast<CFactionTable*>(this),
            static_cast<CMartialSectTable*>(this),   static_cast<CRegionTable*>(this),
            static_cast<CTradeRouteTable*>(this),    static_cast<CWarTable*>(this)};
}

// Each offset is noted before the table's own size is added, so the first is 0 and each later one
// is the sum of the sizes before it. Tables of 100, 40 and 60 bytes would give 0, 100 and 140.
std::vector<uint32_t> CWorldData::SavedOffsets() {
    std::vector<uint32_t> offsets;
    uint32_t at = 0;
    for (CGameTable* t : Tables()) {
        offsets.push_back(at);
        at += static_cast<uint32_t>(t->nGetSavedSize());
    }
    return offsets;
}

// The class names before the calls are needed: a plain Reset() would pick CWorldData::Reset, which
// calls this method again without end.
void CWorldData::ResetTables(bool readFiles) {
    CWorldHeader::Reset();
    CProtagonist::Reset();
    CPersonTable::Reset();
    // During static start only the wiring of the place table is set up, so that no file is opened
    // before the program runs.
    if (readFiles) CPlaceTable::Reset();
    else CPlaceTable::ResetWiring();
    CForceTable::Reset();
    CArmyTable::Reset();
    CTimedEntryTable::Reset();
    CPostTable::Reset();
    CItemTable::Reset();
    CRankingBoard::Reset();
    CTravellerTable::Reset();
    CWaterwayTable::Reset();
    CMerchantHouseTable::Reset();
    CWaterBandTable::Reset();
    CMountainBandTable::Reset();
    CFactionTable::Reset();
    CMartialSectTable::Reset();
    CRegionTable::Reset();
    CTradeRouteTable::Reset();
    CWarTable::Reset();
}

// Fills the tables in save order and answers 1 whatever they report. The ranking board has no call
// here, so its contents depend on an earlier reset. Callers who need all or nothing go through
// LoadScenarioFrom.
int CWorldData::InitFromScenario(CScenarioFile* file) {
    // Each table's result is kept to itself: a table whose chunk cannot be
    // read keeps its part as it was. LoadScenario checks every chunk first.
    CWorldHeader::InitFromScenario(file);
    CProtagonist::InitFromScenario(file);
    CPersonTable::InitFromScenario(file);
    CPlaceTable::InitFromScenario(file);
    CForceTable::InitFromScenario(file);
    CArmyTable::InitFromScenario(file);
    CTimedEntryTable::InitFromScenario(file);
    CPostTable::InitFromScenario(file);
    CItemTable::InitFromScenario(file);
    CTravellerTable::InitFromScenario(file);
    CWaterwayTable::InitFromScenario(file);
    CMerchantHouseTable::InitFromScenario(file);
    CWaterBandTable::InitFromScenario(file);
    CMountainBandTable::InitFromScenario(file);
    CFactionTable::InitFromScenario(file);
    CMartialSectTable::InitFromScenario(file);
    CRegionTable::InitFromScenario(file);
    CTradeRouteTable::InitFromScenario(file);
    CWarTable::InitFromScenario(file);
    return 1;
}

namespace {
// Whether chunks first..last of the file have their tables' sizes: a file
// with one wrong chunk is refused before any table takes a byte of it.
bool bChunksFit(const CScenarioFile& file, int first, int last) {
    // The whole file must have at least 24 chunks even when only a few are asked for; this also
    // keeps every index below within the file.
    if (file.nGetChunkCount() < SCENARIO_CHUNK_COUNT) return false;
    for (int i = first; i <= last; ++i) {
        uint32_t size = file.GetChunkSize(i);
        // Size and data are separate conditions: a chunk whose minimum is 0 may be empty, but is
        // still refused when GetChunkData gives null.
        if (size < kScenarioChunkSizes[i].min || size > kScenarioChunkSizes[i].max || !file.GetChunkData(i))
            return false;
    }
    return true;
}
}  // namespace

// Both checks come before InitFromScenario, because that one cannot undo a half-filled world.
// Chunk 8, the place states, has its contents checked too, not just its size; the size check must
// come first so that the rows are known to be there.
int CWorldData::LoadScenarioFrom(CScenarioFile& file) {
    if (!bChunksFit(file, 0, SCENARIO_CHUNK_COUNT - 1)) return 0;
    if (!CPlaceTable::bAreStateRowsValid(file.GetChunkData(8))) return 0;
    InitFromScenario(&file);
    // Every person's standing and each force's dominance follow from the
    // factions, which come with their own rules.
    CPersonTable::UpdateAllStandings();
    CForceTable::CacheDominance();
    return 1;
}

// The file is closed whether or not the load succeeds; 0 stands for a file that did not open as
// well as for one that was refused.
int CWorldData::LoadScenario(int n) {
    CScenarioFile file;
    if (!file.bOpenScenario(n)) return 0;
    int ok = LoadScenarioFrom(file);
    file.Close();
    return ok;
}

int CWorldData::LoadScenarioPersons(int n) {
    CScenarioFile file;
    if (!file.bOpenScenario(n)) return 0;
    int ok = LoadScenarioPersonsFrom(file);
    file.Close();
    return ok;
}

// Checks chunks 13..16 only and fills the person table alone. Unlike LoadScenarioFrom it does not
// update standings or dominance afterwards.
int CWorldData::LoadScenarioPersonsFrom(CScenarioFile& file) {
    if (!bChunksFit(file, SCENARIO_PERSON_CHUNK_FIRST, SCENARIO_PERSON_CHUNK_LAST)) return 0;
    return CPersonTable::InitFromScenario(&file);
}

// A failed table does not stop the loop: the others are still written, and the answer stays 0 from
// then on.
int CWorldData::bSave(CSaveFile* file) {
    if (!file) return 0;
    // Each table's own save: the whole-world one would call itself again.
    int ok = 1;
    for (CGameTable* t : Tables())
        if (!t->CGameTable::bSave(file)) ok = 0;
    return ok;
}

// Works in three passes over a staging buffer: read everything, let each table judge its part,
// then copy. A 0 from the first two leaves the world untouched, though the file's read position
// has moved.
int CWorldData::bLoad(CSaveFile* file) {
    if (!file) return 0;
    std::vector<CGameTable*> tables = Tables();
    std::vector<SavedBlockList> blocks(tables.size());
    // The buffer has a fixed size and the reads below advance through it unchecked, so
    // WORLD_SAVED_SIZE must match the sum of all the tables' blocks. Change it together with any
    // saved record.
    std::vector<uint8_t> staged(WORLD_SAVED_SIZE);
    uint8_t* at = staged.data();
    for (size_t i = 0; i < tables.size(); ++i) {
        tables[i]->AppendSavedBlocks(blocks[i]);
        for (const SavedBlock& b : blocks[i]) {
            if (!file->bRead(at, static_cast<uint32_t>(b.size))) return 0;
            at += b.size;
        }
    }
    const uint8_t* part = staged.data();
    for (size_t i = 0; i < tables.size(); ++i) {
        // A table gets the start of its own part and reads its blocks end to end from there; the
        // next line then steps over all of them.
        if (!tables[i]->bIsSavedBlockValid(part)) return 0;
        for (const SavedBlock& b : blocks[i]) part += b.size;
    }
    part = staged.data();
    for (const SavedBlockList& list : blocks)
        for (const SavedBlock& b : list) {
            std::memcpy(b.data, part, b.size);
            part += b.size;
        }
    // Dominance is computed from the loaded rows, and siege-end progress belongs to the game that
    // was just replaced.
    CForceTable::CacheDominance();
    ForgetAllSiegeEndProgress();
    return 1;
}

void CWorldData::DailyUpdate() {
    WorldHeaderRecord& header = CWorldHeader::Record();
    // A day has four quarters; the daily work runs in the first and the other three return here.
    if (header.quarter != 0) return;
    // Taken before the header update, which may lower the countdown: DailyCheck gets the old value
    // and can compare it with the new one.
    int previousCountdown = header.councilCountdown;
    Step("header");
    CWorldHeader::DailyUpdate();
    // Read once, so the whole day runs in one mode even if a step changes the flag.
    bool fast = header.fastForward == 1;
    if (!fast) {
        Step("trigger 17");
        Fire(TRIGGER_DAY_START);
        Step("duty checks");
        DailyCheck(previousCountdown);
        Step("armies");
        CArmyTable::DailyUpdate();
        // Leaving here drops the rest of the day, including the monthly steps; the day is not
        // resumed at this point later.
        if (!CheckNoShellRequest()) return;
        Step("travellers");
        CTravellerTable::DailyUpdate();
        Step("waterways");
        CWaterwayTable::DailyUpdate();
    }
    // Days count from 0, so this is the first day of a month: the board is announced in month 0
    // and settled in month 1. This check also holds in fast mode, but skips only the board.
    if (header.day == 0 && CheckNoShellRequest()) {
        if (header.month == 0) {
            Step("ranking announcement");
            AnnounceRankingBoard();
        }
        if (header.month == 1) {
            Step("ranking settlement");
            SettleRankingBoard();
        }
    }
    Step("persons");
    CPersonTable::DailyUpdate();
    Step("factions");
    CFactionTable::DailyUpdate();
    Step("forces");
    CForceTable::DailyUpdate();
    Step("mountain bands");
    CMountainBandTable::DailyUpdate();
    Step("water bands");
    CWaterBandTable::DailyUpdate();
    Step("merchant houses");
    CMerchantHouseTable::DailyUpdate();
    Step("trade routes");
    CTradeRouteTable::DailyUpdate();
    Step("protagonist");
    CProtagonist::DailyUpdate();
    Step("places");
    CPlaceTable::DailyUpdate();
    Step("timed entries");
    CTimedEntryTable::DailyUpdate();
    Step("weather");
    RollWeather();
    if (!fast) {
        Step("sieges");
        CWarTable::DailyUpdate();
        if (!CheckNoShellRequest()) return;
    }
    // Runs after all the daily steps, so the monthly steps and triggers see the day's results.
    // Trigger 18 is left out in fast mode, trigger 23 is not.
    if (header.day == 0) {
        Step("regions");
        CRegionTable::MonthlyUpdate();
        Step("martial sects");
        CMartialSectTable::MonthlyUpdate();
        if (!fast) {
            Step("trigger 18");
            Fire(TRIGGER_MONTH_END);
        }
        Step("trigger 23");
        Fire(TRIGGER_MONTH_END_ANY_MODE);
        if (header.month == 0) {
            Step("yearly force step");
            for (int f = 0; f < FORCE_COUNT; ++f) {
                CForce& force = CForceTable::GetForce(f);
                if (force.IsActive()) force.TickStateTimer();
            }
        }
    }
}

// ----------------------------------------------------------------- getters

CWorldData& GetWorld() { return g_World; }
// Each getter converts the world to one base without a copy, so changes made through it are
// changes to g_World.
CProtagonist& GetProtagonistTable() { return g_World; }
CPersonTable& GetPersonTable() { return g_World; }
CPlaceTable& GetPlaceTable() { return g_World; }
CForceTable& GetForceTable() { return g_World; }
CArmyTable& GetArmyTable() { return g_World; }
CTimedEntryTable& GetTimedEntryTable() { return g_World; }
CPostTable& GetPostTable() { return g_World; }
CItemTable& GetItemTable() { return g_World; }
CRankingBoard& GetRankingBoard() { return g_World; }
CTravellerTable& GetTravellerTable() { return g_World; }
CWaterwayTable& GetWaterwayTable() { return g_World; }
CMerchantHouseTable& GetMerchantHouseTable() { return g_World; }
CWaterBandTable& GetWaterBandTable() { return g_World; }
CMountainBandTable& GetMountainBandTable() { return g_World; }
CFactionTable& GetFactionTable() { return g_World; }
CMartialSectTable& GetMartialSectTable() { return g_World; }
CRegionTable& GetRegionTable() { return g_World; }
CTradeRouteTable& GetTradeRouteTable() { return g_World; }
CWarTable& GetWarTable() { return g_World; }

// Answers true for any file that opens, even when reading fails; `out` is then empty, so callers
// must look at its size. A file of 10,000 bytes with a limit of 4,096 gives its first 4,096 bytes.
bool ReadProgramFile(const std::string& name, uint32_t maxSize, std::vector<uint8_t>& out) {
    out.clear();
    CFile file;
    if (!file.bOpen(name.c_str(), 0, FOLDER_PROGRAM)) return false;
    uint32_t size = file.GetSize();
    out.resize(size < maxSize ? size : maxSize);
    uint32_t got = 0;
    if (!out.empty() && !file.Read(out.data(), static_cast<uint32_t>(out.size()), &got)) got = 0;
    out.resize(got);
    return true;
}
