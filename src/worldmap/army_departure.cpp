/*
 * Leaves the steps after an army's forming empty and packs target data into the two 16-bit words
 * of an army's target entries. An entry number outside 0..2 changes nothing.
 */
#include "worldmap/army_departure.h"

#include "world/army_table.h"

void ShowArmyDeparture(int, int, const ArmyTroopRecord&, const ArmyOrder&) {}

void ArrangeArmySupply(int, int) {}

void AnnounceArmyTargets(int, int) {}

// ------------------------------------------- the target entries of an army

void CArmy::SetTargetEntryPlace(int entry, int place) {
    if (entry < 0 || entry >= 3) return;
    uint16_t& w = m_record.state.entries[entry].word0;
    // The place fills bits 2..10 and the other bits stay: place 5 is stored as 5 << 2 = 20.
    w = static_cast<uint16_t>((w & ~(0x1FF << 2)) | ((place & 0x1FF) << 2));
}

void CArmy::SetTargetEntryArmy(int entry, int army) {
    if (entry < 0 || entry >= 3) return;
    uint16_t& w = m_record.state.entries[entry].word1;
    w = static_cast<uint16_t>((w & 0x1FF) | ((army & 0x7F) << 9));
}

void CArmy::SetTargetEntryState(int entry, int state) {
    if (entry < 0 || entry >= 3) return;
    uint16_t& w = m_record.state.entries[entry].word0;
    w = static_cast<uint16_t>((w & ~(3 << 11)) | ((state & 3) << 11));
}
