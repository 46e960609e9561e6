// A side's plan for the round, a unit's attack value, and the merit and
// closing talk after a battle on the screen.
#include "tests/fieldbattle/battle_fixture.h"

#include "siege/merit_result.h"
#include "ui/message_text.h"
#include "world/person.h"
#include "world/person_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using fieldtest::BattleMapTest;

// Checks how a side's strength, plan and rewards are worked out. The tests put a few units on the
// fixture's battle, set troops, morale or merit by hand, call one decision or award step, and read
// the result from the side, person, siege or message records. Persons, armies and the message
// arguments live outside the battle object, so changes made to them outlast a new Start. A side's
// defeat is staged by removing its unit 0, the leader, before merit is awarded.
TEST_F(BattleMapTest, AttackValuesFollowKindTerrainAndCondition) {
    struct Case {
        int kind, attackKind, terrain, attacking, condition;
        // The factors apply to the base of 127 and fractions are dropped: 127 * 9 / 10 = 114.3
        // gives 114, and 127 * 17 / 10 = 215.9 gives 215. For cavalry in a river the 65 % replaces
        // the 17/10 rather than joining it: 127 * 65 / 100 = 82.
        uint32_t value;
    };
    // An officerless unit of training 50 with no soldiers and no morale still
    // counts 20 soldiers and morale 2: 50 + 75 + 1 + 1 = 127.
    const Case cases[] = {
        {0, 1, 4, 1, 0, 127}, {0, 1, 4, 0, 0, 114},  // defending hand to hand: 9/10
        {2, 1, 4, 1, 0, 101},                        // gunners in close attack: 8/10
        {1, 1, 4, 1, 0, 215},                        // cavalry on land: 17/10
        {1, 1, 7, 1, 0, 82},                         // ... but not in a river: 65 %
        {0, 2, 4, 1, 0, 95},                         // shooting without a tactic: 3/4
        {0, 1, 3, 1, 0, 146},                        // forest: 115 %
        {0, 1, 4, 1, 1, 63},                         // disordered: half
        {0, 1, 0, 1, 0, 0},                          // a hill gives nothing
    };
    for (const Case& c : cases) {
        FieldBattleSideRecord side;
        side.units[0].Assign(PERSON_NONE, 0, 50);
        side.units[0].SetTroops(0, c.kind);
        side.units[0].SetCondition(c.condition, 1);
        EXPECT_EQ(side.nGetUnitAttack(0, c.attackKind, c.terrain, c.attacking, 61), c.value)
            << c.kind << " " << c.attackKind << " " << c.terrain << " " << c.attacking << " " << c.condition;
    }
}

TEST_F(BattleMapTest, BesideASiegeTheAllyHoldsOffWhileNoEnemySideIsMuchLarger) {
    worldtest::FieldArmy(7, 0, 1, {20, 36});
    // The other two sides have 1000 soldiers each, so the limit for "much larger" lies between
    // these two numbers: 1400 leaves the ally in stance 6, 1600 moves it to stance 4.
    for (int enemy : {1400, 1600}) {
        Start(0, 4);
        const int ally[1] = {7};
        battle->SetExtraSides(1, ally, 0, nullptr);
        // All slots of the allied side are emptied first, so that its strength is just the 1000
        // soldiers placed below.
        for (FieldBattleUnitRecord& u : battle->Side(2).units) {
            u.Assign(PERSON_NONE, 100, 50);
            u.MarkOut();
        }
        Put(0, 0, 0, 1000, 1, 1);
        Put(2, 0, 0, 1000, 2, 2);
        Put(1, 0, 0, enemy, 9, 9);
        battle->ChooseSideStance(2);
        EXPECT_EQ(battle->Side(2).stance, enemy == 1400 ? 6 : 4) << enemy;
        // Slot 3 was marked out above, yet it must carry the order too: the choice of a stance is
        // written to unit slots whether or not they are in the field.
        EXPECT_EQ(battle->Side(2).units[3].GetOrderedTargetSide(), 6);
    }
}

TEST_F(BattleMapTest, ASideLowInMoraleWithdrawsAndALeaderWithoutScienceHolds) {
    Start(1, 4);
    Put(0, 0, 0, 1000, 1, 1);
    FieldBattleUnitRecord& enemy = Put(1, 0, 0, 1000, 9, 9);
    // Troops are equal at 1000 each, so the low morale is what separates this side from its
    // opponent.
    enemy.morale = 10;
    battle->ChooseSideStance(1);
    EXPECT_EQ(battle->Side(1).stance, 4);
    EXPECT_EQ(battle->Side(1).units[0].GetOrderedTargetSide(), 6);
    // Side 0's officerless leader knows no military science: r is always 0.
    battle->ChooseSideStance(0);
    EXPECT_EQ(battle->Side(0).stance, 3);
    EXPECT_EQ(battle->Side(0).units[2].GetOrderedTargetSide(), 6);
}

