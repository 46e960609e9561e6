#include "ui/sprite_button.h"

#include "engine/ui_manager.h"

CSpriteButton::CSpriteButton() {
    SetEnabled(1);
    buttonFlags2 |= kConstructed;
}

int CSpriteButton::OnLeftClick(UiEventRecord& ev) { return TrackButtonPress(this, ev); }

void CSpriteButton::UpdateFace(int) {}

uint32_t CSpriteButton::RepeatDelay() { return 500; }

uint32_t CSpriteButton::RepeatInterval() { return 100; }

void CSpriteButton::SetEnabled(int flag) {
    if (flag)
        buttonFlags2 |= kEnabled;
    else
        buttonFlags2 &= ~kEnabled;
    UpdateFace(buttonFlags & kPressed);
}
