/*
 * Runs the trade-route list as a modal dialog. TradeRouteListData holds the caller's routes in ids
 * and the rows of the current tab in shown; sorting reorders ids, and ApplyTab then rebuilds
 * shown, so it has to run after each sort or tab change. The column model turns shown rows into
 * text, while the window maps its selection to a route and passes that to the detail panel. The
 * panel's buttons end the modal loop with a command, which RunTradeRouteList answers by returning
 * the route, opening the map or closing.
 */
#include "info/trade_route_list.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/sort.h"
#include "engine/ui_manager.h"
#include "info/commerce_map.h"
#include "info/trade_route_panel.h"
#include "info/window_parts.h"
#include "ui/format_ring.h"
#include "ui/modal_loop.h"
#include "ui/talk_sound.h"
#include "ui/text_button.h"
#include "world/ids.h"
#include "world/labels.h"
#include "world/name_orderings.h"
#include "world/player.h"
#include "world/trade_routes.h"
#include "world/world_data.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr uint32_t kTradeRouteListTabCommand = 4099;
constexpr uint16_t kLossColour = 0x5C80;
// Sort key shared by every route whose countdown is running, so that these routes stand together
// in the account column instead of being mixed in by an amount the row does not show.
constexpr int32_t kRestrictedKey = -60001;
const char* const kTradeRouteListTabLabels[kTradeRouteTabs] = {"全部", "陸路", "海路", "自商家", "護衛"};

CTradeRoute& Route(uint32_t id) { return GetTradeRouteTable().GetRoute(static_cast<int>(id)); }

// The faction of the route's trader (121 for a trader who is no person of a
// faction's rows).
int TraderFaction(const CTradeRoute& r) { return r.GetTrader() >= 1000 ? FACTION_NONE : r.GetTraderFaction(); }

}  // namespace

// ------------------------------------------------------------------- data

bool TradeRouteListData::bPasses(int route, int t) const {
    // Checked before GetRoute, so an id from the caller's list that is no valid route is left out
    // of every tab, "全部" included.
    if (!bIsValidTradeRouteId(route)) return false;
    CTradeRoute& r = GetTradeRouteTable().GetRoute(route);
    const int me = GetProtagonistFactionId();
    switch (t) {
    case 0: return true;
    case 1: return !r.IsSeaRoute();
    case 2: return r.IsSeaRoute() != 0;
    // Both sides can be FACTION_NONE: TraderFaction gives it for a trader of 1000 or more. Without
    // the first test, a protagonist of no faction would own all those routes.
    case 3: return me != FACTION_NONE && TraderFaction(r) == me;
    case 4: return me != FACTION_NONE && r.GetTollFaction() < 120 && r.GetTollFaction() == me;
    default: return false;
    }
}

// Takes a copy of the caller's ids, then decides which tabs exist and which one opens first. A
// negative count is treated as 0 and gives an empty list with only tab 0 available.
void TradeRouteListData::Build(const uint32_t* list, int count) {
    ids.assign(list, list + std::max(count, 0));
    const int kind = GetFactionKind(GetProtagonistFactionId());
    available.fill(false);
    available[0] = true;
    // Tabs 1 and 2 need only one matching route. Tab 3 also needs a merchant house and tab 4 a
    // mountain or water band, so those two are never available together.
    for (int t = 1; t < kTradeRouteTabs; ++t) {
        if (t == 3 && kind != FACTION_KIND_MERCHANT_HOUSE) continue;
        if (t == 4 && kind != FACTION_KIND_MOUNTAIN_BAND && kind != FACTION_KIND_WATER_BAND) continue;
        available[static_cast<size_t>(t)] =
            std::any_of(ids.begin(), ids.end(), [&](uint32_t r) { return bPasses(static_cast<int>(r), t); });
    }
    // Opens on the protagonist's own routes where there are some. An available tab has at least
    // one passing route, so apart from tab 0 with an empty list the first view has rows.
    tab = available[3] ? 3 : available[4] ? 4 : 0;
    ApplyTab();
}

