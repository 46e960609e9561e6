// The panels of a merchant house's trade route: the two towns with the goods
// each sells and six lines (house, manager, kind, account, upkeep, guard);
// the plan panel adds the expected yearly profit and what the protagonist's
// house would have left after it.
#pragma once

#include "ui/picture_window.h"

#include <cstdint>

class CTextPrinter;

class CTradeRoutePanel : public CPictureWindow {
public:
    // A 360 x 368 panel at the point, attached, with its background.
    void Create(const CPoint& point, uint32_t z, CNode* parent);
    // Takes the values of route 0..208 and draws them; other ids change nothing.
    void SetRoute(int route);
    // Paints the route's values onto the panel's picture (the window's own
    // Draw shows that picture on the screen).
    void DrawPanel();

    int townA = 275;
    int townB = 275;
    int trader = 1101;
    int traderFaction = 121;
    int routeKind = 2;  // 0 land, 1 sea, 2 not yet known
    int countdown = 0;  // months of restricted passage
    int32_t total = 0;  // 貫
    int cost = 0;       // 貫
    int guard = 121;

protected:
    void CreateSized(const CPoint& point, uint32_t z, CNode* parent, const CSize& size);
    // One plate per goods the town sells, five to a column.
    void DrawTownGoodsList(CTextPrinter& printer, int town, int x);
};

class CTradeRoutePlanPanel : public CTradeRoutePanel {
public:
    // A 360 x 424 panel at the point showing the route.
    void Create(const CPoint& point, uint32_t z, CNode* parent, int route);
    // The route's panel, then the forecast lines.
    void DrawPanel();
    void SetRoute(int route);

    int route = 210;
};
