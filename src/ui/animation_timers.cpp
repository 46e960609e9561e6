#include "ui/animation_timers.h"

#include "platform/platform.h"

namespace {
bool g_timersExist = false;
}

void CreateAnimationTimers() {
    g_timersExist = true;
    plat::SetTimer(kAnimationTimerId, kAnimationTimerMs);
}

void DestroyAnimationTimers() {
    if (!g_timersExist) return;
    plat::KillTimer(kAnimationTimerId);
    g_timersExist = false;
}

void TickAnimationTimers() {}

bool AnimationTimersExist() { return g_timersExist; }
