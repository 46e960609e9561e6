#include "sample_world.h"
#include "tools/map_route_writer.h"
#include "world/fort_network.h"
#include "world/route_search.h"
#include "world/world_constants.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The sample world as the scenario starts it: forces 0, 1, 2 hold castles
// 0..2, 3..5 and 6..8; force 0 is allied with force 1, force 2 serves force 1,
// forces 0 and 2 have no relation.
class RouteWorld : public worldtest::SampleWorldTest {
protected:
    void TearDown() override {
        LoadWorldConstants();
        g_World.Reset();
        SampleWorldTest::TearDown();
    }

    struct Route {
        int a, b, length, sea;
    };
    // Replaces the map routes by the given ones (the rest join nothing) and
    // keeps the scenario's holders.
    static void UseRoutes(const std::vector<Route>& routes) {
        std::vector<RouteRecord> rows;
        std::vector<kit::RoutePath> paths(MAP_ROUTE_COUNT);
        for (size_t r = 0; r < routes.size(); ++r) {
            rows.push_back({static_cast<uint16_t>(routes[r].a), static_cast<uint16_t>(routes[r].b),
                            static_cast<uint16_t>(routes[r].sea ? ROUTE_SEA_LANE : 0)});
            paths[r].length = static_cast<uint16_t>(routes[r].length);
        }
        std::vector<uint8_t> image = kit::BuildRouteConstantsImage(rows);
        ASSERT_TRUE(LoadWorldConstantsImage(image));
        GetPlaceTable().ResetWiring();
        ASSERT_TRUE(GetPlaceTable().bTakeRouteFile(kit::BuildMapRouteImage(paths)));
    }
};

TEST_F(RouteWorld, RouteDaysAreZeroToItselfAndTheMostWhenUnreachable) {
    UseRoutes({{6, 0, 30, 0}, {0, 190, 20, 0}});
    EXPECT_EQ(nGetRouteCost(6, 190), 50u);
    EXPECT_EQ(nGetRouteDays(6, 190), 3u);
    EXPECT_EQ(nGetRouteDays(6, 6), 0u);
    EXPECT_EQ(nGetRouteCost(6, 100), 65535u);
    EXPECT_EQ(nGetRouteDays(6, 100), 2731u);
    EXPECT_EQ(nGetRouteDays(6, 300), 2731u);
}

TEST_F(RouteWorld, ACastleOfNoRelationCostsMoreToEnterUnlessItIsTheExemptTarget) {
    // Force 2 (castle 6) passes castle 0 of force 0 and castle 3 of force 1.
    UseRoutes({{6, 0, 10, 0}, {0, 190, 10, 0}, {6, 3, 10, 0}, {3, 191, 10, 0}});
    CRouteSearch homeward(2, ROUTE_OWN_ALLIED | ROUTE_OWN_SERVED | ROUTE_OWN_SERVING, 0, 1);
    homeward.ResetNodes();
    homeward.SetStart(6, 0);
    EXPECT_EQ(homeward.nGetCostTo(190), 10u + 1024u + 10u);
    EXPECT_EQ(homeward.nGetCostTo(191), 20u);
    EXPECT_EQ(homeward.nGetCostTo(0), 1034u);
    // As a travel cost the castle is the exempt target; beyond it the held
    // castle of no relation bars the way.
    EXPECT_EQ(nGetTravelCost(6, 0), 10u);
    EXPECT_EQ(nGetTravelCost(6, 190), 65535u);
    EXPECT_EQ(nGetTravelCost(6, 191), 20u);
    EXPECT_EQ(nGetTravelCost(190, 6), 65535u);  // towns have no travel cost
    // Nobody pays with the no-penalty word.
    CRouteSearch free(2, 7, 1, 0);
    free.ResetNodes();
    free.SetStart(6, 0);
    EXPECT_EQ(free.nGetCostTo(190), 20u);
}

