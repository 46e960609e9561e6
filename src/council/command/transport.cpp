/*
 * Moves one resource at a time between the protagonist's own places, or between the branches of
 * his merchant house, and supplies the place lists and tests a caller needs first. A transfer
 * takes stock out of the givers into a running total, then hands that total out again, so goods
 * are in neither place between the two steps and the sum must come out whole. Places go through
 * GetPlaceStock and AddPlaceStock, which turn a town into the house's branch in its region;
 * branches go through BranchStock and AddBranchStock. Men carry morale and training along in a
 * TransportPool, which is blended into a receiver before its new men are added.
 */
#include "council/command/transport.h"

#include "engine/big5.h"
#include "persons/interaction_talk.h"
#include "sim/library.h"
#include "ui/message_text.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_data.h"
#include "world/route_search.h"

#include <algorithm>

namespace {

// A travel cost equal to this value counts as no route; Reachable tests for equality, not for a
// limit.
constexpr uint32_t kTransportUnreachable = 65535;
constexpr int kGenericManager = 1094;
// Doubles as the mark for no branch: a slot number at or above it from nFindBranchInRegionOf is
// treated as not found.
constexpr int kBranchSlots = 15;
constexpr int kAmountCap = 9999999;
constexpr int kShopFundsCap = 2000000;
constexpr int kBranchStockCap = 1000000;
constexpr int kShopFundsKept = 1000;
// Applies when ships are gathered into one place; sharing out evenly takes small ships down to
// zero.
constexpr int kSmallShipsKept = 100;

int TransportHero() { return GetProtagonistId(); }
int MyFaction() { return GetProtagonist().GetFactionId(); }
int MyKind() { return GetFactionKind(MyFaction()); }

CMerchantHouse* MyHouse() { return GetProtagonistHouse(); }

bool ManagedByHeroOrGeneric(int manager) { return manager == TransportHero() || manager == kGenericManager; }

// The towns a merchant protagonist rules: those of his house's branches for
// a top class, else his home place; each run by him or the generic manager.
int ListHouseTowns(std::span<uint32_t> out) {
    CMerchantHouse* house = MyHouse();
    int n;
    if (IsTopClass(GetProtagonist().GetClass())) {
        n = QueryTowns(out, 0, nullptr, MyFaction(), 67, 11, 20);
    } else {
        // A lower class has one candidate, so out needs room for at least one entry.
        out[0] = static_cast<uint32_t>(GetProtagonist().GetHomePlaceId());
        n = 1;
    }
    // The list is compacted in place. kept never runs ahead of i, so no entry is overwritten
    // before it is read. Without a house nothing is kept and the result is 0.
    int kept = 0;
    for (int i = 0; i < n; ++i)
        if (house && ManagedByHeroOrGeneric(house->GetBranchManagerAt(static_cast<int>(out[i])))) out[kept++] = out[i];
    return kept;
}

// All places of the faction for a top class, else those he holds.
int ListRuledCandidates(std::span<uint32_t> out) {
    if (IsTopClass(GetProtagonist().GetClass())) return QueryPlaces(out, 0, nullptr, MyFaction(), 67, 11);
    return QueryPlacesOfLord(TransportHero(), out, 0x80000000u, nullptr, 67, 11);
}

// Measured from the protagonist's home place, not between the two places of a transport.
bool Reachable(int place) { return nGetTravelCost(GetProtagonist().GetHomePlaceId(), place) != kTransportUnreachable; }

bool Besieged(int place) { return GetPlaceById(place).GetBattleFlag() != 0; }

// Filters the first n entries in place, keeps their order and returns the new count. Entries past
// that count are leftovers and must not be read.
template <class Keep>
int KeepIf(std::span<uint32_t> out, int n, Keep keep) {
    int kept = 0;
    for (int i = 0; i < n; ++i)
        if (keep(static_cast<int>(out[i]))) out[kept++] = out[i];
    return kept;
}

// Shares total over count receivers: the first total mod count one more.
int64_t ShareOf(int64_t total, int count, int i) { return total / count + (i < total % count ? 1 : 0); }

// Clamped at zero because a stock may already lie above its cap: 52,000 soldiers against a cap of
// 50,000 give room 0, not -2,000, which a gathering would otherwise take away from the
// destination.
int64_t Room(int place, int resource, int kind) {
    return std::max<int64_t>(0, GetTransportCap(resource, kind) - GetPlaceStock(place, resource));
}

// The resources whose morale and training are blended into the receiver when gathered or sent to
// the front. Sharing out evenly does not ask this and blends for soldiers alone.
bool IsManned(int resource) {
    return resource == TRANSPORT_SOLDIERS || resource == TRANSPORT_SMALL_SHIPS || resource == TRANSPORT_LARGE_SHIPS ||
           resource == TRANSPORT_IRONCLADS;
}

// What a source keeps when it gives for a gathering.
int GatherKept(int resource) {
    if (resource == TRANSPORT_SOLDIERS) return kTransportSoldiersKept;
    if (resource == TRANSPORT_SMALL_SHIPS) return kSmallShipsKept;
    return 0;
}

// Takes what lies above kept from the place into the pool.
int TakeAbove(int place, int resource, int kept, TransportPool& pool) {
    const int stock = GetPlaceStock(place, resource);
    // A place at or below the kept amount gives nothing and leaves the pool's means untouched.
    if (stock <= kept) return 0;
    const int given = stock - kept;
    CPlace& p = GetPlaceById(place);
    // Morale and training are pooled for each resource, even provisions; whether they are used is
    // decided later by the blend flag.
    pool.Add(given, p.GetMorale(), p.GetTraining());
    // The stock leaves the place at once, so the caller has to hand out the whole pool afterwards
    // or goods vanish.
    AddPlaceStock(place, resource, -given);
    return given;
}

// The place receives n; with `blend` its men are blended with the pool's
// first.
void Receive(int place, int resource, const TransportPool& pool, int64_t n, int blendWeight, bool blend) {
    // Must come before the stock is added, because the blend weighs the men now present. With 1000
    // men at morale 50 receiving 1000 at 70 the result is 60; blended after the addition it would
    // be (2000 * 50 + 1000 * 70) / 3000 = 56.
    if (blend) BlendTransportQuality(place, pool, blendWeight);
    AddPlaceStock(place, resource, static_cast<int>(n));
}

// Despite its name it also serves as the plain even distribution, with the receivers as places. It
// does not look at caps.
void ShareBack(const uint32_t* places, int count, int resource, const TransportPool& pool, int64_t total, bool blend) {
    if (count <= 0 || total <= 0) return;
    for (int i = 0; i < count; ++i) {
        // The shares add up to total exactly: 10 over 3 places gives 4, 3 and 3. The share is also
        // the weight of the blend, so each place mixes in just the men it gets.
        const int64_t q = ShareOf(total, count, i);
        Receive(static_cast<int>(places[i]), resource, pool, q, static_cast<int>(q), blend);
    }
}

// The merchant house's amount of a branch: crossbow stock or funds.
int BranchStock(const CMerchantHouse& house, int branch, int resource) {
    // Any resource other than shop funds reads the second amount, so callers must pass crossbows
    // or shop funds and nothing else.
    return resource == TRANSPORT_SHOP_FUNDS ? house.GetBranchFunds(branch) : house.GetBranchAmount2(branch);
}

// Takes a signed n and splits it, so that the house's Add and Sub calls both get a magnitude of
// zero or more.
void AddBranchStock(CMerchantHouse& house, int branch, int resource, int n) {
    if (resource == TRANSPORT_SHOP_FUNDS) {
        if (n >= 0) house.AddBranchFunds(branch, n);
        else house.SubBranchFunds(branch, -n);
    } else {
        if (n >= 0) house.AddBranchAmount2(branch, n);
        else house.SubBranchAmount2(branch, -n);
    }
}

// What a branch other than the destination's gives to a gathering: all its
// crossbows; the shop funds above 1000 of a branch the generic manager runs.
int BranchGives(const CMerchantHouse& house, int branch, int destinationBranch, int resource) {
    // destinationBranch is a slot number, not a place id.
    if (branch == destinationBranch || !house.HasBranch(branch)) return 0;
    const bool funds = resource == TRANSPORT_SHOP_FUNDS;
    // The manager matters for funds alone; crossbows are taken whoever runs the branch.
    if (funds && house.GetBranchManager(branch) != kGenericManager) return 0;
    const int kept = funds ? kShopFundsKept : 0;
    // Funds of 1500 give 500. Funds of 600 give 0 rather than -400, which a gathering would
    // otherwise count against its total.
    return std::max(0, BranchStock(house, branch, resource) - kept);
}

// Adds the shares on top of what the branches hold, without a cap test. With no receivers it does
// nothing, so a total already taken from other branches needs a count above zero.
void ShareOverBranches(CMerchantHouse& house, const int* branches, int count, int resource, int64_t total) {
    if (count <= 0 || total <= 0) return;
    for (int i = 0; i < count; ++i)
        AddBranchStock(house, branches[i], resource, static_cast<int>(ShareOf(total, count, i)));
}

}  // namespace

