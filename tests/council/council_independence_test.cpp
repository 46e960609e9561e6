// A branch manager's independence at his branch's council: the refusal, a
// name already taken, the founding of his own house, and no free house.
#include "council/council_hall.h"
#include "tests/council/council_fixture.h"
#include "world/house_tables.h"
#include "world/trade_routes.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using counciltest::CouncilTest;

// Picks a real branch manager from the loaded world and makes him the protagonist at his own
// branch, so each test can call RunMerchantIndependence directly instead of playing a whole
// council.
class CouncilIndependence : public CouncilTest {
protected:
    void SetUp() override {
        CouncilTest::SetUp();
        // The first match wins, since the loop stops once manager is set. The branch index is
        // checked against BRANCH_COUNT before GetBranchPlace uses it, and the branch must lie in a
        // town.
        for (int id = 0; id < 800 && manager == PERSON_NONE; ++id) {
            CPerson& p = GetPerson(id);
            if (!p.bExists() || p.GetClass() != 12 || !bIsValidMerchantHouseIndex(p.GetMerchantHouseIndex())) continue;
            const CMerchantHouse& h = GetMerchantHouseTable().GetHouse(p.GetMerchantHouseIndex());
            const int b = h.nFindBranchOfManager(id);
            if (b < BRANCH_COUNT && bIsTownId(h.GetBranchPlace(b))) manager = id;
        }
        // A fatal failure here keeps the test body from running, so house, branch and town are not
        // used while unset.
        ASSERT_NE(manager, PERSON_NONE);
        g_Shell.SetProtagonistId(manager);
        house = GetPerson(manager).GetMerchantHouseIndex();
        branch = House().nFindBranchOfManager(manager);
        town = House().GetBranchPlace(branch);
        GetPerson(manager).SetHomePlace(town);
        StandIn(town);
        // Set here so that a test finding flag 14 clear afterwards proves that the talk cleared
        // it.
        GetProtagonistTable().SetStoryFlag(14, 1);
    }
    // Looks the house up by index at each call; valid only once SetUp has set house.
    CMerchantHouse& House() { return GetMerchantHouseTable().GetHouse(house); }
    std::unique_ptr<CCouncilHallScene> Scene() {
        auto scene = std::make_unique<CCouncilHallScene>(&GetPlaceById(town));
        scene->PrepareCouncil();
        return scene;
    }
    // The search in SetUp relies on manager starting as PERSON_NONE.
    int manager = PERSON_NONE, house = -1, branch = BRANCH_NONE, town = PLACE_NONE;
};

TEST_F(CouncilIndependence, ARefusalBarsTheOfferAndClearsTheFlag) {
    talk.answers = {0};
    Scene()->RunMerchantIndependence();
    EXPECT_FALSE(GetProtagonistTable().IsStoryFlagSet(14));
    EXPECT_EQ(House().bIsTopMeritNoticeBarred(), 1);
    EXPECT_NE(talk.IndexOf(10088), -1);
    EXPECT_EQ(talk.IndexOf(10089), -1);
}

// A taken name is refused with 14613 and asked again; "yes" founds the
// house: the branch's funds move, the routes pass to the master, the old
// branch has person 1094 and the fifteen trade slots are empty.
TEST_F(CouncilIndependence, TheNewHouseTakesTheBranchsFunds) {
    // Master and the free house index are both read before the founding, because afterwards the
    // new house is in use and the search would no longer return it.
    const int master = GetFactionById(House().GetId()).GetHeadId();
    House().SetBranchFunds(branch, 7000);
    const int fresh = GetMerchantHouseTable().nFindFreeHouse(0);
    ASSERT_TRUE(bIsValidMerchantHouseIndex(fresh));
    int route = -1;
    for (int r = 0; r < TRADE_ROUTE_COUNT && route < 0; ++r) route = r;
    // The manager must own the route beforehand, or its passing to the master could not be seen.
    GetTradeRouteTable().GetRoute(route).SetTrader(manager);
    GetProtagonistTable().SetFactionSlot(0, 3);
    // Only 7 of the 8 zeroed bytes are overwritten, so the last one still ends the string.
    char taken[8] = {};
    std::memcpy(taken, GetMerchantHouseTable().GetHouse(0).GetNameRecord().name, 7);
    talk.names = {taken, "NEWHOUSE"};
    talk.answers = {1, 1};
    Scene()->RunMerchantIndependence();
    EXPECT_NE(talk.IndexOf(14613), -1);
    EXPECT_NE(talk.IndexOf(10094), -1);
    EXPECT_EQ(GetMerchantHouseTable().GetHouse(fresh).GetHeadId(), manager);
    EXPECT_EQ(GetMerchantHouseTable().GetHouse(fresh).GetBranchFunds(0), 7000);
    // Together with the 7000 in the new house's branch 0, this shows the funds were moved, not
    // copied.
    EXPECT_EQ(House().GetBranchFunds(branch), 0);
    EXPECT_EQ(House().GetBranchManager(branch), 1094);
    EXPECT_EQ(GetTradeRouteTable().GetRoute(route).GetTrader(), master);
    EXPECT_EQ(GetProtagonistTable().GetFactionSlotId(0), FORCE_NONE);
    EXPECT_EQ(GetPerson(master).GetFormerVassalFlag(), 2);
}

// With no free house the talk ends after its first lines.
TEST_F(CouncilIndependence, NoFreeHouseFoundsNothing) {
    // Giving branch 0 of each unused house a manager makes the house count as in use, which the
    // assertion below confirms.
    for (int h = 0; h < MERCHANT_HOUSE_COUNT; ++h)
        if (!GetMerchantHouseTable().GetHouse(h).IsInUse())
            GetMerchantHouseTable().GetHouse(h).SetBranchManager(0, 900);
    ASSERT_FALSE(bIsValidMerchantHouseIndex(GetMerchantHouseTable().nFindFreeHouse(0)));
    Scene()->RunMerchantIndependence();
    EXPECT_FALSE(GetProtagonistTable().IsStoryFlagSet(14));
    EXPECT_EQ(talk.IndexOf(10085), -1);
    EXPECT_EQ(talk.lines.size(), 3u);
    // Unlike a refusal, which sets this to 1, running out of houses leaves the notice unbarred,
    // though flag 14 is cleared in both cases.
    EXPECT_EQ(House().bIsTopMeritNoticeBarred(), 0);
}

}  // namespace
