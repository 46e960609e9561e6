/*
 * Plain arithmetic for the ride's setting, score, sideways step, steering, opacity and hit test;
 * it keeps no state, and the rider's position changes only through the caller's reference.
 */
#include "minigames/timed_goal_rules.h"

#include "engine/geometry.h"

#include <algorithm>

RidingSetting GetRidingSetting(int mode, int level, int abilitySum) {
    if (mode == 1) level = 5;
    level = std::clamp(level, 0, 5);
    // An ability sum of 200 allows 200 / 40 + 5 = 10 failures; the limit of 11 below takes effect
    // from 240.
    const int allowed = mode == 1 ? 8 : std::max(abilitySum, 0) / 40 + 5;
    // Level 3 gives (21 + 30) * 16 = 816 ticks and 7 arrows.
    return {std::min(allowed, 11), (std::min(7 * level, 30) + 30) * 16, std::min(level + 4, 8)};
}

int RidingScore(int failures, int allowedFailures) {
    if (allowedFailures <= 0 || failures >= allowedFailures) return 1;
    return (allowedFailures - failures) * 100 / allowedFailures;
}

int StepRider(int& riderX, int speed, int recovery) {
    riderX += speed;
    bool passed = false;
    if (riderX < kRiderLeft) riderX = kRiderLeft, passed = true;
    if (riderX > kRiderRight) riderX = kRiderRight, passed = true;
    // Recovery silences only the report: the rider is still held at the edge.
    return passed && recovery <= 0 ? 1 : 0;
}

int SteerRider(int speed, int command) {
    if (command == 256) return std::max(speed - 2, -16);
    if (command == 257) return std::min(speed + 2, 16);
    return speed;
}

uint8_t RiderOpacity(int recovery) { return recovery > 0 ? 192 : 255; }

int FindArrowHit(const int (*arrows)[2], int count, int riderX, int recovery) {
    if (recovery > 0) return -1;
    const CRect rider(riderX, kRiderY, 64, 128);
    for (int i = 0; i < count; ++i)
        if (PointInRectInterior({arrows[i][0] + 8, arrows[i][1] + 24}, rider)) return i;
    return -1;
}
