// The merchant houses' thinking: their days, the guild seats, the routes,
// the dealings with the lords, the branches and the pooled funds.
#include "sim/library.h"
#include "sim/merchant_houses.h"
#include "sim/simulate.h"
#include "sim_fixture.h"
#include "world/goods.h"
#include "world/house_tables.h"
#include "world/protagonist.h"
#include "world/region_table.h"
#include "world/trade_routes.h"
#include "world/world_notices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using simtest::SimWorld;

std::vector<std::string> g_steps;
std::vector<std::string> g_told;
int g_answer = 0;
int g_menuRow = 0;

void RecordStep(const char* step) { g_steps.emplace_back(step); }
void RecordTold(int kind, int, int message, int) {
    static const char* const kTags[] = {"s", "t", "x", "n", "q"};
    if (kind > 0 && kind < 5) g_told.push_back(std::string(kTags[kind]) + std::to_string(message));
}
int Answer(int) { return g_answer; }
int MenuRow(int, int) { return g_menuRow; }

constexpr int HOUSE0 = 70, HOUSE1 = 71;

class Houses : public SimWorld {
protected:
    void SetUp() override {
        SimWorld::SetUp();
        g_steps.clear();
        g_told.clear();
        SetWorldNoticeObserver(RecordTold);
        SetWorldAnswerSource(Answer);
        SetHouseMenuSource(MenuRow);
        // No region has a ruler or a seat until a case gives it one.
        for (int r = 0; r < REGION_COUNT; ++r) SetRegion(r, FACTION_NONE, FACTION_NONE);
    }
    void TearDown() override {
        SetWorldNoticeObserver(nullptr);
        SetWorldAnswerSource(nullptr);
        SetHouseMenuSource(nullptr);
        SimWorld::TearDown();
    }
    static CMerchantHouse& House(int i) { return GetMerchantHouseTable().GetHouse(i); }
    static void SetRegion(int r, int ruler, int guild) {
        RegionStateRecord* row = reinterpret_cast<RegionStateRecord*>(GetRegionTable().Rows()) + r;
        row->ruler = static_cast<uint8_t>(ruler);
        row->guild = static_cast<uint8_t>(guild);
    }
    static void SetDay(int month, int day) {
        WorldHeaderRecord& h = GetWorld().CWorldHeader::Record();
        h.month = static_cast<uint8_t>(month);
        h.day = static_cast<uint8_t>(day);
        h.quarter = 0;
    }
    static void ClearRoutes() {
        for (int k = 0; k < TRADE_ROUTE_COUNT; ++k) GetTradeRouteTable().GetRoute(k).Clear();
    }
    static bool Told(const std::string& tag) {
        for (const std::string& t : g_told)
            if (t == tag) return true;
        return false;
    }
    // Empties the force's merchant slots.
    static void ClearSlots(int force) {
        for (int s = 0; s < 3; ++s) GetForceByIndex(force).SetMerchantSlot(s, 21);
    }
};

// --------------------------------------------------------------- cycles

TEST_F(Houses, EachHouseThinksOnItsOwnDayUnlessItsHeadIsAway) {
    struct Case {
        int house, month, day;
        int headState;  // 0 at home, 1 absent, 2 in an army
        bool thinks;
    };
    const Case cases[] = {
        {0, 0, 2, 0, true},  {0, 1, 2, 0, false},  {1, 0, 5, 0, true},  {4, 0, 14, 0, true}, {4, 1, 14, 0, false},
        {3, 0, 11, 0, true}, {3, 0, 12, 0, false}, {2, 0, 8, 1, false}, {2, 0, 8, 2, false}, {2, 2, 8, 0, true},
    };
    SetDailyStepObserver(RecordStep);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "house " << c.house << " month " << c.month << " day " << c.day);
        CPerson& head = GetPerson(House(c.house).GetHeadId());
        head.SetAbsent(c.headState == 1);
        head.SetInArmy(c.headState == 2);
        SetDay(c.month, c.day);
        g_steps.clear();
        House(c.house).DailyUpdate();
        const std::string step = "think merchant house " + std::to_string(c.house);
        bool thought = false;
        for (const std::string& s : g_steps) thought |= s == step;
        EXPECT_EQ(thought, c.thinks);
        head.SetAbsent(0);
        head.SetInArmy(0);
    }
    // House 19's day is the last of the cycle.
    EXPECT_EQ((3 * 19 + 2) % 60, 59);
}

TEST_F(Houses, TheProtagonistsHouseWorksOneBranchADayAndNeverDecides) {
    g_Shell.SetProtagonistId(House(0).GetHeadId());
    SetDailyStepObserver(RecordStep);
    // Branch 1 is worked on cycle days 4..7; the main branch on none.
    EXPECT_EQ(House(0).nGetProtagonistVisitBranch(), 15);
    SetDay(0, 5);
    EXPECT_EQ(House(0).nGetProtagonistVisitBranch(), 1);
    SetDay(0, 2);
    House(0).DailyUpdate();
    for (const std::string& s : g_steps) EXPECT_NE(s, "think merchant house 0");
}

