// The skill mini-games as the world's jobs play them. Each answers a score
// 0..100; until the mini-game screens come every game ends with the same
// score (50; a test may fix another).
#pragma once

// Mini-game 3, played for the job type.
int PlayBoardGame(int partner, int mode, int extra, int jobType);
// Mini-game 4 against the opponent at the level.
int PlayDebateGame(int opponent, int mode, int extra, int level);
// Mini-game 1.
int PlayFieldDevelopmentGame(int partner, int mode);
// Mini-game 2.
int PlayMineDevelopmentGame(int partner, int mode, int extra);
// Mini-game 0: mode 0 sabotage, 1 arson, 2 rumours.
int PlayRumourGame(int partner, int mode, int extra);

void SetFixedMiniGameScore(int score);
