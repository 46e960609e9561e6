// What the army tests share: a castle of a lord's force whose holder lives
// there.
#pragma once

#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"

namespace armytest {

// The first such castle; PLACE_NONE when the world has none.
inline int FindHeldForceCastle() {
    for (int c = 0; c < CASTLE_COUNT; ++c) {
        const int h = GetCastleById(c).GetHolderId();
        if (bIsPersonId(h) && GetPerson(h).GetHomePlaceId() == c && bIsForceFactionId(GetPerson(h).GetFactionId()))
            return c;
    }
    return PLACE_NONE;
}

}  // namespace armytest
