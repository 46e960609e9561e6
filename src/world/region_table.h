// Regions (table 17: 19 states of 4 bytes) and trade routes (table 18: 209
// rows of 20 bytes). Their monthly rules come with their own work.
#pragma once

#include "world/game_table.h"
#include "world/ids.h"

// Region state: byte 0 the ruling faction, byte 1 the faction holding the
// merchant-guild seat (121 none), bytes 2..3 not used by the region code.
class CRegionTable : public CRowBlockTable<17, 76, 21> {
public:
    void MonthlyUpdate() {}
    // 121 for a region outside 0..18.
    int GetRulerFactionId(int region) const { return bIsValidRegionIndex(region) ? m_rows[4 * region] : FACTION_NONE; }
    int GetGuildFactionId(int region) const {
        return bIsValidRegionIndex(region) ? m_rows[4 * region + 1] : FACTION_NONE;
    }
};

class CTradeRouteTable : public CRowBlockTable<18, 4180, 22> {};
