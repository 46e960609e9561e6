/*
 * Exercises the goods card, the row sorter, the column model that turns rows into cell text, and
 * the modal chooser that ties a list to a popup card. Rows live in parallel arrays of ids, prices
 * and stock, so a sort has to move all of them together. What may be shown depends on the seen
 * flags in the global protagonist table, which tests set before they sort, read cells or open the
 * chooser. The chooser blocks until it has an answer, so its input script is queued before the
 * call.
 */
#include "engine/big5.h"
#include "engine/surface.h"
#include "info/goods_list.h"
#include "tests/info/info_fixture.h"
#include "ui/message_text.h"
#include "world/goods.h"
#include "world/ids.h"
#include "world/labels.h"
#include "world/name_orderings.h"
#include "world/place.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

namespace {

class GoodsListTest : public InfoTest {
protected:
    // The seen flags set by SeeOnly outlive a test because the protagonist table is global, so its
    // goods are cleared here before the base fixture goes down.
    void TearDown() override {
        GetProtagonistTable().ClearGoods();
        InfoTest::TearDown();
    }
    // Copies the surface row by row, so the result stays fixed when the card redraws and can be
    // compared with a later copy.
    static std::vector<uint16_t> Pixels(const CSurface* s) {
        std::vector<uint16_t> out;
        for (int y = 0; y < s->height; ++y)
            for (int x = 0; x < s->width; ++x) out.push_back(s->GetPixel16(CPoint{x, y}));
        return out;
    }
    // Every flag is cleared before the listed ones are set, so an empty list leaves no goods seen.
    static void SeeOnly(std::initializer_list<int> goods) {
        CProtagonist& me = GetProtagonistTable();
        for (int g = 0; g < GOODS_COUNT; ++g) me.SetGoodsSeen(g, 0);
        for (int g : goods) me.SetGoodsSeen(g, 1);
    }
};

TEST_F(GoodsListTest, AGoodsOutsideTheTableLeavesTheCardAsItWas) {
    CGoodsCard card;
    card.Create(CPoint{0, 0}, 10, nullptr, 0);
    // Pixels dereferences the surface, so a card without one has to stop the test here.
    ASSERT_NE(card.OwnedSurface(), nullptr);
    card.SetGoods(5);
    const std::vector<uint16_t> before = Pixels(card.OwnedSurface());
    for (int outside : {100, 101, -1}) {
        card.SetGoods(outside);
        EXPECT_EQ(card.goods, 5) << outside;
        EXPECT_EQ(Pixels(card.OwnedSurface()), before) << outside;
    }
    card.Reset();
}

TEST_F(GoodsListTest, AFourthCategoryStartsASecondRowOfCells) {
    struct Case {
        int i;
        CRect cell;
    };
    // Three cells fill a row, each 96 wide and 24 high, starting at (96, 98). Cell 5 is column 2
    // of row 1: x = 96 + 2 * 96 = 288, y = 98 + 24 = 122.
    for (const Case& c : {Case{0, {96, 98, 96, 24}}, Case{2, {288, 98, 96, 24}}, Case{3, {96, 122, 96, 24}},
                          Case{5, {288, 122, 96, 24}}}) {
        const CRect r = GoodsCategoryCell(c.i);
        EXPECT_EQ(r.x, c.cell.x) << c.i;
        EXPECT_EQ(r.y, c.cell.y) << c.i;
    }
    // Goods 26 belongs to four groups, goods 1 to one: only the first card
    // draws a cell in the second row.
    ASSERT_EQ(std::popcount(static_cast<unsigned>(GetGoodsRecord(26)->groups)), 4);
    ASSERT_EQ(std::popcount(static_cast<unsigned>(GetGoodsRecord(1)->groups)), 1);
    CGoodsCard four, one;
    four.Create(CPoint{0, 0}, 10, nullptr, 0);
    one.Create(CPoint{0, 0}, 10, nullptr, 0);
    four.SetGoods(26);
    one.SetGoods(1);
    const CRect second = GoodsCategoryCell(3);
    // Cell 3 starts at (96, 122), so both cards are sampled at (136, 124), just inside its top
    // edge.
    EXPECT_NE(four.OwnedSurface()->GetPixel16(CPoint{second.x + 40, second.y + 2}),
              one.OwnedSurface()->GetPixel16(CPoint{second.x + 40, second.y + 2}));
    four.Reset();
    one.Reset();
}

TEST_F(GoodsListTest, SortingAPricedListByNameKeepsEachPriceWithItsGoods) {
    GoodsListData data;
    data.ids = {0, 1, 2, 3, 4};
    // Price is 100 + id and stock is 10 + id, so after any reordering the id alone tells which
    // values belong in its row.
    data.prices = {100, 101, 102, 103, 104};
    data.stock = {10, 11, 12, 13, 14};
    data.hasPrices = data.hasStock = true;
    ASSERT_EQ(SortGoodsRows(1, data, kGoodsColumnName, 0), 1);
    // If the name order equalled the starting order, the pairing checks below would pass without a
    // single row having moved.
    ASSERT_NE(data.ids, (std::vector<uint32_t>{0, 1, 2, 3, 4}));
    for (size_t i = 0; i < data.ids.size(); ++i) {
        EXPECT_EQ(data.prices[i], 100 + data.ids[i]) << i;
        EXPECT_EQ(data.stock[i], 10 + data.ids[i]) << i;
        if (i) {
            EXPECT_LE(CompareNameTexts(GetGoodsNameById(static_cast<int>(data.ids[i - 1])),
                                       GetGoodsNameById(static_cast<int>(data.ids[i]))),
                      0);
        }
    }
    // By price, the largest first.
    ASSERT_EQ(SortGoodsRows(0, data, kGoodsColumnPrice, 0), 1);
    EXPECT_EQ(data.ids, (std::vector<uint32_t>{4, 3, 2, 1, 0}));
}

TEST_F(GoodsListTest, UnseenGoodsSortTogetherAsTheNoneGoods) {
    SeeOnly({3, 7});
    GoodsListData data;
    data.ids = {0, 3, 1, 7, 2};
    SortGoodsRows(1, data, kGoodsColumnName, 1);
    // The seen two in name order first, the unseen three behind them as they were.
    const bool threeFirst = CompareNameTexts(GetGoodsNameById(3), GetGoodsNameById(7)) <= 0;
    // On equal names 3 stays ahead of 7, as in the input, hence the <= 0 above; 0, 1 and 2
    // likewise keep their input order.
    EXPECT_EQ(data.ids, (threeFirst ? std::vector<uint32_t>{3, 7, 0, 1, 2} : std::vector<uint32_t>{7, 3, 0, 1, 2}));
    // Without the flag every goods sorts by its own name.
    SortGoodsRows(1, data, kGoodsColumnName, 0);
    for (size_t i = 1; i < data.ids.size(); ++i)
        EXPECT_LE(CompareNameTexts(GetGoodsNameById(static_cast<int>(data.ids[i - 1])),
                                   GetGoodsNameById(static_cast<int>(data.ids[i]))),
                  0);
}

TEST_F(GoodsListTest, AMissingPriceOrStockArrayShowsADashAndSortsAsNothing) {
    GoodsListData data;
    data.ids = {4, 9};
    data.prices = {50, 70};
    data.hasPrices = true;
    // The name column is always counted, so the two flags make three columns: name 0, price 1,
    // stock 2. hasStock stays false, which is what turns column 2 into a dash.
    CGoodsColumnModel columns(data, kGoodsColumnPrice | kGoodsColumnStock, 0);
    ASSERT_EQ(columns.GetColumnCount(), 3u);
    uint16_t colour = 0xFFFF;
    EXPECT_EQ(std::string(columns.GetCellText(0, 2, colour)), Big5("－"));
    EXPECT_NE(std::string(columns.GetCellText(0, 1, colour)), Big5("－"));
    // Sorting by the missing stock keeps the order (every key 0).
    EXPECT_EQ(SortGoodsRows(0, data, kGoodsColumnStock, 0), 0);
    EXPECT_EQ(data.ids, (std::vector<uint32_t>{4, 9}));
    // Unseen under the hidden flag: name and price hidden.
    SeeOnly({});
    CGoodsColumnModel hidden(data, kGoodsColumnPrice, 1);
    EXPECT_EQ(std::string(hidden.GetCellText(0, 0, colour)), Big5("？？？"));
    // Goods 4 does have a price of 50 here, so being unseen outranks having a value.
    EXPECT_EQ(std::string(hidden.GetCellText(0, 1, colour)), Big5("？？？"));
}

TEST_F(GoodsListTest, GoodsAndTownsEachShowTheirOwnText) {
    // The goods text is 22308 + 72 = 22380. Adding the place number 180 to the town base 22200
    // would give that same id, so the town's text has to be found through its name id.
    const std::string goods = g_MessageText.GetText(22308 + 72);
    const std::string town = g_MessageText.GetText(static_cast<MessageId>(22200 + GetPlaceById(180).GetNameId()));
    EXPECT_FALSE(goods.empty());
    EXPECT_FALSE(town.empty());
    EXPECT_NE(goods, town);
    EXPECT_NE(town.find(GetPlaceById(180).GetBaseName()), std::string::npos);
}

TEST_F(GoodsListTest, ARowsCardDecidesItsGoodsAndACancelGivesNone) {
    SeeOnly({0, 1, 2});
    const uint32_t ids[] = {0, 1, 2};
    const uint32_t prices[] = {30, 20, 10};
    // Without a title the list stands at (202, 85) with its rows from y 125;
    // sorted by price ascending the first row is goods 2. The popup card at
    // (200, 132) has "決定" at (512, 368) and its close button 44 lower.
    Script(Click(300, 300, 135) + At(900) + "capture goods-choose-card\n" + Click(1000, 548, 388));
    // Ascending prices put goods 2, at 10, in the first row, which the click at y 135 hits; the
    // click at (548, 388) then lands on "決定".
    EXPECT_EQ(nChooseGoods(ids, 3, kGoodsColumnPrice, 1280, prices, nullptr, nullptr, 1), 2);
    EXPECT_TRUE(plat::headless::ScriptDone());
    // Here the second click is at y 388 + 44 = 432, on the card's close button. That only leaves
    // the card, so a right click follows to end the list without a choice.
    Script(At(300) + "capture goods-choose\n" + Click(400, 300, 135) + Click(1000, 548, 432) +
           Click(1600, 300, 300, "r"));
    EXPECT_EQ(nChooseGoods(ids, 3, kGoodsColumnPrice, 1280, prices, nullptr, nullptr, 1), kGoodsNone);
    EXPECT_TRUE(plat::headless::ScriptDone());
}

}  // namespace
