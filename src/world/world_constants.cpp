/*
 * Reads the world's constant tables from one sectioned binary image and hands out their rows by
 * index. LoadWorldConstants fetches the file's bytes and LoadWorldConstantsImage empties the
 * tables, copies each fitting section over its table and then ends the texts. The getters read
 * those same tables, so before a load they see zeroed rows, and a later load changes the contents
 * behind references already handed out. An index out of range yields row 0, a blank row, null, an
 * empty string or 0, depending on the getter.
 */
#include "world/world_constants.h"

#include "world/catalogue_records.h"
#include "world/ids.h"
#include "world/organisation_records.h"
#include "world/item_records.h"
#include "world/world_data.h"

#include <cstring>

// The item and catalogue rows live with their tables (item_table.cpp, catalogue.cpp).
extern ItemStaticRecord g_itemStatics[CONSTANT_ITEM_COUNT];
// The declarations carry their array bounds because the range-for loops in
// TerminateItemAndCatalogueTexts need complete array types. The same counts limit the copying
// through kSections.
extern uint32_t g_catalogueWords[CATALOGUE_COUNT];
extern TitleRecord g_titles[TITLE_COUNT];
extern ScenicSiteRecord g_scenicSites[SCENIC_SITE_COUNT];
extern TechniqueRecord g_techniques[TECHNIQUE_COUNT];
extern TacticRecord g_tactics[TACTIC_COUNT];
extern SecretArtRecord g_secretArts[SECRET_ART_COUNT];

