/*
 * Checks the trade routes between towns: which slots run, what a route costs, what it earns and
 * who gets the money. Most tests open or alter a route, run MonthlyUpdate and read the stored
 * result, which is a profit or, for a held-up route, its cost as a loss. Later tests follow that
 * result into the funds of a merchant house's branches and into the report its master hears. Where
 * an amount must be exact, towns, prices and branches are set by hand first.
 */
#include "engine/base.h"
#include "shell/game_shell.h"
#include "sim/simulate.h"
#include "world/calendar.h"
#include "world/goods.h"
#include "world/house_tables.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/trade_routes.h"
#include "world/world_data.h"
#include "world/world_notices.h"

#include "sample_world.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class TradeRoutes : public worldtest::SampleWorldTest {
protected:
    // Gives the raw record of a slot, so that a test can plant a result without running a month.
    static TradeRouteRecord& Row(int slot) { return GetTradeRouteTable().Records()[slot]; }
};

TEST_F(TradeRoutes, TheSampleRoutesRunAndTheOtherSlotsAreFree) {
    CTradeRouteTable& table = GetTradeRouteTable();
    int running = 0;
    for (int i = 0; i < TRADE_ROUTE_COUNT; ++i) {
        CTradeRoute& r = table.GetRoute(i);
        if (r.LinksTwoTowns()) {
            ++running;
            EXPECT_TRUE(bIsMerchantHouseFactionId(r.GetTraderFaction())) << i;
        } else {
            EXPECT_EQ(r.GetTownA(), PLACE_NONE);
            EXPECT_EQ(r.GetTrader(), PERSON_NONE);
        }
    }
    EXPECT_EQ(running, 10);
    // The highest slot, for 209 is already out of range. With ten routes running there are lower
    // free slots too, so the search does not hand out the lowest.
    EXPECT_EQ(table.FindFreeRoute(), 208);
    EXPECT_EQ(table.GetRouteTraderBetween(181, 180), 40);
    // Two valid towns without a route between them give no trader, not an error.
    EXPECT_EQ(table.GetRouteTraderBetween(180, 182), PERSON_NONE);
    EXPECT_EQ(table.GetRoute(0).HasTradeRule(), 1);
}

TEST_F(TradeRoutes, SellingFactorsByDistance) {
    EXPECT_EQ(GetTradeSellingFactor(180, 202), 98);
    // The factor is the same in both directions.
    EXPECT_EQ(GetTradeSellingFactor(202, 180), 98);
    EXPECT_EQ(GetTradeSellingFactor(180, 190), 90);
    EXPECT_EQ(GetTradeSellingFactor(185, 242), 118);
    EXPECT_EQ(GetTradeSellingFactor(245, 241), 118);
}

TEST_F(TradeRoutes, CostsByDaysAndToll) {
    // A day costs 30 without a toll and 50 with one, so ten days cost 300 or 500.
    EXPECT_EQ(nGetTradeRouteCost(10, FACTION_NONE), 300);
    EXPECT_EQ(nGetTradeRouteCost(10, 1), 500);
    // An unreachable pair: 65,535 cost units are 2,731 days.
    EXPECT_EQ(nGetTradeRouteCost(2731, FACTION_NONE), 65535);
    // 2,731 days would cost 81,930, or 136,550 with a toll; both stop at 65,535, the most 16 bits
    // hold.
    EXPECT_EQ(nGetTradeRouteCost(2731, 1), 65535);
    CTradeRoute& r = GetTradeRouteTable().GetRoute(100);
    r.Open(40, FACTION_NONE, 180, 243, 1);
    EXPECT_EQ(r.GetCost(), 150 * 30);
    EXPECT_EQ(r.IsSeaRoute(), 1);
    r.Open(40, 1, 181, 180, 1);
    // With a toll faction the cost is a multiple of 50, the daily rate with toll, whatever the
    // distance.
    EXPECT_EQ(r.GetCost() % 50, 0);
    EXPECT_EQ(r.GetState(), 1);
    r.Clear();
    EXPECT_EQ(r.LinksTwoTowns(), 0);
    // A cleared route is not in state 0 but in state 2, while an opened one is in state 1.
    EXPECT_EQ(r.GetState(), 2);
}

