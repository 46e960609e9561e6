// The trade-route panel and the route plan window: the goods plates of each
// town, the account or the restricted passage, and the borrowed route record
// of a plan.
#include "engine/big5.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "info/person_window.h"
#include "info/route_plan_window.h"
#include "info/trade_route_panel.h"
#include "tests/info/info_fixture.h"
#include "ui/decorations.h"
#include "ui/text_button.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/labels.h"
#include "world/place.h"
#include "world/player.h"
#include "world/trade_routes.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

namespace {

// The bare panel background.
void DrawBare(CSurface& bare, const CSize& size) {
    // Sized like the surface under test, so that both can be compared at the same coordinates.
    bare.bCreate(kFormat555, size, nullptr, nullptr, 0, nullptr, 0);
    bare.SetColourKey16(0x8000);
    bare.Clear(nullptr);
    DrawDecoration(&bare, 2, nullptr, 0);
}

// Whether the inside of the rectangle (clear of the plates' overhang) looks
// as the bare background does.
bool IsBare(const CSurface& s, const CRect& r) {
    // For a plate 24 high only rows 10 to 21 are compared, and 8 pixels are left out at either
    // side. Plates next to the rectangle may reach into the skipped margin without making an empty
    // slot look filled.
    CSurface bare;
    DrawBare(bare, CSize{s.width, s.height});
    for (int y = r.y + 10; y < r.y + 22; ++y)
        for (int x = r.x + 8; x < r.x + r.w - 8; ++x)
            if (s.GetPixel16(CPoint{x, y}) != bare.GetPixel16(CPoint{x, y})) return false;
    return true;
}

// Whether the small-glyph text stands at (x, y) on the plates: the text's
// band looks as on the bare background with the plates drawn in their order
// and the text printed over them.
struct Piece {
    // The decoration number passed to DrawDecoration. Pieces are drawn in list order, so where
    // they overlap the later one lies on top.
    int kind;
    CRect rect;
};
::testing::AssertionResult ShowsText(const CSurface& s, const std::vector<Piece>& pieces, int x, int y,
                                     const std::string& text, uint16_t colour) {
    // The expected picture is built anew with the same drawing and printing routines, then
    // compared pixel by pixel over the text's band. A missing plate in pieces therefore fails the
    // check even when the text is right.
    CSurface ref;
    DrawBare(ref, CSize{s.width, s.height});
    for (const Piece& piece : pieces) DrawDecoration(&ref, piece.kind, &piece.rect, 0);
    CTextPrinter printer(&ref);
    printer.SetGlyphSize(CSize{8, 16});
    printer.SetColour(colour);
    printer.PrintAtXY(x, y, text.c_str());
    // One cell of 8 pixels per byte: a Big5 character has two bytes and covers 16 pixels.
    const int right = x + 8 * static_cast<int>(text.size());
    for (int py = y; py < y + 16; ++py)
        for (int px = x; px < right; ++px)
            if (s.GetPixel16(CPoint{px, py}) != ref.GetPixel16(CPoint{px, py}))
                return ::testing::AssertionFailure() << "pixel " << px << "," << py << " differs";
    return ::testing::AssertionSuccess();
}

// The label plates of the rows 0..k.
std::vector<Piece> RowPlates(int k) {
    // Rows are 24 apart from y 210, so k = 2 gives plates at 210, 234 and 258.
    std::vector<Piece> plates;
    for (int i = 0; i <= k; ++i) plates.push_back({15, CRect(16, 210 + 24 * i, 200, 24)});
    return plates;
}

// Pads on the left to a width counted in bytes, which equals cells for Big5 text. "+1200貫" has 7
// bytes and gets 8 spaces for 15 cells. The size is cast to int before subtracting so that a
// longer text gives a negative number and no padding, not a huge unsigned one.
std::string Right(int cells, const std::string& text) {
    return std::string(static_cast<size_t>(std::max(0, cells - static_cast<int>(text.size()))), ' ') + text;
}

class TradeRoutePanelTest : public InfoTest {
protected:
    // A running route of the sample world between towns 180 and 181.
    static constexpr int kRoute = 0;

