// A merchant's year on the sample world: the branch accounts and the forces'
// dues at the new year, the take-over of a house under a generated head, and
// the month's closing of a house's route by a lord's man.
#include "engine/base.h"
#include "shell/game_shell.h"
#include "tests/world/sample_world.h"
#include "world/force.h"
#include "world/goods.h"
#include "world/house_tables.h"
#include "world/person.h"
#include "world/person_links.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/protagonist.h"
#include "world/trade_routes.h"
#include "world/world_data.h"
#include "world/world_notices.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

std::vector<std::tuple<int, int, int, int>> g_told;

// House 0 of the sample: master 632 at 180 (main branch 0), managers 633 at
// 184 and 634 at 188; force 0 deals with it.
class MerchantYear : public worldtest::SampleWorldTest {
protected:
    static constexpr int kMaster = 632, kManager = 633;
    void SetUp() override {
        SampleWorldTest::SetUp();
        g_told.clear();
        SetWorldNoticeObserver([](int kind, int a, int b, int c) { g_told.emplace_back(kind, a, b, c); });
    }
    void TearDown() override {
        SetWorldNoticeObserver(nullptr);
        SampleWorldTest::TearDown();
    }
    static CMerchantHouse& House() { return GetMerchantHouseTable().GetHouse(0); }
    static std::vector<int> Messages() {
        std::vector<int> out;
        for (auto& [k, a, b, c] : g_told)
            if (k == NOTICE_TALK || k == NOTICE_NOTICE || k == NOTICE_TEXT) out.push_back(b);
        return out;
    }
};

TEST_F(MerchantYear, TheMasterGathersHalfOfEveryBranchAtTheMainBranch) {
    struct Case {
        int funds1, funds2;
        int left1, left2, main;
        std::vector<int> messages;
    } cases[] = {
        // Both gifts small: one report naming the last branch's town.
        {27000, 34000, 13500, 17000, 20000 + 13500 + 17000, {10099}},
        // Half of at most 50,000; a small gift among large ones is named.
        {200000, 10000, 150000, 5000, 20000 + 50000 + 5000, {10101, 10102}},
    };
    g_Shell.SetProtagonistId(kMaster);
    for (const Case& c : cases) {
        House().SetBranchFunds(0, 20000);
        House().SetBranchFunds(1, c.funds1);
        House().SetBranchFunds(2, c.funds2);
        House().SetBranchAmount2(0, 0);
        House().SetBranchAmount2(1, 30);
        House().SetBranchAmount2(2, 2000);
        g_told.clear();
        GetProtagonistTable().YearlyBranchAccounts();
        EXPECT_EQ(House().GetBranchFunds(1), c.left1);
        EXPECT_EQ(House().GetBranchFunds(2), c.left2);
        EXPECT_EQ(House().GetBranchFunds(0), c.main);
        EXPECT_EQ(House().GetBranchAmount2(0), 15 + 500);
        EXPECT_EQ(Messages(), c.messages);
    }
    // A branch that the reporter keeps gives nothing.
    House().SetBranchManager(2, 1094);
    House().SetBranchFunds(2, 40000);
    GetProtagonistTable().YearlyBranchAccounts();
    EXPECT_EQ(House().GetBranchFunds(2), 40000);
}

TEST_F(MerchantYear, AManagerSendsAFifthOrGivesHisBranchUp) {
    g_Shell.SetProtagonistId(kManager);
    struct Case {
        int funds, sent;
    } cases[] = {{27000, 5400}, {6000, 5000}, {500000, 20000}};
    for (const Case& c : cases) {
        House().SetBranchFunds(0, 0);
        House().SetBranchFunds(1, c.funds);
        int merit = GetPerson(kManager).GetOwnMerit();
        GetProtagonistTable().YearlyBranchAccounts();
        EXPECT_EQ(House().GetBranchFunds(0), c.sent);
        EXPECT_EQ(House().GetBranchFunds(1), c.funds - c.sent);
        EXPECT_EQ(GetPerson(kManager).GetOwnMerit(), merit + c.sent / 10);
    }
    // Too little to send: the reporter takes the branch, its routes go to the master.
    CTradeRoute& route = GetTradeRouteTable().GetRoute(50);
    route.Open(kManager, FACTION_NONE, 184, 186, 1);
    House().SetBranchFunds(1, 4999);
    g_told.clear();
    GetProtagonistTable().YearlyBranchAccounts();
    EXPECT_EQ(Messages(), (std::vector<int>{10105, 10106, 10107}));
    EXPECT_EQ(House().GetBranchManager(1), 1094);
    EXPECT_EQ(route.GetTrader(), kMaster);
    EXPECT_EQ(GetPerson(kManager).GetClass(), 11);
    EXPECT_EQ(GetPerson(kManager).GetHomePlaceId(), 180);
}

