// Id conventions of the world: every object is a small integer of its kind
// with a fixed range and a "none" value. Ids travel as 32-bit integers and are
// stored in the width of their rows.
#pragma once

#include <cstdint>

using PersonId = int32_t;
using PlaceId = int32_t;
using FactionId = int32_t;
using ItemId = int32_t;
using CountryId = int32_t;
using ArmyId = int32_t;
using JobTypeId = int32_t;
using CatalogueId = int32_t;

// Persons: 0..799 historical, 800..839 registered officers, 840..999 generated
// and event persons, 1000..1059 townspeople, 1060..1099 generic opponents.
constexpr int PERSON_COUNT = 1100;
// One past the last person id. CMerchantHouse::IsInUse and CMartialSect::IsFree compare with this
// bound, so a stored 1100 and PERSON_NONE (1101) both count as nobody.
constexpr int PERSON_BOUND = 1100;
constexpr int PERSON_NONE = 1101;
// 1023 lies inside the townspeople range 1000..1059, so bIsAnyPersonId and
// bIsPersonOrTownspersonId accept it as a real person. Where a script may pass it, compare with it
// before a range check.
constexpr int PERSON_ANY = 1023;  // the event scripts' "any person"
constexpr int HISTORICAL_PERSON_COUNT = 800;
constexpr int FIRST_REGISTERED_OFFICER = 800;
constexpr int REGISTERED_OFFICER_COUNT = 40;
// Registered officers follow the historical persons directly: 800 + 40 = 840, which is also the
// first event person. These constants must change together.
constexpr int OFFICER_COUNT = 840;
constexpr int FIRST_EVENT_PERSON = 840;
constexpr int STATUS_PERSON_COUNT = 1000;  // persons with status, job and tactic rows
constexpr int FIRST_TOWNSPERSON = 1000;
constexpr int CORE_PERSON_COUNT = 1060;  // persons with core and extra rows
constexpr int FIRST_GENERIC_OPPONENT = 1060;

constexpr int PLACE_COUNT = 274;
// Equal to PLACE_COUNT, so the ids from 0 up to it are real places. CMerchantHouse::HasBranch
// tests against it, and a slot holding 274 or PLACE_NONE (275) therefore reads as having no
// branch.
constexpr int PLACE_EMPTY = 274;
constexpr int PLACE_NONE = 275;
constexpr int CASTLE_COUNT = 180;
// The four place ranges join without gaps: 180 castles, then 180 + 66 = 246, 246 + 12 = 258 and
// 258 + 16 = 274. The place predicates use the next range's first id as their upper end and depend
// on this.
constexpr int FIRST_TOWN = 180;
constexpr int TOWN_COUNT = 66;
constexpr int FIRST_MOUNTAIN_FORT = 246;
constexpr int MOUNTAIN_FORT_COUNT = 12;
constexpr int FIRST_SEA_FORT = 258;
constexpr int SEA_FORT_COUNT = 16;

constexpr int FACTION_COUNT = 120;
constexpr int FACTION_NO = 120;  // counts as no faction too
constexpr int FACTION_NONE = 121;
constexpr int FORCE_COUNT = 70;
// As a faction id, 71 would be the merchant house of index 1. Pass a force index through
// ForceIndexToFactionId, which turns 71 into FACTION_NONE, before using it as a faction.
constexpr int FORCE_NONE = 71;
constexpr int FIRST_MERCHANT_HOUSE_FACTION = 70;
constexpr int MERCHANT_HOUSE_COUNT = 20;
// CMerchantHouseTable::GetHouse answers this index with house 0, so test for it before the lookup.
constexpr int MERCHANT_HOUSE_NONE = 21;
constexpr int FIRST_MOUNTAIN_BAND_FACTION = 90;
constexpr int FIRST_WATER_BAND_FACTION = 105;
constexpr int BAND_COUNT = 15;
constexpr int BAND_NONE = 16;

