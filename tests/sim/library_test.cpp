// The thinking library on the sample world: the alternate draw, the army
// queries and the raising of armies, and soldiers and ships moved between
// places.
#include "sim/library.h"
#include "sim/moves.h"
#include "sim/random_alt.h"
#include "sim/spending.h"
#include "world/item_table.h"
#include "world/person.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

namespace {

using simtest::SimWorld;

class Library : public SimWorld {};

TEST_F(Library, AlternateDrawReadsTheUpperBitsSigned) {
    // The seed whose next step has the upper bits 0x8000.
    SetRandomSeed(0x7556f7bbu);
    // The upper bits 0x8000 read as -32768, which as an unsigned 32-bit number is 4294934528 and
    // leaves 28 modulo 100. The ordinary draw takes the same bits as 32768 and leaves 68.
    EXPECT_EQ(RandAlt(100), 28u);
    SetRandomSeed(0x7556f7bbu);
    EXPECT_EQ(NextRandom() % 100, 68u);
    // A range of zero or less gives 0 without a draw, so the seed stays; a range of 1 can give
    // nothing but 0 and still moves the seed.
    for (int n : {0, -5}) {
        SetRandomSeed(77);
        EXPECT_EQ(RandAlt(n), 0u);
        EXPECT_EQ(GetRandomSeed(), 77u);
    }
    SetRandomSeed(77);
    EXPECT_EQ(RandAlt(1), 0u);
    EXPECT_NE(GetRandomSeed(), 77u);
}

TEST_F(Library, PersonMeasuresHaveTheirFloors) {
    // Person 1 without the titles and items of the sample, which would
    // raise his abilities above their floors.
    worldtest::StripAbilityBonuses(1);
    CPerson& p = GetPerson(1);
    p.SetBaseAbility(3, 1);
    p.SetBaseAbility(1, 2);
    p.SetSkillLevel(7, 0);
    EXPECT_EQ(nGetAgentValue(p), 1u);
    // With a second argument of 2 the limit is 640, and 640 itself is enough.
    EXPECT_EQ(bIsRankPowerTooLow(639, 2), 1);
    EXPECT_EQ(bIsRankPowerTooLow(640, 2), 0);
    // Castellans and lords are in the upper set: they never recruit.
    EXPECT_EQ(nGetRecruiterValue(GetPerson(0)), 0u);
}

// What the garrison holds, and whether an army can be raised from it (1) or not (0).
struct RaiseCase {
    int soldiers, rice, gold, can;
};

TEST_F(Library, ArmiesAreRaisedOnlyWithMenRiceAndGold) {
    // Refused rows miss by one: 4,500 men give the 3,000 needed and 4,499 do not. For 6,000 men
    // the rice is 2,400 + 4,000 = 6,400, so 6,399 fails, as does 1,799 gold against 1,800.
    const RaiseCase cases[] = {
        {4499, 1000000, 1000000, 0},                         // two thirds make 2,999
        {4500, 1000000, 1000000, 1}, {6000, 6399, 1800, 0},  // 2,400 to march, 4,000 to keep
        {6000, 6400, 1800, 1},       {6000, 6400, 1799, 0},
    };
    for (const RaiseCase& c : cases) {
        Garrison(1, c.soldiers, c.rice, c.gold);
        EXPECT_EQ(bCanRaiseArmyAt(1), c.can) << c.soldiers << " " << c.rice << " " << c.gold;
    }
    // This is the row that was accepted above, so the refusals that follow come from the war ban
    // and the battle alone.
    Garrison(1, 6000, 6400, 1800);
    GetWorld().CWorldHeader::Record().warBanEndDay = 60000;
    EXPECT_EQ(bCanRaiseArmyAt(1), 0);
    // The ban is lifted before the battle flag is set, so that each of the two is tested by
    // itself.
    GetWorld().CWorldHeader::Record().warBanEndDay = 0;
    GetCastleById(1).SetBattleFlag(1);
    EXPECT_EQ(bCanRaiseArmyAt(1), 0);
}

TEST_F(Library, BreakingAPactWithoutPretextCostsTheHead23Notoriety) {
    CFaction& f = GetFactionById(0);
    const int target = 6;
    const int owner = GetPlaceById(target).GetOwnerFactionId();
    ASSERT_EQ(f.GetRelationStatus(owner), RELATION_NONE);
    Garrison(0, 9000, 200000, 50000);
    f.SetPolicyTarget(target);
    // A running term in both directions is the pact, while zero months of hostility leave force 0
    // without a pretext.
    f.SetAllianceTermBoth(owner, 6);
    f.SetHostilityMonths(owner, 0);
    const int before = GetPerson(f.GetHeadId()).GetNotoriety();
    AttackCourseTarget(0);
    EXPECT_EQ(CountActiveArmies(), 1);
    EXPECT_EQ(bArmyHeadsForPlaceOf(target, 0), 1);
    EXPECT_EQ(IsPlaceTargetedByArmy(target, FACTION_NONE), 1);
    // Asked with force 0 as the second argument, the query leaves out force 0's own army, which is
    // the only one marching.
    EXPECT_EQ(IsPlaceTargetedByArmy(target, 0), 0);
    EXPECT_EQ(bHasArmyTargetingFaction(0, owner), 1);
    // Notoriety stops at 100: from 90 it would rise to 100 and not to 113.
    EXPECT_EQ(GetPerson(f.GetHeadId()).GetNotoriety(), std::min(before + 23, 100));
    EXPECT_LT(GetPlaceById(0).GetSoldiers(), 9000);
}

TEST_F(Library, NoArmyMarchesOnAnAlly) {
    CFaction& f = GetFactionById(0);
    // The same garrison that sends an army in the test above, so it is the alliance that holds it
    // back here.
    Garrison(0, 9000, 200000, 50000);
    // Castle 3 belongs to force 1, force 0's ally.
    ASSERT_EQ(f.GetRelationStatus(GetPlaceById(3).GetOwnerFactionId()), RELATION_ALLIED);
    f.SetPolicyTarget(3);
    AttackCourseTarget(0);
    EXPECT_EQ(CountActiveArmies(), 0);
}

TEST_F(Library, AHomeOutsideTheCastlesReadsAsCastleZero) {
    const int country0 = GetPlaceById(0).GetCountryId();
    // Both places must lie outside the country of castle 0; inside it, a home read correctly and a
    // home read as castle 0 would give the same answer.
    int otherCastle = -1, otherTown = -1;
    for (int c = 1; c < CASTLE_COUNT && otherCastle < 0; ++c)
        if (GetPlaceById(c).GetCountryId() != country0) otherCastle = c;
    for (int t = FIRST_TOWN; t < FIRST_MOUNTAIN_FORT && otherTown < 0; ++t)
        if (GetPlaceById(t).GetCountryId() != country0) otherTown = t;
    ASSERT_GE(otherCastle, 0);
    ASSERT_GE(otherTown, 0);
    struct Case {
        const char* name;
        int home, country, expected;
    };
    const Case cases[] = {
        {"castle 0 in its own country", 0, country0, 1},
        {"a castle of another country", otherCastle, country0, 0},
        {"a town reads as castle 0", FIRST_TOWN, country0, 1},
        {"a sea fort reads as castle 0", FIRST_SEA_FORT, country0, 1},
        {"no home reads as castle 0", PLACE_NONE, country0, 1},
        {"a town counts not in its own country", otherTown, GetPlaceById(otherTown).GetCountryId(), 0},
    };
    // The closing call passes this array with a count of 0. Person 40's last home, a town, would
    // read as castle 0 and count, so the 0 shows that the count is respected.
    const uint32_t listed[] = {40};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GetPerson(40).SetHomePlace(c.home);
        // Makes sure the unusual homes, such as no home at all, were really stored before the
        // query is judged.
        ASSERT_EQ(GetPerson(40).GetHomePlaceId(), c.home);
        EXPECT_EQ(bHasHomeCastleInCountry(c.country, listed, 1), c.expected);
    }
    // An empty list has no home at all.
    EXPECT_EQ(bHasHomeCastleInCountry(country0, listed, 0), 0);
}

