// The main screen's status panel: the date and the buttons of the system and
// information menus, over every scene.
#pragma once

#include "engine/controls.h"

#include <cstdint>

class CTextButton;
class CCanvasWindow;

class CStatusPanel : public CContainer {
public:
    static constexpr uint32_t kSystemCommand = 0x5101;
    static constexpr uint32_t kInfoCommand = 0x5102;

    ~CStatusPanel() override;
    bool IsVisible() const { return m_visible; }
    bool IsActive() const { return m_active; }
    // Builds the panel once and shows it with the parts and the style.
    void ShowPanel(uint32_t parts, uint32_t style);
    // Hides the panel and forgets its remembered request.
    void HidePanel();
    void SetActive(int flag);
    // Prints today's date again.
    void Redraw();
    void OnEvent(UiEventRecord& ev) override;
    uint32_t Parts() const { return m_parts; }

private:
    void Build();
    void Destroy();

    bool m_visible = false;
    bool m_active = false;
    uint32_t m_parts = 0;
    CCanvasWindow* m_date = nullptr;
    CTextButton* m_system = nullptr;
    CTextButton* m_info = nullptr;
};

extern CStatusPanel g_StatusPanel;

void ShowStatusPanel(uint32_t parts, uint32_t style);
void HideStatusPanel();
void SetStatusPanelActive(int flag);
int IsStatusPanelActive();
int IsStatusPanelVisible();
void RedrawStatusPanel();
// The panel's system command runs the system menu, its information command
// the information menu.
void RunStatusPanelCommand(uint32_t command);
// Refreshes the orders box (current order, days left, council dates).
inline void RefreshStatusPanelOrders() {}
