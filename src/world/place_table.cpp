#include "world/place_table.h"

#include "engine/file.h"
#include "platform/platform.h"
#include "shell/file_reports.h"
#include "world/world_constants.h"
#include "world/world_data.h"

#include <cstring>

namespace {

// The specialty-job bits of the twelve mountain forts: none has any.
const uint8_t kMountainFortSpecialtyJobs[MOUNTAIN_FORT_COUNT] = {};

// Taking the tail as an array reference lets the compiler deduce its size, 2 bytes for a castle, 5
// for a town and 3 for a fort. A bare pointer would not compile here.
template <size_t N>
void FillTail(uint8_t (&tail)[N]) {
    std::memset(tail, RESERVED_TAIL_BYTE, N);
}

}  // namespace

// Slots and handles are ready as soon as the table exists, but the route file is not read here.
// The lengths therefore start at 0 and stay so until Reset or bTakeRouteFile brings them in.
CPlaceTable::CPlaceTable() {
    m_fallbackCastle.MarkReadOnly();
    m_fallbackTown.MarkReadOnly();
    m_fallbackMountainFort.MarkReadOnly();
    m_fallbackSeaFort.MarkReadOnly();
    BuildRouteSlots();
    WireHandles();
}

void CPlaceTable::Reset() {
    BuildRouteSlots();
    WireHandles();
    ReadRouteFile();
}

// Slots fill from the front in rising route number, so a place with three routes has them in slots
// 0..2 and MAP_ROUTE_NONE in 3..7. A route that finds all eight slots of an end taken is not
// listed at that end.
void CPlaceTable::BuildRouteSlots() {
    for (auto& slots : m_routeSlots)
        for (uint16_t& s : slots) s = MAP_ROUTE_NONE;
    for (int r = 0; r < MAP_ROUTE_COUNT; ++r) {
        RouteRecord route = GetConstantRouteRecord(r);
        // The lengths come from the route file; the constant rows hold none.
        route.lengthWord &= static_cast<uint16_t>(~ROUTE_LENGTH_MASK);
        // The length already held is carried over, so ResetWiring, which reads no file, keeps the
        // lengths of the last one taken. The two top bits come from the constant row.
        route.lengthWord |= m_routes[r].lengthWord & ROUTE_LENGTH_MASK;
        // Puts the lower place id in placeA, the order GetRoute promises to its callers.
        if (route.placeA >= route.placeB) std::swap(route.placeA, route.placeB);
        m_routes[r] = route;
        for (int end : {route.placeA, route.placeB}) {
            if (!bIsValidPlaceId(end)) continue;
            for (uint16_t& s : m_routeSlots[end])
                if (s == MAP_ROUTE_NONE) {
                    s = static_cast<uint16_t>(r);
                    // Without this break the route would fill every free slot of the place.
                    break;
                }
        }
    }
}

// The pointers handed out lead into this very object, so a table copied or moved elsewhere would
// have to be wired again.
void CPlaceTable::WireHandles() {
    auto common = [this](CPlace& place, int id) {
        place.WireCommon(&GetPlaceStaticRecord(id), &m_stateRows[id], m_routeSlots[id]);
    };
    for (int i = 0; i < CASTLE_COUNT; ++i) {
        FillTail(m_castleRows[i].reserved);
        common(m_castles[i], i);
        m_castles[i].Wire(&m_castleRows[i]);
    }
    for (int t = 0; t < TOWN_COUNT; ++t) {
        FillTail(m_townRows[t].reserved);
        common(m_towns[t], FIRST_TOWN + t);
        m_towns[t].Wire(&GetTownStaticRecord(t), &m_townRows[t], &m_townTradeRows[t]);
    }
    for (int f = 0; f < MOUNTAIN_FORT_COUNT; ++f) {
        FillTail(m_mountainFortRows[f].reserved);
        common(m_mountainForts[f], FIRST_MOUNTAIN_FORT + f);
        m_mountainForts[f].Wire(&kMountainFortSpecialtyJobs[f], &m_mountainFortRows[f], &m_mountainFortJobRows[f]);
    }
    for (int s = 0; s < SEA_FORT_COUNT; ++s) {
        FillTail(m_seaFortRows[s].reserved);
        common(m_seaForts[s], FIRST_SEA_FORT + s);
        m_seaForts[s].Wire(&m_seaFortRows[s], &m_seaFortJobRows[s]);
    }
    common(m_fallbackCastle, 0);
    m_fallbackCastle.Wire(&m_castleRows[0]);
    common(m_fallbackTown, FIRST_TOWN);
    m_fallbackTown.Wire(&GetTownStaticRecord(0), &m_townRows[0], &m_townTradeRows[0]);
    common(m_fallbackMountainFort, FIRST_MOUNTAIN_FORT);
    m_fallbackMountainFort.Wire(&kMountainFortSpecialtyJobs[0], &m_mountainFortRows[0], &m_mountainFortJobRows[0]);
    common(m_fallbackSeaFort, FIRST_SEA_FORT);
    m_fallbackSeaFort.Wire(&m_seaFortRows[0], &m_seaFortJobRows[0]);
}