TEST_F(MerchantYear, TheMasterPaysTheStrongerForceAndTheOtherDropsHisHouse) {
    g_Shell.SetProtagonistId(kMaster);
    CForce& a = GetForceByIndex(0);
    CForce& b = GetForceByIndex(1);
    b.AddMerchantHouse(0);
    a.ChangeRelation(FIRST_MERCHANT_HOUSE_FACTION, 3);
    b.ChangeRelation(FIRST_MERCHANT_HOUSE_FACTION, 3);
    GetForceTable().CacheDominance();
    CForce& strong = a.GetCachedDominance() >= b.GetCachedDominance() ? a : b;
    CForce& weak = &strong == &a ? b : a;
    House().SetBranchFunds(0, 8000);
    GetProtagonistTable().PayForceDues();
    EXPECT_EQ(House().GetBranchFunds(0), 3000);
    EXPECT_EQ(strong.bTradesWithHouse(0), 1);
    EXPECT_EQ(weak.bTradesWithHouse(0), 0);
    EXPECT_EQ(Messages(), (std::vector<int>{10213, 10215}));
    // A branch manager pays nothing.
    g_Shell.SetProtagonistId(kManager);
    g_told.clear();
    GetProtagonistTable().PayForceDues();
    EXPECT_TRUE(Messages().empty());
}

TEST_F(MerchantYear, AMemberWithTheMostMeritTakesAHouseFromAGeneratedHead) {
    const int head = 850;
    CEventPerson& h = GetPerson(head);
    h.SetDead(0);
    h.SetDebuted(1);
    h.SetFaction(FIRST_MERCHANT_HOUSE_FACTION);
    h.SetHomePlace(180);
    House().SetMainBranchManager(head);
    SetPersonClass(head, 13);
    g_Shell.SetProtagonistId(kManager);
    CEventPerson& me = GetPerson(kManager);
    // The head's death runs: the head of his own house is announced as dying.
    auto dying = [&] { return h.bIsDead() || GetProtagonistTable().IsStoryFlagSet(1); };
    me.SetOwnMerit(9999);
    GetProtagonistTable().CheckTakeOverFaction();
    EXPECT_FALSE(dying());
    me.SetOwnMerit(12000);
    GetPerson(634).SetOwnMerit(13000);
    GetProtagonistTable().CheckTakeOverFaction();
    EXPECT_FALSE(dying()) << "a fellow has more merit";
    GetPerson(634).SetOwnMerit(100);
    GetProtagonistTable().CheckTakeOverFaction();
    EXPECT_TRUE(dying());
    g_Shell.ClearRequest();
}

TEST_F(MerchantYear, TheHousesFirstMerchantIsToldHeMightFoundHisOwn) {
    // Manager 633 of house 0, a merchant of class 12 with the most merchant
    // merit, away from the master's town.
    g_Shell.SetProtagonistId(kManager);
    CEventPerson& me = GetPerson(kManager);
    struct Case {
        const char* what;
        int cls, merit, place, parent;
        bool told;
    } cases[] = {
        {"told", 12, 12000, 184, PERSON_NONE, true},
        {"too little merit", 12, 9999, 184, PERSON_NONE, false},
        {"not a merchant of class 12", 11, 12000, 184, PERSON_NONE, false},
        {"at the master's own town", 12, 12000, 180, PERSON_NONE, false},
        {"the master is his parent", 12, 12000, 184, kMaster, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_told.clear();
        GetProtagonistTable().SetStoryFlag(14, 0);
        SetPersonClass(kManager, c.cls);
        me.SetOwnMerit(c.merit);  // a merchant's own merit is his merchant merit
        g_Shell.SetCurrentPlace(c.place);
        GetPersonTable().CoreRows()[kManager].firstParent = static_cast<uint16_t>(c.parent);
        GetProtagonistTable().CheckTopMeritNotice();
        EXPECT_EQ(GetProtagonistTable().IsStoryFlagSet(14) != 0, c.told);
        EXPECT_EQ(Messages(), c.told ? (std::vector<int>{10080, 10081}) : std::vector<int>{});
    }
    // Another member with more merchant merit comes first.
    GetPerson(634).SetMerchantMerit(13000);
    SetPersonClass(kManager, 12);
    me.SetOwnMerit(12000);
    g_Shell.SetCurrentPlace(184);
    GetPersonTable().CoreRows()[kManager].firstParent = PERSON_NONE;
    GetProtagonistTable().SetStoryFlag(14, 0);
    GetProtagonistTable().CheckTopMeritNotice();
    EXPECT_FALSE(GetProtagonistTable().IsStoryFlagSet(14));
}

TEST_F(MerchantYear, AStapleThatNoOpenRouteBringsIsCutOff) {
    // Town 212 sells the staple; 180 lacks it and has no open route bringing it.
    int staple = -1;
    for (int g = 0; g < GOODS_COUNT && staple < 0; ++g)
        if (HasGoodsGroup(g, GOODS_GROUP_STAPLE)) staple = g;
    ASSERT_GE(staple, 0);
    CTown& from = GetTownById(212);
    CTown& to = GetTownById(186);
    for (int s = 0; s < 10; ++s) from.SetSoldGoods(s, GOODS_NONE), to.SetSoldGoods(s, GOODS_NONE);
    EXPECT_EQ(PickTradeGoods(212, 186), GOODS_NONE);
    from.SetSoldGoods(3, staple);
    EXPECT_EQ(PickTradeGoods(212, 186), staple);
    to.SetSoldGoods(0, staple);
    EXPECT_EQ(PickTradeGoods(212, 186), GOODS_NONE);
    EXPECT_EQ(PickTradeGoods(5, 186), GOODS_NONE);
}

}  // namespace