// -------------------------------------------------------------- resources

CMerchantHouse* GetProtagonistHouse() {
    const int index = GetProtagonist().GetMerchantHouseIndex();
    // The index is checked before the table is read. The result points into the house table, so
    // changes made through it are changes to the world and the caller must not free it.
    return bIsValidMerchantHouseIndex(index) ? &GetMerchantHouseTable().GetHouse(index) : nullptr;
}

const char* GetTransportResourceLabel(int resource) {
    static const char* labels[TRANSPORT_RESOURCE_COUNT];
    // Filled on the first call, with labels[0] as the mark that it is done. The converted pointers
    // are kept from then on, so they have to stay valid between calls.
    if (!labels[0]) {
        // Indexed by TransportResource: the order here must follow the enum.
        const char* texts[TRANSPORT_RESOURCE_COUNT] = {"糧草", "軍資金", "士卒", "軍馬", "強弩",
                                                       "車砲", "走舸",   "樓船", "鬥艦", "店的資金"};
        for (int i = 0; i < TRANSPORT_RESOURCE_COUNT; ++i) labels[i] = Big5C(texts[i]);
    }
    // An unknown resource gives an empty string, not null, so the result can be passed on as text.
    return resource >= 0 && resource < TRANSPORT_RESOURCE_COUNT ? labels[resource] : "";
}

