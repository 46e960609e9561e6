// The orders that end where their target is met: the fashion's report at the
// market, a treasure found, a caravan raided and a route's toll negotiated.
#include "tests/facilities/facility_fixture.h"

#include "persons/orders_at_facility.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/job_types.h"
#include "world/trade_routes.h"

namespace {

using facilitytest::FacilityTest;

// Gives the hero an order already under way and calls the function that ends it at its target. The
// orders are told apart by job type: 35 fashion, 36 treasure, 41 raid and 42 toll.
class OrdersAtFacility : public FacilityTest {
protected:
    void SetUp() override {
        FacilityTest::SetUp();
        // The faction is fixed and an old job dropped, so that each test begins with only the
        // order it gives.
        Hero().SetFaction(1);
        Hero().ClearJob();
        AnswerYesToEverything();
    }
    // Status 2 is set by hand after the assignment, because the tests start where the order is
    // ready to be reported. Completion then shows as 3.
    static void Give(int type, int target, int second) {
        Hero().AssignJob(type, 1, 30, 0, target, second, 1, 1);
        Hero().SetJobStatus(2);
    }
    // Every counted place of the town's country carries the fashion, but
    // `without` of them.
    static void SpreadFashion(int town, int without) {
        const int country = GetPlaceById(town).GetCountryId();
        for (int p = 0; p < PLACE_COUNT; ++p) {
            CPlace& place = GetPlaceById(p);
            if (place.GetCountryId() != country) continue;
            // The fashion is set everywhere first and then taken from the first `without` places
            // that count. A repeated call thus wipes out what the last one left. The town itself
            // keeps it in every case.
            place.SetStateBits(4, 1);
            if (without > 0 && place.IsHeld() && place.GetNameSuffixKind() != 4 && p != town) {
                place.SetStateBits(4, 0);
                --without;
            }
        }
    }
    // The cast is unchecked, so the id has to be that of a town.
    static CTown& Town(int id) { return static_cast<CTown&>(GetPlaceById(id)); }
};

// Despite the name the share runs from 0 to 10: 3 of 5 places give 6. No places at all give 0
// instead of a division by zero.
TEST_F(OrdersAtFacility, TheFashionsShareIsTenthsOfTheCountedPlaces) {
    EXPECT_EQ(FashionPercent(5, 5), 10);
    EXPECT_EQ(FashionPercent(3, 5), 6);
    EXPECT_EQ(FashionPercent(0, 0), 0);
}

TEST_F(OrdersAtFacility, AFullFashionAlwaysTakesAFreeSpecialtySlotAtTen) {
    // All three slots are emptied, so the report has to use the first.
    for (int s = 0; s < 3; ++s) Town(184).SetSpecialty(s, GOODS_NONE);
    SpreadFashion(184, 0);
    Give(35, 184, 54);
    ReportFashionAtMarket(1085, 184);
    EXPECT_EQ(Town(184).GetSpecialty(0), 54);
    EXPECT_EQ(Town(184).GetSpecialtyLevel(0), 10);
    EXPECT_EQ(Hero().GetJobResult(), 10);
    EXPECT_EQ(Hero().GetJobStatus(), 3);
}

TEST_F(OrdersAtFacility, APartialFashionTakesTheSlotHalfTheTimeAndHalfOrLessNever) {
    int counted = 0;
    const int country = GetPlaceById(184).GetCountryId();
    // Counts by the same conditions as SpreadFashion, but with the town itself included.
    for (int p = 0; p < PLACE_COUNT; ++p)
        if (GetPlaceById(p).IsHeld() && GetPlaceById(p).GetNameSuffixKind() != 4 &&
            GetPlaceById(p).GetCountryId() == country)
            ++counted;
    // Three places are the fewest that work: 10 x 2 / 3 is 6, while two would give 10 x 1 / 2 = 5,
    // which is only half.
    ASSERT_GE(counted, 3);
    // One place short: the share is 10 x (n - 1) / n, more than half.
    const int pct = FashionPercent(counted - 1, counted);
    ASSERT_GE(pct, 6);
    int taken = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        // The slots, the fashion and the order are renewed for each seed, since a report may fill
        // a slot and closes the order.
        for (int s = 0; s < 3; ++s) Town(184).SetSpecialty(s, GOODS_NONE);
        SpreadFashion(184, 1);
        Give(35, 184, 54);
        SetRandomSeed(seed);
        ReportFashionAtMarket(1085, 184);
        // The result is the share itself, whether or not the slot was taken.
        EXPECT_EQ(Hero().GetJobResult(), pct);
        if (Town(184).GetSpecialty(0) == 54) ++taken;
    }
    // Half of forty would be twenty. The wide limits, 6 to 34, test that chance decides without
    // fixing the exact number.
    EXPECT_GT(taken, 5);
    EXPECT_LT(taken, 35);
    // Half the places or fewer: never.
    for (int s = 0; s < 3; ++s) Town(184).SetSpecialty(s, GOODS_NONE);
    // Asks for every counted place to lose the fashion, but the town is exempt, so a small share
    // can remain. This is why the result is compared with 5 and not with 0.
    SpreadFashion(184, counted);
    Give(35, 184, 54);
    ReportFashionAtMarket(1085, 184);
    EXPECT_LE(Hero().GetJobResult(), 5);
    EXPECT_EQ(Town(184).GetSpecialty(0), GOODS_NONE);
}

