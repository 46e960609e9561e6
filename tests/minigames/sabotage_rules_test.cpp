// The sabotage game's rules: the layouts, the paddle, the balls' speed, the
// time and the score of an unplayed game.
#include "minigames/sabotage_game.h"

#include "engine/base.h"

#include <gtest/gtest.h>

namespace {

TEST(SabotageRules, LayoutsCountTheirBlocksAndTheScoreStartsFromTheEmptyCells) {
    EXPECT_EQ(SabotageBlockCount(0), 58);
    EXPECT_EQ(100 - SabotageBlockCount(0), 42);
    EXPECT_EQ(SabotageBlockCount(1), 74);
    EXPECT_EQ(SabotageBlockCount(4), 100);
    const uint8_t* level2 = GetSabotageLayout(2);
    EXPECT_EQ(level2[4 * kSabotageColumns + 0], 1);
    EXPECT_EQ(level2[4 * kSabotageColumns + 3], 2);
    EXPECT_EQ(level2[3 * kSabotageColumns + 2], 4);
    struct Case {
        int level, stratagem, layout;
    } const cases[] = {{0, 3, 0}, {5, 0, 4}, {-1, 2, 2}, {-1, 5, 4}, {-1, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(SabotageLayoutLevel(c.level, c.stratagem), c.layout) << c.level;
}

TEST(SabotageRules, ThePaddleReturnsABallByWhereItLandsAndNeverNearlyUpright) {
    struct Case {
        double angle;
        int d, segments;
        double out;
    } const cases[] = {
        {300, 0, 9, 80},      // 81 computed, moved out of 80..100
        {300, -1, 9, 100},    // 99.6 moved out of 80..100
        {300, -36, 9, 120},   // left of the middle: p 120, mirrored 120
        {300, -108, 9, 150},  // the left end: p 180
        {300, 108, 9, 30},    // the right end: p 0, back the way it came
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(SabotagePaddleAngle(c.angle, c.d, c.segments), c.out) << c.angle << " " << c.d;
}

TEST(SabotageRules, SpeedSegmentsAndTime) {
    struct SpeedCase {
        int broken, speed;
    } const speeds[] = {{0, 5}, {1, 10}, {10, 10}, {11, 11}, {20, 11}, {50, 14}, {51, 15}, {61, 15}, {100, 15}};
    for (const SpeedCase& c : speeds) EXPECT_EQ(SabotageSpeed(c.broken, 5), c.speed) << c.broken;
    EXPECT_EQ(SabotagePaddleSegments(200), 9);
    EXPECT_EQ(SabotagePaddleSegments(240), 10);
    EXPECT_EQ(SabotagePaddleSegments(400), 10);
    EXPECT_EQ(SabotagePaddleSegments(0), 4);
    EXPECT_EQ(SabotageSeconds(160, 0), 50 + 20);
    EXPECT_EQ(SabotageSeconds(160, 2), 50 + 40);
}

TEST(SabotageRules, AnUnplayedGameScoresBySkillAndNeverAbove95) {
    SetRandomSeed(9);
    for (int k = 0; k < 50; ++k) {
        const int low = SabotageAutomaticScore(80, 0);
        EXPECT_GE(low, 80 / 8 + 1);
        EXPECT_LE(low, 80 / 4 + 80 / 8 + 1);
        const int high = SabotageAutomaticScore(240, 5);  // 81 before the draws
        EXPECT_GE(high, 81);
        EXPECT_LE(high, 95);
    }
}

}  // namespace
