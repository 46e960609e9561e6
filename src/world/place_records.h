// The rows of the places, byte for byte as the save body, the scenario chunks
// and the constants file hold them (little-endian; the structures are packed).
#pragma once

#include <cstdint>

#pragma pack(push, 1)

// Constant, one per place id.
struct PlaceStaticRecord {
    uint16_t country;  // CountryId 0..65
    uint16_t x;        // on the land map, 0..439
    uint16_t y;        // 0..279
    uint16_t secondX;  // 65535 for every castle
    uint16_t secondY;
    uint16_t waterway;  // zone 0..19, 21 none
};
static_assert(sizeof(PlaceStaticRecord) == 12);

// Saved, one per place id (scenario chunk 8).
struct PlaceStateRecord {
    uint8_t flags;    // bits 0..1 foothold; bit 7 visited by the protagonist
    uint8_t scale;    // 0..30; forts stop at 22
    uint16_t nameId;  // entry of the place-name table
};
static_assert(sizeof(PlaceStateRecord) == 4);

// Constant: 307 entries; a place's name id picks one.
struct PlaceNameRecord {
    uint8_t kind;       // 0..5: the pattern of the display name
    char baseName[11];  // Big5, NUL-terminated (at most 8 bytes of text)
    char secondText[12];
};
static_assert(sizeof(PlaceNameRecord) == 24);

// Constant: one per commandery (CountryId 0..65).
struct CountryRecord {
    char name[20];       // Big5, NUL-terminated
    uint8_t seatCastle;  // 0..178; 255 for the four foreign countries
    uint8_t zero;
    uint16_t word;  // bits 0..3 recruit quality; 4..5 a small value; 6..9 province
};
static_assert(sizeof(CountryRecord) == 24);

// Constant: one per map route; the length word is filled from "MapRoute.qzr".
struct RouteRecord {
    uint16_t placeA;
    uint16_t placeB;
    uint16_t lengthWord;  // bits 0..13 length; bit 14 a flag; bit 15 sea lane

    // B seen from A, A from B; 275 from any other place.
    int GetOtherEnd(int place) const {
        if (place < 0 || place >= 274) return 275;
        if (place == placeA) return placeB;
        if (place == placeB) return placeA;
        return 275;
    }
    int GetLength() const { return lengthWord & 0x3FFF; }
    void SetLength(int n) { lengthWord = static_cast<uint16_t>((lengthWord & 0xC000) | (n & 0x3FFF)); }
    int IsSeaLane() const { return (lengthWord & 0x8000) ? 1 : 0; }
};
static_assert(sizeof(RouteRecord) == 6);

constexpr uint16_t ROUTE_LENGTH_MASK = 0x3FFF;
constexpr uint16_t ROUTE_FLAG = 0x4000;
constexpr uint16_t ROUTE_SEA_LANE = 0x8000;

// Saved: 180 rows (scenario chunk 9).
struct CastleRecord {
    uint16_t castellan;
    uint16_t soldiers;
    uint32_t provisions;
    uint32_t warFunds;
    uint8_t morale;
    uint8_t training;
    uint16_t crossbows;
    uint16_t warHorses;
    uint16_t siegeEngines;
    uint16_t farming;
    uint8_t yieldFactor;
    uint8_t population;
    uint8_t mining;
    uint8_t mineMaximum;
    uint8_t defence;
    uint8_t control;
    uint8_t intel;         // bits 0..1 level; 2..3, 4..5, 6..7 detail fields 0..2
    uint8_t newCastellan;  // 0 whenever the castellan changes
    uint16_t word30;
    uint16_t flags;       // CASTLE_*
    uint8_t reserved[2];  // 0xCD
};
static_assert(sizeof(CastleRecord) == 36);

constexpr uint16_t CASTLE_BATTLE = 0x0001;
constexpr uint16_t CASTLE_RIOT = 0x0008;
constexpr uint16_t CASTLE_PICTURE_MASK = 0x7C00;
constexpr uint16_t CASTLE_ARMY = 0x8000;