// The resource menu hides what this refuses, so a merchant house sees just crossbows and shop
// funds, and a water band sees provisions, war funds and the three kinds of ship.
int IsTransportResourceOffered(int resource, int kind) {
    switch (resource) {
    case TRANSPORT_PROVISIONS:
    case TRANSPORT_WAR_FUNDS:
        return kind == FACTION_KIND_FORCE || kind == FACTION_KIND_MOUNTAIN_BAND || kind == FACTION_KIND_WATER_BAND;
    case TRANSPORT_SOLDIERS: return kind == FACTION_KIND_FORCE || kind == FACTION_KIND_MOUNTAIN_BAND;
    case TRANSPORT_WAR_HORSES:
    case TRANSPORT_SIEGE_ENGINES: return kind == FACTION_KIND_FORCE;
    case TRANSPORT_CROSSBOWS: return kind == FACTION_KIND_FORCE || kind == FACTION_KIND_MERCHANT_HOUSE;
    case TRANSPORT_SMALL_SHIPS:
    case TRANSPORT_LARGE_SHIPS:
    case TRANSPORT_IRONCLADS: return kind == FACTION_KIND_WATER_BAND;
    case TRANSPORT_SHOP_FUNDS: return kind == FACTION_KIND_MERCHANT_HOUSE;
    default: return 0;
    }
}

