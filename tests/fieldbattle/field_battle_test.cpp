// The field battle: its records, forming and returning units, the automatic
// resolution between the sides' pools and the merit it awards.
#include "fieldbattle/field_battle.h"
#include "worldmap/army_roster.h"
#include "fieldbattle/field_battle_map.h"

#include "engine/base.h"
#include "sim/library.h"
#include "shell/scene_navigator.h"
#include "siege/war_table.h"
#include "tests/fieldbattle/battle_setup.h"
#include "tests/world/field_army.h"
#include "tests/world/sample_world.h"
#include "world/army_table.h"
#include "world/ids.h"
#include "world/land_map.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

class FieldBattle : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        ASSERT_EQ(g_LandMap.LoadMainMap(), 1);
        SetRandomSeed(7);
    }
    void TearDown() override {
        g_World.CArmyTable::InitFromScenario(nullptr);
        GetWarTable().InitFromScenario(nullptr);
        g_LandMap.FreeCells();
        SampleWorldTest::TearDown();
    }
    static CArmy& Raised(int index, int place, MapPoint at) { return fieldtest::RaiseSampleArmy(index, place, at); }
};

TEST_F(FieldBattle, ANewBattleIsUnsetWithEmptySidesAndUnits) {
    CFieldBattle b;
    EXPECT_EQ(b.GetKind(), 15);
    EXPECT_EQ(b.GetScript(), 4);
    EXPECT_EQ(b.GetPlace(), 275);
    EXPECT_EQ(b.GetPlayerSide(), 6);
    EXPECT_EQ(b.GetSiegeRecord(), nullptr);
    // The wind is drawn: over some seeds it blows from each of the six sides.
    std::set<int> winds;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        SetRandomSeed(seed);
        winds.insert(CFieldBattle().GetWindDirection());
    }
    EXPECT_EQ(winds, (std::set<int>{0, 1, 2, 3, 4, 5}));
    const FieldBattleUnitRecord& u = b.Side(3).units[4];
    EXPECT_EQ(u.officer, 1101u);
    EXPECT_TRUE(u.IsOut());
    EXPECT_EQ(u.GetOrderedTargetSide(), 6);
    EXPECT_EQ(u.GetOrderedTargetUnit(), 5);
}

