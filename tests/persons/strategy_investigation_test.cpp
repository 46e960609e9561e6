/*
 * Tests the order to find out a faction's strategy, carried out in the castle where the faction
 * has its home. The fixture starts job 60 against faction 0 with status 1, and a report moves it
 * to status 3. Two tests run InvestigateStrategy as a whole, the others call the guards, the lord,
 * the eavesdropping scenes or the report directly. Chance is steered by seeds, some of them
 * searched for a wanted first draw, so these tests depend on the order in which the called
 * functions draw.
 */
#include "engine/base.h"
#include "melee/fight.h"
#include "persons/strategy_investigation.h"
#include "shell/game_shell.h"
#include "tests/persons/talk_recorder.h"
#include "tests/melee/fixed_fights.h"
#include "tests/world/sample_world.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Investigation : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        if (HasFatalFailure()) return;
        PlayProtagonistWhoWinsEveryFight(kMe);
        Me().SetClassBits(2);
        castle = F().GetHomePlaceId();
        ASSERT_TRUE(bIsValidPlaceId(castle));
        holder = GetPlaceById(castle).GetHolderId();
        ASSERT_TRUE(bIsPersonId(holder));
        // The job has to be running before a test begins, as the report is booked on it. Status 1
        // is the value the tests compare with to see whether that happened.
        Me().StartJob(60, 1, kFaction, 0, 0, 1);
        Me().SetJobStatus(1);
        ASSERT_TRUE(Me().HasJob(60));
    }
    void TearDown() override {
        // One test sets the outcome to a lost fight, so the setting is put back here for the tests
        // that follow.
        SetFixedFightOutcome(1);
        SampleWorldTest::TearDown();
    }
    static CPerson& Me() { return GetProtagonist(); }
    static CFaction& F() { return GetFactionById(kFaction); }
    // Counts 30 days to every month, so differences stay right across a month's end: in year index
    // 0, day 30 of month 2 gives 90 and day 1 of month 3 gives 91.
    static int DayCount() { return (GetYearIndex() * 12 + GetMonth()) * 30 + GetDay(); }
    // A seed whose first draw of NextRandom() % 100 is v.
    static uint32_t SeedForPercent(uint32_t v) {
        for (uint32_t seed = 1;; ++seed) {
            SetRandomSeed(seed);
            if (NextRandom() % 100 == v) return seed;
        }
    }
    static constexpr int kMe = 534;
    static constexpr int kFaction = 0;
    int castle = PLACE_NONE;
    int holder = PERSON_NONE;
    CTalkRecorder talk;
};

TEST_F(Investigation, TheStretchesAreFiveDaysEachAndTheReportEndsTheOrder) {
    const std::vector<uint8_t> saved = worldtest::SaveWorld();
    bool sawShortest = false;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        // Each seed starts from the same saved world, with the job open and the date unchanged.
        // The request is kept in the shell and the transcript in the recorder, so both are cleared
        // separately.
        ASSERT_EQ(worldtest::LoadWorld(saved), 1);
        g_Shell.ClearRequest();
        talk.lines.clear();
        SetRandomSeed(seed);
        const int day = DayCount();
        InvestigateStrategy(castle);
        if (g_Shell.nGetRequestCode() != 0) continue;  // a lost guard fight cannot happen here: won
        const int passed = DayCount() - day;
        // The order takes one to four stretches, so 5, 10, 15 or 20 days.
        EXPECT_EQ(passed % 5, 0) << seed;
        EXPECT_GE(passed, 5);
        EXPECT_LE(passed, 20);
        EXPECT_EQ(Me().GetJobStatus(), 3);
        EXPECT_EQ(Me().GetJobResult(), 1);
        EXPECT_EQ(talk.Ids().back(), "S9494");
        if (passed == 5 && talk.IndexOf(9495) == -1 && talk.IndexOf(9536) == -1 && talk.IndexOf(9542) == -1)
            sawShortest = true;
    }
    // r = 0 at the first stretch: the report after only five days.
    EXPECT_TRUE(sawShortest);
}