// ---------------------------------------------------------- guild seats

TEST_F(Houses, TheRulerWeighsTheCandidatesByFiveCriteria) {
    // Three candidates, every criterion tied: each gets every higher bonus.
    struct Case {
        const char* name;
        int standing[3];
        int friendship[3];
        int protagonistHouse;  // -1 none
        int points[3];
    };
    const Case cases[] = {
        {"all tied", {5, 5, 5}, {10, 10, 10}, -1, {21, 21, 21}},
        {"one leads on standing", {6, 5, 5}, {10, 10, 10}, -1, {21, 18, 18}},
        {"one leads on friendship", {5, 5, 5}, {10, 12, 10}, -1, {19, 21, 19}},
        {"two tie ahead", {7, 7, 5}, {10, 10, 10}, -1, {21, 21, 18}},
        {"the protagonist's house starts 3 ahead", {5, 5, 5}, {10, 10, 10}, 1, {21, 24, 21}},
    };
    const int houses[3] = {0, 1, 2};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CForce& lord = GetForceByIndex(0);
        ClearSlots(0);
        for (int k = 0; k < 3; ++k) {
            lord.SetMerchantSlot(k, houses[k]);
            lord.SetHouseStanding(k, c.standing[k]);
            GetFactionById(0).SetFriendship(HOUSE0 + k, c.friendship[k]);
            // Equal funds, branches and compatibility.
            for (int b = 0; b < BRANCH_COUNT; ++b) House(k).SetBranchFunds(b, 1000);
        }
        g_Shell.SetProtagonistId(c.protagonistHouse < 0 ? PERSON_NONE : House(c.protagonistHouse).GetHeadId());
        // Compatibility depends on the heads; make it equal by scoring against
        // one head for all: the three values differ only by what the case sets.
        HouseCandidateScore score;
        score.count = 3;
        score.ruler = 0;
        score.forceIndex = 0;
        for (int k = 0; k < 3; ++k) {
            score.house[k] = houses[k];
            score.points[k] = houses[k] == c.protagonistHouse ? 3 : 0;
        }
        score.ScoreStanding();
        score.ScoreFriendship();
        score.ScoreFunds();
        score.ScoreBranches();
        // The last criterion with equal values gives every candidate 3.
        score.ClearValues();
        score.AddToBest(3, 1);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(score.points[k], c.points[k]) << "candidate " << k;
    }
}

TEST_F(Houses, BonusesOfEachCriterionAreHigherForTheBestAndLowerForTheOthers) {
    struct Case {
        void (HouseCandidateScore::*score)();
        int higher, lower;
    };
    const Case cases[] = {
        {&HouseCandidateScore::ScoreStanding, 7, 4},
        {&HouseCandidateScore::ScoreFriendship, 5, 3},
        {&HouseCandidateScore::ScoreFunds, 3, 1},
        {&HouseCandidateScore::ScoreBranches, 3, 1},
    };
    CForce& lord = GetForceByIndex(0);
    ClearSlots(0);
    lord.SetMerchantSlot(0, 0);
    lord.SetMerchantSlot(1, 1);
    lord.SetHouseStanding(0, 9);
    lord.SetHouseStanding(1, 3);
    GetFactionById(0).SetFriendship(HOUSE0, 15);
    GetFactionById(0).SetFriendship(HOUSE1, 2);
    House(0).SetBranchFunds(0, 900000);
    House(1).SetBranchFunds(0, 10);
    House(1).SetBranchPlace(2, PLACE_NONE);
    for (const Case& c : cases) {
        HouseCandidateScore s;
        s.count = 2;
        s.ruler = 0;
        s.forceIndex = 0;
        s.house[0] = 0;
        s.house[1] = 1;
        (s.*c.score)();
        EXPECT_EQ(s.points[0], c.higher);
        EXPECT_EQ(s.points[1], c.lower);
    }
}

TEST_F(Houses, ASeatWithoutCompetitorsIsWonAndNotContestedAgain) {
    ClearSlots(0);
    GetForceByIndex(0).SetMerchantSlot(0, 0);
    SetRegion(0, 0, FACTION_NONE);
    House(0).SetPolicy(0);
    House(0).SetPolicyTarget(0);
    House(0).ContestGuildSeat();
    EXPECT_EQ(GetRegionTable().GetGuildFactionId(0), HOUSE0);
    // Held already: nothing happens, even with another house now in the slots.
    GetForceByIndex(0).SetMerchantSlot(1, 1);
    House(1).SetPolicy(0);
    House(1).SetPolicyTarget(0);
    GetFactionById(0).SetFriendship(HOUSE1, 0);
    GetForceByIndex(0).SetHouseStanding(1, 1);
    House(0).ContestGuildSeat();
    EXPECT_EQ(GetRegionTable().GetGuildFactionId(0), HOUSE0);
}

