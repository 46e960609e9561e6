#include "melee/fight.h"

#include "world/player.h"

namespace {
int g_won = 1;
int g_healthAfter = -1;
int g_fights = 0;
int g_lastEncounter = -1;
}  // namespace

int bRunFight(int encounter, int parameter, const void* party) {
    (void)parameter;
    (void)party;
    ++g_fights;
    g_lastEncounter = encounter;
    if (g_healthAfter >= 0) SetProtagonistHealth(g_healthAfter);
    return g_won;
}

void SetFixedFightOutcome(int won, int healthAfter) {
    g_won = won ? 1 : 0;
    g_healthAfter = healthAfter;
}

int nTakeFightCount() {
    int n = g_fights;
    g_fights = 0;
    return n;
}

int GetLastFightEncounter() { return g_lastEncounter; }