// Only bits 0..13 go; the flag and sea-lane bits stay. Zeroed paths have a step count of 0.
void CPlaceTable::ClearRouteLengths() {
    for (RouteRecord& r : m_routes) r.lengthWord &= static_cast<uint16_t>(~ROUTE_LENGTH_MASK);
    std::memset(m_routePaths, 0, sizeof m_routePaths);
}

// The image holds 489 two-byte lengths (978 bytes), then 489 paths of 64 bytes (31,296), 32,274 in
// all. Everything is checked before the first row is written, so a refused image never leaves a
// mix of old and new routes.
bool CPlaceTable::bTakeRouteFile(const std::vector<uint8_t>& image) {
    // A file of another size (an empty one has no bytes at all) is refused
    // before any of its paths is looked at.
    bool ok = image.size() == MAP_ROUTE_FILE_SIZE;
    const uint8_t* paths = ok ? image.data() + static_cast<size_t>(MAP_ROUTE_COUNT) * 2 : nullptr;
    // The longest path allowed, 251 steps at four to a byte, needs 63 bytes, which with the count
    // byte exactly fills the 64.
    for (size_t r = 0; ok && r < MAP_ROUTE_COUNT; ++r)
        if (paths[r * MAP_ROUTE_PATH_SIZE] > STEP_LIST_MAX) ok = false;
    if (!ok) {
        ClearRouteLengths();
        return false;
    }
    for (int r = 0; r < MAP_ROUTE_COUNT; ++r) {
        const size_t at = 2 * static_cast<size_t>(r);
        // Low byte first: bytes 0x2C, 0x01 give 0x012C, a length of 300. On a sea lane the word
        // then becomes 0x812C, as the top two bits are kept from the row and not taken from the
        // file.
        uint16_t length = static_cast<uint16_t>(image[at] | (image[at + 1] << 8));
        m_routes[r].lengthWord =
            static_cast<uint16_t>((m_routes[r].lengthWord & ~ROUTE_LENGTH_MASK) | (length & ROUTE_LENGTH_MASK));
    }
    std::memcpy(m_routePaths, paths, sizeof m_routePaths);
    return true;
}

namespace {
// Shared by both reports below, since either failure ends in ClearRouteLengths.
constexpr const char* kRoutesOutcome = "各地之間的路線都當作沒有長度";
}  // namespace

void CPlaceTable::ReadRouteFile() {
    // A missing or damaged route file would leave routes the search cannot
    // walk: every route is then of length 0, and the start-up trace says why.
    std::vector<uint8_t> image;
    if (!ReadProgramFile(MAP_ROUTE_FILE, MAP_ROUTE_FILE_SIZE + 1, image)) {
        ClearRouteLengths();
        plat::DebugLog("world: route file MapRoute.qzr missing; every route has length 0");
        // Something that stands in the file's place and cannot be opened (a
        // folder, a file the player may not read) is told; the world is reset
        // at every new game and load, the player is told once.
        if (bFileIsPresent(MAP_ROUTE_FILE, FOLDER_PROGRAM))
            ReportUnreadableFileOnce("路線檔案", MAP_ROUTE_FILE, "無法開啟", kRoutesOutcome);
        return;
    }
    // A refused image has already had its lengths and paths cleared by the call, so only the
    // telling is left.
    if (!bTakeRouteFile(image)) {
        plat::DebugLog(
            "world: route file MapRoute.qzr damaged (not 32274 bytes or a path over 251 steps); "
            "every route has length 0");
        ReportUnreadableFileOnce("路線檔案", MAP_ROUTE_FILE, "大小不符或路徑過長", kRoutesOutcome);
    }
}

