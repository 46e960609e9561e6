// The army table, table 5 of the world: 100 campaign armies, each saved as its
// map mover (76 bytes of state, 554 of route buffer) and 72 bytes of army
// state. A new game clears them all; a reset leaves them.
#pragma once

#include "world/game_table.h"

constexpr size_t MAP_MOVER_SAVED_SIZE = 76 + 554;
constexpr size_t ARMY_SAVED_SIZE = MAP_MOVER_SAVED_SIZE + 72;

class CArmyTable : public CRowBlockTable<5, 100 * ARMY_SAVED_SIZE, -1> {};