TEST_F(OrdersAtFacility, AFoundTreasureBooksOneAndNoneBooksZero) {
    Give(36, 863, 183);
    FindTreasureAtSite();
    EXPECT_EQ(Hero().GetJobResult(), 1);
    EXPECT_EQ(Hero().GetJobStatus(), 3);
    EXPECT_EQ(GetItemById(183).GetOwner(), facilitytest::kHero);
    said.clear();
    Give(36, 863, 600);
    FindTreasureAtSite();
    EXPECT_EQ(Hero().GetJobResult(), 0);
    EXPECT_TRUE(Said(4288));
}

TEST_F(OrdersAtFacility, AWonRaidMarksTheRouteAndALostOneEndsTheGame) {
    CTradeRoute& route = GetTradeRouteTable().GetRoute(0);
    route.Open(5, FACTION_NONE, 182, 184, 2);
    // Known starting values, from which a won raid adds 2 to fame and 3 to notoriety.
    Hero().SetFame(10);
    Hero().SetNotoriety(10);
    Give(41, 0, 0);
    SetFixedFightOutcome(1);
    RaidCaravan(1059, 0);
    EXPECT_TRUE(route.IsHeldUp());
    EXPECT_EQ(Hero().GetFame(), 12);
    EXPECT_EQ(Hero().GetNotoriety(), 13);
    EXPECT_EQ(Hero().GetJobStatus(), 3);
    // The won raid closed the first order, so the second fight needs a new one.
    Give(41, 0, 0);
    SetFixedFightOutcome(0);
    RaidCaravan(1059, 0);
    EXPECT_EQ(g_Shell.nGetRequestCode(), static_cast<uint32_t>(REQUEST_GAME_OVER));
    // A route without a mountain band's toll is guarded by 1098.
    EXPECT_EQ(g_Shell.nGetRequestId(), 1098);
    EXPECT_EQ(g_Shell.nGetRequestStyle(), 2u);
    // The lost fight leaves the order as it was.
    EXPECT_EQ(Hero().GetJobStatus(), 2);
}

// Below 70 the rise is 0 whatever the total. At 70 a total of 0 still gives 56, so the rise does
// not come from the total alone.
TEST_F(OrdersAtFacility, ANegotiatedTollRisesOnlyFromSeventy) {
    EXPECT_EQ(NegotiatedTollRise(69, 1000), 0);
    EXPECT_EQ(NegotiatedTollRise(100, 1000), 85);
    EXPECT_EQ(NegotiatedTollRise(70, 0), 56);
}

TEST_F(OrdersAtFacility, ANegotiationOfSixtyNineStillTeachesSixPointsOfEloquence) {
    CTradeRoute& route = GetTradeRouteTable().GetRoute(0);
    const int keeper = 5;
    route.Open(keeper, FACTION_NONE, 182, 184, 2);
    ASSERT_TRUE(route.LinksTwoTowns());
    // The order's target is read from the opened route, because a negotiation with any other
    // trader faction fails.
    const int faction = route.GetTraderFaction();
    Give(42, faction, 0);
    const int cost = route.GetCost();
    Hero().SetSkillLevel(13, 1);
    // Starting from zero lets the six points be read as a plain difference.
    GetProtagonistTable().State().skillExperience[13] = 0;
    const int before = GetProtagonistTable().GetSkillExperience(13);
    SetFixedMiniGameScore(69);
    NegotiateTradeRoute(keeper);
    EXPECT_EQ(route.GetCost(), cost);
    EXPECT_EQ(Hero().GetJobStatus(), 3);
    EXPECT_EQ(GetProtagonistTable().GetSkillExperience(13) - before, 6);
    // A route whose trader is no longer of the target fails with 65535.
    Give(42, faction + 1, 0);
    NegotiateTradeRoute(keeper);
    // 65535 marks a failed order, as distinct from 0, which is a finished order that brought
    // nothing.
    EXPECT_EQ(Hero().GetJobResult(), 65535);
}

TEST_F(OrdersAtFacility, AHundredRaisesTheTollAndCostsAPointOfFriendship) {
    CTradeRoute& route = GetTradeRouteTable().GetRoute(0);
    const int keeper = 5;
    route.Open(keeper, FACTION_NONE, 182, 184, 2);
    const int faction = route.GetTraderFaction();
    const int mine = Hero().GetFactionId();
    // The friendship measured below is between two factions, so the keeper's must not be the
    // hero's own.
    ASSERT_NE(faction, mine);
    Give(42, faction, 0);
    // The toll and the total are read before the talk, which changes the toll and would spoil the
    // expected rise.
    const int cost = route.GetCost();
    const int total = route.GetResult();
    const int x = NegotiatedTollRise(100, total);
    // The expectations below are stated for a rise under twice the order's standard, and this
    // stops the test if the route falls outside that.
    ASSERT_LT(x, 2 * GetJobTypeRecord(42).standard);
    const int before = GetFactionById(GetAnyPersonById(keeper).GetFactionId()).GetFriendship(mine);
    SetFixedMiniGameScore(100);
    NegotiateTradeRoute(keeper);
    EXPECT_EQ(route.GetCost(), cost + x);
    EXPECT_EQ(Hero().GetJobResult(), x);
    EXPECT_EQ(GetFactionById(GetAnyPersonById(keeper).GetFactionId()).GetFriendship(mine), before - 1);
}

}  // namespace