// The two camps: sides 0 and 2 against every other side, the side of no
// one (6) among the others, so a battle whose viewpoint side was never set
// counts sides 1, 3, 4 and 5 as the player's camp.
TEST_F(FieldBattle, SidesZeroAndTwoStandAgainstEveryOtherSide) {
    struct Case {
        int side, first, second, withSide0, withSide1;
    } cases[] = {
        {0, 1, 0, 1, 0}, {1, 0, 1, 0, 1}, {2, 1, 0, 1, 0}, {3, 0, 1, 0, 1},
        {4, 0, 1, 0, 1}, {5, 0, 1, 0, 1}, {6, 0, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        EXPECT_EQ(IsTeamASide(c.side), c.first);
        EXPECT_EQ(IsTeamBSide(c.side), c.second);
        EXPECT_EQ(AreAlliedSides(c.side, 0), c.withSide0);
        EXPECT_EQ(AreAlliedSides(c.side, 1), c.withSide1);
        EXPECT_EQ(AreAlliedSides(1, c.side), c.withSide1);
    }
    CFieldBattle b;
    ASSERT_EQ(b.GetPlayerSide(), static_cast<int>(FIELD_SIDE_NONE));
    EXPECT_EQ(b.IsAlliedWithPlayer(0), 0);
    EXPECT_EQ(b.IsAlliedWithPlayer(1), 1);
}

TEST_F(FieldBattle, MovePointsFollowKindStatusAndCondition) {
    struct Case {
        int kind, status, condition, expected;
    };
    const Case cases[] = {
        {0, 0, 0, 5},  {1, 0, 0, 8}, {2, 0, 0, 4}, {3, 0, 0, 3}, {4, 0, 0, 8},
        {5, 0, 0, 7},  {6, 0, 0, 5}, {7, 0, 0, 6}, {8, 0, 0, 7}, {1, 2, 0, 12},  // × 3/2
        {3, 3, 0, 6},                                                            // + 3
        {1, 4, 0, 15},                                                           // × 2, at most 15
        {5, 4, 0, 14}, {1, 0, 3, 0},                                             // cannot move
    };
    for (const Case& c : cases) {
        FieldBattleUnitRecord u;
        u.SetTroops(100, c.kind);
        u.SetStatusIndex(c.status);
        u.flags = static_cast<uint16_t>((u.flags & ~0x3800) | (c.condition << 11));
        EXPECT_EQ(u.nComputeMovePoints(), c.expected) << c.kind << " " << c.status << " " << c.condition;
    }
}

TEST_F(FieldBattle, RemovingTheLeaderEndsTheSideWithdrawnOrRouted) {
    struct Case {
        int soldiers, morale, result;
    };
    const Case cases[] = {{100, 0, SIDE_ROUTED}, {0, 50, SIDE_ROUTED}, {100, 50, SIDE_WITHDREW}};
    for (const Case& c : cases) {
        FieldBattleSideRecord side;
        for (FieldBattleUnitRecord& u : side.units) u.Assign(PERSON_NONE, c.morale, 50);
        side.units[0].SetTroops(c.soldiers, 0);
        side.result = SIDE_FIGHTING;
        side.RemoveUnit(0);
        EXPECT_EQ(side.result, static_cast<uint32_t>(c.result)) << c.soldiers << " " << c.morale;
        for (const FieldBattleUnitRecord& u : side.units) EXPECT_TRUE(u.IsOut() && u.HasActed());
    }
}

// The round start of a unit: a status that runs out clears it with the
// unit's own target before the points are refilled, points are refilled only
// when spent (a rested unit keeps its extra point), and the acted and moved
// bits go.
TEST_F(FieldBattle, ARoundStartCountsDownAndRefillsOnlySpentPoints) {
    FieldBattleUnitRecord u;
    u.Assign(PERSON_NONE, 100, 50);
    u.SetTroops(500, 0);
    struct Case {
        int rounds, pointsBefore, statusAfter, roundsAfter, pointsAfter;
    };
    // Status 2 (tactic 9) gives foot 5 x 3 / 2 = 7 points while it lasts.
    const Case cases[] = {{1, 0, 0, 0, 5}, {2, 0, 2, 1, 7}, {2, 3, 2, 1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rounds * 10 + c.pointsBefore);
        u.SetStatus(9, c.rounds);
        ASSERT_EQ(u.GetStatusIndex(), 2);
        u.ownTargetSide = 1;
        u.ownTargetUnit = 2;
        u.SetMovePoints(c.pointsBefore);
        u.EndMove();
        u.SetMovePoints(c.pointsBefore);
        u.SetActed();
        u.BeginTurn(0);
        EXPECT_EQ(u.GetStatusIndex(), c.statusAfter);
        EXPECT_EQ(u.GetRoundsLeft(), c.roundsAfter);
        EXPECT_EQ(u.ownTargetSide, c.statusAfter ? 1u : 6u);
        EXPECT_EQ(u.ownTargetUnit, c.statusAfter ? 2u : 5u);
        EXPECT_EQ(u.GetMovePoints(), c.pointsAfter);
        EXPECT_FALSE(u.HasActed());
        EXPECT_FALSE(u.HasMoved());
    }
    // A unit that rests keeps its extra point into the next round.
    u.SetStatus(61, 0);
    u.SetMovePoints(2);
    u.morale = 199;
    u.Rest();
    EXPECT_TRUE(u.HasActed());
    EXPECT_EQ(u.morale, 200);
    EXPECT_EQ(u.GetMovePoints(), 3);
    u.BeginTurn(0);
    EXPECT_EQ(u.GetMovePoints(), 3);
    // Rest does nothing for a unit that moved or is in disorder but end its turn.
    u.morale = 100;
    u.EndMove();
    u.Rest();
    EXPECT_EQ(u.GetMovePoints(), 0);
    EXPECT_EQ(u.morale, 100);
    u.BeginTurn(0);
    u.SetCondition(1, 3);
    const int points = u.GetMovePoints();
    u.Rest();
    EXPECT_TRUE(u.HasActed());
    EXPECT_EQ(u.GetMovePoints(), points);
    EXPECT_EQ(u.morale, 100);
}

// A condition's own length follows the officer's military science; one
// without rounds left lasts until the recovery roll succeeds, whose chance is
// max(10, (leadership + 20 x skills) / 4) percent, the skills being military
// science and, on water, the navy, else the unit kind's.
TEST_F(FieldBattle, AConditionLastsByMilitaryScienceOrUntilTheRecoveryRoll) {
    const int officer = 1;
    CPerson& p = GetPerson(officer);
    ASSERT_FALSE(p.bIsIll());
    p.SetBaseAbility(0, 40);
    for (int skill = 0; skill < 16; ++skill) p.SetSkillLevel(skill, 0);
    const struct { int science, rounds; } lengths[] = {{0, 5}, {1, 4}, {2, 4}, {3, 3}, {5, 2}};
    FieldBattleUnitRecord u;
    u.Assign(officer, 100, 50);
    u.SetTroops(500, 0);
    for (const auto& c : lengths) {
        p.SetSkillLevel(6, c.science);
        u.SetCondition(2, 0);
        EXPECT_EQ(u.GetRoundsLeft(), c.rounds) << c.science;
    }
    FieldBattleUnitRecord nobody;
    nobody.Assign(PERSON_NONE, 100, 50);
    nobody.SetTroops(500, 0);
    nobody.SetCondition(3, 0);
    EXPECT_EQ(nobody.GetRoundsLeft(), 5);
    EXPECT_EQ(nobody.GetMovePoints(), 0);

    // Without rounds left the disorder stays round after round until a roll
    // succeeds (10 % for a unit without an officer).
    int kept = 0;
    for (int start = 0; start < 20; ++start) {
        nobody.SetCondition(1, 0);
        nobody.SetRoundsLeft(0);
        int rounds = 0;
        for (; nobody.GetCondition() != 0 && rounds < 1000; ++rounds) {
            nobody.BeginTurn(0);
            EXPECT_EQ(nobody.GetRoundsLeft(), 0);
            kept += nobody.GetCondition() != 0;
        }
        EXPECT_LT(rounds, 1000);
    }
    EXPECT_GT(kept, 0);

    p.SetSkillLevel(6, 2);  // military science
    p.SetSkillLevel(0, 3);  // infantry
    p.SetSkillLevel(2, 1);  // crossbow
    p.SetSkillLevel(3, 4);  // navy
    const int leadership = p.nGetAbility(0);
    const struct {
        int kind, water, skills;
    } rolls[] = {{0, 0, 2 + 3}, {1, 0, 2 + 0}, {4, 0, 2 + (1 + 0) / 2 + 1}, {2, 0, 2 + 1}, {0, 1, 2 + 4}};
    constexpr int kTrials = 2000;
    for (const auto& c : rolls) {
        SCOPED_TRACE(c.kind * 10 + c.water);
        u.SetTroops(500, c.kind);
        int recovered = 0;
        for (int i = 0; i < kTrials; ++i) {
            u.SetCondition(1, 5);
            u.BeginTurn(c.water);
            recovered += u.GetCondition() == 0;
        }
        const double expected = std::max(10, (leadership + 20 * c.skills) / 4) / 100.0;
        EXPECT_NEAR(static_cast<double>(recovered) / kTrials, expected, 0.04);
    }
}

// Battles add experience to the protagonist's skill up to 99; only a skill
// at level 4 takes the last point to level 5. Exercises and other officers
// gain nothing.
TEST_F(FieldBattle, BattlesRaiseSkillExperienceTo99AndOnlyLiftLevelFourToFive) {
    const int me = 0, other = 1;
    g_Shell.SetProtagonistId(me);
    CPerson& p = GetPerson(me);
    const struct {
        int officer, level, experience, exercise, experienceAfter, levelAfter;
    } cases[] = {
        {me, 2, 98, 0, 99, 2}, {me, 2, 99, 0, 99, 2},    {me, 4, 99, 0, 0, 5},
        {me, 3, 50, 1, 50, 3}, {other, 3, 50, 0, 50, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.officer * 1000 + c.level * 100 + c.experience);
        p.SetSkillLevel(6, c.level);
        GetProtagonistTable().State().skillExperience[6] = static_cast<uint8_t>(c.experience);
        FieldBattleUnitRecord u;
        u.Assign(c.officer, 100, 50);
        u.GainProtagonistExperience(6, c.exercise);
        EXPECT_EQ(GetProtagonistSkillExperience(6), c.experienceAfter);
        EXPECT_EQ(p.GetRawSkillLevel(6), c.levelAfter);
    }
    g_Shell.SetProtagonistId(PERSON_NONE);
}

TEST_F(FieldBattle, FormingTakesTheEquipmentOfTheKindAndReturningGivesItBack) {
    struct Case {
        int kind, soldiers;
        int routed;
        uint16_t FieldBattleSideRecord::*pool;
        int taken, returnedSoldiers, returned;
    };
    const Case cases[] = {
        {3, 25, 0, &FieldBattleSideRecord::cannons, 3, 25, 3},
        {6, 25, 0, &FieldBattleSideRecord::smallShips, 3, 25, 3},
        {7, 25, 0, &FieldBattleSideRecord::largeShips, 1, 25, 1},
        {8, 250, 0, &FieldBattleSideRecord::ironclads, 3, 250, 3},
        {1, 9, 1, &FieldBattleSideRecord::horses, 9, 8, 8},  // a routed side keeps nine tenths
        {4, 40, 0, &FieldBattleSideRecord::guns, 40, 40, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        FieldBattleSideRecord side;
        side.army = 100;  // no army to write back to
        side.soldiers = 1000;
        side.cannons = side.smallShips = side.largeShips = side.ironclads = 10;
        side.horses = side.guns = 100;
        const int before = side.*c.pool;
        ASSERT_EQ(side.bDeployUnit(1, c.kind, c.soldiers), 1);
        EXPECT_EQ(side.units[1].GetSoldiers(), c.soldiers);
        EXPECT_EQ(side.units[1].GetKind(), c.kind);
        EXPECT_EQ(before - side.*c.pool, c.taken);
        EXPECT_EQ(side.soldiers, 1000u - c.soldiers);
        if (c.routed) side.result = SIDE_ROUTED;
        side.ReturnUnit(1);
        EXPECT_EQ(side.soldiers, 1000u - c.soldiers + c.returnedSoldiers);
        EXPECT_EQ(before - c.taken + c.returned, side.*c.pool);
        EXPECT_EQ(side.units[1].troops, 0);
    }
}

TEST_F(FieldBattle, FormingFailsWithoutChangeWhenThePoolsAreShort) {
    FieldBattleSideRecord side;
    side.soldiers = 100;
    side.horses = 50;
    EXPECT_EQ(side.bDeployUnit(0, 1, 60), 0);   // horses short
    EXPECT_EQ(side.bDeployUnit(0, 0, 101), 0);  // soldiers short
    EXPECT_EQ(side.bDeployUnit(0, 9, 10), 0);   // no such kind
    EXPECT_EQ(side.soldiers, 100u);
    EXPECT_EQ(side.horses, 50);
    EXPECT_EQ(side.units[0].troops, 0);
    // A unit holds at most 4095 soldiers; the rest stays in the pool.
    side.soldiers = 5000;
    ASSERT_EQ(side.bDeployUnit(0, 0, 5000), 1);
    EXPECT_EQ(side.units[0].GetSoldiers(), 4095);
    EXPECT_EQ(side.soldiers, 905u);
}

TEST_F(FieldBattle, CavalryModeFormsAsManyUnitsAsTheHorsesAllow) {
    FieldBattleSideRecord side;
    side.soldiers = 1000;
    side.horses = 600;
    side.DeployAuto(1);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(side.units[i].GetSoldiers(), i < 3 ? 200 : 0) << i;
    EXPECT_EQ(side.horses, 0);
    EXPECT_EQ(side.soldiers, 400u);
}

TEST_F(FieldBattle, ReturningIntoAnEmptyPoolTakesTheUnitsTrainingAndMorale) {
    FieldBattleSideRecord side;
    side.soldiers = 0;
    side.training = 10;
    side.morale = 10;
    side.units[2].Assign(PERSON_NONE, 150, 80);
    side.units[2].SetTroops(300, 0);
    side.units[2].merit = 41;
    side.units[2].MarkOut();
    side.ReturnUnit(2);
    EXPECT_EQ(side.training, 80);
    EXPECT_EQ(side.morale, 150);
    EXPECT_EQ(side.merit, 20);  // halved for a unit taken off the field
}

TEST_F(FieldBattle, WritingBackCapsEveryFieldAndTakesOneAttritionStep) {
    CArmy& a = worldtest::FieldArmy(5, 0, 0, {20, 34});
    a.Record().state.battleTally = 9990;
    FieldBattleSideRecord side;
    side.FillFromArmy(&a);
    EXPECT_EQ(side.army, 5u);
    side.soldiers = 200000;
    side.guns = side.horses = 65000;
    side.cannons = 7000;
    side.ironclads = side.largeShips = 600;
    side.smallShips = 6000;
    side.training = 120;
    side.morale = 250;
    side.merit = 50;
    side.WriteBackToArmy();
    const ArmyTroopRecord& t = a.Record().troops;
    EXPECT_EQ(+t.soldiers, 150000u);
    EXPECT_EQ(+t.guns, 60000);
    EXPECT_EQ(+t.horses, 60000);
    EXPECT_EQ(+t.cannons, 6000);
    EXPECT_EQ(+t.ironclads, 500);
    EXPECT_EQ(+t.largeShips, 500);
    EXPECT_EQ(+t.smallShips, 5000);
    EXPECT_EQ(+t.training, 100);
    EXPECT_EQ(+t.morale, 180);  // 200, then one step of attrition
    EXPECT_EQ(a.GetAttrition(), 1);
    EXPECT_EQ(+a.Record().state.battleTally, 9999);
}

TEST_F(FieldBattle, EqualPowersGiveTheValues151And49) {
    CArmy& a = Raised(5, 0, {20, 34});
    Raised(6, 0, {20, 35});
    CFieldBattle b;
    b.Setup(1, 5, 6);
    ASSERT_EQ(b.Side(0).nGetPower(), b.Side(1).nGetPower());
    ASSERT_GT(b.Side(0).nGetPower(), 0);
    // With no provisions on either side each side's morale drops a fifth
    // before the exchange's change: 100 → 80, then +10 − 3 or −10.
    b.Side(0).provisions = b.Side(1).provisions = 0;
    const uint32_t soldiers = b.Side(1).soldiers;
    ASSERT_GE(soldiers, 2000u);
    EXPECT_EQ(b.bExchange(0, 1), 0);
    EXPECT_EQ(b.Side(0).units[0].morale, 80 + (151 - 49) / 10 - 3);
    EXPECT_EQ(b.Side(1).units[0].morale, 80 - (151 - 49) / 10);
    EXPECT_LT(b.Side(1).soldiers, soldiers);
    (void)a;
}

TEST_F(FieldBattle, ASideBreaksBelow500SoldiersOrWithoutMorale) {
    struct Case {
        uint32_t soldiers;
        int morale, breaks;
    };
    const Case cases[] = {{570, 100, 1}, {5000, 100, 0}, {5000, 3, 1}};
    for (const Case& c : cases) {
        FieldBattleSideRecord side;
        side.army = 100;
        side.soldiers = c.soldiers;
        side.provisions = 1000;
        side.result = SIDE_FIGHTING;
        for (FieldBattleUnitRecord& u : side.units) u.Assign(PERSON_NONE, c.morale, 100);
        // Training 100 takes three quarters of the damage: 75 + 0..9 soldiers;
        // an even exchange costs 3 morale.
        SetRandomSeed(1);
        EXPECT_EQ(side.bApplyLosses(100, 100, 100), c.breaks) << c.soldiers << " " << c.morale;
        EXPECT_EQ(side.result, c.breaks ? static_cast<uint32_t>(SIDE_ROUTED) : 0u);
        EXPECT_EQ(side.units[0].IsOut(), c.breaks);
    }
}

TEST_F(FieldBattle, ExerciseScoresFollowTheWinnersSoldiers) {
    struct Case {
        int playerSide, leaderOut, soldiers, expected;
    };
    // P0 = 1000: the enemy won keeping r → (P0 − r) × 35 / P0 + 4; the player's
    // side won keeping r → min(r × 60 / P0 + 45, 100).
    const Case cases[] = {{0, 0, 400, 25}, {1, 0, 400, 69}, {1, 0, 2000, 100}, {0, 1, 1000, 100}, {1, 1, 0, 39}};
    for (const Case& c : cases) {
        CFieldBattle b;
        b.Setup(2, 5, 6);
        b.SetPlayerSide(c.playerSide);
        b.SetPlayerStartingSoldiers(1000);
        const int w = c.leaderOut ? 0 : 1;
        if (c.leaderOut) b.Side(1).units[0].MarkOut();
        for (FieldBattleUnitRecord& u : b.Side(w).units) u.flags &= static_cast<uint16_t>(~0x4000);
        b.Side(w).units[0].SetTroops(std::min(c.soldiers, 4095), 0);
        b.ComputeExerciseScore();
        EXPECT_EQ(b.GetExerciseScore(), c.expected) << c.playerSide << " " << c.leaderOut << " " << c.soldiers;
    }
    CFieldBattle b;
    b.Setup(2, 5, 6);
    b.SetPlayerSide(0);
    b.SetPlayerStartingSoldiers(0);
    b.ComputeExerciseScore();
    EXPECT_EQ(b.GetExerciseScore(), 0);
}

TEST_F(FieldBattle, TwoSampleArmiesFightItOutWithoutTheProtagonist) {
    CArmy& a = Raised(5, 0, {20, 34});
    CArmy& d = Raised(6, 6, {20, 35});
    const int soldiersA = a.GetSoldiers(), soldiersB = d.GetSoldiers();
    const int leaders[2] = {a.GetCommander(), d.GetCommander()};
    const int fames[2] = {GetPerson(leaders[0]).GetFame(), GetPerson(leaders[1]).GetFame()};
    CFieldBattle b;
    b.Setup(1, 5, 6);
    const int outcome = b.nRun();
    EXPECT_EQ(outcome, b.nGetOutcome());
    ASSERT_TRUE(outcome == 0 || outcome == 1);
    const int winner = outcome == 0 ? 0 : 1;
    // One side broke; both lost soldiers and took one step of attrition.
    EXPECT_NE(b.Side(1 - winner).result, 0u);
    EXPECT_EQ(b.Side(winner).result, 0u);
    EXPECT_LT(a.GetSoldiers(), soldiersA);
    EXPECT_LT(d.GetSoldiers(), soldiersB);
    EXPECT_EQ(a.GetAttrition(), 1);
    EXPECT_EQ(d.GetAttrition(), 1);
    // The winner's leader is still on the field and gained two fame.
    EXPECT_TRUE(b.Side(winner).units[0].IsOnField());
    EXPECT_EQ(GetPerson(leaders[winner]).GetFame(), fames[winner] + 2);
}

TEST_F(FieldBattle, AReliefBattleWithoutTheProtagonistLeavesSide2Untouched) {
    Raised(5, 0, {20, 34});
    CArmy& d = Raised(6, 6, {20, 35});
    CArmy& ally = Raised(7, 1, {20, 36});
    d.Record().state.targetPlace = 0;
    const ArmyRecord before = ally.Record();
    CFieldBattle b;
    b.Setup(0, 5, 6);
    const int ally7[1] = {7};
    b.SetExtraSides(1, ally7, 0, nullptr);
    ASSERT_EQ(b.Side(2).army, 7u);
    b.nRun();
    EXPECT_EQ(std::memcmp(&before, &ally.Record(), sizeof before), 0);
    EXPECT_EQ(uint32_t{b.Side(2).result}, static_cast<uint32_t>(SIDE_WITHDREW));
    // No siege at the place: no record to write to.
    EXPECT_EQ(b.GetSiegeRecord(), nullptr);
}

TEST_F(FieldBattle, AMainSideWithoutOfficersIsRoutedInsteadOfFightingForEver) {
    Raised(5, 0, {20, 34});
    CArmy& d = Raised(6, 6, {20, 35});
    for (uint16_t& o : d.Record().troops.officers) o = PERSON_NONE;
    CFieldBattle b;
    b.Setup(1, 5, 6);
    EXPECT_EQ(b.Side(1).nGetPower(), 0);
    EXPECT_EQ(b.nRun(), 0);
    EXPECT_EQ(uint32_t{b.Side(1).result}, static_cast<uint32_t>(SIDE_ROUTED));
}

TEST_F(FieldBattle, SkippedExerciseScoresFromTheProtagonistsSkills) {
    const int me = 0;
    g_Shell.SetProtagonistId(me);
    CPerson& p = GetPerson(me);
    p.SetBaseAbility(0, 100);
    for (uint32_t seed = 1; seed < 40; ++seed) {
        SetRandomSeed(seed);
        const int leadership = p.nGetAbility(0);
        const int score = ExerciseAutoScore(2);
        EXPECT_GE(score, leadership / 2);
        EXPECT_LT(score, 90);
    }
    EXPECT_EQ(ExerciseAutoScore(5), 0);
}

// The garrison drills worked out from his skills, plus a draw below half his
// leadership.
TEST_F(FieldBattle, SkippedGarrisonDrillsScoreFromTheirSkills) {
    const int me = 0;
    g_Shell.SetProtagonistId(me);
    CPerson& p = GetPerson(me);
    const int levels[8] = {1, 2, 3, 4, 5, 0, 1, 2};  // skills 0..7
    for (int s = 0; s < 8; ++s) {
        p.SetSkillLevel(s, levels[s]);
        ASSERT_EQ(p.GetSkillLevel(s), levels[s]) << s;
    }
    const int half = p.nGetAbility(0) / 2;
    struct Case {
        int kind, base, draw;
    } cases[] = {
        {6, 2 * (1 + 5 + 3 + 2 + 1), half},  // military, archery, crossbow, cavalry, infantry
        {7, 2 * (2 * (2 + 1) + 5), half},    // stratagem and military twice, archery
        {8, 4 * (1 + 4) + 5 + 3, half},      // military and navy four times, archery, crossbow
        {4, 0, 0},
        {9, 0, 0},
    };
    for (uint32_t seed = 1; seed < 20; ++seed)
        for (const Case& c : cases) {
            SetRandomSeed(seed);
            const int score = ExerciseAutoScore(c.kind);
            EXPECT_GE(score, c.base) << c.kind;
            EXPECT_LT(score, c.base + std::max(c.draw, 1)) << c.kind;
        }
}

}  // namespace

namespace {

TEST_F(FieldBattle, AfterAnAutomaticBattleEveryOfficerOnTheFieldGainsFameAndMeritOfHisKind) {
    Raised(5, 0, {20, 34});
    Raised(6, 6, {20, 35});
    CFieldBattle b;
    b.Setup(1, 5, 6);
    // A merchant's officer gains fame only; an officer off the field nothing.
    const int merchant = static_cast<int>(b.Side(1).units[0].officer);
    ASSERT_LT(merchant, 1000);
    GetPerson(merchant).SetFaction(70);
    ASSERT_EQ(GetPerson(merchant).GetFactionKind(), 1);
    const int leader = static_cast<int>(b.Side(0).units[0].officer);
    ASSERT_LT(leader, 1000);
    ASSERT_EQ(GetPerson(leader).GetFactionKind(), 0);
    GetPerson(leader).SetBaseAbility(0, 80);
    const int off = static_cast<int>(b.Side(0).units[1].officer);
    ASSERT_LT(off, 1000);
    b.Side(0).units[1].MarkOut();
    struct Before {
        int person, fame, merit[4];
    };
    std::vector<Before> before;
    for (int p : {merchant, leader, off}) {
        Before x{p, GetPerson(p).GetFame(), {}};
        for (int k = 0; k < 4; ++k) x.merit[k] = GetPerson(p).GetMeritOfKind(k);
        before.push_back(x);
    }
    ASSERT_EQ(before.size(), 3u);
    b.AwardMerit();
    for (const Before& x : before) {
        CPerson& p = GetPerson(x.person);
        SCOPED_TRACE(x.person);
        if (x.person == merchant) {
            EXPECT_EQ(p.GetFame(), x.fame + 2);
            for (int k = 0; k < 4; ++k) EXPECT_EQ(p.GetMeritOfKind(k), x.merit[k]);
        } else if (x.person == leader) {
            EXPECT_EQ(p.GetFame(), x.fame + 2);
            // Leadership 80 alone gives a random part of 0..9, his intellect
            // another; the skills are added and the sum taken by his class
            // factor, 5 (the draws of seed 7).
            EXPECT_EQ(p.GetMeritOfKind(0) - x.merit[0], 90);
            EXPECT_EQ(p.GetMeritOfKind(1), x.merit[1]);
        } else {
            EXPECT_EQ(p.GetFame(), x.fame);
            EXPECT_EQ(p.GetMeritOfKind(0), x.merit[0]);
        }
    }
}

}  // namespace

namespace {

TEST_F(FieldBattle, WithTheProtagonistTheRoundsRunOnceAndEverySideIsWrittenBackOnce) {
    CArmy& a = Raised(5, 0, {20, 34});
    CArmy& d = Raised(6, 6, {20, 35});
    const int soldiersA = a.GetSoldiers(), soldiersB = d.GetSoldiers();
    g_Shell.SetProtagonistId(a.GetCommander());
    int acted = 0;
    int wholeSide = 0;
    CFieldBattle::SetUnitActionForTests([&acted, &wholeSide](CFieldBattle& b, int side, int unit, int player) {
        EXPECT_EQ(GetCurrentFieldBattle(), &b);
        if (unit == 5) {
            // The protagonist leads side 0: its orders come before its units act.
            EXPECT_EQ(side, 0);
            EXPECT_EQ(player, 1);
            EXPECT_EQ(acted, 0);
            ++wholeSide;
            return 0;
        }
        EXPECT_EQ(player, side == 0 && unit == 0 ? 1 : 0);
        b.Side(side).units[unit].Rest();
        ++acted;
        // Side 1's leader leaves the field as the round's last action.
        if (side == 1 && unit == 0) {
            b.Side(1).RemoveUnit(0);
            return 1;
        }
        return 0;
    });
    CFieldBattle b;
    b.Setup(1, 5, 6);
    const int outcome = b.nRun();
    CFieldBattle::SetUnitActionForTests(nullptr);
    EXPECT_EQ(GetCurrentFieldBattle(), nullptr);
    EXPECT_EQ(outcome, 0);
    EXPECT_EQ(b.GetPlayerSide(), 0);
    EXPECT_EQ(b.GetPlayerStartingSoldiers(), soldiersA);
    EXPECT_EQ(acted, 10);  // sides 0 and 1, units 4 down to 0
    EXPECT_EQ(wholeSide, 1);
    // Units formed and returned: nobody was lost; one attrition step each.
    EXPECT_EQ(a.GetSoldiers(), soldiersA);
    EXPECT_EQ(d.GetSoldiers(), soldiersB);
    EXPECT_EQ(a.GetAttrition(), 1);
    EXPECT_EQ(d.GetAttrition(), 1);
    for (int s : {0, 1})
        for (const FieldBattleUnitRecord& u : b.Side(s).units) EXPECT_EQ(u.troops, 0);
}

}  // namespace

namespace {

// The two sample armies decided without the protagonist, as stored after the
// write-back (seed 7).
TEST_F(FieldBattle, GoldenTwoSampleArmiesWithoutTheProtagonist) {
    CArmy& a = Raised(5, 0, {20, 34});
    CArmy& d = Raised(6, 6, {20, 35});
    const uint32_t startA = a.Record().troops.soldiers, startD = d.Record().troops.soldiers;
    CFieldBattle b;
    b.Setup(1, 5, 6);
    EXPECT_EQ(b.nRun(), 1);
    struct Stored {
        uint32_t soldiers, horses, guns, cannons, morale, merit;
    };
    const ArmyTroopRecord& ta = a.Record().troops;
    const ArmyTroopRecord& td = d.Record().troops;
    const Stored got[2] = {{ta.soldiers, ta.horses, ta.guns, ta.cannons, ta.morale, a.Record().state.battleTally},
                           {td.soldiers, td.horses, td.guns, td.cannons, td.morale, d.Record().state.battleTally}};
    const Stored want[2] = {{486, 0, 0, 0, 90, 0}, {1657, 0, 0, 0, 90, 0}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].soldiers, want[i].soldiers);
        EXPECT_EQ(got[i].horses, want[i].horses);
        EXPECT_EQ(got[i].guns, want[i].guns);
        EXPECT_EQ(got[i].cannons, want[i].cannons);
        EXPECT_EQ(got[i].morale, want[i].morale);
        EXPECT_EQ(got[i].merit, want[i].merit);
    }
    EXPECT_LT(got[0].soldiers, startA);
    EXPECT_LT(got[1].soldiers, startD);
    EXPECT_EQ(uint32_t{b.Side(0).result}, static_cast<uint32_t>(SIDE_ROUTED));
}

}  // namespace

