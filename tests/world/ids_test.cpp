/*
 * Pins the number ranges that tell ids apart and the arithmetic between an index within a kind and
 * the id shared by all kinds. The range test drives the predicates from one table, while the
 * others use fixed samples, mostly at the edges of a range. These functions work on plain numbers
 * and need no loaded world.
 */
#include "world/ids.h"

#include <gtest/gtest.h>

namespace {

// One signature, int to int, lets a single loop run all the predicates; low and high are both
// inside the range.
struct PredicateCase {
    const char* name;
    int (*test)(int);
    int low, high;
};

TEST(Ids, RangePredicatesAcceptExactlyTheirRange) {
    const PredicateCase cases[] = {
        {"force", bIsForceIdInRange, 0, 69},
        {"country", bIsValidCountryId, 0, 65},
        {"province", bIsValidProvinceId, 0, 9},
        {"faction", bIsValidFactionId, 0, 119},
        {"castle", bIsCastleId, 0, 179},
        {"town", bIsTownId, 180, 245},
        {"mountain fort", bIsMountainFortId, 246, 257},
        {"sea fort", bIsSeaFortId, 258, 273},
        {"place", bIsValidPlaceId, 0, 273},
        {"person", bIsPersonId, 0, 999},
        {"officer", bIsOfficerId, 0, 839},
        {"event person", bIsEventPersonId, 840, 999},
        {"townsperson", bIsPersonOrTownspersonId, 0, 1059},
        {"any person", bIsAnyPersonId, 0, 1099},
        {"post", bIsValidPostId, 0, 149},
        {"army", bIsValidArmyIndex, 0, 99},
        {"trade route", bIsValidTradeRouteId, 0, 208},
        {"skill", bIsValidSkillIndex, 0, 15},
        {"band", bIsValidBandIndex, 0, 14},
        {"region", bIsValidRegionIndex, 0, 18},
        {"sect", bIsValidSectIndex, 0, 29},
        {"item", bIsValidItemId, 0, 599},
        {"force faction", bIsForceFactionId, 0, 69},
        {"house faction", bIsMerchantHouseFactionId, 70, 89},
        {"mountain band faction", bIsMountainBandFactionId, 90, 104},
        {"water band faction", bIsWaterBandFactionId, 105, 119},
    };
    for (const PredicateCase& c : cases) {
        // Each range is probed at both ends and one step outside them, plus far values on either
        // side. For the towns, 179 and 246 must fail while 180 and 245 pass.
        for (int v : {-100000, -5, -1, c.low - 1, c.low, c.high, c.high + 1, 1101, 65535}) {
            // Comparing with an int holds the predicates to exactly 1 or 0, not just to some
            // nonzero value.
            int inside = v >= c.low && v <= c.high;
            EXPECT_EQ(c.test(v), inside) << c.name << " " << v;
        }
    }
}

TEST(Ids, IndexConversionsGiveNoFactionOutsideTheirRange) {
    EXPECT_EQ(ForceIndexToFactionId(69), 69);
    EXPECT_EQ(ForceIndexToFactionId(71), FACTION_NONE);
    EXPECT_EQ(ForceIndexToFactionId(-1), FACTION_NONE);
    // A faction id is the first id of its kind plus the index: 70 + 19 = 89 for houses, 90 + 14 =
    // 104 for mountain bands, 105 + 0 for water bands. The way back subtracts the same base, 75 -
    // 70 = 5.
    EXPECT_EQ(MerchantHouseIndexToFactionId(19), 89);
    EXPECT_EQ(MerchantHouseIndexToFactionId(21), FACTION_NONE);
    EXPECT_EQ(MerchantHouseIndexToFactionId(22), FACTION_NONE);
    EXPECT_EQ(MountainBandIndexToFactionId(14), 104);
    EXPECT_EQ(MountainBandIndexToFactionId(16), FACTION_NONE);
    EXPECT_EQ(WaterBandIndexToFactionId(0), 105);
    EXPECT_EQ(WaterBandIndexToFactionId(15), FACTION_NONE);
    EXPECT_EQ(FactionIdToMerchantHouseIndex(75), 5);
    EXPECT_EQ(FactionIdToWaterBandIndex(119), 14);
}

TEST(Ids, KindsByRange) {
    // The pairs sit on both sides of each border between kinds; ids past the last range give 4.
    const int factions[][2] = {{0, 0},   {69, 0},  {70, 1},  {89, 1},  {90, 2},
                               {104, 2}, {105, 3}, {119, 3}, {120, 4}, {121, 4}};
    for (const auto& f : factions) EXPECT_EQ(GetFactionKind(f[0]), f[1]) << f[0];
    const int places[][2] = {{0, 0},   {179, 0}, {180, 1}, {245, 1}, {246, 2},
                             {257, 2}, {258, 3}, {273, 3}, {274, 4}, {275, 4}};
    for (const auto& p : places) EXPECT_EQ(GetPlaceKind(p[0]), p[1]) << p[0];
    EXPECT_EQ(CatalogueTitleEntry(0), 800);
    EXPECT_EQ(CatalogueTitleEntry(62), 862);
    EXPECT_EQ(CatalogueTitleEntry(63), CATALOGUE_NONE);
    // The last word of the row packs two values, 448 + 3 = 451: the province sits from bit 6 up,
    // and the low part counts in tens, so 3 reads as 30.
    const uint16_t row[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<uint16_t>((7 << 6) | 3)};
    EXPECT_EQ(GetCountryProvince(row), 7);
    EXPECT_EQ(GetCountryBaseValue(row), 30);
}

}  // namespace

#include "engine/base.h"
#include "siege/war_table.h"
#include "world/id_lists.h"

#include <algorithm>

namespace {

TEST(IdLists, CompactKeepsTheOrderAndFillsWithTheNoneValue) {
    uint16_t a[] = {3, 9, 3, 5};
    EXPECT_EQ(CompactIdList<uint16_t>(a, 3, 4), 2);
    const uint16_t expected[] = {9, 5, 3, 3};
    EXPECT_TRUE(std::equal(a, a + 4, expected));
    int none[] = {7, 7};
    EXPECT_EQ(CompactIdList(none, 7, 2), 0);
}

TEST(IdLists, PairsClampsAndShuffles) {
    const uint16_t p[] = {4, 9}, q[] = {4, 9}, r[] = {9, 4};
    EXPECT_EQ(bSameIdPair(p, q), 1);
    EXPECT_EQ(bSameIdPair(p, r), 0);
    EXPECT_EQ(ClampToRangeUnsigned(5, 3, 10), 5u);
    EXPECT_EQ(ClampToRangeUnsigned(5, 7, 10), 7u);
    EXPECT_EQ(ClampToRangeUnsigned(5, 12, 10), 10u);
    EXPECT_EQ(ClampToRangeUnsigned(5, 0xFFFFFFFFu, 10), 10u);  // unsigned: -1 is large

    uint32_t a[] = {1, 2, 3, 4, 5, 6, 7, 8};
    ShuffleU32Array(a, 8);
    std::sort(a, a + 8);
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(a[i], i + 1);
    uint32_t one[] = {42};
    ShuffleU32Array(one, 1);
    EXPECT_EQ(one[0], 42u);
}

TEST(IdLists, ASiegeUnitsTacticTargetKeepsItsAreaAndTactic) {
    WarUnitRecord unit{};
    unit.areaWord = 0xFFFF;
    unit.SetTacticTarget(5);
    EXPECT_EQ(unit.areaWord, (5 << 10) | 0x3FF);
}

}  // namespace
