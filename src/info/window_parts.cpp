#include "info/window_parts.h"

#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/ui_manager.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "ui/talk_sound.h"
#include "ui/text_button.h"

namespace {
constexpr int32_t kCloseSound = 119;
}  // namespace

void CloseSheetWithSound(UiEventRecord& ev) {
    PlayInterfaceEffect(kCloseSound);
    RequestModalClose(ev);
}

int ClosePanelOnRightClick(CContainer& panel, UiEventRecord& ev) {
    if (!panel.CContainer::OnRightClick(ev)) return 0;
    PlayInterfaceEffect(kCloseSound);
    g_ModalClose = 1;
    ev.result = kNoResult;
    return 1;
}

void EndModalWithCommand(UiEventRecord& ev, int sound) {
    PlayInterfaceEffect(sound);
    g_ModalResult = ev.result;
    g_ModalClose = 1;
}

CTextButton* AddTextButton(CContainer& window, uint32_t command, uint32_t style, const char* label, const CRect& rect,
                           uint32_t z) {
    CTextButton* b = CTextButton::CTextButtonCreate(command, z, rect, style, label, &window);
    if (!b) return nullptr;
    window.AddChild(b);
    b->Attach();
    b->SetVisible(1);
    return b;
}

void ShowButtonLatched(CTextButton* b, bool on) { SetButtonPressed(b, on ? 1 : 0); }

void RemoveTextButton(CContainer& window, CTextButton*& button) {
    if (!button) return;
    window.RemoveChild(button);
    button->Detach();
    delete button;
    button = nullptr;
}

CPictureWindow* NewKeyedChildWindow(CContainer& owner, const CRect& r, uint32_t z) {
    auto* window = new CPictureWindow;
    if (!window->CreateSurface(CPoint{r.x, r.y}, z, kFormat555, CSize{r.w, r.h}, &owner, nullptr, nullptr, nullptr, 0,
                               0)) {
        delete static_cast<CListElement*>(window);
        return nullptr;
    }
    window->OwnedSurface()->SetColourKey16(0x8000);
    window->OwnedSurface()->Clear(nullptr);
    window->Attach();
    return window;
}

void DeleteChildWindow(CPictureWindow*& window) {
    if (!window) return;
    CUpdateScope update;
    window->SetVisible(0);
    window->Reset();
    delete static_cast<CListElement*>(window);
    window = nullptr;
}

bool MouseInWindow(CContainer& window, CPoint& at) {
    CUiManager* ui = GetUiManager();
    if (!ui) return false;
    const CPoint m = ui->GetMousePos();
    const CPoint corner = window.GetAbsolutePos();
    at = CPoint{m.x - corner.x, m.y - corner.y};
    return true;
}

void PlaceRowHighlight(CPictureWindow* bar, int row, int x, int top, int rowH, int barH) {
    if (!bar) return;
    CUpdateScope update;
    if (row < 0) {
        bar->SetVisible(0);
        return;
    }
    bar->SetPos(CPoint{x, top + rowH * row + (rowH - barH) / 2});
    bar->SetVisible(1);
}

int RowUnder(const CPoint& p, const CRect& rows, int rowH) {
    if (rowH <= 0 || p.x < rows.x || p.x >= rows.x + rows.w || p.y < rows.y || p.y >= rows.y + rows.h) return -1;
    return (p.y - rows.y) / rowH;
}

void ReleaseContainerSurface(CContainer& window, CSurface*& surface) {
    window.SetSurface(nullptr, nullptr);
    window.Detach();
    if (!surface) return;
    surface->Free();
    delete surface;
    surface = nullptr;
}
