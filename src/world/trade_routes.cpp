#include "world/trade_routes.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/goods.h"
#include "world/house_tables.h"
#include "world/person_services.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/protagonist.h"
#include "world/region_table.h"
#include "world/route_search.h"
#include "world/world_constants.h"
#include "world/world_data.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

const TradeRouteRecord kNoRoute = {0, PLACE_NONE, PLACE_NONE, 0, PERSON_NONE, 2, FACTION_NONE, 0, {}};

constexpr int TRADE_ROUTES_FIRST_FOREIGN_TOWN = 242;
// The secret art that frees the protagonist's own trading of the guild tax.
constexpr int GUILD_TAX_PRIVILEGE = 42;

bool IsForeignTown(int town) { return town >= TRADE_ROUTES_FIRST_FOREIGN_TOWN && town < FIRST_MOUNTAIN_FORT; }

int ForeignVoyageDays(int town) {
    switch (town) {
    case 242: return 120;
    case 243: return 150;
    case 244: return 100;
    default: return 180;
    }
}

int HouseFaction(int house) { return MerchantHouseIndexToFactionId(house); }

bool HoldsGuildSeat(int house, int town) {
    int faction = HouseFaction(house);
    return bIsValidFactionId(faction) && GetRegionTable().GetGuildFactionId(GetTownById(town).GetRegion()) == faction;
}

// Whether the house has a branch in the town's region that is running.
int HasActiveBranchInRegionOf(int house, int town) {
    return bIsValidMerchantHouseIndex(house) && GetMerchantHouseTable().GetHouse(house).HasActiveBranchInRegionOf(town);
}
int nCountHouseBranches(int house) {
    return bIsValidMerchantHouseIndex(house) ? GetMerchantHouseTable().GetHouse(house).nCountBranches() : 0;
}

// The house's active branch in the town's region; 15 when it has none
// there, and a gain or loss for none goes nowhere.
int ActiveBranchInRegionOf(int house, int town) {
    if (!bIsValidMerchantHouseIndex(house) || !bIsTownId(town)) return BRANCH_NONE;
    CMerchantHouse& h = GetMerchantHouseTable().GetHouse(house);
    int b = h.nFindBranchInRegionOf(town);
    return b < BRANCH_NONE && h.GetBranchByte(b) != 0 ? b : BRANCH_NONE;
}
void AddToBranch(int house, int branch, int n) {
    if (!bIsValidMerchantHouseIndex(house) || !(branch >= 0 && branch < BRANCH_NONE)) return;
    CMerchantHouse& h = GetMerchantHouseTable().GetHouse(house);
    if (n >= 0) h.AddBranchFunds(branch, n);
    else h.SubBranchFunds(branch, -n);
}

// The guild tax of a sale in the town goes to the branch of the guild-seat
// house in the town's region, or to its main branch when it has none there.
void PayGuildTax(int town, int tax) {
    int house = FactionIdToMerchantHouseIndex(GetRegionTable().GetGuildFactionId(GetTownById(town).GetRegion()));
    if (!bIsValidMerchantHouseIndex(house) || tax <= 0) return;
    CMerchantHouse& h = GetMerchantHouseTable().GetHouse(house);
    if (!h.IsInUse()) return;
    int b = h.nFindBranchInRegionOf(town);
    h.AddBranchFunds(b < BRANCH_NONE ? b : h.GetMainBranch(), tax);
}

// The town's supply levels as one trade computation sees them: a copy, put
// back into the town only when the month's trading is done for real.
struct SupplyView {
    uint8_t supply[GOODS_COUNT];
    explicit SupplyView(int town) { std::memcpy(supply, GetTownById(town).Row()->supply, sizeof supply); }
};

// The amount of goods g that town X sends to Y in a month.
int TradeSupplyAmount(int x, int y, int g, int level, const SupplyView& ySupply) {
    if (HasGoodsGroup(g, GOODS_GROUP_STAPLE)) {
        int k = GetCountryPopulation(GetTownById(y).GetCountryId()) / 6;
        int r = Rand(20);
        return ySupply.supply[g] >= 150 ? std::max(k - r, 0) : k + r;
    }
    return (GetTownById(x).GetScale() + 15) * (level + 4) / 4;
}

