/*
 * Plays visits to the musician's house with scripted answers and checks who keeps it, which
 * instruments he offers, and what a haggle does to the price, his intimacy and the visit. The
 * scene reads the shared world, so owners, intimacy and skill are set before the call under test.
 * The talk object feeds the menu choices and keeps the spoken lines in order, while a fixed
 * mini-game score stands in for real play. Offers and prices come back as two vectors of equal
 * length.
 */
#include "facilities/musician_house.h"

#include "minigames/mini_games.h"
#include "shell/game_shell.h"
#include "tests/facilities/town_house_fixture.h"
#include "ui/modal_loop.h"
#include "world/calendar.h"
#include "world/item_table.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using facilitytest::TownHouseTest;
constexpr int kMusicianHouseTown = 212;

class Musician : public TownHouseTest {
protected:
    // The 10 is the same facility number that SetFacilityOwner takes in the last test. Given
    // PERSON_NONE, the house has no owner and the scene falls back on kMusician.
    std::unique_ptr<CMusicianHouseScene> Enter(int keeper) {
        return Visit<CMusicianHouseScene>(kMusicianHouseTown, 10, keeper);
    }
};

TEST_F(Musician, WithoutAnOwnerTheKeeperIs1000) {
    EXPECT_EQ(Enter(PERSON_NONE)->GetKeeper(), CMusicianHouseScene::kMusician);
    auto scene = Enter(426);
    EXPECT_EQ(scene->GetKeeper(), 426);
    EXPECT_EQ(GetWorld().CWorldHeader::Record().chosenPerson, 426);
}

// The rows he does not offer are left out of the menu, not greyed.
TEST_F(Musician, TheRowsHeDoesNotOfferAreLeftOutOfTheMenu) {
    auto scene = Enter(426);
    ExpectMenuLeavesOutRows(*scene, &CMusicianHouseScene::FillMusicianMenuFlags, 9231);
}

// The cases fit a discount of value times intimacy over 1000, rounded down before it is
// subtracted. For the value 154, intimacy 100 gives 15.4, so 15 comes off and 139 is left;
// intimacy 50 gives 7.7, so 7 comes off and 147 is left. Rounding the final price down instead
// would give 138 and 146.
TEST_F(Musician, TheInstrumentPriceIsAtMostATenthOff) {
    CItem& it = GetItemById(111);  // value 154
    struct Case {
        int intimacy, price;
    } cases[] = {{0, 154}, {100, 139}, {50, 147}, {1, 154}};
    for (const Case& c : cases) EXPECT_EQ(GetInstrumentPrice(c.intimacy, &it), c.price) << c.intimacy;
    // A null item is priced at 0.
    EXPECT_EQ(GetInstrumentPrice(50, nullptr), 0);
}

