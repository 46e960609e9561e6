#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "shell/shell_menus.h"
#include "tests/info/info_fixture.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "world/ids.h"
#include "world/catalogue.h"
#include "world/item_table.h"
#include "world/land_map.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "worldmap/map_picture_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The menu opens at (553, 43): "停止", then the groups 40 pixels apart from
// y 97; a group's sub-menu opens beside it at x 655.
class InfoMenu : public InfoTest {
protected:
    void TearDown() override {
        GetProtagonistTable().State().calling = 0;
        InfoTest::TearDown();
    }
    static std::string Group(uint64_t ms, int row) {
        return At(ms) + "move 580 " + std::to_string(117 + 40 * row) + "\n";
    }
    // A sub-menu entry: along the group's row first, then down.
    static std::string Entry(uint64_t ms, int group, int row) {
        const int y = 117 + 40 * group;
        return Group(ms, group) + At(ms + 400) + "move 700 " + std::to_string(y) + "\n" +
               Click(ms + 800, 700, y + 40 * row);
    }
    static std::string Cancel(uint64_t ms) { return Click(ms, 700, 560, "r"); }
};

TEST_F(InfoMenu, TheProtagonistsWindowAndTheMenuAgainWhereItWasLeft) {
    Script(Entry(100, 0, 0) + At(1500) + "capture info-menu-person\n" + Click(1600, 400, 300, "r") + At(2600) +
           "capture info-menu-again\n" + Cancel(2700));
    EXPECT_EQ(RunInfoMenu(), -1);
    EXPECT_TRUE(plat::headless::ScriptDone());
}

TEST_F(InfoMenu, TheHallEntryIsThereOnlyForItsCalling) {
    // With calling 1 the second row of "主角" is "武館"; its window closes
    // with a right click. Without it the row is "貴重品": the list of his
    // items, closed with a right click on its rows.
    for (int calling : {1, 0}) {
        GetProtagonistTable().State().calling = static_cast<uint8_t>(calling);
        const std::string name = calling ? "info-menu-hall" : "info-menu-valuables";
        const int x = calling ? 400 : 200;
        Script(Entry(100, 0, 1) + At(1500) + "capture " + name + "\n" + Click(1600, x, 300, "r") + At(2600) +
               "capture " + name + "-after\n" + Cancel(3000));
        EXPECT_EQ(RunInfoMenu(), -1) << calling;
        EXPECT_TRUE(plat::headless::ScriptDone()) << calling;
    }
}

TEST_F(InfoMenu, TheFactionsListBesideTheFactionWindow) {
    // "勢力" is an entry of its own: the faction table at (20, 102), its rows
    // from y 162; the second faction picked, then closed.
    // Then "外交" of the panel (at (356 + 336, 146 + 208)), closed; the houses'
    // tab and "店舖" (146 + 164), closed; a right click on the rows.
    Script(Click(100, 600, 117 + 40 * 3) + Click(1200, 100, 102 + 60 + 30) + At(1800) + "capture info-menu-factions\n" +
           Click(2000, 728, 374) + At(2600) + "capture info-menu-diplomacy\n" + Click(2700, 400, 300, "r") +
           Click(3300, 128, 124) + Click(3800, 728, 330) + At(4400) + "capture info-menu-shops\n" +
           Click(4500, 400, 250, "r") + Click(5100, 200, 300, "r") + Cancel(6000));
    EXPECT_EQ(RunInfoMenu(), -1);
    EXPECT_TRUE(plat::headless::ScriptDone());
}

TEST_F(InfoMenu, ThePersonsEntryBrowsesThePersonList) {
    // "人物" is an entry of its own: the list of persons with its filters,
    // its skills page, then a right click on its rows and the menu cancelled.
    // Without a title and with the filters the list stands at (10, 78), its
    // page buttons from (16, 388) in it, 56 pixels apart.
    Script(Click(100, 600, 117 + 40 * 1) + At(1200) + "capture info-menu-persons\n" +
           Click(1400, 10 + 16 + 56 + 26, 78 + 388 + 16) + At(2000) + "capture info-menu-persons-skills\n" +
           Click(2200, 200, 300, "r") + Cancel(3200));
    EXPECT_EQ(RunInfoMenu(), -1);
    EXPECT_TRUE(plat::headless::ScriptDone());
}

TEST_F(InfoMenu, NoValuablesSaySoAndTheMenuComesBackWhereItWasLeft) {
    // He owns no item, keeps no stock of one and carries none.
    const int me = GetProtagonistId();
    for (int id = 0; id < ITEM_COUNT; ++id) {
        CItem& item = GetItemById(id);
        if (item.GetOwner() == me) item.ClearOwner();
        item.SetCount(0);
    }
    CProtagonist& state = GetProtagonistTable();
    for (int slot = PROTAGONIST_ITEM_SLOTS - 1; slot >= 0; --slot)
        if (const int id = state.GetItem(slot); bIsValidItemId(id)) state.RemoveItem(id);
    std::vector<uint32_t> buffer(ITEM_COUNT);
    ASSERT_EQ(QueryItems(buffer, 0, 0x84000000u, nullptr, PERSON_NONE), 0);
    ASSERT_EQ(QueryCarriedItems(buffer, 0, 0, nullptr), 0);
    // "貴重品" is the second row without the hall; the talk window answers
    // and a click closes it. The menu stands where it was left: the same
    // moves reach the entry again before the menu is cancelled.
    Script(Entry(100, 0, 1) + At(1500) + "capture info-menu-no-valuables\n" + Click(1600, 400, 300) + At(2600) +
           "capture info-menu-no-valuables-after\n" + Entry(2700, 0, 1) + Click(4200, 400, 300) + Cancel(5000));
    EXPECT_EQ(RunInfoMenu(), -1);
    EXPECT_TRUE(plat::headless::ScriptDone());
    EXPECT_EQ(g_MessageWindow.GetLastText(), g_MessageText.GetText(21061));
}

