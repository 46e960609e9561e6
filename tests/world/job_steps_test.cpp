/*
 * Tests the work the protagonist does in person: the gain formulas, DoJobInPerson for ordinary job
 * types and DoCovertJob for the three covert ones. The fixture makes person 1 the protagonist and
 * fixes the mini game score at 100, so a job's outcome follows from the place's state set up just
 * before the call. What the player would see or answer is caught through global hooks and
 * observers, which the tests install before the work and take out afterwards. Loops over small
 * case tables share one world, so each round sets again what the work may have changed.
 */
#include "engine/big5.h"
#include "minigames/mini_games.h"
#include "minigames/sabotage_game.h"
#include "shell/scene_navigator.h"
#include "ui/message_text.h"
#include "sample_world.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist_job_steps.h"
#include "world/world_data.h"
#include "world/world_notices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using worldtest::SampleWorldTest;

// With a score of 100 the base gain is 25. One art makes it 27.5 and both make it 30.25, and the
// fraction is dropped, which gives 27 and 30.
TEST(JobStepGains, FieldsGrowByATenthPerArtAndByTwentyOneHundredthsWithBoth) {
    struct Case {
        int score, art47, art37, expect;
    } cases[] = {{100, 0, 0, 25}, {100, 1, 0, 27}, {100, 0, 1, 27}, {100, 1, 1, 30}, {60, 1, 1, 10}, {0, 1, 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(FieldDevelopmentGain(c.score, c.art47, c.art37), c.expect) << c.score << c.art47 << c.art37;
}

// The last two rows reach the limit of 12 from opposite ends, one with the highest draw and one
// with a draw of 0 but a large value and scale.
TEST(JobStepGains, AdvertisingNeverGainsMoreThanTwelve) {
    struct Case {
        int drawn, m, value, scale, expect;
    } cases[] = {{0, 3000, 0, 0, 0}, {2999, 3000, 3, 0, 3}, {9999, 10000, 30, 0, 12}, {0, 10000, 200, 30, 12}};
    for (const Case& c : cases) EXPECT_EQ(AdvertisingGain(c.drawn, c.m, c.value, c.scale), c.expect) << c.m;
}

class JobStepWork : public SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        g_Shell.SetProtagonistId(1);
        SetFixedMiniGameScore(100);
    }
    void TearDown() override {
        // The fixed score is set through a free function and not through the sample world, so it
        // is put back to 50 for tests that run later in the same program.
        SetFixedMiniGameScore(50);
        SampleWorldTest::TearDown();
    }
};

// A score of 100 gives 25, the gain without either art. Once farming stands at the base yield
// there is no room left, and the job answers -1.
TEST_F(JobStepWork, FieldWorkAddsTheFullGainAndAFullPlaceRefuses) {
    CCastle& c = GetCastleById(0);
    c.SetFarming(0);
    int funds = 0;
    EXPECT_EQ(DoJobInPerson(4, 0, &funds, 0), 25);
    EXPECT_EQ(c.GetFarming(), std::min(25, 60000));
    c.SetFarming(c.GetBaseYield());
    EXPECT_EQ(DoJobInPerson(4, 0, &funds, 0), -1);
}

TEST_F(JobStepWork, MineAndBuildingWorkPlayForTheProtagonistWithTheJobType) {
    struct Case {
        int job;
        int game;
        int extra;
    } cases[] = {{5, 2, -1}, {12, 3, 12}, {13, 3, 13}};
    for (const Case& c : cases) {
        CPlace& p = GetPlaceById(0);
        // Leaves room to build and mine in each round, since a place with nothing left to gain may
        // refuse the job with -1 before a game is played.
        p.SetDefence(p.nGetMinDefence());
        p.SetScale(0);
        GetCastleById(0).SetMining(0);
        int funds = 0;
        ASSERT_GE(DoJobInPerson(c.job, 0, &funds, 0), 0) << c.job;
        const MiniGameCall call = GetLastMiniGameCall();
        EXPECT_EQ(call.game, c.game) << c.job;
        EXPECT_EQ(call.target, 1073) << c.job;
        EXPECT_EQ(call.mode, 0) << c.job;
        EXPECT_EQ(call.player, 1101) << c.job;
        EXPECT_EQ(call.extra, c.extra) << c.job;
    }
}

// The call returns the 20 that was played for, though the defence can fall by just 3 before it
// meets its minimum. The return value is therefore not the loss the place took.
TEST_F(JobStepWork, SabotageKeepsTheDefenceAtItsMinimum) {
    CPlace& p = GetPlaceById(0);
    p.SetDefence(p.nGetMinDefence() + 3);
    int notoriety = GetPerson(1).GetNotoriety();
    EXPECT_EQ(DoCovertJob(0, 0, 0), 20);
    EXPECT_EQ(p.GetDefence(), p.nGetMinDefence());
    EXPECT_EQ(GetPerson(1).GetNotoriety(), std::min(notoriety + 3, 100));
}