TEST_F(Musician, LowGradesAreNeverSoldAndStockOnlyWithOddConstantIds) {
    // A fine piece of the keeper's own is offered; one of another's is not.
    const int own = 184, foreign = 250;
    // Above grade 4 the owner decides whether a piece is offered, so both must lie there for the
    // owner to be what tells them apart.
    for (int id : {own, foreign}) ASSERT_GE(GetItemById(id).GetGrade(), 5) << id;
    GetItemById(own).SetOwner(CMusicianHouseScene::kMusician);
    GetItemById(foreign).SetOwner(426);
    // The catalogue's instruments of grade 2 or less, and even ones of 3 and 4.
    std::vector<uint32_t> never;
    for (int id = 0; id < CONSTANT_ITEM_COUNT; ++id) {
        CItem& it = GetItemById(id);
        // Grades 3 and 4 are barred here by an even id alone, so 112 of grade 3 would be collected
        // and 113 would not. Ids stay below CONSTANT_ITEM_COUNT.
        if (it.GetCategory() == 2 && (it.GetGrade() <= 2 || (it.GetGrade() <= 4 && id % 2 == 0)))
            never.push_back(static_cast<uint32_t>(id));
    }
    ASSERT_FALSE(never.empty());
    auto scene = Enter(PERSON_NONE);
    std::vector<uint32_t> offers, prices;
    ASSERT_GT(scene->nListInstrumentOffers(offers, prices), 0);
    ASSERT_EQ(offers.size(), prices.size());
    int stock = 0, fine = 0;
    for (uint32_t id : offers) {
        CItem& it = GetItemById(static_cast<int>(id));
        EXPECT_EQ(it.GetCategory(), 2) << id;
        EXPECT_GE(it.GetGrade(), 3) << id;
        // Each offer falls under one of two rules: stock of grade 3 or 4 needs an odd id below
        // 300, and anything finer must belong to the keeper.
        if (it.GetGrade() <= 4) {
            ++stock;
            EXPECT_EQ(id % 2, 1u) << id;
            EXPECT_LT(id, 300u) << id;
        } else {
            ++fine;
            EXPECT_EQ(it.GetOwner(), scene->GetKeeper()) << id;
        }
    }
    // Both kinds must have turned up, or the loop above would have left one of its rules untried.
    EXPECT_GT(stock, 0);
    EXPECT_GT(fine, 0);
    const auto offered = [&](uint32_t id) { return std::find(offers.begin(), offers.end(), id) != offers.end(); };
    EXPECT_TRUE(offered(own));
    EXPECT_FALSE(offered(foreign));
    for (uint32_t id : never) EXPECT_FALSE(offered(id)) << id;
}

// Keeper 426 holds back the two dearest, 6008 and 6000, and offers the one worth 1024. In the
// second case all three are missing for a different reason: they belong to 426, not to the keeper
// 1000.
TEST_F(Musician, Keeper426WithholdsTheUniquePiecesRankedFirstAndSecondByValue) {
    // Three unique instruments of his own: 251 (6008), 250 (6000) and 184 (1024).
    for (int id : {184, 250, 251}) {
        ASSERT_TRUE(GetItemById(id).IsUnique()) << id;
        GetItemById(id).SetOwner(426);
    }
    struct Case {
        int keeper;
        std::vector<uint32_t> offered, withheld;
    } cases[] = {{426, {184}, {250, 251}}, {1000, {}, {184, 250, 251}}};
    for (const Case& c : cases) {
        // Keeper 1000 is reached by leaving the house without an owner, not by naming him as one.
        auto scene = Enter(c.keeper == 1000 ? PERSON_NONE : c.keeper);
        ASSERT_EQ(scene->GetKeeper(), c.keeper);
        std::vector<uint32_t> offers, prices;
        scene->nListInstrumentOffers(offers, prices);
        auto has = [&](uint32_t id) { return std::find(offers.begin(), offers.end(), id) != offers.end(); };
        for (uint32_t id : c.offered) EXPECT_TRUE(has(id)) << c.keeper << " " << id;
        for (uint32_t id : c.withheld) EXPECT_FALSE(has(id)) << c.keeper << " " << id;
        // His stock instruments stay on offer in any position.
        EXPECT_TRUE(has(111)) << c.keeper;
    }
}

// The limit is the smaller of what the gold buys and the room left up to 99. A price of 0 is
// divided as 1, so 50 gold allows 50. With 95 already held, 100000 gold at 10 each would buy
// 10000, but only 4 fit.
TEST_F(Musician, AFreeInstrumentCountsAsCostingOne) {
    struct Case {
        int gold, price, count, most;
    } cases[] = {{1000, 100, 0, 10}, {1000, 0, 0, 99}, {50, 0, 0, 50}, {100000, 10, 95, 4}};
    for (const Case& c : cases) EXPECT_EQ(nInstrumentAmountLimit(c.gold, c.price, c.count), c.most) << c.price;
}

