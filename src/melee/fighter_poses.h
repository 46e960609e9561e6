// The constant tables of the fighter and effect sprites: the direction of a
// facing, the drawing order of rings, fighters and effects, the frame
// sequences of the eleven poses, the strike frames and the strike sounds.
#pragma once

#include "engine/geometry.h"

enum FighterPose {
    POSE_READY = 0,
    POSE_WALK = 1,
    POSE_STRIKE = 2,
    POSE_HEAVY_STRIKE = 3,
    POSE_GUARD = 4,
    POSE_HURT = 5,
    POSE_SPECIAL = 6,
    POSE_DOWN = 7,
    POSE_VICTORY = 8,
    POSE_CAST = 9,
    POSE_CALL = 10,
    POSE_COUNT = 11,
};

constexpr unsigned FIGHTER_FIGURE_IMAGE_BASE = 0x4001000;
constexpr unsigned FIGHTER_RING_IMAGE_BASE = 0x4000013;

// One of eight directions for a facing in degrees.
int FighterDirectionOfFacing(int facing);
// One of sixteen directions for the directional effects.
int EffectDirectionOfAngle(int angle);
// The image of a figure's pose and direction.
unsigned FighterFigureImage(int figure, int pose, int direction);

// The point of a 160 x 160 cell that stands on the fighter's position, by
// pose, weapon kind 0..5 (others take kind 0's), the person's base bit 6 and
// direction. Most sheets stand at (79, 111); a sword's strike and a great
// sword's heavy strike reach out of the centre and stand off it.
CPoint FighterAnchor(int pose, int weaponKind, int bit6, int direction);

// ((y + 256) rounded down to a multiple of 4) plus 0 ring, 2 fighter,
// 3 effect.
int RingZOrder(int y);
int FighterZOrder(int y);
int EffectZOrder(int y);

// The frames of a pose for weapon kind 0..5 (others take kind 0's) and the
// sheet cell shown at a step.
int PoseFrameCount(int pose, int weaponKind);
int PoseSheetCell(int pose, int weaponKind, int step);
// Whether an attacking sprite at the step has passed its strike frame;
// other poses and kinds outside 0..5 have always passed.
int HasPassedStrikeFrame(int pose, int weaponKind, int step, int secondTest);
// The sound a tick that began at the step plays (-1 none); sound1 and sound2
// replace the defaults unless -1. The bolt flag tells that the slot's effect
// is shown with it.
int StrikeSoundAt(int pose, int weaponKind, int step, int doubleSpeed, int sound1, int sound2, int* bolt);
