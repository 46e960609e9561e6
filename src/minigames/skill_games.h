// The fourteen skill mini-games by number, as scripts start them.
#pragma once

// Runs game g (0..13) for the person at the mode (4..9 force level mode - 4,
// 10 the normal game); the score 0..100; a number above 13 plays nothing and
// answers 0.
int PlaySkillGame(int game, int person, int mode);

// Mini-game 5: the target explains (1073 in a job's work, mode 0); the extra
// is a job type 0..141 for a job's work, else 144.
int PlaySearchGame(int target, int mode, int extra);
int PlayMemoryGame(int person, int mode, int extra);
int PlayMedicineGame(int person, int mode, int extra);
int PlayTilePairGame(int person, int mode, int extra);
int PlayShootingGame(int person, int mode, int extra);
int PlayArcheryGame(int person, int mode, int extra);
int PlayArithmeticGame(int person, int mode, int extra);
int PlayColourGridGame(int person, int mode, int extra);
int PlayTimedGoalGame(int person, int mode, int extra);

// The last game started, its person and mode and whether the animation
// timer ran as it started (for tests); -1 before any.
struct SkillGamePlay {
    int game = -1;
    int person = -1;
    int mode = -1;
    int uiTimer = -1;
};
SkillGamePlay GetLastSkillGame();
