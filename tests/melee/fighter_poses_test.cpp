/*
 * Checks the pure arithmetic behind drawing a fighter: angle to direction, y to stacking order,
 * and pose and step to sheet cell, strike moment and sound. The tests share no state and need no
 * fixture, so they can run in any order. Most cases sit on both sides of a boundary, where a
 * rounding change shows first.
 */
#include "melee/fighter_poses.h"

#include <gtest/gtest.h>

namespace {

TEST(FighterPoses, FacingsGiveEightDirections) {
    struct Case {
        int facing, direction;
    };
    const Case cases[] = {{338, 0}, {359, 0}, {0, 0}, {22, 0}, {23, 1}, {67, 1}, {68, 2}, {180, 4}, {337, 7}};
    for (const Case& c : cases) EXPECT_EQ(FighterDirectionOfFacing(c.facing), c.direction) << c.facing;
}

TEST(FighterPoses, DirectionalEffectsHaveSixteenDirections) {
    struct Case {
        int angle, direction;
    };
    // Direction 0 wraps past 359: 350 and 11 both belong to it, while 349 is still 15 and 12
    // already 1.
    const Case cases[] = {{350, 0}, {359, 0}, {11, 0}, {12, 1}, {349, 15}, {180, 8}};
    for (const Case& c : cases) EXPECT_EQ(EffectDirectionOfAngle(c.angle), c.direction) << c.angle;
}

TEST(FighterPoses, RingsFightersAndEffectsStackByY) {
    for (int y : {0, 1, 3, 4, 301, 599}) {
        SCOPED_TRACE(y);
        // Four neighbouring y share one band: 301 gives 557 / 4 = 139, so ring 556, fighter 558,
        // effect 559, all below the next band's ring at 560.
        const int base = ((y + 256) / 4) * 4;
        EXPECT_EQ(RingZOrder(y), base);
        EXPECT_EQ(FighterZOrder(y), base + 2);
        EXPECT_EQ(EffectZOrder(y), base + 3);
    }
    EXPECT_EQ(FighterFigureImage(2, 6, 3), 0x4001000u + 176u + 51u);
}

TEST(FighterPoses, SequencesAndStrikeFrames) {
    EXPECT_EQ(PoseFrameCount(POSE_SPECIAL, 5), 20);
    EXPECT_EQ(PoseSheetCell(POSE_CALL, 5, 9), 0);
    EXPECT_EQ(PoseSheetCell(POSE_STRIKE, 2, 7), 4);
    // A sprite without a weapon row takes the sword's.
    EXPECT_EQ(PoseFrameCount(POSE_STRIKE, 7), 11);
    EXPECT_EQ(HasPassedStrikeFrame(POSE_STRIKE, 0, 5, 0), 0);
    EXPECT_EQ(HasPassedStrikeFrame(POSE_STRIKE, 0, 6, 0), 1);
    EXPECT_EQ(HasPassedStrikeFrame(POSE_SPECIAL, 2, 5, 0), 1);
    EXPECT_EQ(HasPassedStrikeFrame(POSE_SPECIAL, 2, 5, 1), 0);
    EXPECT_EQ(HasPassedStrikeFrame(POSE_WALK, 0, 0, 0), 1);
    // The sword's row is not borrowed here: weapon 7 has passed at step 0, the sword only at step
    // 6.
    EXPECT_EQ(HasPassedStrikeFrame(POSE_STRIKE, 7, 0, 0), 1);
}

TEST(FighterPoses, StrikeSoundsAtStepNOrMAtDoubleSpeed) {
    struct Case {
        int pose, weapon, step, fast, sound1, sound2, sound, bolt;
    };
    const Case cases[] = {
        {2, 0, 3, 0, -1, -1, 85, 0}, {2, 0, 4, 0, -1, -1, -1, 0}, {2, 0, 4, 1, -1, -1, 85, 0},
        {2, 0, 3, 1, -1, -1, -1, 0}, {2, 4, 5, 0, -1, -1, 96, 1}, {6, 0, 9, 0, 70, 71, 71, 0},
        {6, 0, 4, 0, 70, 71, 70, 0}, {8, 3, 6, 1, -1, -1, 86, 0}, {5, 0, 0, 0, -1, -1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pose << "/" << c.weapon << "/" << c.step << "/" << c.fast);
        // Starts at -1 so that a call leaving it unwritten fails, since silent steps must store 0
        // too.
        int bolt = -1;
        EXPECT_EQ(StrikeSoundAt(c.pose, c.weapon, c.step, c.fast, c.sound1, c.sound2, &bolt), c.sound);
        EXPECT_EQ(bolt, c.bolt);
    }
}

}  // namespace
