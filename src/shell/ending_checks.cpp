/*
 * Tests whether a side has won everything of one kind and, if so, asks the shell for the matching
 * ending; it also picks the protagonist's music track. The checks share one pattern: reject a side
 * that does not qualify, walk the whole table, return at the first holder that stands in the way,
 * and call RequestEnding only when the loop runs out. They keep no state, so each call judges the
 * world as it is then.
 */
#include "shell/ending_checks.h"

#include "shell/career_music.h"
#include "shell/game_shell.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/person.h"
#include "world/place.h"
#include "world/player.h"
#include "world/post_table.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <initializer_list>

namespace {

constexpr int kEndingRealm = 0;
constexpr int kEndingGuild = 3;
constexpr int kEndingPurveyor = 4;
constexpr int kEndingMountainForts = 5;
constexpr int kEndingSeaForts = 6;
constexpr int kTopCourtGrade = 14;
constexpr int kGuildRegions = 15;

// The protagonist's own side when it is `faction` and of the kind; else none.
bool bIsProtagonistSide(int faction, int kind) {
    const int mine = GetProtagonistFactionId();
    return GetFactionKind(mine) == kind && faction == mine;
}

// A band of the protagonist that owns every fort of its kind asks for its ending.
void CheckFortsEnding(int faction, int kind, int first, int last, int ending) {
    // `last` is exclusive: the mountain forts end where the sea forts begin, and the sea forts run
    // to the end of the place table.
    if (!bIsProtagonistSide(faction, kind)) return;
    for (int f = first; f < last; ++f)
        if (GetPlaceById(f).GetOwnerFactionId() != faction) return;
    g_Shell.RequestEnding(static_cast<uint32_t>(ending), GetProtagonistId());
}

}  // namespace

int CheckUnificationEnding(int force) {
    if (!bIsForceFactionId(force)) return RELATION_NONE;
    CFaction& f = GetFactionById(force);
    for (int c = 0; c < CASTLE_COUNT; ++c) {
        CCastle& castle = GetCastleById(c);
        // Castles without a holder do not block the ending, and the force's own are passed over
        // next.
        if (!castle.IsHeld()) continue;
        const int owner = castle.GetOwnerFactionId();
        if (owner == force) continue;
        const int status = f.GetRelationStatus(owner);
        // The castle order decides the answer: with several independent owners, the caller gets
        // the relation to the one holding the lowest castle id.
        if (status != RELATION_MASTER_OF) return status;
    }
    g_Shell.RequestEnding(kEndingRealm, f.GetHeadId());
    return RELATION_MASTER_OF;
}

void CheckCourtEnding(int force) {
    if (!bIsForceFactionId(force)) return;
    const int lord = GetForceByIndex(force).GetHeadId();
    if (!bIsPersonId(lord) || lord == 29 || lord == 31) return;
    const int post = GetPerson(lord).GetPost();
    if (post < 0 || post >= POST_COUNT) return;
    if (GetPostById(post).GetCourtRank() == kTopCourtGrade) g_Shell.RequestEnding(kEndingRealm, lord);
}

void CheckMerchantGuildEnding(int faction) {
    if (!bIsProtagonistSide(faction, 1)) return;
    for (int r = 0; r < kGuildRegions; ++r)
        if (GetRegionTable().GetRegion(r).GetGuildFactionId() != faction) return;
    g_Shell.RequestEnding(kEndingGuild, GetProtagonistId());
}

void CheckPurveyorEnding(int faction) {
    if (!bIsProtagonistSide(faction, 1)) return;
    // A force stores its purveyor as a merchant house index, not a faction id, so the id is
    // converted once before the comparison. The kind test above ensures it is a merchant house.
    const int house = FactionIdToMerchantHouseIndex(faction);
    for (int f = 0; f < FORCE_COUNT; ++f) {
        CForce& force = GetForceByIndex(f);
        if (!force.IsActive()) continue;
        if (force.GetPurveyor() != house) return;
    }
    g_Shell.RequestEnding(kEndingPurveyor, GetProtagonistId());
}

void CheckMountainFortsEnding(int faction) {
    CheckFortsEnding(faction, 2, FIRST_MOUNTAIN_FORT, FIRST_SEA_FORT, kEndingMountainForts);
}
void CheckSeaFortsEnding(int faction) { CheckFortsEnding(faction, 3, FIRST_SEA_FORT, PLACE_COUNT, kEndingSeaForts); }

// ------------------------------------------------------------ career music

int GetProtagonistBgmTrack() {
    const int place = g_Shell.GetCurrentPlace();
    // The place is tested first, so these tracks override any career.
    if (place == 212) return 11;
    if (place >= 242 && place <= 245) return 16;
    const int me = GetProtagonistId();
    const int kind = GetProtagonistFactionKind();
    // Both stay 0 when there is no valid protagonist, which leads to the lower track of each kind.
    int cls = 0, top = 0;
    if (bIsPersonId(me)) {
        CPerson& p = GetPerson(me);
        cls = p.GetClass();
        top = p.IsClassInTopSet();
    }
    switch (kind) {
    case 0:
        if (top) return 0;
        if (cls >= 6) return 1;
        // Classes 1 to 5 get track 2; class 0 outside the top set leaves the switch and is treated
        // as a wanderer.
        if (cls >= 1) return 2;
        break;
    case 1: return top ? 5 : 4;
    case 2: return top ? 7 : 6;
    case 3: return top ? 9 : 8;
    default: break;
    }
    // Owning any one of the four entries is enough.
    for (int entry : {800, 804, 801, 805})
        if (ProtagonistOwnsCatalogueEntry(entry)) return BGM_RENOWNED_WANDERER;
    return BGM_WANDERER;
}