namespace {

// Runs parallel to g_personScenarios: the same person index selects the row in both.
PersonStaticRecord g_staticPersons[HISTORICAL_PERSON_COUNT];
PersonScenarioRecord g_personScenarios[HISTORICAL_PERSON_COUNT];
PlaceNameRecord g_placeNames[PLACE_NAME_COUNT];
PlaceStaticRecord g_placeStatics[PLACE_COUNT];
TownStaticRecord g_townStatics[TOWN_COUNT];
RouteRecord g_routes[MAP_ROUTE_COUNT];
CountryRecord g_countries[COUNTRY_COUNT];
GoodsRecord g_goods[GOODS_COUNT];
TradeRuleRecord g_tradeRules[TRADE_RULE_COUNT];
// Stands in for a place name whose id is out of range. It has static storage because
// GetPlaceNameRecord returns a reference to it.
const PlaceNameRecord kNoName = {};
MountainBandNameRecord g_mountainBandNames[BAND_NAME_COUNT];
WaterBandNameRecord g_waterBandNames[BAND_NAME_COUNT];
WaterwayZoneStaticRecord g_waterwayZones[WATERWAY_COUNT];
SectNameRecord g_sectNames[SECT_NAME_COUNT];
HouseNameRecord g_houseNames[HOUSE_NAME_COUNT];
RenewalNameRecord g_renewalNames[RENEWAL_NAME_COUNT];
int16_t g_mapBlocks[MAP_BLOCK_TABLE_COUNT];
QuizPairRecord g_quizPairs[QUIZ_PAIR_COUNT];
UtensilMakerRecord g_utensilMakers[UTENSIL_MAKER_COUNT];
TempleHouseRecord g_templeHouse;

// The tables a section fills: its id, its row size, its rows and their count.
struct SectionTable {
    uint32_t id;
    // Untyped, as rows are zeroed and copied as raw bytes. A record's layout, padding included,
    // must therefore equal the row layout in the file.
    void* rows;
    // Must equal the row size stated in the file, or the section is passed over and the table
    // stays as ClearTables left it.
    uint32_t rowSize;
    uint32_t count;
};

// Both clearing and loading walk this list, so a new table needs an entry here to take part in
// either. The count must not exceed the length of the array, since it is the bound for both the
// memset and the memcpy.
const SectionTable kSections[] = {
    {WORLD_CONSTANTS_SECTION_PERSONS, g_staticPersons, sizeof(PersonStaticRecord), HISTORICAL_PERSON_COUNT},
    {WORLD_CONSTANTS_SECTION_PLACE_NAMES, g_placeNames, sizeof(PlaceNameRecord), PLACE_NAME_COUNT},
    {WORLD_CONSTANTS_SECTION_PLACES, g_placeStatics, sizeof(PlaceStaticRecord), PLACE_COUNT},
    {WORLD_CONSTANTS_SECTION_TOWNS, g_townStatics, sizeof(TownStaticRecord), TOWN_COUNT},
    {WORLD_CONSTANTS_SECTION_ROUTES, g_routes, sizeof(RouteRecord), MAP_ROUTE_COUNT},
    {WORLD_CONSTANTS_SECTION_COUNTRIES, g_countries, sizeof(CountryRecord), COUNTRY_COUNT},
    {WORLD_CONSTANTS_SECTION_GOODS, g_goods, sizeof(GoodsRecord), GOODS_COUNT},
    {WORLD_CONSTANTS_SECTION_TRADE_RULES, g_tradeRules, sizeof(TradeRuleRecord), TRADE_RULE_COUNT},
    {WORLD_CONSTANTS_SECTION_MOUNTAIN_BAND_NAMES, g_mountainBandNames, sizeof(MountainBandNameRecord), BAND_NAME_COUNT},
    {WORLD_CONSTANTS_SECTION_WATER_BAND_NAMES, g_waterBandNames, sizeof(WaterBandNameRecord), BAND_NAME_COUNT},
    {WORLD_CONSTANTS_SECTION_WATERWAY_ZONES, g_waterwayZones, sizeof(WaterwayZoneStaticRecord), WATERWAY_COUNT},
    {WORLD_CONSTANTS_SECTION_SECT_NAMES, g_sectNames, sizeof(SectNameRecord), SECT_NAME_COUNT},
    {WORLD_CONSTANTS_SECTION_HOUSE_NAMES, g_houseNames, sizeof(HouseNameRecord), HOUSE_NAME_COUNT},
    {WORLD_CONSTANTS_SECTION_RENEWAL_NAMES, g_renewalNames, sizeof(RenewalNameRecord), RENEWAL_NAME_COUNT},
    {WORLD_CONSTANTS_SECTION_ITEMS, g_itemStatics, sizeof(ItemStaticRecord), CONSTANT_ITEM_COUNT},
    {WORLD_CONSTANTS_SECTION_CATALOGUE, g_catalogueWords, sizeof(uint32_t), CATALOGUE_COUNT},
    {WORLD_CONSTANTS_SECTION_TITLES, g_titles, sizeof(TitleRecord), TITLE_COUNT},
    {WORLD_CONSTANTS_SECTION_SCENIC_SITES, g_scenicSites, sizeof(ScenicSiteRecord), SCENIC_SITE_COUNT},
    {WORLD_CONSTANTS_SECTION_TECHNIQUES, g_techniques, sizeof(TechniqueRecord), TECHNIQUE_COUNT},
    {WORLD_CONSTANTS_SECTION_TACTICS, g_tactics, sizeof(TacticRecord), TACTIC_COUNT},
    {WORLD_CONSTANTS_SECTION_SECRET_ARTS, g_secretArts, sizeof(SecretArtRecord), SECRET_ART_COUNT},
    {WORLD_CONSTANTS_SECTION_PERSON_SCENARIOS, g_personScenarios, sizeof(PersonScenarioRecord),
     HISTORICAL_PERSON_COUNT},
    {WORLD_CONSTANTS_SECTION_MAP_BLOCKS, g_mapBlocks, sizeof(int16_t), MAP_BLOCK_TABLE_COUNT},
    {WORLD_CONSTANTS_SECTION_QUIZ_PAIRS, g_quizPairs, sizeof(QuizPairRecord), QUIZ_PAIR_COUNT},
    {WORLD_CONSTANTS_SECTION_UTENSIL_MAKERS, g_utensilMakers, sizeof(UtensilMakerRecord), UTENSIL_MAKER_COUNT},
    {WORLD_CONSTANTS_SECTION_TEMPLE_HOUSE, &g_templeHouse, sizeof(TempleHouseRecord), 1},
};

void ClearTables() {
    for (const SectionTable& t : kSections) std::memset(t.rows, 0, static_cast<size_t>(t.rowSize) * t.count);
    // A zone without its row has no neighbour and no port.
    for (WaterwayZoneStaticRecord& z : g_waterwayZones) {
        // Indices count from 0, so a zeroed row would point at zone 0 and place 0. This has to
        // follow the general zeroing and precede the copying; zones beyond a short section keep
        // these values.
        std::memset(z.neighbours, 0xFF, sizeof z.neighbours);
        z.port = PLACE_NONE;
    }
}

// The names of the items and of the catalogue's records.
void TerminateItemAndCatalogueTexts() {
    // These texts are ended in place, so a text that fills its field loses its last byte.
    for (ItemStaticRecord& r : g_itemStatics) {
        r.name[sizeof r.name - 1] = 0;
        r.secondText[sizeof r.secondText - 1] = 0;
    }
    for (TitleRecord& r : g_titles) r.name[sizeof r.name - 1] = 0;
    for (ScenicSiteRecord& r : g_scenicSites) r.name[sizeof r.name - 1] = 0;
    for (TechniqueRecord& r : g_techniques) r.name[sizeof r.name - 1] = 0;
    for (TacticRecord& r : g_tactics) r.name[sizeof r.name - 1] = 0;
    for (SecretArtRecord& r : g_secretArts) r.name[sizeof r.name - 1] = 0;
}

// Every text of the tables ends inside its field, whatever the file held.
void TerminateTexts() {
    for (PersonStaticRecord& r : g_staticPersons) r.name[sizeof r.name - 1] = 0;
    // The loop variable is a plain pointer, so the field's length is taken from the array element;
    // sizeof text would give the size of a pointer.
    for (PersonScenarioRecord& r : g_personScenarios)
        for (char* text : r.texts) text[sizeof r.texts[0] - 1] = 0;
    for (PlaceNameRecord& r : g_placeNames) {
        r.baseName[sizeof r.baseName - 1] = 0;
        r.secondText[sizeof r.secondText - 1] = 0;
    }
    for (CountryRecord& r : g_countries) r.name[sizeof r.name - 1] = 0;
    for (GoodsRecord& r : g_goods) r.name[sizeof r.name - 1] = 0;
    for (MountainBandNameRecord& r : g_mountainBandNames) r.name[sizeof r.name - 1] = r.second[sizeof r.second - 1] = 0;
    for (WaterBandNameRecord& r : g_waterBandNames) r.name[sizeof r.name - 1] = r.second[sizeof r.second - 1] = 0;
    for (WaterwayZoneStaticRecord& r : g_waterwayZones) r.name[sizeof r.name - 1] = 0;
    for (SectNameRecord& r : g_sectNames) r.name[sizeof r.name - 1] = r.second[sizeof r.second - 1] = 0;
    for (HouseNameRecord& r : g_houseNames) r.name[sizeof r.name - 1] = r.reading[sizeof r.reading - 1] = 0;
    for (RenewalNameRecord& r : g_renewalNames)
        r.givenName[sizeof r.givenName - 1] = r.reading[sizeof r.reading - 1] = 0;
    g_templeHouse.familyName[sizeof g_templeHouse.familyName - 1] = 0;
    TerminateItemAndCatalogueTexts();
}

// Assembles a little-endian value byte by byte, so neither alignment nor the host's byte order
// matters: bytes 10 02 00 00 in hex give 0x210, or 528. Rows themselves are copied raw and get no
// such conversion.
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// 4 shifted left by 20 is 4,194,304 bytes, the size limit handed to ReadProgramFile.
constexpr uint32_t MAX_FILE = 4u << 20;

}  // namespace

