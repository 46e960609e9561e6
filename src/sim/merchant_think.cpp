// The spine of a merchant house's two-monthly decision: grand policy,
// strategy and its reviews, the pooling of the funds of the branches the
// head runs himself, the course and its action.
#include "engine/base.h"
#include "sim/merchant_common.h"
#include "sim/merchant_houses.h"
#include "sim/posts.h"
#include "world/careers.h"
#include "world/queries.h"
#include "world/trade_routes.h"

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace merchant;

namespace {

constexpr int STABLE_MAIN_FUNDS = 150000;
constexpr int STABLE_BRANCH_MEAN = 48000;
constexpr int STRATEGY_TARGET_NONE = 65535;
constexpr uint32_t ROUTES_AT_LOSS = 1u << 30;

int HoldsSeat(int house, int region) { return Guild(region) == house ? 1 : 0; }

int HasLosingRoute(int house, int region) {
    return QueryTradeRoutes(nullptr, ROUTES_AT_LOSS, nullptr, house, PERSON_NONE, FACTION_NONE, region, PLACE_NONE) > 0
               ? 1
               : 0;
}

// Spreads `amount` evenly over the pooled branches other than the main one,
// each up to `cap`; what could not be placed is returned.
int64_t SpreadOver(std::vector<int64_t>& shares, int64_t amount, int64_t cap) {
    while (amount > 0) {
        int64_t open = 0;
        for (size_t k = 1; k < shares.size(); ++k) open += shares[k] < cap ? 1 : 0;
        if (open == 0) break;
        const int64_t portion = std::max<int64_t>(amount / open, 1);
        for (size_t k = 1; k < shares.size() && amount > 0; ++k) {
            const int64_t put = std::min({portion, cap - shares[k], amount});
            if (put <= 0) continue;
            shares[k] += put;
            amount -= put;
        }
    }
    return amount;
}

// The pooled shares of one store: half to the main branch (first entry),
// the rest evenly over the others with the remainder to the main branch.
// Deliberately, what would pass the main branch's cap goes to the others
// within theirs, and when it fits nowhere the store is left as it was
// (false): a plain cap would throw the house's money and arms away.
bool PoolShares(int64_t sum, size_t count, int64_t mainShare, int64_t cap, std::vector<int64_t>& shares) {
    shares.assign(count, 0);
    int64_t each = (sum - mainShare) / static_cast<int64_t>(count - 1);
    for (size_t k = 1; k < count; ++k) shares[k] = each;
    shares[0] = sum - each * static_cast<int64_t>(count - 1);
    if (shares[0] > cap) {
        int64_t excess = shares[0] - cap;
        shares[0] = cap;
        if (SpreadOver(shares, excess, cap) > 0) return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------- entry

void CMerchantHouse::DecidePeriodically() {
    const int H = GetId();
    const int pf = GetProtagonistFactionId();
    const int me = GetProtagonistId();
    const bool member = pf == H;
    bool mayAct = GetCalcType() == 0 || GetRelationWithProtagonist() != 0;
    const bool outward = !member || !bIsPersonId(me) || GetPerson(me).GetHomePlaceId() != GetMainBranchPlace();

    if (member) {
        SetGrandPolicy(2);
    } else {
        if (IsLordForce(pf) && bIsPersonId(me) && GetPerson(me).GetClass() >= 6 &&
            GetRelationStatus(pf) == RELATION_SERVES) {
            SetGrandPolicy(1);
        } else if (GetGrandPolicy() > 1) {
            SetGrandPolicy(0);
            SetGrandPolicyTarget(RegionOfTown(GetMainBranchPlace()));
        }
        if (!mayAct) return;
    }
    if (outward) PromoteHouseMembers(H);
    UpdateStrategy();
    PoolDirectBranchFunds();
    if (!outward) return;
    if (!member) TakeWorksCommission();
    ChooseCourse();
    switch (GetPolicy()) {
    case 0: ContestGuildSeat(); break;
    case 1: StrengthenSales(); break;
    case 2: CheckOtherHouses(); break;
    default: SupportLords(); break;
    }
}

// ------------------------------------------------------------- strategy

void CMerchantHouse::UpdateStrategy() {
    int head = GetHeadId();
    if (bIsPersonId(head)) {
        CPerson& h = GetPerson(head);
        int status = h.GetJobStatus();
        int client = h.GetJobClientFaction();
        if ((status == 1 || status == 2) && IsLordForce(client)) {
            SetStrategy(3);
            SetStrategyTarget(client);
        }
    }
    switch (GetStrategy()) {
    case 0: ReviewStableStrategy(); break;
    case 1: ReviewDominateStrategy(); break;
    case 2: ReviewOpenAreaStrategy(); break;
    case 3: ReviewSupportStrategy(); break;
    default: break;
    }
}

void CMerchantHouse::ReviewStableStrategy() {
    const int H = GetId();
    const int main = GetMainBranch();
    if (GetBranchFunds(main) < STABLE_MAIN_FUNDS) return;
    int64_t sum = 0;
    int others = 0;
    for (int i = 0; i < BRANCH_COUNT; ++i)
        if (i != main && HasBranch(i)) {
            sum += GetBranchFunds(i);
            ++others;
        }
    if (others > 0 && sum / others < STABLE_BRANCH_MEAN) return;
    if (QueryTradeRoutes(nullptr, ROUTES_AT_LOSS, nullptr, H, PERSON_NONE, FACTION_NONE, REGION_NONE, PLACE_NONE) > 0)
        return;
    for (int r = 0; r < REGION_COUNT; ++r) {
        if (!HoldsSeat(H, r)) continue;
        int ruler = Ruler(r);
        if (IsLordForce(ruler) && (GetRelationStatus(ruler) != RELATION_SERVES || GetFriendshipLevel(ruler) < 5))
            return;
    }
    int gp = GetGrandPolicy();
    int g = GetGrandPolicyTarget();
    if (gp == 0 && bIsValidRegionIndex(g)) {
        if (!HoldsSeat(H, g)) {
            SetStrategy(1);
            SetStrategyTarget(g);
        }
        return;
    }
    int r = RegionOfTown(GetMainBranchPlace());
    if (!HoldsSeat(H, r)) {
        SetStrategy(1);
        SetStrategyTarget(r);
        return;
    }
    if ((gp == 1 && nCountCommerceZones() > 1) || gp == 0 || gp == 3) return;
    int open = ChooseRegionToOpen(H);
    if (open >= 0 && open < COMMERCE_REGION_COUNT) {
        SetStrategy(2);
        SetStrategyTarget(open);
    }
}

void CMerchantHouse::ReviewDominateStrategy() {
    const int H = GetId();
    if (GetGrandPolicy() == 0) {
        int g = GetGrandPolicyTarget();
        if (bIsValidRegionIndex(g) && HoldsSeat(H, g)) {
            SetStrategy(0);
            SetStrategyTarget(STRATEGY_TARGET_NONE);
        }
        int ruler = bIsValidRegionIndex(g) ? Ruler(g) : FACTION_NONE;
        if (IsLordForce(ruler)) {
            SetStrategy(3);
            SetStrategyTarget(ruler);
            return;
        }
    }
    // A target naming no region reads region 0's seat, as the region table
    // answers for any index outside its range.
    if (GetRegionTable().GetRegion(GetStrategyTarget()).GetGuildFactionId() != H) return;
    int open = ChooseRegionToOpen(H);
    if (open >= 0 && open < COMMERCE_REGION_COUNT) {
        SetStrategy(2);
        SetStrategyTarget(open);
    }
}

void CMerchantHouse::ReviewOpenAreaStrategy() {
    const int H = GetId();
    int t = GetStrategyTarget();
    if (t < 0 || t >= COMMERCE_REGION_COUNT) {
        SetStrategy(1);
        return;
    }
    if (!HasBranchInRegion(t)) return;
    int ruler = Ruler(t);
    if (IsLordForce(ruler) && !Trades(ruler, nGetIndex())) return;
    if (HasLosingRoute(H, t)) return;
    SetStrategy(1);
    SetStrategyTarget(t);
}

void CMerchantHouse::ReviewSupportStrategy() {
    int F = GetStrategyTarget();
    if (!IsLordForce(F)) {
        SetStrategy(0);
        SetStrategyTarget(STRATEGY_TARGET_NONE);
        return;
    }
    int self = nGetIndex();
    if (!Trades(F, self)) return;
    if (GetFriendshipLevel(F) >= 5 && GetForceByIndex(F).GetHouseStanding(self) >= 5 + Rand(4)) {
        SetStrategy(0);
        SetStrategyTarget(STRATEGY_TARGET_NONE);
    }
}

int ChooseRegionToOpen(int house) {
    CMerchantHouse& h = HouseOf(house);
    int list[BRANCH_COUNT];
    int n = 0;
    for (int i = 0; i < BRANCH_COUNT; ++i) {
        int town = h.GetBranchPlace(i);
        if (!bIsTownId(town)) continue;
        int r = RegionOfTown(town);
        if (Guild(r) != house) list[n++] = r;
    }
    if (n > 0) return list[Rand(static_cast<uint16_t>(n))];
    int open[COMMERCE_REGION_COUNT];
    for (int r = 0; r < COMMERCE_REGION_COUNT; ++r)
        if (Guild(r) != house) open[n++] = r;
    return n > 0 ? open[Rand(static_cast<uint16_t>(n))] : REGION_CHOICE_NONE;
}

// --------------------------------------------------------------- course

void CMerchantHouse::ChooseCourse() {
    const int self = nGetIndex();
    int candidates[COMMERCE_REGION_COUNT];
    int n = 0;
    for (int r = 0; r < COMMERCE_REGION_COUNT; ++r)
        if (!bIsMerchantHouseFactionId(Guild(r)) && Trades(Ruler(r), self)) candidates[n++] = r;
    if (n > 0) {
        SetPolicy(0);
        SetPolicyTarget(candidates[Rand(static_cast<uint16_t>(n))]);
        return;
    }
    int roll = Rand(100);
    switch (GetStrategy()) {
    case 0: SetPolicy(roll < 50 ? 1 : 2); break;
    case 1: {
        int t = GetStrategyTarget();
        int ruler = bIsValidRegionIndex(t) ? Ruler(t) : FACTION_NONE;
        if (Trades(ruler, self) && GetForceByIndex(ruler).GetPurveyor() == self) {
            SetPolicy(0);
            SetPolicyTarget(t);
        } else {
            SetPolicy(3);
        }
        break;
    }
    case 2: SetPolicy(roll < 30 ? 3 : roll < 60 ? 1 : 2); break;
    case 3: SetPolicy(3); break;
    default: break;
    }
}

// ---------------------------------------------------------------- funds

void CMerchantHouse::PoolDirectBranchFunds() {
    const int head = GetHeadId();
    const int main = GetMainBranch();
    std::vector<int> pooled;
    int64_t funds = 0, arms = 0;
    // The main branch comes first when it is pooled: the shares below put
    // half on the first entry.
    for (int i = 0; i < BRANCH_COUNT; ++i) {
        if (!HasBranch(i)) continue;
        int m = GetBranchManager(i);
        if (m != head && m != BRANCH_KEEPER) continue;
        if (i == main) pooled.insert(pooled.begin(), i);
        else pooled.push_back(i);
        funds += GetBranchFunds(i);
        arms += GetBranchAmount2(i);
    }
    if (pooled.size() < 2) return;
    if (pooled[0] != main) {
        // The head runs no main branch of his own here: it joins the pool
        // as the branch that takes half.
        funds += GetBranchFunds(main);
        arms += GetBranchAmount2(main);
        pooled.insert(pooled.begin(), main);
    }
    std::vector<int64_t> fundShares, armShares;
    if (PoolShares(funds, pooled.size(), funds / 2, BRANCH_FUNDS_MAX, fundShares))
        for (size_t k = 0; k < pooled.size(); ++k) SetBranchFunds(pooled[k], static_cast<int>(fundShares[k]));
    // The arms all go to the main branch; what passes its cap is spread over
    // the others rather than lost.
    if (PoolShares(arms, pooled.size(), arms, BRANCH_GUNS_MAX, armShares))
        for (size_t k = 0; k < pooled.size(); ++k) SetBranchAmount2(pooled[k], static_cast<int>(armShares[k]));
}

void PromoteHouseMembers(int house) {
    static uint32_t members[PERSON_BOUND];
    int n = nListFactionMembers(house, members);
    for (int k = 0; k < n; ++k) {
        int p = static_cast<int>(members[k]);
        if (!bIsPersonId(p)) continue;
        if (GetPerson(p).GetClass() < 11 && bIsPromotionDue(p)) PromotePerson(p);
    }
}
