// The market, its commissions, the trading house and the foreign-goods house
// on the sample world: the price drift of a visit, the own-project end, the
// menu, deliveries, haggling, investing, sales-route costs, the offers,
// reports and debts, and whole visits captured.
#include "tests/facilities/facility_fixture.h"

#include "engine/screen_buffer.h"
#include "facilities/market.h"
#include "info/goods_list.h"
#include "info/item_list.h"
#include "ui/person_button.h"
#include "persons/goods_prices.h"
#include "world/calendar.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/job_types.h"
#include "world/trade_routes.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

namespace {

using facilitytest::FacilityTest;

// Fixture for tests that either call the market's free functions directly or drive a scene by
// hand. A driven test queues dialog answers with Answer, opens the scene with Open, calls one
// command and then checks the town, the hero and the message numbers through Said.
class Market : public FacilityTest {
protected:
    // The base SetUp must run first, since the lines after it adjust the hero it provides. Job and
    // work start empty, so a test that needs one assigns it itself. The 20000 gold and the empty
    // deposit are the figures later expectations count from, as in 20000 - 50.
    void SetUp() override {
        FacilityTest::SetUp();
        Hero().SetFaction(1);
        Hero().SetClassBits(3);
        Hero().SetHomePlace(0);
        Hero().ClearJob();
        Me().ClearWork();
        SetProtagonistGold(20000);
        SetProtagonistDeposit(0);
    }
    // Replaces both the queue and the tick hook, but leaves said and asked as they are, so a test
    // with several phases clears them itself. The hook captures this and must not run once the
    // fixture object is gone.
    void Answer(std::deque<int32_t> answers) {
        answers_ = std::move(answers);
        facilitytest::g_onTick = [this] {
            const std::string& last = g_MessageWindow.GetLastText();
            // The text is recorded before the tick answers or presses Enter, because either may
            // move the window on. A line that stays up for several ticks is stored once, and so is
            // the same line spoken twice in a row.
            if (g_MessageWindow.bIsOpen() && (said.empty() || said.back() != last)) said.push_back(last);
            if (g_ModalDepth > 0) {
                ++asked;
                if (answers_.empty()) {
                    // An exhausted queue closes the dialog instead of waiting, so Answer({}) means
                    // that every question is dismissed and a scene cannot hang on a missing
                    // answer.
                    g_ModalClose = 1;
                } else {
                    g_ModalResult = answers_.front();
                    answers_.pop_front();
                }
            } else {
                PressEnter();
            }
        };
    }
    // Stands the hero in the town before the scene is built on that place. The update scope ends
    // before the message window begins. The scene belongs to the caller, and nothing of a visit
    // runs by itself: a test calls CheckArrival, ApplyTradePressure and the like where it needs
    // them.
    template <class Scene>
    std::unique_ptr<Scene> Open(int town) {
        StandIn(town);
        auto scene = std::make_unique<Scene>(GetPlaceById(town));
        {
            CUpdateScope batch;
            scene->Show();
        }
        g_MessageWindow.Begin(1792);
        return scene;
    }
    static CProtagonist& Me() { return GetProtagonistTable(); }
    // The cast is unchecked, so the id must belong to a town. The tests here pass ids from 180 to
    // 245.
    static CTown& Town(int id) { return static_cast<CTown&>(GetPlaceById(id)); }
    std::deque<int32_t> answers_;
    int asked = 0;
};

// A commission names nobody whose home place has its siege flag set, and
// the flag alone decides (a fort's as much as a castle's).
TEST_F(Market, ACommissionNamesNobodyAtHomeInABesiegedPlace) {
    for (int kind : {PLACE_KIND_CASTLE, PLACE_KIND_MOUNTAIN_FORT}) {
        int person = -1;
        // Takes the first listed person whose home is of the wanted kind. If the list holds none,
        // person stays -1 and the assertion below stops the test before -1 is used as an id.
        for (int p : ListCommissionPersons(8))
            if (GetPlaceById(GetAnyPersonById(p).GetHomePlaceId()).GetPlaceKind() == kind) {
                person = p;
                break;
            }
        ASSERT_GE(person, 0) << kind;
        CPlace& home = GetPlaceById(GetAnyPersonById(person).GetHomePlaceId());
        ASSERT_EQ(home.GetBattleFlag(), 0);
        home.SetBattleFlag(1);
        ASSERT_EQ(home.GetBattleFlag(), 1);
        std::vector<int> listed = ListCommissionPersons(8);
        EXPECT_EQ(std::find(listed.begin(), listed.end(), person), listed.end()) << kind;
        // Clearing the flag must bring the same person back, which shows that nothing but the flag
        // kept him out. It also leaves the place as it was found.
        home.SetBattleFlag(0);
        listed = ListCommissionPersons(8);
        EXPECT_NE(std::find(listed.begin(), listed.end(), person), listed.end()) << kind;
    }
}

TEST_F(Market, AVisitsBalanceMovesThePriceAndHoldsItToSixtyAndOneSixty) {
    // The figures fit p x 1000 / (1000 + balance), rounded down and then held between 60 and 160.
    // Selling 500 units at 100 gives 100000 / 1500 = 66, and buying 200 gives 100000 / 800 = 125.
    // At 80 the result would be 53, so the floor of 60 applies. The last case shows that the cap
    // works without any trade.
    struct Case {
        int p, balance, after;
    } const cases[] = {
        {100, 500, 66},
        {80, 500, 60},
        {100, -200, 125},
        {100, 1, 99},
        // A thousand units bought or more: the divisor is 0 or below.
        {100, -1000, 160},
        {100, -1500, 160},
        {200, 0, 160},
    };
    for (const Case& c : cases) EXPECT_EQ(TradePressurePercent(c.p, c.balance), c.after) << c.p << " " << c.balance;
}

TEST_F(Market, SoldGoodsDriftAtTheEndAndUntradedGoodsKeepTheirPercentage) {
    Answer({});
    Town(184).SetGoodsPricePercent(54, 100);
    // 170 lies above the cap of 160 on purpose: if goods without a trade were run through the
    // formula too, this value would fall to 160 and the test would notice.
    Town(184).SetGoodsPricePercent(61, 170);
    Me().SetGoodsCount(54, 500);
    auto scene = Open<CMarketScene>(184);
    // A sale counts as a positive balance, and the 500 units leave his goods at once. The
    // percentage follows from the balance when ApplyTradePressure runs: 100 x 1000 / 1500 = 66.
    scene->CompleteSale(54, 500, 1000);
    EXPECT_EQ(scene->GetBalance(54), 500);
    scene->ApplyTradePressure();
    EXPECT_EQ(Town(184).GetGoodsPricePercent(54), 66);
    EXPECT_EQ(Town(184).GetGoodsPricePercent(61), 170);
    EXPECT_EQ(Me().GetGoodsCount(54), 0);
}

TEST_F(Market, ATownHoldingHisProjectEndsTheVisitAfterTheKeepersWord) {
    Answer({});
    Me().SetOwnFactionId(75);
    ASSERT_TRUE(Me().HasOwnFaction());
    for (const auto& [slot, message] : {std::pair{0, 5176}, {1, 5177}}) {
        said.clear();
        // All three slots are emptied on each pass, so that only the slot under test points at
        // town 184. Otherwise the slot of the first pass would still match in the second and its
        // message would be spoken again.
        for (int i = 0; i < 3; ++i) Me().SetProjectPlace(i, PLACE_NONE);
        Me().SetProjectFaction(0, 75);
        Me().SetProjectFaction(1, 76);
        Me().SetProjectPlace(slot, 184);
        auto scene = Open<CMarketScene>(184);
        EXPECT_EQ(scene->bCheckOwnProjectHere(), 1) << slot;
        EXPECT_TRUE(Said(message)) << slot;
    }
    Me().SetOwnFactionId(FACTION_NONE);
}

TEST_F(Market, TheSalesRouteRowNeedsAMerchantWithABranchInTheRegion) {
    Answer({});
    auto scene = Open<CMarketScene>(184);
    uint32_t shown[7];
    Hero().SetFaction(70);
    Hero().SetClassBits(12);
    const int house = Hero().GetMerchantHouseIndex();
    ASSERT_TRUE(bIsValidMerchantHouseIndex(house));
    // The expected value is read from the house table instead of being fixed, so the check holds
    // whether or not the sample world gives this house a branch in the region of 184.
    const bool branch = GetMerchantHouseTable().GetHouse(house).HasBranchInRegionOf(184) != 0;
    scene->SetMenuShown(shown);
    EXPECT_EQ(shown[6], branch ? 1u : 0u);
    // A town of a region without his house's branch hides the row.
    int without = -1;
    // Searches for a town where the house has no branch, so the hidden row is tested even if the
    // first town shows it. If no such town exists, without stays -1 and the assertion stops the
    // test.
    for (int t = 180; t <= 241 && without < 0; ++t)
        if (!GetMerchantHouseTable().GetHouse(house).HasBranchInRegionOf(t)) without = t;
    ASSERT_GE(without, 0);
    auto other = Open<CMarketScene>(without);
    other->SetMenuShown(shown);
    EXPECT_EQ(shown[6], 0u);
    EXPECT_EQ(shown[1], 0u);  // a merchant of class 12 is of the upper set
    // The bitwise and gives 1 only if each of the five flags has its lowest bit set. A failure
    // therefore says that some row is hidden, but not which.
    EXPECT_EQ(shown[0] & shown[2] & shown[3] & shown[4] & shown[5], 1u);
}

TEST_F(Market, ADeliveryShortOfItsCountEndsTheVisit) {
    Answer({});
    // Kind 2 is a delivery: 30 units of goods 54 to place 184, for a pay of 500.
    JobOfferRecord offer{2, 0, 184, 30, 54, 500};
    Me().SetWorkFromRecord(offer, 190);
    Me().SetGoodsCount(54, 10);
    auto scene = Open<CMarketScene>(184);
    EXPECT_EQ(scene->CheckArrival(), 1);
    EXPECT_TRUE(Said(2043));
    EXPECT_EQ(scene->GetLeaveFlag(), 1u);
    // The short delivery takes nothing: the 10 units stay with him, so he can come back later with
    // the full count.
    EXPECT_EQ(Me().GetGoodsCount(54), 10);
    // Carrying the count, the goods are handed over.
    said.clear();
    Me().SetGoodsCount(54, 40);
    auto again = Open<CMarketScene>(184);
    EXPECT_EQ(again->CheckArrival(), 1);
    EXPECT_TRUE(Said(2000));
    // Only the ordered amount is taken: 40 - 30 = 10 remain, and the work result rises to the full
    // 30.
    EXPECT_EQ(Me().GetGoodsCount(54), 10);
    EXPECT_EQ(Me().State().workResult, 30);
}

TEST_F(Market, AWorkWithoutProgressIsAbandonedOnYesAndEndsTheVisitOnNo) {
    // Answering no keeps the work and ends the visit without a loss of fame. Answering yes drops
    // the work for one point of fame, and the visit goes on.
    struct Case {
        bool yes;  // any row answers yes; closing the question no
        int message, leave, held, fameLost;
    } const cases[] = {{false, 2019, 1, 1, 0}, {true, 2036, 0, 0, 1}};
    for (const Case& c : cases) {
        Answer(c.yes ? std::deque<int32_t>{0} : std::deque<int32_t>{});
        said.clear();
        // Fame is set anew on each pass, so the loss is always measured from 50 and the order of
        // the cases does not matter.
        Hero().SetFame(50);
        JobOfferRecord offer{5, 0, 3, 4, 0, 500};
        Me().SetWorkFromRecord(offer, 184);
        ASSERT_EQ(Me().State().workResult, 0);
        auto scene = Open<CMarketScene>(184);
        EXPECT_EQ(scene->CheckArrival(), 1);
        EXPECT_TRUE(Said(2035));
        EXPECT_TRUE(Said(c.message)) << c.yes;
        EXPECT_EQ(scene->GetLeaveFlag(), static_cast<uint32_t>(c.leave)) << c.yes;
        EXPECT_EQ(Me().GetWorkStatus() != 0, c.held != 0) << c.yes;
        EXPECT_EQ(Hero().GetFame(), 50 - c.fameLost) << c.yes;
    }
}

// The change is a fifth of the score in percent: score 100 moves the total by 20 percent and score
// 50 by 10. With 1 as the last argument the total falls, as for a purchase; with 0 it rises, as
// for a sale. The result is rounded down, so a total of 1 drops to 0.
TEST_F(Market, AHaggleScoreMovesTheTotalByAFifthAtMost) {
    EXPECT_EQ(HaggledTotal(1000, 100, 1), 800u);
    EXPECT_EQ(HaggledTotal(1000, 100, 0), 1200u);
    EXPECT_EQ(HaggledTotal(1000, 50, 1), 900u);
    EXPECT_EQ(HaggledTotal(1, 100, 1), 0u);
}

TEST_F(Market, AScoreOfZeroEndsTheVisitAndADeclinedHaggleCostsADay) {
    Hero().SetSkillLevel(11, 2);
    // Fixing the score takes the mini-game's outcome out of play. It must be set before bHaggle
    // runs, and it is changed to 100 before the second round below.
    SetFixedMiniGameScore(0);
    Answer({0});
    auto scene = Open<CMarketScene>(184);
    uint32_t total = 1000;
    EXPECT_EQ(scene->bHaggle(10, total, 1), 0);
    EXPECT_TRUE(Said(2077));
    EXPECT_EQ(scene->GetLeaveFlag(), 1u);
    SetFixedMiniGameScore(100);
    // The queue starts with the same 0 as in the first round. The 1 after it turns down the
    // haggled price, a question the round with score 0 never reached.
    Answer({0, 1});
    auto second = Open<CMarketScene>(184);
    const uint32_t before = GetWorld().CWorldHeader::Record().daysElapsed;
    total = 1000;
    EXPECT_EQ(second->bHaggle(10, total, 0), 0);
    // The total is passed by reference and already holds the haggled figure, 1000 + 20 percent,
    // although the deal was refused. A caller has to go by the return value, not by the total.
    EXPECT_EQ(total, 1200u);
    EXPECT_TRUE(Said(2207));
    EXPECT_EQ(GetWorld().CWorldHeader::Record().daysElapsed, before + 1);
    EXPECT_EQ(second->GetLeaveFlag(), 1u);
}

TEST_F(Market, InvestingPaysTenGoldAUnitAndAFullTownIsRefused) {
    // Five units, then the confirmation. At ten gold a unit this costs 50. Both answers are used
    // up by the first Invest, so the second call below has none left.
    Answer({5, 1});
    Town(184).SetScale(10);
    Town(184).SetInvestment(100);
    auto scene = Open<CMarketScene>(184);
    scene->Invest();
    EXPECT_EQ(Town(184).GetInvestment(), 105);
    EXPECT_EQ(GetProtagonistGold(), 20000 - 50);
    EXPECT_TRUE(Said(2095));
    said.clear();
    // Only the scale changes between the two calls, so it is the scale of 30 that turns the same
    // investment of 105 into a refusal.
    Town(184).SetScale(30);
    scene->Invest();
    EXPECT_TRUE(Said(2149));
    EXPECT_EQ(Town(184).GetInvestment(), 105);
}

TEST_F(Market, TheMostOnOfferIsWhatTheTownStillTakesAndFifteenThousandForAnOrder) {
    Answer({});
    // A million gold pays for 100000 units at ten gold each. That is well above the 700 the town
    // still takes, so the first check meets the town's limit, and it becomes the limit itself once
    // the investment is back at 0.
    SetProtagonistGold(1000000);
    Town(184).SetInvestment(9999999 - 700);
    auto scene = Open<CMarketScene>(184);
    EXPECT_EQ(scene->nInvestLimit(), 700);
    Town(184).SetInvestment(0);
    EXPECT_EQ(scene->nInvestLimit(), 100000);
    // The active order brings the limit down to 15000, although the gold would pay for 100000 and
    // the town would take more.
    Hero().AssignJob(105, 1, 30, 20000, 184, 0, 1, 1);
    Hero().SetJobStatus(1);
    EXPECT_EQ(scene->nInvestLimit(), 15000);
}

TEST_F(Market, TenFailedTriesLeaveTheSlotEmptyAndStopTheDrawing) {
    Answer({});
    // An order aiming at an item keeps out kinds 1, 3 and 4; no supply
    // anywhere keeps out kinds 0 and 2; every town surveyed keeps out kind 5.
    int itemOrder = -1;
    // Looks up a job type by its target kind instead of relying on a fixed number. Kind 6 is the
    // one that aims at an item.
    for (int t = 0; t < 142 && itemOrder < 0; ++t)
        if (GetJobTypeTargetKind(GetJobTypeRecord(t)) == 6) itemOrder = t;
    ASSERT_GE(itemOrder, 0);
    Hero().AssignJob(itemOrder, 1, 30, 0, 600, 0, 1, 1);
    Hero().SetJobStatus(1);
    for (int t = 180; t <= 245; ++t) {
        for (int g = 0; g < 100; ++g) Town(t).SetGoodsSupply(g, 0);
        Town(t).SetSurveyCounter(6);
    }
    auto scene = Open<CMarketScene>(184);
    auto* offers = reinterpret_cast<JobOfferRecord*>(Town(184).MarketOfferBytes());
    // Kind 19 marks an empty slot. With all three empty, nPrepareOffers has to try a draw, and 0
    // offers afterwards means that no kind passed.
    for (int i = 0; i < 3; ++i) offers[i].kind = 19;
    SetRandomSeed(3);
    const uint32_t seed = GetRandomSeed();
    EXPECT_EQ(scene->nPrepareOffers(), 0);
    // A changed seed proves that draws were really made and rejected. Without this check, a
    // function that gave up before drawing would pass as well.
    EXPECT_NE(GetRandomSeed(), seed);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(offers[i].kind, 19);
    // The refusal of an empty board.
    scene->TakeCommission();
    EXPECT_TRUE(Said(2058));
}

TEST_F(Market, SurveyingTheRegionsLastTownEndsTheSurveyOrderWithSix) {
    const int region = Town(184).GetRegion();
    int towns = 0;
    // Counts the region's towns in the range 180 to 241 only. The ids from 242 up, which the
    // trading house uses, are left out.
    for (int t = 180; t <= 241; ++t)
        if (Town(t).GetRegion() == region) ++towns;
    ASSERT_GE(towns, 1);
    Hero().AssignJob(110, 1, 30, 0, region, 0, 1, 1);
    Hero().SetJobStatus(1);
    // One town short of the full count, so surveying 184 completes the region. The result then
    // becomes 6 whatever the number of towns, and the job's status moves to 3.
    Hero().SetJobResult(towns - 1);
    Town(184).SetSurveyCounter(0);
    EXPECT_EQ(RecordSurveyProgress(184), 1);
    EXPECT_EQ(Hero().GetJobResult(), 6);
    EXPECT_EQ(Hero().GetJobStatus(), 3);
    // A surveyed town (its mark still running) advances nothing.
    Town(184).SetSurveyCounter(6);
    EXPECT_EQ(RecordSurveyProgress(184), 0);
}

TEST_F(Market, OnlyAJobUnderWayKeepsItsTargetOutOfTheOffers) {
    // A lord's job that aims at goods (target kind 7).
    int type = -1;
    for (int t = 0; t < 142 && type < 0; ++t)
        if (GetJobTypeTargetKind(GetJobTypeRecord(t)) == 7) type = t;
    ASSERT_GE(type, 0);
    Hero().AssignJob(type, 1, 30, 0, 42, 7, 1, 1);
    // With status 1 or 2 the job's target 42 is reported, so the offers can avoid it. With status
    // 3 the job no longer counts and -1 comes back, which means there is nothing to avoid.
    struct Case {
        int status, kept;
    } cases[] = {{1, 42}, {2, 42}, {3, -1}};
    for (const Case& c : cases) {
        Hero().SetJobStatus(c.status);
        ASSERT_EQ(Hero().GetJobStatus(), c.status);
        EXPECT_EQ(nMarketOfferJobTarget(7, 10), c.kept) << c.status;
        // The kind asked for must match the target kind of the job. A job that aims at goods says
        // nothing about kind 6, whatever its status.
        EXPECT_EQ(nMarketOfferJobTarget(6, -1), -1) << c.status;
    }
}

TEST_F(Market, AFullInvestmentGivesTheTradingHousesRefusalWithoutADialog) {
    Answer({});
    Town(244).SetScale(10);
    Town(244).SetInvestment(9999999);
    auto scene = Open<CTradingHouseScene>(244);
    // Reset after Open, so that only dialogs opened by Invest are counted. The hook adds one for
    // each tick that finds a dialog open, so 0 means none was seen.
    asked = 0;
    scene->Invest();
    EXPECT_TRUE(Said(2250));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(GetProtagonistGold(), 20000);
}

TEST_F(Market, AClassTwelveMerchantRunningOneRouteIsStoppedAtOnceButNotWithTwo) {
    Answer({});
    Hero().SetFaction(70);
    Hero().SetClassBits(12);
    const int house = Hero().GetMerchantHouseIndex();
    ASSERT_TRUE(bIsValidMerchantHouseIndex(house));
    CTradeRouteTable& routes = GetTradeRouteTable();
    // Routes the sample world may already give the hero are cleared, because the test depends on
    // the exact number he runs: one, then two, then one again.
    for (int r = 0; r < TRADE_ROUTE_COUNT; ++r)
        if (routes.GetRoute(r).GetTrader() == facilitytest::kHero) routes.GetRoute(r).Clear();
    const int first = routes.FindFreeRoute();
    ASSERT_LT(first, TRADE_ROUTE_COUNT);
    routes.GetRoute(first).Open(facilitytest::kHero, FACTION_NONE, 182, 184, 2);
    ASSERT_EQ(routes.nCountRoutesOfTrader(facilitytest::kHero), 1);
    // The house must be below its own limit. Otherwise a refusal could come from that limit and
    // would prove nothing about the hero's own route.
    ASSERT_FALSE(routes.IsHouseAtRouteLimit(house));
    auto scene = Open<CMarketScene>(184);
    ASSERT_TRUE(scene->bIsActive());
    scene->LaySalesRoute();
    EXPECT_TRUE(Said(2163));
    EXPECT_FALSE(Said(2164));
    // Two routes (from an earlier class): the place list opens.
    said.clear();
    const int second = routes.FindFreeRoute();
    ASSERT_LT(second, TRADE_ROUTE_COUNT);
    routes.GetRoute(second).Open(facilitytest::kHero, FACTION_NONE, 182, 190, 2);
    ASSERT_FALSE(routes.IsHouseAtRouteLimit(house));
    // The same call now passes, so the market's check stops him at exactly one route, not at one
    // or more.
    scene->LaySalesRoute();
    EXPECT_FALSE(Said(2163));
    EXPECT_TRUE(Said(2164));
    // The trading house knows only the house's limit.
    routes.GetRoute(second).Clear();
    ASSERT_EQ(routes.nCountRoutesOfTrader(facilitytest::kHero), 1);
    said.clear();
    auto counter = Open<CTradingHouseScene>(244);
    counter->LaySalesRoute();
    EXPECT_FALSE(Said(2163));
    EXPECT_TRUE(Said(2164));
    routes.GetRoute(first).Clear();
}

TEST_F(Market, TheRoutesPlaceListStartsAtTheTownOrAtTheHousesMainBranch) {
    Hero().SetFaction(70);
    const int house = Hero().GetMerchantHouseIndex();
    ASSERT_TRUE(bIsValidMerchantHouseIndex(house));
    const int main = GetMerchantHouseTable().GetHouse(house).GetMainBranchPlace();
    ASSERT_TRUE(bIsValidPlaceId(main));
    // If the main branch were 244 itself, the checks below could not tell the main branch from the
    // town.
    ASSERT_NE(main, 244);
    EXPECT_EQ(SalesRouteListReference(184, house, 0), 184);
    EXPECT_EQ(SalesRouteListReference(244, house, 1), main);
    // MERCHANT_HOUSE_COUNT is one past the last house index. Without a valid house the function
    // falls back to the town, even when the main branch is asked for.
    EXPECT_EQ(SalesRouteListReference(244, MERCHANT_HOUSE_COUNT, 1), 244);
}

TEST_F(Market, APartnerOnARouteMakesATravelDayCostFiftyInsteadOfThirty) {
    EXPECT_EQ(nGetTradeRouteCost(1, FACTION_NONE), 30);
    EXPECT_EQ(nGetTradeRouteCost(1, 95), 50);
    // The cost is days x daily rate, so four days with a partner come to 4 x 50 = 200.
    EXPECT_EQ(nGetTradeRouteCost(4, 95), 200);
}

// ------------------------------------------------------------- commissions

TEST_F(Market, OffersInTheLastTwoSlotsMoveUpAndOneIsDrawnBehindThem) {
    Answer({});
    auto scene = Open<CMarketScene>(184);
    // The town keeps its offers as raw bytes, viewed here as records. Writing through this pointer
    // changes the town's own board, which nPrepareOffers then reads and rearranges.
    auto* offers = reinterpret_cast<JobOfferRecord*>(Town(184).MarketOfferBytes());
    ASSERT_NE(offers, nullptr);
    offers[0] = JobOfferRecord{19, 0, 0, 0, 0, 0};
    offers[1] = JobOfferRecord{4, 0, 5, 700, 0, 1000};
    offers[2] = JobOfferRecord{5, 0, 3, 4, 0, 500};
    SetRandomSeed(7);
    const int n = scene->nPrepareOffers();
    // The filled offers keep their order: slots 1 and 2 become 0 and 1. Only the slot freed at the
    // end is drawn, and a kind below 18 shows that it no longer holds the empty mark 19.
    EXPECT_EQ(offers[0].kind, 4);
    EXPECT_EQ(offers[0].target, 5);
    EXPECT_EQ(offers[1].kind, 5);
    EXPECT_LT(offers[2].kind, 18);
    EXPECT_EQ(n, 3);
    // Three filled offers draw nothing.
    const JobOfferRecord third = offers[2];
    EXPECT_EQ(scene->nPrepareOffers(), 3);
    EXPECT_EQ(offers[2].target, third.target);
}

TEST_F(Market, ASurveyRegionBelowThirtyIsTheOwnOrAnyNeverOnlyANeighbour) {
    // The neighbour regions of the offers' table.
    const std::vector<int> near[15] = {
        {1},
        {0, 2, 3},
        {1, 3, 5, 7, 8},
        {1, 2, 5, 4},
        {3, 5, 6},
        {2, 3, 4, 6, 7},
        {4, 5, 7},
        {2, 5, 6, 8, 9},
        {2, 7, 9, 10, 11},
        {7, 8, 11, 12},
        {8, 11, 12, 13},
        {8, 9, 10, 12},
        {9, 10, 11, 13, 14},
        {10, 12, 14},
        {12, 13},
    };
    const int here = 184;
    const int own = Town(here).GetRegion();
    ASSERT_GE(own, 0);
    ASSERT_LT(own, 15);
    std::vector<int> towns[15];
    for (int t = 180; t <= 241; ++t)
        if (t != here && Town(t).GetRegion() >= 0 && Town(t).GetRegion() < 15) towns[Town(t).GetRegion()].push_back(t);
    // Unsurveyed: two towns of a neighbour region and two of a far one; none
    // of his own.
    int neighbour = -1, far = -1;
    // Takes the first neighbour region with at least two towns, and the next loop does the same
    // for a region that is neither his own nor a neighbour. Town 184 itself is not in these lists.
    for (int r : near[own])
        if (neighbour < 0 && r != own && towns[r].size() >= 2) neighbour = r;
    for (int r = 0; r < 15 && far < 0; ++r)
        if (r != own && std::find(near[own].begin(), near[own].end(), r) == near[own].end() && towns[r].size() >= 2)
            far = r;
    ASSERT_GE(neighbour, 0);
    ASSERT_GE(far, 0);
    // First every town is marked as surveyed, then two towns in each chosen region are opened
    // again. The order matters: it leaves exactly two regions to pick from, and none of them is
    // his own.
    for (int t = 180; t <= 245; ++t) Town(t).SetSurveyCounter(6);
    for (int r : {neighbour, far})
        for (int i = 0; i < 2; ++i) Town(towns[r][static_cast<size_t>(i)]).SetSurveyCounter(0);
    const int lower = std::min(neighbour, far), upper = std::max(neighbour, far);
    // A draw below 30 whose own region fails falls to any region: find a seed
    // that then draws the far one.
    bool below30 = false, between = false;
    // Each seed is tried out by making the same two draws as the function: Rand(100) for the
    // choice of range, then Rand(2) for one of the two regions in ascending order. The loop ends
    // once both cases have been met, and the flags checked at the end make sure neither was
    // skipped.
    for (uint32_t seed = 1; seed < 2000 && !(below30 && between); ++seed) {
        SetRandomSeed(seed);
        const int r = Rand(100);
        const int second = Rand(2);
        // Only a seed that leads to the far region is of use. A neighbour as the result could also
        // come from a function that falls back to neighbours alone.
        if (r < 30 && !below30 && (second ? upper : lower) == far) {
            below30 = true;
            // The trial draws have moved the generator on, so the seed is set again and the
            // function sees the same numbers.
            SetRandomSeed(seed);
            EXPECT_EQ(PickMarketSurveyRegion(here), far) << seed;
        } else if (r >= 30 && r < 90 && !between) {
            between = true;
            SetRandomSeed(seed);
            EXPECT_EQ(PickMarketSurveyRegion(here), neighbour) << seed;
        }
    }
    EXPECT_TRUE(below30);
    EXPECT_TRUE(between);
}

TEST_F(Market, BuyingAndSellingMoveABuyUpWorksProgressAndBudget) {
    JobOfferRecord offer{0, 0, 54, 10, 500, 1000};
    Me().SetWorkFromRecord(offer, 184);
    ProtagonistRecord& w = Me().State();
    ASSERT_EQ(w.workResult, 0);
    ASSERT_EQ(w.workBudget, 500);
    // The steps build on each other, as progress and budget carry over. The budget is kept in tens
    // of gold, and a purchase is charged rounded up, so 30 gold cost 39 / 10 = 3. Only units that
    // move him towards the count of 10, or back below it, change the budget.
    struct Step {
        int buying, amount, total, carriedAfter, progress, budget;
    } const steps[] = {
        {1, 4, 400, 4, 4, 460},                           // (400 + 9) / 10 off the budget
        {1, 8, 800, 12, 10, 400},                         // six needed of eight: 80 x 6 / 8
        {1, 2, 200, 14, 10, 400},                         // the count reached: nothing
        {0, 3, 300, 11, 10, 400},                         // still carrying the count: nothing
        {0, 4, 400, 7, 7, 430},                           // 3 short of the count: 40 x 3 / 4 back
        {0, 2, 200, 5, 5, 450},   {1, 3, 30, 8, 8, 447},  // (30 + 9) / 10 off
    };
    for (const Step& st : steps) {
        // The carried count must already be the one after the deal, because the function works out
        // the count before it from the amount bought or sold.
        Me().SetGoodsCount(54, st.carriedAfter);
        UpdateProcureProgress(54, st.buying, static_cast<uint32_t>(st.total), st.amount);
        EXPECT_EQ(w.workResult, st.progress) << st.buying << " " << st.amount;
        EXPECT_EQ(w.workBudget, st.budget) << st.buying << " " << st.amount;
    }
    // Another goods' deals never count.
    UpdateProcureProgress(55, 1, 1000, 5);
    EXPECT_EQ(w.workResult, 8);
    EXPECT_EQ(w.workBudget, 447);
}

TEST_F(Market, TakingABuyUpWorkCountsTheGoodsHeCarriesAtThisTownsPrice) {
    // The first offer chosen, then yes to the keeper's question.
    Answer({0, 0});
    auto scene = Open<CMarketScene>(184);
    auto* offers = reinterpret_cast<JobOfferRecord*>(Town(184).MarketOfferBytes());
    // All three slots are filled, so TakeCommission finds nothing to draw or move up and the first
    // row is this offer: ten units of goods 54 with a budget of 500.
    offers[0] = JobOfferRecord{0, 0, 54, 10, 500, 1000};
    offers[1] = JobOfferRecord{4, 0, 5, 700, 0, 1000};
    offers[2] = JobOfferRecord{5, 0, 3, 4, 0, 500};
    Me().SetGoodsCount(54, 4);
    const int price = Town(184).nGetGoodsPrice(54);
    // The four units he already carries count as bought here. Their price is taken off in tens of
    // gold, rounded up, in the same way as a purchase made during the work.
    const int budget = 500 - (price * 4 + 9) / 10;
    ASSERT_GT(budget, 0);
    scene->TakeCommission();
    EXPECT_TRUE(Said(2050));
    EXPECT_EQ(Me().GetWorkKind(), 0);
    EXPECT_EQ(Me().State().workResult, 4);
    EXPECT_EQ(Me().State().workBudget, budget);
    // What is left of the budget is paid out in advance. It is kept in tens of gold, hence the
    // factor of 10.
    EXPECT_EQ(GetProtagonistGold(), 20000 + budget * 10);
    EXPECT_EQ(offers[0].kind, 19);
    EXPECT_EQ(scene->GetLeaveFlag(), 1u);
}

TEST_F(Market, OfferCountsAreAtLeastOne) {
    // A base price of 1255 gives q = 3: 3 - 4 + 0 + 0 is below 2.
    EXPECT_EQ(BuyUpOfferCount(1255, 0, 5, 6000, 0), 1);
    // Cut to what he carries; a weight byte of 0 counts as 1.
    EXPECT_EQ(BuyUpOfferCount(50, 2, 10, 6000, 5), 60);
    // Differs from the call above only in the weight. A weight of 10 cuts the offer to 60, while a
    // weight of 0, taken as 1, leaves room for the full 103.
    EXPECT_EQ(BuyUpOfferCount(50, 2, 0, 6000, 5), 103);
    // A delivery of goods above 1000 still counts one.
    EXPECT_EQ(DeliveryOfferCount(250, 1255), 1);
    // Both delivery counts fit 1000 / price with a minimum of 1: 1000 / 50 = 20, while 1000 / 1255
    // gives 0 and is raised to 1.
    EXPECT_EQ(DeliveryOfferCount(250, 50), 20);
}

TEST_F(Market, AReportOfThreeOfFourPaysThreeQuartersAndLateHalfOfIt) {
    // The pay is 500 x 3 / 4 = 375. When late, it is halved and rounded down to 187. The third
    // call has a needed count of 0, where the full pay is given and no division may take place.
    EXPECT_EQ(CommissionPay(500, 3, 4, 0), 375);
    EXPECT_EQ(CommissionPay(500, 3, 4, 1), 187);
    EXPECT_EQ(CommissionPay(500, 1, 0, 0), 500);
    Answer({});
    JobOfferRecord offer{5, 0, 3, 4, 0, 500};
    Me().SetWorkFromRecord(offer, 184);
    Me().SetJobResult(3);
    const uint32_t counter = GetProtagonistCounter(4);
    auto scene = Open<CMarketScene>(184);
    scene->ReportCommission();
    EXPECT_TRUE(Said(2030));
    EXPECT_EQ(GetProtagonistCounter(4), counter + 1);
    EXPECT_EQ(GetProtagonistGold(), 20000 + 375);
    EXPECT_EQ(Me().GetWorkStatus(), 0);
}

TEST_F(Market, ADebtCoveredByOneItemStopsTheConfiscation) {
    Answer({});
    // Takes away every unique item the hero owns, so that only the two given below can be
    // confiscated.
    for (int id = 0; id < 600; ++id)
        if (GetItemById(id).IsUnique() && GetItemById(id).GetOwner() == facilitytest::kHero)
            GetItemById(id).ClearOwner();
    GiveItemToPerson(207, facilitytest::kHero, 1);
    GiveItemToPerson(208, facilitytest::kHero, 1);
    ASSERT_EQ(GetItemById(207).GetOwner(), facilitytest::kHero);
    // Half an item's value is what counts against a debt. The assertion makes sure that item 207
    // alone can cover the 1000.
    ASSERT_GE(GetItemById(207).GetValue() / 2, 1000);
    auto scene = Open<CMarketScene>(184);
    int debt = 1000;
    scene->ConfiscateItems(debt);
    EXPECT_EQ(debt, 0);
    EXPECT_TRUE(Said(2011));
    // One of the two was enough.
    const int left =
        (GetItemById(207).GetOwner() == facilitytest::kHero) + (GetItemById(208).GetOwner() == facilitytest::kHero);
    EXPECT_EQ(left, 1);
}

TEST_F(Market, ADebtIsWhatIsOwedLessTheGoldHeHad) {
    // Leaves him without items, so that gold and deposit alone have to settle the debt. Unique
    // items are freed of their owner, the others set to a count of 0.
    for (int id = 0; id < 600; ++id) {
        CItem& it = GetItemById(id);
        if (it.IsUnique() && it.GetOwner() == facilitytest::kHero) it.ClearOwner();
        else if (!it.IsUnique()) it.SetCount(0);
    }
    // Reporting and abandoning must settle the money alike. The budget of 300 stands for 3000 gold
    // owed: his 1000 gold goes first, and the remaining 2000 come out of the deposit, 5000 - 2000
    // = 3000.
    for (const bool report : {true, false}) {
        Answer({});
        JobOfferRecord offer{0, 0, 54, 10, 300, 1000};
        Me().SetWorkFromRecord(offer, 184);
        Me().SetJobResult(10);
        Me().SetGoodsCount(54, 10);
        SetProtagonistGold(1000);  // 3000 owed
        SetProtagonistDeposit(5000);
        auto scene = Open<CMarketScene>(184);
        if (report) scene->ReportCommission();
        else EXPECT_EQ(scene->bAbandonCommission(), 1);  // a debt went to collection
        EXPECT_EQ(GetProtagonistGold(), 0) << report;
        EXPECT_EQ(GetProtagonistDeposit(), 3000) << report;  // 2000 taken
        EXPECT_EQ(Me().GetWorkStatus(), 0) << report;
    }
}

TEST_F(Market, BeyondTheDepositTheCollectorBeatsHimDownToOneAndHeFallsIll) {
    Answer({});
    for (int id = 0; id < 600; ++id) {
        CItem& it = GetItemById(id);
        if (it.IsUnique() && it.GetOwner() == facilitytest::kHero) it.ClearOwner();
        else if (!it.IsUnique()) it.SetCount(0);
    }
    SetProtagonistDeposit(100);
    Me().SetHealth(50);
    Hero().SetIll(0);
    Hero().SetFame(50);
    Hero().SetNotoriety(10);
    auto scene = Open<CMarketScene>(184);
    // The 20000 gold from SetUp does not help him here. CollectDebt is given what is still owed
    // after the gold and turns to the deposit, so 100 against 5000 leaves a rest that nothing
    // covers.
    scene->CollectDebt(5000);
    EXPECT_EQ(GetProtagonistDeposit(), 0);
    EXPECT_EQ(Me().State().health, 1);
    EXPECT_TRUE(Hero().bIsIll());
    EXPECT_TRUE(Said(2017));
    // Notoriety rises by two, one more than in a collection that ends without a beating, as the
    // next test shows. The loss of five fame is the same in both.
    EXPECT_EQ(Hero().GetNotoriety(), 12);
    EXPECT_EQ(Hero().GetFame(), 45);
}

TEST_F(Market, EveryDebtCollectionCostsNotorietyAndFame) {
    Answer({});
    Hero().SetFame(50);
    Hero().SetNotoriety(10);
    auto scene = Open<CMarketScene>(184);
    // Even a debt of 0 has its price: being collected from costs one notoriety and five fame
    // before any amount matters.
    scene->CollectDebt(0);
    EXPECT_EQ(Hero().GetNotoriety(), 11);
    EXPECT_EQ(Hero().GetFame(), 45);
}

// ------------------------------------------------------------ trading house

TEST_F(Market, TheTradingHouseOf244IsKeptBy1088) {
    Answer({});
    auto scene = Open<CTradingHouseScene>(244);
    EXPECT_EQ(scene->GetKeeper(), 1088);
    EXPECT_EQ(scene->GetPersonButton(0)->person, 1088u);
    // The keepers checked here fit town id + 844: 242 gives 1086, 244 gives 1088 and 245 gives
    // 1089.
    EXPECT_EQ(CTradingHouseScene::KeeperOfTown(242), 1086);
    EXPECT_EQ(CTradingHouseScene::KeeperOfTown(245), 1089);
}

TEST_F(Market, ASaleAtTheTradingHouseLowersThePercentageBySixAtOnce) {
    Answer({});
    Town(244).SetGoodsPricePercent(67, 120);
    Me().SetGoodsCount(67, 5);
    auto scene = Open<CTradingHouseScene>(244);
    scene->CompleteSale(67, 1, 100);
    // The drop of six, 120 - 6 = 114, is there right after the sale. The drift for the balance
    // then comes on top of it when ApplyTradePressure runs.
    EXPECT_EQ(Town(244).GetGoodsPricePercent(67), 114);
    scene->ApplyTradePressure();
    EXPECT_EQ(Town(244).GetGoodsPricePercent(67), 113);  // 114 x 1000 / 1001
}

TEST_F(Market, TheTradingHousesSurveyDoesNotAdvanceASurveyButItsBuyCommandDoes) {
    Answer({});
    const int region = Town(244).GetRegion();
    JobOfferRecord offer{5, 0, static_cast<uint16_t>(region), 4, 0, 500};
    Me().SetWorkFromRecord(offer, 184);
    // A counter of 0 marks the town as not yet surveyed. It is set again before each command
    // below, so a result that stays at 0 cannot be blamed on a mark left by the command before.
    Town(244).SetSurveyCounter(0);
    auto scene = Open<CTradingHouseScene>(244);
    scene->SurveyPrices();
    EXPECT_EQ(Me().State().workResult, 0);
    Town(244).SetSurveyCounter(0);
    SetProtagonistGold(0);  // the buy command stops after its survey
    scene->BuyGoods();
    EXPECT_EQ(Me().State().workResult, 0) << "no gold: refused before the survey";
    SetProtagonistGold(20000);
    Town(244).SetSurveyCounter(0);
    scene->BuyGoods();
    EXPECT_EQ(Me().State().workResult, 1);
    EXPECT_EQ(Town(244).GetCounter16(), 6);
}

// Whole visits captured on the way (fixed seeds and mini-game scores).
class MarketVisit : public Market {
protected:
    // Runs after the SetUp of Market and overrides its gold. The scripted answers pick rows by
    // position, so they fit only the offers and outcomes that this seed and this score produce.
    void SetUp() override {
        Market::SetUp();
        Hero().SetSkillLevel(11, 2);
        SetProtagonistGold(50000);
        SetFixedMiniGameScore(50);
        SetRandomSeed(11);
    }
    // Runs a whole visit through the navigator instead of calling single commands. The answers
    // must be queued with Tour beforehand, as control returns only when the scene has ended.
    static void Visit(int town, uint32_t facility) {
        StandIn(town);
        g_Navigator.GoToFacility(facility);
        g_Navigator.AdvanceKind();
        g_Navigator.RunScene(RUN_NORMAL);
    }
};

TEST_F(MarketVisit, TheMarketSurveysSellsByHaggleAndHandsOutAWork) {
    // Goods 54 are marked as seen and given a supply, so that the buy command has something to
    // list and its first row can be chosen.
    GetProtagonistTable().SetGoodsSeen(54, 1);
    Town(184).SetGoodsSupply(54, 100);
    // The survey with its card closed; the buy command: the first goods,
    // decided, three of them, haggled and accepted, then the list closed;
    // the work: the first offer taken.
    Tour("market", {0, kTourClose, 2, 0, kGoodsDecideCommand, 3, 0, 0, kTourClose, 1, 0, 1});
    Visit(184, 18);
    EXPECT_TRUE(Said(2037));
    EXPECT_TRUE(Said(2125));
    EXPECT_TRUE(Said(2148));
    EXPECT_TRUE(Said(2075));
    EXPECT_EQ(GetProtagonistTable().GetGoodsCount(54), 3);
    EXPECT_TRUE(Said(2045));
}

TEST_F(MarketVisit, AReportedWorkIsPaid) {
    JobOfferRecord offer{5, 0, 3, 4, 0, 500};
    GetProtagonistTable().SetWorkFromRecord(offer, 184);
    // Four of four towns are done, so the arrival offers the report and the work can be settled in
    // full.
    GetProtagonistTable().SetJobResult(4);
    // Yes to the report, then the menu is left.
    Tour("market_report", {1});
    Visit(184, 18);
    EXPECT_TRUE(Said(2018));
    EXPECT_TRUE(Said(2033));
    EXPECT_TRUE(Said(2034));
    EXPECT_EQ(GetProtagonistTable().GetWorkStatus(), 0);
}

TEST_F(MarketVisit, TheTradingHouseOf244GreetsAndSurveys) {
    Tour("trading_house", {0, kTourClose});
    Visit(244, 21);
    EXPECT_TRUE(Said(2211));
    EXPECT_TRUE(Said(2284));
}

TEST_F(MarketVisit, TheForeignGoodsHouseListsItsWaresAndAppraises) {
    GetProtagonistTable().State().items[0] = 56;  // an unappraised western mirror
    GetPersonOrTownspersonById(1010).SetIntimacy(50);
    // The wares' list closed; the own items' list closed; the appraisal:
    // yes, the first row decided.
    Tour("foreign_goods", {1, kTourClose, 3, kTourClose, 4, 1, 0, kItemDecideCommand, kTourClose});
    Visit(215, 15);
    EXPECT_TRUE(Said(9300));
    EXPECT_TRUE(Said(9302));
    EXPECT_TRUE(Said(9321));
}

}  // namespace
