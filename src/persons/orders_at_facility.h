// The orders that end where their target is met: the fashion reported at
// the market of the target town (35), the treasure found at a scenic site
// (36), the caravan of a trade route raided on the road (41, 68) and a trade
// route's toll negotiated at its trader's merchant house (42, 73). Each
// plays its scene, books the result on the protagonist's job and marks it
// done.
#pragma once

// The share of the country's held places that the fashion reached, 0..10
// (0 when none is counted).
int FashionPercent(int reached, int counted);
// The rise of a route's toll after a negotiation of score s over a route
// whose total is t: 4 x s / 5 + 5 x ((t - 1) / 1000 + 1), or 0 below 70.
int NegotiatedTollRise(int score, int total);

void ReportFashionAtMarket(int keeper, int town);
void FindTreasureAtSite();
void RaidCaravan(int caravan, int atSea);
void NegotiateTradeRoute(int keeper);
