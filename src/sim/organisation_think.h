// The decision entries of the world simulation for the bands and the
// merchant houses, started from their tables' daily update. Until the
// organisations' thinking is written they decide nothing.
#pragma once

class CMountainBand;
class CWaterBand;
class CMerchantHouse;

// The periodic decisions of a band or a house, once in its 60-day cycle.
void ThinkMountainBand(CMountainBand& band);
void ThinkWaterBand(CWaterBand& band);
inline void ThinkMerchantHouse(CMerchantHouse&) {}
// A branch of the protagonist's own house comes up for his decisions.
inline void VisitProtagonistBranch(CMerchantHouse&, int branch) {}