// Filters ids in their present order, so shown inherits the last sort and that sort survives a
// change of tab.
void TradeRouteListData::ApplyTab() {
    shown.clear();
    for (uint32_t r : ids)
        if (bPasses(static_cast<int>(r), tab)) shown.push_back(r);
}

// Builds one 32-bit key per route and lets the merge sorter move keys and ids together. Fewer than
// two routes, or an unknown column, return 0 with ids untouched.
int SortTradeRouteRows(std::vector<uint32_t>& ids, uint32_t column, int direction) {
    const uint32_t n = static_cast<uint32_t>(ids.size());
    if (n < 2) return 0;
    std::vector<uint32_t> keys(n);
    SortCompareFn compare = CompareSignedForSort;
    uint32_t context = direction ? 1u : 0u;
    for (uint32_t i = 0; i < n; ++i) {
        CTradeRoute& r = Route(ids[i]);
        int a = PLACE_NONE, b = PLACE_NONE;
        r.GetEnds(a, b);
        switch (column) {
        case 0:
            // With direction set, the first town fills the high half of the key and the second
            // breaks ties: ends 3 and 7 give 3 * 65536 + 7 = 196615, which comes before ends 4 and
            // 0 at 262144. This holds as long as place ids stay below 65536.
            keys[i] = direction ? static_cast<uint32_t>(a) * 65536u + static_cast<uint32_t>(b)
                                : static_cast<uint32_t>(b) * 65536u + static_cast<uint32_t>(b);
            break;
        case 1:
            // The keys here are faction ids; the comparison is by name, so the order follows the
            // names shown in the column and not the numbers.
            compare = CompareFactionNames;
            keys[i] = static_cast<uint32_t>(TraderFaction(r));
            break;
        case 2: keys[i] = r.IsSeaRoute() ? 1u : 0u; break;
        // Negative accounts are stored as unsigned bits and compared as signed values by
        // CompareSignedForSort, so -35 still sorts below 20.
        case 3: keys[i] = static_cast<uint32_t>(r.GetCountdown() ? kRestrictedKey : r.GetResult()); break;
        default: return 0;
        }
    }
    if (column == 0) context = 1;  // either way the smallest first
    // The account column takes the opposite flag to columns 1 and 2: direction 1 passes 0 and
    // direction 0 passes 1.
    if (column == 3) context = direction ? 0u : 1u;
    CMergeSorter sorter;
    return static_cast<int>(sorter.Sort(context, n, compare, keys.data(), ids.data(), nullptr));
}

// ----------------------------------------------------------------- model

const ListColumn& CTradeRouteColumnModel::GetColumn(uint32_t column) {
    // Filled on the first call and kept static, because the caller receives a reference that must
    // outlive the call.
    static ListColumn columns[4];
    static bool built = false;
    if (!built) {
        columns[0] = {0, Big5C("銷售通路"), 21, 0, kAlignLeft};
        columns[1] = {1, Big5C("商家"), 11, 0, kAlignRight};
        columns[2] = {2, Big5C("路線"), 5, 0, kAlignLeft};
        columns[3] = {3, Big5C("計算"), 9, 0, kAlignRight};
        built = true;
    }
    return column < 4 ? columns[column] : m_defaultColumn;
}

