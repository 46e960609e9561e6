// The merchant house and the smithy run whole through the navigator on the
// headless screen with the sample world; each visit is captured on the way.
#include "engine/base.h"
#include "facilities/merchant_house.h"
#include "facilities/smithy.h"
#include "tests/facilities/house_fixture.h"
#include "world/band_tables.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

namespace {

using facilitytest::HouseTest;

// Runs whole visits through the navigator instead of calling scene methods. Tour queues the
// answers for a visit, Enter plays it to its end, and the tests then compare the world with what
// it was before.
class HouseAndSmithyVisit : public HouseTest {
protected:
    // The base set-up goes first, as the values after it refine its world. The fixed seed makes
    // the random draws repeat, and the high countdown keeps a missed council from cutting a
    // member's visit short.
    void SetUp() override {
        HouseTest::SetUp();
        GetWorld().SetDate(0, 0, 0);
        GetWorld().CWorldHeader::Record().councilCountdown = 255;
        SetRandomSeed(58);
    }
    // The order matters: the place and the chosen person must be set before the navigator moves to
    // the facility and runs the scene. Tour has to come earlier still, since RunScene uses up the
    // answers.
    void Enter(int town, uint32_t facility, int person) {
        StandIn(town);
        GetWorld().CWorldHeader::Record().chosenPerson = static_cast<uint16_t>(person);
        g_Navigator.GoToFacility(facility);
        g_Navigator.AdvanceKind();
        g_Navigator.RunScene(RUN_NORMAL);
    }
};

TEST_F(HouseAndSmithyVisit, AHouseGreetsListsItsGoodsAndHaggles) {
    GetAnyPersonById(632).SetIntimacy(30);
    // The menu's "買進物品", row 26 of the list and its card's "決定", one
    // piece, "交涉", "承諾".
    Tour("merchant_house_trade", {4, 26, 4111, 1, 0, 0});
    // Read before the visit, because the purchase is over by the time Enter returns. The price
    // depends on the haggle, so only a drop in gold is checked.
    const int gold = GetProtagonistGold();
    Enter(180, 8, 632);
    EXPECT_TRUE(Said(9187) || toursAsked > 0);
    EXPECT_LT(GetProtagonistGold(), gold);
}

TEST_F(HouseAndSmithyVisit, AMemberSeesHisHousesBranches) {
    Hero().SetFaction(70);
    Hero().SetClass(12, 0, 0);
    Tour("merchant_house_branches", {1});
    Enter(180, 8, 632);
    // One answer is queued, so a count above 1 shows that choosing the row opened something
    // further that asked in turn.
    EXPECT_GT(toursAsked, 1);
}

TEST_F(HouseAndSmithyVisit, ALordAppointsAHouseAsPurveyor) {
    GetAnyPersonById(635).SetIntimacy(100);
    Hero().SetSkillLevel(13, 5);
    Hero().SetSkillLevel(12, 5);
    // The force must not trade with house 1 yet, or the check after the visit would pass without
    // any appointment. The last line drops the house again.
    ASSERT_FALSE(GetForceTable().GetForce(0).bTradesWithHouse(1));
    Tour("merchant_house_appointment", {8});
    Enter(192, 8, 635);
    EXPECT_TRUE(GetForceTable().GetForce(0).bTradesWithHouse(1));
    GetForceTable().GetForce(0).DropMerchantHouse(1);
}

TEST_F(HouseAndSmithyVisit, AWaterBandLeaderSailsOverseasAndSettlesAtHisSponsor) {
    Hero().SetFaction(105);
    Hero().SetClass(23, 0, 0);
    const int home = Hero().GetHomePlaceId();
    Hero().SetHomePlace(258);
    GetSeaFortById(258).SetLargeShips(50);
    GetWaterBandTable().GetBand(0).SetCanBuildLargeShips(1);
    // A friendship of 20 gives level 6, which the next line confirms before the voyage relies on
    // it.
    GetFactionById(70).SetFriendship(105, 20);
    ASSERT_EQ(GetFactionById(70).GetFriendshipLevel(105), 6);
    // "海外交易", the third town (244), yes.
    Tour("merchant_house_voyage", {16, 2, 1});
    Enter(180, 8, 632);
    CProtagonist& state = GetProtagonistTable();
    EXPECT_EQ(state.GetCarrierPerson(), 632);
    EXPECT_TRUE(GetSeaFortById(258).bIsOnVoyage());
    // Back with a full hold.
    said.clear();
    toursAsked = 0;
    // Loads up to 300 of each kind in turn until the weight passes 6000, so that the settlement
    // has a cargo to clear; the loop ends after 100 kinds in any case.
    for (int g = 0; g < 100 && state.nGetCarriedWeight() <= 6000; ++g) state.SetGoodsCount(g, 300);
    // Puts the navigator, the shell request and the closing flag back to their starting state, so
    // the second Enter begins like a first visit. The voyage and the goods are kept on purpose.
    g_Navigator.Reset();  // the journey itself is the world map's
    g_Shell.ClearRequest();
    g_ModalClose = 0;
    Tour("merchant_house_settlement", {});
    Enter(180, 8, 632);
    EXPECT_EQ(state.GetCarrierPerson(), PERSON_NONE);
    EXPECT_FALSE(GetSeaFortById(258).bIsOnVoyage());
    EXPECT_EQ(state.GetGoodsCount(0), 0);
    state.ClearGoods();
    Hero().SetHomePlace(home);
}

TEST_F(HouseAndSmithyVisit, ALordOrdersCrossbowsAtTheSmithy) {
    // Starting from 255, the 3 read after the visit can only have been set by the new order.
    GetTownById(184).SetForgeCounter(255);
    // "買進強弩", ten, "承諾", yes to the days.
    Tour("smithy_order", {4, 10, 1, 1});
    Enter(184, 12, PERSON_NONE);
    EXPECT_EQ(GetTownById(184).GetForgeCounter(), 3);
    EXPECT_EQ(GetTownById(184).GetForgeQuantity(), 10);
    GetTownById(184).SetForgeCounter(255);
}

TEST_F(HouseAndSmithyVisit, HelpingAtTheForgeShowsItsPicture) {
    GetTownById(184).SetForgeCounter(255);
    SetProtagonistHealth(100);
    // "打雜", "幫忙鑄造刀", three days, yes; the offer to stop is declined.
    Tour("smithy_forge", {2, 5, 3, 1, kTourClose, kTourClose});
    Enter(184, 12, PERSON_NONE);
    // More than three questions means the visit got past choosing the work and the number of days.
    EXPECT_GT(toursAsked, 3);
    EXPECT_TRUE(Said(8310));
}

TEST_F(HouseAndSmithyVisit, TheSmithHearsTheIronSandReport) {
    GetTownById(184).SetForgeCounter(255);
    CProtagonist& state = GetProtagonistTable();
    JobOfferRecord offer{};
    offer.kind = 15;
    offer.count = 30;
    offer.reward = 20;
    state.SetWorkFromRecord(offer, 184);
    // Iron sand is taken off before 30 is added, with the aim that the stock matches the 30 the
    // offer asks for.
    state.SubIronSand(600);
    state.AddIronSand(30);
    GetAnyPersonById(1004).MeetProtagonist();
    Tour("smithy_report", {1});
    const int gold = GetProtagonistGold();
    Enter(184, 12, PERSON_NONE);
    // The gain is exactly the reward in the offer, so nothing else in the visit may cost or earn
    // him gold.
    EXPECT_EQ(GetProtagonistGold() - gold, 20);
    EXPECT_FALSE(state.bHasJob());
}

}  // namespace