// A zero score ends the haggle before an offer is made: after the menu comes the refusal S9240 and
// no second menu. Intimacy falls from 40 to 35.
TEST_F(Musician, AHaggleScoredZeroCostsFiveIntimacyAndEndsTheVisit) {
    auto scene = Enter(426);
    Hero().SetSkillLevel(11, 1);
    GetAnyPersonById(426).SetIntimacy(40);
    SetFixedMiniGameScore(0);
    talk.answers = {0};  // "交涉"
    int total = 1000;
    EXPECT_EQ(scene->bHaggle(total, 1), 0);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"M0", "S9240"}));
    EXPECT_EQ(GetAnyPersonById(426).GetIntimacy(), 35);
    EXPECT_TRUE(scene->GetLeaveFlag());
}

TEST_F(Musician, ADeclinedOfferCostsTenIntimacyAndADay) {
    auto scene = Enter(426);
    Hero().SetSkillLevel(11, 1);
    GetAnyPersonById(426).SetIntimacy(40);
    SetFixedMiniGameScore(50);
    // The second answer belongs to the offer menu, which opens because the score of 50 produced an
    // offer.
    talk.answers = {0, 1};  // "交涉", then decline
    const int day = GetDay();
    int total = 1000;
    EXPECT_EQ(scene->bHaggle(total, 1), 0);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"M0", "H9237", "M0", "S8244"}));
    EXPECT_EQ(GetAnyPersonById(426).GetIntimacy(), 30);
    EXPECT_NE(GetDay(), day);
    EXPECT_TRUE(scene->GetLeaveFlag());
}

// The total is changed in place. A score of 50 moves it by a tenth: 1000 becomes 900 when the
// second argument is 1 and he buys, and 1100 when it is 0 and he sells. An accepted haggle returns
// 1 and leaves the visit open.
TEST_F(Musician, AHaggledPriceComesDownByTheScore) {
    auto scene = Enter(426);
    Hero().SetSkillLevel(11, 1);
    SetFixedMiniGameScore(50);
    talk.answers = {0, 0};  // "交涉", then "承諾"
    int total = 1000;
    EXPECT_EQ(scene->bHaggle(total, 1), 1);
    EXPECT_EQ(total, 900);
    // The price is left standing under the offer menu.
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"M0", "H9237", "M0"}));
    EXPECT_FALSE(scene->GetLeaveFlag());
    // The protagonist buys: the game is played in its buyer's mode.
    EXPECT_EQ(GetLastHaggleMode(), 1);
    // Selling, the price goes up by the score, and stands the same way.
    talk.lines.clear();
    talk.answers = {0, 0};
    total = 1000;
    EXPECT_EQ(scene->bHaggle(total, 0), 1);
    EXPECT_EQ(total, 1100);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"M0", "H9247", "M0"}));
}

// An arrival that ends the visit (the valuables search took place) still
// leaves the keeper acquainted with the protagonist.
class LeavingMusician : public CMusicianHouseScene {
public:
    using CMusicianHouseScene::CMusicianHouseScene;
    // Replaces the arrival with the leave flag alone, so the visit is over before any menu.
    void Arrive() override { SetLeaveFlag(); }
};

// The visit is set up by hand because it needs the derived scene. The acquaintance is cleared
// first, so that finding it set afterwards can be put down to this visit.
TEST_F(Musician, TheKeeperMeetsTheProtagonistEvenWhenTheArrivalEndsTheVisit) {
    StandIn(kMusicianHouseTown);
    static_cast<CTown&>(GetPlaceById(kMusicianHouseTown)).SetFacilityOwner(10, 426);
    GetAnyPersonById(426).SetAcquainted(0);
    auto scene = std::make_unique<LeavingMusician>(GetPlaceById(kMusicianHouseTown));
    {
        // The update scope closes with this block, before the scene runs.
        CUpdateScope batch;
        scene->Show();
    }
    ASSERT_EQ(scene->GetKeeper(), 426);
    scene->Run(1, RUN_NORMAL);
    ASSERT_TRUE(scene->GetLeaveFlag());
    EXPECT_TRUE(GetAnyPersonById(426).bIsAcquainted());
}

}  // namespace
