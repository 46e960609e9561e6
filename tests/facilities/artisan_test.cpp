/*
 * Tests the artisan's scene and the functions behind it: terms by intimacy, an order from payment
 * to hand-over, the menu rows, appraisals and the statue request. The scene tests enter with a
 * chosen keeper, set his intimacy and the protagonist's gold, call a request directly, then
 * compare the recorded talk ids and the changed world state. An order lives in the timed entry
 * table, not in the scene, so it outlasts the visit that placed it.
 */
#include "facilities/artisan.h"

#include "tests/facilities/town_house_fixture.h"
#include "world/item_records.h"
#include "world/item_table.h"
#include "world/traveller_table.h"
#include "world/world_data.h"
#include "world/world_notices.h"

#include <gtest/gtest.h>

namespace {

using facilitytest::TownHouseTest;
constexpr int kTown = 213;

class Artisan : public TownHouseTest {
protected:
    // The keeper decides the timed entry the scene works on: 1001 for the ordinary order, 1005 for
    // one that no entry names.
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
    // The talk carries a tenth of the price: 400 for the 4000 that leaves 1000 of the 5000 gold.
    EXPECT_EQ(talk.Find(9370)->number0, 400u);
    EXPECT_EQ(talk.Find(9376)->number0, 55u);
    EXPECT_EQ(GetProtagonistGold(), 1000);
    EXPECT_EQ(GetAnyPersonById(1001).GetIntimacy(), 20);
    // Byte 0 holds the days left and byte 1 the ordered item. The pointer is kept, since the
    // hand-over below is checked through it.
    const uint8_t* state = GetTimedEntryTable().State(scene->GetEntry());
    ASSERT_EQ(state[0], 55);
    const int item = state[1];
    // 255 marks an empty byte, so an item with that id could not be told from no order.
    ASSERT_LE(item, 254);
    // The order row is gone while the work is under way.
    uint32_t shown[CArtisanScene::kRows] = {};
    scene->FillMenuFlags(shown);
    EXPECT_FALSE(shown[1]);
    scene.reset();

    // After 54 of the 55 days one is left, the number the keeper names on the early visit.
    for (int d = 0; d < 54; ++d) GetTimedEntryTable().CTimedEntryTable::DailyUpdate();
    talk.lines.clear();
    auto early = Enter(1001);
    early->Arrive();
    EXPECT_EQ(talk.Ids(), std::vector<std::string>{"S9364"});
    EXPECT_EQ(talk.lines[0].number0, 1u);
    early.reset();

