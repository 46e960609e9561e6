#include "minigames/mini_games.h"

#include <algorithm>

namespace {
int g_score = 50;
}

void SetFixedMiniGameScore(int score) { g_score = std::clamp(score, 0, 100); }

int PlayBoardGame(int, int, int, int) { return g_score; }
int PlayDebateGame(int, int, int, int) { return g_score; }
int PlayFieldDevelopmentGame(int, int) { return g_score; }
int PlayMineDevelopmentGame(int, int, int) { return g_score; }
int PlayRumourGame(int, int, int) { return g_score; }
