// The bands' commissions: which patrons a band may work for, the jobs their
// commissions give the band's head, and who pays for them.
#include "sim/band_commissions.h"
#include "sim/library.h"
#include "sim_fixture.h"
#include "world/force.h"
#include "world/house_tables.h"
#include "world/job_types.h"
#include "world/trade_routes.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using simtest::SimWorld;

constexpr int kMountainBand = 90;  // head 600 at fort 246
constexpr int kWaterBand = 105;    // head 612 at sea fort 258

class BandCommissions : public SimWorld {
protected:
    void SetUp() override {
        SimWorld::SetUp();
        for (int f = 0; f < FACTION_COUNT; ++f)
            for (int g = 0; g < FACTION_COUNT; ++g)
                if (f != g && GetFactionById(f).IsActive() && GetFactionById(g).IsActive())
                    GetFactionById(f).SetFriendship(g, 10);
    }

    // The patron force takes the band into its service and is rich and
    // friendly enough to commission it; its war aims at the enemy force.
    static void ForceCommissions(int band, int patron = 0, int enemy = 2) {
        CFaction& force = GetFactionById(patron);
        force.ChangeRelation(band, RELATION_MASTER_OF);
        force.SetFriendship(band, 15);
        GetPlaceById(GetForceByIndex(patron).GetLordPlaceId()).SetWarFunds(20000);
        GetForceByIndex(patron).SetStrategy(3);
        GetForceByIndex(patron).SetStrategyTarget(enemy);
        GetFactionById(band).SetFriendship(enemy, 5);
    }

    static CMerchantHouse& House(int faction) { return GetMerchantHouseTable().GetHouse(faction - 70); }
    static int MainFunds(int faction) {
        CMerchantHouse& h = House(faction);
        return h.GetBranchFunds(h.GetMainBranch());
    }
    static int HomeFunds(int faction) { return GetPlaceById(GetFactionById(faction).GetHomePlaceId()).GetWarFunds(); }
    static CPerson& Head(int faction) { return GetPerson(GetFactionById(faction).GetHeadId()); }
};

TEST_F(BandCommissions, OnlyAMasterForceOrAHouseWithFundsIsAPatron) {
    struct Case {
        const char* name;
        int patron;
        int friendship;  // the patron's towards the band
        bool serves;     // the band serves the force
        int funds;       // at the force's seat or the house's main branch
        bool protagonist;
        uint32_t expected;
    };
    const Case cases[] = {
        {"master force with 5,000", 0, 12, true, 5000, false, 1},
        {"master force with 4,999", 0, 12, true, 4999, false, 0},
        {"force the band does not serve", 0, 12, false, 20000, false, 0},
        {"friendship level 3", 0, 11, true, 20000, false, 0},
        {"the protagonist's force", 0, 12, true, 20000, true, 0},
        {"house with 5,000", 70, 12, false, 5000, false, 1},
        {"house with 4,999", 70, 12, false, 4999, false, 0},
        {"another band", 91, 20, false, 20000, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        CFaction& patron = GetFactionById(c.patron);
        patron.SetFriendship(kMountainBand, c.friendship);
        if (c.serves) patron.ChangeRelation(kMountainBand, RELATION_MASTER_OF);
        if (bIsForceFactionId(c.patron)) {
            GetPlaceById(GetForceByIndex(c.patron).GetLordPlaceId()).SetWarFunds(c.funds);
        } else if (c.patron < 90) {
            CMerchantHouse& h = House(c.patron);
            h.SetBranchFunds(h.GetMainBranch(), c.funds);
        }
        if (c.protagonist) g_Shell.SetProtagonistId(GetFactionById(c.patron).GetHeadId());
        EXPECT_EQ(bIsPatronForBand(c.patron, kMountainBand), c.expected);
        EXPECT_EQ(bIsPatronForBand(kMountainBand, kMountainBand), 0u);
        TearDown();
    }
    SetUp();
}

TEST_F(BandCommissions, RivalsAreScoredByGrudgeThenCompatibility) {
    CFaction& house = GetFactionById(70);
    house.SetFriendship(71, 8);  // level 2: a rival
    house.SetFriendship(72, 9);  // level 3: no rival
    EXPECT_EQ(nScoreRival(72, 70), 0u);
    EXPECT_EQ(nScoreRival(70, 70), 0u);
    const uint32_t score = nScoreRival(71, 70);
    EXPECT_EQ(score / 256, 255u - 8u);
    EXPECT_EQ(score % 256,
              static_cast<uint32_t>(GetInnateCompatibility(house.GetHeadId(), GetFactionById(71).GetHeadId())));
}

TEST_F(BandCommissions, AMasterForceSendsAMountainBandAgainstItsEnemysCastle) {
    ForceCommissions(kMountainBand);
    const int seat = GetForceByIndex(0).GetLordPlaceId();
    const int bandFunds = HomeFunds(kMountainBand);
    std::set<int> types;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SetRandomSeed(seed);
        Head(kMountainBand).ClearJob();
        GetPlaceById(seat).SetWarFunds(20000);
        GetPlaceById(GetFactionById(kMountainBand).GetHomePlaceId()).SetWarFunds(bandFunds);
        SeekPatronCommission(kMountainBand);
        CPerson& head = Head(kMountainBand);
        ASSERT_NE(head.GetJobStatus(), 0);
        types.insert(head.GetJobType());
        EXPECT_EQ(GetPlaceById(head.GetJobTarget()).GetOwnerFactionId(), 2);
        EXPECT_EQ(head.GetJobClientFaction(), 0);
        EXPECT_EQ(GetPlaceById(seat).GetWarFunds(), 17000);
        EXPECT_EQ(HomeFunds(kMountainBand), bandFunds + 3000);
    }
    EXPECT_EQ(types, (std::set<int>{50, 51, 52}));

    // A head already at work, or a band friendlier to the enemy than to its
    // patron, takes nothing.
    SeekPatronCommission(kMountainBand);
    EXPECT_EQ(HomeFunds(kMountainBand), bandFunds + 3000);
    Head(kMountainBand).ClearJob();
    GetFactionById(kMountainBand).SetFriendship(2, 16);
    SeekPatronCommission(kMountainBand);
    EXPECT_EQ(Head(kMountainBand).GetJobStatus(), 0);
}