// The value of one direction of a route for house h, from X to Y.
int TradeValue(int x, int y, int house, bool untaxed, bool apply) {
    CTown& from = GetTownById(x);
    CTown& to = GetTownById(y);
    bool foreign = IsForeignTown(x) || IsForeignTown(y);
    int fee = HoldsGuildSeat(house, x) ? 90 : 100;
    if (!foreign) {
        const CountryRecord* country = GetCountryRecord(from.GetCountryId());
        int seat = country ? country->seatCastle : 255;
        int force = bIsCastleId(seat) ? GetCastleById(seat).GetOwnerForceIndex() : FORCE_NONE;
        if (bIsForceIdInRange(force) && bIsValidMerchantHouseIndex(house) &&
            GetForceByIndex(force).bTradesWithHouse(house))
            fee = HoldsGuildSeat(house, x) ? 75 : 80;
    }
    int selling = GetTradeSellingFactor(x, y);
    int branch = HasActiveBranchInRegionOf(house, y) ? 11 : 10;
    SupplyView supply(y);
    int total = 0;
    for (int s = 0; s < 10; ++s) {
        int g = from.GetSoldGoods(s);
        if (g >= GOODS_COUNT || to.SellsGoods(g)) continue;
        int a = TradeSupplyAmount(x, y, g, from.GetSoldGoodsByte(s), supply);
        supply.supply[g] = static_cast<uint8_t>(std::min(supply.supply[g] + a, 250));
        int value = to.nGetGoodsPrice(g) * a * branch / 100 * selling / 100;
        // The guild of the destination's region takes a tenth, except from
        // its own house, from a trader it exempts and across the sea.
        int tax = HoldsGuildSeat(house, y) || untaxed || foreign ? 0 : value / 10;
        if (apply) PayGuildTax(y, tax);
        total += value - tax - from.nGetGoodsPrice(g) * a / 10 * fee / 100;
    }
    if (apply)
        for (int g = 0; g < GOODS_COUNT; ++g) to.SetGoodsSupply(g, supply.supply[g]);
    return total;
}

}  // namespace

// ------------------------------------------------------------ CTradeRoute

int CTradeRoute::nGetIndex() const { return GetTradeRouteTable().nGetRouteIndex(this); }
const TradeRouteRecord& CTradeRoute::Row() const { return m_row ? *m_row : kNoRoute; }
TradeRouteRecord* CTradeRoute::Writable() const { return WritableRow(m_readOnly, m_row); }

void CTradeRoute::GetEnds(int& a, int& b) const {
    a = std::min(GetTownA(), GetTownB());
    b = std::max(GetTownA(), GetTownB());
}

void CTradeRoute::SetEnds(int a, int b) {
    if (TradeRouteRecord* r = Writable()) {
        r->townA = static_cast<uint16_t>(a);
        r->townB = static_cast<uint16_t>(b);
    }
}

int CTradeRoute::LinksTwoTowns() const { return bIsTownId(GetTownA()) && bIsTownId(GetTownB()) ? 1 : 0; }

void CTradeRoute::SetState(int state) {
    if (TradeRouteRecord* r = Writable()) SetBits16(r->flags, static_cast<uint32_t>(state & 3), TRADE_ROUTE_STATE_MASK);
}

void CTradeRoute::SetHeldUp(int flag) {
    if (TradeRouteRecord* r = Writable()) SetBits16(r->flags, flag ? 1 : 0, TRADE_ROUTE_HELD_UP);
}

void CTradeRoute::SetTrader(int person) {
    if (TradeRouteRecord* r = Writable()) r->trader = static_cast<uint16_t>(person);
}

int CTradeRoute::GetTraderFaction() const {
    int trader = GetTrader();
    return trader < FIRST_GENERIC_OPPONENT && bIsPersonId(trader) ? GetPerson(trader).GetFactionId() : FACTION_NONE;
}

