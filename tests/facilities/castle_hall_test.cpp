#include "engine/app.h"
#include "engine/base.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "facilities/castle_hall.h"
#include "persons/audiences.h"
#include "persons/council_reports.h"
#include "persons/orders_on_spot.h"
#include "persons/rebellion.h"
#include "persons/strategy_investigation.h"
#include "persons/strategy_opinions.h"
#include "shell/scene_navigator.h"
#include "shell/system_file.h"
#include "tests/facilities/facility_fixture.h"
#include "tests/persons/talk_recorder.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/modal_loop.h"
#include "world/careers.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using facilitytest::FacilityTest;

// The hall of the home castle of force 0's head; the protagonist is one of
// the head's direct vassals there.
class CastleHall : public FacilityTest {
protected:
    void SetUp() override {
        FacilityTest::SetUp();
        head = GetFactionById(0).GetHeadId();
        castle = GetFactionById(0).GetHomePlaceId();
        ASSERT_TRUE(bIsCastleId(castle));
        ASSERT_EQ(GetPlaceById(castle).GetHolderId(), head);
        for (int id = 1; id < 800 && vassal == PERSON_NONE; ++id) {
            CPerson& p = GetAnyPersonById(id);
            if (id != head && p.bExists() && p.GetFactionId() == 0 && p.GetSuperiorId() == head && !p.IsAbsent())
                vassal = id;
        }
        ASSERT_NE(vassal, PERSON_NONE);
        g_Shell.SetProtagonistId(vassal);
        Hero().ClearJob();
        GetProtagonistTable().SetInstructedFaction(FACTION_NONE);
        K().SetAbsent(0);
        K().SetInArmy(0);
        StandIn(castle);
    }
    CPerson& K() { return GetAnyPersonById(head); }
    std::unique_ptr<CCastleHallScene> Hall() {
        auto scene = std::make_unique<CCastleHallScene>(GetPlaceById(castle));
        CUpdateScope batch;
        scene->Show();
        return scene;
    }
    int head = PERSON_NONE, castle = PLACE_NONE, vassal = PERSON_NONE;
};

TEST_F(CastleHall, TheAudienceModeFollowsSuperiorAndFaction) {
    {
        auto hall = Hall();
        EXPECT_EQ(hall->GetAudienceMode(), 0);
        EXPECT_EQ(hall->GetKeeper(), head);
        EXPECT_EQ(GetWorld().CWorldHeader::Record().chosenPerson, head);
    }
    // Under another superior of the same force: a visitor of mode 1.
    int other = PERSON_NONE;
    for (int id = 1; id < 800 && other == PERSON_NONE; ++id)
        if (id != head && id != vassal && GetAnyPersonById(id).GetFactionId() == 0) other = id;
    ASSERT_NE(other, PERSON_NONE);
    Hero().SetStandingBits(2, other);
    ASSERT_NE(Hero().GetSuperiorId(), head);
    EXPECT_EQ(Hall()->GetAudienceMode(), 1);
    // Of another faction or of none: mode 2.
    Hero().SetFaction(FACTION_NONE);
    EXPECT_EQ(Hall()->GetAudienceMode(), 2);
}

TEST_F(CastleHall, TheMenusRowsOverTheCases) {
    auto hall = Hall();
    uint32_t vassalRows[CCastleHallScene::kVassalEntries] = {};
    uint32_t visitorRows[CCastleHallScene::kVisitorEntries] = {};
    EXPECT_EQ(CCastleHallScene::kVassalEntries, 18);
    EXPECT_EQ(CCastleHallScene::kVisitorEntries, 29);
    hall->FillVassalMenuFlags(vassalRows);
    EXPECT_EQ(vassalRows[0], 1u);
    // Not his instructed house: sparring and asking, not the instruction.
    EXPECT_EQ(vassalRows[6], 1u);
    EXPECT_EQ(vassalRows[7], 0u);
    EXPECT_EQ(vassalRows[9], 1u);
    EXPECT_EQ(vassalRows[10], 0u);
    // A gift today takes both gift rows away.
    K().SetCoreFlagBit5(1);
    hall->FillVassalMenuFlags(vassalRows);
    EXPECT_EQ(vassalRows[2] + vassalRows[3] + vassalRows[4], 0u);
    // "襲擊" never, whatever the case.
    for (int faction : {0, FACTION_NONE}) {
        Hero().SetFaction(faction);
        hall->FillVisitorMenuFlags(visitorRows);
        EXPECT_EQ(visitorRows[11], 0u);
    }
    // The instructor of the house: the instruction rows instead.
    GetProtagonistTable().SetInstructedFaction(0);
    hall->FillVassalMenuFlags(vassalRows);
    EXPECT_EQ(vassalRows[6], 0u);
    EXPECT_EQ(vassalRows[7], 1u);
}

