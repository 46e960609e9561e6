/*
 * Builds lists of candidate ids for jobs by scanning the world's tables and keeping the entries
 * that pass a chain of tests. The list functions write ids from the front of the caller's array
 * and return how many they wrote. They don't check the array's size, so it must have room for the
 * whole table being scanned. The yes/no functions answer 1 or 0 and give 0 for an id out of range.
 * IsPersonAvailable builds on IsPersonFree, and the route list uses it in turn for the head of a
 * trading house.
 */
#include "sim/candidate_lists.h"

#include "world/band_tables.h"
#include "world/faction.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/trade_routes.h"
#include "world/world_data.h"

namespace {

constexpr int KNOWN_EXACTLY = 2;
// The limit itself counts as risky: a zone of risk 40 stays in the risky list, one of 39 drops
// out.
constexpr int RISKY_ZONE = 40;
constexpr int NO_RENEGOTIATION_COST = 60000;

bool bIsCastleOrFort(int place) { return bIsCastleId(place) || bIsMountainFortId(place) || bIsSeaFortId(place); }

// Gives null both for an id that is no person and for a person without a merchant house, so
// callers need one test.
CMerchantHouse* CandidateListsHouseOf(int person) {
    if (!bIsAnyPersonId(person)) return nullptr;
    const int house = GetAnyPersonById(person).GetMerchantHouseIndex();
    return bIsValidMerchantHouseIndex(house) ? &GetMerchantHouseTable().GetHouse(house) : nullptr;
}

}  // namespace

int IsPersonFree(int person) {
    if (!bIsPersonId(person)) return 0;
    CPerson& p = GetPerson(person);
    return p.bExists() && !p.IsAbsent() && !p.bIsInArmy() ? 1 : 0;
}

int IsPersonAvailable(int person, int mustBeWell) {
    if (!IsPersonFree(person)) return 0;
    CPerson& p = GetPerson(person);
    const int home = p.GetHomePlaceId();
    // A person whose home is not a valid place passes this test, since there is no battle to hold
    // him.
    if (bIsValidPlaceId(home) && GetPlaceById(home).GetBattleFlag()) return 0;
    return mustBeWell && p.bIsIll() ? 0 : 1;
}

int bHasNoRelationWithOwner(int person, int place) {
    if (!bIsAnyPersonId(person) || !bIsValidPlaceId(place)) return 0;
    const int faction = GetAnyPersonById(person).GetFactionId();
    const int owner = GetPlaceById(place).GetOwnerFactionId();
    // Someone without a valid faction gets 0 here instead of counting as having no relation.
    if (!bIsValidFactionId(faction)) return 0;
    return GetFactionById(faction).GetRelationStatus(owner) == RELATION_NONE ? 1 : 0;
}

int nListSurveyablePlaces(uint32_t* out) {
    const int mine = GetProtagonistFactionId();
    int n = 0;
    for (int id = 0; id < PLACE_COUNT; ++id) {
        if (!bIsCastleOrFort(id)) continue;
        CPlace& place = GetPlaceById(id);
        const int owner = place.GetOwnerFactionId();
        if (place.GetBattleFlag() || !bIsValidFactionId(owner) || owner == mine) continue;
        // When the protagonist has no valid faction there are no relations to respect, so this
        // test is skipped and places of other factions stay in.
        if (bIsValidFactionId(mine) && GetFactionById(mine).GetRelationStatus(owner) != RELATION_NONE) continue;
        // Both details must be known exactly to drop the place; one at 2 and the other at 1 still
        // leaves it worth surveying.
        if (place.GetIntelDetail(1) == KNOWN_EXACTLY && place.GetIntelDetail(2) == KNOWN_EXACTLY) continue;
        out[n++] = static_cast<uint32_t>(id);
    }
    return n;
}

