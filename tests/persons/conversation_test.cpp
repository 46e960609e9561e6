#include "engine/base.h"
#include "persons/conversation.h"
#include "persons/daily_rand.h"
#include "tests/persons/talk_recorder.h"
#include "tests/world/sample_world.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/item_table.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/protagonist.h"
#include "world/traveller_table.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A wanderer talks with the persons he meets.
class Conversation : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        if (HasFatalFailure()) return;
        g_Shell.SetProtagonistId(kMe);
        GetProtagonistTable().SetInstructedFaction(FACTION_NONE);
    }
    static CPerson& P(int id) { return GetAnyPersonById(id); }
    // A day on which the daily draw of 100 falls below the bound.
    static void DayWithDrawBelow(int bound) {
        for (int day = 0; day < 30; ++day) {
            GetWorld().SetDate(GetYearIndex(), GetMonth(), day);
            if (DailyRand(100) < bound) return;
        }
        FAIL() << "no day in the month draws below " << bound;
    }
    static int Province(int person) {
        const int home = P(person).GetHomePlaceId();
        return bIsValidPlaceId(home) ? GetPlaceById(home).GetProvince() : -1;
    }
    static constexpr int kMe = 534;
    CTalkRecorder talk;
};

TEST_F(Conversation, TheFirstTopicInTableOrderWinsAndHoldsAllDay) {
    DayWithDrawBelow(20);
    // Officer 12 knows of a technique and a tactic the protagonist lacks in
    // persons of his province: the technique comes first.
    const int listener = 12;
    int holder = -1;
    for (int id = 0; id < 100 && holder < 0; ++id)
        if (id != listener && id != kMe && !P(id).IsAcquainted() && Province(id) == Province(listener) &&
            P(id).bExists())
            holder = id;
    ASSERT_GE(holder, 0);
    P(holder).SetKnowsTechnique(5, 1);
    P(holder).SetTactic(7, 1);
    P(kMe).SetKnowsTechnique(5, 0);
    P(kMe).SetTactic(7, 0);
    // He holds every title, so no title comes before the technique.
    for (int t = 0; t < 63; ++t) P(kMe).SetHoldsTitle(t, 1);
    TalkAboutTopics(listener);
    ASSERT_EQ(talk.lines.size(), 1u);
    const std::string first = talk.Ids()[0];
    ASSERT_EQ(first, "S4084");
    // The same answer all day, whatever the generator did meanwhile.
    for (uint32_t seed : {3u, 77u}) {
        SetRandomSeed(seed);
        talk.lines.clear();
        TalkAboutTopics(listener);
        EXPECT_EQ(talk.Ids(), (std::vector<std::string>{first})) << seed;
    }
    // Once he knows every technique, the tactic is next.
    for (int t = 0; t < 70; ++t) P(kMe).SetKnowsTechnique(t, 1);
    talk.lines.clear();
    TalkAboutTopics(listener);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S4085"}));
}

TEST_F(Conversation, ATownspersonTalksOnlyOfScenicSites) {
    DayWithDrawBelow(20);
    const int towns = 1047;
    TalkAboutTopics(towns);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S8055"}));
    // With all 58 seen he has nothing to tell.
    for (int s = 0; s < 58; ++s) GetProtagonistTable().SetFlag70(s, 1);
    talk.lines.clear();
    TalkAboutTopics(towns);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S4069"}));
}

TEST_F(Conversation, TheAttackItemFollowsTheFactions) {
    struct Case {
        int myFaction, instructed, person, shown;
    } cases[] = {
        {FACTION_NONE, FACTION_NONE, 12, 1},  // he has none
        {1, FACTION_NONE, 12, 0},             // his own faction
        {0, 1, 12, 0},                        // the house he instructs
        {0, FACTION_NONE, 279, 1},            // the person has none
        {2, FACTION_NONE, 12, 1},             // no ties between the two
        {0, FACTION_NONE, 1047, 0},           // not a person of the world's records
    };
    for (const Case& c : cases) {
        P(kMe).SetFaction(c.myFaction);
        GetProtagonistTable().SetInstructedFaction(c.instructed);
        if (c.myFaction == 2) GetFactionById(2).ChangeRelation(1, RELATION_NONE);
        EXPECT_EQ(bCanAttackPerson(c.person), c.shown) << c.myFaction << " " << c.person;
    }
    // Force 0 and its ally 1 do not fight, nor does a master his vassal's men.
    P(kMe).SetFaction(0);
    GetProtagonistTable().SetInstructedFaction(FACTION_NONE);
    ASSERT_EQ(P(12).GetFactionId(), 1);
    for (int tie : {RELATION_ALLIED, RELATION_MASTER_OF}) {
        GetFactionById(0).ChangeRelation(1, tie);
        ASSERT_EQ(GetFactionById(0).GetRelationStatus(1), tie);
        EXPECT_EQ(bCanAttackPerson(12), 0) << tie;
    }
}