// The hall's ten-row diplomacy menu towards force 3 by the protagonist's
// house, the relation, the friendship level, whether force 3 is free and
// whether his own house serves another.
TEST_F(CastleHall, TheDiplomacyMenusRowsOverTheCases) {
    constexpr int kOther = 3;
    struct Case {
        int mine, status, level;
        bool otherServes, mineServes;
        int cls;
        std::vector<int> shown, disabled;
    } cases[] = {
        {0, RELATION_NONE, 0, false, false, 3, {4, 5}, {}},
        {0, RELATION_NONE, 0, false, false, 8, {4, 5, 9}, {}},
        {0, RELATION_NONE, 3, false, false, 3, {2, 3, 5, 6}, {}},
        {0, RELATION_NONE, 3, true, false, 3, {6}, {}},
        {0, RELATION_ALLIED, 3, false, false, 3, {0, 5, 6}, {}},
        {0, RELATION_MASTER_OF, 6, false, false, 3, {0, 8}, {}},
        {0, RELATION_NONE, 3, false, true, 8, {2, 3, 5, 6}, {2, 5, 8}},
        {71, RELATION_NONE, 3, false, false, 3, {7}, {}},
        {71, RELATION_ALLIED, 3, false, false, 3, {1, 7}, {}},
        {90, RELATION_NONE, 2, false, false, 18, {3, 6, 9}, {}},
        {105, RELATION_NONE, 0, false, false, 3, {6}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mine << " " << c.status << " " << c.level << " " << c.cls);
        Hero().SetFaction(c.mine);
        Hero().SetClassBits(c.cls);
        ASSERT_EQ(Hero().GetClass(), c.cls);
        CFaction& mine = GetFactionById(c.mine);
        // Force 3 first leaves the house, or a new master would take it over.
        mine.ChangeRelation(kOther, RELATION_NONE);
        GetFactionById(kOther).ChangeRelation(4, c.otherServes ? RELATION_SERVES : RELATION_NONE);
        mine.ChangeRelation(5, c.mineServes ? RELATION_SERVES : RELATION_NONE);
        mine.ChangeRelation(kOther, c.status);
        mine.SetFriendshipLevel(kOther, c.level);
        ASSERT_EQ(mine.GetRelationStatus(kOther), c.status);
        ASSERT_EQ(mine.GetFriendshipLevel(kOther), c.level);
        // Force 3 serving force 0 (status 3) is not free either.
        ASSERT_EQ(bIsValidFactionId(GetFactionById(kOther).GetMasterForce()),
                  c.otherServes || c.status == RELATION_MASTER_OF);
        uint32_t shown[CCastleHallScene::kDiplomacyEntries], enabled[CCastleHallScene::kDiplomacyEntries];
        CCastleHallScene::FillDiplomacyMenuFlags(kOther, shown, enabled);
        std::vector<int> rows, greyed;
        for (int i = 0; i < CCastleHallScene::kDiplomacyEntries; ++i) {
            if (shown[i]) rows.push_back(i);
            if (!enabled[i]) greyed.push_back(i);
        }
        EXPECT_EQ(rows, c.shown);
        EXPECT_EQ(greyed, c.disabled);
    }
}

// A free offer of goodwill from the hall's menu runs the order of goodwill;
// a cancel does nothing.
TEST_F(CastleHall, TheDiplomacyMenuCarriesOutTheChosenOrder) {
    CTalkRecorder talk;
    auto hall = Hall();
    const int other = 3;
    GetFactionById(0).SetFriendshipLevel(other, 3);
    talk.answers = {-1};
    EXPECT_EQ(hall->RunDiplomacyMenu(other), 0);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"M6551"}));
    EXPECT_EQ(talk.lines.front().speaker, GetFactionById(other).GetHeadId());
    // "親善" (row 6): the goodwill talk opens with its question.
    talk.lines.clear();
    talk.answers = {6, 0};
    hall->RunDiplomacyMenu(other);
    ASSERT_GE(talk.lines.size(), 2u);
    EXPECT_EQ(talk.lines[1].id, 6576u);
}

// Only a lord both hasty and careless of ties puts the man to death; the
// generic persons never do.
TEST_F(CastleHall, TheLordsTemperAndDutyDecideTheDeathPenalty) {
    struct Case {
        int temperament, duty, dies;
    } const cases[] = {{0, 0, 1}, {0, 1, 0}, {0, 2, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}};
    for (const Case& c : cases) {
        GetAnyPersonById(head).SetTemperament(c.temperament);
        GetAnyPersonById(head).SetDuty(c.duty);
        ASSERT_EQ(GetAnyPersonById(head).GetTemperament(), c.temperament);
        EXPECT_EQ(bLordPunishesWithDeath(head), c.dies) << c.temperament << " " << c.duty;
    }
    EXPECT_EQ(bLordPunishesWithDeath(1000), 0);
    EXPECT_EQ(bLordPunishesWithDeath(PERSON_NONE), 0);
}

