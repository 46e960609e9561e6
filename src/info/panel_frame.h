// The panel frame: the drawing ground of the information panels and of many
// windows of the other screens. Three windows of one rectangle are stacked:
// the back layer holds the background, the middle one the plates behind
// labels and values, the top one texts, portraits and emblems, so that each
// can be redrawn or cleared without touching the others.
#pragma once

#include "engine/geometry.h"

#include <cstdint>

class CNode;
class CPictureWindow;
class CSurface;

class CPanelFrame {
public:
    CPanelFrame() = default;
    CPanelFrame(const CPanelFrame&) = delete;
    CPanelFrame& operator=(const CPanelFrame&) = delete;
    virtual ~CPanelFrame();

    // The three layers at za, zb and zc; 0 (and nothing left) when the back
    // or middle layer's surface cannot be made.
    int bCreate(const CRect& rect, uint32_t za, uint32_t zb, uint32_t zc, CNode* parent);
    int bCreateSequential(const CRect& rect, uint32_t z, CNode* parent);
    // Harmless on a frame that is not created.
    void Destroy();
    bool bIsCreated() const { return windows[0] && windows[1] && windows[2]; }

    void MoveTo(int x, int y);
    void Show(int flag);
    void ClearTop();
    void ClearMiddle();
    void ClearText();
    void DrawBackDecoration(int kind, const CRect* rect);
    void DrawPictureBack(uint32_t picture, const CRect& rect);
    void DrawMiddleDecoration(int kind, const CRect* rect);

    CSurface* BackSurface() const;
    CSurface* MiddleSurface() const;
    CSurface* TopSurface() const;
    CPictureWindow* Back() const { return windows[0]; }
    CPictureWindow* Middle() const { return windows[1]; }
    // The top layer is a canvas window.
    CPictureWindow* Top() const { return windows[2]; }

    // The back, middle and top layers.
    CPictureWindow* windows[3] = {};
};

// The portrait frame picture at the point, the person's portrait inside it
// 5 pixels right and down.
void DrawFramedPortrait(CSurface* surface, const CPoint& point, int person);
// Part `from` of a picture drawn at `at`; on a layer with an alpha plane
// the drawn pixels become opaque.
void DrawPicturePart(CSurface* surface, const CSurface& picture, const CRect& from, const CPoint& at);
// The archive picture at its own size with its corner at the point.
void DrawPictureAt(CSurface* surface, const CPoint& point, uint32_t picture);
// Makes `window` a half-transparent black shade over the whole screen.
void CreateScreenShade(CPictureWindow* window, uint32_t z, uint8_t opacity = 128);

constexpr uint32_t kPortraitFramePicture = 69833;
