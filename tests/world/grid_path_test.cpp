/*
 * Checks the grid search on small hand-made maps, then the two lists it works with. The map tests
 * paint cells through the fixture, call Apply, build a finder for one way of moving and call Start
 * before they trace, grow or search. A traced StepList holds the first step to walk at its end, so
 * the tests pop it to follow the path from start to target. The last two tests need no map and
 * check the candidate list and the packed step list by themselves.
 */
#include "map_fixture.h"
#include "world/grid_path.h"

#include <vector>

namespace {

using GridPath = MapFixture;

// The codes of a step list in walking order (popped from the end).
std::vector<int> WalkingOrder(StepList steps) {
    // The list comes in by value, so emptying it here leaves the caller's list whole for later
    // counts.
    std::vector<int> out;
    while (steps.Count() > 0) out.push_back(steps.PopLast());
    return out;
}

// Where the steps lead from a start.
MapPoint Walk(MapPoint from, const StepList& steps, int onSubMap = 0) {
    for (int code : WalkingOrder(steps)) StepOnMap(from, code, onSubMap, 0, 5);
    return from;
}

struct Collected : CPlaceCostSink {
    std::vector<std::pair<uint32_t, uint32_t>> places;
    void TakePlace(uint32_t place, uint32_t cost) override { places.emplace_back(place, cost); }
};

TEST_F(GridPath, EqualCostPathsKeepNearTheLineAndThePreviousDirection) {
    Land(0, 0, 30, 30);
    Apply();
    CGridPathFinder finder(MOVE_ARMY, 5, 0, 0);
    finder.Start({10, 10});
    StepList steps;
    ASSERT_EQ(finder.bTracePath(steps, {13, 13}, 0), 1);
    // Many six-step paths cost the same here. The expected one passes (10,11), (11,11), (12,11),
    // (12,12), (12,13) and so never strays more than one cell from the diagonal.
    EXPECT_EQ(WalkingOrder(steps), (std::vector<int>{DIR_DOWN, DIR_RIGHT, DIR_RIGHT, DIR_DOWN, DIR_DOWN, DIR_RIGHT}));
    finder.Start({10, 10});
    ASSERT_EQ(finder.bTracePath(steps, {16, 10}, 0), 1);
    EXPECT_EQ(WalkingOrder(steps), std::vector<int>(6, DIR_RIGHT));
}

TEST_F(GridPath, CostsFollowTheTerrainAndPathsGoAroundWhatBars) {
    // A wall of impassable ground with one gap at its lower end, rough ground
    // (terrain 3) before it.
    Land(0, 0, 20, 20);
    main.Fill(8, 0, 1, 15, kit::MapCell(11, kCountry));
    Land(3, 0, 2, 20, 3);
    Apply();
    CGridPathFinder finder(MOVE_ARMY, 5, 0, 0);
    finder.Start({2, 2});
    // The cost counts the cells entered, not the start: columns 3 and 4 are rough at 2 each,
    // columns 5 and 6 cost 1 each, 6 in all.
    EXPECT_EQ(finder.nGrowToPoint({6, 2}, 0), 2 + 2 + 1 + 1);
    finder.Start({2, 2});
    StepList steps;
    ASSERT_EQ(finder.bTracePath(steps, {12, 2}, 0), 1);
    EXPECT_EQ(Walk({2, 2}, steps), (MapPoint{12, 2}));
    // The wall fills rows 0 to 14 of column 8, so row 15 is the first open one: 13 steps down, 10
    // to the right and 13 back up make 36.
    EXPECT_EQ(steps.Count(), 10 + 2 * 13);
    // The costs of the trace's own wave can still be read afterwards. The two rough columns add 1
    // each to the 36 steps, giving 38.
    EXPECT_EQ(finder.nGetCostAt({12, 2}), 10 + 2 * 13 + 2);
}

TEST_F(GridPath, AnUnreachableTargetIsNoWay) {
    Land(0, 0, 10, 10);
    Land(20, 20, 3, 3);  // an island of land
    main.Set(5, 9, kit::MapCell(11, kCountry));
    Apply();
    CGridPathFinder finder(MOVE_ARMY, 5, 0, 0);
    finder.Start({1, 1});
    StepList steps;
    steps.Push(DIR_UP);
    EXPECT_EQ(finder.bTracePath(steps, {21, 21}, 0), 0);
    EXPECT_EQ(finder.nGrowToPoint({21, 21}, 0), 0);
    // An impassable target: no step leaves it.
    finder.Start({1, 1});
    EXPECT_EQ(finder.bTracePath(steps, {5, 9}, 0), 0);
    // The two failures differ: 0 for open ground the wave never reaches, 65535 for a target that
    // is itself impassable.
    EXPECT_EQ(finder.nGrowToPoint({5, 9}, 0), 65535);
    // The target is the start: nothing to walk.
    finder.Start({1, 1});
    // A leftover step goes in first, so the count of 0 below shows that the trace empties the list
    // even when it has nothing to add.
    steps.Push(DIR_UP);
    EXPECT_EQ(finder.bTracePath(steps, {1, 1}, 0), 1);
    EXPECT_EQ(steps.Count(), 0);
}

TEST_F(GridPath, APathLongerThanAStepListHoldsFails) {
    Land(0, 0, 300, 1);
    Apply();
    CGridPathFinder finder(MOVE_ARMY, 5, 0, 0);
    finder.Start({0, 0});
    StepList steps;
    ASSERT_EQ(finder.bTracePath(steps, {251, 0}, 0), 1);
    EXPECT_EQ(steps.Count(), 251);
    finder.Start({0, 0});
    EXPECT_EQ(finder.bTracePath(steps, {252, 0}, 0), 0);
}

TEST_F(GridPath, WithoutPassThroughAPathStartsOnAPlaceButCrossesNoOther) {
    // A corridor of three rows; place 40 blocks the middle row.
    Land(0, 0, 12, 3);
    main.Set(0, 1, kit::MapPlaceCell(30, kCountry));
    main.Set(5, 1, kit::MapPlaceCell(40, kCountry));
    Apply();
    CGridPathFinder finder(MOVE_ARMY, 5, 0, 0);
    finder.Start({0, 1});
    StepList steps;
    // With a last argument of 1 the path must leave the middle row and come back, 10 + 2 = 12
    // steps. With 0, further down, it runs straight through place 40 in 10.
    ASSERT_EQ(finder.bTracePath(steps, {10, 1}, 1), 1);
    EXPECT_EQ(steps.Count(), 12);
    MapPoint p{0, 1};
    for (int code : WalkingOrder(steps)) {
        StepOnMap(p, code, 0, 0, 5);
        EXPECT_NE(g_LandMap.GetPlaceIdAt(p.x, p.y), 40);
    }
    finder.Start({0, 1});
    ASSERT_EQ(finder.bTracePath(steps, {10, 1}, 0), 1);
    EXPECT_EQ(steps.Count(), 10);
}

TEST_F(GridPath, AStartOnAPlaceHandsOverAtCostZero) {
    Land(0, 0, 10, 10);
    main.Set(4, 4, kit::MapPlaceCell(17, kCountry));
    Apply();
    CGridPathFinder finder(MOVE_ARMY, 5, 0, 0);
    finder.Start({4, 4});
    Collected sink;
    EXPECT_EQ(finder.bSearch(sink, {8, 8}), 1);
    ASSERT_EQ(sink.places.size(), 1u);
    EXPECT_EQ(sink.places[0], (std::pair<uint32_t, uint32_t>{17, 0}));
}

TEST_F(GridPath, SearchesThatMeetNoPlaceWalkTheGrid) {
    Land(0, 0, 10, 10);
    Land(0, 0, 3, 3, 0);  // ground only the party crosses
    Land(40, 40, 2, 2);
    Apply();
    Collected sink;
    // The party on terrain 0 never looks for the network.
    CGridPathFinder party(MOVE_PARTY, 121, 0, 0);
    party.Start({1, 1});
    EXPECT_EQ(party.bSearch(sink, {8, 8}), 0);
    EXPECT_EQ(party.GetMode(), MOVE_PARTY);
    // An army handing over reaches its target by grid.
    CGridPathFinder army(MOVE_ARMY, 5, 0, 0);
    army.Start({5, 5});
    EXPECT_EQ(army.bSearch(sink, {8, 8}), 0);
    // A near target that the wave cannot reach ends the search too.
    CGridPathFinder water(MOVE_WATER_BAND, 110, 0, 0);
    water.Start({5, 5});
    EXPECT_EQ(water.bSearch(sink, {6, 5}), 0);
    EXPECT_TRUE(sink.places.empty());
}

TEST_F(GridPath, TheSmallMapCostsTwoDaysPerCell) {
    sub.Fill(0, 0, SUB_MAP_WIDTH, SUB_MAP_HEIGHT, kit::MapCell(2, kCountry));
    Apply();
    CGridPathFinder finder(MOVE_ARMY, 5, 0, 1);
    finder.Start({2, 2});
    StepList steps;
    ASSERT_EQ(finder.bTracePath(steps, {5, 6}, 0), 1);
    EXPECT_EQ(finder.nGetCostAt({5, 6}), 7 * 48);
    EXPECT_EQ(Walk({2, 2}, steps, 1), (MapPoint{5, 6}));
}

TEST(RouteCandidates, ListKeepsAtMost274PairsAndGivesTheCheapestFirstOnTies) {
    RouteCandidateList list;
    list.Add(3, 1);
    EXPECT_EQ(list.Count(), 0u);  // no room before the reset
    list.Reset();
    // An empty list answers 275, one more than the number of pairs it can hold.
    EXPECT_EQ(list.GetCheapest(), 275u);
    list.Add(10, 40);
    list.Add(11, 20);
    list.Add(12, 20);
    EXPECT_EQ(list.GetCheapest(), 11u);
    for (uint32_t i = 0; i < 400; ++i) list.Add(i % 274, 100);
    EXPECT_EQ(list.Count(), 274u);
    list.Reset();
    EXPECT_EQ(list.Count(), 0u);
}

TEST(StepLists, PushPopAndCopies) {
    StepList a;
    EXPECT_EQ(a.PopLast(), 5);
    EXPECT_EQ(a.PeekLast(), 5);
    EXPECT_EQ(a.Push(4), 0);
    for (int i = 0; i < 251; ++i) ASSERT_EQ(a.Push(i % 4), 1);
    const StepList full = a;
    EXPECT_EQ(a.Push(1), 0);
    EXPECT_EQ(std::memcmp(a.bytes, full.bytes, 64), 0);
    EXPECT_EQ(a.PeekLast(), 250 % 4);
    StepList b;
    b.Push(DIR_RIGHT);
    b.Push(DIR_UP);
    b.Push(DIR_LEFT);
    EXPECT_EQ(b.bytes[0], 3);
    // The first byte is the count, then each code takes two bits, the first pushed lowest: 2 + 0 +
    // 16 = 18.
    EXPECT_EQ(b.bytes[1], 2 | (0 << 2) | (1 << 4));
    StepList r;
    StepList::CopyReversed(r, b);
    // Opposite directions add up to 3. Popping b walks left, up, right, so the way back is left,
    // down, right: codes 1, 3, 2.
    EXPECT_EQ(WalkingOrder(r), (std::vector<int>{3 - DIR_RIGHT, 3 - DIR_UP, 3 - DIR_LEFT}));
    StepList f;
    StepList::CopyForward(f, b);
    EXPECT_EQ(std::memcmp(f.bytes, b.bytes, 64), 0);
}

}  // namespace
