/*
 * Checks what an assault or a party fight leads to: the encounter kind, the lines spoken, and the
 * changes to gold, fame, intimacy, health and orders. No real fight is needed. Some tests run
 * AssaultAction against fixed fight results, while others fill in a finished CFightParty and hand
 * it to HandleFightOutcome, OnFightWon or OnFightLost. The talk recorder keeps the lines with
 * their ids and speakers and supplies the menu answers. Because it gathers lines across calls, a
 * test with several rounds clears them before each new one.
 */
#include "engine/base.h"
#include "melee/fight.h"
#include "melee/fight_party.h"
#include "persons/assault.h"
#include "platform/headless/headless.h"
#include "shell/game_shell.h"
#include "ui/game_sound.h"
#include "tests/persons/talk_recorder.h"
#include "tests/melee/fixed_fights.h"
#include "tests/world/sample_world.h"
#include "world/calendar.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Assault : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so without this
        // check the lines below would run on a world that was not built.
        if (HasFatalFailure()) return;
        PlayProtagonistWhoWinsEveryFight(kMe);
        SetFixedPartyFightResult(-1);
    }
    void TearDown() override {
        // The fixed results are kept outside the fixture and would carry over into later tests if
        // not set here.
        SetFixedFightOutcome(1);
        SetFixedPartyFightResult(-1);
        SampleWorldTest::TearDown();
    }
    // A party that fought the person with the result code.
    static CFightParty Fought(int person, int kind, int code) {
        // Fills in a party as if its fight were over, with the person as first member. The code is
        // 0 for a fight won and 1 for one lost; 2 is another ending, whose effect depends on the
        // kind.
        CFightParty party;
        party.SetMembers(person, 1101, 1101, 1101, 1101);
        party.nEncounter = static_cast<uint8_t>(kind);
        party.nResult = static_cast<uint16_t>(code);
        party.healthAfter[0] = 80;
        return party;
    }
    static CPerson& P(int id) { return GetAnyPersonById(id); }
    static constexpr int kMe = 534;
    CTalkRecorder talk;
};

TEST_F(Assault, TheEncounterKindFollowsTheFacility) {
    const int classless = 279;
    ASSERT_TRUE(P(classless).HasNoClass());
    ASSERT_FALSE(P(12).HasNoClass());
    struct Case {
        // In facility 7 the kind also depends on the person: 6 for someone without a class, 47 for
        // someone with one. Facilities 0, 8 and 22 share kind 39.
        int facility, person, kind;
    } cases[] = {{7, classless, 6}, {7, 12, 47}, {1, 12, 40},        {25, 12, 45},
                 {30, 12, 46},      {0, 12, 39}, {8, classless, 39}, {22, 12, 39}};
    for (const Case& c : cases) EXPECT_EQ(GetAssaultEncounterKind(c.facility, c.person), c.kind) << c.facility;
    // The assault in a townsperson's house runs the fight of kind 6.
    g_Shell.SetDestinationCode(7);
    EXPECT_EQ(AssaultAction(classless), 1);
    // Reading the count also clears it, which is why the round without a fight can expect 0
    // further down.
    EXPECT_EQ(nTakeFightCount(), 1);
    EXPECT_EQ(GetLastFightEncounter(), 6);
    EXPECT_EQ(GetLastFightParameter(), classless);
    const std::vector<std::string> ids = talk.Ids();
    ASSERT_GE(ids.size(), 5u);
    // Only the first five lines and the last are fixed; what is said between them is left open.
    EXPECT_EQ((std::vector<std::string>(ids.begin(), ids.begin() + 5)),
              (std::vector<std::string>{"T10529", "S10534", "S10535", "S10537", "S10539"}));
    EXPECT_EQ(talk.lines[0].person2, static_cast<uint32_t>(classless));
    EXPECT_EQ(ids.back(), "S10541");
    // Drawing back: no fight.
    talk.lines.clear();
    // With no answer queued the assault went ahead; a 0 draws back at the first question.
    talk.answers = {0};
    EXPECT_EQ(AssaultAction(classless), 0);
    EXPECT_EQ(nTakeFightCount(), 0);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"T10529", "S10530", "S10532", "S10533"}));
}

