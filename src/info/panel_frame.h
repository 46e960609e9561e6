// The panel frame: the three stacked picture windows at the start of the
// information panels and of many battle and list windows. Panels derived
// from it that own nothing more end through its destructor.
#pragma once

class CPictureWindow;

class CPanelFrame {
public:
    CPanelFrame() = default;
    CPanelFrame(const CPanelFrame&) = delete;
    CPanelFrame& operator=(const CPanelFrame&) = delete;
    virtual ~CPanelFrame();

    // Each picture window is detached, reset and deleted, and its pointer cleared.
    void Destroy();

    CPictureWindow* windows[3] = {};
};
