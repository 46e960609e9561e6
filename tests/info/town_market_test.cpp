#include "engine/big5.h"
#include "engine/surface.h"
#include "info/town_market.h"
#include "persons/goods_prices.h"
#include "platform/headless/headless.h"
#include "tests/info/info_fixture.h"
#include "ui/game_sound.h"
#include "ui/modal_loop.h"
#include "world/goods.h"
#include "world/ids.h"
#include "world/job_types.h"
#include "world/place.h"
#include "world/protagonist.h"
#include "world/sorted_lists.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

// The goods of the protagonist's work under way keeps its colour 0x0D40
// wherever a price or a judgement shows; the other goods take the
// judgement's colour.
TEST_F(TownMarketTest, TheWorkGoodsKeepsItsColourOverThePriceJudgement) {
    int kind = -1;
    for (int k = 0; k < COMMISSION_KIND_COUNT && kind < 0; ++k) {
        const CommissionKindRecord* row = GetCommissionKindRecord(k);
        if (row && (row->target & 15) == 2) kind = k;
    }
    ASSERT_GE(kind, 0);
    // A town selling goods 0 and another food, which is not worked on.
    int seller = PLACE_NONE, second = -1;
    for (int t = FIRST_TOWN; t <= 241 && second < 0; ++t) {
        if (!GetTownById(t).SellsGoods(0)) continue;
        for (int g = 1; g < GOODS_COUNT && second < 0; ++g)
            if ((GetGoodsRecord(g)->groups & 1u) && GetTownById(t).SellsGoods(g)) seller = t, second = g;
    }
    ASSERT_GT(second, 0);
    CProtagonist& me = GetProtagonistTable();
    me.State().workKind = static_cast<uint8_t>(kind);
    me.State().workTarget = 0;
    me.SetWorkStatus(1);
    // Judged prices: flag 25 and his goods skill at 2.
    me.SetFlag54(25, 1);
    GetProtagonist().SetSkillLevel(7, 2);
    GetTownById(seller).SetSurveyCounter(0);
    const uint32_t ids[] = {static_cast<uint32_t>(seller)};
    CTownMarketData data;
    CTownMarketModel model(data);
    auto columnOf = [&](int goods) {
        const auto& food = data.categoryGoods[0];
        return static_cast<uint32_t>(std::find(food.begin(), food.end(), static_cast<uint32_t>(goods)) - food.begin());
    };
    struct Case {
        int showAll, knowledge;
        uint32_t mode;
    };
    for (const Case& c : {Case{1, 2, 0}, Case{1, 2, 1}, Case{0, 1, 0}, Case{0, 1, 1}}) {
        data.Init(ids, 1, c.showAll);
        data.category = 1;  // food
        data.mode = c.mode;
        ASSERT_EQ(GetMarketKnowledge(seller, c.showAll), c.knowledge);
        for (int goods : {0, second}) {
            ASSERT_LT(columnOf(goods), data.categoryGoods[0].size());
            const uint32_t price = c.mode == 0 ? static_cast<uint32_t>(GetGoodsBuyPrice(seller, goods))
                                               : static_cast<uint32_t>(GetGoodsSellPrice(seller, goods));
            const uint32_t average = (c.mode == 0 ? data.averageBuy : data.averageSell)[static_cast<size_t>(goods)];
            const uint16_t judged =
                std::array<uint16_t, 3>{0x5C80, 0x1084, 0x0474}[static_cast<size_t>(JudgePrice(price, average))];
            uint16_t colour = kNoCellColour;
            const std::string text = model.GetCellText(0, columnOf(goods), colour);
            ASSERT_EQ(text.rfind("*", 0), 0u) << text;
            EXPECT_EQ(colour, goods == 0 ? 0x0D40 : judged)
                << "goods " << goods << " mode " << c.mode << " knowledge " << c.knowledge;
        }
    }
}

// A pressed row (row state 2) is drawn in the row colour 0x0474 in every
// column that brings no colour of its own.
TEST_F(TownMarketTest, APressedRowIsDrawnInThePressedColour) {
    const uint32_t ids[] = {180};
    CTownMarketData data;
    data.Init(ids, 1, 1);
    data.category = 0;
    CTownMarketModel model(data);
    CSurface surface;
    ASSERT_TRUE(surface.bCreate(kFormat555, CSize{688, 20}, nullptr, nullptr, 0, nullptr, 0));
    struct Case {
        uint32_t state;
        uint16_t shown, absent;
    };
    for (const Case& c : {Case{2, 0x0474, 0x1084}, Case{0, 0x1084, 0x0474}}) {
        surface.FillRect(nullptr, 0x7FFF);
        model.DrawRow(0, 0, 7, &surface, CRect(0, 0, 688, 20), c.state);
        int shown = 0, absent = 0;
        // The columns after the name.
        for (int y = 0; y < 20; ++y)
            for (int x = 112; x < 688; ++x) {
                const uint16_t p = surface.GetPixel16(CPoint{x, y});
                shown += p == c.shown;
                absent += p == c.absent;
            }
        EXPECT_GT(shown, 0) << c.state;
        EXPECT_EQ(absent, 0) << c.state;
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

// A tab stays down once clicked: a click on the tab already selected is no
// command, so the towns keep the name order just chosen; another tab shows
// its columns with the name order reset.
TEST_F(TownMarketTest, AClickOnTheSelectedTabKeepsTheNameOrder) {
    ASSERT_EQ(g_GameSound.Initialize(kFrameWindow), 1);
    const uint32_t ids[] = {180, 181, 182, 183};
    std::vector<uint32_t> byName(std::begin(ids), std::end(ids));
    SortPlaceIds(0, byName.data(), static_cast<int>(byName.size()), 1);
    struct Case {
        int tab, shown;  // the tab and its place in the row of tabs
        int32_t nameOrder;
        long effects;  // sound 120 played
    };
    for (const Case& c : {Case{0, 0, -2, 1}, Case{1, 1, -1, 2}}) {
        CTownMarketData data;
        data.Init(ids, 4, 0);
        SortPlaceIds(1, data.towns.data(), static_cast<int>(data.towns.size()), 5);
        ASSERT_NE(data.towns, byName);
        ASSERT_GT(data.columnCount[static_cast<size_t>(c.tab)], 0u);
        CTownMarketModel model(data);
        CTownMarketList list(data, model);
        list.Build(1280, 1);
        plat::headless::ClearPlayedSounds();
        // The name header, then the tab, then a right click closes.
        Script(Click(300, 34 + 14 + 56, 34 + 56 + 13) + Click(700, 34 + 16 + 72 * c.shown + 34, 34 + 410 + 16) +
               Click(1100, 300, 300, "r"));
        RunModal();
        EXPECT_TRUE(plat::headless::ScriptDone());
        EXPECT_EQ(list.nameOrder, c.nameOrder) << c.tab;
        EXPECT_EQ(data.category, static_cast<uint32_t>(c.tab));
        EXPECT_EQ(data.towns, byName) << c.tab;
        const std::vector<std::string> sounds = plat::headless::PlayedSounds();
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "SE120.sfs"), c.effects) << c.tab;
    }
    g_GameSound.Terminate();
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
