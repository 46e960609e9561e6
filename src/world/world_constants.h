// Constant tables of the world that the program carries as data: they are
// read from one data file of our own format, "TW\WorldCon.qzr", written by the
// data kit from the sample sources.
//
// Layout (little-endian):
//   0   8 bytes  tag "TSWCONST"
//   8   u32      section count S
//   12  S x 16   section table: u32 section id, u32 row size, u32 row count,
//                u32 offset of the first row from the start of the file
//   ... the rows of each section, end to end
// A section whose row size differs from the reader's, or whose rows run past
// the end of the file, is ignored: its table keeps zero rows.
//
// Sections:
//   1  static person records: 800 rows of 20 bytes (PersonStaticRecord)
//   2  place names: 307 rows of 24 bytes (PlaceNameRecord): one per place and
//      33 spares; the kind byte picks the pattern, the Big5 base name holds at
//      most 8 bytes of text
//   3  place static rows: 274 rows of 12 bytes (PlaceStaticRecord)
//   4  town static rows: 66 rows of 104 bytes (TownStaticRecord): the region
//      byte, own goods, the scale it sells them from, the base price bytes
//   5  route ends: 489 rows of 6 bytes (RouteRecord) with length 0 and the
//      sea-lane bit; the lengths come from "MapRoute.qzr"
//   6  commanderies: 66 rows of 24 bytes (CountryRecord); seat 255 for the
//      foreign countries 62..65
//   7  goods: 100 rows of 26 bytes (GoodsRecord)
//   8  trade rules: 95 rows of 12 bytes (TradeRuleRecord): two ingredient
//      goods and the result
//   20 mountain-band names: 30 rows of 22 bytes (Big5 name at 0, second text at 9)
//   21 water-band names: 30 rows of 18 bytes (name at 0, second text at 7)
//   22 waterway zones: 20 rows of 28 bytes (name at 0; neighbouring zones at
//      21..23, 20 or more none; u16 port place at 24; u16 at 26 with the
//      province in bits 2..5)
//   23 martial-sect names: 30 rows of 22 bytes (name at 0, second text at 9)
//   24 merchant-house names: 31 rows of 18 bytes (name at 0, reading at 7)
//   25 renewal names: 200 rows of 19 bytes (given name 0..8, reading 9..17,
//      category 0..5 at 18: 2 x line + sex, line 0 mountain band, 1 force,
//      water band or none, 2 merchant house)
//      (organisation_records.h holds the rows of sections 20..25.)
//  30  fixed items: 300 rows of 40 bytes (ItemStaticRecord): kinds 0..32 and
//      grades 0..7; items 123..131 are the nine travel passes (kind 25, grade 6)
//  31  catalogue descriptors: 1118 u32, persons 0..799, titles 800..862,
//      scenic sites 863..932, techniques 933..1002, tactics 1003..1063, secret
//      arts 1064..1117; frames 0..2 persons, 3..5 titles, 6 techniques, 7
//      tactics, 8 sites, 9 arts; bit 19 on all but the scenic sites 32..69
//  32  titles: 63 rows of 16 bytes (TitleRecord)
//  33  scenic sites: 70 rows of 28 bytes (ScenicSiteRecord): map cell, name,
//      place, flag word (kind 0..6, bit 3 on the sites 32..69), commandery
//  34  fighting techniques: 70 rows of 40 bytes (TechniqueRecord)
//  35  battle tactics: 61 rows of 34 bytes (TacticRecord)
//  36  secret arts: 54 rows of 16 bytes (SecretArtRecord)
//  37  persons' scenarios: 800 rows of 138 bytes (PersonScenarioRecord): a
//      u16 mask (bit n: the person takes part in scenario n), then his
//      17-byte Big5 text for each of the scenarios 0..7
//  40  the zoomed world map's block table: 3,080 signed 16-bit block picture
//      numbers, row by row (55 blocks of 8 x 5 cells to a row, 56 rows)
//  41  the quiz's relation pairs: 24 rows of 4 bytes (QuizPairRecord): the
//      person asked about and the person who is the answer
//  42  the utensil makers of the tea room: 12 rows of 16 bytes
//      (UtensilMakerRecord), the Big5 name of each
//  43  the temple house: 1 row of 9 bytes (TempleHouseRecord), the Big5
//      family name (NUL-terminated) of the one house among the persons whose
//      force goes by that name alone, without "軍"
// A section with fewer rows than its table fills only those rows.
#pragma once

