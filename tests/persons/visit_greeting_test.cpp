#include "engine/base.h"
#include "melee/fight.h"
#include "persons/music.h"
#include "persons/nursing.h"
#include "persons/visit_greeting.h"
#include "sim/band_commissions.h"
#include "tests/persons/talk_recorder.h"
#include "tests/world/sample_world.h"
#include "world/faction.h"
#include "world/item_table.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/protagonist.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

// A classless wanderer calls on officer 12 of force 1; their temper bases
// are equal, and he carries no medicine.
class VisitGreeting : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        if (HasFatalFailure()) return;
        g_Shell.SetProtagonistId(kMe);
        for (int id : {kMe, kHost}) {
            P(id).SetTemperBase(50);
            P(id).SetTemperValue(50);
        }
        for (int item = 0; item < ITEM_COUNT; ++item) {
            const int kind = GetItemById(item).GetKind();
            if (kind >= 29 && kind <= 31) GetItemById(item).SetCount(0);
        }
        GetProtagonistTable().SetInstructedFaction(FACTION_NONE);
        nTakeFightCount();
    }
    static CPerson& P(int id) { return GetAnyPersonById(id); }
    static constexpr int kMe = 534;
    static constexpr int kHost = 12;
    CTalkRecorder talk;
};

TEST_F(VisitGreeting, APersonTreatedTodayRefusesBeforeHisIllnessIsLookedAt) {
    P(kHost).SetIll(1);
    P(kHost).SetUnderTreatment(1);
    GetItemById(288).SetCount(1);
    EXPECT_EQ(GreetVisitedPerson(kHost, 0), 0);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S13009"}));
    EXPECT_EQ(talk.lines[0].speaker, kHost);
    EXPECT_EQ(talk.lines[0].listener, kMe);
    // Not treated: the illness opens the nursing offer.
    P(kHost).SetUnderTreatment(0);
    talk.lines.clear();
    talk.answers = {0};
    EXPECT_EQ(GreetVisitedPerson(kHost, 0), 0);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S13011", "Q13013", "S13012"}));
    EXPECT_TRUE(P(kHost).IsAcquainted());
}

TEST_F(VisitGreeting, TheReceptionChanceNeverFallsBelowTen) {
    // ((9 - his base class) + mine) x 10 - penalty + intimacy.
    struct Case {
        int host, intimacy, expected;
    } cases[] = {
        {10, 0, 10},   // a lord: (9 - 8 + 0) x 10 - 20 = -10
        {10, 25, 15},  // -10 + 25
        {12, 0, 20},   // base class 5: 40 - 20
        {12, 100, 120},
    };
    ASSERT_EQ(P(kMe).GetBaseClass(), 0);
    for (const Case& c : cases) {
        P(c.host).SetIntimacy(c.intimacy);
        ASSERT_EQ(P(c.host).GetIntimacy(), c.intimacy);
        const int base = P(c.host).GetBaseClass();
        const int raw = (9 - base) * 10 - 20 + c.intimacy;
        EXPECT_EQ(GetReceptionChance(c.host), raw > 10 ? raw : 10) << c.host;
        EXPECT_EQ(GetReceptionChance(c.host), c.expected) << c.host << " base " << base;
    }
}

TEST_F(VisitGreeting, ALordWhoKnowsHimReceivesHimAndABandHeadDrawsLots) {
    for (int host : {10, 600}) {
        P(host).MeetProtagonist();
        P(host).SetIntimacy(0);
        ASSERT_TRUE(P(host).IsClassInTopSet());
    }
    SetRandomSeed(99);
    EXPECT_EQ(bAgreesToMeet(10), 1);
    EXPECT_EQ(GetRandomSeed(), 99u);  // no draw
    int received = 0;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        SetRandomSeed(seed);
        received += bAgreesToMeet(600);
        EXPECT_NE(GetRandomSeed(), seed);
    }
    // The chance of a stranger band head is its floor of 10 %.
    ASSERT_EQ(GetReceptionChance(600), 10);
    EXPECT_GT(received, 0);
    EXPECT_LT(received, 60);
}

TEST_F(VisitGreeting, TalkRaisesIntimacyUntilTwentyFive) {
    struct Case {
        int hostTemper, intimacy, myNotoriety, hisNotoriety, gain;
    } cases[] = {
        {50, 0, 0, 0, 6},     // likeness 0: 50 / 10 + 1
        {0, 0, 0, 0, 1},      // the farthest temper: 0 / 10 + 1
        {30, 24, 0, 0, 4},    // distance 20
        {50, 25, 0, 0, 0},    // 25 and above: nothing
        {50, 0, 60, 70, 19},  // two notorious persons: + 130 / 10
    };
    for (const Case& c : cases) {
        P(kHost).SetTemperValue(c.hostTemper);
        P(kHost).SetIntimacy(c.intimacy);
        P(kMe).SetNotoriety(c.myNotoriety);
        P(kHost).SetNotoriety(c.hisNotoriety);
        RaiseIntimacyByTalk(kHost);
        EXPECT_EQ(P(kHost).GetIntimacy(), c.intimacy + c.gain) << c.hostTemper << " " << c.intimacy;
    }
}

