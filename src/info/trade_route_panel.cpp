/*
 * Paints the details of one trade route onto a surface the panel owns. SetRoute copies the route's
 * values into fields, repaints the background and calls DrawPanel, which works from those fields;
 * later changes to the route show only after another SetRoute. The plan panel is a taller variant
 * that lets the base draw first and adds the expected profit and the funds left below. Nothing is
 * drawn unless CreateSized has obtained the surface.
 */
#include "info/trade_route_panel.h"

#include "engine/big5.h"
#include "engine/format.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "info/person_window.h"
#include "ui/decorations.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/trade_routes.h"
#include "world/world_data.h"

#include <string>

namespace {

constexpr CSize kTradeRoutePanelSmall{8, 16}, kTradeRoutePanelLarge{12, 24};
constexpr int kPlateKind = 15;
constexpr uint16_t kDividerColour = 0x2D6B;
// The plan panel is 56 pixels taller, which makes room for its separator and two more rows under
// the base layout.
constexpr CSize kPanelSize{360, 368}, kPlanSize{360, 424};

std::string BaseNameOf(int place) {
    return bIsValidPlaceId(place) ? GetPlaceById(place).GetBaseName() : Big5("－－－");
}

void Label(CSurface* s, CTextPrinter& printer, const CRect& plate, const char* utf8) {
    DrawDecoration(s, kPlateKind, &plate, 0);
    printer.PrintAtXY(plate.x + 8, plate.y + 1, Big5C(utf8));
}

// The format must take the number first and the unit second. The text is returned as a string, so
// it outlives the local buffer.
std::string Amount(const char* format, int n) {
    char text[64];
    SPrintf(text, format, n, Big5C("貫"));
    return text;
}

}  // namespace

// ------------------------------------------------------------ route panel

void CTradeRoutePanel::CreateSized(const CPoint& point, uint32_t z, CNode* parent, const CSize& size) {
    CUpdateScope batch;
    // On failure the panel is left unattached and without a surface; the drawing methods test
    // m_owned for that case.
    if (!CreateSurface(point, z, kFormat555, size, parent, nullptr, nullptr, nullptr, 0, 0) || !m_owned) return;
    m_owned->SetColourKey16(0x8000);
    m_owned->Clear(nullptr);
    Attach();
    SetVisible(1);
    DrawDecoration(m_owned, 2, nullptr, 0);
    InvalidateIfShown();
}

void CTradeRoutePanel::Create(const CPoint& point, uint32_t z, CNode* parent) {
    CreateSized(point, z, parent, kPanelSize);
}

// An invalid index keeps the previous route's fields and picture.
void CTradeRoutePanel::SetRoute(int index) {
    if (!bIsValidTradeRouteId(index)) return;
    CTradeRoute& r = GetTradeRouteTable().GetRoute(index);
    r.GetEnds(townA, townB);
    trader = r.GetTrader();
    traderFaction = r.GetTraderFaction();
    routeKind = r.IsSeaRoute();
    countdown = r.GetCountdown();
    total = r.GetResult();
    guard = r.GetTollFaction();
    cost = r.GetCost();
    // Wipes the old picture first. The goods lists vary in length, so a town with fewer goods
    // would otherwise leave plates of the previous route standing.
    if (m_owned) DrawDecoration(m_owned, 2, nullptr, 0);
    // The qualified name matters: the plan panel's DrawPanel calls this method, so reaching that
    // override from here would recurse without end.
    CTradeRoutePanel::DrawPanel();
}

// Lays the goods out in two columns of five, filling the left one first. An end that is no town
// leaves its half empty.
void CTradeRoutePanel::DrawTownGoodsList(CTextPrinter& printer, int town, int x) {
    if (!bIsTownId(town)) return;
    CTown& t = GetTownById(town);
    int shown = 0;
    for (int slot = 0; slot < 10; ++slot) {
        const int goods = t.GetSoldGoods(slot);
        if (goods < 0 || goods >= GOODS_COUNT) continue;
        // Positions count the goods drawn, not the slots, so an empty slot leaves no gap. The
        // seventh goods has shown = 6 and lands at x + 80, 82 + 24 = 106.
        const CRect plate(x + (shown / 5) * 80, 82 + (shown % 5) * 24, 80, 24);
        DrawDecoration(m_owned, kPlateKind, &plate, 0);
        printer.PrintAtXY(plate.x + 8, plate.y + 1, GetGoodsNameById(goods));
        ++shown;
    }
}