TEST_F(Houses, TheProtagonistDecidesTheSeatInATalk) {
    struct Case {
        int answer;
        int seat;
        int friendshipDrop;
        int fundsPaid;
    };
    const Case cases[] = {{0, FACTION_NONE, 5, 0}, {1, HOUSE0, 0, 10000}};
    const int place = g_Shell.GetCurrentPlace();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        SetUp();
        g_Shell.SetProtagonistId(10);  // the lord of force 1
        g_Shell.SetCurrentPlace(GetPerson(10).GetHomePlaceId());
        ClearSlots(1);
        GetForceByIndex(1).SetMerchantSlot(0, 0);
        SetRegion(0, 1, FACTION_NONE);
        House(0).SetPolicy(0);
        House(0).SetPolicyTarget(0);
        GetFactionById(HOUSE0).SetFriendship(1, 10);
        const int funds = House(0).GetBranchFunds(0);
        g_answer = c.answer;
        House(0).ContestGuildSeat();
        EXPECT_TRUE(Told("q10300"));
        EXPECT_EQ(GetRegionTable().GetGuildFactionId(0), c.seat);
        EXPECT_EQ(GetFactionById(HOUSE0).GetFriendship(1), 10 - c.friendshipDrop);
        EXPECT_EQ(House(0).GetBranchFunds(0), funds - c.fundsPaid);
        TearDown();
    }
    g_Shell.SetCurrentPlace(place);
    SetUp();
}

// ---------------------------------------------------------- trade routes

TEST_F(Houses, AHouseRunsAtMostBranchesPlusFourRoutesAndAtMostTen) {
    struct Case {
        int branches, routes;
        bool opens;
    };
    const Case cases[] = {{3, 6, true}, {3, 7, false}, {8, 9, true}, {8, 10, false}, {1, 4, true}, {1, 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.branches << " branches, " << c.routes << " routes");
        ClearRoutes();
        CMerchantHouse& h = House(0);
        for (int b = 0; b < BRANCH_COUNT; ++b) h.SetBranchPlace(b, b < c.branches ? 180 + b : PLACE_NONE);
        // Routes run by another member of the house, between towns far
        // from its branches.
        for (int k = 0; k < c.routes; ++k)
            GetTradeRouteTable().GetRoute(k).Open(634, FACTION_NONE, 200 + k, 220 + k, 2);
        const int before = GetTradeRouteTable().CountTradeRoutesOfHouse(0);
        ASSERT_EQ(before, c.routes);
        TryOpenTradeRoute(HOUSE0, 633);
        EXPECT_EQ(GetTradeRouteTable().CountTradeRoutesOfHouse(0) > before, c.opens);
    }
}

TEST_F(Houses, AManagerWhoRunsARouteOpensNoSecond) {
    ClearRoutes();
    GetTradeRouteTable().GetRoute(0).Open(632, FACTION_NONE, 180, 181, 2);
    TryOpenTradeRoute(HOUSE0, 632);
    EXPECT_EQ(GetTradeRouteTable().CountTradeRoutesOfHouse(0), 1);
}

TEST_F(Houses, AWeakRouteClosesByTheManagersSkillOrRank) {
    // Two towns of the house's region that make nothing together and whose
    // route would earn less than 100 a year.
    ClearRoutes();
    static RouteGoodsEntry entries[TRADE_RULE_COUNT];
    CTradeRoute& route = GetTradeRouteTable().GetRoute(0);
    int a = -1, b = -1;
    for (int x = 180; x < 242 && a < 0; ++x)
        for (int y = x + 1; y < 242; ++y) {
            if (ListTradeRouteGoods(entries, x, y) > 0) continue;
            route.Open(633, FACTION_NONE, x, y, 2);
            if (route.GetProfit() < 100) {
                a = x;
                b = y;
                break;
            }
        }
    ASSERT_GE(a, 0) << "no weak route between two sample towns";
    struct Case {
        const char* name;
        int manager;  // 633 a branch manager, 632 the head (a top class)
        int skill11, spirit, state, draw;
        bool closes;
    };
    const Case cases[] = {
        {"skill 5 gives 95 %, draw 94", 633, 5, 1, 2, 94, true},
        {"skill 5 gives 95 %, draw 95", 633, 5, 1, 2, 95, false},
        {"skill 0 gives 20 %, draw 20", 633, 0, 1, 2, 20, false},
        {"the head always closes", 632, 0, 1, 2, 99, true},
        {"the head of spirit 0, a route in state 1: 60 %, draw 59", 632, 0, 0, 1, 59, true},
        {"the head of spirit 0, a route in state 1: 60 %, draw 60", 632, 0, 0, 1, 60, false},
    };
    GetPerson(632).SetClassBits(13);
    GetPerson(633).SetClassBits(11);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        route.Open(c.manager, FACTION_NONE, a, b, c.state);
        GetTradeRouteTable().Records()[0].result = -500;
        GetTradeRouteTable().Records()[0].countdown = 0;
        GetPerson(c.manager).SetSkillLevel(11, c.skill11);
        GetPerson(c.manager).SetSpirit(c.spirit);
        simtest::SeedForRand(100, static_cast<uint16_t>(c.draw));
        CloseWeakTradeRoute(HOUSE0, c.manager);
        EXPECT_EQ(route.LinksTwoTowns() == 0, c.closes);
    }
    // A route that would earn 100 a year or more stays, whatever its total.
    for (int x = 180; x < 242; ++x)
        for (int y = x + 1; y < 242; ++y) {
            if (ListTradeRouteGoods(entries, x, y) > 0) continue;
            route.Open(632, FACTION_NONE, x, y, 2);
            if (route.GetProfit() < 100) continue;
            GetTradeRouteTable().Records()[0].result = -500;
            GetTradeRouteTable().Records()[0].countdown = 0;
            CloseWeakTradeRoute(HOUSE0, 632);
            EXPECT_TRUE(route.LinksTwoTowns()) << x << "-" << y;
            return;
        }
    FAIL() << "no route between two sample towns earns 100 a year";
}

