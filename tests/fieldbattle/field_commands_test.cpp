// Which commands a unit may give and what they have to act on.
#include "tests/fieldbattle/battle_fixture.h"

#include "fieldbattle/hex_grid.h"

#include <gtest/gtest.h>

namespace {

using fieldtest::BattleMapTest;

TEST_F(BattleMapTest, AMovedUnitKeepsMoveEnabledButUnavailable) {
    Start(1, 4);
    FieldBattleUnitRecord& u = Put(0, 1, 0, 500, 10, 10);
    map->EvaluateCommands(0, 1);
    EXPECT_TRUE(map->IsCommandEnabled(0));
    EXPECT_TRUE(map->IsCommandAvailable(0));
    EXPECT_TRUE(map->IsCommandAvailable(7));
    u.EndMove();
    map->EvaluateCommands(0, 1);
    EXPECT_TRUE(map->IsCommandEnabled(0));
    EXPECT_FALSE(map->IsCommandAvailable(0));
    // The palisade's hexes still come from the points it started with.
    EXPECT_TRUE(map->IsCommandAvailable(7));
    EXPECT_EQ(HexListCount(map->WorkHexes), 6);
    EXPECT_TRUE(map->IsCommandEnabled(5) && map->IsCommandAvailable(5));
    EXPECT_FALSE(map->IsCommandEnabled(9));
    EXPECT_FALSE(map->IsCommandEnabled(13));
}

// Each evaluation starts from a clean selection: the tactic in hand, its
// second target, the talk flag and the picked hex are gone, and the unit
// evaluated is the one selected.
TEST_F(BattleMapTest, EvaluatingTheCommandsResetsTheSelection) {
    Start(1, 4);
    Put(0, 1, 0, 500, 10, 10);
    map->actingSide = 3;
    map->actingUnit = 4;
    map->tactic = 27;
    map->targetExtra = 0x000A000Bu;
    map->talkFlag = 1;
    map->targetHex = HexPoint{4, 4};
    map->EvaluateCommands(0, 1);
    EXPECT_EQ(map->tactic, 61u);
    EXPECT_EQ(map->targetExtra, 0u);
    EXPECT_EQ(map->talkFlag, 0u);
    EXPECT_EQ(map->targetHex, HexPoint{});
    EXPECT_EQ(map->actingSide, 0u);
    EXPECT_EQ(map->actingUnit, 1u);
    EXPECT_TRUE(map->IsCommandAvailable(0));
}

TEST_F(BattleMapTest, ShootingAndBuildingFollowTheElement) {
    Start(1, 4);
    Put(1, 0, 0, 500, 10, 12);
    struct Case {
        int kind, water, shortShot, guns, cannon, build;
    };
    const Case cases[] = {
        {0, 0, 1, 0, 0, 1}, {0, 1, 0, 0, 0, 0},  // foot, and foot in boats
        {5, 0, 1, 0, 0, 1}, {6, 1, 1, 0, 0, 0},  // bandits; a small ship on water
        {6, 0, 0, 0, 0, 0}, {2, 0, 0, 1, 0, 0},  // a small ship beached; gunners
        {7, 1, 0, 1, 0, 0}, {3, 0, 0, 0, 1, 0},  // a large ship; cannon
        {8, 1, 0, 0, 1, 0}, {3, 1, 0, 0, 0, 0},  // an ironclad; cannon in boats
    };
    for (const Case& c : cases) {
        SetTerrain(10, 10, c.water ? 1 : 4);
        Put(0, 1, c.kind, 500, 10, 10);
        map->EvaluateCommands(0, 1);
        EXPECT_EQ(map->IsCommandEnabled(2), c.shortShot) << c.kind << " " << c.water;
        EXPECT_EQ(map->IsCommandEnabled(3), c.guns) << c.kind << " " << c.water;
        EXPECT_EQ(map->IsCommandEnabled(4), c.cannon) << c.kind << " " << c.water;
        EXPECT_EQ(map->IsCommandEnabled(7), c.build) << c.kind << " " << c.water;
        // The enemy two hexes off is a target of whoever may shoot.
        if (c.shortShot || c.guns || c.cannon) {
            EXPECT_EQ(HexListCount(map->RangedTargetHexes), 1) << c.kind;
        }
    }
}

TEST_F(BattleMapTest, AHiddenUnitMayOnlyEndItsAmbush) {
    Start(1, 4);
    Put(1, 0, 0, 500, 10, 11);
    FieldBattleUnitRecord& u = Put(0, 1, 0, 500, 10, 10);
    u.SetStatusIndex(1);
    u.tacticState = static_cast<uint16_t>(u.tacticState | (3 << 4));
    map->EvaluateCommands(0, 1);
    EXPECT_TRUE(map->IsCommandAvailable(1));
    EXPECT_EQ(map->MeleeTargetHexes[0], (HexPoint{10, 11}));
    EXPECT_FALSE(map->IsCommandEnabled(8));
    EXPECT_TRUE(map->IsCommandEnabled(12));
    for (int status : {10, 11}) {
        u.SetStatusIndex(status);
        map->EvaluateCommands(0, 1);
        EXPECT_TRUE(map->IsCommandEnabled(8) && map->IsCommandAvailable(8));
        for (int c : {1, 2, 7, 12}) EXPECT_FALSE(map->IsCommandEnabled(c)) << c;
    }
}

TEST_F(BattleMapTest, ObstaclesComeFirstAmongTheMeleeHexes) {
    Start(1, 4);
    Put(0, 1, 0, 500, 10, 10);
    Put(1, 0, 0, 500, 10, 9);
    const HexPoint palisade = HexNeighbour(10, 10, 3);
    map->SetHexMark(palisade.x, palisade.y, 2);
    map->EvaluateCommands(0, 1);
    EXPECT_EQ(map->MeleeTargetHexes[0], palisade);
    EXPECT_EQ(map->MeleeTargetHexes[1], (HexPoint{10, 9}));
    EXPECT_EQ(HexListCount(map->MeleeTargetHexes), 2);
}

TEST_F(BattleMapTest, OnlyAnEdgeHexOutsideAnExerciseLetsAUnitLeave) {
    for (int kind : {1, 2, 9}) {
        Start(kind, 4);
        Put(0, 1, 0, 500, 0, 10);
        map->EvaluateCommands(0, 1);
        EXPECT_EQ(map->IsCommandEnabled(6), kind == 1 ? 1 : 0) << kind;
    }
    Start(1, 4);
    Put(0, 1, 0, 500, 5, 10);
    map->EvaluateCommands(0, 1);
    EXPECT_FALSE(map->IsCommandEnabled(6));
}

}  // namespace
