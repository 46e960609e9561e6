/*
 * Checks the item table against the sample world: fixed rows that come with the data, and custom
 * rows that can be filled and cleared while playing. The tests reach items through GetItemById,
 * which hands out references into the shared table, so a change made through one is seen by the
 * searches and by saving. Grades up to 4 are stock counted in pieces, while grades from 5 are
 * unique items with an owner. Several rules also depend on the protagonist, so those tests set him
 * first.
 */
#include "platform/platform.h"
#include "sample_world.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "shell/scenario_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using worldtest::SampleWorldTest;

class ItemTest : public SampleWorldTest {
protected:
    // A free custom item of the given grade and kind.
    CItem& MakeCustom(int grade, int kind) {
        // The search passes over a row once it is filled, so two calls in a row give neighbouring
        // rows. Clearing comes before the setters so that nothing from an earlier use shows
        // through.
        int id = GetItemTable().FindFreeCustomItem();
        // EXPECT is used because an ASSERT cannot stand in a function that returns a value.
        EXPECT_NE(id, ITEM_NONE);
        CItem& item = GetItemById(id);
        item.ClearCustom();
        item.SetValue(100);
        item.SetGrade(grade);
        item.SetKind(kind);
        return item;
    }
    // The first fixed item of a grade range.
    static int FirstFixedItem(int lowGrade, int highGrade) {
        for (int id = 0; id < CONSTANT_ITEM_COUNT; ++id) {
            int g = GetItemById(id).GetGrade();
            // Kind 25, the travel passes, is skipped, so a test that wants any unique item does
            // not disturb them.
            if (g >= lowGrade && g <= highGrade && GetItemById(id).GetKind() != 25) return id;
        }
        return ITEM_NONE;
    }
};

TEST_F(ItemTest, TheSampleRowsCoverEveryKindAndGradeWithTheNineTravelPasses) {
    bool kinds[ITEM_KIND_COUNT] = {}, grades[8] = {};
    // Every fixed row is visited, so a single unnamed or free row fails at once, while the two
    // arrays gather which kinds and grades turned up.
    for (int id = 0; id < CONSTANT_ITEM_COUNT; ++id) {
        CItem& item = GetItemById(id);
        ASSERT_NE(item.GetName()[0], 0) << id;
        ASSERT_NE(item.GetValue(), ITEM_VALUE_FREE) << id;
        kinds[item.GetKind()] = grades[item.GetGrade()] = true;
    }
    for (bool k : kinds) EXPECT_TRUE(k);
    for (bool g : grades) EXPECT_TRUE(g);
    for (int id = 123; id <= 131; ++id) {
        EXPECT_EQ(GetItemById(id).GetKind(), 25);
        EXPECT_EQ(GetItemById(id).GetGrade(), 6);
        EXPECT_EQ(GetItemById(id).GetCategory(), 5);
    }
    EXPECT_EQ(plat::Big5ToUtf8(GetItemById(123).GetName()), "北陸文牒");
}

TEST_F(ItemTest, ChunkEighteenGivesOwnersCountsAndItemsOutOfPlay) {
    int owned = 0, held = 0, out = 0;
    for (int id = 0; id < CONSTANT_ITEM_COUNT; ++id) {
        CItem& item = GetItemById(id);
        if (item.IsUnique() && item.GetOwner() != PERSON_NONE) ++owned;
        if (!item.IsUnique() && item.GetCount() > 0) ++held;
        if (!item.IsInPlay()) ++out;
        if (!item.IsUnique()) {
            EXPECT_EQ(item.GetOwner(), PERSON_NONE);
        }
    }
    // Lower bounds rather than exact figures: enough rows of each sort must exist for the other
    // checks to mean something.
    EXPECT_GT(owned, 10);
    EXPECT_GT(held, 10);
    EXPECT_GT(out, 5);
    EXPECT_EQ(GetItemById(123).GetOwner(), 0);
    // Every custom row starts free.
    for (int id = CONSTANT_ITEM_COUNT; id < ITEM_COUNT; ++id) EXPECT_FALSE(GetItemById(id).IsUsed()) << id;
    EXPECT_EQ(GetItemTable().FindFreeCustomItem(), CONSTANT_ITEM_COUNT);
}