constexpr int ITEM_COUNT = 600;
// Items 0..299 have constant rows and 300..599 custom ones. CItemTable::Reset wires them by this
// border, and a custom row's index is its id minus 300.
constexpr int CONSTANT_ITEM_COUNT = 300;
constexpr int ITEM_NONE = 600;
constexpr int COUNTRY_COUNT = 66;
constexpr int COUNTRY_NONE = 67;
constexpr int PROVINCE_COUNT = 10;
constexpr int PROVINCE_ANY = 11;
constexpr int REGION_COUNT = 19;
constexpr int REGION_NONE = 20;
constexpr int WATERWAY_COUNT = 20;
constexpr int WATERWAY_NONE = 21;
constexpr int GOODS_COUNT = 100;
constexpr int GOODS_NONE = 101;
constexpr int POST_COUNT = 150;
constexpr int POST_NONE = 151;
constexpr int COURT_RANK_COUNT = 15;
constexpr int TRADE_ROUTE_COUNT = 209;
constexpr int TRADE_ROUTE_NONE = 210;
constexpr int MAP_ROUTE_COUNT = 489;
constexpr int MAP_ROUTE_NONE = 490;
constexpr int ARMY_COUNT = 100;
constexpr int ARMY_NONE = 101;
constexpr int SECT_COUNT = 30;
constexpr int SECT_OWN = 30;  // the protagonist's own sect in name lookups
constexpr int SECT_NONE = 31;
constexpr int JOB_TYPE_COUNT = 142;
constexpr int JOB_SPECIAL = 142;
constexpr int JOB_COUNCIL_SPECIAL = 143;
constexpr int JOB_NONE = 144;
constexpr int CATALOGUE_COUNT = 1118;
constexpr int CATALOGUE_NONE = 1118;
constexpr int SKILL_COUNT = 16;
constexpr int RANKING_ENTRY_COUNT = 5;
constexpr int TRAVELLER_COUNT = 30;
constexpr int VISITOR_RECORD_COUNT = 4;
constexpr int TIMED_ENTRY_COUNT = 6;
constexpr int WAR_RECORD_COUNT = 30;
constexpr int TITLE_COUNT = 63;
constexpr int TECHNIQUE_COUNT = 70;
constexpr int TACTIC_COUNT = 61;

constexpr int YEAR_INDEX_END = 121;  // reaching it ends the game
constexpr int FIRST_SHOWN_YEAR = 135;

// ------------------------------------------------------------ range predicates

constexpr int bIsForceIdInRange(int id) { return id >= 0 && id < FORCE_COUNT; }
constexpr int bIsValidCountryId(int id) { return id >= 0 && id < COUNTRY_COUNT; }
constexpr int bIsValidProvinceId(int id) { return id >= 0 && id < PROVINCE_COUNT; }
constexpr int bIsValidFactionId(int id) { return id >= 0 && id < FACTION_COUNT; }
constexpr int bIsCastleId(int id) { return id >= 0 && id < CASTLE_COUNT; }
constexpr int bIsTownId(int id) { return id >= FIRST_TOWN && id < FIRST_MOUNTAIN_FORT; }
constexpr int bIsMountainFortId(int id) { return id >= FIRST_MOUNTAIN_FORT && id < FIRST_SEA_FORT; }
constexpr int bIsSeaFortId(int id) { return id >= FIRST_SEA_FORT && id < PLACE_COUNT; }
constexpr int bIsValidPlaceId(int id) { return id >= 0 && id < PLACE_COUNT; }
// The limit is that of the status, job and tactic rows, so use this test before reading those.
// Townspeople such as 1005 fail it but pass bIsPersonOrTownspersonId.
constexpr int bIsPersonId(int id) { return id >= 0 && id < STATUS_PERSON_COUNT; }
constexpr int bIsOfficerId(int id) { return id >= 0 && id < OFFICER_COUNT; }
constexpr int bIsEventPersonId(int id) { return id >= FIRST_EVENT_PERSON && id < STATUS_PERSON_COUNT; }
constexpr int bIsPersonOrTownspersonId(int id) { return id >= 0 && id < CORE_PERSON_COUNT; }
constexpr int bIsAnyPersonId(int id) { return id >= 0 && id < PERSON_COUNT; }
constexpr int bIsRegisteredOfficerId(int id) {
    return id >= FIRST_REGISTERED_OFFICER && id < FIRST_REGISTERED_OFFICER + REGISTERED_OFFICER_COUNT;
}
constexpr int bIsValidPostId(int id) { return id >= 0 && id < POST_COUNT; }
constexpr int bIsValidArmyIndex(int id) { return id >= 0 && id < ARMY_COUNT; }
constexpr int bIsValidTradeRouteId(int id) { return id >= 0 && id < TRADE_ROUTE_COUNT; }
constexpr int bIsValidSkillIndex(int id) { return id >= 0 && id < SKILL_COUNT; }
constexpr int bIsValidBandIndex(int id) { return id >= 0 && id < BAND_COUNT; }
constexpr int bIsValidRegionIndex(int id) { return id >= 0 && id < REGION_COUNT; }
constexpr int bIsValidSectIndex(int id) { return id >= 0 && id < SECT_COUNT; }
constexpr int bIsValidItemId(int id) { return id >= 0 && id < ITEM_COUNT; }
constexpr int bIsValidWaterwayIndex(int id) { return id >= 0 && id < WATERWAY_COUNT; }
constexpr int bIsValidMerchantHouseIndex(int id) { return id >= 0 && id < MERCHANT_HOUSE_COUNT; }
// The faction-kind predicates check their whole range: a negative id is no force.
constexpr int bIsForceFactionId(int id) { return id >= 0 && id < FORCE_COUNT; }
constexpr int bIsMerchantHouseFactionId(int id) {
    return id >= FIRST_MERCHANT_HOUSE_FACTION && id < FIRST_MOUNTAIN_BAND_FACTION;
}
constexpr int bIsMountainBandFactionId(int id) {
    return id >= FIRST_MOUNTAIN_BAND_FACTION && id < FIRST_WATER_BAND_FACTION;
}
constexpr int bIsWaterBandFactionId(int id) { return id >= FIRST_WATER_BAND_FACTION && id < FACTION_COUNT; }

