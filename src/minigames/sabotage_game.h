// The sabotage and rumour game (mini-game 0) as the covert jobs, the scripts
// and the practice start it: its layouts and the rules of the paddle, the
// balls' speed and the time.
#pragma once

#include <cstdint>

constexpr int kSabotageRows = 5;
constexpr int kSabotageColumns = 20;

// The block values of layout `level` (0..4): 0 none, 1, 2 or 4 for blocks of
// one, two or three hits; row r, column c at [20 r + c].
const uint8_t* GetSabotageLayout(int level);
// The blocks of the layout, and the score it starts from (the empty cells).
int SabotageBlockCount(int level);
// The layout a call plays: the given level 0..5 (5 plays 4), otherwise the
// stratagem below 5, otherwise 4.
int SabotageLayoutLevel(int level, int stratagem);
// Paddle segments for intellect + might: 4 + min(6, sum / 40).
int SabotagePaddleSegments(int abilitySum);
// The balls' speed after `broken` blocks, from `speed` before the break.
int SabotageSpeed(int broken, int speed);
// The angle (degrees, 0 right, 90 up) a ball at `angle` leaves the paddle
// with, its centre `d` pixels right of the paddle's centre on a paddle of
// `segments` 24-pixel segments.
double SabotagePaddleAngle(double angle, int d, int segments);
// The time limit in seconds for might + intellect and the level.
int SabotageSeconds(int abilitySum, int level);
// The score of an unplayed game from might + intellect and the stratagem,
// drawn as the game resolves it: at most 95.
int SabotageAutomaticScore(int abilitySum, int stratagem);

// The last call of PlayRumourGame (for tests); -1 before any.
struct RumourGameCall {
    int target = -1;
    int mode = -1;
    int theme = -1;
};
RumourGameCall GetLastRumourGame();