TEST_F(ItemTest, CountsStopAtNinetyNineAndAUniqueItemNeverHoldsMoreThanOne) {
    CItem& stock = GetItemById(FirstFixedItem(0, 4));
    stock.SetCount(95);
    stock.AddCount(10);
    // 95 + 10 = 105 is held at 99.
    EXPECT_EQ(stock.GetCount(), 99);
    stock.SetCount(120);  // the 7-bit field would hold it; the game's stock never does
    EXPECT_EQ(stock.GetCount(), 99);
    stock.ReduceCount(200);
    // Taking 200 from 99 stops at 0 and does not wrap round.
    EXPECT_EQ(stock.GetCount(), 0);

    CItem& unique = MakeCustom(5, 0);
    unique.SetCount(2);
    // A count of 2 on a unique item is not cut down to 1; the item still reads 0.
    EXPECT_EQ(unique.GetCount(), 0);
    unique.SetCount(1);
    EXPECT_EQ(unique.GetCount(), 1);
    unique.AddCount(3);
    EXPECT_EQ(unique.GetCount(), 1);
}

TEST_F(ItemTest, OwnersMoveUniqueItemsIntoPlay) {
    g_Shell.SetProtagonistId(3);
    CItem& item = GetItemById(FirstFixedItem(5, 7));
    item.SetInPlay(0);
    item.SetOwner(7);
    EXPECT_EQ(item.GetOwner(), 7);
    // The count of a unique item says whether the protagonist has it: 0 with person 7, 1 once
    // person 3 owns it, 0 again when the owner is cleared.
    EXPECT_EQ(item.GetCount(), 0);
    EXPECT_TRUE(item.IsInPlay());
    item.SetOwner(3);
    EXPECT_EQ(item.GetCount(), 1);
    item.ClearOwner();
    EXPECT_EQ(item.GetOwner(), PERSON_NONE);
    EXPECT_EQ(item.GetCount(), 0);

    CItem& stock = GetItemById(FirstFixedItem(0, 4));
    // The raw owner field is compared because GetOwner gives PERSON_NONE for stock whatever the
    // row holds, and so could not show a change.
    uint16_t before = GetItemTable().StateRows()[stock.GetId()].owner;
    stock.SetOwner(7);
    EXPECT_EQ(GetItemTable().StateRows()[stock.GetId()].owner, before);
}

TEST_F(ItemTest, PuttingAnItemInPlayForTheProtagonistTakesItOutOfHisCarriedSlots) {
    g_Shell.SetProtagonistId(3);
    CItem& stock = GetItemById(FirstFixedItem(0, 4));
    stock.SetCount(2);
    stock.SetInPlay(0);
    GetProtagonistTable().AddItem(stock.GetId());
    stock.PutInPlayForProtagonist();
    EXPECT_TRUE(stock.IsInPlay());
    // The piece taken out of the carried slots joins the stock, 2 + 1 = 3.
    EXPECT_EQ(stock.GetCount(), 3);
    for (int i = 0; i < 100; ++i) EXPECT_NE(GetProtagonistTable().GetItem(i), stock.GetId());

    CItem& unique = GetItemById(FirstFixedItem(5, 7));
    unique.PutInPlayForProtagonist();
    // For a unique item the same call makes the protagonist its owner, and the count of 1 follows
    // from that.
    EXPECT_EQ(unique.GetOwner(), 3);
    EXPECT_EQ(unique.GetCount(), 1);
}

TEST_F(ItemTest, FixedItemsIgnoreTheCustomSetters) {
    CItem& item = GetItemById(0);
    // The name is copied into a string first; the bare pointer could end up being compared with
    // itself.
    std::string name = item.GetName();
    int value = item.GetValue(), kind = item.GetKind(), grade = item.GetGrade();
    item.SetName("x");
    item.SetValue(1);
    item.SetKind(30);
    item.SetGrade(7);
    item.SetAbilityBonus(9);
    item.SetPicture(3);
    EXPECT_EQ(item.GetName(), name);
    EXPECT_EQ(item.GetValue(), value);
    EXPECT_EQ(item.GetKind(), kind);
    EXPECT_EQ(item.GetGrade(), grade);
    EXPECT_FALSE(item.IsCustom());
    // An id out of range gives the first item, not an invalid reference, so a caller that must
    // notice a bad id has to test it beforehand.
    EXPECT_EQ(&GetItemById(600), &GetItemById(0));
    EXPECT_EQ(&GetItemById(-1), &GetItemById(0));
    EXPECT_TRUE(bIsItemIdWithExtra(300));
    EXPECT_FALSE(bIsItemIdWithExtra(600));
    EXPECT_EQ(GetItemById(450).nGetIndex(), 450);
    EXPECT_EQ(GetItemById(450).GetObjectKind(), 16);
}

