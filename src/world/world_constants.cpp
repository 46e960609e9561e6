#include "world/world_constants.h"

#include "world/ids.h"
#include "world/world_data.h"

#include <cstring>

namespace {

PersonStaticRecord g_staticPersons[HISTORICAL_PERSON_COUNT];
PlaceNameRecord g_placeNames[PLACE_NAME_COUNT];
PlaceStaticRecord g_placeStatics[PLACE_COUNT];
TownStaticRecord g_townStatics[TOWN_COUNT];
RouteRecord g_routes[MAP_ROUTE_COUNT];
CountryRecord g_countries[COUNTRY_COUNT];
GoodsRecord g_goods[GOODS_COUNT];
TradeRuleRecord g_tradeRules[TRADE_RULE_COUNT];
const PlaceNameRecord kNoName = {};

// The tables a section fills: its id, its row size, its rows and their count.
struct SectionTable {
    uint32_t id;
    void* rows;
    uint32_t rowSize;
    uint32_t count;
};

const SectionTable kSections[] = {
    {WORLD_CONSTANTS_SECTION_PERSONS, g_staticPersons, sizeof(PersonStaticRecord), HISTORICAL_PERSON_COUNT},
    {WORLD_CONSTANTS_SECTION_PLACE_NAMES, g_placeNames, sizeof(PlaceNameRecord), PLACE_NAME_COUNT},
    {WORLD_CONSTANTS_SECTION_PLACES, g_placeStatics, sizeof(PlaceStaticRecord), PLACE_COUNT},
    {WORLD_CONSTANTS_SECTION_TOWNS, g_townStatics, sizeof(TownStaticRecord), TOWN_COUNT},
    {WORLD_CONSTANTS_SECTION_ROUTES, g_routes, sizeof(RouteRecord), MAP_ROUTE_COUNT},
    {WORLD_CONSTANTS_SECTION_COUNTRIES, g_countries, sizeof(CountryRecord), COUNTRY_COUNT},
    {WORLD_CONSTANTS_SECTION_GOODS, g_goods, sizeof(GoodsRecord), GOODS_COUNT},
    {WORLD_CONSTANTS_SECTION_TRADE_RULES, g_tradeRules, sizeof(TradeRuleRecord), TRADE_RULE_COUNT},
};

void ClearTables() {
    for (const SectionTable& t : kSections) std::memset(t.rows, 0, static_cast<size_t>(t.rowSize) * t.count);
}

// Every text of the tables ends inside its field, whatever the file held.
void TerminateTexts() {
    for (PersonStaticRecord& r : g_staticPersons) r.name[sizeof r.name - 1] = 0;
    for (PlaceNameRecord& r : g_placeNames) {
        r.baseName[sizeof r.baseName - 1] = 0;
        r.secondText[sizeof r.secondText - 1] = 0;
    }
    for (CountryRecord& r : g_countries) r.name[sizeof r.name - 1] = 0;
    for (GoodsRecord& r : g_goods) r.name[sizeof r.name - 1] = 0;
}

uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

constexpr uint32_t MAX_FILE = 4u << 20;

}  // namespace

bool LoadWorldConstantsImage(const std::vector<uint8_t>& image) {
    ClearTables();
    if (image.size() < 12 || std::memcmp(image.data(), "TSWCONST", 8) != 0) return false;
    uint64_t sections = U32(image.data() + 8);
    if (12 + sections * 16 > image.size()) return false;
    for (uint64_t s = 0; s < sections; ++s) {
        const uint8_t* entry = image.data() + 12 + s * 16;
        uint32_t id = U32(entry), rowSize = U32(entry + 4), rows = U32(entry + 8), offset = U32(entry + 12);
        uint64_t end = offset + static_cast<uint64_t>(rowSize) * rows;
        if (end > image.size()) continue;
        for (const SectionTable& t : kSections) {
            if (t.id != id || t.rowSize != rowSize) continue;
            uint32_t n = rows < t.count ? rows : t.count;
            std::memcpy(t.rows, image.data() + offset, static_cast<size_t>(n) * rowSize);
        }
    }
    TerminateTexts();
    return true;
}

bool LoadWorldConstants() {
    std::vector<uint8_t> image;
    if (!ReadProgramFile(WORLD_CONSTANTS_FILE, MAX_FILE, image)) {
        ClearTables();
        return false;
    }
    return LoadWorldConstantsImage(image);
}

const PersonStaticRecord& GetStaticPersonRecord(int person) {
    return g_staticPersons[person >= 0 && person < HISTORICAL_PERSON_COUNT ? person : 0];
}

int GetPersonReadingOrder(int person) { return GetStaticPersonRecord(person).readingOrder; }

const PlaceNameRecord& GetPlaceNameRecord(int nameId) {
    return nameId >= 0 && nameId < PLACE_NAME_COUNT ? g_placeNames[nameId] : kNoName;
}

const PlaceStaticRecord& GetPlaceStaticRecord(int place) {
    return g_placeStatics[bIsValidPlaceId(place) ? place : 0];
}

const TownStaticRecord& GetTownStaticRecord(int townIndex) {
    return g_townStatics[townIndex >= 0 && townIndex < TOWN_COUNT ? townIndex : 0];
}

const RouteRecord& GetConstantRouteRecord(int route) {
    return g_routes[route >= 0 && route < MAP_ROUTE_COUNT ? route : 0];
}

const CountryRecord* GetCountryRecord(int country) {
    return bIsValidCountryId(country) ? &g_countries[country] : nullptr;
}

const GoodsRecord* GetGoodsRecord(int goods) { return goods >= 0 && goods < GOODS_COUNT ? &g_goods[goods] : nullptr; }

const TradeRuleRecord& GetTradeRule(int rule) {
    return g_tradeRules[rule >= 0 && rule < TRADE_RULE_COUNT ? rule : 0];
}