// Constant: 66 rows, one per town.
struct TownStaticRecord {
    uint8_t region;         // 0..18
    uint8_t ownGoods;       // 0..99, 101 none
    uint8_t ownGoodsScale;  // scale from which it sells its own goods
    uint8_t zero;
    uint8_t basePrice[100];  // base price = 5 x byte, at least 1
};
static_assert(sizeof(TownStaticRecord) == 104);

// Saved: 66 rows (scenario chunk 10).
struct TownRecord {
    uint32_t investment;
    uint32_t word4;  // TOWN_*
    uint16_t casinoFunds;
    uint16_t facilityOwner[19];  // facility codes 3..21
    uint8_t ricePrice;
    uint8_t riceStock;
    uint8_t horsePrice;
    uint8_t horseStock;
    uint8_t soldGoods[10];  // 100 or more empty
    uint8_t productionLevel[10];
    uint8_t supply[100];
    uint8_t specialty[3];  // 100 or more empty
    uint8_t specialtyLevel[3];
    uint8_t reserved[5];  // 0xCD
    uint8_t byte183;
};
static_assert(sizeof(TownRecord) == 184);

constexpr uint32_t TOWN_RICE_COUNTER_MASK = 0x3;
constexpr uint32_t TOWN_HORSE_COUNTER_MASK = 0xC;
constexpr uint32_t TOWN_PICTURE_MASK = 0x7E00;
constexpr uint32_t TOWN_PRESENCE_MASK = 0x70000;
constexpr uint32_t TOWN_MERCHANT_FLAG = 0x80000;      // the smithy is the protagonist's house's
constexpr uint32_t TOWN_SIEGE_ORDER_FLAG = 0x100000;  // the smithy's order is of siege engines
constexpr uint32_t TOWN_RIVAL_ORDER_FLAG = 0x200000;  // the rival placed the smithy's order

// Saved, not in the scenario: 66 rows set to their defaults at every start.
struct TownTradeRecord {
    uint8_t crossbowStock;
    uint8_t siegeEngineStock;
    uint8_t countdown;  // 255 off
    uint8_t zero;
    uint8_t pricePercent[100];
    uint8_t guildJobs[9][10];  // byte 0 of each: a job kind, 19 none
};
static_assert(sizeof(TownTradeRecord) == 194);

// Saved: 12 rows (scenario chunk 11).
struct MountainFortRecord {
    uint32_t investment;
    uint32_t warFunds;
    uint32_t provisions;
    uint16_t master;
    uint16_t soldiers;
    uint8_t morale;
    uint8_t defence;
    uint8_t training;
    uint8_t flags;  // FORT_*
    uint8_t intel;
    uint8_t reserved[3];  // 0xCD
};
static_assert(sizeof(MountainFortRecord) == 24);

// Saved: 16 rows (scenario chunk 12).
struct SeaFortRecord {
    uint32_t investment;
    uint32_t warFunds;
    uint32_t provisions;
    uint16_t master;
    uint16_t shipsRaw;       // ships x 10
    uint16_t largeShipsRaw;  // large ships x 100
    uint16_t ironcladsRaw;   // ironclads x 100
    uint8_t morale;
    uint8_t defence;
    uint8_t training;
    uint8_t flags;  // FORT_*
    uint8_t intel;
    uint8_t reserved[3];  // 0xCD
};
static_assert(sizeof(SeaFortRecord) == 28);

// The battle flag, and the army flag: kept in the flags byte of its own so
// that refreshing or losing the intelligence never clears it.
constexpr uint8_t FORT_VOYAGE = 0x01;  // a sea fort's fleet is away overseas
constexpr uint8_t FORT_BATTLE = 0x40;
constexpr uint8_t FORT_ARMY = 0x80;

// Saved, not in the scenario: three job slots of a fort (19 none).
struct FortJobRecord {
    uint32_t slots[3];
};
static_assert(sizeof(FortJobRecord) == 12);

#pragma pack(pop)

constexpr uint8_t RESERVED_TAIL_BYTE = 0xCD;
constexpr int PLACE_NAME_COUNT = 307;
constexpr int PLACE_ROUTE_SLOTS = 8;
constexpr int JOB_KIND_NONE = 19;
