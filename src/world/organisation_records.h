// Saved rows and constant rows of the world's organisations besides the
// lords' forces: mountain bands, water bands, waterway zones, martial sects
// and merchant houses, and the name list from which dead generated persons
// are renewed.
#pragma once

#include "world/ids.h"

#include <cstdint>

#pragma pack(push, 1)
// A mountain band (scenario chunk 3, 15 rows).
struct MountainBandRecord {
    uint16_t head;       // PersonId; 1100 or more: the band does not exist
    uint16_t word2;      // bits 3..4 calculation type, bits 5..9 name index
    uint8_t policyByte;  // bits 0..1 policy, 2..5 strategy, 6..7 grand policy
    uint8_t grandPolicyTarget;
    uint16_t policyTarget;
    uint16_t strategyTarget;
    uint8_t assassinCounter;
    uint8_t unused;
};
static_assert(sizeof(MountainBandRecord) == 12);

// A water band (scenario chunk 4, 15 rows).
struct WaterBandRecord {
    uint32_t word0;  // bits 0..1 calculation type, 4..7 flags, 8..9 large
                     // ships, 10..11 ironclads, 12..16 name index
    uint16_t head;
    uint8_t policyByte;
    uint8_t grandPolicyTarget;
    uint16_t policyTarget;
    uint16_t strategyTarget;
};
static_assert(sizeof(WaterBandRecord) == 12);

// A waterway zone's state (scenario chunk 19, 20 rows).
struct WaterwayZoneRecord {
    uint8_t countdown;  // months
    uint8_t risk;       // 0..99
    uint8_t unused[2];
};
static_assert(sizeof(WaterwayZoneRecord) == 4);

// A martial sect (scenario chunk 20, 30 rows).
struct MartialSectRecord {
    uint16_t master;       // 1100 or more: the sect is free
    uint16_t training;     // 0..65534
    uint16_t word4;        // bit 0 mastery scroll, bits 1..5 name index
    uint8_t closedMonths;  // 0: open to challenge
    uint8_t unused;
};
static_assert(sizeof(MartialSectRecord) == 8);

constexpr int BRANCH_COUNT = 15;
constexpr int BRANCH_NONE = 15;
constexpr uint32_t BRANCH_FUNDS_MAX = 2000000;
constexpr uint32_t BRANCH_GUNS_MAX = 1000000;

// A merchant house (scenario chunk 2, 20 rows).
struct MerchantHouseRecord {
    uint32_t funds[BRANCH_COUNT];
    uint32_t guns[BRANCH_COUNT];
    uint16_t place[BRANCH_COUNT];    // a town; 274 or more: no branch
    uint16_t manager[BRANCH_COUNT];  // 1101 none
    uint16_t word90;                 // bits 0..3 overseas, 4..7 sales tendency,
                                     // 8..9 calculation type, 10 notice bar,
                                     // 11..15 name index
    uint16_t policyTarget;
    uint16_t strategyTarget;
    uint8_t counter[BRANCH_COUNT];
    uint8_t grandPolicyTarget;
    uint8_t policyByte;
    uint8_t mainBranch;
    uint8_t unused[4];
};
static_assert(sizeof(MerchantHouseRecord) == 208);

// ------------------------------------------------------------ constant rows

constexpr int BAND_NAME_COUNT = 30;
constexpr int BAND_NAME_OWN = 31;  // the protagonist's own band
constexpr int SECT_NAME_COUNT = 30;
constexpr int HOUSE_NAME_COUNT = 31;
constexpr int HOUSE_NAME_OWN = 31;
constexpr int RENEWAL_NAME_COUNT = 200;

struct MountainBandNameRecord {
    char name[9];
    char second[13];
};
static_assert(sizeof(MountainBandNameRecord) == 22);

struct WaterBandNameRecord {
    char name[7];
    char second[11];
};
static_assert(sizeof(WaterBandNameRecord) == 18);

struct WaterwayZoneStaticRecord {
    char name[21];
    uint8_t neighbours[3];  // 20 or more: none
    uint16_t port;          // PlaceId
    uint16_t word26;        // bits 2..5 the province
};
static_assert(sizeof(WaterwayZoneStaticRecord) == 28);

struct SectNameRecord {
    char name[9];
    char second[13];
};
static_assert(sizeof(SectNameRecord) == 22);

struct HouseNameRecord {
    char name[7];
    char reading[11];
};
static_assert(sizeof(HouseNameRecord) == 18);

// A given name for a renewed generated person: category = 2 x line + sex
// (line 0 mountain band, 1 force, water band or none, 2 merchant house).
struct RenewalNameRecord {
    char givenName[9];
    char reading[9];
    uint8_t category;
};
static_assert(sizeof(RenewalNameRecord) == 19);
#pragma pack(pop)

// The constant rows read from the constants file; an index without a row
// reads an empty row (every text empty, no neighbour, no port).
const MountainBandNameRecord& GetMountainBandNameRow(int i);
const WaterBandNameRecord& GetWaterBandNameRow(int i);
const WaterwayZoneStaticRecord& GetWaterwayZoneRow(int zone);
const SectNameRecord& GetSectNameRow(int i);
const HouseNameRecord& GetHouseNameRow(int i);
const RenewalNameRecord& GetRenewalNameRow(int i);