namespace {

// The golden battle: the protagonist leads side 0, every unit (his own too)
// acts under the computer's control until the battle is over; the stored
// transcript of seed 7.
TEST_F(FieldBattle, GoldenBattleWithTheProtagonistFoughtToItsEnd) {
    CArmy& a = Raised(5, 0, {20, 34});
    CArmy& d = Raised(6, 6, {20, 35});
    const uint32_t soldiersA = a.Record().troops.soldiers, soldiersB = d.Record().troops.soldiers;
    g_Shell.SetProtagonistId(a.GetCommander());
    // The battlefield is read from the world map around side 1's army.
    g_Navigator.sceneKind = SCENE_WORLD_MAP;
    CFieldBattle b;
    b.Setup(1, 5, 6);
    const int outcome = b.nRun();
    EXPECT_EQ(GetCurrentFieldBattle(), nullptr);
    EXPECT_EQ(g_FieldBattleMap, nullptr);
    const std::string transcript =
        fieldtest::BattleTranscript(b, outcome, b.GetRoundsBegun(), a, d, soldiersA, soldiersB);
    EXPECT_EQ(transcript, fieldtest::kGoldenBattleTranscript);
    EXPECT_EQ(a.GetAttrition(), 1);
    EXPECT_EQ(d.GetAttrition(), 1);
}

}  // namespace