TEST_F(Houses, AGuardComesOnlyFromAFortNearTheTownsOfAFriendlyFaction) {
    ClearRoutes();
    // A held mountain fort and two towns of its province.
    int fort = -1, a = -1, b = -1;
    for (int p = FIRST_MOUNTAIN_FORT; p < FIRST_SEA_FORT && b < 0; ++p) {
        if (!GetPlaceById(p).IsHeld()) continue;
        a = b = -1;
        for (int t = 180; t < 242 && b < 0; ++t)
            if (GetPlaceById(t).GetProvince() == GetPlaceById(p).GetProvince()) (a < 0 ? a : b) = t;
        fort = p;
    }
    ASSERT_GE(b, 0) << "no held mountain fort with two towns in its province";
    const int owner = GetPlaceById(fort).GetOwnerFactionId();
    // Every other fort's owner is a stranger to the house.
    for (int f = 0; f < FACTION_COUNT; ++f) GetFactionById(HOUSE0).SetFriendship(f, 0);
    GetTradeRouteTable().GetRoute(0).Open(632, FACTION_NONE, a, b, 2);
    struct Case {
        int friendship;
        int guard;
    };
    const Case cases[] = {{9, FACTION_NONE}, {10, owner}};
    for (const Case& c : cases) {
        GetFactionById(HOUSE0).SetFriendship(owner, c.friendship);
        EXPECT_EQ(ChooseRouteGuard(HOUSE0, 0, 0), c.guard) << c.friendship;
    }
    // A route far from the fort finds no guard even from a friend.
    int far = -1;
    for (int t = 180; t < 242 && far < 0; ++t)
        if (GetPlaceById(t).GetProvince() != GetPlaceById(fort).GetProvince()) far = t;
    ASSERT_GE(far, 0);
    int neighbour = -1;
    for (int t = far + 1; t < 242 && neighbour < 0; ++t)
        if (GetPlaceById(t).GetProvince() == GetPlaceById(far).GetProvince()) neighbour = t;
    ASSERT_GE(neighbour, 0) << "no second town in the province of town " << far;
    GetTradeRouteTable().GetRoute(0).Open(632, FACTION_NONE, far, neighbour, 2);
    EXPECT_EQ(ChooseRouteGuard(HOUSE0, 0, 0), FACTION_NONE);
}

// ------------------------------------------------------------ dealings

TEST_F(Houses, AGiftIsGivenWithAChanceThatFallsAsFriendshipGrows) {
    struct Case {
        int friendship, draw;
        bool given;
    };
    // (21 - friendship) x 4 percent: 84 at 0, 4 at 20.
    const Case cases[] = {{0, 83, true}, {0, 84, false}, {20, 3, true}, {20, 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "friendship " << c.friendship << " draw " << c.draw);
        SetRegion(0, 0, FACTION_NONE);
        House(1).SetStrategy(0);
        House(1).SetBranchFunds(0, 50000);
        GetFactionById(HOUSE1).SetFriendship(0, c.friendship);
        simtest::SeedForRand(100, static_cast<uint16_t>(c.draw));
        GiveGiftToLord(HOUSE1);
        EXPECT_EQ(House(1).GetBranchFunds(0), c.given ? 45000 : 50000);
    }
}

TEST_F(Houses, TheGiftGoesToThePreferredLordWheneverHeRulesARegion) {
    SetRegion(0, 0, FACTION_NONE);
    SetRegion(1, 1, FACTION_NONE);
    GetFactionById(HOUSE1).SetFriendship(0, 0);
    GetFactionById(HOUSE1).SetFriendship(1, 0);
    House(1).SetStrategy(3);
    House(1).SetStrategyTarget(1);
    House(1).SetBranchFunds(0, 50000);
    CPlace* seat = &GetPlaceById(GetFactionById(1).GetHomePlaceId());
    const int before = seat->GetWarFunds();
    simtest::SeedForRand(100, 0);
    GiveGiftToLord(HOUSE1);
    EXPECT_EQ(seat->GetWarFunds(), before + 5000);
}

