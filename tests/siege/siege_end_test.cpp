// The end of a siege: the armies' results by the outcome, the rerun after a
// pending request, the merit ranks, the capture's cuts and holder, the
// prisoners' capture chance and the mended defence.
#include "siege_fixture.h"

#include "shell/game_shell.h"
#include "siege/merit_result.h"
#include "sim/moves.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/item_table.h"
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
        int before[5];
        for (int i = 0; i < 5; ++i) before[i] = GetPerson(10 + i).GetWarriorMerit();
        // Kind 7 shows nothing and still pays.
        ShowMeritResult(rows, MERIT_KIND_MERITS_ONLY);
        int paid = 0;
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(rows[i].rank, c.ranks[i]) << i;
            EXPECT_EQ(rows[i].bonus, c.bonuses[i]) << i;
            if (!bIsForceFactionId(GetPerson(10 + i).GetFactionId())) continue;
            ++paid;
            EXPECT_EQ(GetPerson(10 + i).GetWarriorMerit(),
                      std::min(before[i] + static_cast<int>(rows[i].merit + rows[i].bonus), 9999))
                << i;
        }
        EXPECT_GT(paid, 0);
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
    // What survives the storm is cut to the floor of the taker's power
    // (1000 to 5000); the lord's force taking it is far stronger.
    ASSERT_GE(GetFactionById(0).nGetPower(), 5000);
    // The defenders were worn down: their morale and training, which the
    // castle takes from them, lie below the floors the taker keeps.
    CArmy& defenders = GetArmyByIndex(6);
    defenders.SetMorale(10);
    defenders.Record().troops.training = 10;
    EndSiege(&r);
    ASSERT_EQ(castle.GetOwnerFactionId(), 0);
    EXPECT_EQ(castle.GetSoldiers(), 5000);
    EXPECT_EQ(castle.GetDefence(), 70);
    // 50 and 30, each with a draw below 10.
    EXPECT_GE(castle.GetMorale(), 50);
    EXPECT_LT(castle.GetMorale(), 60);
    EXPECT_GE(castle.GetTraining(), 30);
    EXPECT_LT(castle.GetTraining(), 40);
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
    // A fine horse (an item of kind 7) takes 20 more.
    int horse = -1;
    for (int i = 0; i < ITEM_COUNT && horse < 0; ++i)
        if (GetItemById(i).GetKind() == 7 && GetItemById(i).IsUnique()) horse = i;
    ASSERT_GE(horse, 0);
    GetItemById(horse).SetOwner(person);
    const int mounted = 90 - p.nGetAbility(0) / 4 - p.nGetAbility(1) / 4 - p.nGetAbility(3) / 4 - 20;
    EXPECT_EQ(nGetCaptureChance(person, WAR_STATE_KEEP_FELL), std::max(mounted, 10));
    EXPECT_EQ(nGetCaptureChance(person, WAR_STATE_DEFENDERS_LEFT), std::max(mounted - 20, 0));
    // The protagonist is never caught by chance.
    g_Shell.SetProtagonistId(person);
    EXPECT_EQ(nGetCaptureChance(person, WAR_STATE_KEEP_FELL), 0);
    g_Shell.SetProtagonistId(PERSON_NONE);
}

TEST_F(SiegeTest, ADeathSentenceWinsOverAReleaseAndOnlyItIsCleared) {
    CWarRecord& r = Besieged(WAR_STATE_ATTACKERS_LEFT);
    const int person = 50;
    ASSERT_NE(person, GetProtagonistId());
    ASSERT_FALSE(GetPerson(person).bIsDead());
    GetPerson(person).SetDeathSentence(1);
    GetPerson(person).SetReleased(1);
    // A release alone is only cleared.
    const int freed = 51;
    ASSERT_FALSE(GetPerson(freed).bIsDead());
    GetPerson(freed).SetReleased(1);
    EndSiege(&r);
    ASSERT_FALSE(r.bIsInUse());
    EXPECT_FALSE(GetPerson(person).bHasDeathSentence());
    EXPECT_TRUE(GetPerson(person).bIsReleased());
    EXPECT_TRUE(GetPerson(person).bIsDead());
    EXPECT_FALSE(GetPerson(freed).bIsReleased());
    EXPECT_FALSE(GetPerson(freed).bIsDead());
}

