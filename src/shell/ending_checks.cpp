#include "shell/ending_checks.h"

#include "shell/game_shell.h"
#include "world/faction.h"
#include "world/place.h"

void CheckUnificationEnding(int force) {
    if (!bIsForceFactionId(force)) return;
    CFaction& f = GetFactionById(force);
    for (int c = 0; c < CASTLE_COUNT; ++c) {
        CCastle& castle = GetCastleById(c);
        if (!castle.IsHeld()) continue;
        int owner = castle.GetOwnerFactionId();
        if (owner != force && f.GetRelationStatus(owner) != RELATION_MASTER_OF) return;
    }
    g_Shell.RequestEnding(0, f.GetHeadId());
}