std::string CTradeRoute::GetTraderHouseName() const {
    int faction = GetTraderFaction();
    if (GetTrader() >= FIRST_GENERIC_OPPONENT || !bIsValidFactionId(faction)) return Big5("無");
    return GetFactionById(faction).GetNameText();
}

void CTradeRoute::SetTollFaction(int faction) {
    if (TradeRouteRecord* r = Writable()) r->tollFaction = static_cast<uint8_t>(faction);
}

void CTradeRoute::SetCost(int cost) {
    if (TradeRouteRecord* r = Writable()) r->cost = static_cast<uint16_t>(std::clamp(cost, 0, 65535));
}

void CTradeRoute::SetCountdown(int months) {
    if (TradeRouteRecord* r = Writable())
        r->countdown = static_cast<uint8_t>(std::clamp(months, 0, TRADE_ROUTE_COUNTDOWN_MAX));
}

void CTradeRoute::Clear() {
    if (TradeRouteRecord* r = Writable()) *r = kNoRoute;
}

void CTradeRoute::Open(int trader, int tollFaction, int townA, int townB, int state) {
    Clear();
    TradeRouteRecord* r = Writable();
    if (!r) return;
    r->trader = static_cast<uint16_t>(trader);
    r->tollFaction = static_cast<uint8_t>(tollFaction);
    r->townA = static_cast<uint16_t>(townA);
    r->townB = static_cast<uint16_t>(townB);
    SetState(state);
    ComputeCost(0);
}

void CTradeRoute::ComputeCost(int keep) {
    TradeRouteRecord* r = Writable();
    if (!r) return;
    int a = GetTownA(), b = GetTownB();
    uint32_t days;
    int sea;
    if (!IsForeignTown(a) && !IsForeignTown(b)) {
        CRouteSearchBase search(FACTION_NONE, 0);
        search.ResetNodes();
        if (bIsValidPlaceId(a)) search.SetNodeCost(a, 0);
        uint32_t cost = bIsValidPlaceId(b) ? search.nGetNodeCost(b) : ROUTE_COST_UNREACHED;
        days = (cost + 23) / 24;
        sea = bIsValidPlaceId(b) ? search.UsesSeaLaneTo(b) : 0;
    } else {
        sea = 1;
        days = static_cast<uint32_t>(ForeignVoyageDays(IsForeignTown(a) ? a : b));
    }
    if (!keep) SetBits16(r->flags, sea ? 1 : 0, TRADE_ROUTE_SEA);
    r->cost = static_cast<uint16_t>(nGetTradeRouteCost(days, GetTollFaction()));
}

int GetTradeSellingFactor(int from, int to) {
    int d = IsForeignTown(from) || IsForeignTown(to) ? 7 : std::abs(from - to) / 11;
    return 90 + 4 * d;
}

int nGetTradeRouteCost(uint32_t days, int tollFaction) {
    uint64_t cost = static_cast<uint64_t>(days) * (bIsValidFactionId(tollFaction) ? 50u : 30u);
    // Towns the roads cannot join cost the most a route can, not a wrapped
    // remainder of it.
    return static_cast<int>(std::min<uint64_t>(cost, 65535));
}

int CTradeRoute::HasTradeRule() const {
    CTown& a = GetTownById(GetTownA());
    CTown& b = GetTownById(GetTownB());
    for (int i = 0; i < 10; ++i) {
        int x = a.GetSoldGoods(i);
        if (x >= GOODS_COUNT) continue;
        for (int j = 0; j < 10; ++j) {
            int y = b.GetSoldGoods(j);
            if (y < GOODS_COUNT && GetTradeRuleResult(x, y) < GOODS_COUNT) return 1;
        }
    }
    return 0;
}

int CTradeRoute::ComputeProfit(bool apply) const {
    int lo, hi;
    GetEnds(lo, hi);
    int trader = GetTrader();
    int house = bIsPersonId(trader) ? GetPerson(trader).GetMerchantHouseIndex() : MERCHANT_HOUSE_NONE;
    // The protagonist trading under the guilds' privilege pays no guild tax.
    bool untaxed = trader == GetProtagonistId() && GetProtagonistTable().IsFlag54Set(GUILD_TAX_PRIVILEGE);
    return TradeValue(lo, hi, house, untaxed, apply) + TradeValue(hi, lo, house, untaxed, apply) - GetCost();
}

