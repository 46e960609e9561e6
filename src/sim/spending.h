// How castles and forts spend their gold: the market purchases, the lord's
// investment in a castle or a fort, rice balanced against gold, and the
// development of a castle's fields, mines and people by an officer.
#pragma once

#include <cstdint>

class CPlace;
class CCastle;

// Each buys for the place with at most the money and returns what it spent.
int nBuyRice(CPlace& place, int money);
int nBuyWarHorses(CPlace& place, int money);
int nBuyCrossbows(CPlace& place, int money);
int nRaiseDefence(CPlace& place, int money);
int nRaiseTraining(CPlace& place, int money);

// The soldiers a castle or fort buys towards each month: (500 − id mod 12) ×
// (scale + 10); at the seat of the owner's head, when the head's kind trait
// is 0, twice that and at most 25,000. A sea fort counts its crew strength
// against the same target.
int nGetSoldierTarget(const CPlace& place);
// The month's purchases after the soldiers: 3,000 each for morale, training
// and defence while the war funds hold 12,000 and each is low.
void BuyMoraleTrainingAndDefence(CPlace& place);

void InvestInCastle(int person, int giver, int receiver);
void InvestInFort(int person, int giver, int receiver);
void BalanceRiceAndGold(int place);
void ManageFortStores(int fort, int lord);

void ImproveFarming(int payer, int castle, int executor);
void ImproveMining(int payer, int castle, int executor);
void ImproveControl(int payer, int castle, int executor);
int PickFarmer(const uint32_t* ids, int count);
int PickMiner(const uint32_t* ids, int count);
int PickGovernor(const uint32_t* ids, int count);
// The executor who did the work, or 1101 when nothing was left to develop.
int DevelopCastle(int payer, int castle, const uint32_t* ids, int count);
