/*
 * Clamps script operands, and keeps the effect found on sound channel 7 in g_suspendedEffect, so
 * that a resumption plays something only when the last suspension found an effect there.
 */
#include "world/script_accessors.h"

#include "ui/game_sound.h"

#include <algorithm>

namespace {
constexpr int kAmbientChannel = 7;
int32_t g_suspendedEffect = -1;
}  // namespace

int ClampToRange(int low, int value, int high) { return value <= low ? low : std::min(value, high); }

void SuspendChannel7Sound() {
    g_suspendedEffect = g_GameSound.GetChannelSE(kAmbientChannel);
    if (g_suspendedEffect >= 0) g_GameSound.StopSE(kAmbientChannel, 0);
}

void ResumeChannel7Sound() {
    if (g_suspendedEffect >= 0) g_GameSound.PlaySE(g_suspendedEffect, 0, kAmbientChannel, 1);
}
