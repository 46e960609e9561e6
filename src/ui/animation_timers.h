// The animation timers, driven by the frame window's 100 ms timer (id 1).
#pragma once

#include <cstdint>

constexpr uint32_t kAnimationTimerId = 1;
constexpr uint32_t kAnimationTimerMs = 100;

// Creates the timer list and starts the window timer.
void CreateAnimationTimers();
// Kills the window timer and destroys the list; safe when never created.
void DestroyAnimationTimers();
// On each window timer tick: ticks every running animation timer.
void TickAnimationTimers();
bool AnimationTimersExist();
