// The one place where the prices of trade goods are fixed: the list price in
// a town, the price the protagonist pays at a counter and the price he sells
// at. Beside them, small queries that several person commands share: the
// force flags 64 and 128, the disciple test of the person queries, a random
// unmet colleague of a faction and a random plain stock item.
#pragma once

#include <cstdint>

class CForce;
class CItem;
class CPerson;
class CTown;

// All price arithmetic is unsigned with truncating division, starting from
// the town price P (at least 1; 1 for goods outside 0..99).
// (100 - scale class) x P / 100: the price the information screens show.
int GetGoodsBuyPrice(CTown& town, int goods);
// The counter's price: the buy price x 9 / 10 for a member of the faction
// that holds the region's guild seat, x 11 / 10 for another merchant,
// x 12 / 10 for anyone else; at least 1.
int GetGoodsPurchasePrice(CTown& town, int goods);
// (P x (100 + scale class) / 100) x 7 / 10, at least 1.
int GetGoodsSellPrice(CTown& town, int goods);
// The same by place id; 0 for a place that is no town.
int GetGoodsBuyPrice(int place, int goods);
int GetGoodsSellPrice(int place, int goods);

// A person-query score: 1 when the person's sword master is the protagonist.
uint32_t IsProtagonistsDisciple(CPerson& person);
// A person of the faction at the place (at any place when none is there)
// who has not met the protagonist, is not his rival and carries no status
// flag 26, of the lowest class among them, never the protagonist's
// superior; 1101 when nobody qualifies.
int PickFactionColleague(int place, int faction);
// An item-query score: 1 for an item of grade 0 other than items 11 and 27.
uint32_t IsPlainStockItem(CItem& item);
// A random plain stock item among all items below grade 5; 600 when none.
int PickRandomPlainItem();
