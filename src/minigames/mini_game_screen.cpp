/*
 * Picks an entry's icon id from two number runs split at 15.
 */
#include "minigames/mini_game_screen.h"

uint32_t GetMiniGameIconId(int k) {
    if (k < 0 || k >= kMiniGameEntries) return 0;
    return k < 15 ? 536584u + static_cast<uint32_t>(k) : 536602u + static_cast<uint32_t>(k - 15);
}