TEST_F(Assault, TheRoomsLoopingEffectFallsSilentWhileTheyFight) {
    plat::headless::Reset();
    ASSERT_EQ(g_GameSound.Initialize(kFrameWindow), 1);
    // Effect 120 loops on channel 7. During the fight the channel must report -1, and afterwards
    // the same effect must be back on it.
    ASSERT_EQ(g_GameSound.PlaySE(120, 0, 7, 1), 1);
    ASSERT_EQ(g_GameSound.GetChannelSE(7), 120);
    g_Shell.SetDestinationCode(7);
    EXPECT_EQ(AssaultAction(279), 1);
    EXPECT_EQ(nTakeFightCount(), 1);
    EXPECT_EQ(GetAmbientEffectDuringLastFight(), -1);
    EXPECT_EQ(g_GameSound.GetChannelSE(7), 120);
    g_GameSound.Terminate();
    plat::headless::Reset();
}

TEST_F(Assault, OtherEndingsOutsideTheSetKindsGiveOnlyOneLine) {
    // Starts well above the expected 1, so the drop caused by the attack can be seen.
    P(12).SetIntimacy(40);
    CFightParty party = Fought(12, 6, 2);
    HandleFightOutcome(party);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S10543"}));
    EXPECT_EQ(talk.lines[0].speaker, kMe);
    EXPECT_EQ(talk.lines[0].listener, 12);
    // The aftermath still runs: the opponent remembers the attack.
    EXPECT_TRUE(P(12).bHasAttackExperience());
    EXPECT_EQ(P(12).GetIntimacy(), 1);
    // Within kinds 18..20 a result of 2 is a loss with no talk.
    talk.lines.clear();
    CFightParty set = Fought(12, 19, 2);
    HandleFightOutcome(set);
    EXPECT_TRUE(talk.lines.empty());
}

TEST_F(Assault, ARobberTellsHisLessonOnlyOnce) {
    CProtagonist& me = GetProtagonistTable();
    // With an escort as his work the robbers would say other lines, so the test makes sure he has
    // none.
    ASSERT_FALSE(me.IsDoingWork(10));
    me.SetEncounterCounter(3, 0);
    SetProtagonistGold(500);
    CFightParty party = Fought(1093, 0, 1);
    HandleFightOutcome(party);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S4130", "S4135", "N4136"}));
    EXPECT_EQ(talk.lines[1].listener, 1082);
    EXPECT_EQ(GetProtagonistGold(), 0);
    // Counter 3 remembers that the lesson was told: it goes from 0 to 255, and the second robbery
    // stops after the opening line but still takes all the gold.
    EXPECT_EQ(me.GetEncounterCounter(3), 255);
    talk.lines.clear();
    SetProtagonistGold(300);
    CFightParty again = Fought(1093, 0, 1);
    HandleFightOutcome(again);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S4130"}));
    EXPECT_EQ(GetProtagonistGold(), 0);
}

// Robbed on the road: the merchant he escorts (work kind 10) tells of the
// loss only while the escort is under way (a commission under way too);
// an escort already done is no longer with him, and the loss is his own.
TEST_F(Assault, TheRobbersTellOfTheEscortOnlyWhileItIsUnderWay) {
    struct Case {
        int status;
        std::vector<std::string> said;
        int fameLost;
    } cases[] = {
        {1, {"S4130", "S4131", "S4132", "N4134"}, 5},
        {3, {"S4130", "S4131", "S4132", "N4134"}, 5},
        {2, {"S4130", "S4135", "N4136"}, 0},
        {0, {"S4130", "S4135", "N4136"}, 0},
    };
    CProtagonist& me = GetProtagonistTable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        me.State().workKind = 10;
        me.SetWorkStatus(c.status);
        // IsDoingWork is also true for status 2, an escort already done, so it cannot tell by
        // itself whether the merchant is still with him.
        ASSERT_EQ(me.IsDoingWork(10), c.status != 0);
        // Without this reset the lesson told in the third round would be missing from the fourth.
        me.SetEncounterCounter(3, 0);
        P(kMe).SetFame(20);
        SetProtagonistGold(300);
        talk.lines.clear();
        CFightParty party = Fought(1083, 0, 1);
        HandleFightOutcome(party);
        EXPECT_EQ(talk.Ids(), c.said);
        EXPECT_EQ(P(kMe).GetFame(), 20 - c.fameLost);
        // A robbed escort is closed: status 1 or 3 becomes 2, while 2 and 0 stay as they were.
        EXPECT_EQ(me.GetWorkStatus(), c.status == 0 ? 0 : 2);
        EXPECT_EQ(GetProtagonistGold(), 0);
    }
}

