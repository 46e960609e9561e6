/*
 * Reads four CSV sources of the sample markets into one MarketSources and lays its contents out as
 * binary game records. ReadMarketSources must succeed first, because the builders after it index
 * with the stored ids, codes and list lengths without checking them again. FillTownStatic starts
 * from a cleared row, while FillTownMarket and BuildTradeRouteChunk lay the data over what is
 * already there. Towns are kept by index, counted from FIRST_TOWN, so the builders take an index
 * and not a town id.
 */
#include "tools/market_sources.h"

#include "platform/platform.h"
#include "tools/world_sources.h"
#include "world/ids.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace kit {

namespace {

int Int(const std::string& s) { return CellNumber(s); }

// The Big5 form of a text in a field of `room` bytes, cut to leave room for
// the terminating NUL.
void PutText(char* dst, size_t room, const std::string& utf8) {
    // The copy adds no terminator of its own. Clearing the whole field first and copying at most
    // room - 1 bytes leaves the last byte zero.
    const std::string big5 = plat::Utf8ToBig5(utf8);
    std::memset(dst, 0, room);
    big5.copy(dst, room - 1);
}

// "a:b c:d" into pairs.
std::vector<std::pair<int, int>> Pairs(const std::string& cell) {
    // "3:100 7:50" gives {3,100} and {7,50}. An empty cell gives an empty list, and an item
    // without a colon is thrown as not a number.
    std::vector<std::pair<int, int>> out;
    std::istringstream in(cell);
    std::string item;
    while (in >> item) {
        size_t colon = item.find(':');
        if (colon == std::string::npos) throw NotANumber(item);
        out.push_back({Int(item.substr(0, colon)), Int(item.substr(colon + 1))});
    }
    return out;
}

}  // namespace

// Rules and routes are appended and not cleared here, so `out` has to come in fresh: rules left
// from an earlier read would break the count of TRADE_RULE_COUNT. On failure `out` keeps what was
// read so far.
bool ReadMarketSources(const std::string& dir, MarketSources& out, std::string& error) {
    out.goods.assign(GOODS_COUNT, GoodsRecord{});
    out.basePriceBytes.assign(GOODS_COUNT, 1);
    size_t goods = 0;
    bool ok = ReadCsvRows(
        dir + "/goods.csv", 7, true,
        [&](const std::vector<std::string>& c, std::string& why) {
            const int id = Int(c[0]);
            if (id < 0 || id >= GOODS_COUNT) {
                why = "goods id out of range";
                return false;
            }
            ++goods;
            // The id picks the slot, so the rows of goods.csv may come in any order.
            GoodsRecord& g = out.goods[static_cast<size_t>(id)];
            PutText(g.name, sizeof g.name, c[1]);
            g.season = static_cast<uint8_t>(Int(c[2]));
            std::istringstream groups(c[3]);
            std::string word;
            while (groups >> word) {
                const int bit = Int(word);
                // The cell lists bit numbers, which are gathered into one mask: "0 3" gives 1 | 8
                // = 9. Numbers outside 0..14 are passed over without an error.
                if (bit >= 0 && bit < 15) g.groups = static_cast<uint16_t>(g.groups | (1u << bit));
            }
            g.weight = static_cast<uint8_t>(Int(c[4]));
            g.picture = static_cast<uint8_t>(Int(c[5]));
            out.basePriceBytes[static_cast<size_t>(id)] = Int(c[6]);
            return true;
        },
        error);
    if (!ok) return false;
    if (goods != GOODS_COUNT) {
        error = "goods.csv: 100 goods expected";
        return false;
    }
    ok = ReadCsvRows(
        dir + "/trade_rules.csv", 3, true,
        [&](const std::vector<std::string>& c, std::string&) {
            // Rules carry no id column, so their order in the file is their order in the table.
            out.rules.push_back(
                {static_cast<uint32_t>(Int(c[0])), static_cast<uint32_t>(Int(c[1])), static_cast<uint32_t>(Int(c[2]))});
            return true;
        },
        error);
    if (!ok) return false;
    if (out.rules.size() != TRADE_RULE_COUNT) {
        error = "trade_rules.csv: 95 rules expected";
        return false;
    }
    out.towns.assign(TOWN_COUNT, MarketSources::Town{});
    ok = ReadCsvRows(
        dir + "/towns.csv", 6, true,
        [&](const std::vector<std::string>& c, std::string& why) {
            const int id = Int(c[0]);
            if (!bIsTownId(id)) {
                why = "town id out of range";
                return false;
            }
            MarketSources::Town& t = out.towns[static_cast<size_t>(id - FIRST_TOWN)];
            t.id = id;
            t.ownGoods = Int(c[1]);
            t.ownScale = Int(c[2]);
            t.sold = Pairs(c[3]);
            t.specialties = Pairs(c[4]);
            t.soldSupply = Int(c[5]);
            // The last two columns may be absent. The town then keeps its defaults, no facilities
            // and casino funds of 0.
            if (c.size() > 6) t.facilities = Pairs(c[6]);
            if (c.size() > 7 && !c[7].empty()) t.casinoFunds = Int(c[7]);
            // The upper limit also keeps the value within the 16 bits that FillTownMarket casts it
            // to.
            if (t.casinoFunds < 0 || t.casinoFunds > 60000) {
                why = "casino funds lie within 0..60000";
                return false;
            }
            // FillTownMarket uses code - 3 as an array index, so this range check is what holds
            // that index to 0..18.
            for (const auto& [code, owner] : t.facilities)
                if (code < 3 || code > 21 || !bIsAnyPersonId(owner)) {
                    why = "a facility is code:owner with a code 3..21 and a person";
                    return false;
                }
            // FillTownMarket copies both lists entry by entry with no limit of its own; the caps
            // here bound its indexes.
            if (t.sold.size() > 10 || t.specialties.size() > 3) {
                why = "at most 10 goods and 3 specialties a town";
                return false;
            }
            return true;
        },
        error);
    if (!ok) return false;
    return ReadCsvRows(
        dir + "/trade_routes.csv", 9, true,
        [&](const std::vector<std::string>& c, std::string& why) {
            const int slot = Int(c[0]);
            if (!bIsValidTradeRouteId(slot)) {
                why = "slot out of range";
                return false;
            }
            TradeRouteRecord r = {};
            r.trader = static_cast<uint16_t>(Int(c[1]));
            r.tollFaction = static_cast<uint8_t>(Int(c[2]));
            r.townA = static_cast<uint16_t>(Int(c[3]));
            r.townB = static_cast<uint16_t>(Int(c[4]));
            // The state column is masked before the sea flag is added from its own column, where
            // anything but 0 means sea.
            r.flags = static_cast<uint16_t>(Int(c[5]) & TRADE_ROUTE_STATE_MASK);
            if (Int(c[8]) != 0) r.flags |= TRADE_ROUTE_SEA;
            r.countdown = static_cast<uint8_t>(Int(c[6]));
            r.cost = static_cast<uint16_t>(Int(c[7]));
            // The two lists run in parallel: routeSlots[i] is the slot of routes[i], and
            // BuildTradeRouteChunk pairs them by that index.
            out.routes.push_back(r);
            out.routeSlots.push_back(slot);
            return true;
        },
        error);
}

