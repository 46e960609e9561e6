// A merchant house's trade-route decisions: its weakest unprofitable route
// is closed, a new one opened between towns chosen by goods and prices, and
// a friendly band's fort near the towns guards it.
#include "engine/base.h"
#include "sim/merchant_common.h"
#include "sim/merchant_houses.h"
#include "world/goods.h"
#include "world/queries.h"
#include "world/trade_routes.h"
#include "world/world_notices.h"

#include <algorithm>
#include <vector>

using namespace merchant;

namespace {

// Closes a house's poorest trade route and opens new ones on behalf of a manager. Opening first
// checks the free slots, the house's limit and the manager, then looks for a pair of towns: a head
// tries to supply a town short of staple goods and falls back on the search by price, which is the
// only one other members use. OpenTradeRoute then claims the slot, links the towns and looks for a
// friendly fort holder as guard. Both searches keep to towns in regions where the house has a
// branch, and leave the caller's towns untouched when they fail.
constexpr int ROUTE_TOWN_FIRST = 180, ROUTE_TOWN_END = 242;
constexpr int ROUTE_LIMIT = 10;

int IsFlagged(int goods) { return HasGoodsGroup(goods, GOODS_GROUP_STAPLE); }

int CanMakeProduct(int a, int b) {
    // The buffer is shared and overwritten by each call; only the number of entries is used.
    static RouteGoodsEntry entries[TRADE_RULE_COUNT];
    return ListTradeRouteGoods(entries, a, b) > 0 ? 1 : 0;
}

// Three branches allow 7 routes; from six branches on the limit stays at 10.
int RouteLimit(CMerchantHouse& h) { return std::min(h.nCountBranches() + 4, ROUTE_LIMIT); }

}  // namespace

// A score of 0 spares the route: it earns 100 or more, is in state 0, or its towns can still make
// a product. Otherwise the poorest scores highest, a result of 40 giving 59961 and one of 90
// giving 59911.
uint32_t nScoreRouteToClose(CTradeRoute& route) {
    const int total = route.GetResult();
    if (total >= 100 || route.GetState() == 0 || CanMakeProduct(route.GetTownA(), route.GetTownB())) return 0;
    return static_cast<uint32_t>(60001 - total);
}

void CloseWeakTradeRoute(int H, int m) {
    if (!bIsPersonId(m)) return;
    QueryTradeRoutes(nullptr, 1u | (1u << 26), nScoreRouteToClose, H, m, FACTION_NONE, REGION_NONE, PLACE_NONE);
    const int best = GetTradeRouteQueryBest();
    if (!bIsValidTradeRouteId(best)) return;
    CTradeRoute& route = GetTradeRouteTable().GetRoute(best);
    // The query judged the route's result; its profit is a separate figure and must be below 100
    // as well.
    if (route.GetProfit() >= 100) return;
    CPerson& manager = Person(m);
    // Skill 2 gives 50 percent. A head's chance ignores skill: 100, or 60 for a route in state 1
    // when his spirit is 0.
    int chance = 20 + 15 * manager.GetSkillLevel(11);
    if (IsTop(m)) chance = route.GetState() == 1 && manager.GetSpirit() == 0 ? 60 : 100;
    if (!Chance(static_cast<uint32_t>(chance))) return;
    // The notice takes its towns from the route, so it has to come before the route is cleared.
    if (route.GetTollFaction() == GetProtagonistFactionId() && bProtagonistHeadsFaction()) {
        PlaceArg(route.GetTownA(), 0);
        PlaceArg(route.GetTownB(), 1);
        Affiliation(H, 0);
        WorldNotice(10341);
    }
    route.Clear();
}

void TryOpenTradeRoute(int H, int m) {
    if (!bIsPersonId(m)) return;
    CTradeRouteTable& routes = GetTradeRouteTable();
    if (!bIsValidTradeRouteId(routes.FindFreeRoute())) return;
    CMerchantHouse& house = HouseOf(H);
    const int r = routes.CountTradeRoutesOfHouse(house.nGetIndex());
    const int L = RouteLimit(house);
    if (r >= L) return;
    const bool top = IsTop(m) != 0;
    // An ordinary member who already runs a route opens no second one.
    if (!top && routes.nCountRoutesOfTrader(m) > 0) return;
    if (top) {
        // A head leaves the last place under the limit unused, so other members can still fill it.
        if (r + 1 >= L) return;
        // With spirit 2, a limit of 7 and 3 routes, the chance is (1 + 4) * 10 = 50 percent.
        if (!Chance(static_cast<uint32_t>(std::min((Person(m).GetSpirit() - 1 + L - r) * 10, 100)))) return;
    }
    int a = PLACE_NONE, b = PLACE_NONE;
    // Routes found for scarce goods open in state 0, which nScoreRouteToClose spares; those found
    // by price open in state 2.
    if (top && FindProductTradeRoute(H, a, b)) OpenTradeRoute(H, m, a, b, 0);
    else if (FindNewTradeRoute(H, a, b)) OpenTradeRoute(H, m, a, b, 2);
}