TEST_F(Assault, HandingOverValuablesNeedsTenGold) {
    struct Case {
        int gold;
        uint32_t enabled;
    } cases[] = {{9, 0}, {10, 1}, {0, 0}, {5000, 1}};
    for (const Case& c : cases) {
        SetProtagonistGold(c.gold);
        talk.lines.clear();
        talk.answers = {1};  // begging; person 95 always spares
        EXPECT_EQ(DefeatMenu(95), 1);
        ASSERT_EQ(talk.menuEnabled.size(), 3u);
        // Entry 0 hands over valuables and opens at exactly 10 gold; begging, entry 1, stays open
        // even with none.
        EXPECT_EQ(talk.menuEnabled[0], c.enabled) << c.gold;
        EXPECT_EQ(talk.menuEnabled[1], 1u);
        EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"M10556", "S10561"}));
        EXPECT_EQ(talk.lines[0].speaker, 95);
    }
}

TEST_F(Assault, ThePleaChanceOfAThreeIsThatOfATwo) {
    // The gold values sit on the borders of the bands: trait 0 in table 0 has 50 at 999, 10 at
    // 1000 and 20 at 10,000. In table 1 trait 3 has 50, and the 70 of trait 2 fits that same 50
    // with 20 more for being close.
    struct Case {
        int table, trait, gold, close, chance;
    } cases[] = {
        {0, 0, 999, 0, 50},  {0, 1, 999, 0, 25},  {0, 2, 999, 0, 0},    {0, 3, 999, 0, 0},
        {0, 0, 1000, 0, 10}, {0, 1, 9999, 1, 25}, {0, 0, 10000, 0, 20}, {0, 3, 10000, 1, 20},
        {1, 0, 0, 0, 0},     {1, 1, 0, 0, 25},    {1, 2, 0, 1, 70},     {1, 3, 0, 0, 50},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPleaChance(c.table, c.trait, c.gold, c.close), c.chance)
            << c.table << " " << c.trait << " " << c.gold;
}

TEST_F(Assault, AnOfficerWhoseYearHasNotComeIsAlwaysSpared) {
    int officer = -1;
    // Takes the first living person with a class whose year has not come, leaving out the
    // protagonist. The assertion after the loop stops the test if there is none, before -1 is used
    // as an id.
    for (int id = 1; id < 800 && officer < 0; ++id) {
        CPerson& p = P(id);
        if (p.HasStatusRecord() && !p.bIsDead() && !p.HasNoClass() && p.IsFatedToLive() && id != kMe) officer = id;
    }
    ASSERT_GE(officer, 0);
    // Many seeds are tried because the officer must be spared whatever is drawn. Each win leaves
    // him ill, so that is cleared every round to show it is set anew.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SetRandomSeed(seed);
        talk.lines.clear();
        P(officer).SetIll(0);
        CFightParty party = Fought(officer, 47, 0);
        OnFightWon(party);
        ASSERT_FALSE(talk.lines.empty());
        EXPECT_EQ(talk.lines[0].id, 10544u) << seed;
        EXPECT_TRUE(P(officer).bIsIll());
        EXPECT_FALSE(P(officer).bIsDead());
    }
}

// An order against a person: the man the order concerns (the job's second
// target) speaks after the opponent, whatever the outcome.
TEST_F(Assault, AnOrderFightLetsTheSecondTargetSpeak) {
    const int opponent = 12, concerned = 13;
    struct Case {
        // The loss has to stay last: the checks after the loop read the state it leaves, with the
        // order failed and fame down from 20 to 17.
        int code;
        std::vector<std::string> said;
    } cases[] = {{0, {"S4192", "S4193"}}, {1, {"S4194", "S4195"}}};
    // A job needs a class: he serves force 0 as a captain.
    P(kMe).SetFaction(0);
    P(kMe).SetClass(1, 1, 1);
    for (const Case& c : cases) {
        // Assigned again in each round, because the outcome of the fight closes the order.
        P(kMe).AssignJob(1, PERSON_NONE, 30, 0, opponent, concerned, FACTION_NONE, 1);
        P(kMe).SetJobStatus(1);
        ASSERT_EQ(P(kMe).GetJobSecondTarget(), concerned);
        P(kMe).SetFame(20);
        talk.lines.clear();
        CFightParty party = Fought(opponent, 28, c.code);
        if (c.code == 0) OnFightWon(party);
        else OnFightLost(party);
        EXPECT_EQ(talk.Ids(), c.said) << c.code;
        ASSERT_EQ(talk.lines.size(), 2u);
        EXPECT_EQ(talk.lines[0].speaker, opponent);
        EXPECT_EQ(talk.lines[1].speaker, concerned) << c.code;
    }
    // The lost order has failed.
    EXPECT_EQ(P(kMe).GetJobStatus(), 3);
    EXPECT_EQ(P(kMe).GetFame(), 17);
    EXPECT_EQ(GetProtagonistTable().GetJobPerson(), PERSON_NONE);
}

}  // namespace