// A name longer than its field is cut on a character boundary: never past the
// field, never half a character.
TEST_F(ItemTest, NamesAreCutOnACharacterBoundary) {
    CItem& item = MakeCustom(2, 0);
    const std::string longName = plat::Utf8ToBig5("青龍偃月大刀之真品");    // 18 bytes
    const std::string oddCut = "a" + plat::Utf8ToBig5("青龍偃月大刀之真");  // 17 bytes: a cut at 14 splits a character
    // The name holds 14 bytes and the second text 17. The 18-byte text is cut to 14 and 16, as 17
    // would split a two-byte character. With one single byte in front, the name stops at 13 and
    // the second text fits whole at 17.
    struct Case {
        std::string text;
        size_t nameBytes;
        size_t secondBytes;
    } cases[] = {
        {plat::Utf8ToBig5("寶刀"), 4, 4},
        {longName, 14, 16},
        {oddCut, 13, 17},
    };
    for (const Case& c : cases) {
        item.SetName(c.text.c_str());
        item.SetSecondText(c.text.c_str());
        // Custom rows are numbered from 0 in their own array, so the count of fixed items is taken
        // off the id.
        const CustomItemRecord& row = GetItemTable().CustomRows()[item.GetId() - CONSTANT_ITEM_COUNT];
        EXPECT_EQ(std::strlen(row.name), c.nameBytes);
        EXPECT_EQ(std::strlen(row.secondText), c.secondBytes);
        EXPECT_EQ(std::string(row.name), c.text.substr(0, c.nameBytes));
    }
    item.SetName(nullptr);
    EXPECT_STREQ(item.GetName(), "");
}

TEST_F(ItemTest, KindsGiveTheirCategoryAndWeaponKind) {
    struct Case {
        // Kinds 0 to 5 are weapons whose weapon kind equals the kind; the other samples give 7,
        // which stands for no weapon.
        int kind, category, weaponKind;
    } cases[] = {{0, 0, 0},  {5, 0, 5},  {6, 0, 7},  {7, 0, 7},  {9, 1, 7},  {16, 2, 7},
                 {22, 3, 7}, {23, 4, 7}, {25, 5, 7}, {28, 6, 7}, {32, 7, 7}, {40, 9, 7}};
    CItem& item = MakeCustom(1, 0);
    for (const Case& c : cases) {
        item.SetKind(c.kind);
        EXPECT_EQ(item.GetCategory(), c.category) << c.kind;
        EXPECT_EQ(item.GetWeaponKind(), c.weaponKind) << c.kind;
    }
    item.SetKind(25);
    EXPECT_EQ(IsItemGiftable(&item), 0);
    item.SetKind(30);
    EXPECT_EQ(IsItemGiftable(&item), 0);
    item.SetKind(3);
    EXPECT_EQ(IsItemGiftable(&item), 1);
    // A null item counts as giftable, so callers that need a real item must check for one
    // themselves.
    EXPECT_EQ(IsItemGiftable(nullptr), 1);
}

TEST_F(ItemTest, CustomItemsComeAndGoAndKeepTheHighestWeaponValue) {
    EXPECT_EQ(nGetHighestCustomWeaponValue(), 0);
    CItem& blade = MakeCustom(3, 0);
    blade.SetValue(700);
    blade.SetAbilityBonus(40);  // kept within 5 bits
    blade.SetBonusAbility(2);
    // 40 is 32 + 8, and five bits keep only the 8.
    EXPECT_EQ(blade.GetAbilityBonus(), 8);
    EXPECT_EQ(blade.GetBonusAbility(), 2);
    CItem& book = MakeCustom(3, 18);
    book.SetValue(900);
    // The book is worth 900 but is no weapon, so the blade's 700 stays the highest.
    EXPECT_EQ(nGetHighestCustomWeaponValue(), 700);
    EXPECT_EQ(GetItemTable().FindFreeCustomItem(), CONSTANT_ITEM_COUNT + 2);
    blade.ClearCustom();
    EXPECT_FALSE(blade.IsUsed());
    EXPECT_EQ(nGetHighestCustomWeaponValue(), 0);
    // The freed first row is found again before the untouched rows behind the book.
    EXPECT_EQ(GetItemTable().FindFreeCustomItem(), CONSTANT_ITEM_COUNT);
}

