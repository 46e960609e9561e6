// Opening a siege: its works and layout, the garrison and the units of every
// side, relief, convoys and a place without defenders.
#include "siege_fixture.h"

#include "events/event_manager.h"
#include "events/script_player.h"
#include "events/trigger.h"
#include "app/settings.h"
#include "tests/events/event_fixture.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "world/faction.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/queries.h"
#include "worldmap/army_raising.h"

namespace {

using siegetest::SiegeTest;

// A siege ends every job under way that is aimed at the besieged place,
// in either working state; a job already done keeps its result.
TEST_F(SiegeTest, ASiegeEndsTheJobsUnderWayAimedAtItsPlace) {
    int type = -1;
    // The search stops at the first job type of class 2 that is not an attack; type stays -1 when
    // none of the 142 fits, which the assertion below catches.
    for (int t = 0; t < 142 && type < 0; ++t)
        if (GetJobTypeClass(GetJobTypeRecord(t)) == 2 && !IsAttackJobType(t)) type = t;
    ASSERT_GE(type, 0);
    // Four persons in play.
    int persons[4], n = 0;
    // Four different persons are needed because every case writes its job onto its own person; a
    // shared one would have its status overwritten by the next case.
    for (int id = 0; id < 1000 && n < 4; ++id) {
        const CPerson& p = GetPerson(id);
        if (p.bHasDebuted() && !p.bIsDead() && !p.bIsMissing()) persons[n++] = id;
    }
    ASSERT_EQ(n, 4);
    struct Case {
        int person, status, target;
        int statusAfter, resultAfter;
    };
    // Columns are person, status, target, then status and result afterwards. Status 1 or 2 aimed
    // at place 6 becomes 3 with result 65535. Status 3 at place 6 keeps its result 7, and a job
    // aimed at place 7 keeps both values.
    const Case cases[] = {
        {persons[0], 1, 6, 3, 65535}, {persons[1], 2, 6, 3, 65535}, {persons[2], 3, 6, 3, 7}, {persons[3], 1, 7, 1, 7}};
    for (const Case& c : cases) {
        CPerson& p = GetPerson(c.person);
        p.StartOpenJob(type, 0, 30, 0, c.target);
        ASSERT_EQ(p.GetJobType(), type);
        ASSERT_EQ(p.GetJobTarget(), c.target);
        // Status and result are written after the job is started, so the case begins from exactly
        // these values. The 7 differs from 65535, which lets the check tell an untouched result
        // from one that was reset.
        p.SetJobStatus(c.status);
        p.SetJobResult(7);
    }
    EndJobsAimedAtPlace(6);
    for (const Case& c : cases) {
        EXPECT_EQ(GetPerson(c.person).GetJobStatus(), c.statusAfter) << c.person;
        EXPECT_EQ(GetPerson(c.person).GetJobResult(), c.resultAfter) << c.person;
    }
}

TEST_F(SiegeTest, WorksFollowTheScaleClassAndTheDefence) {
    struct Case {
        int scaleClass, defence;
        int works[6];
    };
    // A work that the class has starts at 100 times the defence: defence 60 gives 6000, 250 gives
    // 25000. Class 1 adds work 4 to works 0, 1 and 5, class 2 adds work 3, and class 3 adds work
    // 2. With defence 0 all works are 0 except work 5, which gets 100.
    const Case cases[] = {
        {0, 60, {6000, 6000, 0, 0, 0, 6000}},
        {1, 60, {6000, 6000, 0, 0, 6000, 6000}},
        {2, 60, {6000, 6000, 0, 6000, 6000, 6000}},
        {3, 100, {10000, 10000, 10000, 10000, 10000, 10000}},
        {3, 250, {25000, 25000, 25000, 25000, 25000, 25000}},
        {3, 0, {0, 0, 0, 0, 0, 100}},
        {0, 0, {0, 0, 0, 0, 0, 100}},
    };
    for (const Case& c : cases) {
        // A zeroed header for each case keeps the works of the previous row from showing through
        // where the class has none.
        WarHeaderRecord h{};
        SetSiegeWorks(h, c.scaleClass, c.defence);
        EXPECT_EQ(h.startDefence, c.defence);
        for (int w = 0; w < 6; ++w) {
            EXPECT_EQ(h.GetWork(w), c.works[w]) << c.scaleClass << " " << c.defence << " work " << w;
            // Class 0 has gates and a keep only; every class keeps its works
            // present, even at durability 0.
            const bool present =
                c.scaleClass == 3 || w <= 1 || w == 5 || (c.scaleClass >= 1 && w == 4) || (c.scaleClass >= 2 && w == 3);
            EXPECT_EQ(h.IsWorkPresent(w), present ? 1 : 0) << c.scaleClass << " work " << w;
        }
    }
}

TEST_F(SiegeTest, TheLayoutCategoryFollowsKindScaleFootholdAndNamedCastles) {
    CPlace& castle = GetPlaceById(6);
    // The expected values are built on the castle's own foothold, so the table holds whatever the
    // sample gives it. Each foothold spans four categories, one for each scale class: scale 10 on
    // foothold 2 would give 1 + 4 * 2 = 9.
    const int foothold = castle.GetFoothold();
    struct Case {
        int scale, nameEntry, expected;
    };
    // A named castle has its own category only at a fitting scale. Name 45 gives 18 at scale 27
    // but falls back to the general formula at scale 20, whereas name 121 has its own category,
    // 21, at scale 20. An entry of -1 keeps the castle's own name.
    const Case cases[] = {
        {5, -1, 0 + 4 * foothold},
        {10, -1, 1 + 4 * foothold},
        {20, -1, 2 + 4 * foothold},
        {27, -1, 3 + 4 * foothold},
        {27, 45, 18},
        {27, 50, 19},
        {27, 111, 20},
        {27, 129, 22},
        {20, 121, 21},
        {20, 45, 2 + 4 * foothold},
    };
    const int ownName = castle.GetNameId();
    for (const Case& c : cases) {
        castle.SetScale(c.scale);
        castle.SetNameId(c.nameEntry < 0 ? ownName : c.nameEntry);
        EXPECT_EQ(GetSiegeLayoutCategory(6), c.expected) << c.scale << " " << c.nameEntry;
    }
    for (int fort : {FIRST_MOUNTAIN_FORT, FIRST_SEA_FORT}) {
        // Forts ignore the foothold: the category is a base plus the scale class. A mountain fort
        // of class 2 gets 14, just below the first sea fort category, 15.
        const int base = bIsSeaFortId(fort) ? 15 : 12;
        EXPECT_EQ(GetSiegeLayoutCategory(fort), base + GetPlaceById(fort).GetScaleClass()) << fort;
    }
    EXPECT_EQ(GetSiegeLayoutCategory(FIRST_TOWN), 0);
}

TEST_F(SiegeTest, AnArmyReachingAnEnemyCastleOpensTheSiegeAndFormsBothSides) {
    // Force 0's army from castle 0 reaches castle 6 of force 2; its
    // commander knows every tactic, his second officer none.
    CArmy& a = Raised(5, 0, GetPlaceMapPoint(6));
    a.SetAttackTarget(6, 0);
    const int commander = a.GetCommander();
    ASSERT_LT(commander, 1000);
    // The tactics have to be set before the siege starts, since the opening works out the units'
    // tactic points from them. The two officers are made opposites so that both outcomes are seen
    // in one siege.
    for (int t = 0; t < 61; ++t) GetPerson(commander).SetTactic(t, 1);
    const int second = a.GetOfficer(1);
    ASSERT_TRUE(bIsPersonId(second)) << "the army has a second officer";
    for (int t = 0; t < 61; ++t) GetPerson(second).SetTactic(t, 0);
    const int owner = GetPlaceById(6).GetOwnerFactionId();
    StartSiegeSwapped(5, 6);
    CWarRecord* r = GetWarTable().GetRecordByPlace(6);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetState(), WAR_STATE_UNDER_WAY);
    EXPECT_EQ(r->GetSideArmyIndex(1), 5);
    EXPECT_EQ(r->Header().openerArmy, 5);
    EXPECT_EQ(r->Header().openerLeader, commander);
    const int garrison = r->GetSideArmyIndex(0);
    // The garrison is an army formed for the siege in one of the records 30 to 59. It carries the
    // besiege order although it defends.
    ASSERT_GE(garrison, 30);
    ASSERT_LT(garrison, 60);
    EXPECT_EQ(GetArmyByIndex(garrison).GetOrderKind(), ORDER_BESIEGE);
    EXPECT_EQ(GetArmyByIndex(garrison).GetOwnerFactionId(0), owner);
    EXPECT_EQ(GetPlaceById(6).GetBattleFlag(), 1);
    EXPECT_NE(a.Record().state.word & ARMY_NOTICE_GIVEN, 0);
    // The defended faction breaks with the attacker.
    EXPECT_EQ(GetFactionById(owner).GetFriendship(0), 0);
    // Units lie in one row of five slots per side, so side 0 has units 0 to 4 and side 1 has 5 to
    // 9. Defenders start in the main keep and attackers in the ring.
    for (int side : {0, 1}) {
        EXPECT_EQ(r->Side(side).flags & 1, 1) << side;
        EXPECT_GT(r->nGetSideTroops(side), 0) << side;
        int led = 0;
        for (int unit = 0; unit < 5; ++unit) {
            const WarUnitRecord& u = r->Unit(side * 5 + unit);
            // A side may have fewer than five leaders, so empty slots are passed over; the count
            // in led keeps the loop from succeeding on a side with no leader at all.
            if (!u.bHasPerson()) continue;
            ++led;
            EXPECT_EQ(u.GetArea(), side == 0 ? AREA_MAIN_KEEP : AREA_RING) << side << " " << unit;
            EXPECT_EQ(u.GetTactic(), WAR_TACTIC_NONE);
            EXPECT_EQ(u.army, r->GetSideArmyIndex(side));
        }
        EXPECT_GT(led, 0) << "side " << side << " has units led by a person";
    }
    const WarUnitRecord& lead = r->Unit(5);
    EXPECT_EQ(lead.person, commander);
    // The maximum is the commander's level in skill 6 plus 3, so level 2 would give 5 points, and
    // the unit starts with all of them.
    const int points = GetPerson(commander).GetSkillLevel(6) + 3;
    EXPECT_EQ(lead.GetTacticPointsMax(), points);
    EXPECT_EQ(lead.GetTacticPoints(), points);
    EXPECT_EQ(r->Unit(6).person, second);
    // An officer who knows no tactic gets no points, not even the 3 that are added to the skill
    // level.
    EXPECT_EQ(r->Unit(6).tacticPoints, 0);
}