TEST_F(BandCommissions, AWaterBandTooFewForACoastalRaidStrikesAHarbourCastle) {
    // Force 1 commissions the band against force 0, whose castles 2, 13 and
    // 24 are harbours.
    ForceCommissions(kWaterBand, 1, 0);
    // Nobody but the head stays at the band's seat.
    for (int p : {613, 614}) GetPerson(p).SetHomePlace(0);
    ASSERT_GT(GetJobTypeTeamSize(GetJobTypeRecord(72)), 1);
    int started = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SetRandomSeed(seed);
        Head(kWaterBand).ClearJob();
        GetPlaceById(GetForceByIndex(1).GetLordPlaceId()).SetWarFunds(20000);
        TakeCommissionFromForce(kWaterBand, 1);
        CPerson& head = Head(kWaterBand);
        if (head.GetJobStatus() == 0) continue;
        ++started;
        EXPECT_TRUE(head.GetJobType() == 83 || head.GetJobType() == 84) << head.GetJobType();
        EXPECT_EQ(GetPlaceById(head.GetJobTarget()).GetFoothold(), 0);
        EXPECT_TRUE(head.GetJobTarget() == 2 || head.GetJobTarget() == 13 || head.GetJobTarget() == 24)
            << head.GetJobTarget();
    }
    EXPECT_EQ(started, 20);
}

TEST_F(BandCommissions, AHousePaysForARaidOnItsRivalsBestRoute) {
    // House 72 is house 70's only rival; its route 4 (towns 204 and 208)
    // runs over land and touches none of house 70's towns.
    for (int h = 71; h < 90; ++h) GetFactionById(70).SetFriendship(h, 15);
    GetFactionById(70).SetFriendship(72, 2);
    const int houseFunds = MainFunds(70);
    const int bandFunds = HomeFunds(kMountainBand);
    TakeCommissionFromHouse(kMountainBand, 70);
    CPerson& head = Head(kMountainBand);
    ASSERT_NE(head.GetJobStatus(), 0);
    EXPECT_EQ(head.GetJobType(), 41);
    EXPECT_EQ(head.GetJobTarget(), 4);
    EXPECT_EQ(head.GetJobClientFaction(), 70);
    EXPECT_EQ(MainFunds(70), houseFunds - 4000);
    EXPECT_EQ(HomeFunds(kMountainBand), bandFunds + 4000);

    // A water band raids only sea routes: house 72 has none.
    TakeCommissionFromHouse(kWaterBand, 70);
    EXPECT_EQ(Head(kWaterBand).GetJobStatus(), 0);
    // A route held up, or one the protagonist is escorting, is left alone.
    head.ClearJob();
    GetTradeRouteTable().GetRoute(4).SetHeldUp(1);
    TakeCommissionFromHouse(kMountainBand, 70);
    EXPECT_EQ(head.GetJobStatus(), 0);
}