TEST_F(RouteWorld, AWaterBandTakesLandRoutesOnlyWithTheNoPenaltyWordAtFiveTimesTheirLength) {
    UseRoutes({{258, 259, 40, 1}, {259, 190, 10, 0}});
    CRouteSearchBase bound(110, 0);
    bound.ResetNodes();
    bound.SetNodeCost(258, 0);
    EXPECT_EQ(bound.nGetNodeCost(259), 40u);
    EXPECT_EQ(bound.UsesSeaLaneTo(259), 1);
    EXPECT_EQ(bound.nGetNodeCost(190), 65535u);
    CRouteSearchBase ashore(110, 1);
    ashore.ResetNodes();
    ashore.SetNodeCost(258, 0);
    EXPECT_EQ(ashore.nGetNodeCost(190), 40u + 50u);
    // A force pays a sea lane's length ten times again in its second cost.
    CRouteSearchBase force(3, 0);
    force.ResetNodes();
    force.SetNodeCost(258, 0);
    EXPECT_EQ(force.nGetNodeCost(190), 50u);
    EXPECT_EQ(force.nGetNodeSecondCost(190), 50u + 400u);
}

TEST_F(RouteWorld, TheRouteChainListsTheLastRouteFirstAndEqualWaysKeepTheFirstFound) {
    // Two ways of 30 from 180 to 183: over 181 (routes 0, 1) and over 182
    // (routes 2, 3); 181 is settled first.
    UseRoutes({{180, 181, 10, 0}, {181, 183, 20, 0}, {180, 182, 20, 0}, {182, 183, 10, 0}});
    CRouteSearchBase search(FACTION_NONE, 0);
    search.ResetNodes();
    search.SetNodeCost(180, 0);
    uint16_t chain[ROUTE_CHAIN_LENGTH];
    int count = -1;
    EXPECT_EQ(search.nGetRouteChain(183, count, chain), 180);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(chain[0], 1);
    EXPECT_EQ(chain[1], 0);
    EXPECT_EQ(chain[2], MAP_ROUTE_NONE);
    EXPECT_EQ(search.nGetRouteChain(200, count, chain), PLACE_NONE);
    EXPECT_EQ(count, 0);
}

TEST_F(RouteWorld, CollectorsAndTheFrontierTest) {
    // Castle 6 (force 2) beside castles 7 (own), 3 (force 1, served) and 0
    // (force 0, no relation); castle 1 (force 0) lies beyond castle 0.
    UseRoutes({{6, 7, 5, 0}, {6, 3, 5, 0}, {6, 0, 5, 0}, {0, 1, 5, 0}, {7, 190, 5, 0}});
    uint32_t out[PLACE_COUNT] = {};
    EXPECT_EQ(nListReachableCastles(6, ROUTE_OWN_SERVED, out, 10), 1);
    EXPECT_EQ(out[0], 0u);
    EXPECT_EQ(nListReachableCastles(6, 0, out, 10), 2);
    EXPECT_EQ(nListReachableCastles(6, 0, out, 1), 1);
    // Towns and ids of no place reach nothing.
    EXPECT_EQ(nListReachableCastles(190, 0, out, 10), 0);
    EXPECT_EQ(nListReachableCastles(400, 0, out, 10), 0);
    uint32_t factions[FACTION_COUNT] = {};
    EXPECT_EQ(nListReachableFactions(factions, 2, ROUTE_OWN_SERVED | ROUTE_KIND_CASTLE), 1);
    EXPECT_EQ(factions[0], 0u);
    EXPECT_EQ(nListOwnCastlesReachable(6, out, 2, 7, 100), 2);
    EXPECT_EQ(nListOwnCastlesReachable(6, out, 2, 7, 0), 0);
    // The first ring of castles around castle 6 holds an own-side castle
    // (7) and a foreign one (0).
    EXPECT_EQ(TestFrontierCastles(6, 0, 1), 0u);
    EXPECT_EQ(TestFrontierCastles(6, 0, 0), 1u);
    EXPECT_EQ(TestFrontierCastles(190, 0, 0), 275u);
}

