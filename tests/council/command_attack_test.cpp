/*
 * Runs GiveAttackInstructions against scripted answers and checks what it leaves behind. A test
 * first shapes the officers' classes, relations and running jobs, then fills a CTalkRecorder with
 * answers in the order the dialogs will ask for them, and only then gives the command. Two things
 * are compared afterwards: the recorded sequence of messages, lists and menu entries, and the job,
 * target or merit of the commander. The fixture leaves one recipient, so a test wanting none or
 * several changes a class itself.
 */
#include "council/command/command_room.h"
#include "tests/council/command_room_fixture.h"
#include "world/faction.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/route_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The lord of force 0 with exactly one commander to instruct: one of his
// subordinates made a governor, every other of his upper officers lowered
// and no serving faction.
class AttackTest : public commandtest::CommandRoomTest {
protected:
    void SetUp() override {
        CommandRoomTest::SetUp();
        // A head whose force has status 3 with force 0 also takes orders, so a leftover relation
        // would add recipients.
        for (int f = 0; f < FACTION_COUNT; ++f) GetFactionById(0).SetRelationStatus(f, 0);
        uint32_t ids[PERSON_COUNT];
        const int n = QuerySubordinates(lord, ids, 0, nullptr, PLACE_NONE, 7);
        // One subordinate becomes the commander; the test with several recipients needs another
        // one.
        ASSERT_GE(n, 2);
        for (int i = 0; i < n; ++i) {
            CPerson& p = GetAnyPersonById(static_cast<int>(ids[i]));
            if (IsUpperClass(p.GetClass())) p.SetClass(5, 0, 0);
        }
        commander = static_cast<int>(ids[0]);
        // Must follow the loop, which lowers ids[0] as well if he was of the upper class.
        Commander().SetClass(6, 0, 0);
        Commander().ClearJob();
        Commander().SetHomePlace(castle);
        // Counts over all persons. With a second recipient the command would open with a list and
        // every expected sequence would shift.
        ASSERT_EQ(QueryPersons(nullptr, 0, IsAttackInstructionRecipient, FACTION_NONE, PLACE_NONE), 1);
    }
    CPerson& Commander() { return GetAnyPersonById(commander); }
    int commander = PERSON_NONE;
};

TEST_F(AttackTest, OfficersBelowTheHeadAndHeadsOfServingFactionsTakeOrders) {
    CPerson& c = Commander();
    const struct {
        int cls;
        uint32_t takes;
    } own[] = {{5, 0}, {6, 1}, {7, 1}, {8, 0}};
    for (const auto& k : own) {
        c.SetClass(k.cls, 0, 0);
        EXPECT_EQ(IsAttackInstructionRecipient(c), k.takes) << k.cls;
    }
    // The head of another force: only while his force serves this one.
    int other = 1;
    while (!GetFactionById(other).IsActive() || !bIsPersonId(GetFactionById(other).GetHeadId())) ++other;
    CPerson& head = GetAnyPersonById(GetFactionById(other).GetHeadId());
    // The classes work the other way round for a foreign head: 8 passes once his force serves,
    // while 7, enough for an own officer, fails.
    head.SetClass(8, 0, 0);
    EXPECT_EQ(IsAttackInstructionRecipient(head), 0u);
    GetFactionById(0).SetRelationStatus(other, 3);
    EXPECT_EQ(IsAttackInstructionRecipient(head), 1u);
    head.SetClass(7, 0, 0);
    EXPECT_EQ(IsAttackInstructionRecipient(head), 0u);
}

TEST_F(AttackTest, ASingleRecipientIsTakenWithoutAListAndTheOrderEndsTheCommand) {
    uint32_t reach[PLACE_COUNT];
    const int n = nListReachableCastles(castle, 7, reach, 180);
    ASSERT_GT(n, 0);
    const int target = static_cast<int>(reach[0]);
    CTalkRecorder talk;
    // The menu takes the first answer, the place chooser the second. Entry 0 gives job 28, entry 1
    // job 29.
    talk.answers = {0, target};
    Room()->GiveAttackInstructions();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S15047", "M0", "G0", "S15049"}));
    // The fourth entry, withdrawal, is hidden while no order runs; it appears in the second round
    // because job 28 is then active.
    EXPECT_EQ(talk.menuShown, (std::vector<uint32_t>{1, 1, 1, 0}));
    EXPECT_EQ(Commander().GetJobType(), 28);
    EXPECT_EQ(Commander().GetJobTarget(), target);
    // The country order aims at the chosen place's country.
    CTalkRecorder again;
    again.answers = {1, target};
    Room()->GiveAttackInstructions();
    EXPECT_EQ(again.Ids()[0], "S15046");
    EXPECT_EQ(again.menuShown, (std::vector<uint32_t>{1, 1, 1, 1}));
    EXPECT_EQ(Commander().GetJobType(), 29);
    EXPECT_EQ(Commander().GetJobTarget(), GetPlaceById(target).GetCountryId());
}