TEST_F(CastleHall, GivingUpAnOrderBeforeAPunishingLordEndsTheGame) {
    CTalkRecorder talk;
    auto hall = Hall();
    Hero().StartJob(1, head, 0, 0, 0, 1);
    Hero().SetJobStatus(1);
    ASSERT_EQ(Hero().GetJobStatus(), 1);
    // A hasty lord careless of ties.
    GetAnyPersonById(head).SetTemperament(0);
    GetAnyPersonById(head).SetDuty(0);
    ASSERT_EQ(g_GameSound.Initialize(kFrameWindow), 1);
    ASSERT_EQ(g_GameSound.GetChannelSE(2), -1);
    hall->ReportOrderProgress();
    EXPECT_EQ(g_GameSound.GetChannelSE(2), 88);
    g_GameSound.Terminate();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S6176", "Q6178", "S6180"}));
    EXPECT_NE(g_Shell.nGetRequestCode(), 0u);
    // A lord who spares him: a fifth of his merit and the order is wound up.
    GetAnyPersonById(head).SetDuty(1);
    g_Shell.ClearRequest();
    talk.lines.clear();
    Hero().StartJob(1, head, 0, 0, 0, 1);
    Hero().SetJobStatus(1);
    hall->ReportOrderProgress();
    EXPECT_EQ(talk.lines.front().id, 6176u);
    EXPECT_NE(talk.IndexOf(6181), -1);
    EXPECT_NE(talk.IndexOf(6184), -1);
    EXPECT_EQ(Hero().GetJobStatus(), 0);
    // A vanished target: 6172, the skill-work tracker cleared and the order
    // cleared.
    talk.lines.clear();
    Hero().StartJob(1, head, 0, 0, 0, 1);
    Hero().SetJobStatus(2);
    NoteProtagonistSkillWork(5);
    Hero().SetJobResult(65535);
    ASSERT_EQ(GetProtagonistTable().GetJobCounter(0), 5);
    ASSERT_GT(GetProtagonistTable().GetJobCounter(1), 0);
    hall->ReportOrderProgress();
    EXPECT_EQ(talk.lines.front().id, 6172u);
    EXPECT_EQ(GetProtagonistTable().GetJobCounter(0), 0);
    EXPECT_EQ(GetProtagonistTable().GetJobCounter(1), 0);
    EXPECT_EQ(Hero().GetJobStatus(), 0);
}

// A retainer reports the order he leads, alone or with a crew, to his lord;
// a crew member is told that the crew's leader takes the report, and named.
TEST_F(CastleHall, TheReportOfAnOrderNamesTheCrewsLeaderOnlyToACrewMember) {
    int team = 144;
    for (int t = 1; t < 142 && team == 144; ++t)
        if (GetJobTypeTeamSize(GetJobTypeRecord(t)) > 1) team = t;
    ASSERT_NE(team, 144);
    int mate = PERSON_NONE;
    for (int id = 1; id < 800 && mate == PERSON_NONE; ++id)
        if (id != vassal && id != head && GetAnyPersonById(id).bExists()) mate = id;
    struct Case {
        int type, leader;
        bool toLeader;
    } const cases[] = {{0, vassal, false}, {team, vassal, false}, {team, mate, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " led by " + std::to_string(c.leader));
        auto hall = Hall();
        CTalkRecorder talk;
        talk.answers = {0};  // no to the question before the report
        Hero().StartJob(c.type, head, 65535, 65535, 0, c.leader);
        Hero().SetJobStatus(2);
        ASSERT_GT(Hero().GetJobDaysLeft(), 0);
        hall->ReportOrderProgress();
        const int named = talk.IndexOf(6174);
        EXPECT_EQ(named != -1, c.toLeader) << testing::PrintToString(talk.Ids());
        if (named != -1) {
            EXPECT_EQ(talk.lines[static_cast<size_t>(named)].person2, static_cast<uint32_t>(c.leader));
        }
        Hero().ClearJob();
    }
}

// A report made in the first days of an even month goes on to the council
// only while that council is still to be held; after it, the countdown runs
// to the next one and he stays.
TEST_F(CastleHall, AnEarlyReportAfterTheCouncilCallsNoSecondCouncil) {
    struct Case {
        int countdown;
        bool toCouncil;
    } const cases[] = {{4, true}, {63, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.countdown);
        GetWorld().CWorldHeader::SetDate(0, 2, 2);
        GetWorld().CWorldHeader::SetCouncilCountdown(c.countdown - 5);
        ASSERT_EQ(IsCouncilPeriod(), 1);
        CTalkRecorder talk;
        auto hall = Hall();
        g_Navigator.destination = DEST_NONE;
        Hero().StartJob(0, head, 65535, 65535, 0, vassal);
        Hero().SetJobStatus(3);
        hall->ReportOrderProgress();
        ASSERT_NE(talk.IndexOf(6362), -1);  // the report was heard
        EXPECT_EQ(g_Navigator.destination == 31, c.toCouncil);
        Hero().ClearJob();
    }
}

