/*
 * Drives window animations from one platform timer. Each platform tick should reach
 * TickAnimationTimers, which runs the started timers; each of those steps its linked windows once
 * its interval has passed. Windows are chained through links they carry themselves, so adding and
 * removing them needs no allocation. CreateAnimationTimers sets up the list with timer 1 and
 * switches the platform timer on; DestroyAnimationTimers undoes both.
 */
#include "ui/animation_timers.h"

#include "engine/ui_manager.h"
#include "platform/platform.h"

#include <algorithm>

namespace {

struct AnimationTimerList {
    std::vector<std::unique_ptr<CAnimationTimer>> timers;  // in creation order
    uint32_t windowTimerOn = 0;
    bool exists = false;
};

AnimationTimerList& Timers() {
    static AnimationTimerList list;
    return list;
}

}  // namespace

// Unlinks itself, or the timer would later walk into a destroyed window.
CAnimatedWindow::~CAnimatedWindow() {
    if (timerOwner) timerOwner->RemoveWindow(this);
}

// Each removal moves firstWindow on, so the loop ends with every window's timerOwner cleared.
CAnimationTimer::~CAnimationTimer() {
    while (firstWindow) RemoveWindow(firstWindow);
}

// An interval of -1 keeps the one already set. The wait counts from this call.
void CAnimationTimer::Start(int32_t intervalMs) {
    if (intervalMs != -1) interval = static_cast<uint32_t>(intervalMs);
    lastTick = plat::GetTicks();
    running = 1;
}

// Puts the window at the head, so the one added last is stepped first. Adding it again to the same
// timer changes nothing.
void CAnimationTimer::AddWindow(CAnimatedWindow* window) {
    if (!window || window->timerOwner == this) return;
    // A window belongs to one timer at a time.
    if (window->timerOwner) window->timerOwner->RemoveWindow(window);
    window->timerOwner = this;
    window->prevTimerLink = nullptr;
    window->nextTimerLink = firstWindow;
    if (firstWindow) firstWindow->prevTimerLink = window;
    firstWindow = window;
    if (!lastWindow) lastWindow = window;
}

void CAnimationTimer::RemoveWindow(CAnimatedWindow* window) {
    if (!window || window->timerOwner != this) return;
    if (window->prevTimerLink) window->prevTimerLink->nextTimerLink = window->nextTimerLink;
    else firstWindow = window->nextTimerLink;
    if (window->nextTimerLink) window->nextTimerLink->prevTimerLink = window->prevTimerLink;
    else lastWindow = window->prevTimerLink;
    window->prevTimerLink = window->nextTimerLink = nullptr;
    window->timerOwner = nullptr;
}

int CAnimationTimer::Tick() {
    // Blocks re-entry: a step that leads back into this timer returns at once.
    if (busy) return 0;
    busy = 1;
    if (!running || plat::GetTicks() - lastTick < interval) {
        busy = 0;
        return 0;
    }
    int changed = 0;
    CScreenBuffer* sb = GetScreenBuffer();
    for (CAnimatedWindow* w = firstWindow; w;) {
        // Read before the step, because RemoveWindow clears the window's links.
        CAnimatedWindow* next = w->nextTimerLink;
        if (w->bIsAttached() && w->bIsVisible() && w->bIsInCurrentLayer() && !w->stepping) {
            w->stepping = 1;
            if (w->bIsInCurrentLayer() && w->StepAnimation()) {
                // Shown at once, unless a screen update is open: then the
                // change waits, dirty, for that update's end.
                if (sb && sb->updateDepth == 0) sb->EndUpdate();
                changed = 1;
            }
            w->stepping = 0;
        }
        w = next;
    }
    // Taken after the walk, so time spent stepping isn't counted towards the next interval.
    lastTick = plat::GetTicks();
    busy = 0;
    return changed;
}

void CreateAnimationTimers() {
    AnimationTimerList& list = Timers();
    list.timers.clear();
    list.timers.push_back(std::make_unique<CAnimationTimer>(1));
    list.exists = true;
    SetUiTimer(1);
}

void DestroyAnimationTimers() {
    AnimationTimerList& list = Timers();
    if (!list.exists) return;
    // The platform timer stops before the timers are freed.
    SetUiTimer(0);
    list.timers.clear();
    list.exists = false;
}

bool AnimationTimersExist() { return Timers().exists; }

uint32_t AddAnimationTimer() {
    AnimationTimerList& list = Timers();
    // One above the highest id in use: with 1 and 3 present the new one is 4. If the highest is
    // removed, its number is given out again.
    uint32_t highest = 0;
    for (const auto& t : list.timers) highest = std::max(highest, t->id);
    list.timers.push_back(std::make_unique<CAnimationTimer>(highest + 1));
    return highest + 1;
}

// Erasing destroys the timer, which releases its windows; an unknown id does nothing.
void RemoveAnimationTimer(uint32_t id) {
    auto& timers = Timers().timers;
    auto it = std::find_if(timers.begin(), timers.end(), [id](const auto& t) { return t->id == id; });
    if (it != timers.end()) timers.erase(it);
}

CAnimationTimer* FindAnimationTimer(uint32_t id) {
    for (const auto& t : Timers().timers)
        if (t->id == id) return t.get();
    return nullptr;
}

void TickAnimationTimers() {
    AnimationTimerList& list = Timers();
    CUiManager* ui = GetUiManager();
    if ((ui && ui->animationTicksSuspended) || !list.windowTimerOn) return;
    // A step may add or remove timers: walk by index.
    for (size_t i = 0; i < list.timers.size(); ++i)
        if (list.timers[i]->running) list.timers[i]->Tick();
}

void SetUiTimer(int on) {
    AnimationTimerList& list = Timers();
    // The flag changes together with the platform timer, so a tick arriving after the stop is
    // ignored.
    list.windowTimerOn = on ? 1 : 0;
    if (on) plat::SetTimer(kAnimationTimerId, kAnimationTimerMs);
    else plat::KillTimer(kAnimationTimerId);
}

int IsUiTimerOn() { return static_cast<int>(Timers().windowTimerOn); }
