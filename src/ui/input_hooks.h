// The table of 8 input callbacks that run on each window timer tick while its
// flag is set.
#pragma once

#include <cstdint>

using InputHookFn = void (*)();
constexpr int kInputHookCount = 8;

// Clears the table and its flag (start-up).
void ResetInputHooks();
// Clears the same table at shut-down.
void ClearInputHooks();
// On each window timer tick: calls every set callback when the flag is set.
void RunInputHooks();
