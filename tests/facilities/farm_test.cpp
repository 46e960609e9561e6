/*
 * Tests the farm scene: who keeps it, which menu rows that keeper offers, and what a donation does
 * to gold, secret arts and luck. The scene tests enter town 212 with a chosen keeper; donation
 * tests set gold and the scripted amounts before calling Donate, then read the recorded talk ids.
 * The recorder outlives a loop pass, so lines are cleared and gold refilled for each case.
 */
#include "facilities/farm.h"

#include "tests/facilities/town_house_fixture.h"

#include <gtest/gtest.h>

namespace {

using facilitytest::TownHouseTest;
constexpr int kFarmTown = 212;

class Farm : public TownHouseTest {
protected:
    void SetUp() override {
        TownHouseTest::SetUp();
        // Both arts start ungranted, so a flag found set later comes from the donation.
        for (int art : {40, 41}) GetProtagonistTable().SetFlag54(art, 0);
    }
    std::unique_ptr<CFarmScene> Enter(int keeper) { return Visit<CFarmScene>(kFarmTown, 14, keeper); }
};

TEST_F(Farm, WithoutAnOwnerTheFarmerIs1008) {
    EXPECT_EQ(Enter(PERSON_NONE)->GetKeeper(), CFarmScene::kFarmer);
    EXPECT_EQ(Enter(1009)->GetKeeper(), 1009);
    // A keeper of 1060 or above offers neither his data nor the missionary.
    auto scene = Enter(1090);
    uint32_t shown[CFarmScene::kRows] = {};
    scene->FillFarmMenuFlags(shown);
    EXPECT_EQ(ShownRows(shown, CFarmScene::kRows), (std::vector<int>{1, 2}));
}

// The rows he does not offer are left out of the menu, not greyed.
TEST_F(Farm, TheRowsHeDoesNotOfferAreLeftOutOfTheMenu) {
    auto scene = Enter(1090);
    ExpectMenuLeavesOutRows(*scene, &CFarmScene::FillFarmMenuFlags, 9293);
}

TEST_F(Farm, AHundredThousandKanToTheTwoFarmersGrantTheirSecretArt) {
    struct Case {
        int keeper, art;
    } cases[] = {{1008, 41}, {1009, 40}};
    for (const Case& c : cases) {
        talk.lines.clear();
        auto scene = Enter(c.keeper);
        GetAnyPersonById(c.keeper).SetIntimacy(0);
        // Ten gold make one kan, so a gift of 100000 kan takes exactly this whole sum.
        SetProtagonistGold(1000000);
        talk.amounts = {100000};
        AnswerEverything();
        scene->Donate();
        EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S9295", "A100000", "S9296", "S9297"})) << c.keeper;
        EXPECT_TRUE(GetProtagonistTable().IsFlag54Set(c.art)) << c.keeper;
        EXPECT_EQ(GetProtagonistGold(), 0);
    }
}

TEST_F(Farm, LuckRisesOnTheDrawBelowTheRootOfTenTimesTheAmount) {
    // The root is rounded down: 1 kan gives the root of 10, cut to 3, so draw 2 wins and draw 3
    // does not. 1000 kan gives exactly 100.
    struct Case {
        int amount, draw, lucky;
    } cases[] = {{1, 2, 1}, {1, 3, 0}, {1000, 99, 1}, {1000, 100, 0}, {100000, 999, 1}};
    for (const Case& c : cases) EXPECT_EQ(bDonationBringsLuck(c.amount, c.draw), c.lucky) << c.amount << " " << c.draw;
}

TEST_F(Farm, AtLuckThreeTheLuckyWordStillComesWithoutGain) {
    auto scene = Enter(1005);  // no art to give: the draw decides
    for (int luck : {2, 3}) {
        talk.lines.clear();
        Hero().SetLuck(luck);
        SetProtagonistGold(1000000);
        talk.amounts = {100000};  // the root of a million: every draw is lucky
        scene->Donate();
        EXPECT_EQ(talk.Ids().back(), "S9298");
        EXPECT_EQ(Hero().GetLuck(), 3);
    }
}

TEST_F(Farm, NoDonationBelowOneKan) {
    auto scene = Enter(1008);
    // Nineteen gold hold one whole kan, hence the 1 in the amount prompt; the answer -1 ends the
    // talk there. Nine gold hold none.
    SetProtagonistGold(19);
    talk.amounts = {-1};
    scene->Donate();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S9295", "A1"}));
    SetProtagonistGold(9);
    scene->Donate();
    EXPECT_EQ(talk.Ids().back(), "S9294");
}

}  // namespace