// A retainer at home who missed the council is scolded for the council while
// his order still has days left, for the late report once it is due; either
// way the countdown runs again to the next council and the order is cleared,
// so a second arrival scolds him no more.
TEST_F(CastleHall, AMissedCouncilIsScoldedOnceAndTheCountdownRunsAgain) {
    struct Case {
        int status, daysLeft;
        uint32_t scolding, notSaid;
    } const cases[] = {{0, 0, 6406, 6379}, {1, 10, 6406, 6379}, {3, 0, 6379, 6406}};
    Hero().SetHomePlace(castle);
    Hero().SetClassBits(19);
    ASSERT_TRUE(Hero().IsClassInLowerFive());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " with " + std::to_string(c.daysLeft) + " days left");
        GetWorld().CWorldHeader::SetDate(0, 1, 10);  // an odd month: no council now
        ASSERT_EQ(IsCouncilPeriod(), 0);
        const int next = GetWorld().CWorldHeader::nRestartCouncilCountdown();
        ASSERT_GT(next, 0);
        ASSERT_NE(next, COUNTDOWN_OFF);
        GetWorld().CWorldHeader::Record().councilCountdown = 0;
        Hero().ClearJob();
        if (c.status != 0) {
            Hero().AssignJob(10, head, 30, 0, 0, 0, Hero().GetFactionId(), PERSON_NONE);
            Hero().SetJobStatus(c.status);
            Hero().SetJobDaysLeft(c.daysLeft, 1);
            ASSERT_EQ(Hero().GetJobDaysLeft(), c.daysLeft);
        }
        ASSERT_EQ(Hero().GetJobStatus(), c.status);
        auto hall = Hall();
        g_Shell.SetDestinationCode(0);  // the castle's hall
        CTalkRecorder talk;
        AnswerEverything();
        EXPECT_EQ(hall->bCheckArrival(), 0);
        EXPECT_NE(talk.IndexOf(c.scolding), -1) << testing::PrintToString(talk.Ids());
        EXPECT_EQ(talk.IndexOf(c.notSaid), -1) << testing::PrintToString(talk.Ids());
        EXPECT_EQ(GetWorld().CWorldHeader::Record().councilCountdown, next);
        EXPECT_EQ(Hero().GetJobType(), JOB_NONE);
        EXPECT_EQ(Hero().GetJobStatus(), 0);
        talk.lines.clear();
        EXPECT_EQ(hall->bCheckArrival(), 1);
        EXPECT_TRUE(talk.lines.empty()) << testing::PrintToString(talk.Ids());
    }
}

// The year's results are held instead of the audience's menu (the results
// window is closed at its first tick); the flag is cleared and he leaves.
TEST_F(CastleHall, TheStoryFlagRunsTheReviewAndLeaves) {
    CTalkRecorder talk;
    GetProtagonistTable().SetStoryFlag(3, 1);
    ASSERT_TRUE(GetProtagonistTable().IsStoryFlagSet(3));
    auto hall = Hall();
    facilitytest::g_onTick = [] { g_ModalClose = 1; };
    hall->Run(1, RUN_AFTER_LOAD);
    facilitytest::g_onTick = nullptr;
    EXPECT_EQ(talk.IndexOf(6409), -1);
    EXPECT_NE(talk.IndexOf(6522), -1);
    EXPECT_NE(talk.IndexOf(6537), -1);
    EXPECT_FALSE(GetProtagonistTable().IsStoryFlagSet(3));
    EXPECT_EQ(hall->GetLeaveFlag(), 1u);
}

TEST_F(CastleHall, AudiencesLimitRetainersAndLeaving) {
    CTalkRecorder talk;
    Hero().SetClassBits(7);
    EXPECT_EQ(AttachedRetainerLimit(), 8);
    Hero().SetClassBits(6);
    EXPECT_EQ(AttachedRetainerLimit(), 4);
    // Leaving with an order under way: 10487 and nothing changes.
    Hero().StartJob(1, head, 0, 0, 0, 1);
    Hero().SetJobStatus(1);
    EXPECT_EQ(nLeaveService(head), 0);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"N10487"}));
    EXPECT_EQ(Hero().GetFactionId(), 0);
}

// A whole request for attached retainers before the head of the sample's
// first force, whose five other free direct vassals wait at his castle: one
// away with an army, one thought over and then taken, and the lord stops
// there since fewer than five remain.
TEST_F(CastleHall, AskingForRetainersWalksTheCandidates) {
    uint32_t ids[STATUS_PERSON_COUNT];
    const int n = QuerySubordinates(head, ids, 0x40000000u, IsFreeRetainerCandidate, castle, 1);
    ASSERT_EQ(n, 5) << "the sample's free vassals at the head's castle";
    std::vector<int> candidates(ids, ids + n);
    ASSERT_EQ(std::find(candidates.begin(), candidates.end(), vassal), candidates.end());
    const int away = candidates[0], first = candidates[1];
    GetAnyPersonById(away).SetInArmy(1);
    Hero().SetClassBits(3);
    ASSERT_EQ(AttachedRetainerLimit(), 4);
    CTalkRecorder talk;
    talk.chosen = {away, first, first};
    talk.answers = {0, 0, 1};  // not him after all, keep asking; then yes
    AskForAttachedRetainer(head);
    GetAnyPersonById(away).SetInArmy(0);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S6413", "C0", "S6414", "C0", "Q6415", "Q6422", "S6426", "C0",
                                                    "Q6415", "S6416", "S6420"}));
    // The list is sorted by class, highest first.
    const std::vector<uint32_t>& listed = talk.lines[1].list;
    ASSERT_EQ(listed.size(), 5u);
    for (size_t i = 1; i < listed.size(); ++i)
        EXPECT_GE(GetAnyPersonById(static_cast<int>(listed[i - 1])).GetClass(),
                  GetAnyPersonById(static_cast<int>(listed[i])).GetClass());
    EXPECT_EQ(GetAnyPersonById(first).GetVassalStatus(), 3);
    EXPECT_EQ(GetAnyPersonById(first).GetSuperiorId(), vassal);
    EXPECT_EQ(GetAnyPersonById(first).GetHomePlaceId(), Hero().GetHomePlaceId());
    EXPECT_EQ(GetAnyPersonById(away).GetSuperiorId(), head);
    // Four still listed when the lord stops.
    EXPECT_EQ(talk.lines.back().number0, 4u);
}

