// Armies raised on the sample world for the field battle's benchmarks.
#pragma once

#include "world/army_table.h"
#include "world/ids.h"
#include "world/place.h"
#include "worldmap/army_raising.h"

// An army raised at the place, standing in the field at a cell.
inline bool RaiseSampleArmy(int index, int place, MapPoint at) {
    ArmyTroopRecord troops{};
    if (!bRaiseArmyAtPlace(place, troops, ArmyOrder{}, 0)) return false;
    CArmy& a = GetArmyByIndex(index);
    a.Clear();
    ArmyRecord& r = a.Record();
    r.state.word |= ARMY_ACTIVE;
    r.state.owner = static_cast<uint8_t>(GetPlaceById(place).GetOwnerFactionId());
    r.state.place = static_cast<uint16_t>(place);
    r.order = {ORDER_HOLD, ARMY_NONE, 65535};
    r.troops = troops;
    r.troops.morale = 100;
    r.troops.training = 60;
    a.ResetAt(at, 0);
    return true;
}
