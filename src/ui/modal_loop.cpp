#include "ui/modal_loop.h"

#include "engine/app.h"
#include "engine/controls.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "platform/platform.h"
#include "world/calendar.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

int32_t g_ModalResult = -1;
uint32_t g_ModalClose = 0;
uint32_t g_ModalWaitRelease = 1;
uint32_t g_ModalDepth = 0;

namespace {

struct SavedLevel {
    uint32_t close = 0;
    int32_t result = 0;
};

// One saved pair per outer level. It grows with the nesting, so a deep level
// never loses the state of the one it returns to.
std::vector<SavedLevel>& SavedLevels() {
    static std::vector<SavedLevel> levels(10);
    return levels;
}

bool bIsButtonHeld(const CUiManager& ui) {
    const CMouseState& m = ui.mouse;
    return m.leftDown || m.rightDown || m.leftPressPending || m.rightPressPending;
}

// A pass that took no event and delivered nothing, with no key waiting and
// no button held (a held button offers its click again at every poll).
bool bIsIdlePass(const CUiManager& ui, const UiEventRecord& ev) {
    return (ev.code == kEventNone || ev.code == kEventTimer) && ui.keyQueue.count == 0 && !bIsButtonHeld(ui) &&
           !ui.mouse.wheelMoved;
}

// Nothing changes on a screen at rest until input comes, a window timer (the
// animations') falls due, or the poll's next timer tick: the loop blocks in
// the platform till the first of these instead of polling every millisecond.
void IdleUntilNextTick(const CUiManager& ui) {
    const auto left = static_cast<int32_t>(ui.nextTickTime - plat::GetTicks());
    if (left > 0) plat::WaitForEvent(static_cast<uint32_t>(left));
}

}  // namespace

int32_t RunModal() {
    std::vector<SavedLevel>& saved = SavedLevels();
    // Levels nest as deep as they are asked to: the saved levels grow
    // instead of losing the outer ones past the tenth.
    if (g_ModalDepth >= saved.size()) saved.resize(saved.size() * 2);
    saved[g_ModalDepth] = SavedLevel{g_ModalClose, g_ModalResult};
    ++g_ModalDepth;

    g_ModalClose = 0;
    g_ModalResult = -1;
    CUiManager* ui = GetUiManager();
    if (ui) ui->FlushInput();
    g_ModalWaitRelease = 1;
    for (;;) {
        if (g_ModalResult != -1) break;
        const uint64_t taken = g_App.EventsTaken();
        // A pass's own pumps (and the poll's reads of the mouse and keys)
        // idle a millisecond on an empty queue only while a button is held,
        // so that the poll offers its click again at the usual pace; at rest
        // the pass ends by blocking instead (below).
        const CPollIdleScope idle(!ui || bIsButtonHeld(*ui));
        g_App.bPumpMessage();
        g_App.bPumpMessage();
        UiEventRecord ev;
        if (ui) ui->PollInputKeepOrigin(ev);
        // A request of the game shell (game over, a load, a scene jump)
        // closes every open level in turn, back to the game loop.
        if (!CheckNoShellRequest()) break;
        if (g_ModalClose) break;
        if (ui && g_App.EventsTaken() == taken && bIsIdlePass(*ui, ev)) IdleUntilNextTick(*ui);
    }
    if (g_ModalWaitRelease) WaitInputReleased();
    const int32_t result = g_ModalResult;
    if (g_ModalDepth > 0) {
        --g_ModalDepth;
        g_ModalClose = saved[g_ModalDepth].close;
        g_ModalResult = saved[g_ModalDepth].result;
    }
    return result;
}

int RequestModalClose(UiEventRecord&) {
    g_ModalClose = 1;
    return 1;
}

namespace {

// A place along one axis kept on the screen; a window longer than the screen
// keeps its far edge on the screen's.
int KeptOnScreen(int at, int size, int limit) { return std::min(std::max(at, 0), limit - size); }

// The step a dragged group takes along one axis from the places (place,
// size) it started at: the wanted step, held so that every window of the
// group stays on the screen. When they cannot all stay on it, the dragged
// window (the first) alone holds the step.
int GroupStep(int want, const std::vector<std::pair<int, int>>& starts, int limit) {
    int lowest = std::numeric_limits<int>::min(), highest = std::numeric_limits<int>::max();
    for (const auto& [at, size] : starts) {
        lowest = std::max(lowest, -at);
        highest = std::min(highest, limit - size - at);
    }
    if (lowest > highest) return KeptOnScreen(starts[0].first + want, starts[0].second, limit) - starts[0].first;
    return std::clamp(want, lowest, highest);
}

}  // namespace

int DragWindowWithMouse(CWindow* window, std::span<CWindow* const> followers) {
    CUiManager* ui = GetUiManager();
    if (!window || !ui) return 0;
    const CPoint grab = ui->StoreMouseInWindow();
    const CSize screen = ui->screenSize;
    std::vector<CWindow*> group{window};
    group.insert(group.end(), followers.begin(), followers.end());
    std::vector<CPoint> starts;
    std::vector<std::pair<int, int>> across, down;
    for (const CWindow* w : group) {
        starts.push_back(CPoint{w->x, w->y});
        across.emplace_back(w->x, w->w);
        down.emplace_back(w->y, w->h);
    }
    CPoint pos;
    bool left = false, right = false;
    for (;;) {
        ui->GetMouseState(pos, left, right);
        if (!left) break;
        const CPoint step{GroupStep(pos.x - grab.x - starts[0].x, across, screen.w),
                          GroupStep(pos.y - grab.y - starts[0].y, down, screen.h)};
        if (starts[0].x + step.x == window->x && starts[0].y + step.y == window->y) continue;
        for (size_t i = 0; i < group.size(); ++i)
            group[i]->SetPos(CPoint{KeptOnScreen(starts[i].x + step.x, group[i]->w, screen.w),
                                    KeptOnScreen(starts[i].y + step.y, group[i]->h, screen.h)});
        ui->screenBuffer.Present();
    }
    return 0;
}

void DragIfOwnCommand(CControl* window, UiEventRecord& ev) {
    if (window && ev.code == kEventLeftClick && ev.result == static_cast<int32_t>(window->commandId))
        DragWindowWithMouse(window);
}

bool bPumpAndPoll() {
    const bool busy = g_App.bPumpMessage() | g_App.bPumpMessage();
    CUiManager* ui = GetUiManager();
    UiEventRecord ev;
    const bool input = ui && ui->PollInputKeepOrigin(ev);
    return busy || input;
}

void IdleUntilInputOrFrame() { plat::WaitForEvent(kFrameMs); }

void PumpUntilSet(const int& flag) {
    while (!flag)
        if (!bPumpAndPoll() && !flag) IdleUntilInputOrFrame();
}
