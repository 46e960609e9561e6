/*
 * Drives a route-following map mover tick by tick and checks where it stands, how many ticks a
 * walk takes and what a saved route gives back. A test first needs cells in the grids, painted
 * here or loaded with the sample world; then it puts the mover on a cell, plans a route or sets a
 * single step, and only then ticks it. The grids are global, so the fixtures free them after each
 * test.
 */
#include "map_fixture.h"
#include "sample_world.h"
#include "shell/save_file.h"
#include "world/map_mover.h"
#include "world/route_search.h"
#include "world/world_constants.h"

namespace {

// Answers the mover's questions about itself from plain fields, so a test can change the answers
// between two plans on the same object.
struct TestMover : CMapMover {
    int faction = 0;
    int unrestricted = 0;
    int IsActive() const override { return 1; }
    int GetFactionId() const override { return faction; }
    int IsUnrestricted() const override { return unrestricted; }
};

// The limit keeps a mover that never arrives from hanging the run. A result equal to the limit may
// mean the walk was cut off, so callers pass one well above what they expect, such as 1000 for a
// walk of 70.
int TicksUntilIdle(CMapMover& mover, int limit) {
    int ticks = 0;
    while (!mover.IsIdle() && ticks < limit) {
        mover.StepAlongRoute();
        ++ticks;
    }
    return ticks;
}

using MapMover = MapFixture;

TEST_F(MapMover, ADelayOfThreeMovesOnTheFourthTick) {
    Land(0, 0, 20, 20);
    Apply();
    TestMover mover;
    mover.ResetAt({5, 5}, 0);
    mover.SetSingleStepCode(DIR_RIGHT);
    mover.SetDelay(3);
    // A delay of 3 uses up ticks 1 to 3 with the mover still on (5, 5); the fourth TakeStep moves
    // it.
    for (int tick = 1; tick <= 3; ++tick) {
        mover.TakeStep();
        EXPECT_EQ(mover.GetPosition(), (MapPoint{5, 5})) << tick;
    }
    mover.TakeStep();
    EXPECT_EQ(mover.GetPosition(), (MapPoint{6, 5}));
    EXPECT_EQ(mover.GetDelay(), 0);
}

TEST_F(MapMover, ACellOfTheSmallMapTakesFortyEightTicks) {
    sub.Fill(0, 0, SUB_MAP_WIDTH, SUB_MAP_HEIGHT, kit::MapCell(2, 62));
    Apply();
    TestMover mover;
    mover.ResetAt({3, 3}, 1);
    ASSERT_EQ(mover.bPlanRouteToPoint({5, 3}, 0), 1);
    std::vector<int> moves;
    // The move comes at the start of a cell's 48 ticks: on tick 1, then on 1 + 48 = 49. Running on
    // to 100 passes tick 97, where a third move would show up.
    for (int tick = 1; tick <= 100; ++tick) {
        const MapPoint before = mover.GetPosition();
        mover.StepAlongRoute();
        if (!(mover.GetPosition() == before)) moves.push_back(tick);
    }
    EXPECT_EQ(moves, (std::vector<int>{1, 49}));
    EXPECT_EQ(mover.GetPosition(), (MapPoint{5, 3}));
    EXPECT_TRUE(mover.IsIdle());
}

TEST_F(MapMover, PlacingKeepsOrClearsTheChainAndAnIdleMoverFacesDown) {
    Land(0, 0, 20, 20);
    Apply();
    TestMover mover;
    EXPECT_EQ(mover.GetNextDirection(), DIR_DOWN);
    // The count is written straight into the plan, with no real steps behind it, to show which
    // calls drop it: PlaceAt leaves 2, while ResetAt and PlaceAtPlace bring it to 0.
    mover.Plan().count = 2;
    mover.PlaceAt({3, 3}, 0);
    EXPECT_EQ(mover.GetChainCount(), 2);
    mover.ResetAt({3, 3}, 0);
    EXPECT_EQ(mover.GetChainCount(), 0);
    mover.Plan().count = 2;
    mover.PlaceAtPlace(5, 0);
    EXPECT_EQ(mover.GetChainCount(), 0);
    // A single step sets its neighbour as destination.
    mover.ResetAt({3, 3}, 0);
    mover.SetSingleStep(DIR_LEFT);
    EXPECT_EQ(mover.GetDestination(), (MapPoint{2, 3}));
    EXPECT_EQ(mover.GetNextDirection(), DIR_LEFT);
    MapPoint next;
    EXPECT_EQ(mover.bGetNextPoint(next), 1);
    EXPECT_EQ(next, (MapPoint{2, 3}));
}

TEST_F(MapMover, OnlyAnUnrestrictedMoverTakesTheNearShortcut) {
    Land(0, 0, 100, 60);
    Apply();
    TestMover mover;
    mover.unrestricted = 1;
    mover.ResetAt({10, 10}, 0);
    // The limits are 41 columns and 29 rows: from (10, 10), x = 51 with y = 39 still passes, while
    // x = 52 or y = 40 fails by itself.
    mover.SetDestinationPoint({51, 39});
    EXPECT_EQ(mover.IsDestinationNear(), 1);
    mover.SetDestinationPoint({52, 10});
    EXPECT_EQ(mover.IsDestinationNear(), 0);
    mover.SetDestinationPoint({10, 40});
    EXPECT_EQ(mover.IsDestinationNear(), 0);
    // A restricted mover gets 0 even for the cell next to it.
    mover.unrestricted = 0;
    mover.SetDestinationPoint({11, 10});
    EXPECT_EQ(mover.IsDestinationNear(), 0);
    // Walking the open land to a near point: one tick a cell of open land.
    mover.unrestricted = 1;
    ASSERT_EQ(mover.bPlanRouteToPoint({51, 39}, 0), 1);
    // No step is diagonal, so the two distances add up to 70.
    EXPECT_EQ(mover.GetStepCount(), 41 + 29);
    EXPECT_EQ(TicksUntilIdle(mover, 1000), 70);
    EXPECT_EQ(mover.GetPosition(), (MapPoint{51, 39}));
}

// The sample world with its painted grids.
class SampleMover : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        ASSERT_EQ(g_LandMap.LoadMainMap(), 1);
    }
    void TearDown() override {
        g_LandMap.FreeCells();
        SampleWorldTest::TearDown();
    }
};

