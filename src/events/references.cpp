/*
 * Turns the reference numbers in script operands into ids of persons, places, houses and other
 * game objects. The resolvers mostly share one pattern: a number inside the table is the id
 * itself, higher ranges read script variables, the running event's context or the protagonist's
 * own data, and the rest gives a fallback value. Variables and context come from one shared
 * reference player, so the same number can resolve differently from one event to the next.
 */
#include "events/references.h"

#include "events/event_manager.h"
#include "events/script_player.h"
#include "shell/game_shell.h"
#include "world/faction.h"
#include "world/band_tables.h"
#include "world/force.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/post_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

namespace {

// Null selects the event manager. The pointer is only borrowed, so a player set here must outlive
// its use or be replaced first.
EventScriptPlayer* g_referencePlayer = nullptr;

int Variable(int n) { return GetReferencePlayer().GetVariable(n); }
int ContextWord(int word) { return GetReferencePlayer().GetContext().Get(word); }

// A typed variable bank: reference in [first, first + 5) reads variable
// bank + (reference - first).
bool FromBank(int reference, int first, int bank, int& out) {
    // Reference 2034 with first 2032 and bank 32 reads variable 34. The value is handed on without
    // a range check, and out stays unset when the result is false.
    if (reference < first || reference >= first + 5) return false;
    out = Variable(bank + reference - first);
    return true;
}

int ProtagonistFactionHead() {
    const int faction = GetProtagonistFactionId();
    return bIsValidFactionId(faction) ? GetFactionById(faction).GetHeadId() : PERSON_NONE;
}

// The faction that person p heads, of the kind asked; the none of the kind
// when he heads none.
int FactionHeadedBy(int person) {
    if (!bIsOfficerId(person)) return FACTION_NONE;
    const int faction = GetPerson(person).GetFactionId();
    // Membership is not enough: an ordinary member of a valid house also gives FACTION_NONE.
    if (!bIsValidFactionId(faction) || GetFactionById(faction).GetHeadId() != person) return FACTION_NONE;
    return faction;
}

}  // namespace

EventScriptPlayer& GetReferencePlayer() {
    return g_referencePlayer ? *g_referencePlayer : static_cast<EventScriptPlayer&>(g_EventManager);
}

void SetReferencePlayer(EventScriptPlayer* player) { g_referencePlayer = player; }

// References 2032 to 2036 read variables 32 to 36. The two candidate lists follow in threes, so
// 2040 is entry 1 of list 0 and 2043 entry 1 of list 1.
int ResolvePersonRef(int r) {
    if (r >= 0 && r < PERSON_COUNT) return r;
    int out;
    if (FromBank(r, 2032, 32, out)) return out;
    switch (r) {
    case 2030: return GetProtagonist().GetSpouseId();
    case 2031: return GetFacilityKeeper(g_Shell.GetCurrentPlace(), GetReferencePlayer().GetSceneCode());
    case 2037: return ContextWord(CTX_PERSON);
    case 2038: return ContextWord(CTX_THIRD_PERSON);
    case 2039:
    case 2040:
    case 2041: return GetReferencePlayer().GetCandidatePerson(0, r - 2039);
    case 2042:
    case 2043:
    case 2044: return GetReferencePlayer().GetCandidatePerson(1, r - 2042);
    case 2045: return ProtagonistFactionHead();
    case 2046: return GetProtagonistId();
    default: return PERSON_NONE;
    }
}

// Five variable banks are spread over the range with gaps between them: 486 reads variable 68,
// while 483 and 484 fall through to PLACE_NONE.
int ResolvePlaceRef(int r) {
    if (r >= 0 && r < PLACE_COUNT) return r;
    int out;
    if (FromBank(r, 478, 62, out) || FromBank(r, 485, 67, out) || FromBank(r, 492, 72, out) ||
        FromBank(r, 499, 77, out) || FromBank(r, 506, 87, out))
        return out;
    switch (r) {
    case 474: return ContextWord(CTX_TARGET_PLACE);
    case 475: return ContextWord(CTX_PLACE);
    case 476: return GetProtagonist().GetHomePlaceId();
    case 477: {
        // At class grade 4 his own home is the answer; for the others it is the home of the head
        // of his faction, or PLACE_NONE without a head.
        if (GetProtagonist().GetClassGrade() == 4) return GetProtagonist().GetHomePlaceId();
        const int head = ProtagonistFactionHead();
        return bIsPersonId(head) ? GetPerson(head).GetHomePlaceId() : PLACE_NONE;
    }
    default: return PLACE_NONE;
    }
}

