// The trade-route list dialog: trade routes with their two towns, the house
// that runs each, land or sea and the month's account, beside the panel of
// the selected route. The player picks a route (nChooseTradeRoute) or
// browses them and opens a route's map (ShowTradeRouteList); tabs narrow the
// rows to land routes, sea routes, the own house's routes or the routes the
// own band escorts.
#pragma once

#include "engine/controls.h"
#include "ui/list_model.h"
#include "ui/list_view.h"

#include <array>
#include <cstdint>
#include <vector>

class CTextButton;
class CTradeRoutePanel;

constexpr int kTradeRouteNone = 210;
constexpr int kTradeRouteTabs = 5;

struct TradeRouteListData {
    void Build(const uint32_t* ids, int count);
    // Keeps the caller's routes that pass the current tab.
    void ApplyTab();
    bool bPasses(int route, int tab) const;

    std::vector<uint32_t> ids;
    std::vector<uint32_t> shown;
    std::array<bool, kTradeRouteTabs> available{};
    int32_t tab = 0;
};

// Sorts the routes by a column (0 the ends, 1 the house, 2 land or sea,
// 3 the account), stably; direction 1 ascending. 1 when the order changed.
int SortTradeRouteRows(std::vector<uint32_t>& ids, uint32_t column, int direction);

class CTradeRouteColumnModel : public CListModel {
public:
    explicit CTradeRouteColumnModel(TradeRouteListData& data) : m_data(data) {}

    uint32_t GetColumnCount() override { return 4; }
    const ListColumn& GetColumn(uint32_t column) override;
    const char* GetCellText(uint32_t row, uint32_t column, uint16_t& colour) override;
    int OnColumnClick(uint32_t column, int newColumn, int32_t& selection) override;

private:
    TradeRouteListData& m_data;
};

enum TradeRoutePanelFlag : uint32_t {
    kRoutePanelDecide = 1,
    kRoutePanelMap = 2,
    kRoutePanelClose = 4,   // "關閉"
    kRoutePanelReturn = 8,  // "返回"; neither: "停止"
};
enum TradeRoutePanelCommand : uint32_t {
    kRouteDecideCommand = 4105,
    kRouteCloseCommand = 4106,
    kRouteMapCommand = 4108,
};

// The route panel beside the list with its buttons.
class CTradeRouteDetailPanel : public CContainer {
public:
    ~CTradeRouteDetailPanel() override;
    int OnRightClick(UiEventRecord& ev) override;
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override;

    void Create(uint32_t flags, const CPoint& point, uint32_t z);
    void SetRoute(int route);

    CTradeRoutePanel* panel = nullptr;
    std::array<CTextButton*, 3> buttons{};

private:
    bool m_built = false;
};

class CTradeRouteListWindow : public CListWindow {
public:
    CTradeRouteListWindow(TradeRouteListData& data, CTradeRouteColumnModel& model)
        : CListWindow(&model), m_data(data) {}
    ~CTradeRouteListWindow() override;

    void OnEvent(UiEventRecord& ev) override;
    int IsRowMarked(uint32_t row) override;
    void OnToggleRow(uint32_t row) override;

    void Create(uint32_t panelFlags, uint32_t z);
    void SelectTab(int tab);
    void OnSelectionChanged();
    int SelectedRoute() const;
    void Destroy();

    CTradeRouteDetailPanel* detail = nullptr;
    std::array<CTextButton*, kTradeRouteTabs> tabs{};

private:
    TradeRouteListData& m_data;
};

// The route chosen, or 210.
int nChooseTradeRoute(const uint32_t* ids, int count, uint32_t z, uint32_t closeLabelKind);
// Browses the routes with the map button; 210.
int ShowTradeRouteList(const uint32_t* ids, int count, uint32_t z, uint32_t closeLabelKind);