namespace {

TEST_F(FieldBattle, BesideASiegeSide2MovesFirstThenSide1ThenSide0) {
    CArmy& a = Raised(5, 0, {20, 34});
    Raised(6, 6, {20, 35});
    Raised(7, 1, {20, 36});
    Raised(8, 2, {20, 37});
    Raised(9, 3, {20, 38});
    Raised(10, 4, {20, 39});
    g_Shell.SetProtagonistId(a.GetCommander());
    std::vector<int> order;
    CFieldBattle::SetUnitActionForTests([&order](CFieldBattle& b, int side, int unit, int) {
        if (unit == 5) return 0;  // the protagonist's orders for side 0
        if (order.empty() || order.back() != side) order.push_back(side);
        b.Side(side).units[unit].Rest();
        return side == 5 && unit == 0 ? 1 : 0;
    });
    CFieldBattle b;
    b.Setup(0, 5, 6);
    const int ally[1] = {7}, more[3] = {8, 9, 10};
    b.SetExtraSides(1, ally, 3, more);
    for (int s = 0; s < FIELD_SIDE_COUNT; ++s) ASSERT_TRUE(b.HasArmy(s)) << s;
    b.nRun();
    CFieldBattle::SetUnitActionForTests(nullptr);
    EXPECT_EQ(order, (std::vector<int>{2, 1, 0, 3, 4, 5}));
}

TEST_F(FieldBattle, AWinWithTheProtagonistsUnitOffTheFieldCountsNothing) {
    Raised(5, 0, {20, 34});
    Raised(6, 6, {20, 35});
    CArmy& ally = Raised(7, 1, {20, 36});
    // The protagonist serves as the ally's second officer.
    const int me = 300;
    ally.Record().troops.officers[1] = me;
    g_Shell.SetProtagonistId(me);
    const uint32_t won = GetProtagonistCounter(6), lost = GetProtagonistCounter(7);
    int calls = 0;
    CFieldBattle::SetUnitActionForTests([me, &calls](CFieldBattle& b, int side, int unit, int) {
        if (unit == 5) return 0;
        b.Side(side).units[unit].Rest();
        if (++calls > 100) return 1;  // never reached when side 2 takes the field
        if (side != 2) return 0;
        b.Side(2).units[b.Side(2).FindUnitOfPerson(me)].MarkOut();
        b.Side(1).RemoveUnit(0);
        return 1;
    });
    CFieldBattle b;
    b.Setup(9, 5, 6);  // armies with a joiner
    const int allies[1] = {7};
    b.SetExtraSides(1, allies, 0, nullptr);
    EXPECT_EQ(b.nRun(), 0);
    CFieldBattle::SetUnitActionForTests(nullptr);
    EXPECT_EQ(b.GetPlayerSide(), 2);
    EXPECT_LE(calls, 100);
    EXPECT_EQ(GetProtagonistCounter(6), won);
    EXPECT_EQ(GetProtagonistCounter(7), lost);
}

}  // namespace