#include "world/goods.h"
#include "world/place_records.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr const char* WORLD_CONSTANTS_FILE = "TW\\WorldCon.qzr";
constexpr uint32_t WORLD_CONSTANTS_SECTION_PERSONS = 1;
constexpr uint32_t WORLD_CONSTANTS_SECTION_PLACE_NAMES = 2;
constexpr uint32_t WORLD_CONSTANTS_SECTION_PLACES = 3;
constexpr uint32_t WORLD_CONSTANTS_SECTION_TOWNS = 4;
constexpr uint32_t WORLD_CONSTANTS_SECTION_ROUTES = 5;
constexpr uint32_t WORLD_CONSTANTS_SECTION_COUNTRIES = 6;
constexpr uint32_t WORLD_CONSTANTS_SECTION_GOODS = 7;
constexpr uint32_t WORLD_CONSTANTS_SECTION_TRADE_RULES = 8;
constexpr uint32_t WORLD_CONSTANTS_SECTION_MOUNTAIN_BAND_NAMES = 20;
constexpr uint32_t WORLD_CONSTANTS_SECTION_WATER_BAND_NAMES = 21;
constexpr uint32_t WORLD_CONSTANTS_SECTION_WATERWAY_ZONES = 22;
constexpr uint32_t WORLD_CONSTANTS_SECTION_SECT_NAMES = 23;
constexpr uint32_t WORLD_CONSTANTS_SECTION_HOUSE_NAMES = 24;
constexpr uint32_t WORLD_CONSTANTS_SECTION_RENEWAL_NAMES = 25;
constexpr uint32_t WORLD_CONSTANTS_SECTION_ITEMS = 30;
constexpr uint32_t WORLD_CONSTANTS_SECTION_CATALOGUE = 31;
constexpr uint32_t WORLD_CONSTANTS_SECTION_TITLES = 32;
constexpr uint32_t WORLD_CONSTANTS_SECTION_SCENIC_SITES = 33;
constexpr uint32_t WORLD_CONSTANTS_SECTION_TECHNIQUES = 34;
constexpr uint32_t WORLD_CONSTANTS_SECTION_TACTICS = 35;
constexpr uint32_t WORLD_CONSTANTS_SECTION_SECRET_ARTS = 36;
constexpr uint32_t WORLD_CONSTANTS_SECTION_PERSON_SCENARIOS = 37;
constexpr int SCENARIO_FILE_COUNT = 8;
constexpr uint32_t WORLD_CONSTANTS_SECTION_MAP_BLOCKS = 40;
constexpr int MAP_BLOCK_TABLE_COUNT = 3080;
constexpr uint32_t WORLD_CONSTANTS_SECTION_QUIZ_PAIRS = 41;
constexpr int QUIZ_PAIR_COUNT = 24;
constexpr uint32_t WORLD_CONSTANTS_SECTION_UTENSIL_MAKERS = 42;
constexpr int UTENSIL_MAKER_COUNT = 12;
constexpr uint32_t WORLD_CONSTANTS_SECTION_TEMPLE_HOUSE = 43;

#pragma pack(push, 1)
struct PersonStaticRecord {
    char name[17];  // Big5, NUL-terminated
    uint8_t unused;
    uint16_t readingOrder;  // the person's place in the order of readings
};
#pragma pack(pop)
static_assert(sizeof(PersonStaticRecord) == 20);

struct QuizPairRecord {
    uint16_t person;  // the person asked about
    uint16_t answer;  // the person who is the answer
};
static_assert(sizeof(QuizPairRecord) == 4);

struct UtensilMakerRecord {
    char name[16];  // Big5, NUL-terminated
};
static_assert(sizeof(UtensilMakerRecord) == 16);

struct TempleHouseRecord {
    char familyName[9];  // Big5, NUL-terminated, as a person's family name
};
static_assert(sizeof(TempleHouseRecord) == 9);

struct PersonScenarioRecord {
    uint16_t mask;                        // bit n: he takes part in scenario n
    char texts[SCENARIO_FILE_COUNT][17];  // Big5, NUL-terminated
};
static_assert(sizeof(PersonScenarioRecord) == 138);

// Reads the file of the program folder; false when it does not open or its tag
// is wrong (the tables then hold zero rows). A section that lies past the
// file's end is left out and the rest taken. With `fault` given it is set to
// what was wrong (a UTF-8 literal), or to nullptr for a whole file.
bool LoadWorldConstants(const char** fault = nullptr);
// Takes a file image already in memory, with the same checks.
bool LoadWorldConstantsImage(const std::vector<uint8_t>& image, const char** fault = nullptr);

// Ids outside 0..799 read record 0.
const PersonStaticRecord& GetStaticPersonRecord(int person);
int GetPersonReadingOrder(int person);
// The person's own text for scenario 0..7 (Big5), or null when he does not
// take part in it (and for persons outside 0..799).
const char* GetPersonScenarioText(int person, int scenario);

// A name id of 307 or more reads an empty entry.
const PlaceNameRecord& GetPlaceNameRecord(int nameId);
// Place ids outside 0..273 read place 0's row; town indices outside 0..65 town 0's.
const PlaceStaticRecord& GetPlaceStaticRecord(int place);
const TownStaticRecord& GetTownStaticRecord(int townIndex);
// Routes outside 0..488 read route 0.
const RouteRecord& GetConstantRouteRecord(int route);
// Null outside 0..65.
const CountryRecord* GetCountryRecord(int country);
// Pair i of the quiz's relation question; pair 0 outside 0..23.
const QuizPairRecord& GetQuizPairRecord(int i);
// The name of utensil maker 0..11 (empty for others and a missing row).
std::string GetUtensilMakerName(int i);
// The temple house's family name; empty when the file gives none.
std::string GetTempleHouseName();
// Entry i of the block table; 0 outside 0..3079.
int GetMapBlockTableEntry(int index);
// The goods records and trade rules are read through goods.h.