TEST_F(AttackTest, AMountainBandNeverSeesTheCountryOrder) {
    const int band = FIRST_MOUNTAIN_BAND_FACTION;
    Hero().SetFaction(band);
    Commander().SetFaction(band);
    Commander().SetStanding(1, lord);
    Commander().SetClass(17, 0, 0);
    ASSERT_EQ(IsAttackInstructionRecipient(Commander()), 1u);
    CTalkRecorder talk;
    talk.answers = {-1};
    Room()->GiveAttackInstructions();
    EXPECT_EQ(talk.menuShown, (std::vector<uint32_t>{1, 0, 1, 0}));
    EXPECT_EQ(talk.Ids().back(), "S15048");
}

TEST_F(AttackTest, FactionOrdersAgainstAlliesOrTheFallenAreClearedOnOpening) {
    int enemy = 1, fallen = 1;
    while (!GetFactionById(enemy).IsActive()) ++enemy;
    while (GetFactionById(fallen).IsActive()) ++fallen;
    // The scan stops at the first inactive faction, which must still be a force and not a merchant
    // house or band.
    ASSERT_LT(fallen, FIRST_MERCHANT_HOUSE_FACTION);
    const struct {
        const char* name;
        int target;
        int relation;
        bool kept;
    } cases[] = {{"enemy", enemy, 0, true},
                 {"ally", enemy, 1, false},
                 {"own", 0, 0, false},
                 {"none", FACTION_NONE, 0, false},
                 {"fallen", fallen, 0, false}};
    for (const auto& c : cases) {
        // Set again for each row, so the ally's status 1 does not carry over; the last three rows
        // fail on their target alone.
        GetFactionById(0).SetRelationStatus(enemy, c.relation);
        Commander().StartJobFromProtagonist(30, c.target, 65535, 0, PERSON_NONE, -1);
        ASSERT_EQ(Commander().GetJobType(), 30) << c.name;
        // Proves the order was running beforehand, so a status of 0 afterwards comes from opening
        // the command, as the answer -1 picks nothing.
        ASSERT_NE(Commander().GetJobStatus(), 0) << c.name;
        CTalkRecorder talk;
        talk.answers = {-1};
        Room()->GiveAttackInstructions();
        EXPECT_EQ(Commander().GetJobStatus() != 0, c.kept) << c.name;
        EXPECT_EQ(talk.Ids().front(), c.kept ? "S15046" : "S15047") << c.name;
    }
}

TEST_F(AttackTest, WithdrawingCreditsMeritOnlyForAResult) {
    for (int result : {0, 40}) {
        Commander().StartJobFromProtagonist(28, 1, 65535, 0, PERSON_NONE, -1);
        Commander().SetJobResult(result);
        // Merit and worth are read before the command, since withdrawing ends the job. Result 40
        // must add exactly worth, result 0 nothing.
        const int merit = Commander().GetOwnMerit();
        const int worth = GetAttackJobMerit(commander);
        CTalkRecorder talk;
        talk.answers = {3};
        Room()->GiveAttackInstructions();
        EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S15046", "M0", "S15050"})) << result;
        EXPECT_EQ(Commander().GetJobStatus(), 0) << result;
        EXPECT_EQ(Commander().GetOwnMerit(), merit + (result ? worth : 0)) << result;
        // A worth of 0 would let the merit check pass without any credit.
        if (result) {
            EXPECT_GT(worth, 0);
        }
    }
}

TEST_F(AttackTest, WithSeveralRecipientsTheListComesFirstAndACancelEnds) {
    uint32_t ids[PERSON_COUNT];
    const int n = QuerySubordinates(lord, ids, 0, nullptr, PLACE_NONE, 7);
    const int second = static_cast<int>(ids[n - 1]);
    GetAnyPersonById(second).SetClass(7, 0, 0);
    CTalkRecorder talk;
    // The list takes its pick from chosen, the menu from answers. Cancelling the menu returns to
    // the list, which finds no second pick and ends the command.
    talk.chosen = {second};
    talk.answers = {-1};
    Room()->GiveAttackInstructions();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S15045", "C0", "S15047", "M0", "S15048", "S15045", "C0"}));
    EXPECT_EQ(talk.lines[1].list.size(), 2u);
    EXPECT_EQ(talk.Find(15047)->person2, static_cast<uint32_t>(second));
}

TEST_F(AttackTest, NobodyToInstructSays15012) {
    Commander().SetClass(5, 0, 0);
    CTalkRecorder talk;
    Room()->GiveAttackInstructions();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S15012"}));
}

}  // namespace