TEST_F(SampleMover, AMoverWalksARouteInAsManyTicksAsItsLength) {
    for (int r : {0, 1, 2, 100, 300}) {
        const RouteRecord& route = *GetRouteRecord(r);
        ASSERT_FALSE(route.IsSeaLane()) << r;
        TestMover mover;
        mover.faction = FACTION_NONE;
        mover.PlaceAtPlace(route.placeA, 0);
        ASSERT_EQ(mover.bPlanRouteToPlace(route.placeB), 1) << r;
        const int ticks = TicksUntilIdle(mover, 20000);
        EXPECT_EQ(mover.GetPosition(), GetPlaceMapPoint(route.placeB)) << r;
        EXPECT_EQ(static_cast<uint32_t>(ticks), nGetRouteCost(route.placeA, route.placeB)) << r;
    }
}

TEST_F(SampleMover, AFarUnrestrictedMoverPlansThroughTheRouteNetwork) {
    // Two castles connected by routes, more than 42 columns apart.
    int from = -1, to = -1;
    // The break leaves only the inner loop; the outer one ends because from is no longer negative.
    // If no pair fits, from stays -1 and the assertion below stops the test before it is used as a
    // place.
    for (int a = 0; a < CASTLE_COUNT && from < 0; ++a)
        for (int b = a + 1; b < CASTLE_COUNT; ++b) {
            const MapPoint pa = GetPlaceMapPoint(a), pb = GetPlaceMapPoint(b);
            if (std::abs(pa.x - pb.x) >= 60 && std::abs(pa.y - pb.y) < 20 && nGetRouteCost(a, b) < 65535) {
                from = a;
                to = b;
                break;
            }
        }
    ASSERT_GE(from, 0);
    TestMover mover;
    mover.faction = FACTION_NONE;
    mover.unrestricted = 1;
    mover.PlaceAtPlace(from, 0);
    ASSERT_EQ(mover.bPlanRouteToPoint(GetPlaceMapPoint(to), 0), 1);
    // A leg place shows that the plan goes by way of a place on the network, while the destination
    // stays the final point.
    EXPECT_NE(mover.GetLegPlace(), PLACE_NONE);
    EXPECT_EQ(mover.GetDestination(), GetPlaceMapPoint(to));
    EXPECT_EQ(static_cast<uint32_t>(TicksUntilIdle(mover, 20000)), nGetRouteCost(from, to));
    EXPECT_EQ(mover.GetPosition(), GetPlaceMapPoint(to));
}

TEST_F(MapMover, ARouteMovesThroughTheSaveStreamAndABadOneIsRefused) {
    Land(0, 0, 20, 20);
    Apply();
    TestMover mover;
    mover.ResetAt({5, 5}, 0);
    mover.SetSingleStepCode(DIR_RIGHT);
    mover.SetDelay(7);
    mover.Plan().legPlace = 12;
    CSaveMemoryStream out;
    out.OpenForWrite();
    ASSERT_EQ(mover.bSaveRoute(&out), 1);
    EXPECT_EQ(out.nGetByteCount(), 630u);
    std::vector<uint8_t> bytes = out.Bytes();

    TestMover copy;
    CSaveMemoryStream in;
    in.OpenForRead(bytes);
    ASSERT_EQ(copy.bLoadRoute(&in), 1);
    EXPECT_EQ(copy.GetPosition(), (MapPoint{5, 5}));
    EXPECT_EQ(copy.GetDelay(), 7);
    EXPECT_EQ(copy.GetLegPlace(), 12);
    EXPECT_EQ(copy.GetStepCount(), 1);
    // The header alone, then a body with 252 steps: the mover keeps what it had.
    TestMover header;
    // The stream is opened again before each load so that reading starts at the first byte. The
    // header brings the delay of 7 but not the leg place of 12, which comes with the body.
    in.OpenForRead(bytes);
    ASSERT_EQ(header.bLoadRouteHeader(&in), 1);
    EXPECT_EQ(header.GetDelay(), 7);
    EXPECT_EQ(header.GetLegPlace(), 0);
    // Byte 4 carries the step count. The second refusal is a stream cut to 100 of its 630 bytes;
    // after both, the copy still has its one step.
    bytes[4] = 252;
    in.OpenForRead(bytes);
    EXPECT_EQ(copy.bLoadRoute(&in), 0);
    in.OpenForRead(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 100));
    EXPECT_EQ(copy.bLoadRoute(&in), 0);
    EXPECT_EQ(copy.GetStepCount(), 1);
}

}  // namespace
