/*
 * Turns a fighter's pose, weapon kind, step and facing into image numbers, anchors, drawing order,
 * strike tests and sounds. It is all lookup and arithmetic on constant tables, with no state kept
 * between calls. One step value drives the sheet cell, the strike test and the sound cues. Weapon
 * kinds outside 0..5 fall back to kind 0 for frames, cells and anchors, but match no sound cue.
 */
#include "melee/fighter_poses.h"

#include <cstring>

namespace {
// frames must equal the length of cells, because PoseSheetCell checks a step against frames alone
// before it indexes the string.
struct Sequence {
    int frames;
    const char* cells;  // one digit a cell
};

// By pose and weapon kind 0..5.
const Sequence kSequences[POSE_COUNT][6] = {
    {{8, "00112211"}, {8, "00112211"}, {8, "00112211"}, {8, "00112211"}, {8, "00112211"}, {8, "00112211"}},
    {{15, "000111222333444"},
     {15, "000111222333444"},
     {15, "000111222333444"},
     {15, "000111222333444"},
     {15, "000111222333444"},
     {15, "000111222333444"}},
    {{11, "00112233344"},
     {11, "00112233344"},
     {8, "00123344"},
     {9, "001233344"},
     {11, "00111223344"},
     {12, "001122233344"}},
    {{11, "00112344455"},
     {10, "0012334455"},
     {10, "0012334455"},
     {9, "012334455"},
     {13, "0011122334455"},
     {13, "0011223334455"}},
    {{3, "001"}, {3, "001"}, {3, "001"}, {3, "001"}, {3, "001"}, {3, "001"}},
    {{4, "0012"}, {4, "0012"}, {4, "0012"}, {4, "0012"}, {4, "0012"}, {4, "0012"}},
    {{16, "0011234456788899"},
     {16, "0011234455678899"},
     {16, "0011233445678899"},
     {15, "001123455678899"},
     {16, "0012334456778899"},
     {20, "00112234455566778899"}},
    {{4, "0012"}, {4, "0012"}, {4, "0012"}, {4, "0012"}, {4, "0012"}, {4, "0012"}},
    {{8, "01233456"},
     {9, "001234556"},
     {10, "0011234556"},
     {12, "001123344556"},
     {12, "001122333456"},
     {10, "0011223456"}},
    {{5, "00112"}, {5, "00112"}, {5, "00112"}, {5, "00112"}, {5, "00112"}, {5, "00112"}},
    {{10, "0001122233"},
     {10, "0001122233"},
     {10, "0001122233"},
     {10, "0001122233"},
     {10, "0001122233"},
     {10, "0011222330"}},
};

// Rows are strike, heavy strike, and the special's first and second test. The two special rows
// differ only for kind 2, with 4 and then 11.
const unsigned char kStrikeFrames[4][6] = {
    {5, 5, 3, 3, 6, 6}, {4, 3, 3, 2, 6, 5}, {9, 4, 4, 6, 9, 11}, {9, 4, 11, 6, 9, 11}};

int Kind(int weaponKind) { return weaponKind >= 0 && weaponKind <= 5 ? weaponKind : 0; }

// Every fastStep in the table is even, so a step that advances by two from 0 lands on it, where an
// odd one such as 9 would be jumped over.
struct Cue {
    int pose, weapon, step, fastStep, which, sound, bolt;
};

// Step / step at double speed; which 1 or 2 of the sprite's sounds.
const Cue kCues[] = {
    {2, 0, 3, 4, 1, 85, 0},  {2, 4, 5, 6, 1, 96, 1},   {2, 5, 6, 6, 1, 94, 0},   {3, 0, 4, 4, 1, 85, 0},
    {3, 1, 2, 2, 1, 86, 0},  {3, 2, 3, 4, 1, 92, 0},   {3, 3, 2, 2, 1, 91, 0},   {3, 4, 4, 4, 1, 96, 1},
    {3, 5, 8, 8, 1, 94, 0},  {6, 0, 4, 4, 1, 85, 0},   {6, 0, 9, 10, 2, 85, 0},  {6, 1, 4, 4, 1, 86, 0},
    {6, 1, 9, 10, 2, 86, 0}, {6, 2, 4, 4, 1, 92, 0},   {6, 2, 11, 12, 2, 92, 0}, {6, 3, 5, 6, 1, 91, 0},
    {6, 4, 9, 10, 1, 96, 1}, {6, 5, 11, 12, 1, 95, 0}, {8, 0, 2, 2, 1, 106, 0},  {8, 1, 1, 2, 1, 86, 0},
    {8, 2, 2, 2, 1, 92, 0},  {8, 3, 1, 2, 1, 86, 0},   {8, 3, 5, 6, 1, 86, 0},
};
}  // namespace

