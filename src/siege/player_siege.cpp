/*
 * Remembers the last place passed in and counts the starts, in file-local variables.
 */
#include "siege/player_siege.h"

namespace {

int g_lastPlace = 275;
int g_count = 0;

}  // namespace

void StartPlayerSiege(int place) {
    g_lastPlace = place;
    ++g_count;
}

int GetLastPlayerSiegePlace() { return g_lastPlace; }
int nCountPlayerSieges() { return g_count; }
