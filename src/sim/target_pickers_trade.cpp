// The pickers of the jobs on the roads and in the markets: trade routes to
// escort, raid or renegotiate, a castle's rice to buy up, valuables and the
// persons to assault, and the merchant house's towns, branches, recipients
// and treasures.
#include "sim/target_pickers.h"

#include "sim/random_alt.h"
#include "world/band_tables.h"
#include "world/faction.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/trade_routes.h"
#include "world/world_data.h"

#include <algorithm>
#include <set>
#include <vector>

namespace {

CFaction& TargetPickersTradeF(int id) { return GetFactionById(id); }

// Draws one entry with equal weight and hands back the caller's own "nothing found" value when the
// list is empty. That value differs by picker: PLACE_NONE, FACTION_NONE, or one past
// TRADE_ROUTE_COUNT for routes. The empty test comes first, so RandAlt isn't asked for a number
// out of zero.
int DrawOf(const std::vector<int>& found, int none) {
    return found.empty() ? none : found[RandAlt(static_cast<int32_t>(found.size()))];
}

// The id test has to stand before GetPerson, since callers pass traders and holders that may be no
// person at all.
bool bTargetPickersTradeIsAvailable(int person) {
    if (!bIsPersonId(person)) return false;
    CPerson& p = GetPerson(person);
    return p.bExists() && !p.bIsIll() && !p.IsAbsent() && !p.bIsInArmy();
}

// A person without a valid home passes; otherwise the home must not have its battle flag set.
bool bTargetPickersTradeHomeIsSafe(int person) {
    const int home = GetAnyPersonById(person).GetHomePlaceId();
    return !bIsValidPlaceId(home) || !GetPlaceById(home).GetBattleFlag();
}

// The routes a band's men can work on: a water band's by sea, a mountain
// band's by land; nobody else's.
bool bIsWorkableRoute(CTradeRoute& route) {
    // The countdown must have run out as well: a route with any countdown left is turned away,
    // whatever faction is asking.
    if (!route.LinksTwoTowns() || route.IsHeldUp() || route.GetCountdown() != 0) return false;
    const int mine = GetProtagonistFactionId();
    if (bIsWaterBandFactionId(mine)) return route.IsSeaRoute() != 0;
    if (bIsMountainBandFactionId(mine)) return route.IsSeaRoute() == 0;
    return false;
}

// Turns a lord's id into his faction without looking up an id that is no person; such an id gives
// FACTION_NONE.
int TargetPickersTradeFactionOf(int lord) {
    return bIsAnyPersonId(lord) ? GetAnyPersonById(lord).GetFactionId() : FACTION_NONE;
}

// The lord's own branch when it can pay the funds.
bool bTargetPickersTradeBranchCanPay(int lord, int funds) {
    CMerchantHouse* house = GetLordHouse(lord);
    if (!house) return false;
    // A result of BRANCH_COUNT or more means the lord manages no branch. The range test must come
    // before GetBranchFunds, which takes the index. Funds exactly equal to the sum are enough.
    const int branch = house->nFindBranchOfManager(lord);
    return branch < BRANCH_COUNT && house->GetBranchFunds(branch) >= funds;
}

}  // namespace

// Collects workable routes whose trader belongs to faction a and whose toll goes to nobody or
// already to the protagonist's faction. The trader himself must be available. TRADE_ROUTE_COUNT +
// 1 stands for no route, so callers must test the result before using it as an index.
int PickRouteToEscort(int a) {
    const int mine = GetProtagonistFactionId();
    std::vector<int> found;
    for (int r = 0; r < TRADE_ROUTE_COUNT; ++r) {
        CTradeRoute& route = GetTradeRouteTable().GetRoute(r);
        if (!bIsWorkableRoute(route) || route.GetTraderFaction() != a) continue;
        const int recorded = route.GetTollFaction();
        if ((recorded == FACTION_NONE || recorded == mine) && bTargetPickersTradeIsAvailable(route.GetTrader()))
            found.push_back(r);
    }
    return DrawOf(found, TRADE_ROUTE_COUNT + 1);
}