TEST_F(SiegeTest, ReliefJoinsAFreeSideAndAFourthAttackerGoesHome) {
    CWarRecord& r = Record(6);
    Side(r, 0, 30, 2);
    Side(r, 1, 5, 0);
    // Armies 6 and 7 take sides 2 and 3, which leaves side 4 as the one free place for the next
    // army to arrive.
    for (int side : {2, 3}) Side(r, side, 4 + side, 0);
    CArmy& fourth = worldtest::FieldArmy(10, 0, 0, GetPlaceMapPoint(6));
    fourth.SetAttackTarget(6, 0);
    StartSiege(6, 10);
    EXPECT_EQ(r.GetSideArmyIndex(4), 10);
    EXPECT_EQ(r.Side(4).flags & 1, 1);
    CArmy& fifth = worldtest::FieldArmy(11, 0, 0, GetPlaceMapPoint(6));
    fifth.SetAttackTarget(6, 0);
    StartSiege(6, 11);
    // Army 10 took the last side, so army 11 finds none. It is not entered in the record and its
    // order changes to going home.
    EXPECT_EQ(r.FindSideOf(11), WAR_SIDE_NONE);
    EXPECT_EQ(fifth.GetOrderKind(), ORDER_GO_HOME);
}

TEST_F(SiegeTest, AConvoyFeedsTheAttackersPoolAndGoesHome) {
    CWarRecord& r = Record(6);
    Side(r, 0, 30, 2);
    Side(r, 1, 5, 0);
    r.Header().pools[1] = 500;
    CArmy& convoy = worldtest::FieldArmy(10, 0, 0, GetPlaceMapPoint(6));
    // The cargo is what sets this army apart from a relief: it is given provisions to deliver and
    // no attack target.
    convoy.Record().troops.transported = 3000;
    StartSiege(6, 10);
    // The pool of side 1 grows from 500 to 500 + 3000 = 3500 and the cargo drops to 0, so the same
    // provisions are not counted twice. The convoy takes no side in the siege.
    EXPECT_EQ(r.Header().pools[1], 3500u);
    EXPECT_EQ(convoy.Record().troops.transported, 0);
    EXPECT_EQ(convoy.GetOrderKind(), ORDER_GO_HOME);
    EXPECT_EQ(r.FindSideOf(10), WAR_SIDE_NONE);
}