const char* CTradeRouteColumnModel::GetCellText(uint32_t row, uint32_t column, uint16_t& colour) {
    if (row >= m_data.shown.size()) return nullptr;
    CTradeRoute& r = Route(m_data.shown[row]);
    // Set for every cell before the switch; only a negative account overrides it.
    colour = kRowTextColour;
    switch (column) {
    case 0: {
        int a = PLACE_NONE, b = PLACE_NONE;
        r.GetEnds(a, b);
        return g_FormatRing.Format("%s%s%s", GetPlaceBaseNameById(a), Big5C("～"), GetPlaceBaseNameById(b));
    }
    case 1: return GetFactionName(TraderFaction(r));
    case 2: return GetRouteKindLabel(r.IsSeaRoute() ? 1 : 0);
    case 3:
        // A running countdown hides the amount, matching the shared key used in sorting. Otherwise
        // the sign is always printed: 120 gives "+120貫", and -35 gives "-35貫" in the loss colour.
        if (r.GetCountdown()) return Big5C("限制通關中");
        if (r.GetResult() < 0) colour = kLossColour;
        return g_FormatRing.Format("%+d%s", r.GetResult(), Big5C("貫"));
    default: return nullptr;
    }
}

// Keeps the same route selected, not the same row number. If route 40 was in row 2 and the sort
// moves it to row 5, selection becomes 5. With no valid selection, the placeholder 210 is looked
// for instead.
int CTradeRouteColumnModel::OnColumnClick(uint32_t column, int newColumn, int32_t& selection) {
    const uint32_t before = selection >= 0 && static_cast<size_t>(selection) < m_data.shown.size()
                                ? m_data.shown[static_cast<size_t>(selection)]
                                : static_cast<uint32_t>(kTradeRouteNone);
    // Sorts the full list and not just the visible rows, so the other tabs get the new order too.
    const int changed = SortTradeRouteRows(m_data.ids, column, newColumn ? 1 : 0);
    m_data.ApplyTab();
    for (size_t i = 0; i < m_data.shown.size(); ++i)
        if (m_data.shown[i] == before) selection = static_cast<int32_t>(i);
    return changed;
}

// ----------------------------------------------------------------- panel

CTradeRouteDetailPanel::~CTradeRouteDetailPanel() { CTradeRouteDetailPanel::Hide(); }

// Builds the route panel and a column of buttons that grows upwards from the close button at y
// 312. With one optional button it sits at 268; with both, "決定" is at 268 and "地圖" at 224. If both
// label flags are set, "關閉" wins over "返回".
void CTradeRouteDetailPanel::Create(uint32_t flags, const CPoint& point, uint32_t z) {
    CUpdateScope batch;
    CContainer::Create(kRouteCloseCommand - 16, z, CRect(point.x, point.y, 360, 368), nullptr, 0);
    panel = new CTradeRoutePanel;
    panel->Create(CPoint{0, 0}, z, this);
    const char* closeLabel = flags & kRoutePanelClose    ? Big5C("關閉")
                             : flags & kRoutePanelReturn ? Big5C("返回")
                                                         : Big5C("停止");
    int y = 312;
    buttons[0] = AddTextButton(*this, kRouteCloseCommand, 0, closeLabel, CRect(272, y, 72, 40), z + 1);
    if (flags & kRoutePanelDecide) {
        y -= 44;
        buttons[1] = AddTextButton(*this, kRouteDecideCommand, 1, Big5C("決定"), CRect(272, y, 72, 40), z + 1);
    }
    if (flags & kRoutePanelMap) {
        y -= 44;
        buttons[2] = AddTextButton(*this, kRouteMapCommand, 3, Big5C("地圖"), CRect(272, y, 72, 40), z + 1);
    }
    m_built = true;
    Attach();
    CContainer::Show();
}

void CTradeRouteDetailPanel::SetRoute(int route) {
    if (!m_built || !panel || !bIsValidTradeRouteId(route)) return;
    CUpdateScope batch;
    panel->SetRoute(route);
}

// Also the teardown: it removes the buttons and deletes the inner panel. Clearing m_built first
// makes a second call return at once, which matters because the destructor calls it again after an
// explicit Hide.
void CTradeRouteDetailPanel::Hide() {
    if (!m_built) return;
    m_built = false;
    CUpdateScope batch;
    CContainer::Hide();
    if (bIsAttached()) CContainer::Detach();
    for (CTextButton*& b : buttons) RemoveTextButton(*this, b);
    DeleteOwnedWindow(panel);
}

