// The facility button of the place view: the facility's picture with its
// name on a vertical plate, nine frames side by side (frame 0 at rest, 1..4
// the hover animation, 5..8 the pressed animation). While the mouse is over
// it the button rises above its neighbours and its frames turn every 250 ms.
#pragma once

#include "ui/sprite_button.h"

#include <cstdint>

class CFrameBox;
class CSurface;

// Draws a picture with an alpha plane over a surface keyed with 0x8000: the
// key stays where the picture is transparent and is never blended.
void BlitOverKey(CSurface* target, const CSurface* piece, int x, int y);

class CFacilityButton : public CSpriteButton {
public:
    static constexpr int kWidth = 104, kHeight = 172, kFrames = 9;
    static constexpr uint16_t kNormalColour = 0x1084, kHighlightColour = 0x5C80;
    static constexpr uint32_t kHoverZ = 70;
    static constexpr uint32_t kStepMs = 250;
    enum State : int { kStateNormal = 0, kStatePressed = 1, kStateHover = 2, kStateDisabled = 3 };

    CFacilityButton() = default;
    ~CFacilityButton() override;

    // The control at rect (its size is the frame size), the faces from archive
    // image `faceImageId` with the label plates, laid out with style 7.
    void Create(uint32_t id, uint32_t z, const CRect& rect, uint32_t faceImageId, const char* label, CNode* parent);

    int OnMouseEnter(UiEventRecord& ev) override;
    int OnMouseLeave(UiEventRecord& ev) override;
    void UpdateFace(int pressed) override;
    // The face of the pressed flag: disabled, pressed or normal.
    void ShowState(int pressed);
    // One step of the hover animation when 250 ms have passed.
    void Animate();
    // Frees the face, the tooltip and the overlay (before the window goes).
    void DestroyParts();

    int GetState() const { return m_state; }
    int GetAnimationFrame() const { return m_frame; }
    uint32_t GetRestingZ() const { return m_restZ; }
    const char* GetLabel() const { return m_label; }
    // The source rect's frame (0..8) that the button shows now.
    int nShownFrame() const { return sourceRect.x / kWidth; }

private:
    void ComposeFace(uint32_t faceImageId);
    void PrintLabel();
    void HideTooltip();
    // The hover face on frame 1, the pressed face on frame 5.
    void RestFaceRects();

    CFrameBox* m_tooltip = nullptr;
    char m_label[13] = {};
    int m_labelChars = 0;
    uint32_t m_restZ = 0;
    int m_frame = 0;
    int m_state = kStateNormal;
    uint32_t m_lastStep = 0;
};
