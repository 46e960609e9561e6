// Animation timers: animated windows advance on timers that run off one
// window timer (id 1, every 100 ms). Each timer has its interval and its list
// of windows; on each window-timer message the timers whose interval has
// passed step every window of theirs that is on the current screen layer.
#pragma once

#include "engine/window.h"

#include <cstdint>
#include <memory>
#include <vector>

constexpr uint32_t kAnimationTimerId = 1;
constexpr uint32_t kAnimationTimerMs = 100;

class CAnimationTimer;

// A window that an animation timer steps (the sprite windows are ones).
class CAnimatedWindow : public CWindow {
public:
    // Leaves its timer's list.
    ~CAnimatedWindow() override;
    // Advances the animation by one step; non-zero when the picture changed.
    virtual int StepAnimation() = 0;

    CAnimationTimer* timerOwner = nullptr;
    CAnimatedWindow* prevTimerLink = nullptr;
    CAnimatedWindow* nextTimerLink = nullptr;
    uint32_t stepping = 0;  // set while its step runs
};

class CAnimationTimer {
public:
    explicit CAnimationTimer(uint32_t timerId) : id(timerId) {}
    ~CAnimationTimer();

    // Sets the interval (unless -1), the last tick to now, and runs.
    void Start(int32_t intervalMs);
    void Stop() { running = 0; }
    // Links the window at the front (nothing when it is already there).
    void AddWindow(CAnimatedWindow* window);
    void RemoveWindow(CAnimatedWindow* window);
    // Steps the windows when the interval has passed; 1 when any changed.
    int Tick();

    uint32_t running = 0;
    uint32_t interval = 100;
    uint32_t lastTick = 0;
    uint32_t id = 0;
    CAnimatedWindow* firstWindow = nullptr;
    CAnimatedWindow* lastWindow = nullptr;
    uint32_t busy = 0;
};

// Start-up: the list with timer 1 (stopped) and window timer 1 running.
void CreateAnimationTimers();
// Exit: window timer 1 killed, every timer deleted; safe when never created.
void DestroyAnimationTimers();
bool AnimationTimersExist();
// A new stopped timer of 100 ms; its id is the highest id + 1.
uint32_t AddAnimationTimer();
void RemoveAnimationTimer(uint32_t id);
CAnimationTimer* FindAnimationTimer(uint32_t id);
// On each message of window timer 1: steps every running timer in order,
// unless the UI manager suspends the ticks or the window timer is off.
void TickAnimationTimers();
// The event scripts freeze (0) and resume (1) all animation.
void SetUiTimer(int on);
int IsUiTimerOn();