TEST_F(BattleMapTest, MeritRowsAreRankedWithSharedPlacesAndAHundredToCount) {
    MeritRow rows[5];
    const uint32_t achievements[5] = {300, 500, 100, 500, 200};
    for (int i = 0; i < 5; ++i) {
        rows[i].achievement = achievements[i];
        // The division drops fractions, so 300 gives 300 * 3 / 100 + 10 = 19.
        rows[i].merit = achievements[i] * 3 / 100 + 10;
    }
    ShowMeritResult(rows, 7);
    // Ranks count from 0 and equal achievements share one: both rows of 500 take 0, rank 1 stays
    // empty, and 300 follows at 2. Both sharers get the full bonus of 50; rank 2 gets 15 and the
    // ranks after it nothing.
    const uint32_t ranks[5] = {2, 0, 4, 0, 3};
    const uint32_t bonus[5] = {15, 50, 0, 50, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rows[i].rank, ranks[i]) << i;
        EXPECT_EQ(rows[i].bonus, bonus[i]) << i;
    }
}

TEST_F(BattleMapTest, TheWinnersOfficersEarnMeritAndSidesOfAGenericOwnerNever) {
    const int winner = 10, loser = 11;
    GetPerson(winner).SetFaction(0);
    GetPerson(loser).SetFaction(2);
    ASSERT_EQ(GetPerson(winner).GetFactionKind(), 0);
    // Owner 2 is an ordinary one and 120 a generic one. The winner's pay must not depend on who
    // owns the beaten side.
    for (int owner : {2, 120}) {
        Start(1, 4);
        GetArmyByIndex(6).Record().state.owner = static_cast<uint8_t>(owner);
        Put(0, 0, 0, 1000, 1, 1).Assign(winner, 100, 50);
        Put(1, 0, 0, 1000, 9, 9).Assign(loser, 100, 50);
        battle->Side(0).units[0].merit = 500;
        // The loser has as much battle merit as the winner, so an unchanged total shows that it
        // was withheld and not merely zero.
        battle->Side(1).units[0].merit = 500;
        // Read anew in each pass, because the merit paid in the first pass stays with the person.
        const int before0 = GetPerson(winner).GetMeritOfKind(0), before2 = GetPerson(loser).GetMeritOfKind(2);
        // Side 0 won: side 1's leader left the field.
        battle->Side(1).RemoveUnit(0);
        battle->AwardBattleMerit();
        // 500 * 3 / 100 = 15, plus 10, plus the 50 for first place: 75 in all.
        EXPECT_EQ(GetPerson(winner).GetMeritOfKind(0), before0 + 500 * 3 / 100 + 10 + 50);
        EXPECT_EQ(GetPerson(loser).GetMeritOfKind(2), before2);
    }
    // Side 1 wins, but its owner is a generic one: no merit.
    Start(1, 4);
    GetArmyByIndex(6).Record().state.owner = 120;
    Put(0, 0, 0, 1000, 1, 1);
    Put(1, 0, 0, 1000, 9, 9).Assign(loser, 100, 50);
    battle->Side(1).units[0].merit = 500;
    const int before = GetPerson(loser).GetMeritOfKind(2);
    battle->Side(0).RemoveUnit(0);
    battle->AwardBattleMerit();
    EXPECT_EQ(GetPerson(loser).GetMeritOfKind(2), before);
}

TEST_F(BattleMapTest, BesideASiegeTheMeritGoesToTheSiegeRecordHalvedForUnitsOut) {
    CWarRecord& record = GetWarTable().GetRecordClamped(0);
    record.Clear();
    record.SetPlaceId(0);
    record.SetSideFromArmy(0, 5);
    GetArmyByIndex(6).Record().order = {ORDER_BESIEGE, ARMY_NONE, 0};
    Start(0, 4);
    // The record and the besieging order are set up before Start; without this link the merit
    // would have no siege record to go to.
    ASSERT_EQ(battle->GetSiegeRecord(), &record);
    Put(0, 0, 0, 1000, 1, 1).merit = 300;
    // An odd number shows the rounding: half of 301 is 150.5, stored as 150. Unit 0 stays in the
    // field and keeps its full 300.
    Put(0, 1, 0, 1000, 2, 1).merit = 301;
    battle->Side(0).units[1].MarkOut();
    Put(1, 0, 0, 1000, 9, 9);
    battle->Side(1).RemoveUnit(0);
    battle->AwardBattleMerit();
    EXPECT_EQ(record.GetUnitMerit(0, 0), 300);
    EXPECT_EQ(record.GetUnitMerit(0, 1), 150);
}

TEST_F(BattleMapTest, AnExerciseClosesWithItsScore) {
    worldtest::FieldArmy(0, 0, 0, {20, 30});
    worldtest::FieldArmy(99, 0, 0, {20, 31});
    CFieldBattle b;
    b.Setup(2, 0, 99);
    b.SetPlayerSide(0);
    b.ComputeExerciseScore();
    // 999 is a marker in argument 0. The exercise must overwrite it with the score, while the open
    // battle further down must leave it alone.
    g_MessageText.SetNumberArg(999, 0);
    b.ShowResultMessage(1);
    EXPECT_EQ(g_MessageText.GetNumberArg(0), static_cast<uint32_t>(b.GetExerciseScore()));
    // The sample's words name the score.
    g_MessageText.Init();
    g_MessageText.SetNumberArg(57, 0);
    EXPECT_NE(std::string(g_MessageText.GetText(12378)).find("57"), std::string::npos);
    CFieldBattle open;
    open.Setup(1, 5, 6);
    g_MessageText.SetNumberArg(999, 0);
    open.ShowResultMessage(1);
    EXPECT_EQ(g_MessageText.GetNumberArg(0), 999u);
}

}  // namespace
