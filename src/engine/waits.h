// The waits of the whole program. Each reads the tick count at its start and
// compares unsigned elapsed times, so a wrap of the counter never stalls one;
// every wait pumps messages, so window-procedure work (timers, input, the close
// callback) may have run when it returns. The input they consume is the UI
// manager's (g_App.g_pUiManager).
//
// While nothing happens a wait does not spin: once a pass of its loop finds
// the queue empty, it blocks in the platform until input, a window timer, or
// its own deadline (it wakes within the millisecond), then tests again.
#pragma once

#include "engine/geometry.h"

#include <cstdint>

constexpr uint32_t kFrameMs = 16;

// The UI manager's screen size (800 x 600).
CSize GetScreenSize();

bool IsAnyButtonDown();
// A button is down, or a key was waiting (and is taken).
bool bAnyInput();
// A button is down or a key waits; the input is cleared afterwards. With one
// button down it returns only when both are up or both are down.
bool IsAnyInputNow();
void WaitButtonsReleased();
// Returns when no button is down and the key queue is empty (keys are taken).
void WaitInputReleased();
// The same, then the input queues emptied and the buttons' latched presses
// cleared: a click given before a question is not taken as its answer.
void WaitInputCleared();
// Returns after a fresh click or key.
void WaitForClick();

// Waits n x 10 ms; returns the elapsed milliseconds.
uint32_t WaitTenths(uint32_t n);
// true when n x 10 ms passed, false when a button or key came first.
bool bWaitTenthsUnlessInput(uint32_t n);
// Until input (returns non-zero) or until duration ms have passed since start
// (returns the elapsed time).
uint32_t WaitInputOrTime(uint32_t start, uint32_t duration);
// The same with the time tested first; paces animation frames.
uint32_t WaitFrameUnlessInput(uint32_t start, uint32_t ms);
// Until input (then stops the channel; returns 1) or until the channel has
// stopped (returns 0).
int WaitInputOrSoundEnd(int32_t channel);
// The effect channels the waits watch and stop: the game's sound front
// registers them when it starts; until then no channel plays.
void RegisterSoundEffectChannels(int (*isPlaying)(int32_t channel), void (*stop)(int32_t channel));
// n frames of 16 ms.
void WaitFrames(uint32_t n);
// Up to 6 x n frames; true as soon as IsAnyInputNow reports input.
bool bWaitFramesUnlessInput(uint32_t n);