int CTradeRoute::GetProfit() const {
    if (!LinksTwoTowns()) return 0;
    // The draws of a trial computation must not move the world's generator.
    uint32_t seed = GetRandomSeed();
    int profit = ComputeProfit(false);
    SetRandomSeed(seed);
    return profit;
}

int CTradeRoute::TradeMonth() { return LinksTwoTowns() ? ComputeProfit(true) : 0; }

void CTradeRoute::MonthlyUpdate() {
    TradeRouteRecord* r = Writable();
    if (!r || !LinksTwoTowns()) return;
    int lo, hi;
    GetEnds(lo, hi);
    int trader = GetTrader();
    int house = bIsPersonId(trader) ? GetPerson(trader).GetMerchantHouseIndex() : MERCHANT_HOUSE_NONE;
    // The branches that share the month: the one of the trader's home region
    // and those of the two ends' regions (the other end's for a foreign one).
    int homeBranch =
        ActiveBranchInRegionOf(house, bIsPersonId(trader) ? GetPerson(trader).GetHomePlaceId() : PLACE_NONE);
    int lowBranch = ActiveBranchInRegionOf(house, IsForeignTown(lo) ? hi : lo);
    int highBranch = ActiveBranchInRegionOf(house, IsForeignTown(hi) ? lo : hi);
    int toll = GetTollFaction();
    CPlace* tollPlace = nullptr;
    if (bIsValidFactionId(toll)) {
        int home = GetFactionById(toll).GetHomePlaceId();
        if (bIsValidPlaceId(home)) tollPlace = &GetPlaceById(home);
    }
    if (r->countdown == 0) {
        if (!IsHeldUp()) {
            int p = std::clamp(TradeMonth(), -TRADE_ROUTE_RESULT_LIMIT, TRADE_ROUTE_RESULT_LIMIT);
            r->result = p;
            AddToBranch(house, lowBranch, p <= 0 ? -(-p / 2) : p / 2);
            AddToBranch(house, highBranch, p <= 0 ? -(-p / 2) : p / 2);
            if (tollPlace) tollPlace->AddWarFunds(GetCost());
            int houseFaction = HouseFaction(house);
            if (bIsValidFactionId(toll) && bIsValidFactionId(houseFaction) &&
                GetFactionById(houseFaction).GetFriendshipLevel(toll) == 3)
                GetFactionById(houseFaction).AddFriendship(toll, 1);
        } else {
            AddToBranch(house, homeBranch, -GetCost());
            if (tollPlace) tollPlace->AddWarFunds(GetCost());
            r->result = -GetCost();
        }
    } else {
        r->result = 0;
    }
    RunRuleProduction(lo, hi);
    RunRuleProduction(hi, lo);
    SetHeldUp(0);
    if (r->countdown > 0) --r->countdown;
}

void RunRuleProduction(int x, int y) {
    CTown& town = GetTownById(x);
    CTown& partner = GetTownById(y);
    for (int i = 0; i < TRADE_RULE_COUNT; ++i) {
        const TradeRuleRecord& rule = GetTradeRule(i);
        int first = static_cast<int>(rule.first), second = static_cast<int>(rule.second);
        int g = GetLocalTradeGoods(static_cast<int>(rule.result), x);
        if (!town.SellsGoods(g) || town.GetGoodsSupply(g) >= 250) continue;
        bool here = town.SellsGoods(first) && partner.SellsGoods(second);
        bool there = partner.SellsGoods(first) && town.SellsGoods(second);
        if (!here && !there) continue;
        auto share = [&](int goods) {
            int v = 2 * town.GetGoodsSupply(goods) / 3;
            return HasGoodsGroup(goods, GOODS_GROUP_PROCESSED) ? v / 2 : v;
        };
        int ax = share(first), ay = share(second);
        if (ax <= 0 || ay <= 0) continue;
        int m = std::min(ax, ay);
        CTown& sellsFirst = here ? town : partner;
        CTown& sellsSecond = here ? partner : town;
        sellsFirst.SubGoodsSupply(first, m);
        sellsSecond.SubGoodsSupply(second, m);
        town.AddGoodsSupply(g, m);
    }
}