// The counterpart of the escort picker: the toll must go to a valid faction other than the
// protagonist's, and the trader must belong to a faction other than a.
int PickRouteToRaid(int a) {
    const int mine = GetProtagonistFactionId();
    std::vector<int> found;
    for (int r = 0; r < TRADE_ROUTE_COUNT; ++r) {
        CTradeRoute& route = GetTradeRouteTable().GetRoute(r);
        const int trader = route.GetTraderFaction();
        if (!bIsWorkableRoute(route) || trader == a || !bIsValidFactionId(trader)) continue;
        // A client that is a valid faction won't have its friends raided: friendship 3 or more
        // with the trader's faction drops the route, 2 still allows it. Without a valid client the
        // test is skipped, because there is no faction to ask.
        if (bIsValidFactionId(a) && TargetPickersTradeF(a).GetFriendshipLevel(trader) >= 3) continue;
        const int recorded = route.GetTollFaction();
        if (bIsValidFactionId(recorded) && recorded != mine && bTargetPickersTradeIsAvailable(route.GetTrader()))
            found.push_back(r);
    }
    return DrawOf(found, TRADE_ROUTE_COUNT + 1);
}

// Finds a route whose toll goes to faction a and reports both the trader's faction and the route.
// The two outputs are written only when 1 is returned; on 0 they keep whatever the caller had in
// them.
int PickRouteToNegotiate(int a, uint32_t* faction, uint32_t* routeOut) {
    std::vector<int> found;
    for (int r = 0; r < TRADE_ROUTE_COUNT; ++r) {
        CTradeRoute& route = GetTradeRouteTable().GetRoute(r);
        const int trader = route.GetTraderFaction();
        if (!bIsWorkableRoute(route) || route.GetTollFaction() != a || !bIsValidFactionId(trader)) continue;
        if (route.GetCost() == 60000 || route.GetResult() <= 200) continue;
        // Here friendship has to be present rather than absent: a valid a needs level 2 or more
        // with the trader's faction.
        if (bIsValidFactionId(a) && TargetPickersTradeF(a).GetFriendshipLevel(trader) <= 1) continue;
        if (bTargetPickersTradeIsAvailable(route.GetTrader())) found.push_back(r);
    }
    if (found.empty()) return 0;
    const int r = found[RandAlt(static_cast<int32_t>(found.size()))];
    *faction = static_cast<uint32_t>(GetTradeRouteTable().GetRoute(r).GetTraderFaction());
    *routeOut = static_cast<uint32_t>(r);
    return 1;
}

// Looks for a castle with plenty of rice next to the places of a's head. The head must first have
// the funds at home, then the neighbours of his places are gathered and filtered by stock, holder
// and relations.
int PickRiceCastle(int a, int funds) {
    if (!bIsValidFactionId(a)) return PLACE_NONE;
    const int head = TargetPickersTradeF(a).GetHeadId();
    if (!bIsPersonId(head) || !bHasFundsAtHome(head, funds)) return PLACE_NONE;
    const int mine = GetProtagonistFactionId();
    uint32_t list[PLACE_COUNT];
    const int n = QueryPlacesOfLord(head, list, 0, nullptr, COUNTRY_NONE, PROVINCE_ANY);
    // A set, because one castle may border several of the head's places; it would otherwise be
    // listed repeatedly and drawn more often than the rest.
    std::set<int> seen;
    for (int i = 0; i < n; ++i)
        for (int next : Neighbours(static_cast<int>(list[i]), CASTLES)) seen.insert(next);
    std::vector<int> found;
    for (int id : seen) {
        CCastle& castle = GetCastleById(id);
        const int holder = castle.GetHolderId();
        const int owner = castle.GetOwnerFactionId();
        // The holder must live in the castle itself, and the castle must not be in battle.
        if (!bIsPersonId(holder) || GetPerson(holder).GetHomePlaceId() != id || castle.GetBattleFlag()) continue;
        if (castle.GetProvisions() < 30000 || !bIsValidFactionId(owner) || owner == a || owner == mine) continue;
        // Asked for both the client and the protagonist's faction. An invalid faction counts as
        // unfriendly, so a protagonist without one doesn't block the choice; a valid one needs no
        // relation with the owner and a friendship below 3.
        auto unfriendly = [owner](int x) {
            return !bIsValidFactionId(x) || (TargetPickersTradeF(x).GetRelationStatus(owner) == RELATION_NONE &&
                                             TargetPickersTradeF(x).GetFriendshipLevel(owner) < 3);
        };
        if (unfriendly(a) && unfriendly(mine) && bTargetPickersTradeIsAvailable(holder)) found.push_back(id);
    }
    return DrawOf(found, PLACE_NONE);
}