// The image is an 8-byte mark, a 4-byte section count, then 16 bytes per section: id, row size,
// row count and offset from the start of the image. False means the header or section table was
// unusable and the tables are empty. True can still come with a fault text, when a single section
// was skipped.
bool LoadWorldConstantsImage(const std::vector<uint8_t>& image, const char** fault) {
    const char* unused = nullptr;
    // Binds to the caller's pointer or to a local one, so the code below can set the fault without
    // testing for null each time.
    const char*& what = fault ? *fault : unused;
    what = nullptr;
    // Clearing comes before the checks, so a rejected image leaves empty tables and not rows of an
    // earlier load.
    ClearTables();
    // The size test must come first: it keeps both the mark comparison and the count at bytes 8 to
    // 11 inside the image.
    if (image.size() < 12 || std::memcmp(image.data(), "TSWCONST", 8) != 0) {
        what = "檔案標記不符";
        return false;
    }
    // Held in 64 bits so the product below cannot wrap: 0x10000000 sections times 16 would be 0 in
    // 32 bits. Two sections need at least 12 + 32 = 44 bytes.
    uint64_t sections = U32(image.data() + 8);
    if (12 + sections * 16 > image.size()) {
        what = "區段表超出檔案";
        return false;
    }
    for (uint64_t s = 0; s < sections; ++s) {
        const uint8_t* entry = image.data() + 12 + s * 16;
        uint32_t id = U32(entry), rowSize = U32(entry + 4), rows = U32(entry + 8), offset = U32(entry + 12);
        // The product is widened for the same reason: 65536 rows of 65536 bytes would come to 0 in
        // 32 bits and pass the test.
        uint64_t end = offset + static_cast<uint64_t>(rowSize) * rows;
        if (end > image.size()) {
            what = "有區段超出檔案";
            // The remaining sections still load; this one's table keeps what it held.
            continue;
        }
        for (const SectionTable& t : kSections) {
            if (t.id != id || t.rowSize != rowSize) continue;
            // Takes the smaller count. Three rows offered to the one-row temple house table copy
            // one; a section with too few rows leaves the rest of the table untouched. If an id
            // occurs twice, the later section overwrites the rows it covers.
            uint32_t n = rows < t.count ? rows : t.count;
            std::memcpy(t.rows, image.data() + offset, static_cast<size_t>(n) * rowSize);
        }
    }
    // Has to run after the last copy, which may have overwritten the closing zeros.
    TerminateTexts();
    return true;
}

