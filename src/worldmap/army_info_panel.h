// The army information panel of the world map's army windows: a panel
// frame with one further child window.
#pragma once

#include "info/panel_frame.h"

class CWindow;

class CArmyInfoPanel : public CPanelFrame {
public:
    ~CArmyInfoPanel() override { Destroy(); }

    // The child window first (detached, reset, deleted), then the frame's own.
    void Destroy();

    CWindow* child = nullptr;
};
