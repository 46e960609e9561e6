/*
 * Passes the platform layer's tick count on to the engine unchanged.
 */
#include "engine/tick_count.h"

#include "platform/platform.h"

uint32_t GetTickCount() { return plat::GetTicks(); }
