// The computer's evaluators: which hex a unit moves to or strikes.
#include "tests/fieldbattle/battle_fixture.h"

#include "fieldbattle/hex_grid.h"

#include <gtest/gtest.h>

namespace {

using fieldtest::BattleMapTest;

TEST_F(BattleMapTest, ALoneMoveHexThatIsItsOwnHexMeansNoMove) {
    Start(1, 4);
    Put(0, 1, 0, 500, 10, 10);
    map->MoveHexes[0] = {10, 10};
    map->MoveHexes[1] = HexPoint{};
    EXPECT_EQ(map->ChooseMoveHex(0, 1, 1), 0);
    map->MoveHexes[0] = {10, 11};
    EXPECT_EQ(map->ChooseMoveHex(0, 1, 1), 1);
    EXPECT_EQ(map->targetHex, (HexPoint{10, 11}));
    EXPECT_EQ(map->ChooseMoveHex(0, 1, 0), 0);
}

TEST_F(BattleMapTest, EqualWeakestTargetsGoToTheLowerSideThenUnit) {
    Start(1, 4);
    battle->SetExtraSides(0, nullptr, 0, nullptr);
    Put(0, 1, 0, 900, 10, 10);
    Put(1, 2, 0, 300, 10, 11);
    Put(1, 1, 0, 300, 11, 11);
    Put(1, 3, 0, 200, 9, 11);
    battle->Side(0).units[1].SetOrderedTarget(6, 5);
    HexPoint hexes[] = {{10, 11}, {11, 11}, {9, 11}, {}};
    EXPECT_EQ(map->ChooseAttackTarget(0, 1, hexes, 2), 1);
    EXPECT_EQ(map->targetHex, (HexPoint{11, 11}));  // unit 1 before unit 2
    EXPECT_EQ(map->ChooseAttackTarget(0, 1, hexes, 3), 1);
    EXPECT_EQ(map->targetHex, (HexPoint{9, 11}));  // strictly fewer wins
    // An ordered unit on a listed hex is taken whatever its size.
    Put(1, 4, 0, 4000, 10, 9);
    battle->Side(0).units[1].SetOrderedTarget(1, 4);
    HexPoint withBig[] = {{10, 11}, {10, 9}, {}};
    EXPECT_EQ(map->ChooseAttackTarget(0, 1, withBig, 2), 1);
    EXPECT_EQ(map->targetHex, (HexPoint{10, 9}));
}

TEST_F(BattleMapTest, AProvokedUnitWhoseProvokerLeftHeadsForTheEnemyLeader) {
    Start(1, 4);
    FieldBattleUnitRecord& me = Put(0, 1, 0, 500, 10, 10);
    Put(1, 0, 0, 500, 20, 10);  // the enemy leader far east
    Put(1, 2, 0, 500, 3, 10);   // the provoker's side mate to the west
    me.SetCondition(4, 2);
    me.ownTargetSide = 1;
    me.ownTargetUnit = 3;  // unit 3 is out of the battle
    ASSERT_TRUE(battle->Side(1).units[3].IsOut());
    const int n = map->nComputeMoveRange(0, 1);
    ASSERT_GT(n, 1);
    EXPECT_EQ(map->ChooseMoveHex(0, 1, n), 1);
    const HexPoint t = map->targetHex;
    EXPECT_EQ(HexDistance(t.x, t.y, 20, 10), HexDistance(10, 10, 20, 10) - static_cast<uint32_t>(me.GetMovePoints()));
}

TEST_F(BattleMapTest, AWithdrawingUnitWithoutAReachableExitHeadsForTheNearestEdge) {
    Start(1, 4);
    battle->Side(0).stance = 4;
    Put(1, 0, 0, 500, 25, 25);
    FieldBattleUnitRecord& me = Put(0, 1, 0, 500, 15, 6);
    // Walled in by hills but for a pocket: no exit can be reached even with
    // 18 points, so the nearest edge hex is the goal (row 0 above it).
    FieldMapAttrRecord record = map->Attributes();
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 30; ++y)
            if (HexDistance(x, y, 15, 6) > 2) record.cells[x * 30 + y] = 0;
    map->SetAttributes(record);
    const int points = me.GetMovePoints();
    const int n = map->nComputeMoveRange(0, 1);
    ASSERT_GT(n, 1);
    EXPECT_EQ(map->ChooseMoveHex(0, 1, n), 1);
    EXPECT_EQ(map->targetHex.y, 4);  // the reachable hexes nearest row 0
    EXPECT_EQ(me.GetMovePoints(), points);
}