// With six free vassals waiting, one taken still leaves five: the lord
// offers the list again (6418) until the player stops choosing.
TEST_F(CastleHall, AskingForRetainersOffersTheListAgainWhileManyRemain) {
    uint32_t ids[STATUS_PERSON_COUNT];
    // The head's vassals at his other castles come to his seat.
    for (int id = 1; id < 800; ++id) {
        CPerson& p = GetAnyPersonById(id);
        if (id != vassal && p.bExists() && p.GetFactionId() == 0 && p.GetSuperiorId() == head &&
            p.GetVassalStatus() == 1 && p.GetHomePlaceId() != castle && IsFreeRetainerCandidate(p, head))
            p.SetHomePlace(castle);
    }
    const int n = QuerySubordinates(head, ids, 0x40000000u, IsFreeRetainerCandidate, castle, 1);
    ASSERT_GE(n, 6);
    Hero().SetClassBits(7);
    ASSERT_EQ(AttachedRetainerLimit(), 8);
    CTalkRecorder talk;
    talk.chosen = {static_cast<int>(ids[0])};
    talk.answers = {1};
    AskForAttachedRetainer(head);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S6413", "C0", "Q6415", "S6416", "S6418", "C0"}));
    EXPECT_EQ(GetAnyPersonById(static_cast<int>(ids[0])).GetSuperiorId(), vassal);
    // The second list no longer holds the one taken.
    const std::vector<uint32_t>& again = talk.lines.back().list;
    EXPECT_EQ(static_cast<int>(again.size()), n - 1);
    EXPECT_EQ(std::find(again.begin(), again.end(), ids[0]), again.end());
}

// The sample's class-7 castellan (viceroy) of force 3: he may ask for eight
// attached retainers, and a lord's officer of another house may court him in
// his hall.
TEST_F(CastleHall, TheSamplesViceroyHoldsACastle) {
    for (int viceroy : {120}) {
        SCOPED_TRACE(viceroy);
        CPerson& v = GetAnyPersonById(viceroy);
        ASSERT_EQ(v.GetClass(), 7);
        const int seat = v.GetHomePlaceId();
        ASSERT_TRUE(bIsCastleId(seat));
        ASSERT_EQ(GetPlaceById(seat).GetHolderId(), viceroy);
        ASSERT_NE(v.GetFactionId(), 0);
        g_Shell.SetProtagonistId(viceroy);
        EXPECT_EQ(AttachedRetainerLimit(), 8);
        g_Shell.SetProtagonistId(vassal);
        Hero().SetClassBits(6);
        auto hall = std::make_unique<CCastleHallScene>(GetPlaceById(seat));
        {
            CUpdateScope batch;
            hall->Show();
        }
        EXPECT_EQ(hall->GetKeeper(), viceroy);
        EXPECT_EQ(hall->GetAudienceMode(), 2);
        uint32_t rows[CCastleHallScene::kVisitorEntries] = {};
        hall->FillVisitorMenuFlags(rows);
        EXPECT_EQ(rows[9], 1u);  // "延攬"
    }
}

// A recommended attached retainer becomes a direct vassal of his house's
// head and moves to where that head lives: a lord's castle, or a merchant
// house master's town.
TEST_F(CastleHall, ARecommendedRetainerMovesToHisHeadsHome) {
    struct Case {
        int faction;
    } cases[] = {{0}, {70}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faction);
        const int head = GetFactionById(c.faction).GetHeadId();
        ASSERT_TRUE(bIsPersonId(head));
        const int headHome = GetAnyPersonById(head).GetHomePlaceId();
        ASSERT_TRUE(bIsValidPlaceId(headHome));
        int man = PERSON_NONE;
        for (int id = 1; id < 800 && man == PERSON_NONE; ++id)
            if (id != vassal && id != head && id != this->head && GetAnyPersonById(id).bExists() &&
                GetAnyPersonById(id).GetFactionId() == 0)
                man = id;
        ASSERT_NE(man, PERSON_NONE);
        Hero().SetFaction(c.faction);
        CPerson& m = GetAnyPersonById(man);
        m.SetFaction(c.faction);
        m.SetStanding(3, vassal);
        m.SetHomePlace(headHome == 1 ? 2 : 1);
        ASSERT_EQ(m.GetSuperiorId(), vassal);
        CTalkRecorder talk;
        talk.chosen = {man};
        talk.answers = {1};
        RecommendSubordinate(head);
        EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S6538", "S6539", "C0", "Q6541", "S6543"}));
        EXPECT_EQ(talk.Find(6541)->number0, 1u);  // an attached retainer
        EXPECT_EQ(m.GetVassalStatus(), 1);
        EXPECT_EQ(m.GetHomePlaceId(), headHome);
    }
}