TEST_F(SiegeTest, APlaceWithoutGarrisonFallsAtOnce) {
    struct Case {
        const char* what;
        void (*prepare)();
    };
    // There are two ways to have no garrison: no soldiers to form it from, or no free army record
    // among 30 to 59 to hold it.
    const Case cases[] = {
        {"no soldiers", [] { GetPlaceById(6).SetSoldiers(0); }},
        {"every garrison record in use",
         [] {
             for (int i = 30; i < 60; ++i) worldtest::FieldArmy(i, 2, 6, GetPlaceMapPoint(6));
         }},
    };
    for (const Case& c : cases) {
        // The army table is emptied first, so army 5 and the result it won in one case cannot
        // satisfy the checks of the next.
        g_World.CArmyTable::InitFromScenario(nullptr);
        c.prepare();
        CArmy& a = worldtest::FieldArmy(5, 0, 0, GetPlaceMapPoint(6), 2000);
        a.SetAttackTarget(6, 0);
        StartSiege(6, 5);
        // The siege is over within the same call: the place has no war record left and the
        // attacker already carries its victory.
        EXPECT_EQ(GetWarTable().GetRecordByPlace(6), nullptr) << c.what;
        EXPECT_EQ(a.GetResult(), ARMY_RESULT_WON) << c.what;
        // No army of another record was taken for the garrison.
        for (int i = 30; i < 60; ++i) {
            if (!GetArmyByIndex(i).IsActive()) continue;
            // A garrison formed for a siege would carry the besiege order, so a hold order shows
            // that the armies filling these records were left alone.
            EXPECT_EQ(GetArmyByIndex(i).GetOrderKind(), ORDER_HOLD) << c.what;
        }
    }
}