// Crossbows are the one resource whose cap depends on the kind. An unknown resource has cap 0,
// which makes Room 0 and lets nothing in.
int GetTransportCap(int resource, int kind) {
    switch (resource) {
    case TRANSPORT_PROVISIONS:
    case TRANSPORT_WAR_FUNDS: return kAmountCap;
    case TRANSPORT_SOLDIERS: return 50000;
    case TRANSPORT_WAR_HORSES: return 60000;
    case TRANSPORT_CROSSBOWS: return kind == FACTION_KIND_MERCHANT_HOUSE ? kBranchStockCap : 60000;
    case TRANSPORT_SIEGE_ENGINES: return 6000;
    case TRANSPORT_SMALL_SHIPS: return 5000;
    case TRANSPORT_LARGE_SHIPS:
    case TRANSPORT_IRONCLADS: return 500;
    case TRANSPORT_SHOP_FUNDS: return kShopFundsCap;
    default: return 0;
    }
}

int GetPlaceStock(int place, int resource) {
    if (!bIsValidPlaceId(place)) return 0;
    CPlace& p = GetPlaceById(place);
    switch (resource) {
    case TRANSPORT_PROVISIONS: return p.GetProvisions();
    case TRANSPORT_WAR_FUNDS: return p.GetWarFunds();
    case TRANSPORT_SOLDIERS: return p.GetSoldiers();
    // Horses, crossbows and siege engines count at castles; elsewhere they read 0, so such a place
    // gives none.
    case TRANSPORT_WAR_HORSES: return bIsCastleId(place) ? p.GetWarHorses() : 0;
    case TRANSPORT_CROSSBOWS:
    case TRANSPORT_SHOP_FUNDS:
        // A town has no stock of its own here: the amount belongs to the house's branch in the
        // town's region. Two towns that resolve to the same branch would show the same stock.
        if (bIsTownId(place)) {
            CMerchantHouse* house = MyHouse();
            // Without a house b becomes the no-branch mark, so the test below fails and the stock
            // reads 0.
            const int b = house ? house->nFindBranchInRegionOf(place) : kBranchSlots;
            return house && b < kBranchSlots ? BranchStock(*house, b, resource) : 0;
        }
        // Shop funds exist at towns alone; any other place reads 0.
        return resource == TRANSPORT_CROSSBOWS && bIsCastleId(place) ? p.GetCrossbows() : 0;
    case TRANSPORT_SIEGE_ENGINES: return bIsCastleId(place) ? p.GetSiegeEngines() : 0;
    case TRANSPORT_SMALL_SHIPS: return p.GetShips();
    case TRANSPORT_LARGE_SHIPS: return p.GetLargeShips();
    case TRANSPORT_IRONCLADS: return bIsSeaFortId(place) ? GetSeaFortById(place).GetIronclads() : 0;
    default: return 0;
    }
}

void AddPlaceStock(int place, int resource, int n) {
    if (!bIsValidPlaceId(place) || n == 0) return;
    CPlace& p = GetPlaceById(place);
    const bool add = n > 0;
    // The Add and Sub calls take a magnitude; the sign survives in add.
    const int m = add ? n : -n;
    switch (resource) {
    case TRANSPORT_PROVISIONS: add ? p.AddProvisions(m) : p.SubProvisions(m); break;
    case TRANSPORT_WAR_FUNDS: add ? p.AddWarFunds(m) : p.SubWarFunds(m); break;
    case TRANSPORT_SOLDIERS: add ? p.AddSoldiers(m) : p.SubSoldiers(m); break;
    case TRANSPORT_WAR_HORSES: add ? p.AddWarHorses(m) : p.SubWarHorses(m); break;
    case TRANSPORT_SIEGE_ENGINES: add ? p.AddSiegeEngines(m) : p.SubSiegeEngines(m); break;
    case TRANSPORT_SMALL_SHIPS: add ? p.AddShips(m) : p.SubShips(m); break;
    case TRANSPORT_LARGE_SHIPS: add ? p.AddLargeShips(m) : p.SubLargeShips(m); break;
    case TRANSPORT_IRONCLADS:
        // Ironclads are kept by the sea fort object rather than the place, so an amount for any
        // other kind of place is ignored.
        if (bIsSeaFortId(place)) add ? GetSeaFortById(place).nAddIronclads(m) : GetSeaFortById(place).nSubIronclads(m);
        break;
    case TRANSPORT_CROSSBOWS:
    case TRANSPORT_SHOP_FUNDS:
        if (bIsTownId(place)) {
            CMerchantHouse* house = MyHouse();
            const int b = house ? house->nFindBranchInRegionOf(place) : kBranchSlots;
            // Passes the signed n, not m, since AddBranchStock splits the sign itself. Passing m
            // would turn a removal into a gift.
            if (house && b < kBranchSlots) AddBranchStock(*house, b, resource, n);
        } else if (resource == TRANSPORT_CROSSBOWS) {
            add ? p.AddCrossbows(m) : p.SubCrossbows(m);
        }
        break;
    default: break;
    }
}