// ----------------------------------------------------------------- conversions

// An index outside its kind's range gives no faction rather than another
// kind's faction.
constexpr int ForceIndexToFactionId(int i) { return bIsForceIdInRange(i) ? i : FACTION_NONE; }
// House 5 gives faction 75. MERCHANT_HOUSE_NONE (21) gives FACTION_NONE, where a bare addition
// would give 91, a mountain band.
constexpr int MerchantHouseIndexToFactionId(int i) {
    return bIsValidMerchantHouseIndex(i) ? FIRST_MERCHANT_HOUSE_FACTION + i : FACTION_NONE;
}
constexpr int MountainBandIndexToFactionId(int i) {
    return bIsValidBandIndex(i) ? FIRST_MOUNTAIN_BAND_FACTION + i : FACTION_NONE;
}
constexpr int WaterBandIndexToFactionId(int i) {
    return bIsValidBandIndex(i) ? FIRST_WATER_BAND_FACTION + i : FACTION_NONE;
}
// These four inverses check nothing, so the caller must know the faction's kind first. Taken as a
// merchant house, faction 95 gives 25 and faction 40 gives -30, both of which
// bIsValidMerchantHouseIndex rejects.
constexpr int FactionIdToForceIndex(int f) { return f; }
constexpr int FactionIdToMerchantHouseIndex(int f) { return f - FIRST_MERCHANT_HOUSE_FACTION; }
constexpr int FactionIdToMountainBandIndex(int f) { return f - FIRST_MOUNTAIN_BAND_FACTION; }
constexpr int FactionIdToWaterBandIndex(int f) { return f - FIRST_WATER_BAND_FACTION; }

enum FactionKind : int {
    FACTION_KIND_FORCE = 0,
    FACTION_KIND_MERCHANT_HOUSE = 1,
    FACTION_KIND_MOUNTAIN_BAND = 2,
    FACTION_KIND_WATER_BAND = 3,
    FACTION_KIND_NONE = 4,
};
// Faction bytes are unsigned in the rows; a negative id is no faction.
constexpr int GetFactionKind(int f) {
    // The limits rise from test to test, so checking the upper end is enough. Faction 95 passes 70
    // and 90 and stops at 105 as a mountain band; FACTION_NO and FACTION_NONE fall through to no
    // kind.
    if (f < 0) return FACTION_KIND_NONE;
    if (f < FIRST_MERCHANT_HOUSE_FACTION) return FACTION_KIND_FORCE;
    if (f < FIRST_MOUNTAIN_BAND_FACTION) return FACTION_KIND_MERCHANT_HOUSE;
    if (f < FIRST_WATER_BAND_FACTION) return FACTION_KIND_MOUNTAIN_BAND;
    if (f < FACTION_COUNT) return FACTION_KIND_WATER_BAND;
    return FACTION_KIND_NONE;
}

enum PlaceKind : int {
    PLACE_KIND_CASTLE = 0,
    PLACE_KIND_TOWN = 1,
    PLACE_KIND_MOUNTAIN_FORT = 2,
    PLACE_KIND_SEA_FORT = 3,
    PLACE_KIND_NONE = 4,
};
// The same ladder over the place ranges: 250 is not below 246 but is below 258, so it is a
// mountain fort. PLACE_EMPTY and PLACE_NONE fall through to no kind.
constexpr int GetPlaceKind(int p) {
    if (p < 0) return PLACE_KIND_NONE;
    if (p < FIRST_TOWN) return PLACE_KIND_CASTLE;
    if (p < FIRST_MOUNTAIN_FORT) return PLACE_KIND_TOWN;
    if (p < FIRST_SEA_FORT) return PLACE_KIND_MOUNTAIN_FORT;
    if (p < PLACE_COUNT) return PLACE_KIND_SEA_FORT;
    return PLACE_KIND_NONE;
}

// Titles 0..62 map to the entries 800..862; other numbers give CATALOGUE_NONE rather than a
// neighbouring entry.
constexpr int CatalogueTitleEntry(int t) { return t >= 0 && t < TITLE_COUNT ? 800 + t : CATALOGUE_NONE; }

// Word 11 of a commandery row: bits 6..9 the province, bits 0..3 a base value / 10.
constexpr int GetCountryProvince(const uint16_t* row) { return (row[11] >> 6) & 0xF; }
// A word of 0x0147 holds 7 in its low four bits, a base value of 70, and 5 in bits 6..9, the
// province. Base values thus run from 0 to 150 in tens, and the row must have at least twelve
// words.
constexpr int GetCountryBaseValue(const uint16_t* row) { return (row[11] & 0xF) * 10; }
