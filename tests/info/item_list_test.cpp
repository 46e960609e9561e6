#include "engine/big5.h"
#include "info/item_list.h"
#include "tests/info/info_fixture.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/item_table.h"
#include "world/name_orderings.h"
#include "world/world_data.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/protagonist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ItemListTest : public InfoTest {
protected:
    static std::vector<uint32_t> Items(const CItemListData& data) {
        std::vector<uint32_t> ids;
        for (const ItemListRow& r : data.all) ids.push_back(r.item);
        return ids;
    }
    // Clicks that page the talk window on.
    void ClickThrough(int clicks) {
        std::string lines;
        for (int i = 0; i < clicks; ++i) lines += Click(300 + 400 * static_cast<uint64_t>(i), 400, 300);
        Script(lines);
    }
};

TEST_F(ItemListTest, AFreshSelectionSortsByNameThenByPriceLargestFirst) {
    // Two rows at 30 keep their name order; the unidentified row stays last.
    const uint32_t a = 35, b = 36, c = 45, hidden = 46;
    ASSERT_GT(CompareNameTexts(GetItemById(35).GetName(), GetItemById(36).GetName()), 0);
    const uint32_t identified[] = {a, b, c};
    const uint32_t prices[] = {30, 30, 90};
    CListSelection selection;
    ASSERT_EQ(selection.sortColumn, -1);
    CItemListData data;
    data.Build(identified, 3, &hidden, 1, prices, 3, &selection);
    data.SortFresh();
    EXPECT_EQ(Items(data), (std::vector<uint32_t>{c, b, a, hidden}));
    data.ApplyTab();
    EXPECT_EQ(data.PriceOf(0), 90u);
    // The name sort descending puts a before b, still behind c.
    selection.ascending = 0;
    data.Build(identified, 3, &hidden, 1, prices, 3, &selection);
    data.SortFresh();
    EXPECT_EQ(Items(data), (std::vector<uint32_t>{c, a, b, hidden}));
}

TEST_F(ItemListTest, UnidentifiedRowsStayLastWhicheverWayAColumnSorts) {
    const uint32_t identified[] = {35, 45, 174, 29};
    const uint32_t unidentified[] = {36, 46};
    for (uint32_t bit : {1u, 2u, 4u, 8u, 16u, 32u})
        for (int direction : {1, 0}) {
            CListSelection selection;
            CItemListData data;
            data.Build(identified, 4, unidentified, 2, nullptr, 0, &selection);
            data.SortByColumn(bit, direction);
            const std::vector<uint32_t> ids = Items(data);
            ASSERT_EQ(ids.size(), 6u);
            EXPECT_EQ(data.all[4].identified + data.all[5].identified, 0u) << bit << " " << direction;
        }
}

TEST_F(ItemListTest, ValueAndPriceRunLargestFirstWhereKindsRunSmallestFirst) {
    const uint32_t ids[] = {45, 29, 174};  // grades 1, 0, 5
    CListSelection selection;
    CItemListData data;
    data.Build(ids, 3, nullptr, 0, nullptr, 0, &selection);
    CItemColumnModel columns(data, 0x1e);
    data.ApplyTab();
    int32_t row = 1;                  // item 29 selected
    columns.SortByColumn(2, 1, row);  // "價值", the first click
    EXPECT_EQ(Items(data), (std::vector<uint32_t>{174, 45, 29}));
    EXPECT_EQ(selection.sortColumn, 4);
    EXPECT_EQ(selection.ascending, 1u);
    EXPECT_EQ(row, 2);                // the selection follows the row
    columns.SortByColumn(0, 1, row);  // "種類" ascending: the kinds smallest first
    EXPECT_EQ(GetItemById(static_cast<int>(data.all[0].item)).GetKind(), 0);
}

TEST_F(ItemListTest, TabsKeepTheRowsOfOneCategoryInTheirOrder) {
    const uint32_t ids[] = {45, 29, 174, 30, 35};
    CListSelection selection;
    CItemListData data;
    data.Build(ids, 5, nullptr, 0, nullptr, 0, &selection);
    EXPECT_TRUE(data.categoryPresent[0]);
    EXPECT_TRUE(data.categoryPresent[1 + 7]);  // medicine
    EXPECT_FALSE(data.categoryPresent[1 + 3]);
    selection.tab = 1 + 7;
    data.ApplyTab();
    ASSERT_EQ(data.shown.size(), 2u);
    EXPECT_EQ(data.shown[0].item, 29u);
    EXPECT_EQ(data.shown[1].item, 30u);
}

TEST_F(ItemListTest, EquippingTheEquippedItemSays21063AndChangesNothing) {
    CProtagonist& me = GetProtagonistTable();
    me.SetEquippedWeapon(174);
    ClickThrough(1);
    EXPECT_EQ(EquipItem(174), 0);
    EXPECT_EQ(me.GetEquippedWeapon(), 174);
    EXPECT_EQ(g_MessageWindow.GetLastText(), g_MessageText.GetText(21063));
    // Another weapon is worn; a non-equipment kind does nothing.
    ClickThrough(1);
    EXPECT_EQ(EquipItem(35), 1);
    EXPECT_EQ(me.GetEquippedWeapon(), 35);
    EXPECT_EQ(EquipItem(45), 0);
}

struct MedicineCase {
    int kind, grade, health, ill;
    int used;
    MessageId last;
    int healthAfter, illAfter;
};

