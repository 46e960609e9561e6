// An army of a faction standing in the field at a cell: active, formed at its
// home place with the soldiers and morale 100, holding where it stands.
#pragma once

#include "world/army_table.h"

namespace worldtest {

inline CArmy& FieldArmy(int index, int owner, int place, MapPoint at, int soldiers = 1000) {
    CArmy& a = GetArmyByIndex(index);
    a.Clear();
    ArmyRecord& r = a.Record();
    r.state.word |= ARMY_ACTIVE;
    r.state.owner = static_cast<uint8_t>(owner);
    r.state.place = static_cast<uint16_t>(place);
    r.troops.soldiers = static_cast<uint32_t>(soldiers);
    r.troops.morale = 100;
    r.order = {ORDER_HOLD, ARMY_NONE, 65535};
    a.ResetAt(at, 0);
    return a;
}

}  // namespace worldtest