void CTradeRoutePanel::DrawPanel() {
    CSurface* s = m_owned;
    if (!s) return;
    CTextPrinter printer(s);
    printer.SetGlyphSize(kTradeRoutePanelSmall);
    printer.SetColour(kInfoLabelColour);
    static const char* const kLabels[6] = {"商家", "管理者", "路線", "計算", "維持費", "護衛"};
    // The six label plates are 24 pixels apart from y 210; the values below use the same step from
    // y0, so a row added here needs its value at the matching offset.
    for (int k = 0; k < 6; ++k) Label(s, printer, CRect(16, 210 + 24 * k, 200, 24), kLabels[k]);
    const std::string nameA = BaseNameOf(townA), nameB = BaseNameOf(townB);
    const CRect plateA(16, 58, 160, 24), plateB(184, 58, 160, 24);
    DrawDecoration(s, kPlateKind, &plateA, 0);
    printer.PrintfAt(plateA.x + 8, plateA.y + 1, "%s%s", nameA.c_str(), Big5C("交易品一覽"));
    DrawDecoration(s, kPlateKind, &plateB, 0);
    printer.PrintfAt(plateB.x + 8, plateB.y + 1, "%s%s", nameB.c_str(), Big5C("交易品一覽"));

    const CRect title(16, 13, 272, 32);
    DrawDecoration(s, 11, &title, 0);
    printer.SetColour(kInfoValueColour);
    printer.SetGlyphSize(kTradeRoutePanelLarge);
    printer.PrintfAt(24, 15, "%s%s%s", nameA.c_str(), Big5C("～"), nameB.c_str());
    printer.SetGlyphSize(kTradeRoutePanelSmall);

    printer.SetColour(kInfoLabelColour);
    DrawTownGoodsList(printer, townA, 16);
    DrawTownGoodsList(printer, townB, 184);
    s->DrawLineXY(180, 58, 180, 197, kDividerColour, 1);

    printer.SetColour(kInfoValueColour);
    const int y0 = 210 + 1;
    printer.PrintfAt(16 + 72, y0, "%15s", GetFactionName(traderFaction));
    const std::string manager = bIsAnyPersonId(trader) ? GetAnyPersonById(trader).GetFullName() : Big5("－－－");
    // One character wider and 8 pixels further left than the other values, so that all end at the
    // same edge: 80 + 16 * 8 = 208 and 88 + 15 * 8 = 208.
    printer.PrintfAt(16 + 64, y0 + 24, "%16s", manager.c_str());
    const char* kind = routeKind == 0 ? "陸路" : routeKind == 1 ? "海路" : "－－";
    printer.PrintfAt(16 + 72, y0 + 48, "%15s", Big5C(kind));
    if (countdown == 0) {
        // A result of 0 counts as no loss. The value colour is restored afterwards, or the upkeep
        // and escort rows would take on the alert colour.
        printer.SetColour(total >= 0 ? kInfoValueColour : kInfoAlertColour);
        printer.PrintfAt(16 + 72, y0 + 72, "%15s", Amount("%+d%s", total).c_str());
        printer.SetColour(kInfoValueColour);
    } else {
        printer.PrintfAt(16 + 72, y0 + 72, "%15s", Big5C("限制通關中"));
    }
    printer.PrintfAt(16 + 72, y0 + 96, "%15s", Amount("%d%s", cost).c_str());
    printer.PrintfAt(16 + 72, y0 + 120, "%15s", GetFactionName(guard));
    InvalidateIfShown();
}

// ------------------------------------------------------------- plan panel

void CTradeRoutePlanPanel::Create(const CPoint& point, uint32_t z, CNode* parent, int index) {
    route = index;
    CreateSized(point, z, parent, kPlanSize);
}

void CTradeRoutePlanPanel::SetRoute(int index) {
    route = index;
    // Needed for an invalid route: the base then returns before its own repaint, and this leaves
    // an empty panel instead of the former route.
    if (m_owned) DrawDecoration(m_owned, 2, nullptr, 0);
    DrawPanel();
}

void CTradeRoutePlanPanel::DrawPanel() {
    // Refreshes the fields and draws the whole base panel, so the additions below must come after
    // it or be painted over.
    CTradeRoutePanel::SetRoute(route);
    CSurface* s = m_owned;
    if (!s || !bIsValidTradeRouteId(route)) return;
    CTextPrinter printer(s);
    printer.SetGlyphSize(kTradeRoutePanelSmall);
    const CRect separator(16, 355, 200, 8);
    DrawDecoration(s, 19, &separator, 0);
    printer.SetColour(kInfoLabelColour);
    Label(s, printer, CRect(16, 362, 200, 24), "預期收益");
    Label(s, printer, CRect(16, 386, 200, 24), "預期剩餘資金");

    const int profit = GetTradeRouteTable().GetRoute(route).GetProfit();
    printer.SetColour(profit >= 0 ? kInfoValueColour : kInfoAlertColour);
    printer.PrintfAt(88, 363, "%15s", Amount("%+d%s", profit).c_str());

    const int house = GetProtagonistMerchantHouse();
    // Without a merchant house in range the funds count as 0, and the forecast is just profit
    // minus upkeep.
    const long long funds =
        house >= 0 && house < MERCHANT_HOUSE_COUNT ? GetMerchantHouseTable().GetHouse(house).nGetTotalFunds() : 0;
    // Computed in 64 bits and then limited to the int range the format takes: a sum of 3000000000
    // is shown as 2147483647 and does not wrap to a negative. With funds 500, profit 120 and cost
    // 700 the result is -80, drawn in the alert colour.
    const long long left = funds + profit - GetTradeRouteTable().GetRoute(route).GetCost();
    const int shown = static_cast<int>(left < INT32_MIN ? INT32_MIN : left > INT32_MAX ? INT32_MAX : left);
    char text[64];
    if (shown < 0) {
        printer.SetColour(kInfoAlertColour);
        SPrintf(text, "%+t%s", shown, Big5C("貫"));
    } else {
        printer.SetColour(kInfoValueColour);
        SPrintf(text, "%t%s", shown, Big5C("貫"));
    }
    printer.PrintfAt(88, 387, "%15s", text);
    InvalidateIfShown();
}
