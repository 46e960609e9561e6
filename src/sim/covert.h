// Covert work against a place: the bands' sabotage, rumours and fire, and
// the forces' agents who lure a castle's people away or burn its stores. The
// protagonist hears of it when his own places are struck.
#pragma once

#include <cstdint>

class CPerson;

// The band's best agent at its head place; the band's head when nobody else
// is there to send.
int PickAgent(int band);
// 0 unnoticed, 1 noticed, 2 unmasked; only the protagonist's faction can
// notice at all.
int nTestCovertAct(int place, int agent);
uint32_t nGetHeadCompatibility(int candidate, int reference);

void SabotageDefence(int band, int place);
void SpreadRumours(int band, int place);
void SetFireToStores(int band, int place);

void DamageDefence(int place);
// Part of the castle's people leave; a castle given as receiver takes them in.
void DriveOutPopulation(int place, int receiver);
void BurnStores(int place);
uint32_t LowerLoyaltyUnlessTop(CPerson& person);

// A force's agents at work (or its recruiting when too poor for it).
void RunCovertAction(int force);
int ChooseCovertTargetCastle(int force);
uint32_t nScoreCovertAgent(CPerson& person);
