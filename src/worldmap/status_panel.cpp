#include "worldmap/status_panel.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/text_printer.h"
#include "shell/shell_menus.h"
#include "ui/picture_window.h"
#include "ui/text_button.h"
#include "world/calendar.h"

CStatusPanel g_StatusPanel;

namespace {

const CRect kPanelRect{560, 0, 240, 64};
constexpr uint32_t kPanelZ = 1536;

}  // namespace

CStatusPanel::~CStatusPanel() { Destroy(); }

void CStatusPanel::Build() {
    if (m_date) return;
    Create(0x5100, kPanelZ, kPanelRect, nullptr, 0);
    m_date = new CCanvasWindow;
    m_date->CreateCanvas(CPoint{0, 0}, kPanelZ + 1, CSize{240, 28}, this);
    // The command bar's two buttons: "情報" at x 623 and "功能" at x 705 of
    // the screen, under the date.
    m_info = CTextButton::CTextButtonCreate(kInfoCommand, kPanelZ + 2, CRect(623 - kPanelRect.x, 24, 72, 40), 2,
                                            Big5C("情報"), this);
    m_system = CTextButton::CTextButtonCreate(kSystemCommand, kPanelZ + 2, CRect(705 - kPanelRect.x, 24, 72, 40), 2,
                                              Big5C("功能"), this);
    AddChild(m_system);
    AddChild(m_info);
}

void CStatusPanel::Destroy() {
    if (!m_date) return;
    for (CWindow* w : {static_cast<CWindow*>(m_system), static_cast<CWindow*>(m_info)}) {
        w->Detach();
        w->Reset();
    }
    RemoveChild(m_system);
    RemoveChild(m_info);
    delete m_system;
    delete m_info;
    m_date->Detach();
    m_date->Reset();
    delete m_date;
    m_date = nullptr;
    m_system = m_info = nullptr;
    Detach();
}

void CStatusPanel::Redraw() {
    if (!m_date || !m_date->OwnedSurface()) return;
    CUpdateScope update;
    CSurface* s = m_date->OwnedSurface();
    s->FillRect(nullptr, 0x8000);
    s->FillAlpha(nullptr, 0);
    CRect band{0, 0, 240, 24};
    s->FillRect(&band, 0x2529);
    s->FillAlpha(&band, 200);
    CTextPrinter printer(s);
    printer.SetColour(0x7FFF);
    printer.SetRect(8, 4, 224, 20);
    printer.PrintfAt(0, 0, Big5C("%d年%d月%d日"), GetYear(), GetMonth() + 1, GetDay() + 1);
    m_date->SetSurfaceDirty(1);
}

void CStatusPanel::ShowPanel(uint32_t parts, uint32_t style) {
    CUpdateScope update;
    Build();
    m_parts = parts;
    // The council scenes show only the status box; the buttons need part 0x10.
    const int buttons = (parts & 0x10) || parts == 0x707 || parts == 7 ? 1 : 0;
    m_date->Attach();
    m_date->SetVisible(1);
    m_system->SetVisible(buttons);
    m_info->SetVisible(buttons);
    if (!bIsAttached()) Attach();
    m_system->Attach();
    m_info->Attach();
    Redraw();
    m_visible = true;
    m_active = true;
}

void CStatusPanel::HidePanel() {
    m_visible = false;
    m_active = false;
    if (!m_date) return;
    CUpdateScope update;
    Destroy();
}

void CStatusPanel::SetActive(int flag) {
    m_active = flag != 0;
    if (!m_date) return;
    CUpdateScope update;
    // The status box (here the date) goes with the buttons, so that a window
    // over the scene has no text of the panel over its frame.
    m_date->SetVisible(m_active);
    m_system->SetVisible(m_active);
    m_info->SetVisible(m_active);
}

void CStatusPanel::OnEvent(UiEventRecord& ev) {
    if (ev.code != kEventLeftClick) return;
    const uint32_t command = static_cast<uint32_t>(ev.result);
    if (command != kSystemCommand && command != kInfoCommand) return;
    ev.result = kNoResult;
    RunStatusPanelCommand(command);
}

void ShowStatusPanel(uint32_t parts, uint32_t style) { g_StatusPanel.ShowPanel(parts, style); }
void HideStatusPanel() { g_StatusPanel.HidePanel(); }
void SetStatusPanelActive(int flag) { g_StatusPanel.SetActive(flag); }
int IsStatusPanelActive() { return g_StatusPanel.IsActive() ? 1 : 0; }
int IsStatusPanelVisible() { return g_StatusPanel.IsVisible() ? 1 : 0; }
void RedrawStatusPanel() {
    if (g_StatusPanel.IsVisible()) g_StatusPanel.Redraw();
}

void RunStatusPanelCommand(uint32_t command) {
    if (command == CStatusPanel::kSystemCommand) RunSystemMenu(1);
    else if (command == CStatusPanel::kInfoCommand) RunInfoMenu();
}