int CTradeRouteDetailPanel::OnRightClick(UiEventRecord& ev) { return ClosePanelOnRightClick(*this, ev); }

void CTradeRouteDetailPanel::OnEvent(UiEventRecord& ev) {
    if (ev.code != kEventLeftClick) return;
    switch (static_cast<uint32_t>(ev.result)) {
    // The command ids of the buttons are what RunTradeRouteList compares with the modal result, so
    // both places must use the same enum values.
    case kRouteDecideCommand: EndModalWithCommand(ev, 118); break;
    case kRouteMapCommand: EndModalWithCommand(ev, 120); break;
    case kRouteCloseCommand: CloseSheetWithSound(ev); break;
    default: break;
    }
}

// ----------------------------------------------------------------- window

CTradeRouteListWindow::~CTradeRouteListWindow() { Destroy(); }

void CTradeRouteListWindow::Create(uint32_t panelFlags, uint32_t z) {
    CUpdateScope batch;
    ListViewParams params;
    InitListViewParams(&params, static_cast<uint32_t>(m_data.shown.size()), 0, 0, 0, 20, 0);
    CListWindow::Create(CRect(12, 102, 412, 396), CRect(14, 60, 368, 300), params, z, kListToggle, nullptr, 0, 0);
    int x = 10;
    for (int t = 0; t < kTradeRouteTabs; ++t) {
        // Tabs 0 and 3 have the longer labels and get 64 pixels, the others 48. A missing tab
        // takes no space: with tabs 0, 1, 2 and 4 the left edges are 10, 76, 126 and 176.
        const int width = t == 0 || t == 3 ? 64 : 48;
        if (!m_data.available[static_cast<size_t>(t)]) continue;
        tabs[static_cast<size_t>(t)] =
            AddTextButton(*this, kTradeRouteListTabCommand + static_cast<uint32_t>(t), 19,
                          Big5C(kTradeRouteListTabLabels[t]), CRect(x, 10, width, 24), z + 1);
        x += width + 2;
    }
    for (int t = 0; t < kTradeRouteTabs; ++t) ShowButtonLatched(tabs[static_cast<size_t>(t)], t == m_data.tab);
    detail = new CTradeRouteDetailPanel;
    detail->Create(panelFlags, CPoint{428, 120}, z);
    // Comes last because it needs detail to exist; it fills the panel for the row selected at the
    // start.
    OnSelectionChanged();
}

int CTradeRouteListWindow::SelectedRoute() const {
    // A negative or too large selection, as with an empty list, yields 210 instead of reading
    // outside shown.
    if (selection < 0 || static_cast<size_t>(selection) >= m_data.shown.size()) return kTradeRouteNone;
    return static_cast<int>(m_data.shown[static_cast<size_t>(selection)]);
}

void CTradeRouteListWindow::OnSelectionChanged() {
    if (detail) detail->SetRoute(SelectedRoute());
}

void CTradeRouteListWindow::OnToggleRow(uint32_t) { OnSelectionChanged(); }

int CTradeRouteListWindow::IsRowMarked(uint32_t row) {
    // The sign test comes first, since a selection of -1 cast to unsigned would become 4294967295.
    return selection >= 0 && row == static_cast<uint32_t>(selection) ? 1 : 0;
}

// Ignores a tab for which Create made no button. The row count changes with the tab, so the
// selection goes back to row 0 and the scroll range is set anew before the rows are redrawn and
// the detail panel follows.
void CTradeRouteListWindow::SelectTab(int tab) {
    if (tab < 0 || tab >= kTradeRouteTabs || !tabs[static_cast<size_t>(tab)]) return;
    CUpdateScope batch;
    PlayInterfaceEffect(120);
    m_data.tab = tab;
    m_data.ApplyTab();
    for (int t = 0; t < kTradeRouteTabs; ++t) ShowButtonLatched(tabs[static_cast<size_t>(t)], t == tab);
    selection = 0;
    SetScrollRange(static_cast<uint32_t>(m_data.shown.size()), 0);
    RedrawRows();
    OnSelectionChanged();
}