TEST_F(ItemListTest, MedicineByHealthGradeAndIllness) {
    const MedicineCase cases[] = {
        {29, 2, 100, 0, 0, 21069, 100, 0},                                  // at full health nothing is used
        {29, 0, 40, 0, 1, 21075, 40, 0},                                    // grade 0: used up, no effect
        {29, 2, 50, 0, 1, 21070, 100, 0},                                   // h + 25 g = 100
        {29, 1, 30, 1, 1, 21072, 55, 0},                                    // 55 cures
        {29, 1, 10, 1, 1, 21073, 35, 1},                                    // 35 does not
        {29, 1, 10, 0, 1, 21071, 35, 0},   {32, 1, 60, 0, 1, 21068, 1, 1},  // poison
        {32, 1, 1, 1, 1, 21066, 1, 1},
    };
    const int me = GetProtagonistId();
    CPerson& person = GetAnyPersonById(me);
    CProtagonist& state = GetProtagonistTable();
    // A made item, whose kind and grade can be set.
    const int item = GetItemTable().FindFreeCustomItem();
    ASSERT_TRUE(bIsItemIdWithExtra(item));
    GetItemById(item).SetValue(10);
    for (const MedicineCase& c : cases) {
        CItem& medicine = GetItemById(item);
        medicine.SetKind(c.kind);
        medicine.SetGrade(c.grade);
        GiveItemToPerson(item, me, 2);
        const int before = medicine.GetCount();
        state.SetHealth(c.health);
        person.SetIll(c.ill);
        ClickThrough(4);
        EXPECT_EQ(UseItem(item), c.used) << c.kind << " " << c.grade << " " << c.health;
        EXPECT_EQ(g_MessageWindow.GetLastText(), g_MessageText.GetText(c.last)) << c.last;
        EXPECT_EQ(state.GetHealth(), c.healthAfter) << c.last;
        EXPECT_EQ(person.bIsIll() ? 1 : 0, c.illAfter) << c.last;
        EXPECT_EQ(medicine.GetCount(), before - c.used) << c.last;
    }
}

TEST_F(ItemListTest, TheOwnListShowsTabsAndThePanelAndClosesWithARightClick) {
    const uint32_t ids[] = {45, 29, 174, 30, 35, 36, 46, 55};
    const uint32_t carried[] = {56};
    Script(At(300) + "capture item-list-own\n" + Click(500, 200, 300, "r"));
    EXPECT_EQ(ShowOwnItemList(ids, 8, carried, 1, 0x16, 3, 1360, 1), 600);
    EXPECT_TRUE(plat::headless::ScriptDone());
    // Nothing to list opens nothing.
    EXPECT_EQ(ShowOwnItemList(nullptr, 0, nullptr, 0, 0x16, 3, 1360, 1), 600);
}

TEST_F(ItemListTest, AChosenItemIsDecidedInItsPopup) {
    // The list stands at (158, 49): rows from y 49 + 82; the second row,
    // then "決定" of the popup at (208, 140) + (296, 220).
    const uint32_t ids[] = {45, 174};
    CListSelection selection;
    Script(At(300) + "capture item-list-choose\n" + Click(500, 300, 49 + 82 + 30) + At(900) +
           "capture item-list-choose-popup\n" + Click(1100, 208 + 330, 140 + 240));
    const int chosen = nChooseItem(&selection, ids, 2, nullptr, 0, 0x1e, nullptr, 1360, 1);
    EXPECT_TRUE(plat::headless::ScriptDone());
    EXPECT_EQ(chosen, 45);  // 174 is dearer and stands first
    Script(Click(300, 300, 300, "r"));
    EXPECT_EQ(nChooseItem(&selection, ids, 2, nullptr, 0, 0x1e, nullptr, 1360, 1), 600);
}

TEST_F(ItemListTest, TheListHidesWithItsScrollBarWhileAChosenItemsPopupStands) {
    // More rows than fit, as a shop's sell list of a well-stocked traveller:
    // the list's bar stands right of the rows, at x 158 + 14 + 440. While the
    // popup of the chosen row stands, the list is put away whole: its bar
    // leaves the screen as it was under the dialog.
    std::vector<uint32_t> ids;
    for (uint32_t id = 0; ids.size() < 40 && id < 600; ++id)
        if (GetItemById(static_cast<int>(id)).IsUsed()) ids.push_back(id);
    ASSERT_EQ(ids.size(), 40u);
    const e2e::Area bar{612, 131, 16, 300};
    ShootBefore("item-list-popup-bar");
    ForgetCaptured("item-list-popup-bar-list");
    ForgetCaptured("item-list-popup-bar-back");
    CListSelection selection;
    Script(At(300) + "capture item-list-popup-bar-list\n" + Click(500, 300, 49 + 82 + 30) + At(900) +
           "capture item-list-popup-bar\n" + Click(1100, 300, 300, "r") + At(1300) +
           "capture item-list-popup-bar-back\n" + Click(1500, 300, 300, "r"));
    EXPECT_EQ(nChooseItem(&selection, ids.data(), static_cast<int>(ids.size()), nullptr, 0, 0x1e, nullptr, 1360, 1),
              600);
    EXPECT_TRUE(plat::headless::ScriptDone());
    // The bar stood there with the list, and the popup stood in its place.
    EXPECT_GT(e2e::Differing(Captured("item-list-popup-bar_before"), Captured("item-list-popup-bar-list"), bar), 300);
    EXPECT_GT(ChangedFromBefore("item-list-popup-bar", {208, 140, 384, 320}), 5000);
    EXPECT_EQ(ChangedFromBefore("item-list-popup-bar", bar), 0);
    // Back at the list, the bar is back with it.
    EXPECT_EQ(e2e::Differing(Captured("item-list-popup-bar-list"), Captured("item-list-popup-bar-back"), bar), 0);
}

}  // namespace