// Chooses an item first and derives its owner from it, so a person holding three fitting items is
// three times as likely to be visited as one holding a single item. Both outputs are set only when
// 1 is returned.
int PickValuables(int a, uint32_t* owner, uint32_t* item) {
    if (bIsProtagonistWorkKindIn({1, 3, 4, 11})) return 0;
    const int mine = GetProtagonistFactionId();
    const int me = GetProtagonistId();
    // Items that members of the protagonist's faction are already after through job 37 or 66, read
    // from the job's second target. They are left out so that two members aren't sent for the same
    // piece. The set stays empty when the protagonist has no valid faction.
    std::set<int> sought;
    for (int id = 0; id < STATUS_PERSON_COUNT; ++id) {
        CPerson& q = GetPerson(id);
        if (bIsValidFactionId(mine) && q.GetFactionId() == mine && (q.HasJob(37) || q.HasJob(66)))
            sought.insert(q.GetJobSecondTarget());
    }
    std::vector<int> found;
    for (int i = 0; i < ITEM_COUNT; ++i) {
        CItem& it = GetItemById(i);
        if (sought.count(i) || !it.IsUsed() || it.GetValue() == 0 || it.GetGrade() <= 4 || it.GetKind() == 7) continue;
        const int holder = it.GetOwner();
        if (!bIsPersonId(holder) || holder == me || !bTargetPickersTradeIsAvailable(holder) ||
            !bTargetPickersTradeHomeIsSafe(holder))
            continue;
        CPerson& h = GetPerson(holder);
        const int f = h.GetFactionId();
        if (h.IsClassInUpperSet() || f == mine || f == a) continue;
        // A holder's faction is spared if it has any relation with the protagonist's faction or
        // with the client. Holders without a valid faction skip this test, and each side is asked
        // only when it is valid itself.
        if (bIsValidFactionId(f) &&
            ((bIsValidFactionId(mine) && TargetPickersTradeF(f).GetRelationStatus(mine) != RELATION_NONE) ||
             (bIsValidFactionId(a) && TargetPickersTradeF(f).GetRelationStatus(a) != RELATION_NONE)))
            continue;
        found.push_back(i);
    }
    if (found.empty()) return 0;
    const int pick = found[RandAlt(static_cast<int32_t>(found.size()))];
    *owner = static_cast<uint32_t>(GetItemById(pick).GetOwner());
    *item = static_cast<uint32_t>(pick);
    return 1;
}

// Picks among officers of other forces. Faction a must be valid because the relation tests below
// look it up without checking again.
int PickAssaultVictim(int a) {
    if (bIsProtagonistWorkKindIn({3, 4, 11}) || !bIsValidFactionId(a)) return PERSON_NONE;
    const int mine = GetProtagonistFactionId();
    std::vector<int> found;
    for (int id = 0; id < OFFICER_COUNT; ++id) {
        CPerson& o = GetPerson(id);
        const int f = o.GetFactionId();
        if (!bTargetPickersTradeIsAvailable(id) || !bIsForceFactionId(f) || f == a || f == mine) continue;
        // Leaves officers of base class 5 or more, with some spirit, an ambition of at least 50
        // and a temperament other than 2.
        if (o.GetBaseClass() <= 4 || o.GetTemperament() == 2 || o.GetSpirit() == 0 || o.GetAmbition() <= 49) continue;
        if (!bTargetPickersTradeHomeIsSafe(id)) continue;
        if (TargetPickersTradeF(a).GetRelationStatus(f) != RELATION_NONE ||
            TargetPickersTradeF(a).GetFriendshipLevel(f) >= 4)
            continue;
        // Hostility is stored per side, so both directions are asked; either one rules the officer
        // out.
        if (TargetPickersTradeF(a).HasHostility(f) || TargetPickersTradeF(f).HasHostility(a)) continue;
        found.push_back(id);
    }
    return DrawOf(found, PERSON_NONE);
}

// Offers funds to a faction that takes toll on the routes of the lord's own traders. Each such
// faction is counted once however many routes it holds, then kept if friendship is below 19 and
// its head is available.
int PickFundsRecipient(int lord, int funds) {
    if (!bTargetPickersTradeBranchCanPay(lord, funds)) return FACTION_NONE;
    const int own = TargetPickersTradeFactionOf(lord);
    std::set<int> recorded;
    for (int r = 0; r < TRADE_ROUTE_COUNT; ++r) {
        CTradeRoute& route = GetTradeRouteTable().GetRoute(r);
        if (route.LinksTwoTowns() && route.GetTraderFaction() == own && bIsValidFactionId(route.GetTollFaction()))
            recorded.insert(route.GetTollFaction());
    }
    std::vector<int> found;
    for (int f : recorded)
        if (TargetPickersTradeF(own).GetFriendship(f) < 19 && bIsHeadAvailable(f)) found.push_back(f);
    return DrawOf(found, FACTION_NONE);
}

