/*
 * Checks the sample world's painted grids against its place and route tables. The fixture loads
 * both grids into globals for each test. One test looks places up by their map points, the other
 * replays each route's stored steps and adds up the cost of the cells entered.
 */
#include "sample_world.h"
#include "world/grid_path.h"
#include "world/route_search.h"
#include "world/world_constants.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

namespace {

// The sample world with the kit's painted grids.
class SampleMap : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        // A failed load here is fatal, so gtest skips the test body but still runs TearDown.
        ASSERT_EQ(g_LandMap.LoadMainMap(), 1);
        ASSERT_EQ(g_SubLandMap.LoadSubMap(), 1);
    }
    void TearDown() override {
        g_LandMap.FreeCells();
        g_SubLandMap.FreeCells();
        SampleWorldTest::TearDown();
    }
};

TEST_F(SampleMap, EveryPlaceStandsOnItsOwnCellOfItsMap) {
    for (int place = 0; place < PLACE_COUNT; ++place) {
        const MapPoint p = GetPlaceMapPoint(place);
        // Places of province 9 are looked up on grid 1, all others on grid 0.
        const CMapGrid& grid = GetMapGrid(GetPlaceProvince(place) == 9 ? 1 : 0);
        EXPECT_EQ(grid.GetPlaceIdAtPoint(p), place);
        EXPECT_EQ(grid.GetCountryIdAtPoint(p), GetPlaceStaticRecord(place).country) << place;
    }
    // A sea fort is a port of its zone: stored water beside it.
    for (int fort = FIRST_SEA_FORT; fort < PLACE_COUNT; ++fort) {
        const MapPoint p = GetPlaceMapPoint(fort);
        const int zone = GetPlaceStaticRecord(fort).waterway;
        int ports = 0;
        for (int d = 0; d < 4; ++d) {
            // Each direction starts again from the fort's own point, so the steps don't add up.
            MapPoint n = p;
            StepOnMap(n, d, 0, 0, 0);
            ports += g_LandMap.GetTerrainAtPoint(n) == TERRAIN_WATER && g_LandMap.GetWaterwayAtPoint(n) == zone;
        }
        EXPECT_GT(ports, 0) << fort;
        EXPECT_EQ(CanReachRouteGraphByWater(fort, 110), 1) << fort;
    }
}

TEST_F(SampleMap, EveryRouteWalksFromBToAWithItsStoredLength) {
    static_assert(MAP_ROUTE_COUNT == 489);
    for (int r = 0; r < MAP_ROUTE_COUNT; ++r) {
        const RouteRecord& route = *GetRouteRecord(r);
        // The walk empties this list with PopLast, so it takes a local copy.
        StepList steps = *GetRoutePath(r);
        ASSERT_GT(steps.Count(), 0) << r;
        EXPECT_LE(steps.Count(), 251) << r;
        MapPoint at = GetPlaceMapPoint(route.placeB);
        uint32_t cost = 0;
        while (steps.Count() > 0) {
            ASSERT_EQ(StepOnMap(at, steps.PopLast(), 0, 0, 0), 1) << "route " << r;
            // The step has already moved the point, so the cell entered is charged: B's own cell
            // is left out and A's counted. Entering cells of cost 2, 3 and 4 must match a stored
            // length of 9.
            cost += static_cast<uint32_t>(g_LandMap.nGetMoveCostAtPoint(at, MOVE_ARMY, 0));
        }
        EXPECT_EQ(at, GetPlaceMapPoint(route.placeA)) << "route " << r;
        EXPECT_EQ(cost, static_cast<uint32_t>(route.GetLength())) << "route " << r;
    }
}

}  // namespace