// Records every place the search looks at as settled, with its level.
class VisitLog : public CRouteSearchBase {
public:
    VisitLog() : CRouteSearchBase(FACTION_NONE, 0) {}
    int IsGoal(int place) override {
        visits.emplace_back(static_cast<int>(GetLevel()), place);
        return 0;
    }
    std::vector<std::pair<int, int>> visits;
};

TEST_F(RouteWorld, PlacesAreSettledByLevelThenIdAndALevelAWayOfNoLengthReachesIsWalkedAgain) {
    struct Case {
        const char* name;
        std::vector<Route> routes;
        std::vector<int> targets;  // searched one after the other; 275 to the end
        std::vector<std::pair<int, int>> visits;
        std::vector<int> costs;  // of 180..185 afterwards
    };
    const std::vector<Case> cases = {
        {"equal costs go by id, farther levels after",
         {{180, 183, 7, 0}, {180, 181, 7, 0}, {181, 182, 1, 0}, {183, 184, 1, 0}},
         {PLACE_NONE},
         {{0, 180}, {7, 181}, {7, 183}, {8, 182}, {8, 184}},
         {0, 7, 8, 7, 8, 65535}},
        {"a way of no length to a later id: that place joins the walk, then the level is walked again",
         {{180, 182, 10, 0}, {180, 181, 10, 0}, {181, 183, 0, 0}, {182, 184, 5, 0}, {183, 185, 3, 0}},
         {PLACE_NONE},
         {{0, 180}, {10, 181}, {10, 182}, {10, 183}, {10, 181}, {10, 182}, {10, 183}, {13, 185}, {15, 184}},
         {0, 10, 10, 10, 15, 13}},
        {"a way of no length to an earlier id: that place waits for the second walk",
         {{180, 182, 10, 0}, {180, 181, 20, 0}, {182, 181, 0, 0}},
         {PLACE_NONE},
         {{0, 180}, {10, 182}, {10, 181}, {10, 182}},
         {0, 10, 10, 65535, 65535, 65535}},
        {"a search stopped at its target walks that level again from its first place",
         {{180, 182, 10, 0}, {180, 181, 10, 0}, {181, 183, 0, 0}, {182, 184, 5, 0}, {183, 185, 3, 0}},
         {182, 185, PLACE_NONE},
         {{0, 180}, {10, 181}, {10, 182}, {10, 181}, {10, 182}, {10, 183}, {13, 185}, {13, 185}, {15, 184}},
         {0, 10, 10, 10, 15, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseRoutes(c.routes);
        VisitLog search;
        search.ResetNodes();
        search.SetNodeCost(180, 0);
        for (int target : c.targets) search.bRunTo(target);
        EXPECT_EQ(search.visits, c.visits);
        for (int p = 180; p <= 185; ++p) EXPECT_EQ(search.Node(p).cost, c.costs[p - 180]) << "place " << p;
    }
}

TEST_F(RouteWorld, TravelCostsToManyPlacesMatchOneSearchPerPlace) {
    // Castles of the three forces (no relation between forces 0 and 2, so
    // castles 0..2 are charged for force 2 and bar its way), towns between,
    // equal ways, a way of no length and places nothing reaches.
    const std::vector<std::vector<Route>> networks = {
        {{6, 0, 10, 0}, {0, 190, 10, 0}, {6, 3, 10, 0}, {3, 191, 10, 0}, {191, 0, 5, 0}, {190, 1, 7, 0}},
        {{6, 7, 5, 0},
         {7, 8, 5, 0},
         {8, 192, 0, 0},
         {192, 3, 12, 0},
         {3, 0, 4, 0},
         {0, 1, 4, 0},
         {1, 193, 9, 1},
         {6, 193, 40, 0},
         {7, 194, 3, 0},
         {194, 195, 3, 0},
         {195, 3, 3, 0}},
        {{0, 3, 20000, 0}, {3, 6, 20000, 0}, {6, 190, 20000, 0}, {190, 191, 20000, 0}},
    };
    std::vector<uint32_t> places;
    for (uint32_t p = 0; p < PLACE_COUNT; ++p) places.push_back(p);
    places.push_back(PLACE_COUNT + 25);
    for (size_t n = 0; n < networks.size(); ++n) {
        UseRoutes(networks[n]);
        for (int from : {0, 3, 6, 7, 190, PLACE_COUNT + 25}) {
            std::vector<uint32_t> costs(places.size(), 1);
            ListTravelCosts(from, places.data(), static_cast<int>(places.size()), costs.data());
            for (size_t i = 0; i < places.size(); ++i)
                EXPECT_EQ(costs[i], nGetTravelCost(from, static_cast<int>(places[i])))
                    << "network " << n << " from " << from << " to " << places[i];
        }
    }
    UseRoutes(networks[0]);
    const uint32_t some[] = {190, 1, 6};
    uint32_t out[3] = {};
    ListTravelCosts(6, some, 3, out);
    EXPECT_EQ(out[0], 65535u);  // beyond castle 0, which bars force 2's way
    EXPECT_EQ(out[1], 65535u);
    EXPECT_EQ(out[2], 0u);
}

// Puts a master into a mountain fort's row.
void SetFortMaster(int fort, int person) {
    GetPlaceTable().MountainFortRows()[fort - FIRST_MOUNTAIN_FORT].master = static_cast<uint16_t>(person);
}

TEST_F(RouteWorld, TheMountainFortSearchListsTheFirstRingOfForeignForts) {
    // Fort 257 of force 0, fort 255 of force 2 (no relation between them),
    // the bands' forts unheld.
    for (int f = FIRST_MOUNTAIN_FORT; f < FIRST_SEA_FORT; ++f) SetFortMaster(f, PERSON_NONE);
    SetFortMaster(257, 0);
    SetFortMaster(255, 20);
    uint32_t out[MOUNTAIN_FORT_COUNT] = {};
    EXPECT_EQ(nListMountainFortsFrom(out, 257, 0, 12), 1);
    EXPECT_EQ(out[0], 255u);
    EXPECT_EQ(nListReachableMountainForts(257, 0, out, 12), 1);
    // The foreign forts behind 255 are never reached; once 255 is the band's
    // own, the search goes on to its neighbours and lists them in id order.
    SetFortMaster(254, 20);
    SetFortMaster(256, 20);
    EXPECT_EQ(nListMountainFortsFrom(out, 257, 0, 12), 1);
    EXPECT_EQ(out[0], 255u);
    SetFortMaster(255, 0);
    ASSERT_EQ(nListMountainFortsFrom(out, 257, 0, 12), 2);
    EXPECT_EQ(out[0], 254u);
    EXPECT_EQ(out[1], 256u);
    SetFortMaster(254, PERSON_NONE);
    SetFortMaster(256, PERSON_NONE);
    SetFortMaster(255, 20);
    // An unheld fort is passed, never listed.
    SetFortMaster(255, PERSON_NONE);
    EXPECT_EQ(nListMountainFortsFrom(out, 257, 0, 12), 0);
    EXPECT_EQ(HasForeignMountainFortNeighbour(257, 0), 0);
    SetFortMaster(255, 20);
    EXPECT_EQ(HasForeignMountainFortNeighbour(257, 0), 1);
    // 256's row does not list 254.
    SetFortMaster(256, 0);
    SetFortMaster(254, 20);
    SetFortMaster(255, PERSON_NONE);
    EXPECT_EQ(HasForeignMountainFortNeighbour(256, 0), 0);
    // A base that is no fort of the network lists nothing.
    EXPECT_EQ(nListMountainFortsFrom(out, PLACE_NONE, 0, 12), 0);
    EXPECT_EQ(nListMountainBandReach(out, 3, 0), 0);
    EXPECT_EQ(GetMountainFortNeighbour(250, 3), 251);
    EXPECT_EQ(AreMountainFortsNeighbours(250, 252), 1);
    EXPECT_EQ(AreMountainFortsNeighbours(252, 250), 0);
}

}  // namespace