TEST_F(CastleHall, ResigningAsInstructorCoolsTheLord) {
    CTalkRecorder talk;
    GetProtagonistTable().SetInstructedFaction(0);
    K().SetIntimacy(80);
    ResignTacticsInstructor(head);
    EXPECT_EQ(K().GetIntimacy(), 1);
    EXPECT_EQ(GetFactionById(0).GetStateTimer(), 5);
    EXPECT_EQ(GetProtagonistTable().GetInstructedFaction(), FACTION_NONE);
    EXPECT_EQ(talk.lines.front().id, 3103u);
}

// The instructor's stage lives in his term byte: six on taking office,
// at least five after any opinion talk, nothing after resigning.
TEST_F(CastleHall, TheInstructorStageFollowsTheOffice) {
    CTalkRecorder talk;
    CProtagonist& state = GetProtagonistTable();
    state.SetInstructionTerm(0);
    BecomeInstructorFreely(head);
    EXPECT_EQ(state.GetInstructedFaction(), 0);
    EXPECT_EQ(state.GetInstructionTerm(), 6);
    talk.answers = {0};  // no opinion after all
    GiveStrategyOpinion(head, 1);
    EXPECT_EQ(state.GetInstructionTerm(), 6);
    for (int mode : {0, 1}) {
        state.SetInstructionTerm(2);
        talk.answers = {0};
        GiveStrategyOpinion(head, mode);
        EXPECT_EQ(state.GetInstructionTerm(), 5) << "mode " << mode;
    }
    talk.answers = {0};  // the resignation declined
    ResignTacticsInstructor(head);
    EXPECT_EQ(state.GetInstructionTerm(), 5);
    talk.answers.clear();
    ResignTacticsInstructor(head);
    EXPECT_EQ(state.GetInstructedFaction(), FACTION_NONE);
    EXPECT_EQ(state.GetInstructionTerm(), 0);
}

// Taking office in the lord's service joins his house at once: the lord's
// three words and the joining, no asking for service and no refusal.
TEST_F(CastleHall, AnInstructorInServiceJoinsTheLordsHouseAtOnce) {
    CTalkRecorder talk;
    ReleasePersonFromService(vassal, 1);
    ASSERT_FALSE(bIsValidFactionId(Hero().GetFactionId()));
    GetOfficerById(head).SetSwordMaster(PERSON_NONE);
    GetProtagonistTable().SetInstructionTerm(0);
    talk.answers = {0, 0, 0, 0, 0, 0, 0, 0};  // any question the joining might ask is declined
    BecomeInstructorInService(head);
    const std::vector<std::string> ids = talk.Ids();
    ASSERT_GE(ids.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + 3),
              (std::vector<std::string>{"S3089", "S3099", "S10396"}));
    for (const char* asked : {"S10366", "Q16457", "S16489"})
        EXPECT_EQ(std::find(ids.begin(), ids.end(), asked), ids.end()) << asked;
    EXPECT_EQ(Hero().GetFactionId(), 0);
    EXPECT_EQ(GetProtagonistTable().GetInstructedFaction(), 0);
    EXPECT_EQ(GetProtagonistTable().GetInstructionTerm(), 6);
}

// A merchant who takes office gives up his house's business: goods, the
// loans of every house and his trading slots with their contacts.
TEST_F(CastleHall, AMerchantInstructorWindsUpHisBusiness) {
    CTalkRecorder talk;
    int house = PERSON_NONE;
    for (int id = 1; id < 1000 && house == PERSON_NONE; ++id) {
        CPerson& p = GetAnyPersonById(id);
        if (p.bExists() && p.GetFactionKind() == FACTION_KIND_MERCHANT_HOUSE && id != head) house = id;
    }
    ASSERT_NE(house, PERSON_NONE);
    g_Shell.SetProtagonistId(house);
    CProtagonist& state = GetProtagonistTable();
    state.SetFactionSlot(0, 0);
    state.SetPersonListA(0, head);
    GetFactionById(0).SetFunds(500);
    ASSERT_EQ(state.GetFactionSlotId(0), 0);
    ASSERT_EQ(state.GetPersonListA(0), head);
    BecomeInstructorFreely(head);
    EXPECT_EQ(state.GetFactionSlotId(0), FORCE_NONE);
    EXPECT_EQ(state.GetPersonListA(0), PERSON_NONE);
    EXPECT_EQ(GetFactionById(0).GetFunds(), 0);
}