void CPlaceTable::SetTownTradeDefaults(TownTradeRecord& row) {
    row.crossbowStock = 0;
    row.siegeEngineStock = 0;
    row.countdown = 255;
    row.zero = 0;
    std::memset(row.pricePercent, 100, sizeof row.pricePercent);
    // Only the job kind in byte 0 is set; the other nine bytes of each job keep their values.
    for (auto& job : row.guildJobs) job[0] = JOB_KIND_NONE;
}

// Stops with 0 at the first chunk that fails. Chunks read before it have by then replaced their
// rows, and the defaults below are not yet set, so after a 0 the table is only partly filled.
int CPlaceTable::InitFromScenario(CScenarioFile* file) {
    if (!bReadScenarioChunk(file, m_stateRows, sizeof m_stateRows, 8)) return 0;
    if (!bReadScenarioChunk(file, m_castleRows, sizeof m_castleRows, 9)) return 0;
    if (!bReadScenarioChunk(file, m_townRows, sizeof m_townRows, 10)) return 0;
    if (!bReadScenarioChunk(file, m_mountainFortRows, sizeof m_mountainFortRows, 11)) return 0;
    if (!bReadScenarioChunk(file, m_seaFortRows, sizeof m_seaFortRows, 12)) return 0;
    // Overrides whatever the scenario chunk holds in this byte.
    for (CastleRecord& c : m_castleRows) c.newCastellan = 0;
    for (TownTradeRecord& t : m_townTradeRows) SetTownTradeDefaults(t);
    for (FortJobRecord& j : m_mountainFortJobRows)
        for (uint32_t& s : j.slots) s = JOB_KIND_NONE;
    for (FortJobRecord& j : m_seaFortJobRows)
        for (uint32_t& s : j.slots) s = JOB_KIND_NONE;
    return 1;
}

// The order is the save layout: 1,096 + 6,480 + 12,144 + 12,804 + 288 + 144 + 448 + 192 bytes make
// the 33,596 of PLACE_TABLE_SAVED_SIZE. Moving a block would shift all that follow, and the state
// rows must stay first because bIsSavedBlockValid checks them at the start of the bytes.
void CPlaceTable::AppendSavedBlocks(SavedBlockList& out) {
    out.push_back({m_stateRows, sizeof m_stateRows});
    out.push_back({m_castleRows, sizeof m_castleRows});
    out.push_back({m_townRows, sizeof m_townRows});
    out.push_back({m_townTradeRows, sizeof m_townTradeRows});
    out.push_back({m_mountainFortRows, sizeof m_mountainFortRows});
    out.push_back({m_mountainFortJobRows, sizeof m_mountainFortJobRows});
    out.push_back({m_seaFortRows, sizeof m_seaFortRows});
    out.push_back({m_seaFortJobRows, sizeof m_seaFortJobRows});
}

bool CPlaceTable::bIsSavedBlockValid(const uint8_t* bytes) const { return bAreStateRowsValid(bytes); }

bool CPlaceTable::bAreStateRowsValid(const uint8_t* bytes) {
    // A name id beyond the name table would name a place after nothing.
    for (int p = 0; p < PLACE_COUNT; ++p) {
        PlaceStateRecord state;
        std::memcpy(&state, bytes + p * sizeof state, sizeof state);
        // Name id 306 is the last one accepted.
        if (state.nameId >= PLACE_NAME_COUNT) return false;
    }
    return true;
}

CPlace& CPlaceTable::GetPlace(int id) {
    switch (::GetPlaceKind(id)) {
    case PLACE_KIND_CASTLE: return m_castles[id];
    case PLACE_KIND_TOWN: return m_towns[id - FIRST_TOWN];
    case PLACE_KIND_MOUNTAIN_FORT: return m_mountainForts[id - FIRST_MOUNTAIN_FORT];
    case PLACE_KIND_SEA_FORT: return m_seaForts[id - FIRST_SEA_FORT];
    default: return m_fallbackCastle;
    }
}

CCastle& CPlaceTable::GetCastle(int id) { return bIsCastleId(id) ? m_castles[id] : m_fallbackCastle; }
CTown& CPlaceTable::GetTown(int id) { return bIsTownId(id) ? m_towns[id - FIRST_TOWN] : m_fallbackTown; }
CMountainFort& CPlaceTable::GetMountainFort(int id) {
    return bIsMountainFortId(id) ? m_mountainForts[id - FIRST_MOUNTAIN_FORT] : m_fallbackMountainFort;
}
CSeaFort& CPlaceTable::GetSeaFort(int id) {
    return bIsSeaFortId(id) ? m_seaForts[id - FIRST_SEA_FORT] : m_fallbackSeaFort;
}