bool LoadWorldConstants(const char** fault) {
    std::vector<uint8_t> image;
    if (!ReadProgramFile(WORLD_CONSTANTS_FILE, MAX_FILE, image)) {
        // The image loader is not reached on this path, so the tables are emptied here as well.
        ClearTables();
        if (fault) *fault = "檔案遺失";
        return false;
    }
    return LoadWorldConstantsImage(image, fault);
}

// A bad index yields person 0's row, which the caller cannot tell from a real request for person
// 0.
const PersonStaticRecord& GetStaticPersonRecord(int person) {
    return g_staticPersons[person >= 0 && person < HISTORICAL_PERSON_COUNT ? person : 0];
}

int GetPersonReadingOrder(int person) { return GetStaticPersonRecord(person).readingOrder; }

const char* GetPersonScenarioText(int person, int scenario) {
    if (person < 0 || person >= HISTORICAL_PERSON_COUNT || scenario < 0 || scenario >= SCENARIO_FILE_COUNT)
        return nullptr;
    const PersonScenarioRecord& r = g_personScenarios[person];
    // The shift binds tighter than the &, so this tests bit number scenario of the mask. With mask
    // 5 (binary 101), scenarios 0 and 2 have a text and scenario 1 gives null. A cleared row has
    // mask 0 and so gives null throughout.
    return (r.mask >> scenario & 1) ? r.texts[scenario] : nullptr;
}

const PlaceNameRecord& GetPlaceNameRecord(int nameId) {
    return nameId >= 0 && nameId < PLACE_NAME_COUNT ? g_placeNames[nameId] : kNoName;
}

