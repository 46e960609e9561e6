/*
 * Checks the treasury of the home, where gold moves between the protagonist's purse, his savings
 * and the war funds of his home castle. Each test sets the balances, queues menu answers or
 * amounts in talk, calls one treasury method and compares the balances and the recorded lines.
 * Amounts for the savings are entered in tens of gold, and -1 backs out of a question.
 */
#include "council/home/home_scene.h"

#include "tests/council/home/home_fixture.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using hometest::HomeTest;
using hometest::kCastleHome;

class HomeTreasury : public HomeTest {};

TEST_F(HomeTreasury, AFullPurseRoundedUpGreysWithdrawing) {
    auto scene = Scene();
    // 999995 rounds up to 1000000, which greys the entry; 999990 is already a whole ten and stays
    // below it.
    const struct {
        int purse;
        uint32_t withdraw;
    } cases[] = {{999995, 0}, {999990, 1}, {0, 1}};
    for (const auto& c : cases) {
        SetProtagonistGold(c.purse);
        talk.answers = {-1};
        scene->RunTreasury();
        ASSERT_EQ(talk.menuEnabled.size(), 2u);
        EXPECT_EQ(talk.menuEnabled[0], c.withdraw) << c.purse;
    }
}

TEST_F(HomeTreasury, TheSpouseSpeaksOnlyWhenSheKeepsTheHouse) {
    const struct {
        int spouse;
        bool spoken;
    } cases[] = {{1047, true}, {PERSON_NONE, false}};
    for (const auto& c : cases) {
        GetOfficerById(0).SetSpouse(c.spouse);
        auto scene = Scene();
        SetProtagonistGold(1000);
        SetProtagonistDeposit(5000);
        // The second case expects no spoken lines, so those of the first must go.
        talk.lines.clear();
        talk.amounts = {20};
        scene->WithdrawFromDeposit();
        // The entered 20 means 200 gold: 1000 + 200 = 1200 in the purse and 5000 - 200 = 4800 in
        // the savings. The 10 paid in below brings them to 4900.
        EXPECT_EQ(GetProtagonistGold(), 1200);
        EXPECT_EQ(GetProtagonistDeposit(), 4800);
        EXPECT_EQ(talk.IndexOf(14048) >= 0, c.spoken) << c.spouse;
        talk.amounts = {10};
        scene->DepositToSavings();
        EXPECT_EQ(GetProtagonistDeposit(), 4900);
        EXPECT_EQ(talk.IndexOf(14054) >= 0, c.spoken) << c.spouse;
        const int funds = GetPlaceById(kCastleHome).GetWarFunds();
        talk.amounts = {5};
        scene->DepositToFunds(1);
        // The war funds rise by the entered 5 itself, not by ten times as much, and the withdrawal
        // that follows takes them back to the start.
        EXPECT_EQ(GetPlaceById(kCastleHome).GetWarFunds(), funds + 5);
        EXPECT_EQ(talk.IndexOf(14055) >= 0, c.spoken) << c.spouse;
        talk.amounts = {5};
        scene->WithdrawFromFunds(1);
        EXPECT_EQ(GetPlaceById(kCastleHome).GetWarFunds(), funds);
        EXPECT_EQ(talk.IndexOf(14049) >= 0, c.spoken) << c.spouse;
    }
}

TEST_F(HomeTreasury, EmptySourcesAreAnsweredAndNothingMoves) {
    auto scene = Scene();
    // 9 gold is less than one unit of ten, so there is nothing to pay in; the 5 in the savings
    // below fall short in the same way.
    SetProtagonistGold(9);
    scene->Deposit();
    EXPECT_GE(talk.IndexOf(14051), 0);
    SetProtagonistDeposit(5);
    scene->WithdrawFromDeposit();
    EXPECT_GE(talk.IndexOf(14044), 0);
    EXPECT_EQ(GetProtagonistGold(), 9);
    EXPECT_EQ(GetProtagonistDeposit(), 5);
}

TEST_F(HomeTreasury, ATownHomeKeepsNoWarFunds) {
    constexpr int kTown = 182;
    GetOfficerById(0).SetHomePlace(kTown);
    StandIn(kTown);
    auto scene = Scene(kTown);
    SetProtagonistGold(1000);
    scene->WithdrawFromFunds(1);
    EXPECT_GE(talk.IndexOf(14045), 0);
    EXPECT_EQ(GetProtagonistGold(), 1000);
    // Giving to the war funds is not offered at a town; the savings are.
    talk.answers = {-1};
    talk.lines.clear();
    scene->Deposit();
    // A single record of kind M means that the menu opened and the answer -1 ended the visit with
    // no line or amount question after it.
    ASSERT_EQ(talk.Ids().size(), 1u);
    EXPECT_EQ(talk.lines[0].what, 'M');
    EXPECT_EQ(talk.menuShown, (std::vector<uint32_t>{1, 0}));
    // At the castle home the same menu offers both.
    scene.reset();
    // Both the home and the place he stands in move back to the castle before the new scene is
    // built.
    GetOfficerById(0).SetHomePlace(kCastleHome);
    StandIn(kCastleHome);
    auto castle = Scene(kCastleHome);
    talk.answers = {-1};
    talk.lines.clear();
    castle->Deposit();
    ASSERT_EQ(talk.Ids().size(), 1u);
    EXPECT_EQ(talk.menuShown, (std::vector<uint32_t>{1, 1}));
}

TEST_F(HomeTreasury, OutsideAFactionThereIsNoSubmenu) {
    Hero().SetFaction(FACTION_NONE);
    auto scene = Scene();
    SetProtagonistGold(100);
    SetProtagonistDeposit(100);
    talk.amounts = {-1, -1};
    scene->Withdraw();
    scene->Deposit();
    // No menu is recorded: each call goes straight from its line to the amount question. A10 fits
    // the 100 gold on either side, counted in tens.
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S14046", "A10", "S14053", "A10"}));
}

}  // namespace