// ------------------------------------------------------------------ places

int nListTransportPlaces(std::span<uint32_t> out) {
    // For a merchant house the manager of the branch decides; the tests of holder, siege and route
    // below do not apply.
    if (MyKind() == FACTION_KIND_MERCHANT_HOUSE) return ListHouseTowns(out);
    const int n = ListRuledCandidates(out);
    // The holder is tested even for a top class, because its query returns places of the whole
    // faction, including those held by others.
    return KeepIf(
        out, n, [](int p) { return GetPlaceById(p).GetHolderId() == TransportHero() && !Besieged(p) && Reachable(p); });
}

// Wider than nListTransportPlaces: besieged places stay in, and a route from home is asked of a
// force alone. For a merchant house the two lists are the same.
int ListDirectPlaces(std::span<uint32_t> out) {
    if (MyKind() == FACTION_KIND_MERCHANT_HOUSE) return ListHouseTowns(out);
    const bool force = MyKind() == FACTION_KIND_FORCE;
    const int n = ListRuledCandidates(out);
    return KeepIf(out, n, [force](int p) {
        return GetPlaceById(p).GetHolderId() == TransportHero() && (!force || Reachable(p));
    });
}

// Uses the same candidates and tests as nListTransportPlaces plus the frontier test, so for a
// force the front is a part of that list and the remainder can serve as the rear.
int ListFrontCastles(std::span<uint32_t> out) {
    const int n = ListRuledCandidates(out);
    return KeepIf(out, n, [](int p) {
        return GetPlaceById(p).GetHolderId() == TransportHero() && !Besieged(p) && Reachable(p) &&
               TestFrontierCastles(p, 7, 0) == 1;
    });
}

int CanPlaceReceiveTransport(int place) {
    if (bIsTownId(place)) return 1;
    // Set ahead of both tests so that the place is ready for whichever refusal is narrated. A town
    // returns before this and leaves the argument as it was.
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0);
    if (Besieged(place)) {
        InteractionTalk().Narrate(7383);
        return 0;
    }
    if (IsPlaceTargetedByArmy(place, MyFaction())) {
        InteractionTalk().Narrate(7384);
        return 0;
    }
    return 1;
}

int IsPlaceStoreFull(int place) {
    CPlace& p = GetPlaceById(place);
    // One store below its limit is enough for the place to count as not full. The limits for
    // soldiers, horses, crossbows and siege engines repeat the figures of GetTransportCap, so a
    // cap changed there has to be changed here too.
    const bool stores = p.GetProvisions() >= kAmountCap && p.GetWarFunds() >= kAmountCap;
    if (bIsCastleId(place))
        return stores && p.GetSoldiers() >= 50000 && p.GetWarHorses() >= 60000 && p.GetCrossbows() >= 60000 &&
               p.GetSiegeEngines() >= 6000;
    if (bIsMountainFortId(place)) return stores && p.GetSoldiers() >= 50000;
    if (bIsSeaFortId(place)) {
        const CSeaFort& f = GetSeaFortById(place);
        return stores && f.GetShipsRaw() >= 50000 && f.GetLargeShipsRaw() >= 50000 && f.GetIroncladsRaw() >= 50000;
    }
    CMerchantHouse* house = MyHouse();
    const int b = house ? house->nFindBranchInRegionOf(place) : kBranchSlots;
    // A town without a branch of the house counts as not full.
    if (!house || b >= kBranchSlots) return 0;
    return house->GetBranchFunds(b) >= kShopFundsCap && house->GetBranchAmount2(b) > kBranchStockCap - 1;
}

