#include "minigames/mini_game_screen.h"

#include "engine/big5.h"
#include "engine/controls.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "minigames/mini_games.h"
#include "ui/image_library.h"
#include "ui/picture_window.h"
#include "world/labels.h"

#include <cstring>

namespace {

int g_lastShown = -1;

}  // namespace

uint32_t GetMiniGameIconId(int k) {
    if (k < 0 || k >= kMiniGameEntries) return 0;
    return k < 15 ? 536584u + static_cast<uint32_t>(k) : 536602u + static_cast<uint32_t>(k - 15);
}

int GetLastMiniGameEntryShown() { return g_lastShown; }

int RunMiniGameEntry(int k) {
    const int score = GetFixedMiniGameScore();
    CUiManager* ui = GetUiManager();
    if (!ui || bIsMiniGameScoreFixed() || k < 0 || k >= kMiniGameEntries) return score;
    g_lastShown = k;
    ui->PushLayer(nullptr);
    auto* screen = new CPictureWindow;
    {
        CUpdateScope update;
        screen->CreateSurface(CPoint{0, 0}, 4000, kFormat555, CSize{800, 600}, nullptr, nullptr, nullptr, nullptr, 0,
                              0);
        if (CSurface* s = screen->OwnedSurface()) {
            s->FillRect(nullptr, 0x2D6B);
            const CRect panel(240, 180, 320, 220);
            s->FillRect(&panel, 0x6F7B);
            s->FrameRect(&panel, 0x1084, 2);
            CSurface icon;
            if (LoadArchiveImage(&icon, GetMiniGameIconId(k), 0)) {
                if (icon.Format() == kFormat8) icon.SetColourKey8(0);
                const CRect at(340, 210, icon.width, icon.height);
                s->Blit(&icon, &at, nullptr, 255);
            }
            const char* label = GetMiniGameLabel(k);
            CTextPrinter printer(s);
            printer.FitToSurface();
            printer.SetGlyphSize(CSize{12, 24});
            printer.SetColour(0x1084);
            printer.PrintAtXY(400 - 6 * static_cast<int>(std::strlen(label)), 320, label);
            s->SetDirty(1);
        }
        screen->Attach();
    }
    // A press of either button, then its release, ends the screen.
    WaitButtonsReleased();
    while (!IsAnyButtonDown()) WaitTenths(1);
    WaitButtonsReleased();
    {
        CUpdateScope update;
        screen->Detach();
        screen->Reset();
        delete screen;
    }
    ui->PopLayer();
    return score;
}
