/*
 * Starts the mini-games for their callers and keeps two pieces of shared state: the fixed score
 * and the arguments of the last skill game call. The board, debate, field and mine entries note
 * their arguments and hand over to the game's own run function, whether or not a score is fixed.
 * The gambling entries note nothing and return at once without a screen or with a fixed score.
 */
#include "minigames/mini_games.h"

#include "engine/ui_manager.h"
#include "minigames/building_site_game.h"
#include "minigames/card_game.h"
#include "minigames/debate_game.h"
#include "minigames/field_game.h"
#include "minigames/mine_game.h"
#include "minigames/gambling_table.h"
#include "minigames/three_dice_game.h"
#include "minigames/two_dice_game.h"

#include <algorithm>

namespace {
// Also what GetFixedMiniGameScore answers while nothing is fixed, so a scene entry without a
// screen gets 50.
int g_score = 50;
bool g_fixed = false;
MiniGameCall g_lastCall;
}  // namespace

void SetFixedMiniGameScore(int score) {
    g_score = std::clamp(score, 0, 100);
    g_fixed = true;
}
void ReleaseFixedMiniGameScore() {
    g_score = 50;
    g_fixed = false;
}
int GetFixedMiniGameScore() { return g_score; }
int bIsMiniGameScoreFixed() { return g_fixed ? 1 : 0; }

MiniGameCall GetLastMiniGameCall() { return g_lastCall; }

int PlayBoardGame(int target, int mode, int player, int extra) {
    // Noted before the game runs, so the call is on record even while the game is still being
    // played.
    g_lastCall = {3, target, mode, player, extra};
    return RunBuildingSiteGame(target, mode, player, extra);
}
int PlayDebateGame(int opponent, int mode, int player, int extra) {
    g_lastCall = {4, opponent, mode, player, extra};
    return RunDebateGame(opponent, mode, player, extra);
}
int PlayFieldDevelopmentGame(int target, int mode) {
    // Arguments this game does not take are noted as -1.
    g_lastCall = {1, target, mode, -1, -1};
    return RunFieldDevelopmentGame(target, mode);
}
int PlayMineDevelopmentGame(int target, int mode, int player) {
    g_lastCall = {2, target, mode, player, -1};
    return RunMineDevelopmentGame(target, mode, player);
}

namespace {
// The gambling games are played only where a screen can be shown and no test
// has fixed the outcome of the mini-games.
bool CanPlayAtTable() { return GetUiManager() && !bIsMiniGameScoreFixed(); }
}  // namespace

void PlayDiceGame(int place, int practice) {
    if (!CanPlayAtTable()) return;
    int fight = 0;
    {
        // The block ends the table's life before a fight with the bouncer can begin.
        CDiceTable table;
        table.Open(place, practice);
        fight = table.Play();
        table.Hide();
    }
    if (fight == 1) FightBouncer();
}
void PlayCardGame(int place, int practice) {
    if (!CanPlayAtTable()) return;
    // Made before the table opens and destroyed after its block has ended, so the images outlast
    // the table.
    CreateCardImages();
    int fight = 0;
    {
        CCardTable table;
        table.Open(place, practice);
        fight = table.Play();
        table.Hide();
    }
    DestroyCardImages();
    if (fight == 1) FightBouncer();
}

void PlayTwoDiceGame(int place, int practice) {
    if (!CanPlayAtTable()) return;
    CTwoDiceTable table;
    // When Create fails, neither Run nor Hide is called.
    if (table.Create(place, practice)) {
        table.Run();
        table.Hide();
    }
}