// ----------------------------------------------------------------- sharing

void TransportPool::Add(int given, int givenMorale, int givenTraining) {
    // Also keeps the division below from a zero total when the pool is still empty.
    if (given <= 0) return;
    const int64_t total = amount + given;
    // Weighted by the amounts: 1000 men at morale 60 joined by 3000 at 80 give (80 * 3000 + 60 *
    // 1000) / 4000 = 75. The products are formed in 64 bits, and each step rounds down.
    morale = static_cast<int>((int64_t{givenMorale} * given + int64_t{morale} * amount) / total);
    training = static_cast<int>((int64_t{givenTraining} * given + int64_t{training} * amount) / total);
    // Updated last, since both means above need the old amount as the weight of what was there.
    amount = total;
}

void BlendTransportQuality(int place, const TransportPool& pool, int n) {
    CPlace& p = GetPlaceById(place);
    const int64_t present = p.GetSoldiers();
    // A place without men that receives none keeps its values.
    if (present + n <= 0) return;
    // With 2000 men at morale 50 and n = 1000 from a pool at 80 the place ends at 180,000 / 3000 =
    // 60. The number of soldiers itself is not changed here.
    p.SetMorale(static_cast<int>((int64_t{p.GetMorale()} * present + int64_t{pool.morale} * n) / (present + n)));
    p.SetTraining(static_cast<int>((int64_t{p.GetTraining()} * present + int64_t{pool.training} * n) / (present + n)));
}

void DistributeOverPlaces(const uint32_t* places, int n, int resource) {
    if (n <= 0) return;
    // Soldiers of 5000, 1000 and 2500 put 4000, 0 and 1500 into the pool. The 5500 are shared as
    // 1834, 1833 and 1833, so the places end with 2834, 2833 and 2833.
    const int kept = resource == TRANSPORT_SOLDIERS ? kTransportSoldiersKept : 0;
    TransportPool pool;
    // All places give before any receives, so the shares rest on the full total. The men kept
    // behind hold their old morale and are the weight against which the share is blended.
    for (int i = 0; i < n; ++i) TakeAbove(static_cast<int>(places[i]), resource, kept, pool);
    // Only soldiers carry their morale and training here; ships are shared
    // out like any other store.
    ShareBack(places, n, resource, pool, pool.amount, resource == TRANSPORT_SOLDIERS);
}

void DistributeOverBranches(CMerchantHouse& house, int resource) {
    int branches[kBranchSlots];
    int count = 0;
    int64_t total = 0;
    for (int b = 0; b < kBranchSlots; ++b) {
        // A branch run by anyone else neither gives nor receives.
        if (!house.HasBranch(b) || !ManagedByHeroOrGeneric(house.GetBranchManager(b))) continue;
        branches[count++] = b;
        // The whole stock goes in; the 1000 of shop funds kept in a gathering is not kept here.
        // Funds of 900, 300 and 0 become 400 each.
        const int stock = BranchStock(house, b, resource);
        total += stock;
        AddBranchStock(house, b, resource, -stock);
    }
    ShareOverBranches(house, branches, count, resource, total);
}

// The destination must not be among the sources, or it would give away its own stock and then
// share in the overflow.
void GatherIntoPlace(int destination, const uint32_t* sources, int n, int resource, int kind) {
    TransportPool pool;
    for (int i = 0; i < n; ++i) TakeAbove(static_cast<int>(sources[i]), resource, GatherKept(resource), pool);
    const int64_t room = Room(destination, resource, kind);
    // Soldiers: sources with 4000 and 6000 give 3000 and 5000. A destination holding 45,000 has
    // room for 5000, so 3000 are left over and each source gets 1500 back, in even shares and not
    // by what it gave.
    const int64_t taken = std::min(room, pool.amount);
    Receive(destination, resource, pool, taken, static_cast<int>(taken), IsManned(resource));
    ShareBack(sources, n, resource, pool, pool.amount - taken, IsManned(resource));
}