TEST_F(JobStepWork, ArsonTakesTheWholeDrawFromASmallGarrison) {
    CPlace& p = GetPlaceById(0);
    // A full score draws 800..899 men (more with the art): all 300 burn,
    // and a garrison of 1200 keeps its floor of 1000.
    p.SetSoldiers(300);
    // No random seed is needed: even the lowest draw of 800 is more than the 300 men here and more
    // than the 200 above the floor in the second case.
    DoCovertJob(2, 0, 0);
    EXPECT_EQ(p.GetSoldiers(), 0);
    p.SetSoldiers(1200);
    DoCovertJob(2, 0, 0);
    EXPECT_EQ(p.GetSoldiers(), 1000);
}

std::vector<uint32_t> g_controlsOnDays;
// Notes the controls flag at each daily step, so the test sees its value while the days pass and
// not just after them.
void RecordControls(const char*) { g_controlsOnDays.push_back(g_Navigator.controlsEnabled); }

TEST_F(JobStepWork, TheDaysOfWorkInPersonPassWithTheControlsDisabled) {
    g_controlsOnDays.clear();
    g_Navigator.EnableSceneControls(1);
    SetDailyStepObserver(RecordControls);
    PassWorkDays(3);
    SetDailyStepObserver(nullptr);
    // Without this an observer that was not called would leave the list empty and the loop below
    // would pass without checking a day.
    ASSERT_FALSE(g_controlsOnDays.empty());
    for (uint32_t enabled : g_controlsOnDays) EXPECT_EQ(enabled, 0u);
    EXPECT_EQ(g_Navigator.controlsEnabled, 1u);
}

TEST_F(JobStepWork, OnlySabotageTeachesStratagem) {
    constexpr int kStratagem = 7;
    struct Case {
        int which;
        bool teaches;
    } cases[] = {{0, true}, {1, false}, {2, false}};
    for (const Case& c : cases) {
        // Sabotage lowers the defence, so it is filled up again before each job.
        GetPlaceById(0).SetDefence(GetPlaceById(0).nGetMaxDefence());
        const int before = GetProtagonistSkillExperience(kStratagem);
        DoCovertJob(c.which, 0, 0);
        EXPECT_EQ(GetProtagonistSkillExperience(kStratagem) > before, c.teaches) << c.which;
    }
}

TEST_F(JobStepWork, TheCovertJobsPlayTheirThemeAsAJobsWorkAgainstTheNoticeSpeaker) {
    struct Case {
        int which;  // 0 sabotage, 1 rumours, 2 arson
        int theme;
    } cases[] = {{0, 0}, {1, 2}, {2, 1}};
    // The theme is not the job's own number: rumours (1) play theme 2 and arson (2) plays theme 1.
    for (const Case& c : cases) {
        GetPlaceById(0).SetDefence(GetPlaceById(0).nGetMaxDefence());
        DoCovertJob(c.which, 0, 0);
        const RumourGameCall call = GetLastRumourGame();
        EXPECT_EQ(call.target, 1073) << c.which;
        EXPECT_EQ(call.mode, 0) << c.which;
        EXPECT_EQ(call.theme, c.theme) << c.which;
    }
}

TEST_F(JobStepWork, AGrownPlaceIsDrawnAnewWithoutControlsOrPersons) {
    CPlace& p = GetPlaceById(0);
    p.SetScale(0);
    ASSERT_LT(p.GetScale(), p.nGetMaxScale());
    // Both values are raised by hand so that the redraw can be seen to clear them.
    g_Navigator.controlsShown = 1;
    g_Navigator.personListValue = 1;
    const uint32_t refreshes = g_Navigator.nGetRefreshCount();
    int funds = 0;
    ASSERT_GT(DoJobInPerson(13, 0, &funds, 0), 0);
    EXPECT_EQ(g_Navigator.nGetRefreshCount(), refreshes + 1);
    EXPECT_EQ(g_Navigator.controlsShown, 0u);
    EXPECT_EQ(g_Navigator.personListValue, 0u);
    // No growth, no redraw.
    SetFixedMiniGameScore(0);
    p.SetScale(0);
    DoJobInPerson(13, 0, &funds, 0);
    EXPECT_EQ(g_Navigator.nGetRefreshCount(), refreshes + 1);
}

std::vector<std::string> g_amountPrompts;
// Answers with the least amount allowed, so the work accepts it and asks once.
int RecordAmountPrompt(int minimum, int, const char* prompt) {
    g_amountPrompts.emplace_back(prompt);
    return minimum;
}

