// The timed riding game's rules.
#include "minigames/timed_goal_rules.h"

#include "engine/base.h"
#include "minigames/skill_games.h"
#include "shell/game_shell.h"
#include "tests/ui/sample_screen_fixture.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/protagonist.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The rows fit a base of 5 failures, 480 ticks and 4 arrows, growing by one failure per 40 points
// of ability and by 112 ticks and one arrow per level. Level 5 would give 15, 1040 and 9, but is
// held at 11, 960 and 8. Mode 1 gets its own fixed setting even at level 0.
TEST(RidingRules, TheLevelSetsTheTimeAndArrowsAndTheAbilitiesTheFailures) {
    struct Case {
        int mode, level, sum;
        RidingSetting expect;
    } const cases[] = {
        {10, 0, 0, {5, 480, 4}},    {10, 1, 80, {7, 592, 5}},   {6, 2, 160, {9, 704, 6}}, {10, 3, 200, {10, 816, 7}},
        {10, 4, 240, {11, 928, 8}}, {10, 5, 400, {11, 960, 8}}, {1, 0, 0, {8, 960, 8}},
    };
    for (const Case& c : cases) {
        const RidingSetting s = GetRidingSetting(c.mode, c.level, c.sum);
        EXPECT_EQ(s.allowedFailures, c.expect.allowedFailures) << c.mode << " " << c.level;
        EXPECT_EQ(s.timeLimit, c.expect.timeLimit) << c.mode << " " << c.level;
        EXPECT_EQ(s.arrows, c.expect.arrows) << c.mode << " " << c.level;
    }
}

// The score is the share of failures left, cut down: 2 of 7 leaves 500 / 7 = 71. Using up the
// allowance gives 1 and not 0.
TEST(RidingRules, FailingAsOftenAsAllowedScoresOneAndEachFailureTakesItsShare) {
    struct Case {
        int failures, allowed, score;
    } const cases[] = {{5, 5, 1}, {8, 8, 1}, {0, 5, 100}, {1, 5, 80}, {4, 5, 20}, {2, 7, 71}};
    for (const Case& c : cases)
        EXPECT_EQ(RidingScore(c.failures, c.allowed), c.score) << c.failures << "/" << c.allowed;
}

TEST(RidingRules, ReachingAnEdgeIsNoCrashPassingItIsUnlessRecovering) {
    struct Case {
        int x, speed, recovery, crash, after;
    } const cases[] = {
        {170, -2, 0, 0, 168}, {168, -2, 0, 1, 168},   {566, 2, 0, 0, 568},
        {568, 4, 0, 1, 568},  {168, -16, 12, 0, 168}, {300, 16, 0, 0, 316},
    };
    for (const Case& c : cases) {
        // StepRider moves x in place and returns whether he crashed. From 168 a step of -2 would
        // give 166, so x stays at 168 and it is a crash; with recovery left, the same edge only
        // stops him.
        int x = c.x;
        EXPECT_EQ(StepRider(x, c.speed, c.recovery), c.crash) << c.x << " " << c.speed;
        EXPECT_EQ(x, c.after) << c.x << " " << c.speed;
    }
    EXPECT_EQ(RiderOpacity(kRecoveryTicks), 192);
    EXPECT_EQ(RiderOpacity(0), 255);
}

TEST(RidingRules, AHeldButtonReachesSixteenAfterEightChanges) {
    int speed = 0;
    for (int k = 0; k < 8; ++k) speed = SteerRider(speed, 257);
    EXPECT_EQ(speed, 16);
    EXPECT_EQ(SteerRider(speed, 257), 16);
    speed = 0;
    for (int k = 0; k < 8; ++k) speed = SteerRider(speed, 256);
    EXPECT_EQ(speed, -16);
    EXPECT_EQ(SteerRider(speed, 512), -16);
}

TEST(RidingRules, AnArrowHitsWithItsCentreInsideTheRiderButNotWhileHeRecovers) {
    const int arrows[3][2] = {{100, 100}, {368 + 20, 392 + 40}, {368, 392}};
    // The answer is the arrow's index, or -1 for no hit; arrow 0 is far off at (100, 100).
    EXPECT_EQ(FindArrowHit(arrows, 3, 368, 0), 1);
    EXPECT_EQ(FindArrowHit(arrows, 3, 368, 5), -1);
    const int edge[1][2] = {{368 - 8, 400}};  // centre on the rider's left border
    EXPECT_EQ(FindArrowHit(edge, 1, 368, 0), -1);
}

class RidingEntry : public SampleScreenTest {
protected:
    void TearDown() override {
        // The test clears this flag in the global shell, so it is set again before the next test.
        g_Shell.SetMiniGamePlayed(13, 1);
        SampleScreenTest::TearDown();
    }
};

TEST_F(RidingEntry, ASkippedOrdinaryCallIsResolvedFromMightAndLeadership) {
    g_Shell.SetMiniGamePlayed(13, 0);
    const CPerson& me = GetAnyPersonById(GetProtagonistId());
    const int s = (me.nGetAbility(1) + me.nGetAbility(0)) / 4;
    Script(Click(600, 400, 300) + Click(1200, 400, 300));
    SetRandomSeed(4);
    const int score = PlayTimedGoalGame(1062, 10, 1101);
    EXPECT_GE(score, s);
    // The s + 1 keeps the range from being empty if s reaches 90 or more.
    EXPECT_LT(score, std::max(90, s + 1));
}

}  // namespace
