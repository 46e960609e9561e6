// A merchant house's own business: its sales channels (routes, investment in
// towns, sales campaigns, new products), its check on the other houses
// (gifts, new branches, new officers), and the branches of the protagonist's
// house worked without him.
#include "engine/base.h"
#include "sim/library.h"
#include "sim/merchant_common.h"
#include "sim/merchant_houses.h"
#include "world/goods.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/trade_routes.h"
#include "world/world_notices.h"

#include <algorithm>

using namespace merchant;

namespace {

constexpr uint32_t MEMBER_MASK = 1u | (0xFu << 12) | (1u << 30);
// A town qualifies for investment only while it is below both limits.
constexpr int INVEST_TOWN_SCALE = 26, INVEST_TOWN_CAP = 10000;
constexpr int SMITHY = 12;
// The main branch must hold 150000 and pays 100000, so it keeps at least 50000. Only 10000 of the
// price becomes the new branch's funds.
constexpr int NEW_BRANCH_NEEDS = 150000, NEW_BRANCH_COST = 100000, NEW_BRANCH_FUNDS = 10000;
constexpr int BRANCH_LIMIT = 10;
constexpr int TRADE_STAKE = 20000;

// Calls f, in table order, for each route that joins two towns and is worked by this manager for
// this house. Both the trader and his faction must match.
template <class F>
void ForEachRouteOf(int house, int manager, F f) {
    CTradeRouteTable& routes = GetTradeRouteTable();
    for (int k = 0; k < TRADE_ROUTE_COUNT; ++k) {
        CTradeRoute& route = routes.GetRoute(k);
        if (route.LinksTwoTowns() && route.GetTrader() == manager && route.GetTraderFaction() == house) f(route);
    }
}

}  // namespace

void CMerchantHouse::StrengthenSales() {
    const int H = GetId();
    // Routes are settled first, so the later steps walk the updated table. The steps also share
    // the main branch's funds: money spent by InvestOrAdvertise can leave CreateProduct short of
    // its own minimum.
    CloseWeakTradeRoute(H, GetHeadId());
    TryOpenTradeRoute(H, GetHeadId());
    InvestOrAdvertise();
    CreateProduct(GetMainBranch());
}

void CMerchantHouse::CheckOtherHouses() {
    const int H = GetId();
    GiveGiftToLord(H);
    OpenNewBranch(H);
    RecruitFreeOfficer(H);
}

void CMerchantHouse::InvestOrAdvertise() {
    const int main = GetMainBranch();
    // This floor covers either outcome, since an investment takes at most 10000 and a campaign
    // 3000.
    if (GetBranchFunds(main) < 10000) return;
    static uint32_t members[PERSON_BOUND];
    const int n = QueryPersons(members, MEMBER_MASK, nullptr, GetId(), GetMainBranchPlace());
    // Without a matching member at the main branch the head does the work himself.
    const int agent = n > 0 ? static_cast<int>(members[Rand(static_cast<uint16_t>(n))]) : GetHeadId();
    if (!bIsPersonId(agent)) return;
    // Whether ability 3 is even or odd decides, so the same agent makes the same choice until that
    // ability changes.
    if (Person(agent).nGetAbility(3) % 2 == 0) InvestInTown(GetId(), main, agent);
    else AdvertiseBranch(main, agent);
}

int FindTownToInvestIn(int house, int manager) {
    int chosen = PLACE_NONE;
    ForEachRouteOf(house, manager, [&](CTradeRoute& route) {
        int a = 0, b = 0;
        route.GetEnds(a, b);
        for (int t : {a, b}) {
            CTown& town = GetTownById(t);
            if (town.GetScale() >= INVEST_TOWN_SCALE || town.GetInvestment() >= INVEST_TOWN_CAP) continue;
            // The first fitting town is taken, and each later one replaces it on an even draw.
            // This favours later entries: three towns end up with chances of 1/4, 1/4 and 1/2. A
            // town at the end of several routes is drawn once for each.
            if (chosen == PLACE_NONE || Rand(2) == 1) chosen = t;
        }
    });
    return chosen;
}

// The branch's balance is not checked here; InvestOrAdvertise and ManageProtagonistBranch make
// sure of 10000 and 20000 first. When no town fits, nothing is spent.
void InvestInTown(int house, int branch, int p) {
    CMerchantHouse& h = HouseOf(house);
    const int t = FindTownToInvestIn(house, h.GetBranchManager(branch));
    if (!bIsTownId(t)) return;
    // A persuasion power of 1500 invests 7000 and earns a reward of 35. From 3000 on, the cap of
    // 10000 holds and the reward is 50.
    const int amount = std::min(4000 + 2 * nGetPersuasionPower(p), 10000);
    h.SubBranchFunds(branch, amount);
    GetTownById(t).nAddInvestment(amount);
    Reward(p, amount / 200);
}

