#include "engine/waits.h"

#include "engine/app.h"
#include "engine/ui_manager.h"
#include "platform/platform.h"
#include "ui/game_sound.h"

namespace {

// Before the UI manager exists (and after it is gone) there is no input: the
// predicates still pump, so the waits behave as waits.
bool LeftDown() {
    if (CUiManager* ui = g_App.g_pUiManager) return ui->bIsLeftButtonDown();
    g_App.bPumpMessage();
    return false;
}

bool RightDown() {
    if (CUiManager* ui = g_App.g_pUiManager) return ui->bIsRightButtonDown();
    g_App.bPumpMessage();
    return false;
}

bool PopKey() {
    if (CUiManager* ui = g_App.g_pUiManager) return ui->bPopKey();
    g_App.bPumpMessage();
    g_App.bPumpMessage();
    return false;
}

void FlushAndReset() {
    if (CUiManager* ui = g_App.g_pUiManager) {
        ui->FlushInput();
        ui->ResetButtons();
    }
}

uint32_t Elapsed(uint32_t start) { return plat::GetTicks() - start; }

void WaitOneFrame() {
    uint32_t start = plat::GetTicks();
    while (Elapsed(start) < kFrameMs) {
        g_App.bPumpMessage();
        plat::Sleep(1);
    }
}

}  // namespace

CSize GetScreenSize() {
    if (CUiManager* ui = g_App.g_pUiManager) return ui->screenSize;
    return kScreenSize;
}

bool IsAnyButtonDown() { return LeftDown() || RightDown(); }

bool bAnyInput() { return LeftDown() || RightDown() || PopKey(); }

bool IsAnyInputNow() {
    bool left = LeftDown();
    bool right = RightDown();
    if (!left && !right) {
        bool key = PopKey();
        FlushAndReset();
        return key;
    }
    while (left != right) {
        left = LeftDown();
        right = RightDown();
    }
    PopKey();
    FlushAndReset();
    return true;
}

void WaitButtonsReleased() {
    while (LeftDown() || RightDown()) {
    }
}

void WaitInputReleased() {
    while (LeftDown() || RightDown() || PopKey()) {
    }
}

void WaitForClick() {
    WaitInputReleased();
    FlushAndReset();
    if (!PopKey()) {
        for (;;) {
            if (LeftDown() || RightDown()) break;
            if (!bWaitTenthsUnlessInput(20)) break;
            if (PopKey()) break;
        }
    }
    FlushAndReset();
    for (;;) {
        if (!LeftDown() && !RightDown() && !PopKey()) break;
        if (!bWaitTenthsUnlessInput(20)) break;
    }
    FlushAndReset();
}

uint32_t WaitTenths(uint32_t n) {
    uint32_t start = plat::GetTicks();
    uint64_t limit = uint64_t{n} * 10;
    for (;;) {
        uint32_t elapsed = Elapsed(start);
        if (elapsed > limit) return elapsed;
        g_App.bPumpMessage();
    }
}

bool bWaitTenthsUnlessInput(uint32_t n) {
    uint32_t start = plat::GetTicks();
    uint64_t limit = uint64_t{n} * 10;
    for (;;) {
        if (Elapsed(start) > limit) return true;
        if (LeftDown() || RightDown() || PopKey()) return false;
        g_App.bPumpMessage();
    }
}

uint32_t WaitInputOrTime(uint32_t start, uint32_t duration) {
    for (;;) {
        g_App.bPumpMessage();
        if (LeftDown() || RightDown() || PopKey()) return 1;
        uint32_t elapsed = Elapsed(start);
        if (elapsed >= duration) return elapsed;
    }
}

uint32_t WaitFrameUnlessInput(uint32_t start, uint32_t ms) {
    for (;;) {
        uint32_t elapsed = Elapsed(start);
        if (elapsed >= ms) return elapsed;
        if (LeftDown() || RightDown() || PopKey()) return 1;
        g_App.bPumpMessage();
    }
}

int WaitInputOrSoundEnd(int32_t channel) {
    for (;;) {
        g_App.bPumpMessage();
        if (LeftDown() || RightDown() || PopKey()) {
            g_GameSound.StopSE(channel, 0);
            return 1;
        }
        if (!g_GameSound.IsSEPlaying(channel)) return 0;
    }
}

void WaitFrames(uint32_t n) {
    g_App.bPumpMessage();
    for (uint32_t i = 0; i < n; ++i) WaitOneFrame();
}

bool bWaitFramesUnlessInput(uint32_t n) {
    uint64_t frames = uint64_t{n} * 6;
    for (uint64_t i = 0; i < frames; ++i) {
        g_App.bPumpMessage();
        WaitOneFrame();
        if (IsAnyInputNow()) return true;
    }
    return false;
}
