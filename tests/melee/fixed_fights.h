// The protagonist of a scene test that starts fights: the given person at 80
// health, every fight won without being played, the fight count at 0.
#pragma once

#include "melee/fight.h"
#include "shell/game_shell.h"
#include "world/player.h"

inline void PlayProtagonistWhoWinsEveryFight(int person) {
    g_Shell.SetProtagonistId(person);
    SetProtagonistHealth(80);
    SetFixedFightOutcome(1);
    nTakeFightCount();
}
