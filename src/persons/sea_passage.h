// Sea passage: in a water band's mansion the protagonist buys from the
// band's head a passage through one of the waterway zones whose port the
// band holds; a bought passage keeps the zone open to him for 36 days.
#pragma once

// The price of a passage: (25 - the band's friendship towards his faction)
// x 2000 money units; the cost of renewing one with `daysLeft` to run.
int SeaPassagePrice(int band, int faction);
int SeaPassageCost(int price, int daysLeft);

// The talk with the band's head; nothing unless he heads a water band.
void BuySeaPassage(int head);