    void SetUp() override {
        InfoTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be checked
        // before the world is touched.
        if (HasFatalFailure()) return;
        // Town 180 sells three goods, town 181 more than five.
        CTown& a = GetTownById(180);
        // Slots 0 to 2 keep the goods of the sample world; the test asserts the resulting count of
        // three before relying on it.
        for (int slot = 3; slot < 10; ++slot) a.SetSoldGoods(slot, GOODS_NONE);
        CTown& b = GetTownById(181);
        const int goods[7] = {29, 20, 5, 1, 2, 3, 4};
        // Seven goods overflow a column of five plates, so the second column gets used. Slots 7 to
        // 9 are left as they are.
        for (int slot = 0; slot < 7; ++slot) b.SetSoldGoods(slot, goods[slot]);
    }
    static int SoldCount(int town) {
        int n = 0;
        // A slot counts as sold only when it holds an id below GOODS_COUNT, which leaves out
        // GOODS_NONE.
        for (int slot = 0; slot < 10; ++slot) n += GetTownById(town).GetSoldGoods(slot) < GOODS_COUNT ? 1 : 0;
        return n;
    }
};

TEST_F(TradeRoutePanelTest, ATownSellingThreeGoodsShowsThreePlates) {
    ASSERT_EQ(SoldCount(180), 3);
    ASSERT_EQ(SoldCount(181), 7);
    CTradeRoutePanel panel;
    panel.Create(CPoint{220, 116}, 1280, nullptr);
    ASSERT_NE(panel.OwnedSurface(), nullptr);
    EXPECT_EQ(panel.GetRect(), CRect(220, 116, 360, 368));
    // Create alone leaves placeholder values; the route's own data arrives with SetRoute.
    EXPECT_EQ(panel.trader, 1101);
    EXPECT_EQ(panel.routeKind, 2);
    panel.SetRoute(kRoute);
    EXPECT_EQ(panel.townA, 180);
    EXPECT_EQ(panel.townB, 181);
    EXPECT_EQ(panel.routeKind, 0);
    const CSurface& s = *panel.OwnedSurface();
    // Town A: plates at rows 0..2 of the first column, none below them and
    // none in the second column.
    for (int k = 0; k < 5; ++k) {
        // Coordinates are relative to the panel's own surface, not to the screen. With three
        // goods, k = 0 to 2 must show a plate and k = 3 and 4 must be bare.
        EXPECT_EQ(IsBare(s, CRect(16, 82 + 24 * k, 80, 24)), k >= 3) << k;
        EXPECT_TRUE(IsBare(s, CRect(96, 82 + 24 * k, 80, 24))) << k;
    }
    // Town B: five in the first column, two in the second.
    for (int k = 0; k < 5; ++k) {
        EXPECT_FALSE(IsBare(s, CRect(184, 82 + 24 * k, 80, 24))) << k;
        // Goods six and seven land in the first two rows of the second column.
        EXPECT_EQ(IsBare(s, CRect(264, 82 + 24 * k, 80, 24)), k >= 2) << k;
    }
    const std::vector<Piece> goodsPlates = {{15, CRect(16, 58, 160, 24)}, {15, CRect(16, 82, 80, 24)}};
    // Only the town's heading plate and its first goods plate are needed here, since the compared
    // band lies on them.
    EXPECT_TRUE(ShowsText(s, goodsPlates, 16 + 8, 82 + 1, GetGoodsNameById(GetTownById(180).GetSoldGoods(0)),
                          kInfoLabelColour));
    const std::string kind = Right(15, Big5("陸路"));
    // Row 2 has its plate at y 258 and its text one pixel lower, at 259. The 15 cells run from x
    // 88 to 208, just inside the plate's right edge at 216.
    EXPECT_TRUE(ShowsText(s, RowPlates(2), 88, 211 + 48, kind, kInfoValueColour));
    Shoot("trade_route_panel");
    panel.Reset();
}

TEST_F(TradeRoutePanelTest, TheAccountOrTheRestrictedPassage) {
    CTradeRoute& route = GetTradeRouteTable().GetRoute(kRoute);
    // A countdown other than 0 takes precedence over the account: the last case has a loss of 350
    // but shows the restricted text, in the ordinary colour. The alert colour belongs to a
    // negative account on an open route.
    struct Case {
        int countdown;
        int32_t total;
        const char* text;
        uint16_t colour;
    } cases[] = {
        {0, 1200, "+1200貫", kInfoValueColour},
        {0, 0, "0貫", kInfoValueColour},  // the formatter gives zero no sign
        {0, -350, "-350貫", kInfoAlertColour},
        {6, -350, "限制通關中", kInfoValueColour},
    };
    for (const Case& c : cases) {
        // Countdown and result are set before SetRoute, which draws them, and a new panel is made
        // for each case.
        route.SetCountdown(c.countdown);
        GetTradeRouteTable().Records()[kRoute].result = c.total;
        CTradeRoutePanel panel;
        panel.Create(CPoint{220, 116}, 1280, nullptr);
        panel.SetRoute(kRoute);
        EXPECT_TRUE(ShowsText(*panel.OwnedSurface(), RowPlates(3), 88, 211 + 72, Right(15, Big5(c.text)), c.colour))
            << c.text;
        if (c.countdown) Shoot("trade_route_panel_restricted");
        panel.Reset();
    }
}

TEST_F(TradeRoutePanelTest, OtherRouteIdsLeaveThePanelAsItWas) {
    CTradeRoutePanel panel;
    panel.Create(CPoint{0, 0}, 1280, nullptr);
    // The same panel is used for the three ids, so a value changed by one of them would still show
    // up at the next. The expected numbers are those the panel holds after Create.
    for (int id : {-1, 209, 210}) {
        panel.SetRoute(id);
        EXPECT_EQ(panel.townA, 275) << id;
        EXPECT_EQ(panel.trader, 1101) << id;
        EXPECT_EQ(panel.guard, 121) << id;
    }
    panel.Reset();
}

class RoutePlanTest : public TradeRoutePanelTest {
protected:
    // Extends the panel fixture's towns with a protagonist who can own a route: the head of the
    // first active merchant house. The search stops as soon as head is set.
    void SetUp() override {
        TradeRoutePanelTest::SetUp();
        if (HasFatalFailure()) return;
        // The protagonist heads a merchant house.
        for (int h = 0; h < MERCHANT_HOUSE_COUNT && head == PERSON_NONE; ++h)
            if (GetMerchantHouseTable().GetHouse(h).IsActive()) head = GetMerchantHouseTable().GetHouse(h).GetHeadId();
        ASSERT_NE(head, PERSON_NONE);
        g_Shell.SetProtagonistId(head);
    }
    int head = PERSON_NONE;
};

TEST_F(RoutePlanTest, ThePlanWindowShowsTheForecastOfABorrowedRecord) {
    CTradeRouteTable& table = GetTradeRouteTable();
    const int free = table.FindFreeRoute();
    ASSERT_EQ(free, 208);
    // The record has to be opened before the window is created, because the window is given only
    // its id and reads the trader from the table.
    table.GetRoute(free).Open(head, FACTION_NONE, 180, 184, 2);
    CTradeRoutePlanWindow window;
    window.Create(free, 1280);
    EXPECT_EQ(window.GetRect(), CRect(220, 88, 360, 424));
    ASSERT_NE(window.panel, nullptr);
    EXPECT_EQ(window.panel->GetRect().w, 360);
    // The panel is 424 high here against 368 on its own, which leaves room for the forecast under
    // the rows.
    EXPECT_EQ(window.panel->GetRect().h, 424);
    EXPECT_EQ(window.panel->route, free);
    EXPECT_EQ(window.panel->trader, head);
    ASSERT_NE(window.closeButton, nullptr);
    // This rectangle is relative to the window; a click on the screen has to add the window's
    // corner at (220, 88).
    EXPECT_EQ(window.closeButton->GetRect(), CRect(272, 368, 72, 40));
    const int profit = table.GetRoute(free).GetProfit();
    const char* sign = profit >= 0 ? "+" : "";
    const std::string expected = Right(15, sign + std::to_string(profit) + Big5("貫"));
    // Rows 0 to 5 end at y 354. The separator at 355 and the forecast plate at 362 follow, drawn
    // in that order because they overlap by a pixel.
    std::vector<Piece> forecast = RowPlates(5);
    forecast.push_back({19, CRect(16, 355, 200, 8)});
    forecast.push_back({15, CRect(16, 362, 200, 24)});
    EXPECT_TRUE(ShowsText(*window.panel->OwnedSurface(), forecast, 88, 363, expected,
                          profit >= 0 ? kInfoValueColour : kInfoAlertColour));
    Shoot("route_plan_window");
    window.Hide();
    // The test opened the record itself, so it also has to give it back.
    table.GetRoute(free).Clear();
}

TEST_F(RoutePlanTest, AfterThePlanClosesTheBorrowedRecordIsEmptyAgain) {
    CTradeRouteTable& table = GetTradeRouteTable();
    // Found beforehand so that the test knows which record the plan will borrow.
    const int free = table.FindFreeRoute();
    ASSERT_TRUE(bIsValidTradeRouteId(free));
    // The close button, then (for the second run) a right click.
    for (const char* button : {"l", "r"}) {
        // The point is (528, 476), the middle of the 72 by 40 close button. It is queued first
        // because the call below returns only once the window has closed.
        Script(Click(300, 220 + 272 + 36, 88 + 368 + 20, button));
        ShowTradeRoutePlan(180, 184, 1280);
        EXPECT_TRUE(plat::headless::ScriptDone()) << button;
        CTradeRoute& r = table.GetRoute(free);
        // 1101 and 275 are the same empty values a newly created panel holds. Both the trader and
        // the two towns must be back to them.
        EXPECT_EQ(r.GetTrader(), 1101) << button;
        EXPECT_EQ(r.GetTownA(), 275) << button;
        EXPECT_EQ(r.GetTownB(), 275) << button;
        // The second pass depends on this, as it expects the plan to borrow the same record again.
        EXPECT_EQ(table.FindFreeRoute(), free);
    }
}

TEST_F(RoutePlanTest, WithEveryRecordInUseThePlanShowsNothing) {
    CTradeRouteTable& table = GetTradeRouteTable();
    for (int r = 0; r < TRADE_ROUTE_COUNT; ++r)
        if (!table.GetRoute(r).LinksTwoTowns())
            table.GetRoute(r).Open(head, FACTION_NONE, 180 + r % 60, 181 + r % 60, 1);
    // With no record left the search returns 210, one of the ids that SetRoute ignores.
    ASSERT_EQ(table.FindFreeRoute(), 210);
    // A copy of the saved rows, taken after the table was filled, so that any later write to a
    // record shows up in the byte comparison.
    std::vector<uint8_t> before(table.Rows(), table.Rows() + TRADE_ROUTE_TABLE_SAVED_SIZE);
    // No script: a window would wait for input that never comes.
    ShowTradeRoutePlan(182, 190, 1280);
    EXPECT_EQ(std::memcmp(before.data(), table.Rows(), before.size()), 0);
}

}  // namespace
