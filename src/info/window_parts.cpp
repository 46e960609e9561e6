#include "info/window_parts.h"

#include "ui/modal_loop.h"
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

void ShowButtonLatched(CTextButton* b, bool on) {
    if (!b) return;
    if (on) b->buttonFlags |= CSpriteButton::kPressed;
    else b->buttonFlags &= static_cast<uint8_t>(~CSpriteButton::kPressed);
    b->Refresh();
}

void RemoveTextButton(CContainer& window, CTextButton*& button) {
    if (!button) return;
    window.RemoveChild(button);
    button->Detach();
    delete button;
    button = nullptr;
}