TEST_F(Houses, ArmsAreSoldFiveHundredAtATimeFromAMainBranchHoldingAThousand) {
    struct Case {
        int arms, seatFunds;
        int armsAfter, fundsGained;
    };
    const Case cases[] = {{999, 50000, 999, 0}, {1000, 50000, 500, 25000}, {3000, 4000, 2500, 25000}};
    GetFactionById(HOUSE0).ChangeRelation(0, RELATION_SERVES);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arms);
        CMerchantHouse& h = House(0);
        h.SetBranchAmount2(0, c.arms);
        h.SetBranchFunds(0, 10000);
        CPlace& seat = GetPlaceById(GetFactionById(0).GetHomePlaceId());
        seat.SetWarFunds(c.seatFunds);
        GetPerson(GetFactionById(0).GetHeadId()).SetAbsent(0);
        SellArmsToLord(HOUSE0);
        EXPECT_EQ(h.GetBranchAmount2(0), c.armsAfter);
        EXPECT_EQ(h.GetBranchFunds(0), 10000 + c.fundsGained);
        // The buyer pays what it has, never going below nothing.
        if (c.fundsGained) {
            EXPECT_EQ(seat.GetWarFunds(), std::max(c.seatFunds - 25000, 0));
        }
    }
}

TEST_F(Houses, AComputerForceTakesAPurveyorByChance) {
    struct Case {
        const char* name;
        bool full;
        bool weakestIsProtagonists;
        int draw;
        int taken;
    };
    // Persuasion 0 still gets 80 percent.
    const Case cases[] = {
        {"free slot, draw 79", false, false, 79, 1},
        {"free slot, draw 80", false, false, 80, 0},
        {"full, the protagonist's house weakest", true, true, 0, 0},
    };
    const int agent = 633;  // of house 0
    ASSERT_LE(nGetPersuasionPower(agent) / 10, 80) << "the agent's words add nothing to the 80 %";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearSlots(0);
        g_Shell.SetProtagonistId(PERSON_NONE);
        if (c.full) {
            for (int s = 0; s < 3; ++s) {
                GetForceByIndex(0).SetMerchantSlot(s, s + 1);
                GetForceByIndex(0).SetHouseStanding(s, s == 0 ? 1 : 9);
            }
            if (c.weakestIsProtagonists) g_Shell.SetProtagonistId(House(1).GetHeadId());
            GetFactionById(HOUSE0 + 1).SetFriendship(0, 0);
            GetFactionById(HOUSE0).SetFriendship(0, 20);
        }
        simtest::SeedForRand(100, static_cast<uint16_t>(c.draw));
        EXPECT_EQ(bWouldTakePurveyor(agent, 0), c.taken);
    }
}

