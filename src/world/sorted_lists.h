// Sorted id lists: a family of sorters that turn an id list into keys by a
// numbered key, sort the ids (and a companion) in place with the stable merge
// sorter, and answer 1 when the order changed (0 also for an empty list, a
// single id or an unsupported key). Ids without a value go last in either
// direction.
#pragma once

#include <cstdint>

int SortPersonIds(int ascending, uint32_t* ids, int count, int key, int pinFlag, uint32_t* companion, int pinnedId);
int SortPlaceIds(int ascending, uint32_t* ids, int count, int key);
int SortCastleIds(int ascending, uint32_t* ids, int count, int key);
int SortForceIds(int ascending, uint32_t* ids, int count, int key, uint32_t* keyBuffer);
// Items by key 0 id, 1 kind, 2 grade, 3 value, 4 count.
int SortItemIds(int ascending, uint32_t* ids, int count, int key);
// Goods by key 0 their price in the town, 1 ten times their unit weight.
int SortGoodsIds(int ascending, uint32_t* ids, int count, int key, int town);
int SortSectIds(int ascending, uint32_t* ids, int count, int key);
// Technique ids by technique name, the byte array moving along.
int SortIdsByByteKeys(int ascending, uint32_t* ids, int count, uint8_t* bytes);
// Technique ids by key 0 id, 2 the group field, 3 rank x 256 + power level
// (0..4); the byte array moves along.
int SortTechniqueIds(int ascending, uint32_t* ids, int count, int key, uint8_t* bytes);
// Tactic ids: key 0 by 61 - id, 1 and 3 by name (direction reversed), 2 by
// the byte of each position (0 for all without bytes).
int SortIdsWithBytes(int ascending, uint32_t* ids, uint8_t* bytes, int count, int key);

// Moves the first occurrence of value to index 0 (the companion's entry
// with it); 0 when value is absent or count is 0.
int MoveIdToFront(uint32_t* ids, int count, uint32_t* companion, uint32_t value);
// Removes the first occurrence of value, closing the gap; the freed last
// slot receives value and the count falls by 1.
void RemoveIdFromList(uint32_t value, uint32_t* ids, int& count);
// The protagonist's faction (when he has one 0..119) or his home place
// moved to the front; 1 when moved.
int MoveProtagonistFactionToFront(uint32_t* ids, int count);
int MoveProtagonistPlaceToFront(uint32_t* ids, int count);
