/*
 * Answers a drill battle with one stored score, 50 until replaced.
 */
#include "persons/drill_battle.h"

namespace {
int g_drillScore = 50;
}  // namespace

int RunDrillBattle(int, int, int) { return g_drillScore; }

void SetFixedDrillScore(int score) { g_drillScore = score; }
