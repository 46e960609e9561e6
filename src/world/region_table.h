// Regions (table 17: 19 states of 4 bytes) and trade routes (table 18: 209
// rows of 20 bytes). Their monthly rules come with their own work.
#pragma once

#include "world/game_table.h"

class CRegionTable : public CRowBlockTable<17, 76, 21> {
public:
    void MonthlyUpdate() {}
};

class CTradeRouteTable : public CRowBlockTable<18, 4180, 22> {};
