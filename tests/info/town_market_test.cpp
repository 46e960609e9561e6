#include "engine/big5.h"
#include "info/town_market.h"
#include "tests/info/info_fixture.h"
#include "world/goods.h"
#include "world/ids.h"
#include "world/place.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class TownMarketTest : public InfoTest {
protected:
    static void SeeNothing() {
        for (int g = 0; g < GOODS_COUNT; ++g) GetProtagonistTable().SetGoodsSeen(g, 0);
    }
    // Takes the goods out of every town's sold slots.
    static void SellNowhere(int goods) {
        for (int t = FIRST_TOWN; t < FIRST_MOUNTAIN_FORT; ++t)
            for (int slot = 0; slot < 10; ++slot)
                if (GetTownById(t).GetSoldGoods(slot) == goods) GetTownById(t).SetSoldGoods(slot, GOODS_NONE);
    }
    static bool Listed(const CTownMarketData& data, int category, int goods) {
        const std::vector<uint32_t>& list = data.categoryGoods[static_cast<size_t>(category)];
        return std::find(list.begin(), list.end(), static_cast<uint32_t>(goods)) != list.end();
    }
    // A town that sells the goods and one that does not.
    static void TownsOf(int goods, int& seller, int& other) {
        seller = other = PLACE_NONE;
        for (int t = FIRST_TOWN; t <= 241; ++t) {
            if (GetTownById(t).SellsGoods(goods)) {
                if (seller == PLACE_NONE) seller = t;
            } else if (other == PLACE_NONE) {
                other = t;
            }
        }
    }
};

TEST_F(TownMarketTest, AGoodsSoldNowhereAndNeverSeenHasNoColumnUntilSeen) {
    const int goods = 1;  // 大麥, food (category 0)
    SellNowhere(goods);
    SeeNothing();
    CTownMarketData data;
    data.Init(nullptr, 0, 0);
    EXPECT_FALSE(Listed(data, 0, goods));
    GetProtagonistTable().SetGoodsSeen(goods, 1);
    data.Init(nullptr, 0, 0);
    EXPECT_TRUE(Listed(data, 0, goods));
    // Show all counts every goods as seen.
    SeeNothing();
    data.Init(nullptr, 0, 1);
    EXPECT_TRUE(Listed(data, 0, goods));
}

TEST_F(TownMarketTest, TheLastTwoTabsAppearOnlyOnceOneOfTheirGoodsIsSeen) {
    SeeNothing();
    CTownMarketData data;
    data.Init(nullptr, 0, 0);
    EXPECT_EQ(data.columnCount[14], 0u);
    EXPECT_EQ(data.columnCount[15], 0u);
    EXPECT_GT(data.columnCount[1], 0u);  // food, sold in the towns
    ASSERT_TRUE(GetGoodsRecord(32)->groups & (1u << 13));
    ASSERT_FALSE(GetGoodsRecord(32)->groups & (1u << 14));
    GetProtagonistTable().SetGoodsSeen(32, 1);
    data.Init(nullptr, 0, 0);
    EXPECT_GT(data.columnCount[14], 0u);
    EXPECT_EQ(data.columnCount[15], 0u);
    data.Init(nullptr, 0, 1);
    EXPECT_GT(data.columnCount[15], 0u);
}

TEST_F(TownMarketTest, SellingModeLeadsATownThatAlsoSellsTheGoodsWithAStar) {
    const int goods = 0;
    int seller = PLACE_NONE, other = PLACE_NONE;
    TownsOf(goods, seller, other);
    ASSERT_NE(seller, PLACE_NONE);
    ASSERT_NE(other, PLACE_NONE);
    const uint32_t ids[] = {static_cast<uint32_t>(seller), static_cast<uint32_t>(other)};
    CTownMarketData data;
    data.Init(ids, 2, 1);
    data.category = 1;  // food
    const auto& food = data.categoryGoods[0];
    const uint32_t column =
        static_cast<uint32_t>(std::find(food.begin(), food.end(), static_cast<uint32_t>(goods)) - food.begin());
    ASSERT_LT(column, food.size());
    CTownMarketModel model(data);
    uint16_t colour = 0xFFFF;
    struct Case {
        uint32_t mode, row;
        bool star, dash;
    };
    for (const Case& c :
         {Case{1, 0, true, false}, Case{1, 1, false, false}, Case{0, 0, true, false}, Case{0, 1, false, true}}) {
        data.mode = c.mode;
        const std::string text = model.GetCellText(c.row, column, colour);
        EXPECT_EQ(text.rfind("*", 0) == 0, c.star) << c.mode << " " << c.row << " " << text;
        EXPECT_EQ(text == Big5("－－"), c.dash) << c.mode << " " << c.row;
    }
}

TEST_F(TownMarketTest, AnExactPriceOfThreeSortsAboveEveryJudgedTown) {
    int seller = PLACE_NONE, other = PLACE_NONE;
    TownsOf(0, seller, other);
    ASSERT_NE(seller, PLACE_NONE);
    CTownMarketData data;
    data.Init(nullptr, 0, 0);
    data.mode = 0;
    CTown& town = GetTownById(seller);
    town.SetSurveyCounter(1);
    town.SetGoodsPricePercent(0, 1);
    ASSERT_EQ(GetMarketKnowledge(seller, 0), 2);
    ASSERT_LE(town.nGetGoodsPrice(0), 3);
    CTownMarketModel model(data);
    const uint32_t exact = model.GoodsSortKey(seller, 0, 1);
    EXPECT_GT(exact, 4u);  // every judged key is 2..4
    // Judgement levels by percent of the average; an average of 0 is "普通".
    EXPECT_EQ(JudgePrice(110, 100), 0);
    EXPECT_EQ(JudgePrice(109, 100), 1);
    EXPECT_EQ(JudgePrice(91, 100), 1);
    EXPECT_EQ(JudgePrice(90, 100), 2);
    EXPECT_EQ(JudgePrice(7, 0), 1);
}

TEST_F(TownMarketTest, ChoosingReturnsTheTownAndClosingNone) {
    const uint32_t ids[] = {180, 181, 182};
    // The list at (34, 34), rows from y 34 + 82: the first row's card at
    // (128, 148) has its close button at (584, 396) and "決定" 76 to its left.
    Script(At(300) + "capture town-market-basic\n" + Click(400, 200, 34 + 82 + 10) + At(1000) +
           "capture town-market-card\n" + Click(1100, 508 + 36, 396 + 20));
    const int chosen = RunTownMarketList(ids, 3, 1280, 1, 0, 1);
    EXPECT_TRUE(plat::headless::ScriptDone());
    EXPECT_NE(std::find(std::begin(ids), std::end(ids), static_cast<uint32_t>(chosen)), std::end(ids));
    // The food tab, then closed by a right click. He has seen the food
    // goods and the first town's prices are known.
    for (int g = 0; g < 20; ++g) GetProtagonistTable().SetGoodsSeen(g, 1);
    GetTownById(180).SetSurveyCounter(1);
    Script(Click(300, 16 + 72 + 34 + 30, 34 + 410 + 16) + At(900) + "capture town-market-food\n" +
           Click(1000, 34 + 608 + 26, 34 + 16 + 16) + At(1500) + "capture town-market-food-buying\n" +
           Click(1600, 300, 300, "r"));
    EXPECT_EQ(RunTownMarketList(ids, 3, 1280, 1, 0, 1), PLACE_NONE);
    EXPECT_TRUE(plat::headless::ScriptDone());
}

}  // namespace