void CMerchantHouse::AdvertiseBranch(int b, int p) {
    const bool fromMain = b == GetMainBranch();
    int chosen = BRANCH_NONE;
    for (int s = 0; s < BRANCH_COUNT; ++s) {
        if (!HasBranch(s) || GetBranchByte(s) != 0) continue;
        // A branch can advertise itself; the main branch can also do it for branches still run by
        // BRANCH_KEEPER. Those OpenNewBranch founds start out that way.
        if (s != b && !(fromMain && GetBranchManager(s) == BRANCH_KEEPER)) continue;
        if (chosen == BRANCH_NONE || Rand(2) == 1) chosen = s;
    }
    if (chosen == BRANCH_NONE) return;
    SubBranchFunds(b, 3000);
    // Power 630 gives 6 months and a reward of 60; 1200 or more gives the full 12. The stored
    // value keeps the branch out of further campaigns until it is back at 0.
    const int months = std::min(nGetPersuasionPower(p) / 100, 12);
    SetBranchByte(chosen, months);
    Reward(p, 10 * months);
}

void CMerchantHouse::CreateProduct(int i) {
    if (GetBranchFunds(i) < 20000) return;
    const int m = GetBranchManager(i);
    if (!bIsAnyPersonId(m)) return;
    CPerson& manager = Person(m);
    // Spirit 3 and trait 1 give (3 + 2 - 1) * 6 = 24. The lower bound of 0 matters because a
    // negative number would turn into a huge one in the unsigned cast.
    if (!Chance(static_cast<uint32_t>(std::max((manager.GetSpirit() + 2 - manager.GetTrait16()) * 6, 0)))) return;
    static RouteGoodsEntry entries[TRADE_RULE_COUNT];
    RouteGoodsEntry chosen{};
    bool found = false;
    CProtagonist& state = GetProtagonistTable();
    ForEachRouteOf(GetId(), m, [&](CTradeRoute& route) {
        int a = route.GetTownA(), b = route.GetTownB();
        // Both towns must sell fewer than 8 goods, or the whole route is passed over.
        if (GetTownById(a).nCountSoldGoods() >= 8 || GetTownById(b).nCountSoldGoods() >= 8) return;
        const int n = ListTradeRouteGoods(entries, a, b);
        for (int k = 0; k < n; ++k) {
            // Only products whose goods the protagonist's records mark as seen can be chosen,
            // whichever house is working.
            if (!state.IsGoodsSeen(static_cast<int>(entries[k].result))) continue;
            // The entry is copied, because the shared buffer is overwritten when the next route is
            // listed.
            if (!found || Rand(2) == 1) chosen = entries[k];
            found = true;
        }
    });
    if (!found) return;
    const int a = static_cast<int>(chosen.townA), b = static_cast<int>(chosen.townB);
    const int x = static_cast<int>(chosen.goodsA), y = static_cast<int>(chosen.goodsB);
    const int z = static_cast<int>(chosen.result);
    SubBranchFunds(i, 10000);
    // The message arguments must be in place before the notices are issued. The protagonist's own
    // house also names the branch and its manager, other houses only themselves.
    PlaceArg(a, 0);
    PlaceArg(b, 1);
    g_MessageText.SetGoodsArg(static_cast<uint32_t>(x), 0);
    g_MessageText.SetGoodsArg(static_cast<uint32_t>(y), 1);
    g_MessageText.SetGoodsArg(static_cast<uint32_t>(z), 2);
    if (GetHeadId() == GetProtagonistId()) {
        PlaceArg(GetBranchPlace(i), 2);
        PersonArg(m, 2);
        WorldNotice(10317);
    } else {
        Affiliation(GetId(), 0);
        WorldNotice(10314);
    }
    WorldText(10315);
    SellNewProduct(chosen, z, z);
}

int nCountHousesWithBranchAt(int town) {
    int n = 0;
    for (int h = 0; h < MERCHANT_HOUSE_COUNT; ++h) n += GetMerchantHouseTable().GetHouse(h).HasBranchAt(town);
    return n;
}

int nSumSoldGoodsPrices(int town) {
    CTown& t = GetTownById(town);
    int sum = 0;
    for (int s = 0; s < 10; ++s) {
        // Slots holding an id outside 0 to 99 add nothing, and neither do staple goods.
        int g = t.GetSoldGoods(s);
        if (g >= 0 && g < 100 && !HasGoodsGroup(g, GOODS_GROUP_STAPLE)) sum += t.nGetGoodsBasePrice(g);
    }
    return sum;
}

int nGetRegionMeanTownScale(int region) {
    int sum = 0, n = 0;
    for (int t = FIRST_TOWN; t < FIRST_MOUNTAIN_FORT; ++t)
        if (GetTownById(t).GetRegion() == region) {
            sum += GetTownById(t).GetScale();
            ++n;
        }
    // A region without towns has mean 0, which also avoids the division by zero.
    return n > 0 ? sum / n : 0;
}

