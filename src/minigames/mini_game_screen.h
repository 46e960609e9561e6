// The mini-games' practice icons: one for each of the eighteen entries of
// the practice menu.
#pragma once

#include <cstdint>

constexpr int kMiniGameEntries = 18;

// The icon picture of entry k (0 haggling, 1..14 the skill games in skip-bit
// order + 1, 15..17 the gambling games).
uint32_t GetMiniGameIconId(int k);
