#include "minigames/sabotage_game.h"

#include "minigames/mini_game_screen.h"
#include "minigames/mini_games.h"

namespace {
RumourGameCall g_lastRumourGame;
}  // namespace

int PlayRumourGame(int target, int mode, int theme) {
    g_lastRumourGame = {target, mode, theme};
    return RunMiniGameEntry(1);
}

RumourGameCall GetLastRumourGame() { return g_lastRumourGame; }
