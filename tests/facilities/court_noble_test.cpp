/*
 * Checks how a lord's dealings with the court noble change the world: donations, a refused
 * donation, and the peace order and punitive edict he may ask for. Each test enters the noble's
 * scene or calls its value functions directly, sets contribution, intimacy and notoriety by hand,
 * then compares the recorded talk ids and the resulting state. Story flag 6 ties the two requests
 * together: granting either one sets it, so the fixture clears it before each test.
 */
#include "facilities/court_noble.h"

#include "shell/scene_navigator.h"
#include "sim/posts.h"
#include "tests/facilities/town_house_fixture.h"
#include "world/force.h"
#include "world/post_table.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

namespace {

using facilitytest::TownHouseTest;
constexpr int kCourtNobleTown = 211;

class CourtNoble : public TownHouseTest {
protected:
    void SetUp() override {
        TownHouseTest::SetUp();
        // The protagonist is the lord of force 0.
        Hero().SetFaction(0);
        // These checks guard the sample data: a fatal failure in SetUp keeps the test body from
        // running on a protagonist who is no lord of force 0.
        ASSERT_EQ(Hero().GetClass(), 8);
        ASSERT_EQ(GetProtagonistLordForce(), 0);
        GetProtagonistTable().SetStoryFlag(6, 0);
    }
    std::unique_ptr<CCourtNobleScene> Enter() { return Visit<CCourtNobleScene>(kCourtNobleTown, 16, PERSON_NONE); }
    static CPerson& Noble() { return GetAnyPersonById(CCourtNobleScene::kNoble); }
};

// The rows he does not offer are left out of the menu, not greyed.
TEST_F(CourtNoble, TheRowsHeDoesNotOfferAreLeftOutOfTheMenu) {
    auto scene = Enter();
    ExpectMenuLeavesOutRows(*scene, &CCourtNobleScene::FillMenuFlags, 9336);
}

// With notoriety and the flag at 0 the cases fit one point per 400, rounded down: 1000 gives 2 and
// 100000 gives 250. Notoriety lowers the value, the flag raises it.
TEST_F(CourtNoble, WhatADonationCounts) {
    struct Case {
        int amount, notoriety, flag22, value;
    } cases[] = {{1000, 0, 0, 2}, {1000, 0, 1, 3}, {1000, 100, 0, 1}, {100000, 0, 0, 250}, {4000, 20, 1, 12}};
    for (const Case& c : cases)
        EXPECT_EQ(nCourtDonationValue(c.amount, c.notoriety, c.flag22), c.value) << c.amount << " " << c.flag22;
    // A lord's donation is weighed unless he owns the card.
    EXPECT_FALSE(bLordDonationTooSmall(1000, 100, 0, 0));
    // One point of notoriety decides here: 1000 passes at 100 and fails at 99, and the last
    // argument, the card, lets the 99 through.
    EXPECT_TRUE(bLordDonationTooSmall(1000, 99, 0, 0));
    EXPECT_FALSE(bLordDonationTooSmall(1000, 99, 0, 1));
    EXPECT_TRUE(bLordDonationTooSmall(1040, 99, 1, 0));
    EXPECT_FALSE(bLordDonationTooSmall(3000, 50, 0, 0));
}

TEST_F(CourtNoble, TheCeremonyTurnsTheSceneIntoThePalaceAndAPostCostsItsGradeSquared) {
    auto scene = Enter();
    CForce& force = GetForceByIndex(0);
    force.SetCourtContribution(100);
    Hero().SetNotoriety(0);
    SetProtagonistGold(20000);
    const int lord = force.GetHeadId();
    // Picked before the ceremony, which hands out a post itself, so that its rank can be used for
    // the expected cost below.
    const int post = PickNextPostFor(lord);
    ASSERT_TRUE(bIsValidPostId(post)) << "a free post for the lord " << lord;
    AnswerEverything();
    scene->HoldDonationCeremony(1000);
    EXPECT_EQ(GetWorld().GetPresentPerson(0), CCourtNobleScene::kOfficial);
    EXPECT_EQ(GetWorld().GetPresentPerson(1), CCourtNobleScene::kNoble);
    // The amount is counted in tens of gold: 1000 takes 10000 from the purse.
    EXPECT_EQ(GetProtagonistGold(), 10000);
    const TalkLine* line = talk.Find(8348);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->number0, 2u);
    const int g = GetPostRecord(post).rank;
    EXPECT_NE(talk.Find(9350), nullptr);
    // The donation adds 2 to the 100, then the post takes (rank + 1) squared, never going below 0.
    // A rank of 3 would leave 102 - 16 = 86.
    EXPECT_EQ(force.GetCourtContribution(), std::max(102 - (g + 1) * (g + 1), 0)) << "grade " << g;
    EXPECT_EQ(talk.Ids().back(), "S9355");
    EXPECT_TRUE(scene->GetLeaveFlag());
}