TEST_F(InfoMenu, TheGoodsEntryListsHisGoodsBesideTheirCard) {
    // Without the hall "交易品" is the third row of "主角". He carries three
    // goods, one of them never seen: the list with the
    // title stands at (76, 64), the card beside it at (336, 112) with its
    // close button at (648, 392); the second row's card, then closed.
    CProtagonist& me = GetProtagonistTable();
    me.SetGoodsCount(0, 12);
    me.SetGoodsCount(26, 3);
    me.SetGoodsCount(40, 5);
    me.SetGoodsSeen(40, 0);
    Script(Entry(100, 0, 2) + Click(1500, 150, 64 + 82 + 30) + At(1900) + "capture info-menu-goods\n" +
           Click(2000, 684, 412) + Cancel(3000));
    EXPECT_EQ(RunInfoMenu(), -1);
    EXPECT_TRUE(plat::headless::ScriptDone());
    EXPECT_NE(g_MessageWindow.GetLastText(), g_MessageText.GetText(21062));
    me.ClearGoods();
}

TEST_F(InfoMenu, TheOtherForcesEntryShowsTheCommerceMap) {
    BuildMapPictureCache();
    // "其他" of "勢力圖": the commerce map, closed by its close button.
    Script(Entry(100, 4, 1) + At(1500) + "capture info-menu-commerce-map\n" + Click(1600, 730, 574) + Cancel(2600));
    EXPECT_EQ(RunInfoMenu(), -1);
    EXPECT_TRUE(plat::headless::ScriptDone());
    FreeMapPictureCache();
}

TEST_F(InfoMenu, ThePriceEntriesOpenTheRiceHorseAndGoodsTables) {
    // "市價" (the sixth group) holds "米市價", "馬市價" and "交易品市價";
    // each closes with a right click. The first town's goods prices are known;
    // the rice and horse prices of every third town are known and the rest
    // judged near home.
    GetTownById(180).SetSurveyCounter(1);
    for (int t = FIRST_TOWN; t < FIRST_MOUNTAIN_FORT; t += 3) {
        GetTownById(t).ResetRicePriceCounter();
        GetTownById(t).ResetHorsePriceCounter();
    }
    GetProtagonistTable().SetFlag54(25, 1);
    GetProtagonist().SetSkillLevel(9, 1);
    GetProtagonist().SetSkillLevel(1, 1);
    for (int g = 0; g < 20; ++g) GetProtagonistTable().SetGoodsSeen(g, 1);
    Script(Entry(100, 5, 0) + At(1500) + "capture info-menu-rice-prices\n" + Click(1600, 400, 300, "r") +
           Entry(2600, 5, 1) + At(4000) + "capture info-menu-horse-prices\n" + Click(4100, 400, 300, "r") +
           Entry(5100, 5, 2) + Click(6500, 34 + 16 + 72 + 34, 34 + 410 + 16) + At(7000) +
           "capture info-menu-goods-prices\n" + Click(7100, 400, 300, "r") + Cancel(8100));
    EXPECT_EQ(RunInfoMenu(), -1);
    EXPECT_TRUE(plat::headless::ScriptDone());
    EXPECT_NE(g_MessageWindow.GetLastText(), std::string(GetNotAvailableText()));
}

TEST_F(InfoMenu, TheTradeRoutesListEveryRoute) {
    std::vector<uint32_t> buffer(TRADE_ROUTE_COUNT);
    ASSERT_GT(QueryTradeRoutes(buffer, 0, nullptr, FACTION_NONE, PERSON_NONE, FACTION_NONE, REGION_NONE, PLACE_NONE),
              0);
    // "銷售通路" is the first entry of "其他", the seventh group: the list with
    // the route panel at (428, 120), whose "地圖" (44 above the close button
    // at (700, 432)) opens the first route's map; a right click closes the
    // map, another the list.
    BuildMapPictureCache();
    Script(Entry(100, 6, 0) + At(1500) + "capture info-menu-trade-routes\n" + Click(1600, 736, 408) + At(2200) +
           "capture info-menu-trade-route-map\n" + Click(2300, 400, 500, "r") + Click(3000, 200, 300, "r") +
           Cancel(4000));
    EXPECT_EQ(RunInfoMenu(), -1);
    EXPECT_TRUE(plat::headless::ScriptDone());
    EXPECT_NE(g_MessageWindow.GetLastText(), std::string(GetNotAvailableText()));
    FreeMapPictureCache();
}

