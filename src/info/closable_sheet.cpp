/*
 * Gives a sheet two ways out, a left click on its own button and a right click, which both end in
 * CloseSheetWithSound.
 */
#include "info/closable_sheet.h"

#include "engine/big5.h"
#include "info/window_parts.h"
#include "ui/modal_loop.h"
#include "ui/talk_sound.h"
#include "ui/text_button.h"

namespace {

constexpr uint32_t kCloseCommand = 512;

}  // namespace

int CClosableSheet::OnRightClick(UiEventRecord& ev) {
    CloseSheetWithSound(ev);
    return 1;
}

void CClosableSheet::OnEvent(UiEventRecord& ev) {
    // Other events are ignored here and are not passed on to CContainer.
    if (ev.code == kEventLeftClick && ev.result == static_cast<int32_t>(kCloseCommand)) CloseSheetWithSound(ev);
}

void CClosableSheet::AddCloseButton(const CRect& rect, uint32_t z) {
    closeButton = AddTextButton(*this, kCloseCommand, 0, Big5C("關閉"), rect, z + 1);
}

void CClosableSheet::RemoveCloseButton() { RemoveTextButton(*this, closeButton); }