// Side 0 names the garrison's record even when no garrison was formed in
// it; with every garrison record in use it names none.
TEST_F(SiegeTest, TheOpeningNamesTheUnformedGarrisonOnSideZero) {
    struct Case {
        bool allInUse;
        int army;
    };
    // Record 30 is the first garrison record, so it is the one named when all are free; with all
    // thirty taken the side gets ARMY_NONE.
    for (const Case& k : {Case{false, 30}, Case{true, ARMY_NONE}}) {
        g_World.CArmyTable::InitFromScenario(nullptr);
        GetPlaceById(6).SetSoldiers(0);
        if (k.allInUse)
            for (int i = 30; i < 60; ++i) worldtest::FieldArmy(i, 2, 6, GetPlaceMapPoint(6));
        CArmy& a = worldtest::FieldArmy(5, 0, 0, GetPlaceMapPoint(6), 2000);
        a.SetAttackTarget(6, 0);
        CWarRecord& r = GetWarTable().GetRecordClamped(0);
        r.Clear();
        // OpenSiege is called directly because StartSiege would go on to settle the fall and leave
        // no record to look at. The record is cleared before and after, so each round starts from
        // an empty one.
        OpenSiege(r, 5, 6);
        EXPECT_EQ(r.GetState(), WAR_STATE_NO_GARRISON) << k.allInUse;
        EXPECT_EQ(r.Side(0).army, k.army) << k.allInUse;
        if (!k.allInUse) {
            EXPECT_FALSE(GetArmyByIndex(30).IsActive());
        }
        r.Clear();
    }
}