TEST_F(VisitGreeting, ASingleMedicineIsGivenWithoutAList) {
    struct Case {
        int item, gain, position;
    } cases[] = {{288, 2, 0}, {296, 6, 6}, {294, 4, 2}};
    for (const Case& c : cases) {
        GetItemById(c.item).SetCount(1);
        P(kHost).SetIntimacy(0);
        P(kHost).SetUnderTreatment(0);
        talk.lines.clear();
        OfferNursing(kHost, 1);
        EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"Q13013", "S13017", "S13018"})) << c.item;
        EXPECT_EQ(talk.lines[1].number0, static_cast<uint32_t>(c.position));
        EXPECT_EQ(P(kHost).GetIntimacy(), c.gain) << c.item;
        EXPECT_TRUE(P(kHost).TestFlagBit28());
        EXPECT_EQ(GetItemById(c.item).GetCount(), 0);
    }
    // Nothing to give: he can only regret it.
    talk.lines.clear();
    OfferNursing(kHost, 1);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S13012"}));
}

TEST_F(VisitGreeting, ARevengeTargetWhoKnowsHimIsNotFought) {
    CProtagonist& me = GetProtagonistTable();
    me.State().workKind = kRevengeCommission;
    me.State().workTarget = kHost;
    me.SetWorkStatus(1);
    P(kHost).MeetProtagonist();
    P(kMe).SetFame(20);
    EXPECT_EQ(GreetVisitedPerson(kHost, 0), 0);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S13176", "S13209", "N13190"}));
    EXPECT_EQ(talk.lines[0].speaker, kRevengeClient);
    EXPECT_EQ(talk.lines[0].person2, static_cast<uint32_t>(kHost));
    EXPECT_EQ(talk.lines[1].listener, kRevengeClient);
    EXPECT_EQ(nTakeFightCount(), 0);
    EXPECT_EQ(P(kMe).GetFame(), 19);
    EXPECT_EQ(me.GetWorkStatus(), 2);
}

TEST_F(VisitGreeting, AStrangerIsFoughtAndTheWonDuelCounts) {
    CProtagonist& me = GetProtagonistTable();
    me.State().workKind = kRevengeCommission;
    me.State().workTarget = 1047;
    me.SetWorkStatus(1);
    ASSERT_FALSE(P(1047).IsAcquainted());
    ASSERT_FALSE(P(1047).IsClassInUpperSet());
    SetFixedFightOutcome(1);
    P(kMe).SetFame(20);
    talk.answers = {-1};  // the end menu cancelled
    EXPECT_EQ(TryRevengeOnVisit(1047), 1);
    EXPECT_EQ(nTakeFightCount(), 1);
    EXPECT_EQ(GetLastFightEncounter(), 21);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S13176", "S13177", "S13019", "S13178", "S13192", "M0", "N13206",
                                                    "S13207", "S13208"}));
    EXPECT_EQ(P(kMe).GetFame(), 21);
    EXPECT_EQ(P(1047).GetIntimacy(), 5);
    EXPECT_EQ(me.GetWorkStatus(), 2);
}

// These menus carry no question of their own: the instrument menu stands
// under the line just spoken, the others come up on their own. Message 0 is
// a real line (the debt collector's question), so it must never be laid over
// them.
TEST_F(VisitGreeting, TheInstrumentNursingAndRevengeMenusShowNoLineOfTheirOwn) {
    int castle = PLACE_NONE;
    for (int p = 0; p < FIRST_TOWN && castle == PLACE_NONE; ++p)
        if (bIsPersonId(GetPlaceById(p).GetHolderId())) castle = p;
    ASSERT_NE(castle, PLACE_NONE);
    const int lord = GetPlaceById(castle).GetHolderId();
    struct Case {
        const char* what;
        std::function<void()> run;
        std::deque<int> answers;
        std::vector<std::string> ids;
    } cases[] = {
        {"gold for an instrument, refused twice",
         [] { OfferGoldForInstrument(110, kHost); },
         {1, 1},
         {"S7674", "S7675", "M0", "S7676", "M0", "S7677"}},
        {"a castle for an instrument, refused twice",
         [&] { OfferCastleForInstrument(110, lord, castle); },
         {1, 1},
         {"S7674", "S7679", "S7680", "M0", "S7681", "M0", "S7682"}},
        {"nursing with the medical art, cancelled",
         [] {
             GetProtagonistTable().SetFlag54(7, 1);
             GetItemById(288).SetCount(1);
             OfferNursing(kHost, 0);
         },
         {-1},
         {"M0", "S13012"}},
        {"a won revenge, its end cancelled",
         [] {
             CProtagonist& me = GetProtagonistTable();
             me.State().workKind = kRevengeCommission;
             me.State().workTarget = 1047;
             me.SetWorkStatus(1);
             SetFixedFightOutcome(1);
             TryRevengeOnVisit(1047);
         },
         {-1},
         {"S13176", "S13177", "S13019", "S13178", "S13192", "M0", "N13206", "S13207", "S13208"}},
    };
    for (const Case& c : cases) {
        talk.lines.clear();
        talk.answers = c.answers;
        c.run();
        EXPECT_EQ(talk.Ids(), c.ids) << c.what;
        // A menu asked through a line of the window names its speaker and
        // listener; a bare one has neither.
        for (const TalkLine& l : talk.lines) {
            if (l.what != 'M') continue;
            EXPECT_EQ(l.speaker, -1) << c.what;
            EXPECT_EQ(l.listener, -1) << c.what;
        }
    }
}

}  // namespace