int FighterDirectionOfFacing(int facing) {
    // Each bound is the last degree of its sector, so 22 gives 0 and 23 gives 1. Facings above 337
    // leave the loop and wrap to direction 0.
    static const int kBounds[8] = {22, 67, 112, 157, 202, 247, 292, 337};
    for (int d = 0; d < 8; ++d)
        if (facing <= kBounds[d]) return d;
    return 0;
}

int EffectDirectionOfAngle(int angle) {
    static const int kBounds[16] = {11, 34, 56, 79, 101, 124, 146, 169, 191, 214, 236, 259, 281, 304, 326, 349};
    for (int d = 0; d < 16; ++d)
        if (angle <= kBounds[d]) return d;
    return 0;
}

unsigned FighterFigureImage(int figure, int pose, int direction) {
    // A figure takes 88 images, 11 poses of 8 directions: figure 2, pose 3, direction 5 is base +
    // 176 + 29.
    return FIGHTER_FIGURE_IMAGE_BASE + 88u * static_cast<unsigned>(figure) +
           static_cast<unsigned>(pose * 8 + direction);
}

// Four neighbouring y values share a band: 100 to 103 all give 356 for a ring, 358 for a fighter
// and 359 for an effect.
int RingZOrder(int y) { return (y + 256) & ~3; }
int FighterZOrder(int y) { return RingZOrder(y) + 2; }
int EffectZOrder(int y) { return RingZOrder(y) + 3; }

CPoint FighterAnchor(int pose, int weaponKind, int bit6, int direction) {
    static const CPoint kSwordStrike[8] = {{51, 111},  {58, 96},   {79, 82},  {99, 96},
                                           {107, 111}, {100, 116}, {79, 122}, {58, 116}};
    static const CPoint kGreatSwordHeavy[8] = {{18, 111},  {42, 82},   {79, 56},  {125, 81},
                                               {140, 111}, {116, 132}, {79, 146}, {33, 141}};
    (void)bit6;  // both builds of a figure share the sheets' anchors
    const int d = direction >= 0 && direction < 8 ? direction : 0;
    if (pose == POSE_STRIKE && Kind(weaponKind) == 0) return kSwordStrike[d];
    if (pose == POSE_HEAVY_STRIKE && Kind(weaponKind) == 3) return kGreatSwordHeavy[d];
    return {79, 111};
}

int PoseFrameCount(int pose, int weaponKind) {
    if (pose < 0 || pose >= POSE_COUNT) return 0;
    return kSequences[pose][Kind(weaponKind)].frames;
}

int PoseSheetCell(int pose, int weaponKind, int step) {
    // A step past the end gives cell 0, not the last cell.
    if (pose < 0 || pose >= POSE_COUNT || step < 0 || step >= PoseFrameCount(pose, weaponKind)) return 0;
    return kSequences[pose][Kind(weaponKind)].cells[step] - '0';
}

int HasPassedStrikeFrame(int pose, int weaponKind, int step, int secondTest) {
    if (weaponKind < 0 || weaponKind > 5) return 1;
    int row = -1;
    if (pose == POSE_STRIKE) row = 0;
    else if (pose == POSE_HEAVY_STRIKE) row = 1;
    else if (pose == POSE_SPECIAL) row = secondTest ? 3 : 2;
    if (row < 0) return 1;
    // The strike frame itself has not passed yet: with 5 for kind 0's strike, step 5 gives 0 and
    // step 6 gives 1.
    return step > kStrikeFrames[row][weaponKind] ? 1 : 0;
}

int StrikeSoundAt(int pose, int weaponKind, int step, int doubleSpeed, int sound1, int sound2, int* bolt) {
    if (bolt) *bolt = 0;
    for (const Cue& c : kCues) {
        if (c.pose != pose || c.weapon != weaponKind || (doubleSpeed ? c.fastStep : c.step) != step) continue;
        if (bolt) *bolt = c.bolt;
        const int given = c.which == 1 ? sound1 : sound2;
        // Only -1 asks for the default; a given sound of 0 is returned as it is.
        return given == -1 ? c.sound : given;
    }
    return -1;
}