// The handle's kind picks the array to search. A handle of a valid kind that lies outside that
// array, such as a copy held by a caller, gives PLACE_NONE.
int CPlaceTable::nGetPlaceId(const CPlace* place) const {
    if (!place) return PLACE_NONE;
    // The read-only stand-ins answer the id of the place whose rows they read.
    if (place == &m_fallbackCastle) return 0;
    if (place == &m_fallbackTown) return FIRST_TOWN;
    if (place == &m_fallbackMountainFort) return FIRST_MOUNTAIN_FORT;
    if (place == &m_fallbackSeaFort) return FIRST_SEA_FORT;
    // The id follows from the handle's address in its kind's array.
    auto index = [place](const auto& array, int count) -> int {
        // Both addresses are those of the CPlace part, so their distance is a whole number of
        // elements. They are compared as integers because ordering pointers into unrelated objects
        // has no defined result in C++.
        uintptr_t first = reinterpret_cast<uintptr_t>(static_cast<const CPlace*>(&array[0]));
        uintptr_t at = reinterpret_cast<uintptr_t>(place);
        if (at < first) return -1;
        uintptr_t offset = at - first;
        size_t size = sizeof array[0];
        if (offset % size != 0 || offset / size >= static_cast<uintptr_t>(count)) return -1;
        return static_cast<int>(offset / size);
    };
    int i = -1;
    switch (place->GetPlaceKind()) {
    case PLACE_KIND_CASTLE: i = index(m_castles, CASTLE_COUNT); return i < 0 ? PLACE_NONE : i;
    case PLACE_KIND_TOWN: i = index(m_towns, TOWN_COUNT); return i < 0 ? PLACE_NONE : FIRST_TOWN + i;
    case PLACE_KIND_MOUNTAIN_FORT:
        i = index(m_mountainForts, MOUNTAIN_FORT_COUNT);
        return i < 0 ? PLACE_NONE : FIRST_MOUNTAIN_FORT + i;
    case PLACE_KIND_SEA_FORT: i = index(m_seaForts, SEA_FORT_COUNT); return i < 0 ? PLACE_NONE : FIRST_SEA_FORT + i;
    default: return PLACE_NONE;
    }
}

void CPlaceTable::CopyRecordsOut(uint8_t* castles, uint8_t* mountainForts, uint8_t* seaForts) const {
    if (castles) std::memcpy(castles, m_castleRows, sizeof m_castleRows);
    if (mountainForts) std::memcpy(mountainForts, m_mountainFortRows, sizeof m_mountainFortRows);
    if (seaForts) std::memcpy(seaForts, m_seaFortRows, sizeof m_seaFortRows);
}

// Handles see the restored rows at once, as the arrays stay where they are. State rows, town rows
// and fort jobs are not part of this exchange.
void CPlaceTable::CopyRecordsIn(const uint8_t* castles, const uint8_t* mountainForts, const uint8_t* seaForts) {
    if (castles) std::memcpy(m_castleRows, castles, sizeof m_castleRows);
    if (mountainForts) std::memcpy(m_mountainFortRows, mountainForts, sizeof m_mountainFortRows);
    if (seaForts) std::memcpy(m_seaFortRows, seaForts, sizeof m_seaFortRows);
}

// A number out of range gives the real route 0, not an empty one, so a caller walking the slots
// must stop at MAP_ROUTE_NONE itself.
const RouteRecord& CPlaceTable::GetRoute(int route) const {
    return m_routes[route >= 0 && route < MAP_ROUTE_COUNT ? route : 0];
}

const uint8_t* CPlaceTable::GetRoutePath(int route) const {
    return m_routePaths[route >= 0 && route < MAP_ROUTE_COUNT ? route : 0];
}

void CPlaceTable::DailyUpdate() {
    for (CCastle& c : m_castles) c.DailyWork();
    for (CMountainFort& f : m_mountainForts) f.DailyWork();
    for (CSeaFort& f : m_seaForts) f.DailyWork();
    for (CTown& t : m_towns) t.DailyWork();
}
