// The armies of the drills and the sea encounters: what stands in slots 0
// and 99, where they fight, and that a busy slot is never taken over.
#include "worldmap/encounter_armies.h"

#include "engine/base.h"
#include "fieldbattle/battle_tutorial.h"
#include "fieldbattle/field_battle.h"
#include "tests/world/sample_world.h"
#include "world/army_table.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Person 0 is the protagonist and commands the army in slot 0; person 5 commands the opposing army
// in slot 99 in the drills. They must be different people.
constexpr int kMe = 0;
constexpr int kTeacher = 5;

// The set-up functions refuse to work when a slot they need is taken, so both are freed before and
// after each test. Tests that set up several encounters in a row have to free them in between as
// well.
class EncounterArmies : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        worldtest::SampleWorldTest::SetUp();
        if (HasFatalFailure()) return;
        g_Shell.SetProtagonistId(kMe);
        A().Deactivate();
        B().Deactivate();
    }
    void TearDown() override {
        A().Deactivate();
        B().Deactivate();
        // The fixed outcome is static and would decide battles in later tests; -1 takes it back.
        CFieldBattle::SetFixedOutcome(-1);
        g_Shell.SetProtagonistId(PERSON_NONE);
        worldtest::SampleWorldTest::TearDown();
    }
    static CArmy& A() { return GetArmyByIndex(0); }
    static CArmy& B() { return GetArmyByIndex(99); }
    // The terrain sits in bits 1 and 2 of the state word. The tests meet 0 for land, 1 for a
    // mountain fort and 2 for water.
    static int Terrain(const CArmy& a) { return (a.Record().state.word >> 1) & 3; }
    static void ExpectAimedAt(const CArmy& a, int other) {
        EXPECT_EQ(a.Record().order.kind, ORDER_ATTACK_ARMY);
        EXPECT_EQ(a.Record().order.target, other);
    }
};

TEST_F(EncounterArmies, ANavalDrillGivesTheTeacherShipsByTheProtagonistsNavyLevel) {
    GetPerson(kMe).SetSkillLevel(3, 3);
    ASSERT_EQ(GetPerson(kMe).GetRawSkillLevel(3), 3);
    ASSERT_EQ(SetUpNavalDrillArmies(kTeacher), 1);
    EXPECT_EQ(A().Record().troops.smallShips, 500);
    EXPECT_EQ(A().GetSoldiers(), 5000);
    // The teacher gets 500 ships and 50 more for each navy level of the protagonist: at level 3
    // that is 500 + 3 * 50 = 650, with ten soldiers to a ship 6500. The protagonist's own fleet
    // stays at 500.
    EXPECT_EQ(B().Record().troops.smallShips, 650);
    EXPECT_EQ(B().GetSoldiers(), 6500);
    EXPECT_EQ(A().GetCommander(), kMe);
    EXPECT_EQ(B().GetCommander(), kTeacher);
    // Slots without a real officer hold the sea-fort narrator 1098 here, where the land drill uses
    // the castle's 1084.
    EXPECT_EQ(B().GetOfficer(4), 1098);
    EXPECT_EQ(Terrain(A()), 2);
    EXPECT_EQ(Terrain(B()), 2);
    ExpectAimedAt(A(), 99);
    ExpectAimedAt(B(), 0);
    EXPECT_EQ(A().GetMorale(), 100);
    EXPECT_EQ(B().Record().troops.training, 100);
    EXPECT_EQ(B().GetProvisions(), 5000);
    const int table[6] = {500, 550, 600, 650, 700, 750};
    for (int level = 0; level < 6; ++level) EXPECT_EQ(NavalDrillTeacherShips(level), table[level]);
}

TEST_F(EncounterArmies, ALandDrillIsFoughtOnLandWithTheCastleNarrator) {
    ASSERT_EQ(SetUpLandDrillArmies(kTeacher), 1);
    EXPECT_EQ(Terrain(A()), 0);
    EXPECT_EQ(A().GetOfficer(1), 1084);
    EXPECT_EQ(B().GetCommander(), kTeacher);
    EXPECT_EQ(B().GetSoldiers(), 5000);
    EXPECT_EQ(B().Record().troops.smallShips, 0);
}

