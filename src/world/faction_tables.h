// The faction tables of the world: lords' forces, merchant houses, water and
// mountain bands, the faction relation rows, martial sects and waterway
// zones. Their handles and rules come with the factions; here each keeps its
// saved rows at its place in the save body.
#pragma once

#include "world/game_table.h"

class CForceTable : public CRowBlockTable<4, 1400, 1> {
public:
    // Caches the dominance of every active force (after a scenario or a load).
    void CacheDominance() {}
};

class CWaterwayTable : public CRowBlockTable<11, 80, 19> {};
class CMerchantHouseTable : public CRowBlockTable<12, 4160, 2> {};
class CWaterBandTable : public CRowBlockTable<13, 180, 4> {};
class CMountainBandTable : public CRowBlockTable<14, 180, 3> {};

// 120 relation rows of 366 bytes, filled from the lists of chunks 5 to 7.
class CFactionTable : public CRowBlockTable<15, 43920, -1> {
public:
    int InitFromScenario(CScenarioFile* file) override { return 1; }
};

class CMartialSectTable : public CRowBlockTable<16, 240, 20> {
public:
    void MonthlyUpdate() {}
};