// A castellan won over without an order brings his lord's castles to the
// protagonist's side: they count on the ranking board.
TEST_F(CastleHall, AKeeperWonOverWithoutAnOrderCountsHisCastles) {
    CTalkRecorder talk;
    Hero().SetClassBits(6);  // a castellan of the house, the head recruits
    ASSERT_TRUE(Hero().IsClassInUpperSet());
    const int mine = Hero().GetFactionId();
    int other = PLACE_NONE;
    for (int p = 0; p < FIRST_TOWN && other == PLACE_NONE; ++p) {
        CPlace& pl = GetPlaceById(p);
        const int holder = pl.GetHolderId();
        if (bIsCastleId(p) && pl.GetOwnerFactionId() != mine && bIsPersonId(holder) &&
            !GetAnyPersonById(holder).IsClassInTopSet() && GetAnyPersonById(holder).IsClassInUpperSet())
            other = p;
    }
    ASSERT_NE(other, PLACE_NONE);
    const int lord = GetPlaceById(other).GetHolderId();
    CPerson& l = GetAnyPersonById(lord);
    l.SetServiceInclination(1);
    l.SetIntimacy(100);
    l.SetDuty(0);
    l.SetLoyalty(0);
    l.SetFormerRelationFlag(0);
    l.SetAbsent(0);
    l.SetInArmy(0);
    Hero().SetSkillLevel(13, 5);
    GetPlaceById(l.GetHomePlaceId()).SetBattleFlag(0);
    CRankingBoard& board = GetRankingBoard();
    board.GetEntry(0).SetPersonId(vassal);
    board.GetEntry(0).SetValue(100);
    ASSERT_EQ(board.GetEntry(0).IsValid(), 1);
    StandIn(other);
    CCastleHallScene hall(GetPlaceById(other));
    {
        CUpdateScope batch;
        hall.Show();
    }
    SetRandomSeed(5);
    talk.answers = {1};
    hall.RecruitKeeper();
    ASSERT_EQ(l.GetFactionId(), mine);  // he came over
    uint32_t castles[CASTLE_COUNT];
    const int n = QueryCastlesOfLord(lord, castles, 0, nullptr, COUNTRY_NONE, PROVINCE_ANY);
    int sum = 0;
    for (int i = 0; i < n; ++i) sum += GetCastleById(static_cast<int>(castles[i])).nGetWorth();
    ASSERT_GT(sum, 0);
    EXPECT_EQ(board.GetEntry(0).GetValue(), std::min(100 + sum, 60000));
}

TEST_F(CastleHall, AnAttackProposalNeedsTheCastlesStocks) {
    // The head's castle as it stands in the sample lacks at least one stock.
    CPlace& home = GetPlaceById(castle);
    const bool stocked = home.GetSoldiers() >= 10000 && home.GetProvisions() >= 60000 && home.GetWarFunds() >= 30000 &&
                         home.GetWarHorses() >= 2000 && home.GetCrossbows() >= 1000;
    EXPECT_EQ(bCastleCanAttack(castle), stocked ? 1 : 0);
    ASSERT_FALSE(stocked);
    CTalkRecorder talk;
    SetStrategyPlaceChooser([](int, int) { return 100; });
    talk.answers = {1, 1};  // "攻略據點", yes
    const uint32_t seed = GetRandomSeed();
    EXPECT_EQ(ProposeStrategy(0, head, 1), 1);
    SetStrategyPlaceChooser(nullptr);
    EXPECT_EQ(GetRandomSeed(), seed);  // refused without a roll
    EXPECT_NE(talk.IndexOf(3197), -1);
}

// Each of the five stocks at one below its minimum is enough to refuse.
TEST_F(CastleHall, EachStockBelowItsMinimumForbidsAnAttack) {
    CCastle& home = static_cast<CCastle&>(GetPlaceById(castle));
    auto stock = [&](int soldiers, int provisions, int funds, int horses, int crossbows) {
        home.SetSoldiers(soldiers);
        home.SetProvisions(provisions);
        home.SetWarFunds(funds);
        home.SetWarHorses(horses);
        home.SetCrossbows(crossbows);
    };
    struct Case {
        int soldiers, provisions, funds, horses, crossbows, can;
    } cases[] = {{10000, 60000, 30000, 2000, 1000, 1}, {9999, 60000, 30000, 2000, 1000, 0},
                 {10000, 59999, 30000, 2000, 1000, 0}, {10000, 60000, 29999, 2000, 1000, 0},
                 {10000, 60000, 30000, 1999, 1000, 0}, {10000, 60000, 30000, 2000, 999, 0}};
    for (const Case& c : cases) {
        stock(c.soldiers, c.provisions, c.funds, c.horses, c.crossbows);
        ASSERT_EQ(home.GetCrossbows(), c.crossbows);
        EXPECT_EQ(bCastleCanAttack(castle), c.can)
            << c.soldiers << " " << c.provisions << " " << c.funds << " " << c.horses << " " << c.crossbows;
    }
}

}  // namespace