namespace {

// The persons of the sample world whose history with the protagonist sets
// off each greeting at their door.
TEST_F(VisitGreeting, TheSampleWorldHasAPersonForEveryGreeting) {
    struct Case {
        int person, faction;  // the protagonist's faction for the visit
        const char* first;
    } cases[] = {
        {25, FACTION_NONE, "S13000"},   // an old grudge
        {26, FACTION_NONE, "S13009"},   // nursed today
        {28, FACTION_NONE, "S13011"},   // ill: the nursing offer
        {40, FACTION_NONE, "S13158"},   // a notable expects an introduction
        {626, FACTION_NONE, "S13159"},  // a swordsman of a licensed school
        {630, FACTION_NONE, "S13162"},  // the same, once attacked
        {29, FACTION_NONE, "S13222"},   // attacked by a stranger
        {41, FACTION_NONE, "S13105"},   // an acquaintance
        {587, FACTION_NONE, "S9149"},   // a classless acquaintance
        {279, FACTION_NONE, "S13019"},  // a stranger
    };
    for (const Case& c : cases) {
        P(kMe).SetFaction(c.faction);
        talk.lines.clear();
        talk.answers.clear();
        GreetVisitedPerson(c.person, 0);
        ASSERT_FALSE(talk.lines.empty()) << c.person;
        EXPECT_EQ(talk.Ids().front(), c.first) << c.person;
    }
    // A colleague he once attacked, and one who left him and was attacked
    // after the break, meet him in his own house.
    P(kMe).SetFaction(0);
    P(7).MeetProtagonist();
    P(7).SetAttackExperience(1);
    P(8).SetAttackExperience(1);
    P(8).SetFormerVassalFlag(2);
    P(8).SetFormerRelationFlag(1);
    for (const auto& [person, first] : {std::pair{7, "S13002"}, std::pair{8, "S13221"}}) {
        talk.lines.clear();
        GreetVisitedPerson(person, 0);
        ASSERT_FALSE(talk.lines.empty()) << person;
        EXPECT_EQ(talk.Ids().front(), first) << person;
    }
    EXPECT_TRUE(P(28).bIsIll());
    EXPECT_TRUE(bIsOfficerId(28));
}

}  // namespace

namespace {

// A job aimed at a faction: its head receives him at once; anyone else of
// that faction is judged as if there were no job.
TEST_F(VisitGreeting, AFactionTargetOfHisJobStillJudgesItsOtherMembers) {
    int type = -1;
    for (int t = 0; t < 142 && type < 0; ++t)
        if (GetJobTypeTargetKind(GetJobTypeRecord(t)) == 3) type = t;
    ASSERT_GE(type, 0);
    // A job needs a class: he serves force 0 as a captain.
    CPerson& me = P(kMe);
    me.SetFaction(0);
    me.SetClass(1, 1, 1);
    me.StartJob(type, PERSON_NONE, P(kHost).GetFactionId(), 0, FACTION_NONE, 1);
    me.SetJobStatus(1);
    ASSERT_TRUE(IsProtagonistJobTarget(3, P(kHost).GetFactionId()));
    ASSERT_FALSE(P(kHost).IsClassInTopSet());
    // A stranger of that faction is refused where the chance says so, and
    // received where it does, as if there were no job.
    P(kHost).SetIntimacy(0);
    const int chance = GetReceptionChance(kHost);
    ASSERT_LT(chance, 100);
    uint32_t refusing = 0;
    for (uint32_t seed = 1; seed < 500 && refusing == 0; ++seed) {
        SetRandomSeed(seed);
        if (static_cast<int>(Rand(100)) >= chance) refusing = seed;
    }
    ASSERT_NE(refusing, 0u);
    SetRandomSeed(refusing);
    EXPECT_EQ(bAgreesToMeet(kHost), 0) << refusing;
    P(kHost).SetIntimacy(100);
    ASSERT_GE(GetReceptionChance(kHost), 100);
    for (uint32_t seed : {1u, refusing}) {
        SetRandomSeed(seed);
        EXPECT_EQ(bAgreesToMeet(kHost), 1) << seed;
    }
    const int head = GetFactionById(P(kHost).GetFactionId()).GetHeadId();
    P(head).SetIntimacy(0);
    EXPECT_EQ(bAgreesToMeet(head), 1);
}

}  // namespace
