// The mini-games as the world's jobs, the scripts and the practice play
// them. Each answers a score 0..100 (a test may fix it, and a fixed score
// answers at once without a screen).
#pragma once

// Mini-game 3: the target explains, the player's skill sets the level; a
// job's call passes its job type as the extra.
int PlayBoardGame(int target, int mode, int player, int extra);
// Mini-game 4 against the opponent, for the player.
int PlayDebateGame(int opponent, int mode, int player, int extra);
// Mini-game 1: the target explains; mode 0 a job's work, 1 the fixed test,
// 2 no explanation, 4..9 a forced level, 10 the ordinary call.
int PlayFieldDevelopmentGame(int target, int mode);
// Mini-game 2.
int PlayMineDevelopmentGame(int target, int mode, int player);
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

// The arguments of the last call of the field, mine, board and debate games
// (game 1..4 as the scripts number them; -1 before any), for tests.
struct MiniGameCall {
    int game = -1;
    int target = -1;
    int mode = -1;
    int player = -1;
    int extra = -1;
};
MiniGameCall GetLastMiniGameCall();
// The mode of the last haggling game asked for (-1 before any), for tests.
int GetLastHaggleMode();

void SetFixedMiniGameScore(int score);
// The games are played again (a test that fixed the score lets them go).
void ReleaseFixedMiniGameScore();
int GetFixedMiniGameScore();
// 1 once a test has fixed the score.
int bIsMiniGameScoreFixed();