TEST_F(SiegeTest, APlayerStandingInAPlaceThatFallsAtOnceGoesToTheWorldMapWithoutDestination) {
    g_Shell.SetProtagonistId(11);
    ASSERT_NE(GetPerson(11).GetHomePlaceId(), 6);
    const int here = g_Shell.GetCurrentPlace();
    g_Shell.SetCurrentPlace(6);
    ASSERT_NE(g_Shell.nGetDestinationCode(), static_cast<uint32_t>(DEST_WORLD_MAP));
    // Mode and place start at values other than the expected 4 and 65535, so the checks at the end
    // can pass only if the fall rewrites them.
    g_Navigator.targetMode = 0;
    g_Navigator.targetPlace = 6;
    GetPlaceById(6).SetSoldiers(0);
    CArmy& a = worldtest::FieldArmy(5, 0, 0, GetPlaceMapPoint(6), 2000);
    a.SetAttackTarget(6, 0);
    StartSiege(6, 5);
    // The request is copied before it is cleared. The shell is global, so place, request and
    // protagonist are put back before the checks.
    const uint32_t request = g_Shell.nGetRequestCode();
    g_Shell.ClearRequest();
    g_Shell.SetCurrentPlace(here);
    g_Shell.SetProtagonistId(PERSON_NONE);
    EXPECT_EQ(GetWarTable().GetRecordByPlace(6), nullptr);
    EXPECT_EQ(request, static_cast<uint32_t>(REQUEST_SCENE_JUMP));
    EXPECT_EQ(g_Navigator.targetMode, 4u);
    EXPECT_EQ(g_Navigator.targetPlace, 65535);
}

TEST_F(SiegeTest, AClassThreeOpeningWithoutUnitsScoresMinusSixHundredForTheAttackers) {
    CWarRecord& r = Record(6);
    GetPlaceById(6).SetScale(27);
    ASSERT_EQ(GetPlaceById(6).GetScaleClass(), 3);
    // The score does not depend on the size of the defence: works of 100, 10000 and 25000 give the
    // same result, and the two sides' scores are opposites.
    for (int d : {1, 100, 250}) {
        SetSiegeWorks(r.Header(), 3, d);
        EXPECT_EQ(nGetSiegeScore(r, 1), -600) << d;
        EXPECT_EQ(nGetSiegeScore(r, 0), 600) << d;
    }
    // A starting defence of 0 weighs no works.
    SetSiegeWorks(r.Header(), 3, 0);
    EXPECT_EQ(nGetSiegeScore(r, 1), -600);
}

TEST_F(SiegeTest, TakingOverTheDefenceWithoutANewGarrisonChangesNothing) {
    CWarRecord& r = Record(6);
    Side(r, 0, 30, 2);
    Side(r, 1, 5, 0);
    GetPlaceById(6).SetSoldiers(0);
    // A byte copy of the saved part of the record catches a change in any of its fields, not just
    // in those a test would think to name.
    const std::vector<uint8_t> before(r.Row(), r.Row() + WAR_RECORD_SAVED_SIZE);
    StartPlayerSiege(6);
    EXPECT_EQ(std::vector<uint8_t>(r.Row(), r.Row() + WAR_RECORD_SAVED_SIZE), before);
    // The old garrison may be dissolved only if a new one can take its place. With no soldiers
    // there is none, so army 30 stays and record 0 stays unused.
    EXPECT_TRUE(GetArmyByIndex(30).IsActive());
    EXPECT_FALSE(GetArmyByIndex(0).IsActive());
}

TEST_F(SiegeTest, TakingOverTheDefenceChoosesAmongTheOldGarrisonsOfficers) {
    // The garrison of castle 6 as a siege forms it: its officers are in it.
    CWarRecord& r = Record(6);
    ArmyTroopRecord troops{};
    ArmyOrder order{};
    ASSERT_EQ(bFormDefenceArmy(6, troops, order), 1);
    const int oldLeader = troops.officers[0];
    ASSERT_TRUE(bIsPersonId(oldLeader));
    // Creating the army marks its officers as serving in one. That state matters here: a leader
    // still bound to army 30 could not be picked for army 0, so the old garrison has to go before
    // the new officers are chosen.
    ASSERT_EQ(GetArmyByIndex(30).Create(0, 6, troops, order, PLACE_NONE), 1);
    ASSERT_TRUE(GetPerson(oldLeader).bIsInArmy());
    r.SetSideFromArmy(0, 30);
    Side(r, 1, 5, 0);
    StartPlayerSiege(6);
    // Once dissolved, the old garrison's leader is free to lead the new one.
    EXPECT_FALSE(GetArmyByIndex(30).IsActive());
    ASSERT_TRUE(GetArmyByIndex(0).IsActive());
    EXPECT_EQ(GetArmyByIndex(0).GetCommander(), oldLeader);
    // Army 0 replaces army 30 on side 0 of the same record.
    EXPECT_EQ(r.GetSideArmyIndex(0), 0);
    EXPECT_EQ(r.GetState(), WAR_STATE_UNDER_WAY);
}

}  // namespace

