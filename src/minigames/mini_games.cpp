#include "minigames/mini_games.h"

#include "minigames/mini_game_screen.h"

#include <algorithm>

namespace {
int g_score = 50;
bool g_fixed = false;
}  // namespace

void SetFixedMiniGameScore(int score) {
    g_score = std::clamp(score, 0, 100);
    g_fixed = true;
}
int GetFixedMiniGameScore() { return g_score; }
int bIsMiniGameScoreFixed() { return g_fixed ? 1 : 0; }

int PlayBoardGame(int, int, int, int) { return RunMiniGameEntry(4); }
int PlayDebateGame(int, int, int, int) { return RunMiniGameEntry(5); }
int PlayFieldDevelopmentGame(int, int) { return RunMiniGameEntry(2); }
int PlayMineDevelopmentGame(int, int, int) { return RunMiniGameEntry(3); }
int PlayRumourGame(int, int, int) { return RunMiniGameEntry(1); }

int PlayHaggleGame(int, int) { return RunMiniGameEntry(0); }
int PlayTradeHaggle(int selling, int keeper) { return PlayHaggleGame(selling ? 0 : 1, keeper); }
int PlayDiceGame(int, int) { return RunMiniGameEntry(15); }
int PlayCardGame(int, int) { return RunMiniGameEntry(16); }
int PlayTwoDiceGame(int, int) { return RunMiniGameEntry(17); }
