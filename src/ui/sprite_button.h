// The animated push button of the interface toolkit: a control with a pressed
// face, tracked while the left button is held (TrackButtonPress).
//
// Virtual slots after the control's: UpdateFace, the repeat delay and the
// repeat interval (the toolkit's press handlers follow them).
#pragma once

#include "engine/controls.h"

#include <cstdint>

class CSpriteButton : public CControl {
public:
    // Bits of `buttonFlags`.
    static constexpr uint8_t kPressed = 0x01;
    static constexpr uint8_t kStopTracking = 0x40;
    static constexpr uint8_t kParentTimer = 0x80;  // keep the parent's timer running while held
    // Bits of `buttonFlags2`.
    static constexpr uint8_t kConstructed = 0x40;
    static constexpr uint8_t kEnabled = 0x80;

    CSpriteButton();

    int OnLeftClick(UiEventRecord& ev) override;  // 19
    // Shows the pressed or the released face.
    virtual void UpdateFace(int pressed);         // 26
    virtual uint32_t RepeatDelay();               // 27: 500 ms
    virtual uint32_t RepeatInterval();            // 28: 100 ms

    void SetEnabled(int flag);
    int bIsEnabled() const { return (buttonFlags2 & kEnabled) != 0; }

    uint8_t buttonFlags = 0;
    uint8_t buttonFlags2 = 0;
};
