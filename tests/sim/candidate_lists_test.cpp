// The candidate lists of the assignment screens: places to survey, pirate
// zones and trade routes open to negotiation.
#include "sim/candidate_lists.h"
#include "sim_fixture.h"
#include "world/band_tables.h"
#include "world/player.h"
#include "world/trade_routes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using simtest::SimWorld;

class CandidateLists : public SimWorld {
protected:
    // Only the first n entries count, n being what the list function returned: the tests reuse one
    // array, so later slots may hold ids from an earlier call.
    static bool Listed(const uint32_t* list, int n, int id) {
        return std::find(list, list + n, static_cast<uint32_t>(id)) != list + n;
    }
};

TEST_F(CandidateLists, APlaceIsSurveyedUntilBothRespectsAreKnownExactly) {
    // The protagonist serves the owner of castle 0; castle 2 belongs to
    // another faction.
    int me = PERSON_NONE;
    const int target = 2;
    const int owner = GetPlaceById(target).GetOwnerFactionId();
    ASSERT_TRUE(bIsValidFactionId(owner));
    // Takes the first existing officer of a valid faction other than the owner's, since the rule
    // under test concerns another faction's castle.
    for (int id = 0; id < OFFICER_COUNT && me == PERSON_NONE; ++id) {
        CPerson& p = GetPerson(id);
        if (p.bExists() && bIsValidFactionId(p.GetFactionId()) && p.GetFactionId() != owner) me = id;
    }
    ASSERT_NE(me, PERSON_NONE);
    g_Shell.SetProtagonistId(me);
    const int mine = GetProtagonistFactionId();
    // A relation with the owner would hide the place by itself, so it is cleared before the intel
    // cases run.
    GetFactionById(mine).SetRelationStatus(owner, RELATION_NONE);
    CPlace& place = GetPlaceById(target);
    place.SetBattleFlag(0);
    // One detail at 2 is not enough: {2, 1} and {1, 2} stay listed, and only {2, 2} drops the
    // place.
    struct Case {
        int first, second;
        bool listed;
    } cases[] = {{2, 1, true}, {1, 2, true}, {0, 0, true}, {2, 2, false}};
    uint32_t list[PLACE_COUNT];
    for (const Case& c : cases) {
        place.SetIntelDetail(1, c.first);
        place.SetIntelDetail(2, c.second);
        const int n = nListSurveyablePlaces(list);
        EXPECT_EQ(Listed(list, n, target), c.listed) << c.first << c.second;
        for (int i = 0; i < n; ++i) EXPECT_FALSE(bIsTownId(static_cast<int>(list[i])));
    }
    // Nor while the protagonist's faction has a relation with the owner.
    place.SetIntelDetail(1, 0);
    // The last case left both details at 2, which would already hide the place. With the first
    // back at 0, only the alliance can keep it off the list.
    GetFactionById(mine).SetRelationStatus(owner, RELATION_ALLIED);
    EXPECT_FALSE(Listed(list, nListSurveyablePlaces(list), target));
}

TEST_F(CandidateLists, OnlyAWaterBandHasPirateZones) {
    uint32_t list[WATERWAY_COUNT];
    for (int f : {0, FIRST_MERCHANT_HOUSE_FACTION, FIRST_MOUNTAIN_BAND_FACTION})
        EXPECT_EQ(nListPirateZones(f, list, 0), 0) << f;
    // The band is read from the zone itself, so the list is asked of the faction that owns its
    // port.
    const int port = GetWaterwayTable().GetZone(0).GetPortOwner();
    ASSERT_TRUE(bIsWaterBandFactionId(port)) << port;
    EXPECT_TRUE(Listed(list, nListPirateZones(port, list, 0), 0));
    // With 1 as the last argument the zone's risk matters: 39 leaves it out and 40 brings it back.
    GetWaterwayTable().GetZone(0).SetRisk(39);
    EXPECT_FALSE(Listed(list, nListPirateZones(port, list, 1), 0));
    GetWaterwayTable().GetZone(0).SetRisk(40);
    EXPECT_TRUE(Listed(list, nListPirateZones(port, list, 1), 0));
}

TEST_F(CandidateLists, ARouteIsClosedToTalksOnlyWhenCostlyHeldUpAndWaiting) {
    int r = -1;
    for (int i = 0; i < TRADE_ROUTE_COUNT && r < 0; ++i) {
        // The route must link two towns and have a merchant house whose head passes the stricter
        // availability check, the one that illness fails.
        CTradeRoute& route = GetTradeRouteTable().GetRoute(i);
        const int trader = route.GetTraderFaction();
        if (route.LinksTwoTowns() && bIsMerchantHouseFactionId(trader) &&
            IsPersonAvailable(GetFactionById(trader).GetHeadId(), 1))
            r = i;
    }
    ASSERT_GE(r, 0) << "the sample world needs a route run by a house";
    CTradeRoute& route = GetTradeRouteTable().GetRoute(r);
    const int recorded = 0;
    route.SetTollFaction(recorded);
    GetFactionById(route.GetTraderFaction()).SetFriendship(GetProtagonistFactionId(), 9);
    // Each of the first three cases lifts one condition: no countdown, not held up, or a cost one
    // below 60000. The route closes only when all three hold.
    struct Case {
        int cost, heldUp, countdown;
        bool offered;
    } cases[] = {{60000, 1, 0, true}, {60000, 0, 5, true}, {59999, 1, 5, true}, {60000, 1, 5, false}};
    uint32_t list[TRADE_ROUTE_COUNT];
    for (const Case& c : cases) {
        route.SetCost(c.cost);
        route.SetHeldUp(c.heldUp);
        route.SetCountdown(c.countdown);
        EXPECT_EQ(Listed(list, nListNegotiableRoutes(recorded, list, 1), r), c.offered)
            << c.cost << " " << c.heldUp << " " << c.countdown;
    }
}

TEST_F(CandidateLists, AvailabilityAndFreedomDifferInIllnessAndTheHome) {
    CPerson& p = GetPerson(1);
    ASSERT_TRUE(p.bExists());
    p.SetAbsent(0);
    p.SetIll(1);
    // Illness bars him only when the second argument is 1.
    EXPECT_EQ(IsPersonAvailable(1, 0), 1);
    EXPECT_EQ(IsPersonAvailable(1, 1), 0);
    p.SetIll(0);
    // He is well again by now, so the battle at his home place alone makes him unavailable, even
    // with 0 as second argument, yet he still counts as free.
    GetPlaceById(p.GetHomePlaceId()).SetBattleFlag(1);
    EXPECT_EQ(IsPersonAvailable(1, 0), 0);
    EXPECT_EQ(IsPersonFree(1), 1);
    EXPECT_EQ(IsPersonAvailable(1000, 0), 0);
    EXPECT_EQ(IsTeamJobType(70), 1);
    EXPECT_EQ(IsTeamJobType(3), 0);
    EXPECT_EQ(IsTeamJobType(142), 0);
}

}  // namespace
