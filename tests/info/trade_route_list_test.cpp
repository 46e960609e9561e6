/*
 * Checks the trade route list from its data up to its windows. The tests gather the ids of the
 * routes that link two towns and hand them to the list data, which works out the open tabs and the
 * shown rows. A column model then turns those rows into cell text and pixels. The last test plays
 * scripted clicks against the choosing and browsing windows, so a script has to be queued before
 * the window opens. Restricting a route means giving it a countdown, which the tests put back to 0
 * on the shared table.
 */
#include "engine/base.h"
#include "engine/big5.h"
#include "engine/surface.h"
#include "info/commerce_map.h"
#include "info/trade_route_list.h"
#include "tests/info/info_fixture.h"
#include "world/ids.h"
#include "world/player.h"
#include "world/queries.h"
#include "world/trade_routes.h"
#include "world/world_data.h"
#include "worldmap/map_picture_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class TradeRouteListTest : public InfoTest {
protected:
    // Route ids are indices into the table. Records that do not link two towns are skipped, so the
    // result can be shorter than TRADE_ROUTE_COUNT.
    static std::vector<uint32_t> Routes() {
        std::vector<uint32_t> ids;
        for (int r = 0; r < TRADE_ROUTE_COUNT; ++r)
            if (GetTradeRouteTable().GetRoute(r).LinksTwoTowns()) ids.push_back(static_cast<uint32_t>(r));
        return ids;
    }
};

TEST_F(TradeRouteListTest, OutsideHousesAndBandsOnlyTheFirstThreeTabsStartingOnAll) {
    ASSERT_EQ(GetFactionKind(GetProtagonistFactionId()) == FACTION_KIND_MERCHANT_HOUSE, false);
    ASSERT_NE(GetFactionKind(GetProtagonistFactionId()), FACTION_KIND_MOUNTAIN_BAND);
    ASSERT_NE(GetFactionKind(GetProtagonistFactionId()), FACTION_KIND_WATER_BAND);
    const std::vector<uint32_t> ids = Routes();
    ASSERT_FALSE(ids.empty());
    TradeRouteListData data;
    data.Build(ids.data(), static_cast<int>(ids.size()));
    EXPECT_EQ(data.tab, 0);
    EXPECT_TRUE(data.available[0]);
    EXPECT_FALSE(data.available[3]);
    EXPECT_FALSE(data.available[4]);
    EXPECT_EQ(data.shown.size(), ids.size());
    // Land and sea split the routes between them.
    size_t split = 0;
    for (int t : {1, 2}) {
        // Setting the tab alone does not refilter; ApplyTab rebuilds the shown rows from it. A
        // route in both tabs or in neither would throw off the sum below.
        data.tab = t;
        data.ApplyTab();
        split += data.shown.size();
    }
    EXPECT_EQ(split, ids.size());
}

TEST_F(TradeRouteListTest, ARestrictedRouteShowsSoAndSortsAsMinusSixtyThousandAndOne) {
    std::vector<uint32_t> ids = Routes();
    ASSERT_GE(ids.size(), 3u);
    CTradeRoute& restricted = GetTradeRouteTable().GetRoute(static_cast<int>(ids[0]));
    restricted.SetCountdown(4);
    TradeRouteListData data;
    data.Build(ids.data(), static_cast<int>(ids.size()));
    CTradeRouteColumnModel model(data);
    uint16_t colour = 0;
    // The row is looked up because the shown order need not be that of ids.
    const size_t row =
        static_cast<size_t>(std::find(data.shown.begin(), data.shown.end(), ids[0]) - data.shown.begin());
    EXPECT_EQ(std::string(model.GetCellText(static_cast<uint32_t>(row), 3, colour)), Big5("限制通關中"));
    // Sorted by the account with the largest first it comes last; the other
    // way it comes first (every real account is above -60,001).
    SortTradeRouteRows(ids, 3, 1);
    // The sort rearranges ids in place, so the restricted route is recognised by its countdown of
    // 4 and not by its old index.
    EXPECT_EQ(GetTradeRouteTable().GetRoute(static_cast<int>(ids.back())).GetCountdown(), 4);
    SortTradeRouteRows(ids, 3, 0);
    EXPECT_EQ(GetTradeRouteTable().GetRoute(static_cast<int>(ids.front())).GetCountdown(), 4);
    restricted.SetCountdown(0);
}