int ResolveCountryRef(int r) {
    if (r >= 0 && r < COUNTRY_COUNT) return r;
    int out;
    return FromBank(r, 122, 82, out) ? out : COUNTRY_NONE;
}

int ResolveProvinceRef(int r) {
    if (r >= 0 && r < PROVINCE_COUNT) return r;
    int out;
    // Unlike its neighbours this falls back to any province, so an unknown reference widens the
    // match instead of emptying it.
    return FromBank(r, 10, 107, out) ? out : PROVINCE_ANY;
}

int ResolveItemRef(int r) {
    if (r >= 0 && r < ITEM_COUNT) return r;
    int out;
    return FromBank(r, 1018, 92, out) ? out : ITEM_NONE;
}

int ResolveGoodsRef(int r) {
    if (r >= 0 && r < GOODS_COUNT) return r;
    int out;
    // Starts at 122 like the country references but reads bank 102 instead of 82, so a reference
    // has meaning only together with its kind.
    return FromBank(r, 122, 102, out) ? out : GOODS_NONE;
}

int ResolveArmyRef(int r) {
    if (r >= 0 && r < ARMY_COUNT) return r;
    int out;
    if (FromBank(r, 117, 118, out)) return out;
    switch (r) {
    case 122: return ContextWord(CTX_TARGET_ARMY);
    case 123: return ContextWord(CTX_ARMY);
    case 124: return ContextWord(CTX_OPPOSING_ARMY);
    case 125: return ContextWord(CTX_VALUE);
    case 126: return ContextWord(CTX_ATTACKING_ARMY);
    default: return ARMY_NONE;
    }
}

int ResolveForceRef(int r) {
    if (r >= 0 && r < FORCE_COUNT) return r;
    int out;
    if (FromBank(r, 870, 42, out)) return out;
    // Names a force by its head: 75 asks for the force led by person 5. A person who leads no
    // house, or one that is not a force, gives FORCE_NONE.
    if (r >= 70 && r < 870) {
        const int faction = FactionHeadedBy(r - 70);
        return bIsForceFactionId(faction) ? faction : FORCE_NONE;
    }
    if (r == 875) return GetProtagonistLordForce();
    return FORCE_NONE;
}

int ResolveFactionRef(int r) {
    if (r >= 0 && r < FACTION_COUNT) return r;
    int out;
    // The same naming by head with another offset, and for houses of every kind: 125 asks for the
    // house of person 5.
    if (r >= 120 && r < 920) return FactionHeadedBy(r - 120);
    // 940..949 would name mountain bands as houses: no house has those numbers.
    if (r >= 920 && r < 950)
        return r - 920 < MERCHANT_HOUSE_COUNT ? MerchantHouseIndexToFactionId(r - 920) : FACTION_NONE;
    if (r >= 950 && r < 965) return MountainBandIndexToFactionId(r - 950);
    if (r >= 965 && r < 980) return WaterBandIndexToFactionId(r - 965);
    // These four banks hold numbers within one kind of house, the same variables the force,
    // merchant and band resolvers read, so each must be converted to a faction id. Bank 37 below
    // already holds faction ids.
    if (FromBank(r, 980, 42, out)) return ForceIndexToFactionId(out);
    if (FromBank(r, 986, 47, out)) return MerchantHouseIndexToFactionId(out);
    if (FromBank(r, 992, 52, out)) return MountainBandIndexToFactionId(out);
    if (FromBank(r, 998, 57, out)) return WaterBandIndexToFactionId(out);
    if (FromBank(r, 1004, 37, out)) return out;
    if (r == 1009) return GetProtagonistFactionId();
    if (r == 1010) return ContextWord(CTX_FACTION);
    return FACTION_NONE;
}

int ResolveMerchantHouseRef(int r) {
    if (r >= 0 && r < MERCHANT_HOUSE_COUNT) return r;
    int out;
    if (FromBank(r, 121, 47, out)) return out;
    if (r == 126) return GetProtagonistMerchantHouse();
    // References 50 to 79 look the house up by name index, so 60 means name index 10. The band
    // resolvers do the same for 50 to 64.
    if (r >= 50 && r < 80) return GetMerchantHouseTable().nFindByNameIndex(r - 50);
    return MERCHANT_HOUSE_NONE;
}

int ResolveMountainBandRef(int r) {
    if (r >= 0 && r < BAND_COUNT) return r;
    int out;
    if (FromBank(r, 121, 52, out)) return out;
    if (r == 126) return GetProtagonistMountainBand();
    if (r >= 50 && r < 65) return GetMountainBandTable().nFindByNameIndex(r - 50);
    return BAND_NONE;
}