TEST_F(Library, SoldiersBringTheirMoraleAlong) {
    Garrison(1, 1500, 10000, 10000);
    GetPlaceById(1).SetMorale(80);
    Garrison(2, 600, 10000, 10000);
    GetPlaceById(2).SetMorale(60);
    // The receiver comes first and the giver second. The morale is the mean weighted by men: (1500
    // x 80 + 500 x 60) / 2000 = 75.
    TransferSoldiers(1, 2, 500);
    EXPECT_EQ(GetPlaceById(1).GetSoldiers(), 2000);
    EXPECT_EQ(GetPlaceById(2).GetSoldiers(), 100);
    EXPECT_EQ(GetPlaceById(1).GetMorale(), 75);
    // A town keeps no soldiers.
    EXPECT_EQ(TransferSoldiers(FIRST_TOWN, 2, 50), 0);
    EXPECT_EQ(GetPlaceById(2).GetSoldiers(), 100);
}

struct ShipCase {
    int small, large, units;
    int movedSmall, movedLarge;
};

TEST_F(Library, ShipUnitsMoveAsWholeShips) {
    // A small ship stands for 10 units and a large one for 100. From 95 units 9 small ships move
    // and the odd 5 are dropped; 350 units become 25 small ships and 1 large, 250 + 100.
    const ShipCase cases[] = {
        {100, 5, 95, 9, 0},
        {100, 5, 350, 25, 1},
        {100, 0, 350, 35, 0},  // no large vessel: ten small ships stand for it
        {3, 0, 95, 3, 0},      // the giver hands over only what it has
    };
    for (const ShipCase& c : cases) {
        CSeaFort& g = GetSeaFortById(258);
        CSeaFort& r = GetSeaFortById(259);
        g.SetShips(c.small);
        g.SetLargeShips(c.large);
        // Ironclads are set to zero on both sides, so the expected numbers rest on small and large
        // ships alone.
        g.SetIronclads(0);
        r.SetShips(0);
        r.SetLargeShips(0);
        r.SetIronclads(0);
        // The receiver comes first and the giver last; the checks below make sure the giver loses
        // exactly what the receiver gains.
        MoveShipUnits(259, c.units, 258);
        EXPECT_EQ(r.GetShips(), c.movedSmall) << c.units;
        EXPECT_EQ(r.GetLargeShips(), c.movedLarge) << c.units;
        EXPECT_EQ(g.GetShips(), c.small - c.movedSmall) << c.units;
        EXPECT_EQ(g.GetLargeShips(), c.large - c.movedLarge) << c.units;
    }
}