TEST_F(BattleMapTest, AnExitBesideAnEnemyDoesNotCountAsReached) {
    // A corridor up column 3 to the edge hex (3, 0), which lies beside an
    // enemy: entered with nothing left, its 0 never counts, so no exit is
    // reached and the nearest edge (column 0, beside the unit) is the goal.
    Start(1, 0);
    battle->Side(0).stance = 4;
    for (int y = 0; y <= 14; ++y) SetTerrain(3, y, 4);
    HexPoint enemy;
    for (int d = 0; d < 6; ++d) {
        const HexPoint h = HexNeighbour(3, 0, d);
        if (IsOnMap(h.x, h.y) && !(h == HexPoint{3, 1}) && HexDistance(h.x, h.y, 3, 1) > 1) enemy = h;
    }
    ASSERT_TRUE(IsOnMap(enemy.x, enemy.y));
    SetTerrain(enemy.x, enemy.y, 4);
    Put(1, 0, 0, 500, enemy.x, enemy.y);
    Put(0, 1, 0, 500, 3, 14);
    const int n = map->nComputeMoveRange(0, 1);
    ASSERT_GT(n, 1);
    EXPECT_EQ(map->ChooseMoveHex(0, 1, n), 1);
    // Heading for (3, 0) would take the hex farthest up the corridor.
    EXPECT_GE(map->targetHex.y, 11);
    EXPECT_EQ(map->targetHex.x, 3);
}

// The leader of a relief march heads for the gate; once beside it no hex is
// nearer and he stays rather than stepping round it. Two steps out he walks
// up to it.
TEST_F(BattleMapTest, ARelievingLeaderBesideTheGateStays) {
    for (const int away : {1, 2}) {
        SCOPED_TRACE(away);
        Start(0, 4);
        SetTerrain(15, 15, 4 | FIELD_CELL_CASTLE);
        ASSERT_EQ(map->GetCastleHex(), (HexPoint{15, 15}));
        battle->Side(0).stance = 5;
        Put(1, 0, 0, 500, 25, 25);
        Put(0, 0, 0, 500, 15, 15 - away);
        const int n = map->nComputeMoveRange(0, 0);
        ASSERT_GT(n, 1);
        if (away == 1) {
            EXPECT_EQ(map->ChooseMoveHex(0, 0, n), 0);
        } else {
            ASSERT_EQ(map->ChooseMoveHex(0, 0, n), 1);
            EXPECT_EQ(HexDistance(map->targetHex.x, map->targetHex.y, 15, 15), 1u);
        }
    }
}

// A leader keeps the move hexes within the cohesion radius of each of his
// units in turn; when his units stand so far apart that none is left, he
// keeps his whole move range. r = (220 - ability 0) / 10.
TEST_F(BattleMapTest, ALeaderWhoseUnitsAreSpreadTooFarKeepsHisWholeRange) {
    Start(1, 4);
    int officer = -1;
    for (int p = 0; p < 800 && officer < 0; ++p)
        if (GetPerson(p).nGetAbility(0) >= 80) officer = p;
    ASSERT_GE(officer, 0);
    const int r = (220 - GetPerson(officer).nGetAbility(0)) / 10;
    ASSERT_LE(r, 14);
    Put(1, 0, 0, 500, 15, 28);
    FieldBattleUnitRecord& leader = Put(0, 0, 0, 500, 15, 15);
    leader.officer = static_cast<uint32_t>(officer);
    struct Case {
        HexPoint west, east;
        bool whole;
    };
    // Both near: the range is cut to the hexes near both; far apart: kept.
    for (const Case& c : {Case{{15 - r, 15}, {15 + r, 15}, false}, Case{{0, 15}, {29, 15}, true}}) {
        SCOPED_TRACE(c.whole);
        Put(0, 1, 0, 500, c.west.x, c.west.y);
        Put(0, 2, 0, 500, c.east.x, c.east.y);
        const int n = map->nComputeMoveRange(0, 0);
        ASSERT_GT(n, 1);
        ASSERT_EQ(map->ChooseMoveHex(0, 0, n), 1);
        const int kept = HexListCount(map->MoveHexes);
        if (c.whole) {
            EXPECT_EQ(kept, n);
        } else {
            EXPECT_LT(kept, n);
            for (int i = 0; i < kept; ++i) {
                const HexPoint h = map->MoveHexes[i];
                EXPECT_LE(HexDistance(h.x, h.y, c.west.x, c.west.y), static_cast<uint32_t>(r));
                EXPECT_LE(HexDistance(h.x, h.y, c.east.x, c.east.y), static_cast<uint32_t>(r));
            }
        }
    }
}

}  // namespace