TEST_F(Investigation, TheGuardsLetTheCunningPassInASmallCastle) {
    struct Case {
        int scale, stratagem;
        bool passes;
    } cases[] = {{0, 1, true}, {3, 1, true}, {3, 5, true}, {0, 0, false}, {3, 0, false}};
    for (const Case& c : cases) {
        GetPlaceById(castle).SetScale(c.scale);
        ASSERT_EQ(GetPlaceById(castle).GetScale(), c.scale);
        Me().SetSkillLevel(7, c.stratagem);
        // Several seeds are tried because the outcome must follow from scale and stratagem alone,
        // not from a draw.
        for (uint32_t seed : {1u, 77u, 999u}) {
            SetRandomSeed(seed);
            talk.lines.clear();
            MeetCastleGuards(castle);
            EXPECT_EQ(talk.IndexOf(9506) != -1, c.passes) << c.scale << " " << c.stratagem;
        }
    }
}

TEST_F(Investigation, TheGuardsFightByLuck) {
    // Stratagem 0 closes the way past the guards by cunning, which leaves the draw against his
    // luck to decide.
    GetPlaceById(castle).SetScale(30);
    Me().SetSkillLevel(7, 0);
    // A draw of 65: below 80 (luck 0) but not below 50 (luck 3).
    struct Case {
        int luck;
        bool fights;
    } cases[] = {{0, true}, {3, false}};
    for (const Case& c : cases) {
        Me().SetLuck(c.luck);
        ASSERT_EQ(Me().GetLuck(), c.luck);
        // The search has used up the draw it found, so the seed is set again. The guards' first
        // draw is then 65.
        SetRandomSeed(SeedForPercent(65));
        talk.lines.clear();
        nTakeFightCount();
        MeetCastleGuards(castle);
        EXPECT_EQ(nTakeFightCount(), c.fights ? 1 : 0) << c.luck;
        EXPECT_EQ(talk.IndexOf(c.fights ? 9497 : 9500) != -1, true);
    }
    // A lost fight ends the game.
    Me().SetLuck(0);
    SetFixedFightOutcome(0);
    // A draw of 10 is below the 80 that applies at luck 0, so the fight takes place, and with
    // outcome 0 it is lost.
    SetRandomSeed(SeedForPercent(10));
    MeetCastleGuards(castle);
    EXPECT_NE(g_Shell.nGetRequestCode(), 0u);
}

TEST_F(Investigation, AHolderOfMightSeventyNeverSensesTheSpy) {
    // Bonuses and illness are removed so that the ability comes out as exactly the base value set
    // below, which the assertion confirms.
    worldtest::StripAbilityBonuses(holder);
    GetAnyPersonById(holder).SetIll(0);
    GetAnyPersonById(holder).SetBaseAbility(1, 70);
    ASSERT_EQ(GetAnyPersonById(holder).nGetAbility(1), 70);
    for (uint32_t seed : {3u, 4u, 5u}) {
        SetRandomSeed(seed);
        talk.lines.clear();
        LordSensesSpy(castle);
        EXPECT_EQ(talk.IndexOf(9536), -1);
        // The lord still has something to say, so the missing 9536 does not come from a call that
        // did nothing.
        EXPECT_FALSE(talk.lines.empty());
    }
    // Mighty: the riddle, and a failure costs health but never the last point.
    GetAnyPersonById(holder).SetBaseAbility(1, 100);
    Me().SetSkillLevel(7, 0);
    // Two points leave just one to lose, so the result shows that the loss stops at 1.
    SetProtagonistHealth(2);
    // The answer -1 fails the riddle. An empty queue would answer 1 instead.
    talk.answers = {-1};
    LordSensesSpy(castle);
    EXPECT_NE(talk.IndexOf(9536), -1);
    EXPECT_NE(talk.IndexOf(9540), -1);
    EXPECT_EQ(Me().nGetHealth(), 1);
}

