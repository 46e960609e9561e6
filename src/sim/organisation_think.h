// The decision entries of the world simulation for the bands, started from
// their tables' daily update once in each band's 60-day cycle. The merchant
// houses think through their own members (sim/merchant_houses.h).
#pragma once

class CMountainBand;
class CWaterBand;

void ThinkMountainBand(CMountainBand& band);
void ThinkWaterBand(CWaterBand& band);