// The lord's branch pays, but the town may lie anywhere in a region where the house has a branch.
// It must also have room left in both investment and scale.
int PickInvestmentTown(int lord, int funds) {
    if (!bTargetPickersTradeBranchCanPay(lord, funds)) return PLACE_NONE;
    CMerchantHouse* house = GetLordHouse(lord);
    std::vector<int> found;
    // The towns of the land only: 242..245 lie abroad.
    for (int t = FIRST_TOWN; t <= 241; ++t) {
        CTown& town = GetTownById(t);
        if (house->HasBranchInRegion(town.GetRegion()) && town.GetInvestment() < 9940000 &&
            town.GetScale() < town.nGetMaxScale())
            found.push_back(t);
    }
    return DrawOf(found, PLACE_NONE);
}

int PickPromotionBranch(int lord, int funds) {
    if (bIsProtagonistWorkKindIn({3, 4, 11}) || !bTargetPickersTradeBranchCanPay(lord, funds)) return PLACE_NONE;
    CMerchantHouse* house = GetLordHouse(lord);
    const int own = TargetPickersTradeFactionOf(lord);
    // Regions touched by either end of a route the house's faction trades on. A branch qualifies
    // by region, so its town needn't be an endpoint of the route itself.
    std::set<int> regions;
    for (int r = 0; r < TRADE_ROUTE_COUNT; ++r) {
        CTradeRoute& route = GetTradeRouteTable().GetRoute(r);
        if (route.GetTraderFaction() != own || !route.LinksTwoTowns()) continue;
        regions.insert(GetTownById(route.GetTownA()).GetRegion());
        regions.insert(GetTownById(route.GetTownB()).GetRegion());
    }
    std::vector<int> found;
    for (int b = 0; b < BRANCH_COUNT; ++b) {
        const int place = house->GetBranchPlace(b);
        // The town test guards the lookup on the next line; branches whose byte is already set are
        // passed over. The town's id is returned, not the branch index.
        if (!bIsTownId(place) || house->GetBranchByte(b) != 0) continue;
        if (regions.count(GetTownById(place).GetRegion())) found.push_back(place);
    }
    return DrawOf(found, PLACE_NONE);
}

int PickTreasureToBuy(int lord, int funds) {
    if (bIsProtagonistWorkKindIn({1, 3}) || !bTargetPickersTradeBranchCanPay(lord, funds)) return ITEM_NONE;
    const int own = TargetPickersTradeFactionOf(lord);
    std::vector<int> found;
    for (int i = 0; i < CONSTANT_ITEM_COUNT; ++i) {
        CItem& it = GetItemById(i);
        // Both price limits are included: 3000 and 6000 qualify, 2999 and 6001 don't. Grade has to
        // be 5 or more.
        if (!it.IsInPlay() || it.GetValue() < 3000 || it.GetValue() > 6000 || it.GetKind() == 25 || it.GetGrade() <= 4)
            continue;
        const int holder = it.GetOwner();
        if (!bIsPersonId(holder) || GetPerson(holder).GetClass() != 13 || GetPerson(holder).GetFactionId() == own)
            continue;
        found.push_back(i);
    }
    return DrawOf(found, ITEM_NONE);
}

// Requires the protagonist to live in a sea fort that can spare the means, then looks for towns of
// faction a in that fort's province where the foothold is 0.
int PickPortToGuard(int a) {
    const int me = GetProtagonistId();
    if (!bIsPersonId(me)) return PLACE_NONE;
    const int home = GetPerson(me).GetHomePlaceId();
    if (!bIsSeaFortId(home)) return PLACE_NONE;
    CPlace& fort = GetPlaceById(home);
    // The fort needs at least 1000 ships, 10000 war funds and 15000 provisions; falling short in
    // one is enough to give no port.
    if (fort.GetShips() <= 999 || fort.GetWarFunds() <= 9999 || fort.GetProvisions() <= 14999) return PLACE_NONE;
    const int province = fort.GetProvince();
    std::vector<int> found;
    for (int t = FIRST_TOWN; t <= 241; ++t) {  // 242..245 lie abroad
        CTown& town = GetTownById(t);
        if (town.GetFoothold() == 0 && town.GetProvince() == province && town.GetOwnerFactionId() == a)
            found.push_back(t);
    }
    return DrawOf(found, PLACE_NONE);
}
