/*
 * Previews a trade route between two towns by filling a free record in the route table for as long
 * as a modal window is open. ShowTradeRoutePlan opens the record, lets the window build its panel
 * from the route id, and clears the record once the window is hidden. The record must therefore be
 * open before Create and outlive the panel.
 */
#include "info/route_plan_window.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "info/trade_route_panel.h"
#include "info/window_parts.h"
#include "ui/modal_loop.h"
#include "ui/text_button.h"
#include "world/faction.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/player.h"
#include "world/trade_routes.h"
#include "world/world_data.h"

namespace {

enum : uint32_t { kWindowCommand = 256, kCloseCommand = 257 };
// A route opened for a plan: not yet trading.
constexpr int kPlannedState = 2;

// The manager of the protagonist's house's main branch.
int ProtagonistHouseHead() {
    // With no valid merchant house the result is PERSON_NONE, and the house table isn't touched.
    const int house = GetProtagonistMerchantHouse();
    if (house < 0 || house >= MERCHANT_HOUSE_COUNT) return PERSON_NONE;
    return GetMerchantHouseTable().GetHouse(house).GetHeadId();
}

}  // namespace

CTradeRoutePlanWindow::~CTradeRoutePlanWindow() { CTradeRoutePlanWindow::Hide(); }

void CTradeRoutePlanWindow::Create(int route, uint32_t z) {
    CUpdateScope batch;
    CContainer::Create(kWindowCommand, z, CRect(220, 88, 360, 424), nullptr, 0);
    m_built = true;
    panel = new CTradeRoutePlanPanel;
    panel->Create(CPoint{0, 0}, z, this, route);
    panel->DrawPanel();
    closeButton = AddTextButton(*this, kCloseCommand, 0, Big5C("關閉"), CRect(272, 368, 72, 40), z + 1);
    Attach();
    CContainer::Show();
}

void CTradeRoutePlanWindow::Hide() {
    // The destructor calls Hide again after ShowTradeRoutePlan has done so; this flag turns the
    // repeat into a no-op.
    if (!m_built) return;
    m_built = false;
    {
        CUpdateScope batch;
        CContainer::Hide();
    }
    RemoveTextButton(*this, closeButton);
    if (panel) {
        // The panel is reset before it is deleted, and the pointer is cleared so it can't be used
        // afterwards.
        panel->Reset();
        delete panel;
        panel = nullptr;
    }
    if (bIsAttached()) CContainer::Detach();
}

int CTradeRoutePlanWindow::OnRightClick(UiEventRecord& ev) {
    CloseSheetWithSound(ev);
    return 1;
}

void CTradeRoutePlanWindow::OnEvent(UiEventRecord& ev) {
    if (ev.code == kEventLeftClick && ev.result == static_cast<int32_t>(kCloseCommand)) CloseSheetWithSound(ev);
}

void ShowTradeRoutePlan(int townA, int townB, uint32_t z) {
    CTradeRouteTable& table = GetTradeRouteTable();
    const int route = table.FindFreeRoute();
    if (!bIsValidTradeRouteId(route)) return;
    CTradeRoute& record = table.GetRoute(route);
    record.Open(ProtagonistHouseHead(), FACTION_NONE, townA, townB, kPlannedState);
    {
        CTradeRoutePlanWindow window;
        window.Create(route, z);
        RunModal();
        // Hide destroys the panel before the record it shows is cleared.
        window.Hide();
        record.Clear();
    }
}
