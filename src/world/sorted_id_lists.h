// Id lists sorted by the keys that the list screens offer.
#pragma once

#include <cstdint>

// Sorts person ids by a key (ascending or descending; with pinFlag the
// pinned id first), the companion array moving with them. The person keys
// come with the sorted lists; until then lists keep their id order.
inline int SortPersonIds(int ascending, uint32_t* ids, int count, int key, int pinFlag, uint32_t* companion,
                         int pinnedId) {
    return 1;
}
