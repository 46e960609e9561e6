// The siege records, table 19 of the world. The sieges themselves are fought
// by the siege battle; the world keeps the 30 records of 660 bytes in its save
// body and clears them for a new game.
#pragma once

#include "world/game_table.h"

#include <cstdint>

constexpr size_t WAR_RECORD_SAVED_SIZE = 660;

// Bits 10..15 of the u16 at byte 6 of a siege unit's row = v; bits 0..9 kept.
inline void SetSiegeUnitBits10To15(uint8_t* row, uint32_t v) {
    uint16_t word = static_cast<uint16_t>(row[6] | (row[7] << 8));
    word = static_cast<uint16_t>((word & 0x03FF) | ((v & 0x3F) << 10));
    row[6] = static_cast<uint8_t>(word);
    row[7] = static_cast<uint8_t>(word >> 8);
}

// One siege record. Its sides come with the siege battle.
class CWarRecord {
public:
    // Takes the army out of the sides of the siege.
    void RemoveArmySide(int army) {}
};

class CWarTable : public CRowBlockTable<19, 30 * WAR_RECORD_SAVED_SIZE, -1> {
public:
    // The day's siege stages; no siege runs until the siege battle exists.
    void DailyUpdate() override {}
    // The record whose sides hold the army; none while no siege runs.
    CWarRecord* GetRecordByArmy(int army) { return nullptr; }
};

// An army starts the siege of a place; no siege runs until the siege battle
// exists.
inline void StartSiegeSwapped(int army, int place) {}