namespace {

using siegetest::SiegeTest;

TEST_F(SiegeTest, TheSampleHoldsCastlesOfEveryScaleClassAndOneWithoutDefence) {
    bool classes[4] = {};
    // The scale class is used directly as an index, so it has to lie between 0 and 3 for every
    // castle.
    for (int c = 0; c < CASTLE_COUNT; ++c) classes[GetPlaceById(c).GetScaleClass()] = true;
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(classes[k]) << k;
    // Castle 45 stands at place-name entry 45: at scale class 3 its own plan.
    EXPECT_EQ(GetPlaceById(45).GetNameId(), 45);
    EXPECT_EQ(GetPlaceById(45).GetScaleClass(), 3);
    EXPECT_EQ(GetSiegeLayoutCategory(45), 18);
    EXPECT_EQ(GetPlaceById(41).GetScaleClass(), 3);
    EXPECT_EQ(GetPlaceById(49).GetDefence(), 0);
    // A siege of the castle without defence has a keep of 100 and nothing else.
    CWarRecord& r = Record(49);
    // Scale class and defence come from the castle itself, so this runs the defence 0 rule on
    // sample data rather than on a made-up case.
    SetSiegeWorks(r.Header(), GetPlaceById(49).GetScaleClass(), GetPlaceById(49).GetDefence());
    for (int w = 0; w < 5; ++w) EXPECT_EQ(r.Header().GetWork(w), 0) << w;
    EXPECT_EQ(r.Header().GetWork(5), 100);
}

}  // namespace