TEST_F(SiegeTest, TheProtagonistSentencedToDeathEndsTheGame) {
    // A faction head ends it with kind 3 and style 3; anyone else by the
    // captor's head.
    int head = PERSON_NONE, officer = PERSON_NONE;
    for (int id = 0; id < OFFICER_COUNT; ++id) {
        const CPerson& p = GetPerson(id);
        if (p.bIsDead() || !p.bHasDebuted()) continue;
        const int cls = p.GetClass();
        if (head == PERSON_NONE && (cls == 8 || cls == 13 || cls == 18 || cls == 23)) head = id;
        if (officer == PERSON_NONE && cls >= 1 && cls <= 5) officer = id;
    }
    ASSERT_NE(head, PERSON_NONE);
    ASSERT_NE(officer, PERSON_NONE);
    const int captorHead = GetFactionById(0).GetHeadId();
    struct Case {
        int person;
        uint32_t kind;
        int32_t id;
        uint32_t style;
    };
    const Case cases[] = {{head, 3, 1101, 3}, {officer, 0, captorHead, 0}};
    for (const Case& c : cases) {
        g_World.CArmyTable::InitFromScenario(nullptr);
        CWarRecord& r = Besieged(WAR_STATE_ATTACKERS_LEFT);
        g_Shell.SetProtagonistId(c.person);
        GetPerson(c.person).SetDeathSentence(1);
        EndSiege(&r);
        EXPECT_EQ(g_Shell.nGetRequestCode(), static_cast<uint32_t>(REQUEST_GAME_OVER)) << c.person;
        EXPECT_EQ(g_Shell.nGetRequestKind(), c.kind) << c.person;
        EXPECT_EQ(g_Shell.nGetRequestId(), c.id) << c.person;
        EXPECT_EQ(g_Shell.nGetRequestStyle(), c.style) << c.person;
        // Stopped at its checkpoint, the record waits in use.
        EXPECT_TRUE(r.bIsInUse()) << c.person;
        EXPECT_FALSE(GetPerson(c.person).bIsDead()) << c.person;
        g_Shell.ClearRequest();
        g_Shell.SetProtagonistId(PERSON_NONE);
        r.Clear();
    }
}

TEST_F(SiegeTest, SubordinationMakesTheDefenderAVassalAndTheTermsAreCarriedOut) {
    CWarRecord& r = Besieged(WAR_STATE_CEASEFIRE);
    const int a = 0;
    const int d = GetPlaceById(6).GetOwnerFactionId();
    ASSERT_TRUE(bIsForceFactionId(d));
    ASSERT_NE(d, a);
    WarHeaderRecord& h = r.Header();
    h.ceasePolitical = 4;
    h.ceaseFunds = 300;
    h.ceaseMonths = 12;
    GetPlaceById(6).SetWarFunds(1000);
    const int baseFunds = GetPlaceById(0).GetWarFunds();
    EndSiege(&r);
    EXPECT_FALSE(r.bIsInUse());
    EXPECT_EQ(GetFactionById(a).GetRelationStatus(d), 3);
    EXPECT_EQ(GetPlaceById(6).GetWarFunds(), 700);
    EXPECT_EQ(GetPlaceById(0).GetWarFunds(), baseFunds + 300);
    EXPECT_EQ(GetFactionById(a).GetAllianceTerm(d), 12);
    EXPECT_EQ(GetFactionById(d).GetAllianceTerm(a), 12);
    // The place stays with its owner.
    EXPECT_EQ(GetPlaceById(6).GetOwnerFactionId(), d);
}

