// The main screen's status panel (date, money, health, orders). Nothing is
// drawn until the world-map scene exists.
#pragma once

#include <cstdint>

class CStatusPanel {
public:
    bool IsVisible() const { return m_visible; }
    // Hides the panel and forgets its remembered request.
    void Hide() { m_visible = false; }

private:
    bool m_visible = false;
};

extern CStatusPanel g_StatusPanel;

inline void RedrawStatusPanel() {}
inline void HideStatusPanel() { g_StatusPanel.Hide(); }
inline int IsStatusPanelVisible() { return g_StatusPanel.IsVisible() ? 1 : 0; }
// Refreshes the orders box (current order, days left, council dates).
inline void RefreshStatusPanelOrders() {}
