// The end of a siege: the armies' results by the outcome, the rerun after a
// pending request, the merit ranks, the capture's cuts and holder, the
// prisoners' capture chance and the mended defence.
#include "siege_fixture.h"

#include "shell/game_shell.h"
#include "siege/merit_result.h"
#include "world/faction.h"
#include "world/person.h"
#include "world/person_table.h"

namespace {

using siegetest::SiegeTest;

// A siege of castle 6 (force 2) by force 0's army 5 from castle 0, with the
// defenders' army 6 come to hold it (or, with hold set, standing there on
// other orders, so that it outlives the end).
CWarRecord& Besieged(int state, bool hold = true) {
    CWarRecord& r = GetWarTable().GetRecordClamped(0);
    r.Clear();
    r.SetPlaceId(6);
    r.SetState(WAR_STATE_UNDER_WAY);
    CArmy& defender = worldtest::FieldArmy(6, 2, 6, GetPlaceMapPoint(6), 1000);
    if (hold) defender.SetPlaceTargetKind7(6, 0);
    r.SetSideFromArmy(0, 6);
    CArmy& attacker = worldtest::FieldArmy(5, 0, 0, GetPlaceMapPoint(6), 1000);
    attacker.SetAttackTarget(6, 0);
    r.SetSideFromArmy(1, 5);
    r.SetState(state);
    return r;
}

TEST_F(SiegeTest, TheOutcomeGivesTheArmiesTheirResultsAndFreesTheRecord) {
    // An army dissolved or lost keeps no result: -1 marks it gone.
    struct Case {
        int state;
        int defender, attacker;
    };
    const Case cases[] = {
        // The attackers destroyed are dissolved; those who left go home.
        {WAR_STATE_ATTACKERS_GONE, ARMY_RESULT_WON, -1},
        {WAR_STATE_ATTACKERS_LEFT, ARMY_RESULT_WON, ARMY_RESULT_LOST},
        // The place fell: the armies based at it are lost with it.
        {WAR_STATE_KEEP_FELL, -1, ARMY_RESULT_WON},
        {WAR_STATE_DEFENDERS_LEFT, -1, ARMY_RESULT_WON},
        {WAR_STATE_UNDER_WAY, ARMY_RESULT_DRAWN, ARMY_RESULT_DRAWN},
        {WAR_STATE_CEASEFIRE, ARMY_RESULT_DRAWN, ARMY_RESULT_DRAWN},
        {WAR_STATE_ARMY_LEFT, 0, 0},
    };
    for (const Case& c : cases) {
        g_World.CArmyTable::InitFromScenario(nullptr);
        CWarRecord& r = Besieged(c.state, false);
        CArmy& defender = GetArmyByIndex(6);
        CArmy& attacker = GetArmyByIndex(5);
        EndSiege(&r);
        EXPECT_FALSE(r.bIsInUse()) << c.state;
        EXPECT_EQ(GetPlaceById(6).GetBattleFlag(), 0) << c.state;
        EXPECT_EQ(defender.IsActive(), c.defender >= 0 ? 1 : 0) << c.state;
        EXPECT_EQ(attacker.IsActive(), c.attacker >= 0 ? 1 : 0) << c.state;
        if (c.defender >= 0) {
            EXPECT_EQ(defender.GetResult(), c.defender) << c.state;
        }
        if (c.attacker >= 0) {
            EXPECT_EQ(attacker.GetResult(), c.attacker) << c.state;
            EXPECT_EQ(attacker.GetOrderKind(), ORDER_GO_HOME) << c.state;
        }
    }
    // An army that came to hold the place is dissolved into it even when it
    // held.
    g_World.CArmyTable::InitFromScenario(nullptr);
    CWarRecord& r = Besieged(WAR_STATE_ATTACKERS_LEFT);
    EndSiege(&r);
    EXPECT_FALSE(GetArmyByIndex(6).IsActive());
}

TEST_F(SiegeTest, AnEndCutShortByARequestGoesOnAfterItsCheckpointWithoutPayingTwice) {
    CWarRecord& r = Besieged(WAR_STATE_ATTACKERS_LEFT);
    r.Header().pools[0] = 500;
    CArmy& defender = GetArmyByIndex(6);
    const int before = defender.GetProvisions();
    g_Shell.RequestEnding(0, 0);
    EndSiege(&r);
    ASSERT_TRUE(r.bIsInUse());
    EXPECT_EQ(defender.GetProvisions(), before + 500);
    g_Shell.ClearRequest();
    EndSiege(&r);
    EXPECT_FALSE(r.bIsInUse());
    // Dissolved into the place with its provisions paid once.
    EXPECT_FALSE(defender.IsActive());
    // A cleared record starts its next end from the beginning.
    CWarRecord& again = Besieged(WAR_STATE_ATTACKERS_LEFT);
    again.Header().pools[0] = 500;
    const int second = GetArmyByIndex(6).GetProvisions();
    g_Shell.RequestEnding(0, 0);
    EndSiege(&again);
    EXPECT_EQ(GetArmyByIndex(6).GetProvisions(), second + 500);
    g_Shell.ClearRequest();
    EndSiege(&again);
}

TEST_F(SiegeTest, MeritRanksShareTiesAndPayTheirBonuses) {
    struct Case {
        uint32_t achievements[5];
        uint32_t ranks[5];
        uint32_t bonuses[5];
    };
    const Case cases[] = {
        {{500, 500, 300, 200, 100}, {0, 0, 2, 3, 4}, {50, 50, 15, 0, 0}},
        {{100, 300, 500, 200, 500}, {4, 2, 0, 3, 0}, {0, 15, 50, 0, 50}},
        {{99, 50, 0, 10, 20}, {4, 4, 4, 4, 4}, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        MeritRow rows[5];
        for (int i = 0; i < 5; ++i) {
            rows[i].person = static_cast<uint32_t>(10 + i);
            rows[i].achievement = c.achievements[i];
            rows[i].merit = static_cast<uint32_t>(nGetTroopsBonus(static_cast<int>(c.achievements[i])));
        }
        ShowMeritResult(rows, MERIT_KIND_MERITS_ONLY);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(rows[i].rank, c.ranks[i]) << i;
            EXPECT_EQ(rows[i].bonus, c.bonuses[i]) << i;
        }
    }
    // Merits 25, 25, 19, 16, 13 before the bonus; a person 1000.. gets none.
    EXPECT_EQ(nGetTroopsBonus(500), 25);
    EXPECT_EQ(nGetTroopsBonus(300), 19);
    EXPECT_EQ(nGetTroopsBonus(100), 13);
    MeritRow rows[5];
    rows[0].person = 1000;
    rows[0].achievement = 500;
    rows[0].merit = 25;
    ShowMeritResult(rows, MERIT_KIND_MERITS_ONLY);
    EXPECT_EQ(rows[0].rank, 0u);
}

TEST_F(SiegeTest, ACastleTakenByALordsForceKeepsAThousandSoldiersAndItsMendedDefence) {
    CWarRecord& r = Besieged(WAR_STATE_KEEP_FELL);
    CPlace& castle = GetPlaceById(6);
    castle.SetSoldiers(100);
    // A defence of 30 lies below the floor of scale 20 (45): it was set at a
    // smaller scale.
    castle.SetScale(10);
    castle.SetDefence(30);
    castle.SetScale(20);
    r.Header().startDefence = 90;
    ASSERT_EQ(castle.GetDefence(), 30);
    const int oldOwner = castle.GetOwnerFactionId();
    ASSERT_NE(oldOwner, 0);
    EndSiege(&r);
    EXPECT_GE(castle.GetSoldiers(), 1000);
    EXPECT_LE(castle.GetSoldiers(), 5000);
    EXPECT_EQ(castle.GetDefence(), 70);
    EXPECT_GE(castle.GetMorale(), 50);
    EXPECT_GE(castle.GetTraining(), 30);
}

TEST_F(SiegeTest, TheCaptureChanceFallsWithAbilitiesAndAFineHorse) {
    // An officer of no upper class.
    int person = PERSON_NONE;
    for (int id = 0; id < OFFICER_COUNT && person == PERSON_NONE; ++id) {
        const CPerson& p = GetPerson(id);
        const int cls = p.GetClass();
        if (cls != 0 && cls != 6 && cls != 7 && cls != 8 && cls < 12) person = id;
    }
    ASSERT_NE(person, PERSON_NONE);
    const CPerson& p = GetPerson(person);
    const int expected = std::max(90 - p.nGetAbility(0) / 4 - p.nGetAbility(1) / 4 - p.nGetAbility(3) / 4, 10);
    EXPECT_EQ(nGetCaptureChance(person, WAR_STATE_KEEP_FELL), expected);
    const int withdrew = std::max(70 - p.nGetAbility(0) / 4 - p.nGetAbility(1) / 4 - p.nGetAbility(3) / 4, 0);
    EXPECT_EQ(nGetCaptureChance(person, WAR_STATE_DEFENDERS_LEFT), withdrew);
}

}  // namespace
