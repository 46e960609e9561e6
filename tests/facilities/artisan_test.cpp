#include "facilities/artisan.h"

#include "tests/facilities/town_house_fixture.h"
#include "world/item_records.h"
#include "world/item_table.h"
#include "world/traveller_table.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

namespace {

using facilitytest::TownHouseTest;
constexpr int kTown = 213;

class Artisan : public TownHouseTest {
protected:
    std::unique_ptr<CArtisanScene> Enter(int keeper) { return Visit<CArtisanScene>(kTown, 13, keeper); }
};

TEST_F(Artisan, PriceDaysAndFeeAtTheEndsOfIntimacy) {
    struct Case {
        int intimacy, price, days, fee;
    } cases[] = {{100, 2000, 30, 0}, {0, 4000, 55, 100}, {50, 3000, 43, 50}};
    for (const Case& c : cases) {
        EXPECT_EQ(nCraftPrice(c.intimacy), c.price) << c.intimacy;
        EXPECT_EQ(nCraftDays(c.intimacy), c.days) << c.intimacy;
        EXPECT_EQ(nAppraisalFee(c.intimacy), c.fee) << c.intimacy;
    }
}

TEST_F(Artisan, AWorkOrderedAtIntimacyZeroIsHandedOverFiftyFiveDaysLater) {
    auto scene = Enter(1001);
    ASSERT_GE(scene->GetEntry(), 0);
    GetAnyPersonById(1001).SetIntimacy(0);
    SetProtagonistGold(5000);
    scene->RequestCraft();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S9370", "Q9372", "S9374", "Q9375", "S9376"}));
    EXPECT_EQ(talk.Find(9370)->number0, 400u);
    EXPECT_EQ(talk.Find(9376)->number0, 55u);
    EXPECT_EQ(GetProtagonistGold(), 1000);
    EXPECT_EQ(GetAnyPersonById(1001).GetIntimacy(), 20);
    const uint8_t* state = GetTimedEntryTable().State(scene->GetEntry());
    ASSERT_EQ(state[0], 55);
    const int item = state[1];
    ASSERT_LE(item, 254);
    // The order row is gone while the work is under way.
    uint32_t shown[CArtisanScene::kRows] = {};
    scene->FillMenuFlags(shown);
    EXPECT_FALSE(shown[1]);
    scene.reset();

    for (int d = 0; d < 54; ++d) GetTimedEntryTable().CTimedEntryTable::DailyUpdate();
    talk.lines.clear();
    auto early = Enter(1001);
    early->Arrive();
    EXPECT_EQ(talk.Ids(), std::vector<std::string>{"S9364"});
    EXPECT_EQ(talk.lines[0].number0, 1u);
    early.reset();

    GetTimedEntryTable().CTimedEntryTable::DailyUpdate();
    talk.lines.clear();
    const int before = GetProtagonistTable().GetEncounterCounter(5);
    AnswerEverything();
    auto ready = Enter(1001);
    ready->Arrive();
    EXPECT_EQ(talk.Ids(), std::vector<std::string>{"S9363"});
    EXPECT_EQ(talk.lines[0].item0, static_cast<uint32_t>(item));
    EXPECT_EQ(state[0], 255);
    EXPECT_EQ(state[1], 255);
    EXPECT_EQ(GetProtagonistTable().GetEncounterCounter(5), before + 1);
}

TEST_F(Artisan, WithNothingToMakeHeDeclinesBeforeAnythingIsPaid) {
    // No art object he could make: the constant art objects (kinds 8 and 9)
    // become weapons for this test; the works are all constant items.
    facilitytest::ScopedItemTypeWords rows;
    for (int id = 0; id <= 254; ++id) {
        const uint16_t word = GetItemStaticRecord(id).typeWord;
        const int kind = (word & ITEM_TYPE_KIND) >> 6;
        if (kind != 8 && kind != 9) continue;
        rows.Set(id, static_cast<uint16_t>(word & ~ITEM_TYPE_KIND));
    }
    ASSERT_FALSE(rows.empty());
    auto scene = Enter(1001);
    ASSERT_GE(scene->GetEntry(), 0);
    GetAnyPersonById(1001).SetIntimacy(0);
    for (int n = 0; n < 10; ++n) ASSERT_EQ(PickCraftItem(1001), ITEM_NONE);
    SetProtagonistGold(5000);
    scene->RequestCraft();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S9370", "Q9372", "S9374", "Q9375", "S9373"}));
    EXPECT_EQ(GetProtagonistGold(), 5000);
    EXPECT_EQ(GetAnyPersonById(1001).GetIntimacy(), 0);
    EXPECT_EQ(GetTimedEntryTable().State(scene->GetEntry())[0], 255);
}

TEST_F(Artisan, AKeeperWithoutAnEntryTakesNoOrder) {
    auto scene = Enter(1005);
    EXPECT_EQ(scene->GetEntry(), -1);
    uint32_t shown[CArtisanScene::kRows] = {};
    scene->FillMenuFlags(shown);
    EXPECT_EQ(ShownRows(shown, CArtisanScene::kRows), (std::vector<int>{0, 2}));
}

TEST_F(Artisan, TheWorksAreArtObjectsOrInstrumentsThatTheOrderCanHold) {
    for (int keeper : {1001, 1003}) {
        GetAnyPersonById(keeper).SetIntimacy(0);
        int picked = 0;
        for (int n = 0; n < 20; ++n) {
            const int item = PickCraftItem(keeper);
            if (item == ITEM_NONE) continue;
            ++picked;
            EXPECT_LE(item, 254);
            const int kind = GetItemById(item).GetKind();
            if (keeper == 1003) EXPECT_EQ(kind, 12);
            else EXPECT_TRUE(kind == 8 || kind == 9) << kind;
        }
        EXPECT_GT(picked, 0) << keeper;
    }
}

TEST_F(Artisan, WhoAppraisesWhat) {
    struct Case {
        int keeper, category, yes;
    } cases[] = {{1001, 1, 1}, {1001, 3, 0}, {1002, 3, 0}, {1003, 3, 1}, {1001, 5, 0},
                 {1002, 5, 1}, {1003, 5, 1}, {1003, 0, 0}, {1003, 2, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(bArtisanAppraises(c.keeper, c.category), c.yes) << c.keeper << " " << c.category;
}

TEST_F(Artisan, AStatueIsNeverCarvedBelowIntimacy26) {
    auto scene = Enter(1001);
    Hero().SetSkillLevel(12, 6);
    GetAnyPersonById(1001).SetIntimacy(25);
    for (int n = 0; n < 10; ++n) {
        talk.lines.clear();
        scene->RequestStatue();
        EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S5162", "S5163"}));
    }
    EXPECT_FALSE(GetProtagonistTable().IsHouseMember(1001));
}

}  // namespace