// Route totals are signed: a route that lost money is the least worth
// raiding, whichever comes first in the table.
TEST_F(BandCommissions, ARaidGoesForTheRivalsRouteThatEarnedMost) {
    for (int h = 71; h < 90; ++h) GetFactionById(70).SetFriendship(h, 15);
    GetFactionById(70).SetFriendship(72, 2);
    CTradeRouteTable& routes = GetTradeRouteTable();
    std::set<int> houseTowns;
    for (int i = 0; i < TRADE_ROUTE_COUNT; ++i) {
        CTradeRoute& r = routes.GetRoute(i);
        if (r.LinksTwoTowns() && r.GetTraderFaction() == 70) houseTowns.insert({r.GetTownA(), r.GetTownB()});
    }
    // A second land route for house 72, away from house 70's towns.
    int other = -1;
    for (int i = 0; i < TRADE_ROUTE_COUNT && other < 0; ++i) {
        CTradeRoute& r = routes.GetRoute(i);
        if (i == 4 || !r.LinksTwoTowns() || r.IsSeaRoute() || r.IsHeldUp() || r.GetTraderFaction() == 70) continue;
        if (houseTowns.count(r.GetTownA()) || houseTowns.count(r.GetTownB())) continue;
        other = i;
    }
    ASSERT_GE(other, 0);
    routes.GetRoute(other).SetTrader(routes.GetRoute(4).GetTrader());
    ASSERT_EQ(routes.GetRoute(other).GetTraderFaction(), 72);
    const struct {
        int total4, totalOther;
        bool route4;
    } cases[] = {{500, -100, true}, {-100, 500, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total4);
        routes.Records()[4].result = c.total4;
        routes.Records()[other].result = c.totalOther;
        Head(kMountainBand).ClearJob();
        TakeCommissionFromHouse(kMountainBand, 70);
        ASSERT_EQ(Head(kMountainBand).GetJobType(), 41);
        EXPECT_EQ(Head(kMountainBand).GetJobTarget(), c.route4 ? 4 : other);
    }
}

TEST_F(BandCommissions, NewSpecialtiesComeFromTheTownsLuxuryGoods) {
    // Town 181 sells goods 29, 20 and 5 and has goods 23 as a specialty;
    // none of the three is a luxury, so it is given one to sell beside them.
    CTown& town = GetTownById(181);
    int luxury = GOODS_NONE;
    for (int g = 0; g < GOODS_COUNT && luxury == GOODS_NONE; ++g)
        if (HasGoodsGroup(g, GOODS_GROUP_LUXURY) && !town.IsSpecialty(g)) luxury = g;
    ASSERT_NE(luxury, GOODS_NONE);
    ASSERT_EQ(town.GetSoldGoods(3), GOODS_NONE);
    town.SetSoldGoods(3, luxury);
    std::set<int> picked;
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        SetRandomSeed(seed);
        picked.insert(PickNewSpecialtyGoods(181));
    }
    int luxuries = 0;
    for (int g : picked) {
        if (g == 101) continue;
        ++luxuries;
        EXPECT_TRUE(HasGoodsGroup(g, GOODS_GROUP_LUXURY)) << g;
        EXPECT_TRUE(town.SellsGoods(g)) << g;
        EXPECT_FALSE(town.IsSpecialty(g)) << g;
    }
    EXPECT_GT(luxuries, 0);
    struct Case {
        const char* name;
        int town;
    };
    for (const Case& c : {Case{"a foreign town", 242}, Case{"a castle", 0}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PickNewSpecialtyGoods(c.town), 101);
    }
    // Without a free specialty slot nothing new can take hold.
    for (int i = 0; i < 3; ++i) town.SetSpecialty(i, 1 + i);
    EXPECT_EQ(PickNewSpecialtyGoods(181), 101);
}