namespace {

TEST_F(FieldBattle, TheTutorialsSidesTakeTheirFixedKindsWithoutEquipment) {
    struct Case {
        int side, kinds[5];
    };
    const Case cases[] = {{0, {3, 1, 2, 2, 0}}, {1, {0, 1, 1, 2, 0}}, {2, {1, 1, 0, 2, 3}}, {3, {5, 5, 5, 5, 5}}};
    for (const Case& c : cases) {
        FieldBattleSideRecord side;
        side.soldiers = 1000;
        side.DeployTutorial(c.side);
        for (int u = 0; u < 5; ++u) {
            EXPECT_EQ(side.units[u].GetKind(), c.kinds[u]) << c.side << " " << u;
            EXPECT_EQ(side.units[u].GetSoldiers(), 200);
        }
        EXPECT_EQ(side.horses + side.guns + side.cannons, 0);
    }
    // Small ships need their boats; without them no unit is formed.
    FieldBattleSideRecord ships;
    ships.soldiers = 1000;
    ships.DeployTutorial(4);
    EXPECT_EQ(ships.units[0].GetSoldiers(), 0);
}

}  // namespace

namespace {

// Each side's units are the army's roster split among its officers by their
// troop limits, with kinds by the equipment it carries. A unit left without
// soldiers stays off the field: one without an officer, or one whose
// officer's share of a small roster came to nothing.
TEST_F(FieldBattle, SidesAreFormedFromTheArmysRoster) {
    struct Case {
        const char* name;
        uint32_t soldiers;
        bool fifthOfficer;
        int empty;  // units left without soldiers
    };
    const Case cases[] = {
        {"every officer leads a unit", 4000, true, 0},
        {"no fifth officer", 4000, false, 1},
        {"four soldiers for five officers", 4, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CArmy& a = Raised(5, 0, {20, 34});
        Raised(6, 6, {20, 35});
        ArmyTroopRecord& t = a.Record().troops;
        t.soldiers = c.soldiers;
        t.guns = 1500;
        t.horses = 0;
        t.cannons = 0;
        if (!c.fifthOfficer) t.officers[4] = static_cast<uint16_t>(PERSON_NONE);
        CArmyRoster want;
        want.SetFromArmy(a);
        SplitArmyIntoUnits(want, a.GetOwnerFactionId(0), 0, 0);
        int crossbowUnits = 0;
        for (int i = 0; i < 5; ++i) crossbowUnits += want.Soldiers(i) > 0 && want.Kind(i) == UNIT_CROSSBOW;
        ASSERT_GT(crossbowUnits, 0);
        g_Shell.SetProtagonistId(a.GetCommander());
        FieldBattleSideRecord seen{};
        bool called = false;
        CFieldBattle::SetUnitActionForTests([&](CFieldBattle& b, int, int, int) {
            if (!called) seen = b.Side(0);
            called = true;
            return 1;
        });
        CFieldBattle b;
        b.Setup(1, 5, 6);
        b.nRun();
        CFieldBattle::SetUnitActionForTests(nullptr);
        ASSERT_TRUE(called);
        int empty = 0;
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            if (want.Soldiers(i) == 0) {
                EXPECT_TRUE(seen.units[i].IsOut());
                ++empty;
                continue;
            }
            EXPECT_TRUE(seen.units[i].IsOnField());
            EXPECT_EQ(seen.units[i].GetKind(), static_cast<int>(want.Kind(i)));
            EXPECT_EQ(seen.units[i].GetSoldiers(), static_cast<int>(std::min<uint32_t>(want.Soldiers(i), 4095)));
        }
        EXPECT_EQ(empty, c.empty);
        g_Shell.SetProtagonistId(PERSON_NONE);
    }
}

}  // namespace

