// The mini-games as the world's jobs, the scripts and the practice play
// them. Each answers a score 0..100; until the mini-game screens come every
// game shows its plain screen (icon and label) until a click and ends with
// the same score (50; a test may fix another, and a fixed score answers at
// once without a screen).
#pragma once

// Mini-game 3, played for the job type.
int PlayBoardGame(int partner, int mode, int extra, int jobType);
// Mini-game 4 against the opponent at the level.
int PlayDebateGame(int opponent, int mode, int extra, int level);
// Mini-game 1.
int PlayFieldDevelopmentGame(int partner, int mode);
// Mini-game 2.
int PlayMineDevelopmentGame(int partner, int mode, int extra);
// Mini-game 0 against the target: mode 0 a job's work, 4..9 a forced level,
// 10 the ordinary call; theme 0 sabotage, 1 arson, 2 rumours.
int PlayRumourGame(int target, int mode, int theme);

// The haggling game (mode 2 opens with a talk on a facility backdrop).
int PlayHaggleGame(int mode, int person);
// A shop's haggle with its keeper: mode 0 when the player sells, 1 when he buys.
int PlayTradeHaggle(int selling, int keeper);
// The three gambling games at the gaming house of the place (1 when
// practising: no game time passes). A score fixed by a test skips them.
void PlayDiceGame(int place, int practice);
void PlayCardGame(int place, int practice);
void PlayTwoDiceGame(int place, int practice);

void SetFixedMiniGameScore(int score);
// The games are played again (a test that fixed the score lets them go).
void ReleaseFixedMiniGameScore();
int GetFixedMiniGameScore();
// 1 once a test has fixed the score.
int bIsMiniGameScoreFixed();
