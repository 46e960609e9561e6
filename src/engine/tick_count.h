// The system's millisecond tick: a 32-bit count that wraps (the platform's
// clock; virtual in headless runs). Elapsed times are unsigned differences.
#pragma once

#include <cstdint>

uint32_t GetTickCount();