TEST_F(Library, RiceIsSoldDownToFourMonthsOfFood) {
    for (uint32_t seed : {1u, 2u, 3u, 99u}) {
        SetRandomSeed(seed);
        Garrison(1, 1000, 10000, 5000);
        BalanceRiceAndGold(1);
        // A thousand men with four months of food makes about 4,000; the sale ends less than one
        // hundred below that, whatever the seed.
        EXPECT_GE(GetPlaceById(1).GetProvisions(), 3900);
        EXPECT_LE(GetPlaceById(1).GetProvisions(), 3999);
        EXPECT_GE(GetPlaceById(1).GetWarFunds(), 5000);
    }
}

TEST_F(Library, SurplusRiceMovesInPartsFromAnInlandCastle) {
    Garrison(1, 1000, 12000, 0);
    Garrison(0, 1000, 0, 0);
    nMoveSurplusRice(0, 1, 1);
    const int moved = GetPlaceById(0).GetProvisions();
    // Of the 12,000 rice 10,000 count as surplus, so between a tenth and a half of that, 1,000 to
    // 5,000, may move at once.
    EXPECT_GE(moved, 10000 / 10);
    EXPECT_LE(moved, 10000 / 2);
    // What arrives equals what left: no rice is lost on the way.
    EXPECT_EQ(GetPlaceById(1).GetProvisions(), 12000 - moved);
    EXPECT_EQ(nMoveSiegeEngines(0, 1, 0), 0);
}

}  // namespace
