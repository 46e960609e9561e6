// The sabotage and rumour game (mini-game 0) as the covert jobs, the scripts
// and the practice start it.
#pragma once

// The last call of PlayRumourGame (for tests); -1 before any.
struct RumourGameCall {
    int target = -1;
    int mode = -1;
    int theme = -1;
};
RumourGameCall GetLastRumourGame();
