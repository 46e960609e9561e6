// Feeds arbitrary bytes to the battlefield reader as "FWarAttr.qzr" and asks
// every layout's cells for their terrain, zone and castle mark, and the battle
// map taken from them for its zone slots and exits.
#include "fieldbattle/field_battle_map.h"
#include "fieldbattle/field_map.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int sum = 0;
    for (int layout = -1; layout <= FIELD_LAYOUT_COUNT; ++layout) {
        FieldMapAttrRecord r;
        const size_t got = nReadFieldMapRecord(data, size, layout, r);
        if (got > FIELD_MAP_RECORD_SIZE) std::abort();
        for (int x = -1; x <= 30; ++x)
            for (int y = -1; y <= 30; ++y) {
                const int t = FieldCellTerrain(r, x, y), z = FieldCellZone(r, x, y);
                if (t < 0 || t > 7 || z < 0 || (z > 10 && z != 12)) std::abort();
                sum += t + z + IsFieldCastleHex(r, x, y) + IsFieldWaterHex(r, x, y);
            }
        CFieldBattleMap map;
        map.SetAttributes(r);
        for (int zone = -1; zone <= 13; ++zone) {
            int count = 0;
            const HexPoint* slots = map.GetZoneSlots(zone, &count);
            if (count < 0 || count > 5 || (count && !slots)) std::abort();
            for (int i = 0; i < count; ++i)
                if (!IsOnMap(slots[i].x, slots[i].y) || map.GetZoneAt(slots[i].x, slots[i].y) > zone) std::abort();
            sum += map.IsZoneSlotFree(zone) + map.IsExitHex(0, zone, zone);
        }
    }
    return sum < 0;
}