const PlaceStaticRecord& GetPlaceStaticRecord(int place) { return g_placeStatics[bIsValidPlaceId(place) ? place : 0]; }

const TownStaticRecord& GetTownStaticRecord(int townIndex) {
    return g_townStatics[townIndex >= 0 && townIndex < TOWN_COUNT ? townIndex : 0];
}

const RouteRecord& GetConstantRouteRecord(int route) {
    return g_routes[route >= 0 && route < MAP_ROUTE_COUNT ? route : 0];
}

// Null for an invalid id, where the neighbouring getters fall back to a row, so callers must test
// the result.
const CountryRecord* GetCountryRecord(int country) {
    return bIsValidCountryId(country) ? &g_countries[country] : nullptr;
}

const GoodsRecord* GetGoodsRecord(int goods) { return goods >= 0 && goods < GOODS_COUNT ? &g_goods[goods] : nullptr; }

const TradeRuleRecord& GetTradeRule(int rule) { return g_tradeRules[rule >= 0 && rule < TRADE_RULE_COUNT ? rule : 0]; }

// ------------------------------------------------------- organisation rows

namespace {
const MountainBandNameRecord kNoMountainBandName = {};
const WaterBandNameRecord kNoWaterBandName = {};
// Repeats the values ClearTables gives a zone, so an invalid zone index looks the same as a zone
// the file did not supply.
const WaterwayZoneStaticRecord kNoWaterwayZone = {{}, {0xFF, 0xFF, 0xFF}, PLACE_NONE, 0};
const SectNameRecord kNoSectName = {};
const HouseNameRecord kNoHouseName = {};
const RenewalNameRecord kNoRenewalName = {};
}  // namespace

// The name getters from here on answer a bad index with a blank row, not row 0, so no other band's
// name appears by mistake.
const MountainBandNameRecord& GetMountainBandNameRow(int i) {
    return i >= 0 && i < BAND_NAME_COUNT ? g_mountainBandNames[i] : kNoMountainBandName;
}
const WaterBandNameRecord& GetWaterBandNameRow(int i) {
    return i >= 0 && i < BAND_NAME_COUNT ? g_waterBandNames[i] : kNoWaterBandName;
}
const WaterwayZoneStaticRecord& GetWaterwayZoneRow(int zone) {
    return bIsValidWaterwayIndex(zone) ? g_waterwayZones[zone] : kNoWaterwayZone;
}
const SectNameRecord& GetSectNameRow(int i) { return i >= 0 && i < SECT_NAME_COUNT ? g_sectNames[i] : kNoSectName; }
const HouseNameRecord& GetHouseNameRow(int i) {
    return i >= 0 && i < HOUSE_NAME_COUNT ? g_houseNames[i] : kNoHouseName;
}
const RenewalNameRecord& GetRenewalNameRow(int i) {
    return i >= 0 && i < RENEWAL_NAME_COUNT ? g_renewalNames[i] : kNoRenewalName;
}

const QuizPairRecord& GetQuizPairRecord(int i) { return g_quizPairs[i >= 0 && i < QUIZ_PAIR_COUNT ? i : 0]; }

// TerminateTexts does not touch these names, so one may fill its field without a closing zero;
// strnlen stops at the field's end. The result is a copy, unaffected by a later load.
std::string GetUtensilMakerName(int i) {
    if (i < 0 || i >= UTENSIL_MAKER_COUNT) return std::string();
    const char* name = g_utensilMakers[i].name;
    return std::string(name, strnlen(name, sizeof g_utensilMakers[i].name));
}

std::string GetTempleHouseName() {
    return std::string(g_templeHouse.familyName, strnlen(g_templeHouse.familyName, sizeof g_templeHouse.familyName));
}

// The 0 for a bad index can also be a stored value, so it does not by itself signal an error.
int GetMapBlockTableEntry(int index) { return index >= 0 && index < MAP_BLOCK_TABLE_COUNT ? g_mapBlocks[index] : 0; }