// ------------------------------------------------------- CTradeRouteTable

CTradeRouteTable::CTradeRouteTable() { Wire(); }

void CTradeRouteTable::Wire() {
    for (int i = 0; i < TRADE_ROUTE_COUNT; ++i) m_routes[i].Wire(&m_rows[i], false);
    m_fallback.Wire(&m_rows[0], true);
}

int CTradeRouteTable::InitFromScenario(CScenarioFile* file) {
    return bReadScenarioChunk(file, m_rows, sizeof m_rows, 22);
}

void CTradeRouteTable::DailyUpdate() {
    const WorldHeaderRecord& h = GetWorld().CWorldHeader::Record();
    if (h.day != 0 || h.quarter != 0) return;
    for (CTradeRoute& route : m_routes) route.MonthlyUpdate();
}

CTradeRoute& CTradeRouteTable::GetRoute(int i) { return bIsValidTradeRouteId(i) ? m_routes[i] : m_fallback; }

int CTradeRouteTable::nGetRouteIndex(const CTradeRoute* route) const {
    if (route == &m_fallback) return 0;
    for (int i = 0; i < TRADE_ROUTE_COUNT; ++i)
        if (route == &m_routes[i]) return i;
    return TRADE_ROUTE_NONE;
}

int CTradeRouteTable::FindFreeRoute() const {
    for (int i = TRADE_ROUTE_COUNT - 1; i >= 0; --i)
        if (!m_routes[i].LinksTwoTowns()) return i;
    return TRADE_ROUTE_NONE;
}

int CTradeRouteTable::CountTradeRoutesOfHouse(int house) const {
    int n = 0;
    for (const CTradeRoute& r : m_routes) {
        int trader = r.GetTrader();
        if (r.LinksTwoTowns() && bIsPersonId(trader) && GetPerson(trader).GetMerchantHouseIndex() == house) ++n;
    }
    return n;
}

int CTradeRouteTable::nCountRoutesOfTrader(int person) const {
    int n = 0;
    for (const CTradeRoute& r : m_routes)
        if (r.GetTrader() == person) ++n;
    return n;
}

void CTradeRouteTable::ClearRoutesOfTrader(int person) {
    for (CTradeRoute& r : m_routes)
        if (r.GetTrader() == person) r.Clear();
}

void CTradeRouteTable::ClearHouseRoutesAt(int town, int house) {
    for (CTradeRoute& r : m_routes) {
        int trader = r.GetTrader();
        if (!r.LinksTwoTowns() || (r.GetTownA() != town && r.GetTownB() != town)) continue;
        if (trader < FIRST_TOWNSPERSON && GetPerson(trader).GetMerchantHouseIndex() == house) r.Clear();
    }
}

int CTradeRouteTable::IsHouseAtRouteLimit(int house) const {
    int n = CountTradeRoutesOfHouse(house);
    int limit = nCountHouseBranches(house) + 4;
    int protagonist = GetProtagonistId();
    if (bIsPersonId(protagonist) && GetPerson(protagonist).GetClass() == 13 &&
        GetPerson(protagonist).GetMerchantHouseIndex() == house)
        return limit > 18 ? (n > 18 ? 1 : 0) : (n >= limit ? 1 : 0);
    return n >= std::min(limit, 10) ? 1 : 0;
}

int CTradeRouteTable::GetRouteTraderBetween(int a, int b) const {
    for (const CTradeRoute& r : m_routes)
        if (r.LinksTwoTowns() && ((r.GetTownA() == a && r.GetTownB() == b) || (r.GetTownA() == b && r.GetTownB() == a)))
            return r.GetTrader();
    return PERSON_NONE;
}
