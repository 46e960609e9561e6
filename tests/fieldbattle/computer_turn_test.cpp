// The computer's turns: the command a unit gives and a battle fought to its
// end by the computer on both sides.
#include "tests/fieldbattle/battle_fixture.h"

#include "fieldbattle/hex_grid.h"

#include <gtest/gtest.h>

namespace {

using fieldtest::BattleMapTest;

// A unit six cells from a smaller enemy: the computer's first order is to
// close in.
class CloseInTest : public BattleMapTest {
protected:
    void SetUp() override {
        BattleMapTest::SetUp();
        Start(1, 4);
        battle->Side(0).stance = 2;
        me = &Put(0, 1, 0, 800, 10, 10);
        Put(1, 0, 0, 300, 10, 16);
        map->EvaluateCommands(0, 1);
        ASSERT_EQ(map->ChooseComputerCommand(0, 1), 0);
    }
    FieldBattleUnitRecord* me = nullptr;
};

TEST_F(CloseInTest, AComputerUnitClosesInThenStrikes) {
    map->CarryOutOrder(0, 1, 0);
    EXPECT_TRUE(me->HasMoved());
    const HexPoint at = map->GetUnitHex(0, 1);
    EXPECT_LT(HexDistance(at.x, at.y, 10, 16), 6u);
    // Next to a smaller enemy after the move: the strong blow.
    map->SetUnitHex(0, 1, {10, 15});
    map->EvaluateCommands(0, 1);
    EXPECT_EQ(map->ChooseComputerCommand(0, 1), 1);
    EXPECT_EQ(map->targetHex, (HexPoint{10, 16}));
}

// The whole turn: as a moved unit is offered no second move, its next order
// ends the turn.
TEST_F(CloseInTest, AComputerUnitsTurnMovesThenEndsWithItsNextOrder) {
    map->RunUnitTurn(0, 1, 0);
    EXPECT_TRUE(me->HasMoved());
    EXPECT_TRUE(me->HasActed());
    EXPECT_NE(map->GetUnitHex(0, 1), (HexPoint{10, 10}));
}

TEST_F(BattleMapTest, AllTacticsScoringNothingLeaveTheUnitWithoutOne) {
    Start(1, 4);
    FieldBattleUnitRecord& me = Put(0, 1, 0, 800, 10, 10);
    for (int t : {7, 27, 32, 54, 0}) me.SetKnownTactic(t, 1);
    map->EvaluateCommands(0, 1);
    EXPECT_EQ(map->ChooseFieldTactic(0, 1), 61);
}

TEST_F(BattleMapTest, TheComputerFightsABattleToItsEnd) {
    Start(1, 4);
    for (int s : {0, 1})
        for (int u = 0; u < 3; ++u) Put(s, u, u == 2 ? 2 : 0, 600 + 100 * u + 50 * s, 8 + 3 * u, s == 0 ? 6 : 20);
    battle->Side(0).units[1].SetKnownTactic(36, 1);
    battle->Side(1).units[2].SetKnownTactic(7, 1);
    int rounds = 0;
    while (!IsFieldBattleOver() && rounds < 60) {
        ++rounds;
        for (int s : {0, 1}) {
            battle->ChooseSideStance(s);
            for (int u = 4; u >= 0 && !IsFieldBattleOver(); --u) {
                FieldBattleUnitRecord& r = battle->Side(s).units[u];
                if (r.IsOnField() && !r.HasActed()) map->RunUnitTurn(s, u, 0);
            }
        }
        if (!IsFieldBattleOver()) battle->BeginRound(0);
    }
    ASSERT_TRUE(IsFieldBattleOver());
    int soldiers[2] = {};
    for (int s : {0, 1})
        for (const FieldBattleUnitRecord& r : battle->Side(s).units)
            if (r.IsOnField()) soldiers[s] += r.GetSoldiers();
    // The stored transcript of this seed: side 1's leader falls in round 7.
    EXPECT_EQ(rounds, 7);
    EXPECT_EQ(soldiers[0], 1393);
    EXPECT_EQ(soldiers[1], 0);
    EXPECT_FALSE(battle->Side(0).units[0].IsOut());
    EXPECT_TRUE(battle->Side(1).units[0].IsOut());
    EXPECT_EQ(battle->Side(0).units[0].merit, 17);
    EXPECT_EQ(battle->Side(1).units[0].merit, 18);
}

}  // namespace
