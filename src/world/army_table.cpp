#include "world/army_table.h"

#include "world/ids.h"

namespace {
int U16At(const uint8_t* p) { return p[0] | (p[1] << 8); }
}  // namespace

bool bIsMapMoverBlockValid(const uint8_t* mover) {
    if (mover[MAP_MOVER_STEP_COUNT_OFFSET] > STEP_LIST_MAX) return false;
    int chain = U16At(mover + MAP_MOVER_CHAIN_COUNT_OFFSET);
    if (chain > ROUTE_CHAIN_MAX) return false;
    for (int i = 0; i < chain; ++i)
        if (U16At(mover + MAP_MOVER_CHAIN_OFFSET + 2 * i) >= MAP_ROUTE_COUNT) return false;
    return true;
}

bool CArmyTable::bIsSavedBlockValid(const uint8_t* bytes) const {
    for (int i = 0; i < ARMY_COUNT; ++i)
        if (!bIsMapMoverBlockValid(bytes + i * ARMY_SAVED_SIZE)) return false;
    return true;
}
