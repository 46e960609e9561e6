// The battle map: deployment, movement ranges, paths, attack positions and
// the one rule of every blow.
#include "tests/fieldbattle/battle_fixture.h"

#include "fieldbattle/battle_view.h"
#include "fieldbattle/hex_grid.h"

#include <gtest/gtest.h>

namespace {

using fieldtest::BattleMapTest;

TEST_F(BattleMapTest, CavalryOnAPlainReachesEveryHexWithinItsPointsButNoHill) {
    Start(1, 4);
    // The unit's kind is 1, and the assertion below pins the 8 points that the radius of
    // HexesWithin and the edge checks rest on. On plain ground a step costs it one point.
    FieldBattleUnitRecord& u = Put(0, 0, 1, 500, 15, 15);
    ASSERT_EQ(u.GetMovePoints(), 8);
    // Placed at distance 8, the hill cannot lengthen the way to another hex in range. A hill
    // closer in could put hexes behind it out of reach and spoil the simple count below.
    SetTerrain(15, 23, 0);  // a hill at the edge of the range hides nothing behind it
    HexPoint within[900];
    const int n = HexesWithin(15, 15, 8, within, 0);
    // The hill is the one hex of the list that may not be entered, so the count is one short of
    // the list. The loop then checks the same hexes one by one: a grid value below 252 means
    // reached, 252 or more means not reached.
    EXPECT_EQ(map->nComputeMoveRange(0, 0), n - 1);
    for (int i = 0; i < n; ++i) {
        const bool hill = within[i] == HexPoint{15, 23};
        EXPECT_EQ(map->GetMoveGrid(within[i].x, within[i].y) < 252, !hill) << within[i].x << "," << within[i].y;
    }
    EXPECT_GE(map->GetMoveGrid(15, 24), 252);  // nine steps away
    // The grid and the hex list are two results of the same call, so the hill has to be missing
    // from both.
    EXPECT_EQ(HexInList(15, 23, map->MoveHexes, HexListCount(map->MoveHexes)), 0);
}

TEST_F(BattleMapTest, AFirstStepBesideAnEnemyStopsThereAndWaterOnlyAsTheFirstStep) {
    Start(1, 4);
    Put(0, 0, 0, 500, 10, 10);
    Put(1, 0, 0, 500, 10, 12);
    map->nComputeMoveRange(0, 0);
    // (10, 11) lies beside the enemy: reachable, but with nothing left.
    EXPECT_EQ(map->GetMoveGrid(10, 11), 0);
    // The enemy's own hex holds 255, the value of a hex blocked by a unit, as distinct from the 0
    // of a hex that can be entered but not left again.
    EXPECT_EQ(map->GetMoveGrid(10, 12), 255);
    // Water beside the unit is entered as its first step only.
    Start(1, 4);
    Put(0, 0, 0, 500, 10, 10);
    SetTerrain(10, 9, 1);
    SetTerrain(10, 8, 1);
    map->nComputeMoveRange(0, 0);
    // Entering the water uses up whatever points are left, hence 0 here. The second water hex
    // therefore stays out of reach although the unit started with points to spare.
    EXPECT_EQ(map->GetMoveGrid(10, 9), 0);
    EXPECT_GE(map->GetMoveGrid(10, 8), 252);
}

TEST_F(BattleMapTest, AFreeUnitCrossesMountainsAndWaterAtOnePointAHex) {
    // A row of mountain, sea, mountain east of the unit: an infantry unit with
    // 3 points is stopped by the first mountain unless it moves freely.
    for (const int status : {0, 7}) {
        Start(1, 4);
        FieldBattleUnitRecord& u = Put(0, 0, 0, 500, 10, 10);
        // Status 7 is the free movement and 0 the ordinary state. Both passes use the same three
        // points and the same terrain, so the difference in the grid comes from the status alone.
        u.SetStatusIndex(status);
        u.SetMovePoints(3);
        SetTerrain(10, 9, 2);
        SetTerrain(10, 8, 1);
        SetTerrain(10, 7, 2);
        map->nComputeMoveRange(0, 0);
        if (status == 7) {
            // The grid keeps the points left on arrival: 3 - 1 = 2 on the mountain, 1 on the sea,
            // 0 on the last mountain. A 0 still counts as reached.
            EXPECT_EQ(map->GetMoveGrid(10, 9), 2);
            EXPECT_EQ(map->GetMoveGrid(10, 8), 1);
            EXPECT_EQ(map->GetMoveGrid(10, 7), 0);
        } else {
            EXPECT_EQ(map->GetMoveGrid(10, 9), 0);
            EXPECT_GE(map->GetMoveGrid(10, 8), 252);
            EXPECT_GE(map->GetMoveGrid(10, 7), 252);
        }
    }
}

TEST_F(BattleMapTest, AHiddenEnemyNeitherBlocksNorHoldsButAHiddenFriendBlocks) {
    struct Case {
        int side, status;
        bool blocks, zone;
    };
    // Statuses 10 and 11 are the hidden ones. Hiding takes both effects from an enemy, while a
    // unit of the allied side 2 blocks its hex hidden or not and holds nobody beside it.
    const Case cases[] = {
        {1, 0, true, true}, {1, 10, false, false}, {1, 11, false, false}, {2, 10, true, false}, {2, 0, true, false}};
    for (const Case& c : cases) {
        Start(1, 4);
        if (c.side == 2) battle->Side(2).army = 7;  // an ally of side 0 in the field
        // Four points leave something over after the two plain steps to (10, 12), so a 0 found
        // there can only come from the other unit's hold on its neighbours and not from the cost
        // of the way.
        Put(0, 0, 0, 500, 10, 10).SetMovePoints(4);
        Put(c.side, 0, 0, 500, 10, 13).SetStatusIndex(c.status);
        ASSERT_TRUE(battle->Side(c.side).HasArmy());
        map->nComputeMoveRange(0, 0);
        EXPECT_EQ(map->GetMoveGrid(10, 13) == 255, c.blocks) << c.side << " " << c.status;
        // (10, 12) lies beside the other unit, two steps from the mover.
        EXPECT_EQ(map->GetMoveGrid(10, 12) == 0, c.zone) << c.side << " " << c.status;
        EXPECT_LT(map->GetMoveGrid(10, 12), 252);
    }
}

TEST_F(BattleMapTest, APathHoldsAtMostSixteenHexes) {
    Start(1, 4);
    FieldBattleUnitRecord& u = Put(0, 0, 0, 500, 5, 14);
    // With 31 points, 17 steps at one point a step are affordable, so the later refusal comes from
    // the length of the path and not from the movement range.
    u.SetMovePoints(31);
    map->nComputeMoveRange(0, 0);
    HexPoint path[16];
    ASSERT_EQ(HexDistance(5, 14, 20, 14), 15u);
    // The count includes both ends: 15 steps make 16 hexes, which just fills the array. The 17
    // steps to (22, 14) would need 18, and the trace then returns 0 rather than a shortened path.
    EXPECT_EQ(map->nTracePath(5, 14, 20, 14, path), 16);
    EXPECT_EQ(path[0], (HexPoint{5, 14}));
    EXPECT_EQ(path[15], (HexPoint{20, 14}));
    ASSERT_EQ(HexDistance(5, 14, 22, 14), 17u);
    EXPECT_EQ(map->nTracePath(5, 14, 22, 14, path), 0);
}

TEST_F(BattleMapTest, RangesByKindStatusAndRain) {
    Start(1, 4);
    struct Case {
        int kind, status, weather, range;
    };
    // Weather 2 and 3 cut the ranges of kinds 2 and 3 to 1, while kinds 0 and 7 keep theirs in
    // weather 2. Status 1 adds one hex to kind 2, making 7 into 8.
    const Case cases[] = {{0, 0, 0, 3}, {1, 0, 0, 1}, {2, 0, 0, 7}, {3, 0, 0, 9}, {8, 0, 0, 9},
                          {2, 1, 0, 8}, {2, 0, 2, 1}, {3, 0, 3, 1}, {0, 0, 2, 3}, {7, 0, 2, 7}};
    for (const Case& c : cases) {
        FieldBattleUnitRecord& u = Put(0, 0, c.kind, 100, 3, 3);
        u.SetStatusIndex(c.status);
        battle->SetWeather(c.weather);
        EXPECT_EQ(map->GetAttackRange(0, 0), c.range) << c.kind << " " << c.status << " " << c.weather;
    }
}

TEST_F(BattleMapTest, GunnersInRainAttackOnlyFromBesideTheTarget) {
    Start(1, 4);
    battle->SetWeather(2);
    // The target is four hexes away, inside the dry range of 7 for this kind. If the weather were
    // ignored, the list could hold hexes further off than one step and the loop below would fail.
    Put(0, 0, 2, 500, 10, 10);
    Put(1, 0, 0, 500, 10, 14);
    map->nComputeMoveRange(0, 0);
    HexPoint out[901];
    const int n = map->nListAttackPositions(0, 0, 10, 14, out);
    // An empty list would let the loop pass without checking a single hex.
    ASSERT_GT(n, 0);
    for (int i = 0; i < n; ++i) EXPECT_EQ(HexDistance(out[i].x, out[i].y, 10, 14), 1u);
}

TEST_F(BattleMapTest, DeploymentTakesFreeSlotsOfTheZoneAndLeavesAUnitWithoutOneOut) {
    Start(1, 4);
    FieldMapAttrRecord record = map->Attributes();
    const HexPoint slots[5] = {{4, 4}, {4, 5}, {4, 6}, {5, 4}, {5, 5}};
    // A cell is found at x * 30 + y, so (4, 6) is word 126. The low four bits are the terrain and
    // the zone bits start at bit 4, which makes bit 6 the one for zone 2.
    for (const HexPoint& h : slots) record.cells[h.x * 30 + h.y] |= 1u << (4 + 2);
    record.cells[5 * 30 + 5] = static_cast<uint16_t>((record.cells[5 * 30 + 5] & ~0xF) | 0);  // a hill
    map->SetAttributes(record);
    EXPECT_EQ(map->IsZoneSlotFree(2), 0);  // the hill is no place to stand
    for (int u = 0; u < 5; ++u) {
        FieldBattleUnitRecord& unit = battle->Side(0).units[u];
        // Start leaves the units marked as out. Clearing these two bits brings the unit back
        // without giving it a hex, so that finding one is left to DeployUnit.
        unit.flags &= static_cast<uint16_t>(~0xC000);
        unit.SetTroops(100, 0);
        map->DeployUnit(0, u, 2, 0, 2);
    }
    int placed = 0;
    for (int u = 0; u < 5; ++u) {
        const HexPoint h = map->GetUnitHex(0, u);
        if (IsOnMap(h.x, h.y)) {
            ++placed;
            // The list is cut to its first four entries because the fifth, (5, 5), was turned into
            // the hill.
            EXPECT_TRUE(HexInList(h.x, h.y, slots, 4));
            EXPECT_TRUE(battle->Side(0).units[u].IsOnField());
        } else {
            EXPECT_TRUE(battle->Side(0).units[u].IsOut());
        }
    }
    // Either branch above accepts a unit, so without this count a deployment that left all five
    // units out would pass.
    EXPECT_EQ(placed, 4);
}

// Inside the castle a unit stands next to the gate; with every hex there
// taken it stands beside one of its side's markers instead.
TEST_F(BattleMapTest, ACastleDeploymentWithTheGateRingFullStandsBesideItsSide) {
    // Kind 0 is needed here, since in an ordinary battle of kind 1 the marked cell would not be
    // taken as the goal.
    Start(0, 4);
    SetTerrain(15, 15, 4 | FIELD_CELL_CASTLE);
    ASSERT_EQ(map->GetCastleHex(), (HexPoint{15, 15}));
    HexPoint ring[6];
    ASSERT_EQ(HexRing(15, 15, 1, ring), 6);
    // The ring taken by the enemy's five units and our leader.
    for (int u = 0; u < 5; ++u) Put(1, u, 0, 300, ring[u].x, ring[u].y);
    Put(0, 0, 0, 300, ring[5].x, ring[5].y);
    Put(0, 1, 0, 300, 5, 5);
    FieldBattleUnitRecord& late = battle->Side(0).units[2];
    late.flags &= static_cast<uint16_t>(~0xC000);
    late.SetTroops(300, 0);
    // Checks the premise: if one ring hex were still free, the unit could rightly stand there and
    // the fallback would not be tested.
    for (int i = 0; i < 6; ++i) ASSERT_FALSE(map->IsFreeDeployHex(ring[i].x, ring[i].y, 0)) << i;
    map->DeployUnit(0, 2, 2, 0, FIELD_ZONE_CASTLE);
    const HexPoint h = map->GetUnitHex(0, 2);
    ASSERT_TRUE(IsOnMap(h.x, h.y));
    EXPECT_FALSE(HexInList(h.x, h.y, ring, 6));
    EXPECT_TRUE(HexDistance(h.x, h.y, ring[5].x, ring[5].y) == 1 || HexDistance(h.x, h.y, 5, 5) == 1);
    // The castle hex itself is a neighbour of ring[5], so the distance check above would accept
    // it. It has to be ruled out separately.
    EXPECT_NE(h, (HexPoint{15, 15}));
}

// The goal is a marked cell of no deployment zone, taken in the relief and
// tutorial battles only; a zone cell counts for its lowest zone alone.
TEST_F(BattleMapTest, TheGoalIsAMarkedCellOfNoZone) {
    struct Case {
        int kind;
        uint16_t word;
        HexPoint goal;
    };
    const uint16_t zone0 = 1u << 4, zone3 = 1u << 7;
    const Case cases[] = {{0, 4 | FIELD_CELL_CASTLE, {15, 15}},
                          {14, 4 | FIELD_CELL_CASTLE, {15, 15}},
                          {0, static_cast<uint16_t>(4 | FIELD_CELL_CASTLE | zone0), {-1, -1}},
                          {1, 4 | FIELD_CELL_CASTLE, {-1, -1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.word);
        Start(c.kind, 4);
        SetTerrain(15, 15, c.word);
        EXPECT_EQ(map->GetCastleHex(), c.goal);
        // The goal also shows as mark 1 on its hex, and a marked cell that was refused as the goal
        // keeps mark 0.
        EXPECT_EQ(map->GetHexMark(15, 15), IsOnMap(c.goal.x, c.goal.y) ? 1u : 0u);
    }
    // A cell of zones 0 and 3 is a slot of zone 0 only.
    Start(1, 4);
    FieldMapAttrRecord record = map->Attributes();
    // Masking down to the terrain bits removes zones and castle marks from the whole map, so the
    // slot counts below can come from the one cell set next.
    for (uint16_t& w : record.cells) w &= 0xF;
    record.cells[4 * 30 + 6] = static_cast<uint16_t>(4 | zone0 | zone3);
    map->SetAttributes(record);
    int n0 = 0, n3 = 0;
    const HexPoint* slots = map->GetZoneSlots(0, &n0);
    map->GetZoneSlots(3, &n3);
    ASSERT_EQ(n0, 1);
    EXPECT_EQ(slots[0], (HexPoint{4, 6}));
    EXPECT_EQ(n3, 0);
}

// The defence line of a fortified battle is the map's: laid with no screen
// as with one, and not at all in an open battle.
TEST_F(BattleMapTest, TheFortificationIsLaidWithoutAScreen) {
    for (int fortified : {0, 1}) {
        Start(1, 4);
        battle->SetPlayerSide(0);
        battle->SetFortified(fortified);
        // The premise of the test: the marks must come from the map itself, with no battle view
        // there to lay them.
        ASSERT_EQ(FieldBattleView(), nullptr);
        map->PlaceFortification();
        EXPECT_EQ(map->GetHexMark(13, 0), fortified ? 3u : 0u) << fortified;
        EXPECT_EQ(map->GetHexMark(13, 1), fortified ? 2u : 0u) << fortified;
        EXPECT_EQ(map->GetHexMark(15, 4), fortified ? 3u : 0u) << fortified;
        EXPECT_EQ(map->GetHexMark(12, 0), 0u);
    }
}

TEST_F(BattleMapTest, MarksBlockByConditionAndTeam) {
    Start(1, 4);
    battle->SetPlayerSide(0);
    Put(0, 0, 0, 100, 1, 1);
    Put(1, 0, 0, 100, 9, 9);
    struct Case {
        uint32_t mark;
        int side, condition, blocked;
    };
    // Marks 3 and 7 mirror each other: with the player on side 0, mark 3 stops side 1 and lets
    // side 0 through, and mark 7 does the opposite. Mark 4 goes by condition, stopping 0 and
    // passing 1.
    const Case cases[] = {{1, 0, 1, 1}, {2, 1, 0, 1}, {3, 0, 0, 0}, {3, 1, 0, 1}, {7, 0, 0, 1},
                          {7, 1, 0, 0}, {4, 0, 0, 1}, {4, 0, 1, 0}, {11, 0, 0, 0}};
    for (const Case& c : cases) {
        map->SetHexMark(3, 3, c.mark);
        battle->Side(c.side).units[0].SetCondition(c.condition, 1);
        EXPECT_EQ(map->IsHexBlockedByMark(3, 3, c.side, 0), c.blocked) << c.mark << " " << c.side;
    }
}

TEST_F(BattleMapTest, ShotsWeakenWithTheDistanceAndNoBlowOutweighsTheRatio) {
    EXPECT_EQ(ScaleAttackByRange(1000, 2, 3), 700);
    // Integer arithmetic, multiplying first: 3200 / 12 gives 266. Dividing 2 by 12 first would
    // give 0.
    EXPECT_EQ(ScaleAttackByRange(1000, 4, 10), 1600 * 2 / 12);
    EXPECT_EQ(ScaleAttackByRange(1000, 3, 12), 0);
    EXPECT_EQ(ScaleAttackByRange(1000, 1, 5), 1000);
    int64_t a = 1000, d = 1;
    // The larger value is cut to the smaller one times the ratio, here 1 * 200. Both are passed by
    // reference and changed in place.
    LimitAttackRatio(a, d, 200);
    EXPECT_EQ(a, 200);
    EXPECT_EQ(d, 1);
    a = 1000, d = 1;
    LimitAttackRatio(a, d, 1000);
    EXPECT_EQ(a, 1000);
    // The limit works in the other direction too: against an attack of 0 the defence may be at
    // most 0 * 200, so 50 drops to 0.
    a = 0, d = 50;
    LimitAttackRatio(a, d, 200);
    EXPECT_EQ(d, 0);
}

TEST_F(BattleMapTest, ABlowThatWouldEmptyBothLeavesTheAttackerOne) {
    Start(1, 4);
    FieldBattleUnitRecord& a = Put(0, 1, 0, 1, 10, 10);
    FieldBattleUnitRecord& d = Put(1, 1, 0, 1, 10, 11);
    map->ResolveAttack(0, 1, 1, 1, 1, 0);
    EXPECT_EQ(d.GetSoldiers(), 0);
    EXPECT_EQ(a.GetSoldiers(), 1);
    EXPECT_GE(a.morale, 1);
    EXPECT_EQ(battle->Side(0).engaged, 1u);
    EXPECT_EQ(battle->Side(1).engaged, 1u);
}

TEST_F(BattleMapTest, HandToHandCostsBothSidesAndPaysMeritOnlyBetweenEnemies) {
    Start(1, 4);
    FieldBattleUnitRecord& a = Put(0, 1, 0, 2000, 10, 10);
    FieldBattleUnitRecord& d = Put(1, 1, 0, 2000, 10, 11);
    map->ResolveAttack(0, 1, 1, 1, 1, 0);
    EXPECT_LT(a.GetSoldiers(), 2000);
    EXPECT_LT(d.GetSoldiers(), 2000);
    // One point of merit for ten soldiers the enemy lost, rounded down: a loss of 437 would pay
    // 43.
    EXPECT_EQ(a.merit, (2000 - d.GetSoldiers()) / 10);
    // A shot costs the shooter nothing.
    FieldBattleUnitRecord& g = Put(0, 2, 2, 2000, 10, 13);
    const int before = g.GetSoldiers();
    map->ResolveAttack(0, 2, 1, 1, 2, 0);
    EXPECT_EQ(g.GetSoldiers(), before);
    // A confused unit striking its own side earns nothing.
    FieldBattleUnitRecord& friendUnit = Put(0, 3, 0, 2000, 11, 10);
    const int merit = a.merit;
    // Attacker and target are both of side 0. The target still loses soldiers, but the merit must
    // stay at what the first blow earned.
    map->ResolveAttack(0, 1, 0, 3, 1, 0);
    EXPECT_LT(friendUnit.GetSoldiers(), 2000);
    EXPECT_EQ(a.merit, merit);
}

TEST_F(BattleMapTest, TheBattleIsOverWhenAMainLeaderIsOut) {
    Start(1, 4);
    Put(0, 0, 0, 100, 1, 1);
    Put(1, 0, 0, 100, 9, 9);
    EXPECT_EQ(IsFieldBattleOver(), 0);
    battle->Side(1).RemoveUnit(0);
    EXPECT_EQ(IsFieldBattleOver(), 1);
    // A fresh battle with both leaders standing, so that the siege state is the one thing that can
    // end it.
    Start(1, 4);
    Put(0, 0, 0, 100, 1, 1);
    Put(1, 0, 0, 100, 9, 9);
    battle->SetSiegeState(2);
    EXPECT_EQ(IsFieldBattleOver(), 1);
}

TEST_F(BattleMapTest, TheUnitPickersFilters) {
    Start(1, 4);
    FieldBattleUnitRecord& able = Put(0, 0, 0, 100, 1, 1);
    FieldBattleUnitRecord& hidden = Put(0, 1, 0, 100, 2, 1);
    hidden.SetStatusIndex(10);
    // Only this unit is given tactic uses, which is why the last filter of the table accepts it
    // alone.
    able.tacticState = static_cast<uint16_t>(able.tacticState | 0x22);  // two uses left
    struct Case {
        int (*filter)(int, int);
        int ableUnit, hiddenUnit, outUnit;
    };
    // The third column is unit 2, which was not put on the field. UnitFilterAny accepts it even
    // so, and UnitFilterUnableToAct counts it together with the hidden unit.
    const Case cases[] = {{UnitFilterAny, 1, 1, 1},
                          {UnitFilterNone, 0, 0, 0},
                          {UnitFilterAbleToAct, 1, 0, 0},
                          {UnitFilterUnableToAct, 0, 1, 1},
                          {UnitFilterHasTacticUses, 1, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.filter(0, 0), c.ableUnit);
        EXPECT_EQ(c.filter(0, 1), c.hiddenUnit);
        EXPECT_EQ(c.filter(0, 2), c.outUnit);
    }
}

}  // namespace