// Looks through the whole route table, whichever house runs the route, and in both directions.
int bRouteFromTownBringsGoods(int town, int goods) {
    CTradeRouteTable& routes = GetTradeRouteTable();
    for (int k = 0; k < TRADE_ROUTE_COUNT; ++k) {
        CTradeRoute& route = routes.GetRoute(k);
        if (!route.LinksTwoTowns()) continue;
        int other = route.GetTownA() == town   ? route.GetTownB()
                    : route.GetTownB() == town ? route.GetTownA()
                                               : PLACE_NONE;
        if (bIsTownId(other) && GetTownById(other).SellsGoods(goods)) return 1;
    }
    return 0;
}

int nGetCountryMeanControl(int country) {
    static uint32_t castles[CASTLE_COUNT];
    int n = QueryCastles(castles, 0, nullptr, FORCE_NONE, country, PROVINCE_ANY);
    // A country without castles yields 0, which FindProductTradeRoute treats as low control and so
    // accepts.
    if (n <= 0) return 0;
    int64_t sum = 0;
    for (int k = 0; k < n; ++k) sum += GetCastleById(static_cast<int>(castles[k])).GetControl();
    return static_cast<int>(sum / n);
}

// Finds a town where staples are dear and missing, and a second town that sells the most of them.
// The buyer comes back as townA, the seller as townB.
int FindProductTradeRoute(int H, int& townA, int& townB) {
    CMerchantHouse& house = HouseOf(H);
    std::vector<int> goods;
    for (int g = 0; g < GOODS_COUNT; ++g)
        if (IsFlagged(g)) goods.push_back(g);
    struct Buyer {
        int town;
        std::vector<int> wanted;
    };
    std::vector<Buyer> buyers;
    for (int t = ROUTE_TOWN_FIRST; t < ROUTE_TOWN_END; ++t) {
        if (!house.HasBranchInRegionOf(t)) continue;
        CTown& town = GetTownById(t);
        Buyer b{t, {}};
        // -1 means not worked out yet. The mean is fetched once, at the first good that qualifies,
        // so a town above 50 drops out before anything is listed for it.
        int control = -1;
        for (int g : goods) {
            if (town.GetGoodsPricePercent(g) < 150 || town.GetGoodsSupply(g) != 0 || town.SellsGoods(g) ||
                bRouteFromTownBringsGoods(t, g))
                continue;
            if (control < 0) control = nGetCountryMeanControl(town.GetCountryId());
            if (control > 50) break;
            b.wanted.push_back(g);
        }
        if (!b.wanted.empty()) buyers.push_back(std::move(b));
    }
    int chosen = PLACE_NONE, chosenPartner = PLACE_NONE, bestCount = 0;
    for (const Buyer& b : buyers) {
        int partner = PLACE_NONE, partnerCount = 0;
        for (int u = ROUTE_TOWN_FIRST; u < ROUTE_TOWN_END; ++u) {
            if (u == b.town || !house.HasBranchInRegionOf(u)) continue;
            int count = 0;
            for (int g : b.wanted) count += GetTownById(u).SellsGoods(g) ? 1 : 0;
            if (count < 1) continue;
            if (partner == PLACE_NONE || count > partnerCount || (count == partnerCount && Rand(2) == 1)) {
                partner = u;
                partnerCount = count;
                // Judged across all buyers: a pair covering two wanted goods beats one covering a
                // single good, and equal pairs are settled by a coin toss.
                if (chosen == PLACE_NONE || count > bestCount || (count == bestCount && Rand(2) == 1)) {
                    chosen = b.town;
                    bestCount = count;
                }
            }
        }
        // The chosen buyer goes with its last partner, even one set after
        // the buyer won the choice.
        if (chosen == b.town) chosenPartner = partner;
    }
    if (chosen == PLACE_NONE) return 0;
    townA = chosen;
    townB = chosenPartner;
    return 1;
}