int ResolveWaterBandRef(int r) {
    if (r >= 0 && r < BAND_COUNT) return r;
    int out;
    if (FromBank(r, 121, 57, out)) return out;
    if (r == 126) return GetProtagonistWaterBand();
    if (r >= 50 && r < 65) return GetWaterBandTable().nFindByNameIndex(r - 50);
    return BAND_NONE;
}

int ResolveSectRef(int r) {
    if (r >= 0 && r < SECT_COUNT) return r;
    int out;
    if (FromBank(r, 61, 123, out)) return out;
    if (r == 126) return GetProtagonist().GetSchool();
    if (r >= 30 && r <= 60) return GetMartialSectTable().nFindSectByNameIndex(r - 30);
    return SECT_NONE;
}

int ResolvePostRef(int r) {
    if (r >= 0 && r < POST_COUNT) return r;
    if (r == 254) return GetProtagonist().GetPost();
    return POST_NONE;
}

int ResolveCourtRankRef(int r) {
    if (r >= 0 && r < COURT_RANK_COUNT) return r;
    // Only reference 30 is resolved through the protagonist; 16 stands for no rank.
    if (r != 30) return 16;
    // The court rank of the protagonist's post; no post, no rank.
    const int post = GetProtagonist().GetPost();
    return post >= 0 && post < POST_COUNT ? GetPostRecord(post).rank : 16;
}

int ResolveCardRef(int r) {
    // This and the bank at 4081 must be tested before the page arithmetic, which would accept them
    // as page 5: 4086 / 800 is 5 with entry 86.
    if (r == 4086) return CATALOGUE_NONE;
    int out;
    if (FromBank(r, 4081, 97, out)) return out;
    // Has to precede the division, since a negative remainder would give a negative entry.
    if (r < 0) return CATALOGUE_NONE;
    static const int kPageStart[] = {0, 800, 863, 933, 1003, 1064};
    // A reference packs page and entry in steps of 800, while the catalogue numbers run on from
    // page to page: 1605 is page 2, entry 5, and gives 863 + 5 = 868.
    const int page = r / 800, entry = r % 800;
    return page < 6 ? kPageStart[page] + entry : CATALOGUE_NONE;
}

int ResolveSceneRef(int r) {
    // Scene codes up to 45 stand for themselves, 62 is the facility in the event's context, and 47
    // answers for the rest.
    if (r >= 0 && r <= 45) return r;
    if (r == 62) return ContextWord(CTX_FACILITY);
    return 47;
}

int ResolveClassRef(int r) {
    if (r >= 0 && r <= 46) return r;
    if (r == 62) return GetProtagonist().GetClass();
    return 48;
}

int ResolveJobTypeRef(int r) { return r >= 0 && r <= JOB_SPECIAL ? r : JOB_NONE; }
int ResolveCommissionKindRef(int r) { return r >= 0 && r <= 17 ? r : 19; }
// Reference 15 stands for policy 11; other values come back unchanged, with no range check and no
// none value.
int ResolveArmyPolicyRef(int r) { return r == 15 ? 11 : r; }

// Goes from the particular to the general: facilities with a fixed answer, the dojo's owner, the
// person present, and last a stock keeper by kind of place. An earlier match hides the later ones.
int GetFacilityKeeper(int place, int facility) {
    switch (facility) {
    case 1:
    case 7:
    case 8:
    case 25:
    case 30: return g_World.CWorldHeader::Record().chosenPerson;
    // His superior as his standing makes it: a direct man of the lord
    // answers to the head of his faction, not to the superior kept in his
    // record.
    case 31: return GetProtagonist().GetSuperiorId();
    case 32:
    case 33:
    case 34:
    case 35:
    case 36:
    case 37:
    case 38: return GetProtagonistId();
    default: break;
    }
    if (facility == 19) return GetTownById(place).GetDojoOwner();
    // The person present counts only for the very place and facility of the running event; asked
    // about elsewhere, the function goes on to the usual keeper.
    if (facility >= 0 && facility <= 30 && place == ContextWord(CTX_PLACE) && facility == ContextWord(CTX_FACILITY)) {
        const int present = g_World.GetPresentPerson(0);
        if (present < PERSON_BOUND) return present;
    }
    switch (GetPlaceKind(place)) {
    case PLACE_KIND_CASTLE:
    case PLACE_KIND_SEA_FORT: return 1060;
    case PLACE_KIND_MOUNTAIN_FORT: return 1073;
    case PLACE_KIND_TOWN: {
        CTown& town = GetTownById(place);
        // A town without the facility gets the same stock keeper, 1067, as a place of no listed
        // kind.
        return town.HasFacility(facility) ? town.GetFacilityOwner(facility) : 1067;
    }
    default: return 1067;
    }
}
