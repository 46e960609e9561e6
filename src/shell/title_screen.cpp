// The title screen of the attract loop: the title picture over a painted
// band, petals drifting across the band, two bands of clouds scrolling and
// the pulsing prompt, until a minute passes or the player clicks or presses
// a key.
#include "engine/screen_buffer.h"
#include "engine/transitions.h"
#include "engine/waits.h"
#include "shell/drop_window.h"
#include "shell/game_shell.h"
#include "shell/title_sprites.h"
#include "ui/animation_timers.h"
#include "ui/cursor_set.h"
#include "ui/game_sound.h"
#include "ui/picture_window.h"

#include <array>

namespace {

constexpr int kTitleMusic = 28;
constexpr uint32_t kTitleBand = 4, kTitlePicture = 9;
constexpr int kFallingSprites = 10;
constexpr uint32_t kTitleWaitTenths = 6000;
constexpr int kStartSound = 128;

}  // namespace

int CGameShell::nRunTitleScreen() {
    if (g_GameSound.GetBGMNum() != kTitleMusic) {
        g_GameSound.StopBGM(0);
        SetBgmVolume(8);
        SetSeVolume(10);
        g_GameSound.PlayBGM(kTitleMusic, 1);
    }
    auto* band = new CPictureWindow;
    auto* title = new CPictureWindow;
    std::array<CTitleFallingSprite*, kFallingSprites> petals{};
    CTitleScrollBand* bands[2] = {};
    CTitlePulseSprite* prompt = nullptr;
    uint32_t timerId = 0;
    {
        CUpdateScope update;
        band->LoadImage(CPoint{0, 208}, 1, kTitleBand, nullptr, 0);
        band->Attach();
        title->LoadImage(CPoint{0, 0}, 3, kTitlePicture, nullptr, 0);
        if (CSurface* s = title->OwnedSurface(); s && s->Format() == kFormat8) s->SetColourKey8(0);
        title->Attach();
        timerId = AddAnimationTimer();
        CAnimationTimer* timer = FindAnimationTimer(timerId);
        for (int i = 0; i < kFallingSprites; ++i) {
            petals[i] = new CTitleFallingSprite;
            petals[i]->CreateFalling(i % 4, 0, 188, 800, 228, timer);
        }
        for (int kind = 0; kind < 2; ++kind) {
            bands[kind] = new CTitleScrollBand;
            bands[kind]->CreateBand(kind, timer);
        }
        prompt = new CTitlePulseSprite;
        prompt->CreatePulse(timer);
        TransSlantSweep(1, 1);
    }
    if (CAnimationTimer* timer = FindAnimationTimer(timerId)) timer->Start(100);
    g_CursorSet.ResetCursor();
    const bool timedOut = bWaitTenthsUnlessInput(kTitleWaitTenths);
    if (!timedOut) g_GameSound.PlaySE(kStartSound, 0, 1, 0);
    if (CAnimationTimer* timer = FindAnimationTimer(timerId)) timer->Stop();
    // The sprites leave the timer's list before the timer goes.
    for (CTitleFallingSprite*& p : petals) DropWindow(p);
    for (CTitleScrollBand*& b : bands) DropWindow(b);
    DropWindow(prompt);
    RemoveAnimationTimer(timerId);
    DropWindow(title);
    DropWindow(band);
    return timedOut ? 1 : 0;
}
