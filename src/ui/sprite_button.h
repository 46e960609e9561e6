// The button of the whole game: a control whose faces (normal, pressed,
// hover, disabled) come from one face surface, side by side or stacked. A
// hovered button shows its hover face with its normal face pulsing over it;
// a click is handled in one of five press styles (push, auto-repeat,
// instant, sticky, toggle). Buttons play no sound themselves.
#pragma once

#include "engine/controls.h"

#include <cstdint>

class CPictureWindow;
class CSurface;

enum ButtonFace : int { kFaceNormal = 0, kFacePressed = 1, kFaceHover = 2, kFaceDisabled = 3 };

class CSpriteButton : public CControl {
public:
    // Bits of `buttonFlags`, the press flags.
    static constexpr uint8_t kPressed = 0x01;
    static constexpr uint8_t kStopTracking = 0x40;  // ends any press loop at its next check
    static constexpr uint8_t kParentTimer = 0x80;   // the parent ticks every 50 ms while a press is tracked
    // Bits of `buttonFlags2`, the button flags.
    static constexpr uint8_t kNoOverlay = 0x01;
    static constexpr uint8_t kTogglePress = 0x02;
    static constexpr uint8_t kStickyPress = 0x04;
    static constexpr uint8_t kInstantPress = 0x08;
    static constexpr uint8_t kReportDeclined = 0x10;
    static constexpr uint8_t kAutoRepeat = 0x20;
    static constexpr uint8_t kInteractive = 0x40;
    static constexpr uint8_t kEnabled = 0x80;
    // Face layout: bits 0..3 the faces the sheet holds, bit 7 stacked.
    static constexpr uint8_t kLayoutStacked = 0x80;

    CSpriteButton();
    ~CSpriteButton() override;

    void OnTimer() override;                       // 14
    int OnLeftClick(UiEventRecord& ev) override;   // 19
    int OnMouseEnter(UiEventRecord& ev) override;  // 23
    int OnMouseLeave(UiEventRecord& ev) override;  // 24
    void Refresh() override;                       // 25
    virtual void UpdateFace(int pressed);          // 26
    virtual uint32_t GetRepeatDelay();             // 27: 500 ms
    virtual uint32_t GetRepeatInterval();          // 28: 100 ms
    virtual int PressRepeat(UiEventRecord& ev);    // 29
    virtual int PressInstant(UiEventRecord& ev);   // 30
    virtual int PressSticky(UiEventRecord& ev);    // 31
    virtual int PressToggle(UiEventRecord& ev);    // 32
    virtual void BuildFaces(uint8_t layout);       // 33

    using CControl::Create;
    // On a constructed button: the control, and the faces of archive image
    // `faceImageId` laid out by `layout`.
    void Create(uint32_t id, uint32_t z, const CRect& rect, uint32_t faceImageId, uint8_t layout, CNode* parent);
    // The same with every button field cleared first; enabled and
    // interactive are set only after the faces are built.
    void CreateSkinned(uint32_t id, uint32_t z, const CRect& rect, uint32_t faceImageId, uint8_t layout, CNode* parent);
    void RebuildSkin(uint32_t faceImageId, uint8_t layout);
    void SetFaceImage(const CSurface* source, uint8_t layout);
    void SetFaceKey(uint32_t value);
    void SetAlphaHitTest();
    void SetEnabled(int flag);
    int bIsEnabled() const { return (buttonFlags2 & kEnabled) != 0; }
    int bIsInteractive() const { return (buttonFlags2 & kInteractive) != 0; }
    // Shows face `state` (0..3; an empty face is skipped); 0 for state > 3.
    int SelectFaceRect(int state);
    // Gives the picture window a copy of face `state`, one z-order above the
    // button; 0 for state > 3 or an empty face.
    int CopyFaceToWindow(CPictureWindow* window, int state);
    void LayoutFaceRects(uint8_t layout);

    bool HasFace(int state) const { return faceRects[state].w != 0 || faceRects[state].h != 0; }

    uint8_t buttonFlags = 0;  // press flags
    CSurface* faceSurface = nullptr;
    CPictureWindow* hoverOverlay = nullptr;
    CRect faceRects[4];
    uint32_t pulseCounter = 0;
    uint8_t buttonFlags2 = kInteractive | kEnabled;

protected:
    // Shows the face the state asks for (inside an update batch).
    void ShowStateFace();
    // Sends a left click with the command id to the parent container.
    void Deliver(UiEventRecord& ev);
    // True when the mouse is over the button and no higher window covers it.
    bool MouseOver();
    void SetPressed(bool pressed);
    // With press bit 7: the parent's tick when 50 ms have passed.
    void TickParent(uint32_t& nextTick);
    // Waits while the left button is held, until `ms` have passed since
    // `start`; false when the button was released or the loop stopped.
    bool HoldFor(uint32_t start, uint32_t ms, uint32_t& nextTick);
    void DeleteOverlay();
    // A copy of one face, keyed like the sheet, for the overlay or a veil.
    void CopyFaceInto(CSurface* target, const CRect& face) const;
};

// Sets or clears the button's pressed flag and shows the face it asks for;
// answers 0.
int SetButtonPressed(CSpriteButton* button, int flag);

// The click handling of the push buttons: tracks the pressed button while the
// left button is down; 1 with the button's command id in the event when it
// was released over the button.
int TrackButtonPress(CSpriteButton* button, UiEventRecord& ev);

// A new surface holding archive image `id`, or null for -1 or an unknown id.
CSurface* LoadFaceImage(uint32_t id);
// The hover overlay's opacity at pulse count `counter`.
uint8_t HoverPulseOpacity(uint32_t counter);
