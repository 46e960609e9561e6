// A unit's turn: the computer's order by stance and role, the player's side
// turn with nothing to command, and the supporting attacks of fellow units.
#include "tests/fieldbattle/battle_fixture.h"

#include "fieldbattle/hex_grid.h"
#include "shell/game_shell.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/protagonist.h"

#include <gtest/gtest.h>

namespace {

using fieldtest::BattleMapTest;

// Stance 1 only waits; stance 2 with no target of any kind waits too,
// whatever the draws.
TEST_F(BattleMapTest, StancesThatOnlyWait) {
    Start(1, 4);
    FieldBattleUnitRecord& me = Put(0, 1, 1, 800, 10, 10);
    Put(1, 0, 0, 300, 25, 25);
    for (int stance : {1, 2})
        for (uint32_t seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(stance * 100 + static_cast<int>(seed));
            SetRandomSeed(seed);
            me.SetCondition(stance, 3);
            ASSERT_EQ(me.GetCondition(), stance);
            map->EvaluateCommands(0, 1);
            ASSERT_EQ(HexListCount(map->MeleeTargetHexes) + HexListCount(map->RangedTargetHexes) +
                          HexListCount(map->WorkHexes),
                      0);
            EXPECT_EQ(map->ChooseComputerOrder(0, 1), 5);
        }
}

// A falling-back side's commander on an exit fights on while he has more
// than 20 morale or 1,000 soldiers and another unit is left; else he leaves.
TEST_F(BattleMapTest, AFallingBackCommanderLeavesOnlyWhenSpent) {
    Start(1, 4);
    struct Case {
        int morale, soldiers, others, order6;
    };
    for (const Case& c : {Case{21, 500, 1, 0}, Case{20, 999, 1, 1}, Case{20, 1000, 1, 0}, Case{50, 2000, 0, 1}}) {
        SCOPED_TRACE(c.morale * 10000 + c.soldiers + c.others * 100000);
        battle->Side(0).stance = 4;
        FieldBattleUnitRecord& leader = Put(0, 0, 0, c.soldiers, 0, 10);
        leader.morale = static_cast<uint8_t>(c.morale);
        if (c.others) Put(0, 2, 0, 300, 5, 5);
        else battle->Side(0).units[2].MarkOut();
        Put(1, 0, 0, 300, 25, 25);
        map->EvaluateCommands(0, 0);
        ASSERT_TRUE(map->IsCommandEnabled(6));
        EXPECT_EQ(map->ChooseComputerOrder(0, 0) == 6, c.order6 == 1);
    }
}

// A side whose units are all delegated or holding gives the player nothing
// to command: his turn ends at once and the units are left to the computer.
TEST_F(BattleMapTest, APlayerSideWithNothingToCommandEndsAtOnce) {
    Start(1, 4);
    for (int u = 0; u < 5; ++u) {
        Put(0, u, 0, 500, 5 + u, 5);
        battle->Side(0).units[u].officer = static_cast<uint32_t>(2 + u);
    }
    const int protagonist = static_cast<int>(battle->Side(0).units[0].officer);
    ASSERT_LT(protagonist, 1000);
    g_Shell.SetProtagonistId(protagonist);
    battle->Side(0).units[0].SetCondition(4, 2);                     // holding
    for (int u = 1; u < 5; ++u) battle->Side(0).units[u].badge = 1;  // delegated
    HexPoint cells[6];
    int listed[5];
    EXPECT_EQ(map->ListSelectableUnits(0, 0, cells, listed), 0);
    EXPECT_EQ(map->RunPlayerSideTurn(0, 0), 0);
    for (const FieldBattleUnitRecord& u : battle->Side(0).units) EXPECT_FALSE(u.HasActed());
    // One unit taken back is his to command; with his own units only, the
    // others are not even listed.
    battle->Side(0).units[3].badge = 0;
    EXPECT_EQ(map->ListSelectableUnits(0, 0, cells, listed), 1);
    EXPECT_EQ(cells[3], (HexPoint{8, 5}));
    EXPECT_EQ(map->ListSelectableUnits(0, 1, cells, listed), 0);
    EXPECT_EQ(listed[0], 1);
    EXPECT_EQ(listed[3], 0);
    g_Shell.SetProtagonistId(PERSON_NONE);
}

// Supporting attacks: a fellow unit beside the enemy joins the blow when its
// officer's temper lies within 20 of the acting one's (weight 100 - d) and
// the chance ((duty x 2 + skill 6) x 2 + spirit) x 5 x weight / 100 comes;
// with the protagonist the bond is his intimacy, at least 70.
class SupportAttackTest : public BattleMapTest {
protected:
    void SetUp() override {
        BattleMapTest::SetUp();
        Start(1, 4);
        g_Shell.SetProtagonistId(PERSON_NONE);
        Put(0, 0, 0, 2000, 10, 10);
        Put(0, 1, 0, 2000, 11, 10);  // beside the defender at (10, 11)
        Put(0, 2, 0, 2000, 12, 11);
        // Three sample officers.
        for (int u = 0; u < 3; ++u) battle->Side(0).units[u].officer = static_cast<uint32_t>(2 + u);
        actor = 2;
        joiners[0] = 3;
        joiners[1] = 4;
        for (int u = 0; u < 3; ++u) battle->Side(0).units[u].morale = 100;
        Put(1, 0, 0, 1500, 10, 11);
        ASSERT_LT(actor, 1000);
        for (int p : {actor, joiners[0], joiners[1]}) {
            ASSERT_LT(p, 1000);
            CPerson& who = GetPersonOrTownspersonById(p);
            who.SetDuty(3);
            who.SetSpirit(3);
            who.SetSkillLevel(6, 5);
        }
        GetPersonOrTownspersonById(actor).SetTemperValue(50);
        map->tactic = 61;
    }
    void TearDown() override {
        g_Shell.SetProtagonistId(PERSON_NONE);
        BattleMapTest::TearDown();
    }
    int Chance(int person, int weight) {
        const CPerson& p = GetPersonOrTownspersonById(person);
        return ((p.GetDuty() * 2 + p.GetSkillLevel(6)) * 2 + p.GetSpirit()) * 5 * weight / 100;
    }
    int actor = 0;
    int joiners[2] = {};
};

TEST_F(SupportAttackTest, FellowsJoinByTemperAndTheirChance) {
    struct Case {
        int temper1, temper2, joins;  // the fellows beside the defender that strike
    };
    // Both fellows stand beside the defender at (10, 11): (11, 10) and (9, 11).
    map->SetUnitHex(0, 2, {9, 11});
    for (const Case& c : {Case{50, 30, 2}, Case{30, 29, 1}, Case{71, 75, 0}, Case{29, 50, 1}}) {
        SCOPED_TRACE(c.temper1 * 100 + c.temper2);
        // Weight 80 or more always comes at these traits.
        ASSERT_GE(Chance(joiners[0], 80), 100);
        GetPersonOrTownspersonById(joiners[0]).SetTemperValue(c.temper1);
        GetPersonOrTownspersonById(joiners[1]).SetTemperValue(c.temper2);
        FieldBattleUnitRecord& defender = battle->Side(1).units[0];
        defender.SetTroops(4000, 0);
        defender.morale = 200;
        for (int u = 0; u < 3; ++u) {
            battle->Side(0).units[u].SetTroops(2000, 0);
            battle->Side(0).units[u].flags &= static_cast<uint16_t>(~0x8000);
        }
        map->EvaluateCommands(0, 0);
        map->targetHex = HexPoint{10, 11};
        map->RunSupportAttacks(0, 0, 1);
        int struck = 0;
        for (int u : {1, 2}) struck += battle->Side(0).units[u].GetSoldiers() < 2000 ? 1 : 0;
        EXPECT_EQ(struck, c.joins);
        // The joiners' own turns are not used up.
        EXPECT_FALSE(battle->Side(0).units[1].HasActed());
        EXPECT_FALSE(battle->Side(0).units[2].HasActed());
    }
}

TEST_F(SupportAttackTest, WithTheProtagonistTheBondIsHisIntimacy) {
    g_Shell.SetProtagonistId(actor);
    GetPersonOrTownspersonById(joiners[1]).SetTemperValue(0);
    map->SetUnitHex(0, 2, {25, 25});
    struct Case {
        int intimacy, joins;
    };
    for (const Case& c : {Case{70, 1}, Case{69, 0}, Case{100, 1}}) {
        SCOPED_TRACE(c.intimacy);
        GetPersonOrTownspersonById(joiners[0]).SetIntimacy(c.intimacy);
        ASSERT_EQ(GetPersonOrTownspersonById(joiners[0]).GetIntimacy(), c.intimacy);
        FieldBattleUnitRecord& defender = battle->Side(1).units[0];
        defender.SetTroops(1500, 0);
        map->EvaluateCommands(0, 0);
        map->targetHex = HexPoint{10, 11};
        const int before = defender.GetSoldiers();
        map->RunSupportAttacks(0, 0, 1);
        EXPECT_EQ(before > defender.GetSoldiers(), c.joins == 1);
    }
}

// The first joiner's blow routs the defender: the second pick never strikes.
TEST_F(SupportAttackTest, AJoinerThatEliminatesTheDefenderStopsTheSecondPick) {
    GetPersonOrTownspersonById(joiners[0]).SetTemperValue(50);  // weight 100: the first pick
    GetPersonOrTownspersonById(joiners[1]).SetTemperValue(45);  // weight 95: the second
    map->SetUnitHex(0, 2, {10, 12});                            // beside the defender as well
    FieldBattleUnitRecord& defender = battle->Side(1).units[0];
    defender.SetTroops(1000, 0);
    defender.morale = 1;
    const int meritSecond = battle->Side(0).units[2].merit;
    map->EvaluateCommands(0, 0);
    map->targetHex = HexPoint{10, 11};
    map->RunSupportAttacks(0, 0, 1);
    ASSERT_FALSE(defender.IsAbleToAct());
    EXPECT_GT(battle->Side(0).units[1].merit, 0);
    EXPECT_EQ(battle->Side(0).units[2].merit, meritSecond);
}

}  // namespace