int FindNewTradeRoute(int H, int& townA, int& townB) {
    CMerchantHouse& house = HouseOf(H);
    CTradeRouteTable& routes = GetTradeRouteTable();
    // Indexed directly by place id, hence the bound checks below. It marks towns this house's own
    // routes already use, so the new route joins two fresh ones.
    bool taken[ROUTE_TOWN_END] = {};
    for (int k = 0; k < TRADE_ROUTE_COUNT; ++k) {
        CTradeRoute& route = routes.GetRoute(k);
        if (!route.LinksTwoTowns() || route.GetTraderFaction() != H) continue;
        if (route.GetTownA() < ROUTE_TOWN_END) taken[route.GetTownA()] = true;
        if (route.GetTownB() < ROUTE_TOWN_END) taken[route.GetTownB()] = true;
    }
    struct Record {
        int town, sum, goods;
    };
    std::vector<Record> records;
    for (int t = ROUTE_TOWN_FIRST; t < ROUTE_TOWN_END; ++t) {
        if (taken[t] || !house.HasBranchInRegionOf(t)) continue;
        CTown& town = GetTownById(t);
        int sum = 0, best = -1, bestPrice = 0;
        for (int s = 0; s < 10; ++s) {
            int g = town.GetSoldGoods(s);
            if (g < 0 || g >= GOODS_COUNT || IsFlagged(g)) continue;
            int price = town.nGetGoodsBasePrice(g);
            sum += price;
            // The sum of prices ranks the town, while its dearest good alone decides which
            // partners will do.
            if (best < 0 || price > bestPrice || (price == bestPrice && Rand(2) == 1)) {
                best = g;
                bestPrice = price;
            }
        }
        if (best >= 0) records.push_back({t, sum, best});
    }
    // Highest sum first; towns with equal sums stay in id order.
    std::stable_sort(records.begin(), records.end(), [](const Record& x, const Record& y) { return x.sum > y.sum; });
    for (const Record& rec : records) {
        int partner = PLACE_NONE;
        for (int u = ROUTE_TOWN_FIRST; u < ROUTE_TOWN_END; ++u) {
            if (u == rec.town || taken[u] || GetTownById(u).SellsGoods(rec.goods) || !house.HasBranchInRegionOf(u) ||
                routes.IsRouteBetweenTowns(rec.town, u))
                continue;
            // A coin toss for each further town favours later ones: of three that fit, the last is
            // kept half the time and the others a quarter each.
            if (partner == PLACE_NONE || Rand(2) == 1) partner = u;
        }
        // The first town with any partner ends the search, so a poorer town gets its turn only
        // when the richer ones found none.
        if (partner != PLACE_NONE) {
            townA = rec.town;
            townB = partner;
            return 1;
        }
    }
    return 0;
}

int OpenTradeRoute(int H, int trader, int a, int b, int state) {
    CTradeRouteTable& routes = GetTradeRouteTable();
    const int slot = routes.FindFreeRoute();
    if (!bIsValidTradeRouteId(slot)) return TRADE_ROUTE_NONE;
    CTradeRoute& route = routes.GetRoute(slot);
    // The route must be opened before a guard is sought, since ChooseRouteGuard reads the towns
    // from it.
    route.Open(trader, FACTION_NONE, a, b, state);
    const int guard = ChooseRouteGuard(H, slot, route.IsSeaRoute());
    if (bIsValidFactionId(guard)) {
        route.SetTollFaction(guard);
        // Worked out after the toll faction is set; without a guard this step is skipped.
        route.ComputeCost(0);
    }
    return slot;
}

int ChooseRouteGuard(int H, int routeId, int seaForts) {
    CTradeRoute& route = GetTradeRouteTable().GetRoute(routeId);
    const int pa = GetPlaceById(route.GetTownA()).GetProvince();
    const int pb = GetPlaceById(route.GetTownB()).GetProvince();
    const int first = seaForts ? FIRST_SEA_FORT : FIRST_MOUNTAIN_FORT;
    // The forts lie in one run of place ids, mountain forts up to the first sea fort and sea forts
    // to the end of the table.
    const int end = seaForts ? PLACE_COUNT : FIRST_SEA_FORT;
    const int pf = GetProtagonistFactionId();
    const bool skipOwn = bProtagonistHeadsFaction() != 0;
    CFaction& house = GetFactionById(H);
    int guard = FACTION_NONE;
    for (int p = first; p < end; ++p) {
        CPlace& fort = GetPlaceById(p);
        if (!fort.IsHeld() || (fort.GetProvince() != pa && fort.GetProvince() != pb)) continue;
        const int X = fort.GetOwnerFactionId();
        if (!bIsValidFactionId(X) || (X == pf && skipOwn)) continue;
        // Friendship must be 10 or more. Forts are drawn, not factions, so a faction holding
        // several nearby forts gets several tosses.
        if (house.GetFriendship(X) > 9 && (guard == FACTION_NONE || Rand(2) == 1)) guard = X;
    }
    return guard;
}