TEST_F(BandCommissions, NoFashionOnceThirtyGoodsAreSpecialties) {
    // Every domestic town sells luxury goods 6 and has room for it.
    int luxury = -1;
    for (int g = 0; g < GOODS_COUNT && luxury < 0; ++g)
        if (HasGoodsGroup(g, GOODS_GROUP_LUXURY)) luxury = g;
    ASSERT_GE(luxury, 0);
    for (int t = 180; t <= 241; ++t) {
        CTown& town = GetTownById(t);
        for (int i = 0; i < 3; ++i) town.SetSpecialty(i, 101);
        town.SetSoldGoods(0, luxury);
    }
    const int houseFunds = MainFunds(70);
    struct Case {
        const char* name;
        int distinct;
        bool starts;
    };
    const Case cases[] = {{"30 distinct specialties", 30, true}, {"31 distinct specialties", 31, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Head(kMountainBand).ClearJob();
        House(70).SetBranchFunds(House(70).GetMainBranch(), houseFunds);
        int g = 0;
        for (int t = 182; t <= 241; ++t) GetTownById(t).SetSpecialty(0, 101);
        for (int t = 182, n = 0; n < c.distinct; ++t) {
            while (g == luxury) ++g;
            GetTownById(t).SetSpecialty(0, g++);
            ++n;
        }
        StartFashionJob(kMountainBand, 70);
        CPerson& head = Head(kMountainBand);
        EXPECT_EQ(head.GetJobStatus() != 0, c.starts);
        if (!c.starts) continue;
        EXPECT_EQ(head.GetJobType(), 35);
        EXPECT_EQ(head.GetJobSecondTarget(), luxury);
        EXPECT_EQ(MainFunds(70), houseFunds - 4000);
    }
    // Water bands start no fashion.
    StartFashionJob(kWaterBand, 70);
    EXPECT_EQ(Head(kWaterBand).GetJobStatus(), 0);
}

TEST_F(BandCommissions, ABandServingTheProtagonistsFactionSeeksNoPatron) {
    struct Case {
        const char* name;
        int protagonist;
        bool takes;
    };
    const Case cases[] = {{"force 1 is the protagonist's", 10, false}, {"no protagonist", PERSON_NONE, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // House 70 would pay for a raid on house 72's route.
        CMerchantHouse& h = House(70);
        h.SetBranchFunds(h.GetMainBranch(), 20000);
        GetFactionById(70).SetFriendship(kMountainBand, 15);
        for (int x = 71; x < 90; ++x) GetFactionById(70).SetFriendship(x, 15);
        GetFactionById(70).SetFriendship(72, 2);
        GetFactionById(kMountainBand).ChangeRelation(1, RELATION_SERVES);
        g_Shell.SetProtagonistId(c.protagonist);
        SeekPatronCommission(kMountainBand);
        EXPECT_EQ(Head(kMountainBand).GetJobStatus() != 0, c.takes);
        TearDown();
    }
    SetUp();
}

// The first job type whose rows aim at the target kind.
int FirstJobTypeOfTargetKind(int group) {
    for (int t = 0; t < JOB_TYPE_COUNT; ++t)
        if (GetJobTypeTargetKind(GetJobTypeRecord(t)) == group) return t;
    return -1;
}

TEST_F(BandCommissions, TheProtagonistsJobTargetIsReadByWhatEachTargetHolds) {
    constexpr int kMain = 20;
    constexpr int kSecond = 30;
    struct Case {
        int group;  // target kind of the protagonist's job type
        int kind;   // target kind asked about
        bool main;  // true: the target holds it; false: the second target
        int status;
        bool hit;
    };
    const Case cases[] = {
        {4, 4, true, 2, true},    {11, 4, true, 2, true},  {12, 4, false, 2, true}, {12, 4, true, 2, false},
        {11, 4, false, 2, false}, {2, 2, true, 1, true},   {10, 2, true, 2, true},  {12, 2, true, 2, true},
        {12, 12, true, 2, true},  {10, 7, false, 2, true}, {7, 7, true, 2, true},   {11, 6, false, 2, true},
        {15, 6, false, 2, true},  {6, 6, true, 2, true},   {14, 3, true, 2, true},  {14, 8, false, 2, true},
        {3, 3, true, 2, true},    {2, 3, true, 2, false},  {4, 4, true, 3, false},  {12, 4, false, 0, false},
    };
    const int me = GetFactionById(0).GetHeadId();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "group " << c.group << " kind " << c.kind << " main " << c.main << " status "
                                        << c.status);
        g_Shell.SetProtagonistId(me);
        const int type = FirstJobTypeOfTargetKind(c.group);
        ASSERT_GE(type, 0);
        CPerson& p = GetPerson(me);
        p.StartJob(type, PERSON_NONE, kMain, kSecond, 0, PERSON_NONE);
        p.SetJobTarget(kMain);
        p.SetJobSecondTarget(kSecond);
        p.SetJobStatus(c.status);
        ASSERT_EQ(p.GetJobStatus(), c.status);
        ASSERT_EQ(p.GetJobType(), type);
        EXPECT_EQ(IsProtagonistJobTarget(c.kind, c.main ? kMain : kSecond), c.hit ? 1 : 0);
        // The lists that mark a job's own target take only its target, and
        // only for a job type of exactly that kind.
        const bool direct = c.group == c.kind && c.main && (c.status == 1 || c.status == 2);
        EXPECT_EQ(IsProtagonistJobDirectTarget(c.kind, c.main ? kMain : kSecond), direct ? 1 : 0);
        if (c.hit) {
            EXPECT_EQ(IsProtagonistJobTarget(c.kind, c.main ? kSecond : kMain), 0);
        }
    }
}

}  // namespace