    GetTimedEntryTable().CTimedEntryTable::DailyUpdate();
    talk.lines.clear();
    // Read before the visit, because the hand-over itself raises this counter by one.
    const int before = GetProtagonistTable().GetEncounterCounter(5);
    AnswerEverything();
    auto ready = Enter(1001);
    ready->Arrive();
    EXPECT_EQ(talk.Ids(), std::vector<std::string>{"S9363"});
    EXPECT_EQ(talk.lines[0].item0, static_cast<uint32_t>(item));
    // Both bytes go back to 255, which frees the entry for another order.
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
    // Without a changed row the picks below would prove nothing.
    ASSERT_FALSE(rows.empty());
    auto scene = Enter(1001);
    ASSERT_GE(scene->GetEntry(), 0);
    GetAnyPersonById(1001).SetIntimacy(0);
    // Picks vary from call to call, so a single ITEM_NONE would not show that the choice is empty.
    for (int n = 0; n < 10; ++n) ASSERT_EQ(PickCraftItem(1001), ITEM_NONE);
    SetProtagonistGold(5000);
    scene->RequestCraft();
    // The talk runs as for an accepted order up to the last line, where 9373 replaces 9376; gold,
    // intimacy and entry must stay untouched.
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S9370", "Q9372", "S9374", "Q9375", "S9373"}));
    EXPECT_EQ(GetProtagonistGold(), 5000);
    EXPECT_EQ(GetAnyPersonById(1001).GetIntimacy(), 0);
    EXPECT_EQ(GetTimedEntryTable().State(scene->GetEntry())[0], 255);
}

// A keeper whom no timed entry names shares entry 0: he takes an order into
// it and then offers no other while it runs.
TEST_F(Artisan, AKeeperWithoutAnEntrySharesEntryZero) {
    // A result of TIMED_ENTRY_COUNT or more means that no entry has this key.
    ASSERT_GE(CTimedEntryTable::FindEntryByKey(1005), TIMED_ENTRY_COUNT);
    auto scene = Enter(1005);
    EXPECT_EQ(scene->GetEntry(), 0);
    const uint8_t* state = GetTimedEntryTable().State(0);
    ASSERT_EQ(state[0], 255);
    uint32_t shown[CArtisanScene::kRows] = {};
    scene->FillMenuFlags(shown);
    EXPECT_EQ(ShownRows(shown, CArtisanScene::kRows), (std::vector<int>{0, 1, 2}));
    GetAnyPersonById(1005).SetIntimacy(0);
    SetProtagonistGold(5000);
    scene->RequestCraft();
    EXPECT_EQ(state[0], 55);
    // The array still holds the earlier flags, so this also shows that the fill clears row 1
    // rather than only setting rows.
    scene->FillMenuFlags(shown);
    EXPECT_EQ(ShownRows(shown, CArtisanScene::kRows), (std::vector<int>{0, 2}));
}

// Art objects (kinds 8 and 9) from every keeper; keeper 1003 also makes
// musical instruments (kind 12).
TEST_F(Artisan, TheWorksAreArtObjectsOrInstrumentsThatTheOrderCanHold) {
    struct Case {
        int keeper;
        bool instruments;
    } const cases[] = {{1001, false}, {1003, true}};
    for (const Case& c : cases) {
        GetAnyPersonById(c.keeper).SetIntimacy(0);
        int art = 0, instruments = 0;
        // Enough draws for keeper 1003 to show both sorts of work, and for a stray instrument from
        // 1001 to turn up.
        for (int n = 0; n < 200; ++n) {
            const int item = PickCraftItem(c.keeper);
            ASSERT_NE(item, ITEM_NONE) << c.keeper;
            EXPECT_LE(item, 254);
            const int kind = GetItemById(item).GetKind();
            if (kind == 12) ++instruments;
            else if (kind == 8 || kind == 9) ++art;
            else ADD_FAILURE() << c.keeper << " made kind " << kind;
        }
        EXPECT_GT(art, 0) << c.keeper;
        EXPECT_EQ(instruments > 0, c.instruments) << c.keeper;
    }
}

// The rows the table does not offer are left out of the menu, never shown
// greyed: without an own organisation the statue, plaque and tea rows.
TEST_F(Artisan, TheRowsHeDoesNotOfferAreLeftOutOfTheMenu) {
    auto scene = Enter(1001);
    ASSERT_GE(scene->GetEntry(), 0);
    ASSERT_FALSE(GetProtagonistTable().HasOwnFaction());
    uint32_t shown[CArtisanScene::kRows] = {};
    scene->FillMenuFlags(shown);
    ASSERT_EQ(ShownRows(shown, CArtisanScene::kRows), (std::vector<int>{0, 1, 2}));
    ExpectMenuLeavesOutRows(*scene, &CArtisanScene::FillMenuFlags, 9369);
}

// The request at a tea gathering is made before the card of catalogue entry
// 1090 is shown.
CTalkRecorder* g_artisanTalk = nullptr;
// Puts text notices into the same list as the talk lines, so that their order can be compared by
// index. The observer is a plain function, hence the global pointer to the recorder.
void NoteArtisanText(int kind, int, int message, int) {
    if (kind != NOTICE_TEXT || !g_artisanTalk) return;
    TalkLine line{};
    line.what = 'X';
    line.id = static_cast<uint32_t>(message);
    g_artisanTalk->lines.push_back(line);
}

TEST_F(Artisan, TheTeaRequestIsMadeBeforeTheCardIsShown) {
    auto scene = Enter(1001);
    SetProtagonistCatalogueBit(5, 1090, 1);
    ASSERT_TRUE(ProtagonistOwnsCatalogueEntry(1090));
    AnswerEverything();  // the card's text is clicked away
    g_artisanTalk = &talk;
    SetWorldNoticeObserver(NoteArtisanText);
    RunTeaAppraisalInvitation(1001);
    // Observer and pointer are dropped before the asserts, which may leave the test early; the
    // recorder belongs to the fixture and must not be reached after it.
    SetWorldNoticeObserver(nullptr);
    g_artisanTalk = nullptr;
    const int ask = talk.IndexOf(5136);
    const int card = talk.IndexOf(1321);
    // A missing line has index -1, which would pass as earlier than the card.
    ASSERT_GE(ask, 0);
    ASSERT_GE(card, 0);
    EXPECT_LT(ask, card);
}

TEST_F(Artisan, WhoAppraisesWhat) {
    struct Case {
        // The answer hangs on keeper and category together: category 5 is taken by 1002 and 1003
        // but not by 1001.
        int keeper, category, yes;
    } cases[] = {{1001, 1, 1}, {1001, 3, 0}, {1002, 3, 0}, {1003, 3, 1}, {1001, 5, 0},
                 {1002, 5, 1}, {1003, 5, 1}, {1003, 0, 0}, {1003, 2, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(bArtisanAppraises(c.keeper, c.category), c.yes) << c.keeper << " " << c.category;
}

TEST_F(Artisan, AStatueIsNeverCarvedBelowIntimacy26) {
    auto scene = Enter(1001);
    Hero().SetSkillLevel(12, 6);
    // The highest intimacy that is still refused.
    GetAnyPersonById(1001).SetIntimacy(25);
    for (int n = 0; n < 10; ++n) {
        // The recorder keeps adding lines, so each request needs an empty list to be compared
        // alone.
        talk.lines.clear();
        scene->RequestStatue();
        EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S5162", "S5163"}));
    }
    EXPECT_FALSE(GetProtagonistTable().IsHouseMember(1001));
}

}  // namespace