int64_t BranchSlotsTotal(const CMerchantHouse& house, int sources, int resource) {
    int64_t total = 0;
    // The lower bound keeps the loop inside the branch slots when there are more source towns than
    // slots.
    for (int b = 0; b < std::min(sources, kBranchSlots); ++b) total += BranchStock(house, b, resource);
    return total;
}

void GatherIntoBranch(CMerchantHouse& house, int destination, int resource) {
    const int d = house.nFindBranchInRegionOf(destination);
    // Leaves before anything is taken, so a town without a branch costs the house nothing.
    if (d >= kBranchSlots) return;
    const bool funds = resource == TRANSPORT_SHOP_FUNDS;
    int givers[kBranchSlots], generic[kBranchSlots];
    int giverCount = 0, genericCount = 0;
    int64_t total = 0;
    for (int b = 0; b < kBranchSlots; ++b) {
        // The destination is in neither list, so none of the overflow returns to it.
        if (b == d || !house.HasBranch(b)) continue;
        // Noted before the test for an empty gift: a branch run by the generic manager receives
        // overflow even if it had nothing to give.
        if (house.GetBranchManager(b) == kGenericManager) generic[genericCount++] = b;
        const int given = BranchGives(house, b, d, resource);
        if (given <= 0) continue;
        givers[giverCount++] = b;
        total += given;
        AddBranchStock(house, b, resource, -given);
    }
    const int cap = funds ? kShopFundsCap : kBranchStockCap;
    // Funds: two generic branches with 21,000 and 31,000 give 20,000 and 30,000. A destination at
    // 1,990,000 takes 10,000, and the other 40,000 go back as 20,000 each, leaving both branches
    // at 21,000.
    const int64_t taken = std::min<int64_t>(total, std::max(0, cap - BranchStock(house, d, resource)));
    AddBranchStock(house, d, resource, static_cast<int>(taken));
    // The overflow keeps the house's sum: it is divided among the branches
    // the generic manager runs, which receive it, or handed back to those
    // that gave when there are none. Shares taken by the number of source
    // towns instead would lose goods when fewer branches receive them and
    // make goods from nothing when more do.
    if (genericCount > 0) ShareOverBranches(house, generic, genericCount, resource, total - taken);
    else ShareOverBranches(house, givers, giverCount, resource, total - taken);
}

void SendToFront(const uint32_t* front, int frontCount, const uint32_t* rear, int rearCount, int resource) {
    // Must precede the taking: without receivers the rear's stock would be removed and lost.
    if (frontCount <= 0) return;
    // Fixes the caps to those of a force, so crossbows are limited to 60,000 and not to the branch
    // stock of a merchant house.
    const int kind = FACTION_KIND_FORCE;
    const int kept = resource == TRANSPORT_SOLDIERS ? kTransportSoldiersKept : 0;
    TransportPool pool;
    for (int i = 0; i < rearCount; ++i) TakeAbove(static_cast<int>(rear[i]), resource, kept, pool);
    // Summed before any castle receives, as this sum decides between filling the front and sharing
    // everything out.
    int64_t room = 0;
    for (int i = 0; i < frontCount; ++i) room += Room(static_cast<int>(front[i]), resource, kind);
    if (room < pool.amount) {
        // A castle filled to the cap blends its men with the weight 49,000,
        // whatever its room was.
        for (int i = 0; i < frontCount; ++i) {
            const int place = static_cast<int>(front[i]);
            // Room is worked out before this castle's stock is raised, so each castle gets exactly
            // what it can hold and together they take room.
            Receive(place, resource, pool, Room(place, resource, kind), 49000, IsManned(resource));
        }
        // With front rooms of 3000 and 2000 and a pool of 8000, both castles are filled and 3000
        // return to the rear in even shares.
        ShareBack(rear, rearCount, resource, pool, pool.amount - room, IsManned(resource));
    } else {
        // The rear is left with its kept amount alone; the whole pool goes to the front.
        ShareBack(front, frontCount, resource, pool, pool.amount, IsManned(resource));
    }
}