TEST_F(EncounterArmies, AMountainFortDrillIsFoughtOnTerrainOneWithoutShipsAndTheFortsSpirit) {
    const int fort = FIRST_MOUNTAIN_FORT;
    CPlace& p = GetPlaceById(fort);
    // Two unlike values, so that morale and training swapped with each other, or a fixed default,
    // would fail below.
    p.SetMorale(77);
    p.SetTraining(66);
    ASSERT_EQ(p.GetMorale(), 77);
    ASSERT_EQ(SetUpFortDrillArmies(fort), 1);
    for (CArmy* a : {&A(), &B()}) {
        EXPECT_EQ(Terrain(*a), 1);
        EXPECT_EQ(a->Record().troops.smallShips, 0);
        EXPECT_EQ(a->GetMorale(), 77);
        EXPECT_EQ(a->Record().troops.training, 66);
        EXPECT_EQ(a->Record().state.owner, p.GetOwnerFactionId());
    }
    EXPECT_EQ(B().GetCommander(), 1073);
    // The slots still hold the first drill; left active, they would make the next set-up return 0.
    A().Deactivate();
    B().Deactivate();
    // A sea fort gives 500 small ships to each; a town and no place give nothing.
    ASSERT_EQ(SetUpFortDrillArmies(FIRST_SEA_FORT), 1);
    EXPECT_EQ(Terrain(B()), 2);
    EXPECT_EQ(B().Record().troops.smallShips, 500);
    A().Deactivate();
    B().Deactivate();
    EXPECT_EQ(SetUpFortDrillArmies(FIRST_TOWN), 0);
    EXPECT_EQ(SetUpFortDrillArmies(PLACE_NONE), 0);
    // A refused place must be turned down before the first army is created, not after.
    EXPECT_FALSE(A().IsActive());
}

TEST_F(EncounterArmies, TheSeaOpponentHasMoraleAndTrainingWithinTheirDraws) {
    // The lows start above and the highs below what can be drawn, so the first round sets all
    // four.
    int lowMorale = 255, highMorale = 0, lowTraining = 255, highTraining = 0;
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(SetUpSeaEncounterArmies(), 1);
        const int m = B().GetMorale(), t = B().Record().troops.training;
        lowMorale = std::min(lowMorale, m);
        highMorale = std::max(highMorale, m);
        lowTraining = std::min(lowTraining, t);
        highTraining = std::max(highTraining, t);
        EXPECT_EQ(A().Record().troops.largeShips, 10);
        EXPECT_EQ(B().Record().troops.smallShips, 100);
        EXPECT_EQ(B().Record().state.owner, 122);
        A().Deactivate();
        B().Deactivate();
    }
    EXPECT_GE(lowMorale, 100);
    EXPECT_LE(highMorale, 189);
    EXPECT_GE(lowTraining, 50);
    EXPECT_LE(highTraining, 99);
    // Morale may spread over 89 points at most; more than 45 in 300 rounds shows that it is drawn
    // anew and not fixed.
    EXPECT_GT(highMorale - lowMorale, 45);
}

TEST_F(EncounterArmies, ABusySlotIsLeftAsItWasAndNothingIsSetUp) {
    ASSERT_EQ(SetUpSeaRaiderArmy(), 1);
    EXPECT_EQ(B().Record().state.owner, 123);
    EXPECT_EQ(B().Record().troops.smallShips, 500);
    // The odd number marks this army: a raider set up afresh would lose it.
    B().SetSoldiers(1234);
    const ArmyRecord before = B().Record();
    // The raider stays as it is when asked again.
    EXPECT_EQ(SetUpSeaRaiderArmy(), 1);
    EXPECT_EQ(B().GetSoldiers(), 1234);
    // The plus sign turns each lambda into a plain function pointer, which gives the list one
    // common type; this works only because they capture nothing.
    for (int (*setUp)() :
         {+[] { return SetUpNavalDrillArmies(kTeacher); }, +[] { return SetUpLandDrillArmies(kTeacher); },
          +[] { return SetUpFortDrillArmies(0); }, +[] { return SetUpSeaEncounterArmies(); }}) {
        EXPECT_EQ(setUp(), 0);
        // Slot 0 is free but 99 is not: the function must find that out before filling slot 0, or
        // half an encounter would be left behind.
        EXPECT_FALSE(A().IsActive());
        EXPECT_EQ(std::memcmp(&before, &B().Record(), sizeof before), 0);
    }
}

TEST_F(EncounterArmies, TheBattlesResultWordMarksTheProtagonistsSideWinning) {
    EXPECT_EQ(GetBattleTutorialPlayer(), nullptr);
    // Army 99 is side 0, army 0 (the protagonist's) side 1: outcome 1 is his win.
    const struct {
        int outcome;
        int won;
    } cases[] = {{0, 0}, {1, 1}, {2, 0}};
    for (const auto& c : cases) {
        ASSERT_EQ(SetUpSeaEncounterArmies(), 1);
        // The outcome has to be fixed before the battle runs; 0 and 1 name the winning side, and 2
        // is a win for neither.
        CFieldBattle::SetFixedOutcome(c.outcome);
        CFieldBattle battle;
        battle.Setup(4, 99, 0);
        battle.nRun();
        // The result word is a set of flags, so only the one bit is compared, and as true or
        // false.
        EXPECT_EQ((battle.GetResultWord() & CFieldBattle::kResultProtagonistWon) != 0, c.won != 0) << c.outcome;
        A().Deactivate();
        B().Deactivate();
    }
}

}  // namespace
