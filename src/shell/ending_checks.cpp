#include "shell/ending_checks.h"

#include "shell/game_shell.h"
#include "world/faction.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/post_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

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

void CheckCourtEnding(int force) {
    if (!bIsForceFactionId(force)) return;
    const int lord = GetFactionById(force).GetHeadId();
    if (!bIsPersonId(lord) || lord == 29 || lord == 31) return;
    const int post = GetPerson(lord).GetPost();
    if (!bIsValidPostId(post) || GetPostById(post).GetCourtRank() != 14) return;
    g_Shell.RequestEnding(0, lord);
}

void CheckGuildSeatsEnding(int faction) {
    int house = GetProtagonistFactionId();
    if (!bIsMerchantHouseFactionId(house) || faction != house) return;
    for (int r = 0; r < 15; ++r)
        if (GetRegionTable().GetRegion(r).GetGuildFactionId() != house) return;
    g_Shell.RequestEnding(3, GetProtagonistId());
}

namespace {
// The bands' own endings come with the bands; only a band of the protagonist
// that holds every fort of the kind asks for one.
void CheckFortsEnding(int faction, int first, int last, int ending) {
    int mine = GetProtagonistFactionId();
    if (!bIsValidFactionId(mine) || faction != mine) return;
    for (int f = first; f < last; ++f)
        if (GetPlaceById(f).GetOwnerFactionId() != mine) return;
    g_Shell.RequestEnding(static_cast<uint32_t>(ending), GetProtagonistId());
}
}  // namespace

void CheckMountainFortsEnding(int faction) { CheckFortsEnding(faction, FIRST_MOUNTAIN_FORT, FIRST_SEA_FORT, 5); }
void CheckSeaFortsEnding(int faction) { CheckFortsEnding(faction, FIRST_SEA_FORT, PLACE_COUNT, 6); }