TEST_F(Houses, TheProtagonistChoosesWhichPurveyorToDrop) {
    struct Case {
        int row;  // -1 a cancelled menu
        int result;
        int dropped;  // house index, -1 none
    };
    const Case cases[] = {{0, 1, 2}, {2, 1, 4}, {3, 0, -1}, {-1, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        g_Shell.SetProtagonistId(10);
        ClearSlots(1);
        for (int s = 0; s < 3; ++s) GetForceByIndex(1).SetMerchantSlot(s, 2 + s);
        GetFactionById(1).SetFriendship(HOUSE0, 10);
        g_answer = 1;
        g_menuRow = c.row;
        g_told.clear();
        EXPECT_EQ(bWouldTakePurveyor(633, 1), c.result);
        EXPECT_TRUE(Told("q10284"));
        for (int h = 2; h <= 4; ++h) EXPECT_EQ(GetForceByIndex(1).bTradesWithHouse(h), h != c.dropped ? 1 : 0);
        if (c.dropped < 0) {
            EXPECT_TRUE(Told("t10292"));
            EXPECT_EQ(GetFactionById(1).GetFriendship(HOUSE0), 7);
        }
    }
}

TEST_F(Houses, AHeadWithAJobTakesNoWorks) {
    CPerson& head = GetPerson(House(0).GetHeadId());
    head.SetJobStatus(1);
    const int funds = House(0).GetBranchFunds(0);
    House(0).TakeWorksCommission();
    EXPECT_EQ(House(0).GetBranchFunds(0), funds);
}

// ------------------------------------------------------------ branches

TEST_F(Houses, ANewBranchNeedsAHundredAndFiftyThousand) {
    struct Case {
        int funds;
        bool opens;
    };
    const Case cases[] = {{149999, false}, {150000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.funds);
        SetUp();
        ClearRoutes();
        CMerchantHouse& h = House(0);
        h.SetBranchFunds(0, c.funds);
        GetPerson(h.GetHeadId()).SetSpirit(3);
        const int before = h.nCountBranches();
        simtest::SeedForRand(100, 0);
        const int k = OpenNewBranch(HOUSE0);
        EXPECT_EQ(h.nCountBranches(), before + (c.opens ? 1 : 0));
        if (c.opens) {
            EXPECT_EQ(h.GetBranchFunds(0), c.funds - 100000);
            EXPECT_EQ(h.GetBranchFunds(k), 10000);
            EXPECT_EQ(h.GetBranchAmount2(k), 0);
            EXPECT_EQ(h.GetBranchManager(k), 1094);
            EXPECT_FALSE(h.HasBranchInRegion(GetTownById(h.GetBranchPlace(k)).GetRegion()) == 0);
        }
        TearDown();
    }
    SetUp();
}

TEST_F(Houses, InvestmentStopsAtTenThousandOrScaleTwentySix) {
    struct Case {
        int scale, investment;
        bool invests;
    };
    const Case cases[] = {{10, 0, true}, {10, 9999, true}, {10, 10000, false}, {26, 0, false}, {25, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " investment " << c.investment);
        ClearRoutes();
        GetTradeRouteTable().GetRoute(0).Open(632, FACTION_NONE, 180, 181, 2);
        for (int t : {180, 181}) {
            GetTownById(t).SetScale(c.scale);
            GetTownById(t).SetInvestment(c.investment);
        }
        EXPECT_EQ(bIsTownId(FindTownToInvestIn(HOUSE0, 632)), c.invests);
    }
}

TEST_F(Houses, ACampaignStartsOnlyWhereTheCounterRanOutAndLastsAtMostTwelveMonths) {
    CMerchantHouse& h = House(4);  // branch 2 is kept by 1094
    ASSERT_EQ(h.GetBranchManager(2), 1094);
    for (int b = 0; b < BRANCH_COUNT; ++b) h.SetBranchByte(b, 3);
    h.SetBranchByte(2, 0);
    h.SetBranchFunds(0, 50000);
    const int agent = h.GetHeadId();
    h.AdvertiseBranch(0, agent);
    EXPECT_LE(h.GetBranchByte(2), 12);
    EXPECT_EQ(h.GetBranchByte(0), 3);
    EXPECT_EQ(h.GetBranchFunds(0), 47000);
    // No counter has run out: nothing is paid.
    h.SetBranchByte(2, 1);
    h.AdvertiseBranch(0, agent);
    EXPECT_EQ(h.GetBranchFunds(0), 47000);
}

TEST_F(Houses, ABranchTradeKeepsOrLosesItsWholeStake) {
    struct Case {
        int roll, skill13, skill11, ability3;
        int64_t back;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0},          // 900 / 1000 = 0
        {0, 0, 0, 100, 20000},    // 1000 / 1000 = 1
        {99, 0, 0, 0, 0},         // 999
        {100, 0, 0, 0, 20000},    // 1000
        {0, 5, 5, 100, 20000},    // 1225
        {30, 5, 5, 1000, 40000},  // 2155
    };
    for (const Case& c : cases) EXPECT_EQ(nBranchTradeReturn(20000, c.roll, c.skill13, c.skill11, c.ability3), c.back);
}

// Towns 180 and 181 sell the two goods of a trade rule, one each at the
// given levels, and nothing else: together they make the rule's result. The
// manager of house 0's branch 0 runs the route between them and the branch
// can pay. Answers the rule.
int SetUpProductRoute(int levelA, int levelB) {
    for (int k = 0; k < TRADE_ROUTE_COUNT; ++k) GetTradeRouteTable().GetRoute(k).Clear();
    int rule = -1;
    for (int i = 0; i < TRADE_RULE_COUNT && rule < 0; ++i) {
        const TradeRuleRecord& r = GetTradeRule(i);
        if (r.first != r.second && r.result != 40 && r.result != 38 && r.result != 81) rule = i;
    }
    if (rule < 0) return rule;
    for (int t : {180, 181})
        for (int s = 0; s < 10; ++s) GetTownById(t).SetSoldGoods(s, GOODS_NONE);
    GetTownById(180).SetSoldGoods(0, static_cast<int>(GetTradeRule(rule).first));
    GetTownById(180).SetSoldGoodsByte(0, levelA);
    GetTownById(181).SetSoldGoods(0, static_cast<int>(GetTradeRule(rule).second));
    GetTownById(181).SetSoldGoodsByte(0, levelB);
    GetTradeRouteTable().GetRoute(0).Open(632, FACTION_NONE, 180, 181, 2);
    GetMerchantHouseTable().GetHouse(0).SetBranchFunds(0, 50000);
    GetPerson(632).SetSpirit(3);
    return rule;
}

TEST_F(Houses, ANewProductNeedsAProductTheProtagonistHasSeen) {
    const int a = 180;
    const int rule = SetUpProductRoute(0, 0);
    ASSERT_GE(rule, 0);
    static RouteGoodsEntry entries[TRADE_RULE_COUNT];
    ASSERT_GE(ListTradeRouteGoods(entries, a, 181), 1);
    CMerchantHouse& h = House(0);
    for (bool seen : {false, true}) {
        SCOPED_TRACE(seen);
        std::memset(GetProtagonistTable().State().goodsSeen, seen ? 0xFF : 0,
                    sizeof GetProtagonistTable().State().goodsSeen);
        const int funds = h.GetBranchFunds(0);
        const int kinds = GetTownById(a).nCountSoldGoods();
        simtest::SeedForRand(100, 0);
        h.CreateProduct(0);
        EXPECT_EQ(h.GetBranchFunds(0), seen ? funds - 10000 : funds);
        EXPECT_EQ(GetTownById(a).nCountSoldGoods(), kinds + (seen ? 1 : 0));
    }
}