TEST_F(TradeRoutes, AHeldUpRouteLosesItsCost) {
    CTradeRoute& r = GetTradeRouteTable().GetRoute(1);  // toll faction 1
    r.SetCost(500);
    r.SetHeldUp(1);
    int toll = GetFactionById(1).GetHomePlaceId();
    // Read before the update, because the 500 the route loses is paid into the war funds of the
    // toll faction's home place.
    int funds = GetPlaceById(toll).GetWarFunds();
    r.MonthlyUpdate();
    EXPECT_EQ(r.GetResult(), -500);
    // The hold-up lasts for one update: the flag is taken back once the loss is booked.
    EXPECT_EQ(r.IsHeldUp(), 0);
    EXPECT_EQ(GetPlaceById(toll).GetWarFunds(), funds + 500);
}

TEST_F(TradeRoutes, AResultIsStoredWithinSixtyThousand) {
    // Town 200 full of goods made at the highest level, sold dear at 201.
    TownRecord& x = GetPlaceTable().TownRows()[200 - FIRST_TOWN];
    TownRecord& y = GetPlaceTable().TownRows()[201 - FIRST_TOWN];
    // Town 201 must sell none of the goods 60 to 69 itself, so its list is emptied before town 200
    // gets them.
    std::memset(y.soldGoods, GOODS_NONE, sizeof y.soldGoods);
    for (int s = 0; s < 10; ++s) {
        x.soldGoods[s] = static_cast<uint8_t>(60 + s);
        x.productionLevel[s] = 7;
        GetTownById(201).SetGoodsPricePercent(60 + s, 255);
    }
    GetPlaceById(200).SetScale(30);
    CTradeRoute& r = GetTradeRouteTable().GetRoute(50);
    r.Open(40, FACTION_NONE, 200, 201, 1);
    // Makes sure the raw profit is above the limit; otherwise the 60,000 below would not show that
    // the stored result is cut.
    ASSERT_GT(r.GetProfit(), 60000);
    r.MonthlyUpdate();
    EXPECT_EQ(r.GetResult(), 60000);
}

TEST_F(TradeRoutes, AskingTheProfitChangesNothing) {
    std::vector<uint8_t> before = worldtest::SaveWorld();
    // The seed is compared as well as the save, since a random draw while asking would change
    // later events.
    uint32_t seed = GetRandomSeed();
    for (int i = 0; i < 4; ++i) GetTradeRouteTable().GetRoute(i).GetProfit();
    EXPECT_EQ(GetRandomSeed(), seed);
    EXPECT_EQ(worldtest::SaveWorld(), before);
    // The month's trading itself does carry goods.
    int supply = GetTownById(181).GetGoodsSupply(21);
    // Town 180 sells good 21 and this route joins it to 181, so a month's trade must raise the
    // supply there. It shows that the unchanged world above is not just an idle route.
    GetTradeRouteTable().GetRoute(0).TradeMonth();
    EXPECT_GT(GetTownById(181).GetGoodsSupply(21), supply);
}

TEST_F(TradeRoutes, TheRulesMakeGoodsWhereTheResultIsSold) {
    // 180 sells 21 and its result 22, 181 sells 29.
    CTown& a = GetTownById(180);
    a.SetGoodsSupply(21, 90);
    a.SetGoodsSupply(29, 60);
    a.SetGoodsSupply(22, 10);
    // The rule turns 40 units of good 21 into good 22: 21 falls from 90 to 50 and 22 rises from 10
    // to 50.
    RunRuleProduction(180, 181);
    EXPECT_EQ(a.GetGoodsSupply(22), 10 + 40);
    EXPECT_EQ(a.GetGoodsSupply(21), 50);
}

