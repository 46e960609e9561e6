// Trade routes (table 18): 209 slots, each linking two towns and run by a
// trader of a merchant house. Once a month every running route carries goods
// both ways, earns or loses, pays its toll, and lets the goods of a trade rule
// combine in its towns.
#pragma once

#include "world/game_table.h"
#include "world/ids.h"

#include <cstdint>
#include <string>

#pragma pack(push, 1)
struct TradeRouteRecord {
    int32_t result;  // last month's result, -60,000..60,000
    uint16_t townA;  // 275 none
    uint16_t townB;
    uint16_t cost;        // monthly cost
    uint16_t trader;      // 1101 none
    uint16_t flags;       // TRADE_ROUTE_*
    uint8_t tollFaction;  // 121 none
    uint8_t countdown;    // months before it starts trading, 0..60
    uint8_t unused[4];
};
#pragma pack(pop)
static_assert(sizeof(TradeRouteRecord) == 20);

constexpr uint16_t TRADE_ROUTE_STATE_MASK = 0x3;
constexpr uint16_t TRADE_ROUTE_HELD_UP = 0x4;
constexpr uint16_t TRADE_ROUTE_SEA = 0x8;
constexpr int TRADE_ROUTE_RESULT_LIMIT = 60000;
constexpr int TRADE_ROUTE_COUNTDOWN_MAX = 60;
constexpr uint32_t TRADE_ROUTE_TABLE_SAVED_SIZE = TRADE_ROUTE_COUNT * sizeof(TradeRouteRecord);

class CTradeRoute : public CGameRecord {
public:
    CTradeRoute() = default;
    CTradeRoute(const CTradeRoute&) = delete;
    CTradeRoute& operator=(const CTradeRoute&) = delete;

    int GetObjectKind() const override { return OBJECT_TRADE_ROUTE; }
    int nGetIndex() const override;

    // The two towns, the smaller id first.
    void GetEnds(int& a, int& b) const;
    int GetTownA() const { return Row().townA; }
    int GetTownB() const { return Row().townB; }
    void SetEnds(int a, int b);
    void ClearEnds() { SetEnds(PLACE_NONE, PLACE_NONE); }
    // Both ends are towns 180..245: a running route.
    int LinksTwoTowns() const;
    int GetState() const { return Row().flags & TRADE_ROUTE_STATE_MASK; }
    void SetState(int state);
    int IsHeldUp() const { return (Row().flags & TRADE_ROUTE_HELD_UP) ? 1 : 0; }
    void SetHeldUp(int flag);
    int IsSeaRoute() const { return (Row().flags & TRADE_ROUTE_SEA) ? 1 : 0; }
    int GetTrader() const { return Row().trader; }
    void SetTrader(int person);
    int GetTraderFaction() const;
    std::string GetTraderHouseName() const;
    int GetTollFaction() const { return Row().tollFaction; }
    void SetTollFaction(int faction);
    int GetCost() const { return Row().cost; }
    void SetCost(int cost);
    int GetResult() const { return Row().result; }
    int GetCountdown() const { return Row().countdown; }
    void SetCountdown(int months);

    void Clear();
    void Open(int trader, int tollFaction, int townA, int townB, int state);
    // The monthly cost from the travel days between the towns; with `keep`
    // the sea flag stays as it is.
    void ComputeCost(int keep);
    int HasTradeRule() const;
    // The month's result as it would be now, for a display or a plan: worked
    // out without carrying a single goods or paying any tax.
    int GetProfit() const;
    // The month's trading: the goods carried, the taxes paid, the result.
    int TradeMonth();
    void MonthlyUpdate();

    const TradeRouteRecord& Row() const;
    void Wire(TradeRouteRecord* row, bool readOnly) {
        m_row = row;
        m_readOnly = readOnly;
    }

private:
    TradeRouteRecord* Writable() const;
    int ComputeProfit(bool apply) const;

    TradeRouteRecord* m_row = nullptr;
    bool m_readOnly = false;
};

class CTradeRouteTable : public CGameTable {
public:
    CTradeRouteTable();

    void Reset() override { Wire(); }
    int InitFromScenario(CScenarioFile* file) override;
    int nGetTableId() const override { return 18; }
    // The monthly update of every running route, on the first day of a month.
    void DailyUpdate() override;
    void AppendSavedBlocks(SavedBlockList& out) override { out.push_back({m_rows, sizeof m_rows}); }

    // Route 0..208; a read-only route 0 for any other index.
    CTradeRoute& GetRoute(int i);
    int nGetRouteIndex(const CTradeRoute* route) const;
    // The highest slot whose ends are not both towns; 210 when none.
    int FindFreeRoute() const;
    int CountTradeRoutesOfHouse(int house) const;
    int nCountRoutesOfTrader(int person) const;
    void ClearRoutesOfTrader(int person);
    void ClearHouseRoutesAt(int town, int house);
    int IsHouseAtRouteLimit(int house) const;
    int GetRouteTraderBetween(int a, int b) const;
    int IsRouteBetweenTowns(int a, int b) const { return GetRouteTraderBetween(a, b) != PERSON_NONE ? 1 : 0; }

    uint8_t* Rows() { return reinterpret_cast<uint8_t*>(m_rows); }
    TradeRouteRecord* Records() { return m_rows; }

private:
    void Wire();

    CTradeRoute m_routes[TRADE_ROUTE_COUNT];
    CTradeRoute m_fallback;
    TradeRouteRecord m_rows[TRADE_ROUTE_COUNT] = {};
};

// The goods a town gets from its partner's ingredients by the trade rules.
void RunRuleProduction(int town, int partner);
// The percentage a town's goods sell for at the other end: 90 + 4 for each
// 11 ids between the towns, 118 with a foreign end.
int GetTradeSellingFactor(int from, int to);
// The monthly cost of a route of that many travel days: 30 a day, 50 with a
// toll faction; at most 65,535.
int nGetTradeRouteCost(uint32_t days, int tollFaction);
