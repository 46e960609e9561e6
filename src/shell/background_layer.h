// The one full-screen decorated background shared by the shell screens
// (reference-counted, so nested screens push and pop it) and the one caption
// line at the bottom of the screen.
#pragma once

#include "ui/sprite_window.h"

#include <cstdint>

class CNode;
class CPictureWindow;
class CCanvasWindow;

// A band of the background: a strip of 9 frames stepped by the layer's timer.
class CBackgroundBand : public CSpriteWindow {
public:
    ~CBackgroundBand() override;
    void Reset() override;
    void CreateBand(uint32_t z, int index, CAnimationTimer* timer, CNode* parent);
    int OnAnimationTick() override { return NextFrame(); }
    // Shows frame n of the strip, then n + 1 (0 after 8).
    int NextFrame();
    int Frame() const { return m_frame; }
    int Height() const { return m_index == 0 ? 56 : 60; }

private:
    int m_index = 0;
    int m_frame = 0;
    CSurface* m_strip = nullptr;
};

class CBackgroundLayer {
public:
    ~CBackgroundLayer();
    void Create(uint32_t pictureId, const char* title, int animate, int visible, uint32_t z, CNode* parent);
    void Attach();
    void Detach();
    void SetParent(CNode* parent);
    void SetVisible(int flag);
    void SetZOrder(uint32_t z);
    void Animate(int on);
    // Reloads the backdrop only when the id differs from the one loaded.
    void SetPicture(uint32_t id);
    void SetTitle(const char* text);
    void Destroy();

    uint32_t PictureId() const { return m_pictureId; }
    uint32_t PictureLoads() const { return m_pictureLoads; }
    CPictureWindow* Plate() const { return m_plate; }
    CBackgroundBand* Band(int i) const { return m_bands[i]; }
    CAnimationTimer* Timer() const;

private:
    uint32_t m_timerId = 0;
    uint32_t m_pictureId = 0xFFFFFFFF;
    uint32_t m_pictureLoads = 0;
    CPictureWindow* m_backdrop = nullptr;
    CBackgroundBand* m_bands[2] = {};
    CPictureWindow* m_plate = nullptr;
    CCanvasWindow* m_title = nullptr;
};

extern CBackgroundLayer* g_BackgroundLayer;
extern uint32_t g_BackgroundUsers;

void PushBackground(uint32_t pictureId, const char* title, CNode* parent, int animate, int visible, uint32_t z);
void PopBackground();
void AnimateBackground(int on);

// The caption line at (0, 575).
class CCaptionLabel {
public:
    ~CCaptionLabel() { Destroy(); }
    void Create(const CPoint& point, uint32_t z);
    // At most 100 bytes, centred on the 800-pixel line.
    void SetText(const char* text);
    void SetVisible(int flag);
    void Destroy();
    CCanvasWindow* Canvas() const { return m_canvas; }
    // Where a text of n bytes starts.
    static int TextX(int n) { return (100 - n) * 4; }

private:
    CPictureWindow* m_picture = nullptr;
    CCanvasWindow* m_canvas = nullptr;
};

extern CCaptionLabel* g_CaptionLabel;

void ShowCaption(uint32_t z);
void SetCaptionText(const char* text);
void HideCaption();
void ReleaseCaption();

class CContainer;
// Takes down a full screen that showed the shared background and caption:
// hides and detaches its container, then gives both back.
void CloseCaptionedScreen(CContainer& screen);