// The head's castle of the sample offers the scenes that need the court's
// people: his wife (0), a region his house rules (2) and two officers at
// hand (4).
TEST_F(Investigation, TheSampleHeadsCastleHasHisWifeARegionAndTwoOfficers) {
    struct Case {
        int r;
        int a;  // -1: anybody
    } cases[] = {{0, 843}, {2, -1}, {4, -1}};
    for (const Case& c : cases) {
        int a = PERSON_NONE, b = PERSON_NONE;
        // The pointer to b goes before the one to a. Both are int pointers, so swapping them would
        // compile and mix up the two persons.
        EXPECT_EQ(FindEavesdropScene(castle, c.r, &b, &a), 1) << c.r;
        if (c.a >= 0) {
            EXPECT_EQ(a, c.a);
        }
        if (c.r == 4) {
            EXPECT_NE(a, b);
            EXPECT_EQ(GetAnyPersonById(a).GetFactionId(), kFaction);
            EXPECT_EQ(GetAnyPersonById(b).GetFactionId(), kFaction);
        }
    }
    EXPECT_TRUE(GetAnyPersonById(843).bIsWoman());
}

// The guest of scene 1 is one of the ten women 1047..1056, drawn again
// while she is the protagonist's own wife, also before a holder who is no
// officer.
TEST_F(Investigation, TheHoldersGuestIsNeverTheProtagonistsWife) {
    constexpr int kCommoner = 840;
    ASSERT_FALSE(bIsOfficerId(kCommoner));
    ASSERT_FALSE(GetAnyPersonById(kCommoner).bIsWoman());
    GetAnyPersonById(kCommoner).SetGreed(0);
    ASSERT_EQ(GetAnyPersonById(kCommoner).GetTrait16(), 0);
    GetPlaceById(castle).SetHolderId(kCommoner);
    ASSERT_EQ(GetPlaceById(castle).GetHolderId(), kCommoner);
    GetOfficerById(kMe).SetSpouse(1047);
    // A seed whose first draw of ten names the wife.
    uint32_t seed = 1;
    // A draw of 0 stands for 1047, the first of the ten. With the seed set again below, the scene
    // meets the wife first and has to draw anew, which leaves 1048 to 1056.
    for (;; ++seed) {
        SetRandomSeed(seed);
        if (Rand(10) == 0) break;
    }
    SetRandomSeed(seed);
    int a = PERSON_NONE, b = PERSON_NONE;
    ASSERT_EQ(FindEavesdropScene(castle, 1, &b, &a), 1);
    EXPECT_GE(a, 1048);
    EXPECT_LE(a, 1056);
    // This scene names one person only, so b keeps the value it was given here.
    EXPECT_EQ(b, PERSON_NONE);
}

TEST_F(Investigation, AFulfilledStrategyIsReportedAsNone) {
    F().SetStrategy(2);
    F().SetStrategyTarget(castle);  // its own castle: reached
    ReportStrategy();
    // The strategy is dropped before it is told, so the line carries 0 in its number slot and not
    // the 2 set above.
    EXPECT_EQ(F().GetStrategy(), 0);
    const TalkLine* line = talk.Find(9491);
    // Find returns null when the line was never spoken, so this must stop the test before line is
    // used.
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->number0, 0u);
    EXPECT_EQ(Me().GetJobStatus(), 3);
}

TEST_F(Investigation, ARequestDuringAStretchBooksNothing) {
    // The request is already pending when the investigation starts, in the way a lost fight with
    // the guards leaves one behind.
    g_Shell.RequestGameOver(0, kMe, 2);
    ASSERT_NE(g_Shell.nGetRequestCode(), 0u);
    InvestigateStrategy(castle);
    EXPECT_EQ(Me().GetJobStatus(), 1);
    EXPECT_EQ(talk.IndexOf(9489), -1);
    EXPECT_EQ(talk.IndexOf(9494), -1);
}

}  // namespace