int OpenNewBranch(int H) {
    CMerchantHouse& house = HouseOf(H);
    const int main = house.GetMainBranch();
    const int branches = house.nCountBranches();
    if (house.GetBranchFunds(main) < NEW_BRANCH_NEEDS || branches >= BRANCH_LIMIT) return BRANCH_NONE;
    const int s = bIsPersonId(house.GetHeadId()) ? Person(house.GetHeadId()).GetSpirit() : 0;
    const int r = GetTradeRouteTable().CountTradeRoutesOfHouse(house.nGetIndex());
    const int L = std::min(branches + 5, BRANCH_LIMIT);
    // With 3 branches L is 8, so a head of spirit 2 still expands at 10 routes but not at 11. His
    // chance is then (10 + 10) * 2 = 40.
    if (r - L > s || !Chance(static_cast<uint32_t>((5 * s + 10) * 2))) return BRANCH_NONE;
    const int self = house.nGetIndex();
    int region = REGION_NONE, best = 0;
    for (int g = 0; g < COMMERCE_REGION_COUNT; ++g) {
        if (house.HasBranchInRegion(g)) continue;
        const int ruler = Ruler(g);
        int score =
            1000 - QueryTradeRoutes(nullptr, 0, nullptr, FACTION_NONE, PERSON_NONE, FACTION_NONE, g, PLACE_NONE);
        // The bonuses outweigh the route count: a ruler the house already trades with comes first,
        // then a lord's force with fewer than 3 merchants, and only then the region with fewer
        // routes.
        if (Trades(ruler, self)) score += 10000;
        if (IsLordForce(ruler) && GetForceByIndex(ruler).nCountMerchantSlots() < 3) score += 5000;
        if (region == REGION_NONE || score > best || (score == best && Rand(2) == 1)) {
            region = g;
            best = score;
        }
    }
    if (region == REGION_NONE) return BRANCH_NONE;
    static uint32_t towns[FIRST_MOUNTAIN_FORT];
    const int n = QueryTowns(towns, 0, nullptr, FACTION_NONE, COUNTRY_NONE, PROVINCE_ANY, region);
    int town = PLACE_NONE;
    best = 0;
    for (int k = 0; k < n; ++k) {
        const int t = static_cast<int>(towns[k]);
        // Fewer rival houses usually decide: an empty town scores 300000, while one with a single
        // house and goods worth 900 scores 299900. Only a price gap above 1000 outweighs one
        // house.
        int score = (300 - nCountHousesWithBranchAt(t)) * 1000 + nSumSoldGoodsPrices(t);
        if (GetTownById(t).HasFacility(SMITHY)) score += 200;
        if (town == PLACE_NONE || score > best || (score == best && Rand(2) == 1)) {
            town = t;
            best = score;
        }
    }
    const int k = house.nFindFreeBranch();
    // Town and free slot are both confirmed before any money moves, so a failed attempt costs
    // nothing.
    if (!bIsTownId(town) || k >= BRANCH_COUNT) return BRANCH_NONE;
    house.SubBranchFunds(main, NEW_BRANCH_COST);
    house.SetBranchPlace(k, town);
    house.SetBranchFunds(k, NEW_BRANCH_FUNDS);
    house.SetBranchAmount2(k, 0);
    house.SetBranchManager(k, BRANCH_KEEPER);
    house.SetBranchByte(k, 0);
    if (IsProtagonistInMerchantHouse() && !bIsFastForward()) {
        Affiliation(H, 0);
        PlaceArg(town, 0);
        WorldNotice(10316);
    }
    return k;
}

// A roll of 50 with skills 2 and 1 and ability 60 gives 1070 / 1000 = 1, so the stake returns. A
// roll of 10 without skills and with ability 50 gives 960 / 1000 = 0, and it is lost.
int64_t nBranchTradeReturn(int funds, int roll, int skill13, int skill11, int ability3) {
    // The bracket is divided before it multiplies: the stake comes back
    // whole or not at all.
    const int64_t factor = (roll + 900 + 15 * (skill13 + 2 * skill11) + ability3) / 1000;
    return factor * funds;
}

void CMerchantHouse::ManageProtagonistBranch(int i) {
    const int m = GetBranchManager(i);
    if (!bIsPersonId(m) || Person(m).IsAbsent()) return;
    const int H = GetId();
    CloseWeakTradeRoute(H, m);
    TryOpenTradeRoute(H, m);
    // Each step spends from what the one before left. Starting from 50000, an investment of 10000
    // and a new product leave 30000, of which at most 20000 is staked.
    if (GetBranchFunds(i) >= 20000) InvestInTown(H, i, m);
    CreateProduct(i);
    const int f = std::min(GetBranchFunds(i), TRADE_STAKE);
    const int avg = nGetRegionMeanTownScale(RegionOfTown(GetBranchPlace(i)));
    // The added 20 keeps the range above zero even for a mean of 0. Larger towns in the region
    // raise the possible roll and so the odds of getting the stake back.
    const int roll = Rand(static_cast<uint16_t>(avg + 20));
    CPerson& manager = Person(m);
    SubBranchFunds(i, f);
    const int64_t back =
        nBranchTradeReturn(f, roll, manager.GetSkillLevel(13), manager.GetSkillLevel(11), manager.nGetAbility(3));
    // The 64-bit result is capped at BRANCH_FUNDS_MAX before it is narrowed to int.
    AddBranchFunds(i, static_cast<int>(std::min<int64_t>(back, BRANCH_FUNDS_MAX)));
}
