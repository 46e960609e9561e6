// The timed riding game's rules (mini-game 13): the ride's length, arrows and
// allowed failures by level, the score, the rider's sideways step with its
// crash at the track's edges, the steering and the arrows' hit test.
#pragma once

#include <cstdint>

struct RidingSetting {
    int allowedFailures;
    int timeLimit;  // ticks of 50 ms
    int arrows;
};
// For the mode (1 ignores level and abilities: level 5, 8 failures), the
// level and might + leadership.
RidingSetting GetRidingSetting(int mode, int level, int abilitySum);
// 1 when every allowed failure was used; otherwise the share left, 0..100.
int RidingScore(int failures, int allowedFailures);

constexpr int kRiderLeft = 168;
constexpr int kRiderRight = 568;
constexpr int kRiderY = 392;
constexpr int kRecoveryTicks = 32;

// Moves the rider by `speed` within the track; 1 when he passed an edge
// while not recovering (a crash).
int StepRider(int& riderX, int speed, int recovery);
// The speed after a steering command (256 left, 257 right), within -16..16.
int SteerRider(int speed, int command);
// The rider's opacity while recovering or not.
uint8_t RiderOpacity(int recovery);
// The first arrow (top-left corners) whose centre lies strictly inside the
// rider at `riderX`; -1 for none and always while recovering.
int FindArrowHit(const int (*arrows)[2], int count, int riderX, int recovery);
