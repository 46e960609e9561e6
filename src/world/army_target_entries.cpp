/*
 * Rewrites one bit field of a target entry at a time and keeps the neighbouring bits; an index
 * outside 0..2 changes nothing, and a value too wide is cut to its field.
 */
#include "world/army_table.h"

void CArmy::SetTargetEntryPlace(int i, int place) {
    if (i < 0 || i >= 3) return;
    uint16_t& w = Record().state.entries[i].word0;
    w = static_cast<uint16_t>((w & ~(0x1FF << 2)) | ((place & 0x1FF) << 2));
}

void CArmy::SetTargetEntryArmy(int i, int army) {
    if (i < 0 || i >= 3) return;
    uint16_t& w = Record().state.entries[i].word1;
    w = static_cast<uint16_t>((w & 0x1FF) | ((army & 0x7F) << 9));
}

void CArmy::SetTargetEntryState(int i, int state) {
    if (i < 0 || i >= 3) return;
    uint16_t& w = Record().state.entries[i].word0;
    w = static_cast<uint16_t>((w & ~(3 << 11)) | ((state & 3) << 11));
}
