// Small helpers of the place view and the facility scenes for the controls
// they own: taking one off its container and deleting it, and setting a
// button's enabled flag with the hover window brought up to date.
#pragma once

#include "engine/controls.h"
#include "engine/ui_manager.h"
#include "ui/person_button.h"
#include "ui/sprite_button.h"

// Removes the control from its container, detaches, resets and deletes it.
template <typename T>
void DeleteControl(CContainer& owner, T*& control) {
    if (!control) return;
    owner.RemoveChild(control);
    control->Detach();
    control->Reset();
    delete control;
    control = nullptr;
}

// The same for a person button, whose name parts go with it.
inline void DeletePersonButton(CContainer& owner, CPersonButton*& b) {
    if (!b) return;
    owner.RemoveChild(b);
    b->Detach();
    b->DestroyParts();
    delete b;
    b = nullptr;
}

// Sets the button's enabled flag; a change re-evaluates the window under
// the mouse.
inline void SetButtonEnabled(CSpriteButton* b, int flag) {
    if (!b || b->bIsEnabled() == (flag != 0)) return;
    b->SetEnabled(flag);
    if (CUiManager* ui = GetUiManager()) ui->UpdateHover();
}