namespace {

namespace fs = std::filesystem;
using siegetest::SiegeTest;

TEST_F(SiegeTest, TriggerThirteenFiresForANewSiegeOnlyAndItsUnitsAreFormed) {
    // The player is given a context of another kind first, so a 13 found later must have been put
    // there by the start of the siege.
    CTriggerContext other;
    other.InitPerson(TRIGGER_PERSON_TALK, 5);
    GetEventScriptPlayer()->SetContext(other);
    CArmy& a = Raised(5, 0, GetPlaceMapPoint(6));
    a.SetAttackTarget(6, 0);
    StartSiege(6, 5);
    const CTriggerContext& fired = GetEventScriptPlayer()->GetContext();
    EXPECT_EQ(fired.nGetKind(), 13);
    CWarRecord* r = GetWarTable().GetRecordByPlace(6);
    ASSERT_NE(r, nullptr);
    // The set bit shows that the opening went on to form the units after the event had fired.
    EXPECT_EQ(r->Side(1).flags & 1, 1);
    // A relief joining the running siege fires nothing.
    GetEventScriptPlayer()->SetContext(other);
    CArmy& relief = worldtest::FieldArmy(10, 0, 0, GetPlaceMapPoint(6));
    relief.SetAttackTarget(6, 0);
    StartSiege(6, 10);
    EXPECT_EQ(r->GetSideArmyIndex(2), 10);
    EXPECT_EQ(GetEventScriptPlayer()->GetContext().nGetKind(), TRIGGER_PERSON_TALK);
}

// Event files written by the kit into a fresh user's folder, as the game
// reads them.
class SiegeScriptTest : public SiegeTest {
protected:
    // The folder variable has to be set before the user folders are created, or they would be made
    // outside the test's own folder. If an assertion fails here, the test body is skipped but
    // TearDown still runs.
    void SetUp() override {
        SiegeTest::SetUp();
        docs_ = testdir::Fresh("siege_script") / "docs";
        fs::create_directories(docs_);
        setenv("XDG_DOCUMENTS_DIR", docs_.c_str(), 1);
        ASSERT_TRUE(bCreateUserFolders());
        g_Shell.SetProtagonistId(kProtagonist);
        g_EventManager.Init();
    }
    // Request, events and context are global and would reach later tests. The parent folder is
    // removed because docs_ is only a subfolder of the fresh one.
    void TearDown() override {
        g_Shell.ClearRequest();
        g_EventManager.Clear();
        g_EventManager.SetContext(CTriggerContext());
        unsetenv("XDG_DOCUMENTS_DIR");
        fs::remove_all(docs_.parent_path());
        SiegeTest::TearDown();
    }
    void Load(const std::string& source) { evtest::LoadUserEventSource(source, kProtagonist); }
    // The shell and the event loader must be given the same person, so both take the number from
    // here.
    static constexpr int kProtagonist = 11;
    fs::path docs_;
};

// A trigger-13 event whose script posts a shell request: the protagonist's
// death asks for the end of the game.
TEST_F(SiegeScriptTest, AScriptPostingARequestAtTheOpeningLeavesTheUnitsUnformed) {
    // Any faction on either side (1011 in both fields of the condition word).
    Load("file: ECF00001\nmaxima: 63 63 15 3 3\nevent\n  trigger: 13\n  record: 0\n  flags: repeatable\n  words: " +
         std::to_string(1011u | 1011u << 11) + "\nend\nrecord 0\n  raw " + std::to_string(48 | 2046u << 8) + "\nend\n");
    CArmy& a = Raised(5, 0, GetPlaceMapPoint(6));
    a.SetAttackTarget(6, 0);
    StartSiege(6, 5);
    // The pending request is what stops the opening: the sides are entered in the record before
    // the event fires, and the units would be formed after it.
    const uint32_t request = g_Shell.nGetRequestCode();
    EXPECT_EQ(request, static_cast<uint32_t>(REQUEST_GAME_OVER));
    CWarRecord* r = GetWarTable().GetRecordByPlace(6);
    ASSERT_NE(r, nullptr);
    // Both sides stand in the record, neither is formed, the siege not begun.
    EXPECT_EQ(r->GetSideArmyIndex(1), 5);
    EXPECT_TRUE(r->bIsSideActive(0));
    for (int side : {0, 1}) {
        EXPECT_EQ(r->Side(side).flags & 1, 0) << side;
        EXPECT_FALSE(r->Unit(side * 5).bHasPerson()) << side;
    }
    EXPECT_EQ(r->GetState(), WAR_STATE_SETUP);
}

// A trigger-14 event whose script posts a shell request: the end stops with
// the record in use, and the next day's end goes on without paying again.
TEST_F(SiegeScriptTest, AScriptPostingARequestAtTheEndLeavesTheRecordForTheNextDay) {
    // The condition word packs two fields, the second shifted by 11 bits. They do not overlap
    // because 1011 is below 2048: 1011 + 1011 * 2048 = 2071539.
    Load("file: ECF00001\nmaxima: 63 63 15 3 3\nevent\n  trigger: 14\n  record: 0\n  flags: repeatable\n  words: " +
         std::to_string(1011u | 1011u << 11) + "\nend\nrecord 0\n  raw " + std::to_string(48 | 2046u << 8) + "\nend\n");
    CWarRecord& r = Record(6);
    CArmy& defender = Side(r, 0, 6, 2);
    Side(r, 1, 5, 0);
    r.Header().pools[0] = 500;
    r.SetState(WAR_STATE_ATTACKERS_LEFT);
    // The provisions are read before the end of the siege, as the first call already pays the 500
    // left in the defenders' pool into their army.
    const int before = defender.GetProvisions();
    EndSiege(&r);
    ASSERT_EQ(g_Shell.nGetRequestCode(), static_cast<uint32_t>(REQUEST_GAME_OVER));
    EXPECT_TRUE(r.bIsInUse());
    EXPECT_EQ(defender.GetProvisions(), before + 500);
    // Clearing the request stands for the shell having dealt with it, which lets the second call
    // run to the end and free the record.
    g_Shell.ClearRequest();
    EndSiege(&r);
    EXPECT_FALSE(r.bIsInUse());
    // The event is repeatable, so if the second call fired it again, the script would post its
    // request once more.
    EXPECT_EQ(g_Shell.nGetRequestCode(), static_cast<uint32_t>(REQUEST_NONE));
}

}  // namespace