// A computer-run force that lost a castle sets its men out anew: an outpost
// its lord holds sends what it has beyond a reserve to his seat. A force of
// lord type 1, or one the protagonist heads, is left as it stands.
TEST_F(SiegeTest, AForceThatLostACastleSetsItsMenOutAnewWhenTheComputerRunsIt) {
    // A castle of a force other than force 0 that is not its seat, and
    // another castle of that force to be its lord's outpost.
    int castle = PLACE_NONE, outpost = PLACE_NONE, force = FACTION_NONE;
    for (int c = 0; c < CASTLE_COUNT && castle == PLACE_NONE; ++c) {
        const int f = GetPlaceById(c).GetOwnerFactionId();
        if (!bIsForceFactionId(f) || f == 0 || !GetFactionById(f).IsActive()) continue;
        const int seat = GetFactionById(f).GetHomePlaceId();
        for (int o = 0; o < CASTLE_COUNT && c != seat; ++o)
            if (o != c && o != seat && GetPlaceById(o).GetOwnerFactionId() == f) {
                castle = c, outpost = o, force = f;
                break;
            }
    }
    ASSERT_NE(castle, PLACE_NONE);
    const int head = GetFactionById(force).GetHeadId(), seat = GetFactionById(force).GetHomePlaceId();
    ASSERT_TRUE(bIsValidPlaceId(seat));
    GetPlaceById(outpost).SetHolderId(head);
    ASSERT_TRUE(bIsOutpostOf(outpost, head));
    struct Case {
        int lordType;
        bool protagonistHeads;
        bool reorganised;
    };
    for (const Case& c : {Case{0, false, true}, Case{1, false, false}, Case{0, true, false}}) {
        SCOPED_TRACE(c.lordType * 10 + c.protagonistHeads);
        g_World.CArmyTable::InitFromScenario(nullptr);
        GetForceByIndex(force).SetLordType(c.lordType);
        ASSERT_EQ(GetFactionById(force).GetCalcType(), c.lordType);
        g_Shell.SetProtagonistId(c.protagonistHeads ? head : PERSON_NONE);
        GetPlaceById(outpost).SetSoldiers(20000);
        GetPlaceById(seat).SetSoldiers(1000);
        CWarRecord& r = GetWarTable().GetRecordClamped(0);
        r.Clear();
        r.SetPlaceId(castle);
        CArmy& army = worldtest::FieldArmy(5, 0, 0, GetPlaceMapPoint(castle), 1000);
        CapturePlace(&r, castle, &army);
        g_Shell.SetProtagonistId(PERSON_NONE);
        ASSERT_EQ(GetPlaceById(castle).GetOwnerFactionId(), 0);
        ASSERT_TRUE(GetFactionById(force).IsActive());
        EXPECT_EQ(GetPlaceById(outpost).GetSoldiers() < 20000, c.reorganised);
        EXPECT_EQ(GetPlaceById(seat).GetSoldiers() > 1000, c.reorganised);
        // The castle goes back to its force for the next case.
        GetPlaceById(castle).SetHolderId(head);
        ASSERT_EQ(GetPlaceById(castle).GetOwnerFactionId(), force);
    }
}

TEST_F(SiegeTest, AMountainBandSupportingNoForceTakesNothingButCutsTheStocks) {
    int band = FACTION_NONE;
    for (int f = FIRST_MOUNTAIN_BAND_FACTION; f < FIRST_WATER_BAND_FACTION && band == FACTION_NONE; ++f)
        if (GetFactionById(f).IsActive() && !bIsForceFactionId(GetFactionById(f).GetSupportedForce())) band = f;
    ASSERT_NE(band, FACTION_NONE);
    CWarRecord& r = GetWarTable().GetRecordClamped(0);
    r.Clear();
    r.SetPlaceId(6);
    CPlace& castle = GetPlaceById(6);
    castle.SetSoldiers(10000);
    const int holder = castle.GetHolderId();
    const int owner = castle.GetOwnerFactionId();
    CArmy& army = worldtest::FieldArmy(0, band, 0, GetPlaceMapPoint(6), 1000);
    CapturePlace(&r, 6, &army);
    EXPECT_EQ(castle.GetHolderId(), holder);
    EXPECT_EQ(castle.GetOwnerFactionId(), owner);
    EXPECT_GE(castle.GetSoldiers(), 3000);
    EXPECT_LE(castle.GetSoldiers(), 5000);
}

}  // namespace