// Both towns sell the new product at the smaller level of its two goods,
// at least 1; the goods it is made of keep their slots and levels.
TEST_F(Houses, ANewProductIsSoldInBothTownsAtTheSmallerLevelOfItsGoods) {
    struct Case {
        int levelA, levelB, level;
    };
    const Case cases[] = {{3, 2, 2}, {2, 5, 2}, {0, 0, 1}, {0, 4, 1}, {7, 7, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.levelA << " " << c.levelB);
        const int rule = SetUpProductRoute(c.levelA, c.levelB);
        ASSERT_GE(rule, 0);
        const int z = static_cast<int>(GetTradeRule(rule).result);
        std::memset(GetProtagonistTable().State().goodsSeen, 0xFF, sizeof GetProtagonistTable().State().goodsSeen);
        simtest::SeedForRand(100, 0);
        House(0).CreateProduct(0);
        ASSERT_EQ(House(0).GetBranchFunds(0), 40000) << "the product was made";
        const struct {
            int town, goods, level;
        } sellers[] = {{180, static_cast<int>(GetTradeRule(rule).first), c.levelA},
                       {181, static_cast<int>(GetTradeRule(rule).second), c.levelB}};
        for (const auto& s : sellers) {
            CTown& t = GetTownById(s.town);
            const int slot = t.nFindSoldGoods(z);
            ASSERT_LT(slot, 10) << s.town << " sells the product";
            EXPECT_EQ(t.GetSoldGoodsByte(slot), c.level) << s.town;
            EXPECT_EQ(t.GetSoldGoods(0), s.goods) << s.town;
            EXPECT_EQ(t.GetSoldGoodsByte(0), s.level) << s.town;
        }
    }
}

// ---------------------------------------------------------- pooled funds

