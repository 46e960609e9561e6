/*
 * Paints the fixed frames of the two settings windows onto a given surface: a clear, the whole
 * panel, the title frame, the row boxes, and last the plates that lie on them. Each painting wipes
 * the surface, so labels and bars must be drawn after it and drawn again after every repaint.
 */
#include "shell/settings_backgrounds.h"

#include "engine/surface.h"
#include "ui/decorations.h"
#include "ui/image_library.h"

const CRect kMiniGameSettingsTitleRect(16, 13, 224, 32);
const CRect kEnvironmentSettingsTitleRect(16, 13, 152, 32);

namespace {

// Decoration kinds of the settings windows.
constexpr int kPanelKind = 6;
constexpr int kTitleKind = 12;
constexpr int kRowBoxKind = 18;
constexpr int kPlateKind = 15;
constexpr int kRowStep = 48;
constexpr uint32_t kEnvironmentRowPicture = 536578;

}  // namespace

CMiniGameSettingsDialog::CMiniGameSettingsDialog() {
    for (uint8_t& s : toggleStates) s = 1;
}

// Toggles fill downwards, eight to a column: toggle 9 is column 1, row 1, so its box starts at
// (310, 97) and its plate at (319, 110).
void CMiniGameSettingsDialog::DrawBackground() {
    if (!background) return;
    background->Clear(nullptr);
    DrawDecoration(background, kPanelKind, nullptr, 0);
    DrawDecoration(background, kTitleKind, &kMiniGameSettingsTitleRect, 0);
    constexpr int kColumnStep = 294;
    for (int i = 0; i < kToggles; ++i) {
        CRect box(16 + kColumnStep * (i / 8), 49 + kRowStep * (i % 8), 288, 46);
        DrawDecoration(background, kRowBoxKind, &box, 0);
    }
    for (int i = 0; i < kToggles; ++i) {
        CRect plate(25 + kColumnStep * (i / 8), 62 + kRowStep * (i % 8), 112, 24);
        DrawDecoration(background, kPlateKind, &plate, 0);
    }
}

void DrawEnvironmentSettingsBackground(CSurface* surface) {
    if (!surface) return;
    surface->Clear(nullptr);
    DrawDecoration(surface, kPanelKind, nullptr, 0);
    DrawDecoration(surface, kTitleKind, &kEnvironmentSettingsTitleRect, 0);
    for (int row = 0; row < 7; ++row) {
        CRect box(16, 49 + kRowStep * row, 448, 46);
        DrawDecoration(surface, kRowBoxKind, &box, 0);
    }
    // Sits where an eighth row would: 49 + 48 * 7 = 385.
    const CRect extra(152, 385, 312, 46);
    DrawDecoration(surface, kRowBoxKind, &extra, 0);
    for (int row = 0; row < 7; ++row) {
        CRect plate(24, 62 + kRowStep * row, 128, 24);
        DrawDecoration(surface, kPlateKind, &plate, 0);
    }
    CSurface picture;
    // When the picture cannot be loaded, the first two rows keep their plain boxes.
    if (LoadArchiveImage(&picture, kEnvironmentRowPicture, 0)) {
        for (int row = 0; row < 2; ++row) {
            CRect at(187, 52 + kRowStep * row, 248, 40);
            surface->Blit(&picture, &at, nullptr, 255);
        }
    }
}
