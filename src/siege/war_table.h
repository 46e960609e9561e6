// The siege records, table 19 of the world. The sieges themselves are fought
// by the siege battle; the world keeps the 30 records of 660 bytes in its save
// body and clears them for a new game.
#pragma once

#include "world/game_table.h"

constexpr size_t WAR_RECORD_SAVED_SIZE = 660;

class CWarTable : public CRowBlockTable<19, 30 * WAR_RECORD_SAVED_SIZE, -1> {
public:
    // The day's siege stages; no siege runs until the siege battle exists.
    void DailyUpdate() override {}
};
