// The readable sources of the markets of the sample world (data/sample/world):
// goods.csv, trade_rules.csv, towns.csv and trade_routes.csv, turned into the
// constant goods and rule rows, the towns' economy bytes, their market rows
// in the scenario and the trade routes of scenario chunk 22.
#pragma once

#include "world/goods.h"
#include "world/place_records.h"
#include "world/trade_routes.h"

#include <string>
#include <vector>

namespace kit {

struct MarketSources {
    std::vector<GoodsRecord> goods;      // 100
    std::vector<int> basePriceBytes;     // one per goods
    std::vector<TradeRuleRecord> rules;  // 95
    struct Town {
        int id = 0, ownGoods = GOODS_NONE, ownScale = 0, soldSupply = 100, casinoFunds = 0;
        std::vector<std::pair<int, int>> sold;         // goods, production level
        std::vector<std::pair<int, int>> specialties;  // goods, months left
        std::vector<std::pair<int, int>> facilities;   // facility code 3..21, owner
    };
    std::vector<Town> towns;               // 66, in id order
    std::vector<TradeRouteRecord> routes;  // the running ones, by slot
    std::vector<int> routeSlots;
};

// False with a reason when a source is missing or wrong.
bool ReadMarketSources(const std::string& dir, MarketSources& out, std::string& error);

// The economy bytes of a town's constant row: its region, own goods, the
// scale from which it sells them, and base price bytes spread around the
// goods' own.
void FillTownStatic(const MarketSources& m, int townIndex, int region, TownStaticRecord& row);
// The town's market row of the scenario (chunk 10) on top of what places.csv gave.
void FillTownMarket(const MarketSources& m, int townIndex, TownRecord& row);
// The 209 slots of chunk 22: the running routes and free slots.
std::vector<uint8_t> BuildTradeRouteChunk(const MarketSources& m);

}  // namespace kit
