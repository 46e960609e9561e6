// The mini-games' own screens in their least form: each of the eighteen
// entries shows its icon and label on a plain screen, waits for a click and
// ends with the fixed score.
#pragma once

#include <cstdint>

constexpr int kMiniGameEntries = 18;
constexpr int kMiniGameEntryScore = 50;

// The icon picture of entry k (0 haggling, 1..14 the skill games in skip-bit
// order + 1, 15..17 the gambling games).
uint32_t GetMiniGameIconId(int k);

// Shows entry k's screen until a click when a screen can be shown (and no
// test has fixed the score); answers the fixed score.
int RunMiniGameEntry(int k);

// The entries whose screen was shown, most recent last (for tests).
int GetLastMiniGameEntryShown();
