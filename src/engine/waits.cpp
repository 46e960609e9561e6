#include "engine/waits.h"

#include "engine/app.h"
#include "engine/ui_manager.h"
#include "platform/platform.h"

namespace {

int (*g_effectChannelPlaying)(int32_t channel) = nullptr;
void (*g_effectChannelStop)(int32_t channel) = nullptr;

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

// The waits for a click take a press let go again before they looked (a
// tap whose press and release came in one pump) as the click as well.
bool LeftPressed() {
    if (CUiManager* ui = g_App.g_pUiManager) return ui->bTakeLeftPress();
    g_App.bPumpMessage();
    return false;
}

bool RightPressed() {
    if (CUiManager* ui = g_App.g_pUiManager) return ui->bTakeRightPress();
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

// What a pass of a waiting loop may have changed: the events taken from the
// platform and the keys taken from the UI manager's queue.
struct InputMark {
    uint64_t events = 0;
    int32_t keys = 0;
    static InputMark Now() {
        InputMark m;
        m.events = g_App.EventsTaken();
        if (CUiManager* ui = g_App.g_pUiManager) m.keys = ui->keyQueue.count;
        return m;
    }
    bool operator==(const InputMark&) const = default;
};

// A waiting loop that costs nothing while nothing happens. Each pass pumps
// and tests as the waits always have; a pass that neither took an event nor
// a waiting key ends by blocking in the platform until input comes, a window
// timer falls due, or (for a timed wait) the tick count reaches the wait's
// deadline. Its own pumps meanwhile skip the idle millisecond of an empty poll.
class IdleWait {
public:
    IdleWait() : mark_(InputMark::Now()) {}
    // `deadline` is the first tick count at which the loop ends by time;
    // spans beyond the tick counter's half range wait untimed.
    IdleWait(uint32_t start, uint64_t span) : IdleWait() {
        timed_ = span < 0x80000000u;
        deadline_ = start + static_cast<uint32_t>(span);
    }
    IdleWait(const IdleWait&) = delete;
    IdleWait& operator=(const IdleWait&) = delete;

    void EndPass() {
        if (InputMark::Now() == mark_) {
            uint32_t ms = plat::kWaitForever;
            if (timed_) {
                const auto left = static_cast<int32_t>(deadline_ - plat::GetTicks());
                ms = left > 0 ? static_cast<uint32_t>(left) : 0;
            }
            plat::WaitForEvent(ms);
        }
        mark_ = InputMark::Now();
    }

private:
    CPollIdleScope idle_{false};
    InputMark mark_;
    bool timed_ = false;
    uint32_t deadline_ = 0;
};

void WaitOneFrame() {
    uint32_t start = plat::GetTicks();
    IdleWait wait(start, kFrameMs);
    while (Elapsed(start) < kFrameMs) {
        g_App.bPumpMessage();
        wait.EndPass();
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
    IdleWait wait;
    while (left != right) {
        left = LeftDown();
        right = RightDown();
        wait.EndPass();
    }
    PopKey();
    FlushAndReset();
    return true;
}

void WaitButtonsReleased() {
    IdleWait wait;
    while (LeftDown() || RightDown()) wait.EndPass();
}

void WaitInputReleased() {
    IdleWait wait;
    while (LeftDown() || RightDown() || PopKey()) wait.EndPass();
}

void WaitInputCleared() {
    WaitInputReleased();
    FlushAndReset();
}

void WaitForClick() {
    WaitInputCleared();
    if (!PopKey()) {
        for (;;) {
            if (LeftPressed() || RightPressed()) break;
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
    IdleWait wait(start, limit + 1);
    for (;;) {
        uint32_t elapsed = Elapsed(start);
        if (elapsed > limit) return elapsed;
        g_App.bPumpMessage();
        wait.EndPass();
    }
}

bool bWaitTenthsUnlessInput(uint32_t n) {
    uint32_t start = plat::GetTicks();
    uint64_t limit = uint64_t{n} * 10;
    IdleWait wait(start, limit + 1);
    for (;;) {
        if (Elapsed(start) > limit) return true;
        if (LeftDown() || RightDown() || PopKey()) return false;
        g_App.bPumpMessage();
        wait.EndPass();
    }
}

uint32_t WaitInputOrTime(uint32_t start, uint32_t duration) {
    IdleWait wait(start, duration);
    for (;;) {
        g_App.bPumpMessage();
        if (LeftDown() || RightDown() || PopKey()) return 1;
        uint32_t elapsed = Elapsed(start);
        if (elapsed >= duration) return elapsed;
        wait.EndPass();
    }
}

uint32_t WaitFrameUnlessInput(uint32_t start, uint32_t ms) {
    IdleWait wait(start, ms);
    for (;;) {
        uint32_t elapsed = Elapsed(start);
        if (elapsed >= ms) return elapsed;
        if (LeftDown() || RightDown() || PopKey()) return 1;
        g_App.bPumpMessage();
        wait.EndPass();
    }
}

int WaitInputOrSoundEnd(int32_t channel) {
    for (;;) {
        g_App.bPumpMessage();
        if (LeftDown() || RightDown() || PopKey()) {
            if (g_effectChannelStop) g_effectChannelStop(channel);
            return 1;
        }
        if (!g_effectChannelPlaying || !g_effectChannelPlaying(channel)) return 0;
    }
}

void RegisterSoundEffectChannels(int (*isPlaying)(int32_t channel), void (*stop)(int32_t channel)) {
    g_effectChannelPlaying = isPlaying;
    g_effectChannelStop = stop;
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