namespace {

// The hall as the player sees it.
class CastleHallVisit : public CastleHall {
protected:
    void SetUp() override {
        CastleHall::SetUp();
        GetWorld().CWorldHeader::Record().councilCountdown = 255;
    }
    void Enter() {
        g_Navigator.GoToFacility(0);
        g_Navigator.AdvanceKind();
        g_Navigator.RunScene(RUN_NORMAL);
    }
};

TEST_F(CastleHallVisit, AsVassal) {
    Tour("hall_vassal", {9});
    Enter();
    EXPECT_GT(toursAsked, 0);
}

TEST_F(CastleHallVisit, AsVisitorWithDiplomacy) {
    // The head of another force visits force 0's head.
    int other = PERSON_NONE;
    for (int f = 1; f < 70 && other == PERSON_NONE; ++f)
        if (GetFactionById(f).IsActive()) other = GetFactionById(f).GetHeadId();
    ASSERT_NE(other, PERSON_NONE);
    g_Shell.SetProtagonistId(other);
    Hero().ClearJob();
    K().SetIntimacy(60);
    Tour("hall_visitor", {8});
    Enter();
    EXPECT_GT(toursAsked, 1);
}

TEST_F(CastleHallVisit, AnOpinionWithThePolicyWindow) {
    GetProtagonistTable().SetInstructedFaction(0);
    GetFactionById(0).SetStrategy(2);
    GetFactionById(0).SetStrategyTarget(100);
    Tour("hall_opinion", {10, 0});
    Enter();
    EXPECT_GT(toursAsked, 1);
}

TEST_F(CastleHallVisit, TheRebellionNotice) {
    auto hall = Hall();
    {
        CUpdateScope batch;
        hall->SetControlsShown(1);
    }
    SetInteractionTalk(nullptr);
    g_SystemFile.SetExtraFlag(38, 0);
    ShootBefore("rebellion_notice_talk_1");
    Tour("rebellion_notice", {});
    ShowRebellionNotice(head);
    // The notice marks its extra flag and tells who rose where.
    EXPECT_EQ(g_SystemFile.bGetExtraFlag(38), 1);
    EXPECT_TRUE(Said(3342));
    // While it is told the notice's picture stands over the hall: above the
    // talk window the capture shows the picture's own pixels.
    CSurface notice;
    ASSERT_TRUE(LoadArchiveImage(&notice, 0x18027, 0));
    const CRect bounds = notice.GetBounds();
    const int left = static_cast<int>((800 - bounds.w) / 2), top = static_cast<int>((600 - bounds.h) * 9 / 20);
    const e2e::Picture shot = Captured("rebellion_notice_talk_1");
    ASSERT_EQ(shot.width, 800);
    const int rows = std::min(static_cast<int>(bounds.h), 400 - top);
    ASSERT_GT(rows, 100);
    int sampled = 0, same = 0;
    for (int y = 0; y < rows; y += 2)
        for (int x = 0; x < static_cast<int>(bounds.w); x += 2) {
            const uint16_t c = notice.GetPixel16(CPoint{x, y});
            const int r = (c >> 10) & 31, g = (c >> 5) & 31, b = c & 31;
            const uint32_t rgb =
                static_cast<uint32_t>(((r << 3) | (r >> 2)) << 16 | ((g << 3) | (g >> 2)) << 8 | ((b << 3) | (b >> 2)));
            same += shot.At(left + x, top + y) == rgb;
            ++sampled;
        }
    EXPECT_GT(same, sampled * 95 / 100) << same << " of " << sampled;
    EXPECT_GT(ChangedFromBefore("rebellion_notice_talk_1", {left, top, static_cast<int>(bounds.w), rows}), sampled / 2);
    notice.Free();
}

TEST_F(CastleHallVisit, ATraitorApproach) {
    // A traitor of a merchant house at this castle.
    int traitor = PERSON_NONE;
    for (int id = 1; id < 800 && traitor == PERSON_NONE; ++id)
        if (id != vassal && id != head && GetAnyPersonById(id).bExists()) traitor = id;
    GetAnyPersonById(traitor).SetFaction(70);
    GetAnyPersonById(traitor).SetAbsent(0);
    Hero().SetSkillLevel(7, 3);
    Hero().StartJob(43, head, traitor, 0, 0, 1);
    Hero().SetJobStatus(1);
    ASSERT_TRUE(Hero().HasJob(43));
    auto hall = Hall();
    Tour("traitor_approach", {});
    HuntTraitorAtHome();
    EXPECT_GT(toursAsked, 0);
}

TEST_F(CastleHallVisit, AnEavesdroppingScene) {
    // Two officers of the holder's faction at the castle are needed.
    int a = PERSON_NONE, b = PERSON_NONE;
    ASSERT_EQ(FindEavesdropScene(castle, 4, &b, &a), 1);
    auto hall = Hall();
    CreateOrderBackdrop();
    Tour("eavesdropping", {});
    // Scene 4 is drawn when the draw of seven gives 4.
    for (uint32_t seed = 1;; ++seed) {
        SetRandomSeed(seed);
        if (Rand(7) == 4) {
            SetRandomSeed(seed);
            break;
        }
    }
    EavesdropInCastle(castle);
    DestroyOrderBackdrop();
    EXPECT_GT(said.size(), 2u);
}

}  // namespace