void CTradeRouteListWindow::OnEvent(UiEventRecord& ev) {
    // Tab commands run from 4099 to 4103, one per tab index, and stay below the panel commands
    // that start at 4105. Everything else goes to the list itself.
    if (ev.code == kEventLeftClick && ev.result >= static_cast<int32_t>(kTradeRouteListTabCommand) &&
        ev.result < static_cast<int32_t>(kTradeRouteListTabCommand) + kTradeRouteTabs) {
        SelectTab(ev.result - static_cast<int32_t>(kTradeRouteListTabCommand));
        return;
    }
    CListWindow::OnEvent(ev);
}

// May run twice, once from RunTradeRouteList and once from the destructor, so detail is set to
// null after deletion.
void CTradeRouteListWindow::Destroy() {
    CUpdateScope batch;
    for (CTextButton*& b : tabs) RemoveTextButton(*this, b);
    if (detail) {
        detail->Hide();
        delete detail;
        detail = nullptr;
    }
    CListWindow::Destroy();
}

// ---------------------------------------------------------------- entries

namespace {

// Any kind other than 1 or 2 gives no flag, and the detail panel then labels the button "停止".
uint32_t RoutePanelCloseFlags(uint32_t kind) {
    if (kind == 1) return kRoutePanelClose;
    return kind == 2 ? static_cast<uint32_t>(kRoutePanelReturn) : 0u;
}

int RunTradeRouteList(const uint32_t* ids, int count, uint32_t z, uint32_t panelFlags) {
    if (!ids || count <= 0 || !GetUiManager() || !GetScreenBuffer()) return kTradeRouteNone;
    // Data and model are declared before the window, which keeps references to them, so they are
    // destroyed after it.
    TradeRouteListData data;
    data.Build(ids, count);
    SortTradeRouteRows(data.ids, 0, 1);
    // Build has already filled shown in the caller's order; it must be filled again after the sort
    // by town.
    data.ApplyTab();
    CTradeRouteColumnModel model(data);
    CTradeRouteListWindow window(data, model);
    window.Create(panelFlags, z);
    int answer = kTradeRouteNone;
    for (;;) {
        const int32_t result = RunModal();
        // Only -1 or a decision on a valid route leaves the loop. After the map, or any other
        // result, the dialog goes on with the same tab and selection.
        if (result == -1) break;
        const int route = window.SelectedRoute();
        if (result == static_cast<int32_t>(kRouteDecideCommand) && bIsValidTradeRouteId(route)) {
            answer = route;
            break;
        }
        if (result == static_cast<int32_t>(kRouteMapCommand) && bIsValidTradeRouteId(route)) {
            window.SetActive(0);
            // The detail panel is created as a container of its own beside the list, so it is
            // hidden and shown separately while the map is open.
            if (window.detail) window.detail->SetVisible(0);
            ShowTradeRouteMap(route);
            if (window.detail) window.detail->SetVisible(1);
            window.SetActive(1);
        }
    }
    window.Destroy();
    return answer;
}

}  // namespace

int nChooseTradeRoute(const uint32_t* ids, int count, uint32_t z, uint32_t closeLabelKind) {
    return RunTradeRouteList(ids, count, z, kRoutePanelDecide | RoutePanelCloseFlags(closeLabelKind));
}

int ShowTradeRouteList(const uint32_t* ids, int count, uint32_t z, uint32_t closeLabelKind) {
    // The panel gets no "決定" button here, so there is no choice to pass on and the result is
    // dropped.
    RunTradeRouteList(ids, count, z, kRoutePanelMap | RoutePanelCloseFlags(closeLabelKind));
    return kTradeRouteNone;
}