TEST_F(TradeRoutes, BadIndicesReadRouteZeroAndWriteNothing) {
    std::vector<uint8_t> before(GetTradeRouteTable().Rows(),
                                GetTradeRouteTable().Rows() + TRADE_ROUTE_TABLE_SAVED_SIZE);
    // One index below the range, the first one above it and one far above.
    for (int i : {-1, 209, 1000}) {
        // Reading through a bad index shows the data of route 0, but the four writes below must
        // leave the table's bytes untouched, those of route 0 included.
        CTradeRoute& r = GetTradeRouteTable().GetRoute(i);
        EXPECT_EQ(r.GetTownA(), GetTradeRouteTable().GetRoute(0).GetTownA());
        r.Clear();
        r.SetCost(7);
        r.SetTrader(3);
        r.Open(3, 1, 200, 201, 0);
    }
    EXPECT_EQ(std::memcmp(before.data(), GetTradeRouteTable().Rows(), before.size()), 0);
}

std::vector<int> g_talks;
// The observer is a plain function and can hold no state, so the message numbers go into a global
// list; other kinds of notice are passed over.
void RecordTalk(int kind, int a, int b, int c) {
    if (kind == NOTICE_TALK) g_talks.push_back(b);
}

TEST_F(TradeRoutes, AMerchantMasterHearsHowHisRoutesDid) {
    g_Shell.SetProtagonistId(40);
    SetWorldNoticeObserver(RecordTalk);
    struct Case {
        // For class 12 the sign of the result picks the message, 10217 or 10218, and merit follows
        // its size: 2,000 brings none, 5,000 brings 100 and 20,000 brings 300. Class 13 hears
        // 10219 or 10220 and gains no merit even where class 12 might.
        int cls, result, message, merit;
    } cases[] = {{12, 5000, 10217, 100},  {12, 2000, 10217, 0}, {12, -5, 10218, 0},
                 {12, 20000, 10217, 300}, {13, 0, 10219, 0},    {13, -40, 10220, 0}};
    for (const Case& c : cases) {
        g_talks.clear();
        SetBits16(GetPersonTable().BaseRows()[40].classWord, static_cast<uint32_t>(c.cls), BASE_CLASS_MASK);
        // Set back to zero for each case, so that the merit read afterwards comes from this report
        // alone.
        GetPerson(40).SetMerchantMerit(0);
        Row(0).result = c.result;
        GetProtagonistTable().ReportTradeRoutes();
        ASSERT_EQ(g_talks.size(), 1u) << c.result;
        EXPECT_EQ(g_talks[0], c.message);
        EXPECT_EQ(GetPerson(40).GetMerchantMerit(), c.merit) << c.result;
    }
    g_talks.clear();
    // Route 0 goes to another trader, which leaves person 40 without a route to report on.
    GetTradeRouteTable().GetRoute(0).SetTrader(41);
    GetProtagonistTable().ReportTradeRoutes();
    EXPECT_TRUE(g_talks.empty()) << "no report without a route of his own";
    // The observer is global and would go on recording in later tests if it were not taken off.
    SetWorldNoticeObserver(nullptr);
}

}  // namespace

