// Meeting the travellers on the world map: the person menu of a traveller
// beside the protagonist (information, talk, gifts, selling his own goods,
// attacking), and the peddler, the bandits and the assailants who act by
// themselves when he comes next to them. The scene's members live in
// map_meetings.cpp; these are the helpers they share.
#pragma once

// Selling: whether the person may be sold to at all, whether the item may be
// sold, whether the buyer likes it, and the highest price for it.
int CanSellTo(int person);
int IsSellableItem(int item);
int ItemSuitsBuyer(int buyer, int item);
int ItemPriceLimit(int item);
// 2 × value up to 1000 and value + 1000 above it below grade 5; 6/5 of the
// value from grade 5.
int PriceLimitOf(int value, int grade);
// The peddler's offer: the item he brings (600 none), and the offer itself
// (always 1).
int ChoosePeddlerItem();
int PeddlerOffer(int item);
int RandomUnownedUniqueItem();
int RandomStockItem();
