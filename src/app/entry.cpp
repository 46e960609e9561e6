// The program's entry on either backend: the application frame's start-up,
// the attract loop, the shell loop and the end.
#include "app/frame.h"

#include "engine/base.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/transitions.h"
#include "engine/window.h"
#include "platform/platform.h"
#include "shell/game_shell.h"
#include "ui/cursor_set.h"
#include "ui/game_sound.h"
#include "ui/movie_player.h"

#include <memory>

namespace {

// Fade to black, the logo and opening movies over a black page, then the
// title screen; again while the title screen times out.
void RunAttractLoop() {
    for (;;) {
        FrameTrace("attract loop");
        FadeOutToColour(0);
        CScreenBuffer* sb = GetScreenBuffer();
        auto surface = std::make_unique<CSurface>();
        auto black = std::make_unique<CWindow>();
        sb->BeginUpdate();
        surface->bCreate(kFormat555, CSize{800, 600}, nullptr, nullptr, 1, nullptr, 0);
        surface->SetColourKey16(0);
        surface->Clear(nullptr);
        black->Init(2, CRect{0, 0, 800, 600}, nullptr, 255);
        black->SetSurface(surface.get(), nullptr);
        black->Attach();
        sb->EndUpdate();
        FadeInFromColour(0);
        g_GameSound.PlayMovie(0, 0, 0, 0, 1);
        g_GameSound.PlayMovie(1, 0, 1, 0, 0);
        black->Detach();
        black->Reset();
        black.reset();
        surface->Free();
        FrameTrace("title screen");
        if (g_Shell.nRunTitleScreen() == 0) return;
    }
}

// The end of every run that got past the start-up checks.
int EndProcess() {
    FrameTrace("end");
    g_App.exiting = 1;
    g_App.closeCallback = nullptr;
    plat::DestroyFrameWindow();
    plat::ReleaseSingleInstance();
    return 1;
}

}  // namespace

int GameEntry() {
    g_App.frameWindowProc = FrameWindowProc;
    if (!bStartApplication()) return 1;
    g_App.closeCallback = OnCloseWindow;
    try {
        if (!bInitGame()) {
            ExitGame();
            return EndProcess();
        }
        ReadMovieModeIni();
        g_bStartupDone = 1;
        // A run that asks for a seed (a test's) draws the same numbers each
        // time from here on.
        if (uint32_t seed = 0; plat::GetStartupSeed(seed)) SetRandomSeed(seed);
        g_CursorSet.ResetCursor();
        RunAttractLoop();
        FrameTrace("shell loop");
        g_Shell.Run();
        ExitGame();
    } catch (const FrameClosing&) {
        FrameTrace("closing");
        // Unwound from whatever loop pumped the confirmed close request. A
        // screen update or a transition may have been cut off on the way: the
        // farewell starts from a closed bracket on the first page.
        if (CScreenBuffer* sb = GetScreenBuffer()) {
            sb->updateDepth = 0;
            sb->SelectPage(0);
        }
        ShowFarewellScreen(1);
        ShutdownGame();
        RestoreDisplayMode();
    }
    return EndProcess();
}