namespace {

// A house with running branches in the regions of both ends takes half the
// stored result into each; a held-up route costs the trader's home branch.
TEST_F(TradeRoutes, TheEndBranchesShareTheResultAndTheHomeBranchPaysAHoldUp) {
    // Builds the same rich pair of towns as the test of the 60,000 limit, so that the month's
    // result is known exactly.
    TownRecord& x = GetPlaceTable().TownRows()[200 - FIRST_TOWN];
    TownRecord& y = GetPlaceTable().TownRows()[201 - FIRST_TOWN];
    std::memset(y.soldGoods, GOODS_NONE, sizeof y.soldGoods);
    for (int s = 0; s < 10; ++s) {
        x.soldGoods[s] = static_cast<uint8_t>(60 + s);
        x.productionLevel[s] = 7;
        GetTownById(201).SetGoodsPricePercent(60 + s, 255);
    }
    GetPlaceById(200).SetScale(30);
    const int house = 12, trader = 40;
    CMerchantHouse& h = GetMerchantHouseTable().GetHouse(house);
    const int towns[2] = {200, 201};
    for (int b = 0; b < 2; ++b) {
        h.SetBranchPlace(b, towns[b]);
        // Persons 41 and 42 manage the two branches; the trader himself is 40.
        h.SetBranchManager(b, 41 + b);
        h.SetBranchByte(b, 1);
        h.SetBranchFunds(b, 1000);
    }
    h.SetMainBranch(0);
    ASSERT_EQ(h.IsInUse(), 1);
    // The towns must lie in different regions, or one branch could stand for both ends and the
    // halves could not be told apart.
    ASSERT_NE(GetTownById(200).GetRegion(), GetTownById(201).GetRegion());
    // The row holds a faction id and not a house index, so the index is converted first.
    GetPersonTable().StatusRows()[trader].faction = static_cast<uint8_t>(MerchantHouseIndexToFactionId(house));
    // His home town 201 makes branch 1 the one that pays for a hold-up.
    GetPerson(trader).SetHomePlace(201);
    ASSERT_EQ(GetPerson(trader).GetMerchantHouseIndex(), house);
    CTradeRoute& r = GetTradeRouteTable().GetRoute(50);
    r.Open(trader, FACTION_NONE, 200, 201, 1);
    r.MonthlyUpdate();
    ASSERT_EQ(r.GetResult(), 60000);
    // 1,000 at the start and half of 60,000 make 31,000.
    EXPECT_EQ(h.GetBranchFunds(0), 31000);
    EXPECT_EQ(h.GetBranchFunds(1), 31000);
    // Replaces the cost that Open worked out, so that the loss is a round 500.
    r.SetCost(500);
    r.SetHeldUp(1);
    r.MonthlyUpdate();
    EXPECT_EQ(r.GetResult(), -500);
    EXPECT_EQ(h.GetBranchFunds(0), 31000);
    // Only the trader's home branch pays: 31,000 less 500, while branch 0 keeps its sum.
    EXPECT_EQ(h.GetBranchFunds(1), 30500);
}

}  // namespace

namespace {
// House 2's sample route between 204 and 208, whose end branches stay
// active through the first year, earns month after month: each first of a
// month it stores a profit and both end branches take half of it.
TEST_F(TradeRoutes, ASampleRouteEarnsForItsEndBranchesMonthAfterMonth) {
    CTradeRoute& r = GetTradeRouteTable().GetRoute(4);
    ASSERT_EQ(r.GetTownA(), 204);
    ASSERT_EQ(r.GetTownB(), 208);
    CMerchantHouse& h = GetMerchantHouseTable().GetHouse(2);
    // The houses' own decisions (campaigns, gifts, investment) would move
    // the branch funds too: only the route's earnings are looked at here.
    SetWorldThinking(0);
    // Its destructor turns the thinking on again even when an ASSERT leaves the test early;
    // without it the later tests would run in a world that does not think.
    struct ThinkingBack {
        ~ThinkingBack() { SetWorldThinking(1); }
    } thinkingBack;
    SetRandomSeed(11);
    int earned = 0;
    for (int month = 1; month <= 4; ++month) {
        while (!(GetDay() == 29 && GetQuarter() == 3)) g_World.StepTime();
        // The loop above stops on the last quarter of the month, since days count from 0 to 29 and
        // quarters from 0 to 3. The funds are read here so that the difference covers just the one
        // step into the new month.
        const int lo = h.GetBranchFunds(0), hi = h.GetBranchFunds(1);
        g_World.StepTime();
        ASSERT_EQ(GetMonth(), month);
        const int p = r.GetResult();
        // The half is a whole-number division, so an odd result leaves one unit that neither
        // branch gets.
        EXPECT_EQ(h.GetBranchFunds(0) - lo, p / 2) << month;
        EXPECT_EQ(h.GetBranchFunds(1) - hi, p / 2) << month;
        // The first month opens the market; from then on the route pays.
        if (month > 1) {
            EXPECT_GT(p, 0) << month;
        }
        // The first month may bring a loss, but the four together must still come out ahead.
        earned += p;
    }
    EXPECT_GT(earned, 0);
}
}  // namespace
