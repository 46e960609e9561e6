// The army table, table 5 of the world: 100 campaign armies, each saved as its
// map mover (76 bytes of state, 554 of route buffer) and 72 bytes of army
// state. A new game clears them all; a reset leaves them.
#pragma once

#include "world/game_table.h"

#include <cstdint>

// The saved map mover. Step state: map point (4), step list (64: the count of
// 2-bit direction codes, then the codes), u16 step delay, u8 small-map flag,
// u8 facing, u32 turn flag. Plan: destination point (4), u16 leg place, the
// route chain still to follow (273 u16, the next route last), u16 its count.
constexpr size_t MAP_MOVER_STATE_SIZE = 76;
constexpr size_t MAP_MOVER_PLAN_SIZE = 554;
constexpr size_t MAP_MOVER_SAVED_SIZE = MAP_MOVER_STATE_SIZE + MAP_MOVER_PLAN_SIZE;
constexpr size_t MAP_MOVER_STEP_COUNT_OFFSET = 4;
constexpr size_t MAP_MOVER_CHAIN_OFFSET = MAP_MOVER_STATE_SIZE + 6;
constexpr size_t MAP_MOVER_CHAIN_COUNT_OFFSET = MAP_MOVER_CHAIN_OFFSET + 2 * 273;
constexpr int STEP_LIST_MAX = 251;
constexpr int ROUTE_CHAIN_MAX = 273;
constexpr size_t ARMY_SAVED_SIZE = MAP_MOVER_SAVED_SIZE + 72;

// Whether a saved map mover can be walked: at most 251 steps, at most 273
// routes in its chain and every route of the chain a map route.
bool bIsMapMoverBlockValid(const uint8_t* mover);

class CArmyTable : public CRowBlockTable<5, 100 * ARMY_SAVED_SIZE, -1> {
public:
    bool bIsSavedBlockValid(const uint8_t* bytes) const override;
};
