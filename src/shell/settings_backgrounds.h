// The system menu's two settings windows, as far as they are fixed with the
// toolkit: the mini-game settings window "迷你遊戲設定" (sixteen skip toggles)
// and the background of the environment settings window "環境設定".
#pragma once

#include "engine/controls.h"
#include "engine/geometry.h"

#include <cstdint>

class CSurface;
class CPictureWindow;
class CSpriteButton;

class CMiniGameSettingsDialog : public CContainer {
public:
    static constexpr int kToggles = 16;

    // Every pointer cleared; every toggle on (one per mini-game skip bit).
    CMiniGameSettingsDialog();
    ~CMiniGameSettingsDialog() override = default;

    // Clears the background surface and paints its frames: the whole panel,
    // the title frame and a box and a button plate for each toggle.
    void DrawBackground();

    CSurface* background = nullptr;
    CPictureWindow* pictures[kToggles] = {};
    CSpriteButton* toggleButtons[kToggles] = {};
    CSpriteButton* titleLabel = nullptr;
    CSpriteButton* okButton = nullptr;
    uint8_t toggleStates[kToggles];
};

// The rectangles of the two windows' backgrounds.
extern const CRect kMiniGameSettingsTitleRect;
extern const CRect kEnvironmentSettingsTitleRect;

// Clears the surface and paints the environment settings window's frames:
// seven setting rows, one more box, seven button plates and the picture of
// the first two rows.
void DrawEnvironmentSettingsBackground(CSurface* surface);