int nListPromotableBranches(uint32_t* out) {
    const int mine = GetProtagonistFactionId();
    CMerchantHouse* house = CandidateListsHouseOf(GetProtagonistId());
    if (!house) return 0;
    int n = 0;
    for (int b = 0; b < BRANCH_COUNT; ++b) {
        const int place = house->GetBranchPlace(b);
        if (bIsValidPlaceId(place) && house->GetBranchByte(b) == 0) out[n++] = static_cast<uint32_t>(place);
    }
    bool anyRoute = false;
    int kept = 0;
    // The second pass packs the list in place. The write position kept never runs ahead of i, so
    // no unread entry is overwritten.
    for (int i = 0; i < n; ++i) {
        bool ends = false;
        for (int r = 0; r < TRADE_ROUTE_COUNT; ++r) {
            CTradeRoute& route = GetTradeRouteTable().GetRoute(r);
            if (route.GetTraderFaction() != mine || !bIsValidFactionId(mine)) continue;
            anyRoute = true;
            int a = PLACE_NONE, b = PLACE_NONE;
            route.GetEnds(a, b);
            ends |= a == static_cast<int>(out[i]) || b == static_cast<int>(out[i]);
        }
        if (ends) out[kept++] = out[i];
    }
    return anyRoute ? kept : 0;
}

int IsTownSurveyIdle(int town) { return bIsTownId(town) && GetTownById(town).GetCounter16() == 0 ? 1 : 0; }

int nListSurveyRegions(int person, uint32_t* out) {
    if (!bIsAnyPersonId(person)) return 0;
    // A person without a merchant house leaves this unmarked, so no region is ruled out on account
    // of branches.
    bool marked[REGION_COUNT] = {};
    if (CMerchantHouse* house = CandidateListsHouseOf(person)) {
        for (int b = 0; b < BRANCH_COUNT; ++b) {
            const int place = house->GetBranchPlace(b);
            if (!bIsTownId(place)) continue;
            const int region = GetTownById(place).GetRegion();
            if (bIsValidRegionIndex(region)) marked[region] = true;
        }
    }
    int n = 0;
    for (int r = 0; r < 15; ++r) {
        if (marked[r]) continue;
        for (int t = FIRST_TOWN; t < FIRST_MOUNTAIN_FORT; ++t) {
            if (GetTownById(t).GetRegion() == r && IsTownSurveyIdle(t)) {
                out[n++] = static_cast<uint32_t>(r);
                // One idle town is enough, and stopping here keeps the region from being listed
                // twice.
                break;
            }
        }
    }
    return n;
}

int nListPirateZones(int faction, uint32_t* out, int riskyOnly) {
    if (!bIsWaterBandFactionId(faction)) return 0;
    int n = 0;
    for (int z = 0; z < WATERWAY_COUNT; ++z) {
        CWaterwayZone& zone = GetWaterwayTable().GetZone(z);
        if (zone.GetPortOwner() != faction) continue;
        if (riskyOnly && zone.GetRisk() < RISKY_ZONE) continue;
        out[n++] = static_cast<uint32_t>(z);
    }
    return n;
}

int nListNegotiableRoutes(int faction, uint32_t* out, int mustBeWell) {
    const int mine = GetProtagonistFactionId();
    int n = 0;
    for (int r = 0; r < TRADE_ROUTE_COUNT; ++r) {
        CTradeRoute& route = GetTradeRouteTable().GetRoute(r);
        if (route.GetTollFaction() != faction) continue;
        // A costly route is passed over only if it is also held up and its countdown is still
        // running; if one of the three fails, it stays in.
        if (route.GetCost() >= NO_RENEGOTIATION_COST && route.IsHeldUp() && route.GetCountdown() != 0) continue;
        const int trader = route.GetTraderFaction();
        if (!bIsValidFactionId(trader)) continue;
        CFaction& house = GetFactionById(trader);
        if (!house.IsMerchantHouse() || !IsPersonAvailable(house.GetHeadId(), mustBeWell)) continue;
        // Friendship is measured towards the protagonist's faction, not towards the faction passed
        // in, which only selects the routes by their toll.
        if (house.GetFriendshipLevel(mine) < 2) continue;
        out[n++] = static_cast<uint32_t>(r);
    }
    return n;
}

int IsTeamJobType(int type) {
    // The range is checked first so that the record lookup gets a type from 0 to 141.
    if (type < 0 || type > 141) return 0;
    return GetJobTypeTeamSize(GetJobTypeRecord(type)) > 1 ? 1 : 0;
}