TEST_F(CourtNoble, ARefusalCostsFiveIntimacyAndBelowTwentyEndsTheVisit) {
    auto scene = Enter();
    Noble().SetIntimacy(30);
    EXPECT_EQ(scene->RejectDonation(1000), 0);
    EXPECT_EQ(Noble().GetIntimacy(), 25);
    EXPECT_FALSE(scene->GetLeaveFlag());
    // The second refusal brings intimacy to exactly 20, which still lets him stay; the third makes
    // it 15, returns 1 and adds the closing line S9342.
    EXPECT_EQ(scene->RejectDonation(1000), 0);
    EXPECT_EQ(scene->RejectDonation(1000), 1);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S9343", "S9343", "S9343", "S9342"}));
    EXPECT_TRUE(scene->GetLeaveFlag());
}

TEST_F(CourtNoble, OrdersNeedAContributionAtLeastTheTargetsAndSetStoryFlagSix) {
    auto scene = Enter();
    const int target = 1;
    CForce& own = GetForceByIndex(0);
    CForce& other = GetForceByIndex(target);
    Noble().SetIntimacy(100);
    own.SetCourtContribution(10);
    other.SetCourtContribution(11);
    // 10 against 11 is one point short, so the request is refused and flag 6 stays clear, leaving
    // him free to ask again.
    scene->GrantPeaceOrder(target);
    EXPECT_EQ(talk.Ids(), std::vector<std::string>{"S8342"});
    EXPECT_FALSE(GetProtagonistTable().IsStoryFlagSet(6));

    talk.lines.clear();
    own.SetCourtContribution(200);
    scene->GrantPeaceOrder(target);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S8346", "N8347"}));
    EXPECT_TRUE(other.IsFlag64Set());
    EXPECT_EQ(own.GetCourtContribution(), 1);
    EXPECT_EQ(Noble().GetIntimacy(), 80);
    EXPECT_TRUE(GetProtagonistTable().IsStoryFlagSet(6));
    // Neither command can be asked again.
    talk.lines.clear();
    // The flag set by the peace order blocks the edict as well, so both commands give the same
    // refusal.
    scene->IssuePeaceOrder();
    scene->IssuePunitiveEdict();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S8336", "S8336"}));
}

// The noble weighs the protagonist's intellect as it stands, with what his
// items add: with intimacy 100, no eloquence nor etiquette and no card, an
// order over a force 29 points of contribution behind needs (100 + intellect)
// / 3 above 61.
TEST_F(CourtNoble, AnOrderWeighsHisIntellectWithWhatHisItemsAdd) {
    // (100 + 80) / 3 is 60 and fails against 61; with the item's 6 points, (100 + 86) / 3 is 62
    // and passes.
    struct Case {
        int bonus;
        const char* answer;
    } cases[] = {{0, "S8343"}, {6, "S8346"}};
    const int target = 1;
    auto scene = Enter();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bonus);
        talk.lines.clear();
        // Everything is set anew for each case, because a granted order changes intimacy,
        // contribution and flag 6.
        Noble().SetIntimacy(100);
        Hero().SetBaseAbility(3, 80);
        Hero().SetSkillLevel(12, 0);
        Hero().SetSkillLevel(13, 0);
        GiveAbilityItem(3, c.bonus);
        ASSERT_EQ(Hero().nGetAbility(3), 80 + c.bonus);
        ASSERT_FALSE(ProtagonistOwnsCatalogueEntry(1086));
        GetProtagonistTable().SetStoryFlag(6, 0);
        GetForceByIndex(0).SetCourtContribution(39);
        GetForceByIndex(target).SetCourtContribution(10);
        scene->GrantPeaceOrder(target);
        ASSERT_FALSE(talk.Ids().empty());
        // Only the first line is compared, since a granted order is followed by a second one.
        EXPECT_EQ(talk.Ids().front(), c.answer);
    }
}

TEST_F(CourtNoble, AnEdictNeedsIntimacySixty) {
    auto scene = Enter();
    const int target = 1;
    GetForceByIndex(0).SetCourtContribution(200);
    GetForceByIndex(target).SetCourtContribution(0);
    Noble().SetIntimacy(59);
    scene->GrantPunitiveEdict(target);
    // Contribution stands at 200 to 0, so intimacy alone causes this refusal, though the line is
    // the one a short contribution gets.
    EXPECT_EQ(talk.Ids(), std::vector<std::string>{"S8342"});
    talk.lines.clear();
    Noble().SetIntimacy(100);
    scene->GrantPunitiveEdict(target);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S8340", "N8341"}));
    // The hostility is not symmetrical: the protagonist's force holds it for 60 months, the target
    // for 30.
    EXPECT_EQ(GetForceByIndex(0).GetHostilityMonths(target), 60);
    EXPECT_EQ(GetForceByIndex(target).GetHostilityMonths(0), 30);
    EXPECT_TRUE(GetProtagonistTable().IsStoryFlagSet(6));
}

}  // namespace