TEST_F(ItemTest, AMissingChunkKeepsTheCustomRowsAndAScenarioEmptiesThem) {
    CItem& item = MakeCustom(1, 3);
    // The table's own fill (the world's would run every table).
    CScenarioFile noFile;
    // The empty file has no item chunk, so the fill reports 0 and leaves the custom row as it was.
    // The same reference then shows the row emptied by a full scenario load.
    EXPECT_EQ(GetItemTable().CItemTable::InitFromScenario(&noFile), 0);
    EXPECT_TRUE(item.IsUsed());
    ASSERT_EQ(g_World.LoadScenario(1), 1);
    EXPECT_FALSE(item.IsUsed());
}

TEST_F(ItemTest, ItemsSurviveSaveAndLoad) {
    CItem& item = MakeCustom(6, 7);
    item.SetName(plat::Utf8ToBig5("赤兔").c_str());
    item.SetOwner(12);
    GetItemById(0).SetCount(42);
    std::vector<uint8_t> saved = worldtest::SaveWorld();
    // Loading the scenario in between wipes the changes, so the values checked below can only come
    // from the saved bytes.
    ASSERT_EQ(g_World.LoadScenario(1), 1);
    ASSERT_EQ(worldtest::LoadWorld(saved), 1);
    EXPECT_EQ(plat::Big5ToUtf8(item.GetName()), "赤兔");
    EXPECT_EQ(item.GetOwner(), 12);
    EXPECT_EQ(GetItemById(0).GetCount(), 42);
    // Saving once more must give the same bytes, which also covers the fields not checked one by
    // one.
    EXPECT_EQ(worldtest::SaveWorld(), saved);
}

TEST_F(ItemTest, TravelPassHoldersAreFoundByTheirSets) {
    g_Shell.SetProtagonistId(PERSON_NONE);
    // The sample world hands out passes from the start, 123 to person 0 for one, so all nine are
    // taken back first.
    for (int id = 123; id <= 131; ++id) GetItemById(id).SetOwner(PERSON_NONE);
    EXPECT_EQ(FindHolderOfItemSetA(5), PERSON_NONE);
    GetItemById(124).SetOwner(5);
    EXPECT_EQ(FindHolderOfItemSetA(5), 5);
    EXPECT_EQ(FindHolderOfItemSetB(5), PERSON_NONE);
    g_Shell.SetProtagonistId(3);
    GetItemById(130).SetOwner(3);
    // Person 5 has no pass of this set, yet the search answers 3: the protagonist's own pass 130
    // serves as well.
    EXPECT_EQ(FindHolderOfItemSetC(5), 3);
}

}  // namespace

namespace {

TEST_F(ItemTest, TheSameKindGivesTheLowestGradeInPlay) {
    const int kind = 3;
    int any = ITEM_NONE;
    for (int id = 0; id < ITEM_COUNT; ++id) {
        CItem& it = GetItemById(id);
        if (!it.IsUsed() || it.GetKind() != kind) continue;
        // This ends up as the last used item of the kind. It only names the kind for the searches
        // below and is itself out of play.
        any = id;
        it.SetInPlay(0);
        if (!it.IsUnique()) it.SetCount(0);
    }
    ASSERT_NE(any, ITEM_NONE);
    // Nothing of the kind is about any more.
    EXPECT_EQ(FindItemOfSameKind(any), ITEM_NONE);
    CItem& high = MakeCustom(7, kind);
    high.SetInPlay(1);
    // Made after the grade 7 item, this one sits in a later row, so finding it shows that the
    // grade decides and not the row.
    CItem& low = MakeCustom(5, kind);
    low.SetInPlay(1);
    CItem& other = MakeCustom(5, kind + 1);
    other.SetInPlay(1);
    int lowId = low.nGetIndex();
    EXPECT_EQ(FindItemOfSameKind(any), lowId);
    EXPECT_EQ(FindItemOfSameKind(high.nGetIndex()), lowId);
    // A stock piece left of a lower grade comes first.
    int stock = ITEM_NONE;
    for (int id = 0; id < CONSTANT_ITEM_COUNT && stock == ITEM_NONE; ++id)
        if (GetItemById(id).GetKind() == kind && GetItemById(id).GetGrade() < 5) stock = id;
    ASSERT_NE(stock, ITEM_NONE);
    GetItemById(stock).SetCount(1);
    // Grade below 5 beats the custom item of grade 5, and one piece in stock is enough to be
    // found.
    EXPECT_EQ(FindItemOfSameKind(any), stock);
    // Unlike GetItemById, which falls back to item 0, this search answers ITEM_NONE for ids out of
    // range.
    EXPECT_EQ(FindItemOfSameKind(ITEM_COUNT), ITEM_NONE);
    EXPECT_EQ(FindItemOfSameKind(-1), ITEM_NONE);
}

}  // namespace
