#include "world/post_table.h"

#include <cstring>

bool CPostTable::bIsSavedBlockValid(const uint8_t* bytes) const {
    for (int i = 0; i < POST_COUNT; ++i) {
        uint16_t holder;
        std::memcpy(&holder, bytes + 2 * i, 2);
        if (!bIsAnyPersonId(holder) && holder != PERSON_NONE) return false;
    }
    return true;
}