TEST_F(InfoMenu, PlacesAsTableAndMapAndTheLordsCastles) {
    BuildMapPictureCache();
    // He stands at his home: the maps open centred on it.
    g_Shell.SetCurrentPlace(GetProtagonist().GetHomePlaceId());
    // "據點" holds "一覽" (the place table, closed by its close button at
    // (18 + 764 - 52, 78 + 444 - 36)) and "地圖" (the place map, closed by a
    // right click); "勢力圖" holds "群雄", the map of the castles.
    Script(Entry(100, 2, 0) + At(1500) + "capture info-menu-place-table\n" + Click(1600, 18 + 764 - 52, 78 + 444 - 36) +
           Entry(2600, 2, 1) + At(4000) + "capture info-menu-place-map\n" + Click(4100, 400, 300, "r") +
           Entry(5100, 4, 0) + At(6500) + "capture info-menu-castles\n" + Click(6600, 400, 300, "r") + Cancel(7600));
    EXPECT_EQ(RunInfoMenu(), -1);
    EXPECT_TRUE(plat::headless::ScriptDone());
    FreeMapPictureCache();
    g_Shell.SetCurrentPlace(PLACE_NONE);
}

TEST_F(InfoMenu, TheSectsEntryShowsTheSectList) {
    // "門派" is the third entry of "其他"; the list closes with a right click.
    Script(Entry(100, 6, 2) + At(1500) + "capture info-menu-sects\n" + Click(1600, 400, 300, "r") + Cancel(2600));
    EXPECT_EQ(RunInfoMenu(), -1);
    EXPECT_TRUE(plat::headless::ScriptDone());
}

TEST_F(InfoMenu, TheCourtPostsEntryListsEveryPostByRank) {
    // "官位" is the second entry of "其他"; the list closes with a right click.
    Script(Entry(100, 6, 1) + At(1500) + "capture info-menu-posts\n" + Click(1600, 400, 300, "r") + Cancel(2600));
    EXPECT_EQ(RunInfoMenu(), -1);
    EXPECT_TRUE(plat::headless::ScriptDone());
    EXPECT_NE(g_MessageWindow.GetLastText(), std::string(GetNotAvailableText()));
}

TEST_F(InfoMenu, TheCardsEntryShowsTheGalleryAndGoingToASiteClosesTheMenu) {
    // He holds a title, knows a technique and a tactic, has seen a listed and
    // an unlisted site and learnt a secret art; he walks the world map away
    // from both sites.
    ASSERT_EQ(g_LandMap.LoadMainMap(), 1);
    CProtagonist& me = GetProtagonistTable();
    GetProtagonist().SetHoldsTitle(1, 1);
    me.SetFlag70(0, 1);
    me.SetFlag70(40, 1);
    me.SetFlag54(0, 1);
    std::vector<uint32_t> buffer(CATALOGUE_COUNT);
    const int owned = QueryCatalogueEntries(GetProtagonistId(), buffer, 0x7a000000u, nullptr);
    std::vector<int> categories;
    for (int i = 0; i < owned; ++i)
        categories.push_back(GetCatalogueCategory(static_cast<int>(buffer[static_cast<size_t>(i)])));
    for (int c = 1; c <= 5; ++c) ASSERT_NE(std::find(categories.begin(), categories.end(), c), categories.end()) << c;
    g_Shell.SetDestinationCode(DEST_WORLD_MAP);
    const ScenicSiteRecord& site = GetScenicSiteRecord(0);
    g_Navigator.SetMapPosition(MapPoint{static_cast<uint16_t>(site.x + 2), site.y});
    g_Navigator.ClearMarkedCell();
    // "卡" is the fifth row of "主角" without the hall. The gallery's filters
    // stand from (22, 112): "全部" 64 wide, the others 48, 2 apart; "名勝" is
    // the third. Its first row (the sites by name), then "前往" above the
    // card's close button at (700, 440).
    Script(Entry(100, 0, 4) + At(1500) + "capture info-menu-cards\n" + Click(1600, 22 + 66 + 50 + 24, 124) +
           Click(2000, 120, 172) + At(2400) + "capture info-menu-cards-site\n" + Click(2500, 736, 416));
    EXPECT_EQ(RunInfoMenu(), 5);
    EXPECT_TRUE(plat::headless::ScriptDone());
    ASSERT_TRUE(g_Navigator.bHasMarkedCell());
    const bool first = g_Navigator.markedCell == MapPoint{site.x, site.y};
    const ScenicSiteRecord& other = GetScenicSiteRecord(40);
    EXPECT_TRUE(first || g_Navigator.markedCell == (MapPoint{other.x, other.y}));
    g_Navigator.ClearMarkedCell();
    g_Navigator.SetMapPosition(MAP_POINT_NONE);
    g_Shell.SetDestinationCode(0);
    me.SetFlag70(0, 0);
    me.SetFlag70(40, 0);
    me.SetFlag54(0, 0);
    GetProtagonist().SetHoldsTitle(1, 0);
}

}  // namespace
