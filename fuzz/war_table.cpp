// Feeds arbitrary bytes (the first 19,800 of them) to the siege table's check as its saved block; a
// block it accepts is put in place and each record in use is read the ways
// the siege day reads it: the score, the camps' troops, the units of every
// area, the front works and the distances between areas.
#include "siege/siege.h"
#include "world/world_data.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CWarTable& table = GetWarTable();
    if (size < CWarTable::SAVED_SIZE || !table.bIsSavedBlockValid(data)) return 0;
    std::memcpy(table.Rows(), data, CWarTable::SAVED_SIZE);
    for (int i = 0; i < WAR_RECORD_COUNT; ++i) {
        CWarRecord& r = table.GetRecordClamped(i);
        if (!r.bIsInUse()) continue;
        SetCurrentSiege(&r);
        volatile int sink = nGetSiegeScore(r, 1) + nGetSiegeScore(r, 0) + r.nGetCampTroops(0) + r.nGetCampTroops(1) +
                            r.GetDecidedCamp() + r.GetPlayerSide() + GetSiegeLayoutCategory(r.GetPlaceId());
        int slots[WAR_UNIT_COUNT];
        for (int area = 0; area <= AREA_NONE; ++area) {
            sink = sink + ListCampUnitsInArea(r, area, slots, 0) + ListCampUnitsInArea(r, area, slots, 1) +
                   ListSideUnitsInArea(r, area, slots, WAR_SIDE_NONE) + IsFrontWork(r, area);
            for (int slot = 0; slot < WAR_UNIT_COUNT; ++slot) sink = sink + nGetAreaDistance(slot, area);
        }
        (void)sink;
        EndSiegeDayUnits();
    }
    SetCurrentSiege(nullptr);
    return 0;
}