TEST_F(Conversation, TheGreetingsEarlyExits) {
    struct Case {
        int person;
        std::vector<std::string> said;
        int result;
    } cases[] = {
        {279, {"S4058", "S4063", "S4066"}, 0},  // a stranger
        {29, {"S4058"}, 2},                     // attacked before: he attacks
    };
    for (const Case& c : cases) {
        talk.lines.clear();
        EXPECT_EQ(GreetPerson(c.person), c.result) << c.person;
        EXPECT_EQ(talk.Ids(), c.said) << c.person;
    }
    EXPECT_TRUE(P(279).IsAcquainted());
    // An old master he left: 4056 and the end.
    P(13).SetFormerVassalFlag(2);
    P(13).SetFormerRelationFlag(1);
    talk.lines.clear();
    EXPECT_EQ(GreetPerson(13), 1);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S4056"}));
    // A townsperson: intimacy + 6.
    P(1048).MeetProtagonist();
    const int before = P(1048).GetIntimacy();
    talk.lines.clear();
    EXPECT_EQ(GreetPerson(1048), 0);
    EXPECT_EQ(P(1048).GetIntimacy(), before + 6);
}

TEST_F(Conversation, TheTalkMenuRunsUntilLeft) {
    // Talk, then leave.
    DayWithDrawBelow(100);
    talk.answers = {1, -1};
    EXPECT_EQ(RunTalkMenu(1047), 0);
    ASSERT_GE(talk.lines.size(), 3u);
    EXPECT_EQ(talk.Ids().front(), "M4068");
    EXPECT_EQ(talk.Ids().back(), "S4100");
    // The attack refused.
    talk.lines.clear();
    talk.answers = {3, 0, -1};
    EXPECT_EQ(RunTalkMenu(279), 0);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"M4068", "Q4096", "S4099", "M4068", "S4100"}));
}

TEST_F(Conversation, AVisitorIsTalkedToAndLeaves) {
    CVisitorRecord& record = GetTravellerTable().GetVisitorRecord(0);
    record.Set(279, 39);
    ASSERT_TRUE(P(279).IsAbsent());
    talk.answers = {-1};
    TalkWithVisitor(0);
    EXPECT_EQ(talk.Ids().front(), "S4058");
    EXPECT_EQ(talk.Ids().back(), "S4100");
    EXPECT_TRUE(record.IsFree());
    EXPECT_FALSE(P(279).IsAbsent());
    // A free record: nothing.
    talk.lines.clear();
    TalkWithVisitor(0);
    EXPECT_TRUE(talk.lines.empty());
}

// The sought item's owner must be a person of the world: an item with a
// townsperson gives no hint; with an officer it does.
TEST_F(Conversation, TheSoughtItemIsTracedOnlyToPersonsOfTheWorld) {
    DayWithDrawBelow(50);
    int kind = -1;
    for (int k = 0; k < COMMISSION_KIND_COUNT && kind < 0; ++k) {
        const CommissionKindRecord* record = GetCommissionKindRecord(k);
        if (record && (record->target & 15) == 1) kind = k;
    }
    ASSERT_GE(kind, 0);
    int item = ITEM_NONE;
    for (int id = 0; id < 300 && item == ITEM_NONE; ++id)
        if (GetItemById(id).IsUnique()) item = id;
    ASSERT_NE(item, ITEM_NONE);
    CProtagonist& me = GetProtagonistTable();
    me.State().workKind = static_cast<decltype(me.State().workKind)>(kind);
    me.State().workTarget = static_cast<decltype(me.State().workTarget)>(item);
    me.SetWorkStatus(1);
    ASSERT_EQ(GetProtagonistSoughtItem(), item);
    const int listener = 12;
    struct Case {
        int owner, said;
    } cases[] = {{1046, 0}, {13, 1}};
    for (const Case& c : cases) {
        GetItemById(item).SetOwner(c.owner);
        ASSERT_EQ(GetItemById(item).GetOwner(), c.owner);
        talk.lines.clear();
        EXPECT_EQ(TopicItemWhereabouts(listener), c.said) << c.owner;
        EXPECT_EQ(talk.lines.size(), static_cast<size_t>(c.said)) << c.owner;
    }
}

}  // namespace