// The amount the work asks for names its range in the prompt (no raw
// "%d" on screen).
TEST_F(JobStepWork, TheAmountOfTheWorkIsAskedWithItsRangeInThePrompt) {
    struct Case {
        int job;
        const char* head;
        const char* dash;
    } cases[] = {{103, "要給多少？\n(", "～"}, {104, "要用多少錢？\n(", "-"}};
    SetProtagonistGold(50000);
    SetJobStepAskNumberHook(RecordAmountPrompt);
    for (const Case& c : cases) {
        CPlace& p = GetPlaceById(0);
        p.SetScale(0);
        p.SetDefence(p.nGetMinDefence());
        g_amountPrompts.clear();
        int funds = 0;
        DoJobInPerson(c.job, 0, &funds, 0);
        ASSERT_EQ(g_amountPrompts.size(), 1u) << c.job;
        const int least = GetJobTypeRecord(c.job).funds;
        // With a least amount of 3000 the range ends at max(5000, 3000), so the prompt reads 3000
        // to 5000. The literals go through Big5 because the game's text is compared in that
        // encoding.
        const std::string expect =
            Big5(c.head) + std::to_string(least) + Big5(c.dash) + std::to_string(std::max(5000, least)) + ")";
        EXPECT_EQ(g_amountPrompts[0], expect) << c.job;
    }
    SetJobStepAskNumberHook(nullptr);
}

int g_scoreSaid = -1;
// Reads the number while the notice is being given, as g_MessageText is shared and later messages
// can overwrite its arguments.
void RecordScoreSaid(int kind, int, int message, int) {
    if (kind == NOTICE_TALK && message == 15422) g_scoreSaid = static_cast<int>(g_MessageText.GetNumberArg(0));
}

// The covert work, a job's or his own, reports the game's score (not the
// value it did) when it is shown.
TEST_F(JobStepWork, TheCovertWorkReportsTheScorePlayed) {
    struct Case {
        int job, which;  // the job type, or -1 with the covert work alone
    } cases[] = {{16, -1}, {17, -1}, {18, -1}, {-1, 0}, {-1, 1}, {-1, 2}};
    SetWorldNoticeObserver(RecordScoreSaid);
    for (const Case& c : cases) {
        CPlace& p = GetPlaceById(0);
        p.SetDefence(p.nGetMaxDefence());
        p.SetSoldiers(5000);
        GetCastleById(0).SetControl(80);
        // Cleared for each case, so a score reported by the previous one cannot pass for this one.
        g_scoreSaid = -1;
        int funds = 0;
        const int value = c.job >= 0 ? DoJobInPerson(c.job, 0, &funds, 1) : DoCovertJob(c.which, 0, 1);
        ASSERT_GT(value, 0) << c.job << c.which;
        // If the value done were also 100, the check below could not tell it from the score.
        ASSERT_NE(value, 100) << c.job << c.which;
        EXPECT_EQ(g_scoreSaid, 100) << c.job << c.which;
    }
    SetWorldNoticeObserver(nullptr);
}

std::vector<int> g_amountAnswers;
int g_amountAsked = 0;
// Plays back the queued answers in order and falls back to 3000 when none is left, counting each
// question.
int AnswerAmounts(int, int, const char*) {
    const int a = g_amountAnswers.empty() ? 3000 : g_amountAnswers.front();
    if (!g_amountAnswers.empty()) g_amountAnswers.erase(g_amountAnswers.begin());
    ++g_amountAsked;
    return a;
}

// A cancelled amount asks whether he gives the work up; a no (all a run
// without a screen can answer) asks the amount again, and the work spends
// what he then enters.
TEST_F(JobStepWork, ACancelledAmountNotGivenUpIsAskedAgain) {
    SetProtagonistGold(100000);
    SetJobStepAskNumberHook(AnswerAmounts);
    for (int job : {103, 104}) {
        CPlace& p = GetPlaceById(0);
        p.SetScale(0);
        p.SetDefence(p.nGetMinDefence());
        // For a least amount of 3000 this is 4000, which differs from both the minimum and the
        // fallback answer. Funds of 4000 can then come just from the second answer.
        const int entered = GetJobTypeRecord(job).funds + 1000;
        ASSERT_LE(entered, 10000) << job;
        g_amountAnswers = {-1, entered};
        g_amountAsked = 0;
        int funds = 0;
        ASSERT_GE(DoJobInPerson(job, 0, &funds, 0), 0) << job;
        EXPECT_EQ(g_amountAsked, 2) << job;
        EXPECT_EQ(funds, entered) << job;
    }
    SetJobStepAskNumberHook(nullptr);
}

}  // namespace