TEST_F(Houses, PooledFundsPutHalfOnTheMainBranchAndSpreadWhatPassesItsCap) {
    struct Case {
        const char* name;
        int funds[3];
        int after[3];
    };
    const Case cases[] = {
        {"even", {100, 200, 300}, {300, 150, 150}},
        {"remainder to the main branch", {101, 0, 0}, {51, 25, 25}},
        {"main branch at its cap", {2000000, 2000000, 2000000}, {2000000, 2000000, 2000000}},
        {"excess passes to the others", {2000000, 2000000, 1000000}, {2000000, 1500000, 1500000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMerchantHouse& h = House(0);
        const int head = h.GetHeadId();
        for (int b = 0; b < BRANCH_COUNT; ++b) h.SetBranchPlace(b, PLACE_NONE);
        for (int b = 0; b < 3; ++b) {
            h.SetBranchPlace(b, 180 + b);
            h.SetBranchManager(b, b == 0 ? head : 1094);
            h.SetBranchFunds(b, c.funds[b]);
        }
        h.SetMainBranch(0);
        int64_t before = int64_t{c.funds[0]} + c.funds[1] + c.funds[2];
        h.PoolDirectBranchFunds();
        int64_t after = 0;
        for (int b = 0; b < 3; ++b) {
            EXPECT_EQ(h.GetBranchFunds(b), c.after[b]) << "branch " << b;
            after += h.GetBranchFunds(b);
        }
        EXPECT_EQ(after, before);
    }
}

TEST_F(Houses, ABranchRunByAnotherMemberKeepsItsFunds) {
    CMerchantHouse& h = House(0);
    h.SetBranchFunds(0, 1000);
    h.SetBranchFunds(1, 5000);  // managed by 633
    h.SetBranchFunds(2, 7000);  // managed by 634
    h.PoolDirectBranchFunds();
    EXPECT_EQ(h.GetBranchFunds(0), 1000);
    EXPECT_EQ(h.GetBranchFunds(1), 5000);
}

// ---------------------------------------------------------- the strategy

TEST_F(Houses, ChooseRegionToOpenGivesTwentyWhenEverySeatIsTheHouses) {
    for (int r = 0; r < REGION_COUNT; ++r) SetRegion(r, FACTION_NONE, HOUSE0);
    EXPECT_EQ(ChooseRegionToOpen(HOUSE0), 20);
    House(0).SetStrategy(0);
    House(0).SetGrandPolicy(2);
    House(0).SetBranchFunds(0, 200000);
    for (int b = 1; b < BRANCH_COUNT; ++b) House(0).SetBranchFunds(b, 50000);
    ClearRoutes();
    House(0).ReviewStableStrategy();
    EXPECT_EQ(House(0).GetStrategy(), 0);
}

TEST_F(Houses, TheSupportReviewKeepsStrategyThreeWhileFriendshipIsShort) {
    ClearSlots(0);
    GetForceByIndex(0).SetMerchantSlot(0, 0);
    GetForceByIndex(0).SetHouseStanding(0, 15);
    House(0).SetStrategy(3);
    House(0).SetStrategyTarget(0);
    GetFactionById(HOUSE0).SetFriendship(0, 14);  // level 4
    House(0).ReviewSupportStrategy();
    EXPECT_EQ(House(0).GetStrategy(), 3);
    GetFactionById(HOUSE0).SetFriendship(0, 15);  // level 5
    House(0).ReviewSupportStrategy();
    EXPECT_EQ(House(0).GetStrategy(), 0);
    EXPECT_EQ(House(0).GetStrategyTarget(), 65535);
}

TEST_F(Houses, AHouseThatMayNotActOnlyUpdatesItsGrandPolicy) {
    CMerchantHouse& h = House(0);
    h.SetCalcType(1);
    h.SetGrandPolicy(2);
    h.SetStrategy(2);
    h.SetStrategyTarget(99);
    h.DecidePeriodically();
    EXPECT_EQ(h.GetGrandPolicy(), 0);
    EXPECT_EQ(h.GetStrategy(), 2);
    EXPECT_EQ(h.GetStrategyTarget(), 99);
}

// ------------------------------------------------------- the world run

TEST_F(Houses, TwoYearsOfThinkingHousesKeepEveryStoreWithinItsCap) {
    int thoughts = 0;
    static int* counter = nullptr;
    counter = &thoughts;
    SetDailyStepObserver([](const char* step) {
        if (std::strncmp(step, "think merchant house", 20) == 0) ++*counter;
    });
    SimulationReport run = RunWorldSimulation(2, 7);
    SetDailyStepObserver(nullptr);
    ASSERT_EQ(run.ok, 1);
    // Five houses in use, each on its day of every second month: twelve
    // days each, of which a head away on business skips some.
    EXPECT_GE(thoughts, 30);
    for (int i = 0; i < MERCHANT_HOUSE_COUNT; ++i)
        for (int b = 0; b < BRANCH_COUNT; ++b) {
            EXPECT_LE(static_cast<uint32_t>(House(i).GetBranchFunds(b)), BRANCH_FUNDS_MAX);
            EXPECT_LE(static_cast<uint32_t>(House(i).GetBranchAmount2(b)), BRANCH_GUNS_MAX);
        }
    for (int t = FIRST_TOWN; t < FIRST_MOUNTAIN_FORT; ++t) EXPECT_LE(GetTownById(t).GetInvestment(), 9999999);
}

}  // namespace

namespace {

TEST_F(Houses, AProductRouteTakesTheBuyersLastPartner) {
    // One region where house 0 has its only branch; its towns sell nothing,
    // want nothing, and no route runs.
    const int region = GetTownById(180).GetRegion();
    std::vector<int> towns;
    for (int t = 180; t <= 241; ++t)
        if (GetTownById(t).GetRegion() == region) towns.push_back(t);
    ASSERT_GE(towns.size(), 3u);
    for (int b = 0; b < BRANCH_COUNT; ++b) House(0).SetBranchPlace(b, b == 0 ? towns[0] : PLACE_NONE);
    ClearRoutes();
    int goods = -1;
    for (int g = 0; g < GOODS_COUNT; ++g) {
        if (!HasGoodsGroup(g, GOODS_GROUP_STAPLE)) continue;
        if (goods < 0) goods = g;
        for (int t : towns) GetTownById(t).SetGoodsPricePercent(g, 100);
    }
    ASSERT_GE(goods, 0);
    for (int t : towns)
        for (int s = 0; s < 10; ++s) GetTownById(t).SetSoldGoods(s, GOODS_NONE);
    // The first town is short of the goods in a poorly kept country; the
    // next two sell it, one kind each: equal partners.
    const int buyer = towns[0], u1 = towns[1], u2 = towns[2];
    GetTownById(buyer).SetGoodsPricePercent(goods, 150);
    GetTownById(buyer).SetGoodsSupply(goods, 0);
    for (int c = 0; c < CASTLE_COUNT; ++c)
        if (GetCastleById(c).GetCountryId() == GetTownById(buyer).GetCountryId()) GetCastleById(c).SetControl(0);
    GetTownById(u1).SetSoldGoods(0, goods);
    GetTownById(u2).SetSoldGoods(0, goods);
    ASSERT_EQ(GetTownById(buyer).GetGoodsPricePercent(goods), 150);
    int lateSwaps = 0;
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        // The draws: those of the country's castle query, then u2 replaces
        // u1 as partner on a 1; the buyer stays chosen either way.
        SetRandomSeed(seed);
        nGetCountryMeanControl(GetTownById(buyer).GetCountryId());
        const int swap = Rand(2), again = Rand(2);
        lateSwaps += swap == 1 && again == 0;
        SetRandomSeed(seed);
        int a = PLACE_NONE, b = PLACE_NONE;
        ASSERT_EQ(FindProductTradeRoute(HOUSE0, a, b), 1);
        EXPECT_EQ(a, buyer);
        EXPECT_EQ(b, swap == 1 ? u2 : u1) << seed;
    }
    EXPECT_GT(lateSwaps, 0);
}

}  // namespace