// Clears the row before filling it, so anything else that belongs in the row has to be written
// after this call.
void FillTownStatic(const MarketSources& m, int t, int region, TownStaticRecord& row) {
    std::memset(&row, 0, sizeof row);
    row.region = static_cast<uint8_t>(region);
    const MarketSources::Town& town = m.towns[t];
    row.ownGoods = static_cast<uint8_t>(town.ownGoods);
    // A number at or above GOODS_COUNT means no own goods, and the scale is then stored as 0.
    row.ownGoodsScale = static_cast<uint8_t>(town.ownGoods < GOODS_COUNT ? town.ownScale : 0);
    for (int g = 0; g < GOODS_COUNT; ++g) {
        // Goods are cheap where they are made and dear elsewhere: 60..70 % of
        // the goods' byte in a town that makes them, 115..135 % in any other,
        // so that carrying them from one to the other pays.
        bool makes = town.ownGoods == g;
        for (const auto& sold : town.sold) makes = makes || sold.first == g;
        // The spread is computed from town and goods, not random, so each run gives the same
        // bytes. Town index 2 and goods 5 give a draw of 79: 60 + 2 = 62 % if the town makes them,
        // 115 + 16 = 131 % if not.
        const int draw = t * 7 + g * 13;
        const int spread = makes ? 60 + draw % 11 : 115 + draw % 21;
        int byte = m.basePriceBytes[g] * spread / 100;
        // Held to 1..255: a base of 1 at 60 % rounds down to 0 and becomes 1, and a base of 200 at
        // 131 % gives 262 and becomes 255.
        row.basePrice[g] = static_cast<uint8_t>(byte < 1 ? 1 : byte > 255 ? 255 : byte);
    }
}

// Writes just the entries the town lists; the other fields and array slots keep what the caller
// put there.
void FillTownMarket(const MarketSources& m, int t, TownRecord& row) {
    const MarketSources::Town& town = m.towns[t];
    for (size_t s = 0; s < town.sold.size(); ++s) {
        row.soldGoods[s] = static_cast<uint8_t>(town.sold[s].first);
        row.productionLevel[s] = static_cast<uint8_t>(town.sold[s].second);
        // One supply figure serves all the goods a town sells. It is stored by goods number,
        // unlike the two arrays above, which go by position in the list.
        if (town.sold[s].first < GOODS_COUNT) row.supply[town.sold[s].first] = static_cast<uint8_t>(town.soldSupply);
    }
    for (size_t i = 0; i < town.specialties.size(); ++i) {
        row.specialty[i] = static_cast<uint8_t>(town.specialties[i].first);
        row.specialtyLevel[i] = static_cast<uint8_t>(town.specialties[i].second);
    }
    // Code 3 lands in slot 0 and code 21 in slot 18. If a code is listed twice, the later owner
    // stays.
    for (const auto& [code, owner] : town.facilities) row.facilityOwner[code - 3] = static_cast<uint16_t>(owner);
    row.casinoFunds = static_cast<uint16_t>(town.casinoFunds);
}

std::vector<uint8_t> BuildTradeRouteChunk(const MarketSources& m) {
    std::vector<TradeRouteRecord> slots(TRADE_ROUTE_COUNT);
    // Each slot is first made a free one, so slots without a route in the source still hold the
    // "none" values rather than zeros.
    for (TradeRouteRecord& r : slots) {
        r = {};
        r.townA = r.townB = PLACE_NONE;
        r.trader = PERSON_NONE;
        r.tollFaction = FACTION_NONE;
        r.flags = 2;
    }
    for (size_t i = 0; i < m.routes.size(); ++i) slots[m.routeSlots[i]] = m.routes[i];
    std::vector<uint8_t> chunk(slots.size() * sizeof(TradeRouteRecord));
    // The records are copied as they lie in memory, so the layout of TradeRouteRecord is the
    // layout of the chunk.
    std::memcpy(chunk.data(), slots.data(), chunk.size());
    return chunk;
}

}  // namespace kit