#include "events/trigger.h"
#include "tests/events/event_fixture.h"

namespace {

// An event of the battle screen's trigger that ends the game: no round is
// fought and no army is written back.
TEST_F(FieldBattle, AnEventEndingTheGameAtTheBattlesStartWritesNothing) {
    const std::filesystem::path docs = testdir::Fresh("field_battle_events") / "docs";
    std::filesystem::create_directories(docs);
    const char* home = std::getenv("XDG_DOCUMENTS_DIR");
    const std::string oldDocs = home ? home : "";
    setenv("XDG_DOCUMENTS_DIR", docs.c_str(), 1);
    ASSERT_TRUE(bCreateUserFolders());
    g_EventManager.Init();
    CArmy& a = Raised(5, 0, {20, 34});
    CArmy& d = Raised(6, 6, {20, 35});
    const ArmyRecord beforeA = a.Record(), beforeD = d.Record();
    g_Shell.SetProtagonistId(a.GetCommander());
    // The protagonist's death (statement 48 on him) requests the game's end.
    evtest::LoadUserEventSource(std::string("file: ECF00001\nmaxima: 63 63 15 3 3\nevent\n  trigger: ") +
                                    std::to_string(TRIGGER_FIELD_BATTLE_SCREEN) +
                                    "\n  record: 0\n  flags: repeatable\n  side a: any\n  side b: any\nend\nrecord 0\n"
                                    "  raw " +
                                    std::to_string(48 | 2046u << 8) + "\nend\n",
                                a.GetCommander());
    int acted = 0;
    CFieldBattle::SetUnitActionForTests([&acted](CFieldBattle&, int, int, int) {
        ++acted;
        return 1;
    });
    CFieldBattle b;
    b.Setup(1, 5, 6);
    b.nRun();
    CFieldBattle::SetUnitActionForTests(nullptr);
    EXPECT_EQ(g_Shell.nGetRequestCode(), static_cast<uint32_t>(REQUEST_GAME_OVER));
    g_Shell.ClearRequest();
    g_EventManager.Init();
    if (home) setenv("XDG_DOCUMENTS_DIR", oldDocs.c_str(), 1);
    else unsetenv("XDG_DOCUMENTS_DIR");
    std::filesystem::remove_all(docs.parent_path());
    EXPECT_EQ(acted, 0);
    EXPECT_EQ(b.GetRoundsBegun(), 0);
    EXPECT_EQ(std::memcmp(&beforeA, &a.Record(), sizeof beforeA), 0);
    EXPECT_EQ(std::memcmp(&beforeD, &d.Record(), sizeof beforeD), 0);
}

}  // namespace
