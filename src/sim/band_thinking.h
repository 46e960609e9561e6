// The mountain bands and the water bands: their thinking once in their
// 60-day cycle, the strategy they keep and the course they choose. Every
// operation takes the band's faction id (90..104 a mountain band, 105..119 a
// water band); the two kinds share one set of routines, which read the few
// points where the kinds differ (their forts, their reach, their junior
// classes) from the band's kind.
#pragma once

#include <cstdint>

class CFaction;

// The band's periodic thinking on its own day (the table picks the day).
void BandThink(CFaction& band);

// --------------------------------------------------------------- strategy
// The band's strategy brought up to date: 0 defend the forts, 1 strengthen
// them, 2 attack another band, 3 support the lords.
void UpdateBandStrategy(int band);
int bBandFortsStrong(int band);
int bBandArmedForWar(int band);
int bChooseBandAttackTarget(int band);

// ------------------------------------------------------------------ course
void ChooseBandCourse(int band);
void ChooseBandWarCourse(int band);
void ChooseBandRandomCourse(int band);
// A fort of the strategy's target to attack; 275 when none.
int ListBandWarTargetFort(int band);
void RunBandArmamentCourse(int band);
void RunBandStratagemCourse(int band);
void RunBandDomesticCourse(int band);

// -------------------------------------------------------- people, stores
void PromoteBandMembers(int band);
void MoveSurplusFromBandForts(int band);
void TopUpFrontierForts(int band);

// Covert acts that fall only on castles and on forts of the band's kind.
void SabotageBandTarget(int band, int place);
void BurnBandTarget(int band, int place);

// The band looks for a patron among the lords and the houses and takes its
// commission.
void SeekPatronCommission(int band);