TEST_F(TradeRouteListTest, TheRestrictedTextStaysInsideTheAccountColumn) {
    std::vector<uint32_t> ids = Routes();
    ASSERT_FALSE(ids.empty());
    TradeRouteListData data;
    // A count of 1 lists the first route alone, which makes it row 0 in the text and drawing calls
    // below.
    data.Build(ids.data(), 1);
    ASSERT_EQ(data.shown.size(), 1u);
    CTradeRouteColumnModel model(data);
    // The account column starts after the ends, the house and land or sea.
    const int edge = static_cast<int>(model.GetColumnWidth(0) + model.GetColumnWidth(1) + model.GetColumnWidth(2)) * 8;
    // Column widths are in cells of 8 pixels. The first four columns together fill the 368 pixel
    // row surface exactly.
    ASSERT_EQ(edge + static_cast<int>(model.GetColumnWidth(3)) * 8, 368);
    // The row drawn as the list draws it, on its cleared row surface.
    auto drawRow = [&](CSurface& s) {
        ASSERT_EQ(s.bCreate(kFormat555, CSize{368, 20}, nullptr, nullptr, 1, nullptr, 1), 1);
        // Clearing to the key colour lets bIsKeyPixel tell drawn pixels from untouched ones later.
        s.SetColourKey16(0x8000);
        s.Clear(nullptr);
        model.DrawPlainRow(0, 0, 4, &s, CRect(0, 0, 368, 20));
    };
    CTradeRoute& route = GetTradeRouteTable().GetRoute(static_cast<int>(ids[0]));
    CSurface open, restricted;
    route.SetCountdown(4);
    uint16_t colour = 0;
    // Text and picture are both taken while the countdown is 4, before the route is opened again
    // for the comparison row.
    const std::string text = model.GetCellText(0, 3, colour);
    drawRow(restricted);
    route.SetCountdown(0);
    drawRow(open);
    ASSERT_EQ(text, Big5("限制通關中"));
    // Five Big5 characters take 10 bytes, so 80 pixels. If the column were that wide, nothing
    // could spill and the pixel comparison would prove nothing.
    ASSERT_GT(StrLen(Big5C("限制通關中")) * 8, model.GetColumnWidth(3) * 8) << "wider than its column";
    // Left of the column's edge the restricted row is what the open one is.
    int differing = 0, drawnInside = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < edge; ++x) differing += restricted.GetPixel16({x, y}) != open.GetPixel16({x, y});
        for (int x = edge; x < 368; ++x) drawnInside += !restricted.bIsKeyPixel({x, y});
    }
    EXPECT_EQ(differing, 0);
    // Guards against passing merely because the restricted text was not drawn at all.
    EXPECT_GT(drawnInside, 0);
}

TEST_F(TradeRouteListTest, ChoosingARouteAndBrowsingWithItsMap) {
    BuildMapPictureCache();
    const std::vector<uint32_t> ids = Routes();
    // The panel at (428, 120): close at (700, 432), "決定" 44 above it.
    Script(At(300) + "capture trade-route-choose\n" + Click(400, 700 + 36, 432 - 44 + 20));
    const int chosen = nChooseTradeRoute(ids.data(), static_cast<int>(ids.size()), 1280, 1);
    // The choice comes back as a route id, not as a row number.
    EXPECT_NE(std::find(ids.begin(), ids.end(), static_cast<uint32_t>(chosen)), ids.end());
    EXPECT_TRUE(plat::headless::ScriptDone());
    // The map button (44 above the close button), the route's map, then closed.
    Script(Click(300, 700 + 36, 432 - 44 + 20) + At(900) + "capture trade-route-map\n" + Click(1000, 400, 500, "r") +
           Click(1600, 700 + 36, 432 + 20));
    // Browsing picks nothing, so closing the list yields kTradeRouteNone.
    EXPECT_EQ(ShowTradeRouteList(ids.data(), static_cast<int>(ids.size()), 1280, 1), kTradeRouteNone);
    EXPECT_TRUE(plat::headless::ScriptDone());
    // The route's map draws its line between the two towns.
    CCommerceMapScreen screen(static_cast<int>(ids[0]), 2, nullptr, 0);
    screen.Build(2);
    ASSERT_NE(screen.routeLine, nullptr);
    int drawn = 0;
    for (int y = 0; y < screen.routeLine->height; ++y)
        for (int x = 0; x < screen.routeLine->width; ++x) drawn += screen.routeLine->GetPixelIndex(CPoint{x, y}) == 3;
    // Pixels of palette index 3 are the line itself; finding none would mean an empty picture.
    EXPECT_GT(drawn, 0);
    EXPECT_EQ(screen.places.size(), 2u);
    screen.Hide();
    FreeMapPictureCache();
}

}  // namespace
