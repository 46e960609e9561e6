/*
 * Fills court posts, raises new place lords and sends retainers out by querying the world tables,
 * filtering the ids found and ranking or drawing among the rest. AppointPlaceLord chains the
 * choice of a person, the choice of a place, the move of his followers and his new class.
 * DisperseRetainers goes from the crowding test through a search for a thinly staffed place to
 * AttachRetainerAt. A failed choice comes back as POST_NONE, PERSON_NONE or PLACE_NONE, and the
 * callers here test for it before changing anything. Merchant houses keep a manager per branch
 * instead of using the place's holder, so they take their own path throughout.
 */
#include "sim/posts.h"

#include "engine/base.h"
#include "engine/sort.h"
#include "sim/library.h"
#include "world/army_table.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/protagonist.h"
#include "world/player.h"
#include "world/post_table.h"
#include "world/queries.h"
#include "world/route_search.h"
#include "world/world_data.h"

#include <algorithm>

namespace {

constexpr uint32_t MASK_LORD_CASTLES = 0x4000000;
constexpr uint32_t MASK_LORD_SEA_FORTS = 0x10000000;
constexpr uint32_t MASK_LORD_FORTS = 0x18000000;
constexpr uint32_t MASK_MEMBERS = 0x40000000;

int HeadOf(int faction) { return GetFactionById(faction).GetHeadId(); }

// The house table is indexed from 0, so the faction id is shifted down by the first house's id.
// Call it only for a faction whose kind is FACTION_KIND_MERCHANT_HOUSE; another id would give an
// index outside the houses.
CMerchantHouse& HouseOf(int faction) {
    return GetMerchantHouseTable().GetHouse(faction - FIRST_MERCHANT_HOUSE_FACTION);
}

// The junior members of the head's faction at his home place, and the one of
// the senior class with the most merit.
struct Juniors {
    int count = 0;
    int seniors = 0;
    int best = PERSON_NONE;
};

// Classes from low to senior inclusive are counted, and only those equal to senior can become
// best. With low 1 and senior 5, a member of class 3 adds to count alone, while one of class 5
// adds to count and seniors.
Juniors CountJuniors(int head, int low, int senior, int meritKind) {
    Juniors j;
    CPerson& h = GetAnyPersonById(head);
    uint32_t ids[STATUS_PERSON_COUNT];
    const int n = QueryPersons(ids, 0, nullptr, h.GetFactionId(), h.GetHomePlaceId());
    int bestMerit = 0;
    for (int i = 0; i < n; ++i) {
        CPerson& p = GetAnyPersonById(static_cast<int>(ids[i]));
        const int cls = p.GetClass();
        if (cls < low || cls > senior) continue;
        ++j.count;
        if (cls != senior) continue;
        ++j.seniors;
        const int merit = meritKind == FACTION_KIND_FORCE ? p.GetWarriorMerit() : p.GetMeritOfKind(meritKind);
        // The comparison is strict and starts at 0: equal merit keeps the earlier person, and
        // seniors who all have no merit leave best at PERSON_NONE even though they are counted.
        if (merit > bestMerit) {
            bestMerit = merit;
            j.best = static_cast<int>(ids[i]);
        }
    }
    return j;
}

bool bAimedAtByOther(int place) { return IsPlaceTargetedByArmy(place, GetPlaceById(place).GetOwnerFactionId()) != 0; }

}  // namespace

// Ranks run from 0 to COURT_RANK_COUNT - 1. The force must pass both the dominance and the
// contribution test before its head's origin or the post table is looked at. POST_NONE covers a
// bad argument, a force too weak and a rank with no free post alike.
int PickFreePostOfRank(int force, int rank) {
    if (!bIsForceIdInRange(force) || rank < 0 || rank >= COURT_RANK_COUNT) return POST_NONE;
    CForce& f = GetForceByIndex(force);
    if (bIsRankPowerTooLow(f.nGetDominance(), rank + 1)) return POST_NONE;
    // The contribution needed grows with the square of the rank counted from 1: rank 0 needs 1,
    // rank 6 needs 49 and rank 7 needs 64.
    if ((rank + 1) * (rank + 1) > f.GetCourtContribution()) return POST_NONE;
    int candidates[POST_COUNT];
    int n = 0;
    // For rank 14 the origin of the force's head settles the one post that can be given. If that
    // post is held, the other posts of the rank are not tried.
    if (rank == 14) {
        const int origin = GetAnyPersonById(f.GetHeadId()).GetOrigin();
        const int post = origin == 0 ? 149 : origin == 2 ? 148 : 147;
        CPost& p = GetPostById(post);
        if (p.GetCourtRank() == rank && p.GetHolderId() >= PERSON_BOUND) candidates[n++] = post;
    } else {
        for (int i = 0; i < POST_COUNT; ++i) {
            CPost& p = GetPostById(i);
            // A holder id at or above PERSON_BOUND marks the post as vacant.
            if (p.GetCourtRank() == rank && p.GetHolderId() >= PERSON_BOUND) candidates[n++] = i;
        }
    }
    if (n == 0) return POST_NONE;
    // The empty case has returned already, so the draw has at least one candidate and a failed
    // search uses up no random number.
    return candidates[Rand(static_cast<uint16_t>(n))];
}

// Aims one rank above the person's present post, or at rank 0 if he has none: a holder of rank 3
// is offered rank 4. A holder of the top rank asks for a rank out of range, which
// PickFreePostOfRank turns into POST_NONE.
int PickNextPostFor(int person) {
    if (!bIsOfficerId(person)) return POST_NONE;
    CPerson& p = GetPerson(person);
    const int force = p.GetForceIndex();
    if (!bIsForceIdInRange(force)) return POST_NONE;
    const int post = p.GetPost();
    const int r = bIsValidPostId(post) ? GetPostById(post).GetCourtRank() + 1 : 0;
    const int found = PickFreePostOfRank(force, r);
    if (found != POST_NONE) return found;
    // Only ranks 0 and 6 may be skipped when they yield nothing. The fallback passes through the
    // same tests for its higher rank, so a force refused rank 6 for a contribution of 40 is
    // refused rank 7 too.
    if (r == 0) return PickFreePostOfRank(force, 1);
    if (r == 6) return PickFreePostOfRank(force, 7);
    return POST_NONE;
}

// Each kind of faction must have enough places, juniors and seniors before anyone is raised. The
// range of classes passed to CountJuniors belongs to the kind. Even with the numbers met the
// result can be PERSON_NONE, since best stays empty when no senior has merit.
int PickPromotionCandidate(int head, int strict) {
    CPerson& h = GetAnyPersonById(head);
    const int faction = h.GetFactionId();
    switch (GetFactionKind(faction)) {
    case FACTION_KIND_FORCE: {
        uint32_t castles[CASTLE_COUNT];
        const int n = QueryCastlesOfLord(head, castles, MASK_LORD_CASTLES, nullptr, COUNTRY_NONE, PROVINCE_ANY);
        int places = n;
        // The strict form counts only castles for which the frontier test gives 0, so a lord of
        // eight castles with three failing it has five and does not reach the six needed below.
        if (strict) {
            places = 0;
            for (int i = 0; i < n; ++i)
                if (TestFrontierCastles(static_cast<int>(castles[i]), 7, 0) == 0) ++places;
        }
        const Juniors j = CountJuniors(head, 1, 5, FACTION_KIND_FORCE);
        // A force needs at least six counted castles and six juniors, two of them of class 5.
        return places > 5 && j.count > 5 && j.seniors >= 2 ? j.best : PERSON_NONE;
    }
    case FACTION_KIND_MERCHANT_HOUSE: {
        CMerchantHouse& house = HouseOf(faction);
        // Counts branches that exist but whose manager id lies at or above FIRST_TOWNSPERSON.
        // PickPlaceForNewLord uses the same test, so these are the branches a new manager can be
        // given.
        int empty = 0;
        for (int i = 0; i < 15; ++i)
            if (house.HasBranch(i) && house.GetBranchManager(i) >= FIRST_TOWNSPERSON) ++empty;
        const Juniors j = CountJuniors(head, 9, 11, FACTION_KIND_MERCHANT_HOUSE);
        return empty > 2 && j.count > 3 && j.seniors >= 2 ? j.best : PERSON_NONE;
    }
    case FACTION_KIND_MOUNTAIN_BAND: {
        uint32_t forts[MOUNTAIN_FORT_COUNT];
        const int n = QueryMountainFortsOfLord(head, forts, 0, nullptr, COUNTRY_NONE, PROVINCE_ANY);
        const Juniors j = CountJuniors(head, 14, 16, FACTION_KIND_MOUNTAIN_BAND);
        return n >= 2 && j.count > 3 && j.seniors >= 2 ? j.best : PERSON_NONE;
    }
    case FACTION_KIND_WATER_BAND: {
        uint32_t forts[SEA_FORT_COUNT];
        const int n = QuerySeaFortsOfLord(head, forts, MASK_LORD_SEA_FORTS, nullptr, COUNTRY_NONE, PROVINCE_ANY);
        const Juniors j = CountJuniors(head, 19, 21, FACTION_KIND_WATER_BAND);
        return n >= (strict ? 2 : 1) && j.count >= (strict ? 4 : 6) && j.seniors >= (strict ? 2 : 1) ? j.best
                                                                                                     : PERSON_NONE;
    }
    default: return PERSON_NONE;
    }
}

// Collects every place that passes the tests for the faction's kind, then draws one with equal
// chances. The strict form adds conditions for forces and merchant houses; for the bands it
// changes nothing.
int PickPlaceForNewLord(int person, int strict) {
    CPerson& c = GetAnyPersonById(person);
    const int faction = c.GetFactionId();
    int places[PLACE_COUNT];
    int n = 0;
    switch (GetFactionKind(faction)) {
    case FACTION_KIND_FORCE: {
        const int head = HeadOf(faction);
        uint32_t castles[CASTLE_COUNT];
        const int count = QueryCastlesOfLord(head, castles, MASK_LORD_CASTLES, nullptr, COUNTRY_NONE, PROVINCE_ANY);
        uint32_t uppers[STATUS_PERSON_COUNT];
        int upperCount = 0;
        // The member list serves only the strict country test below, so the loose form skips the
        // query and leaves the list empty.
        if (strict) upperCount = QueryPersons(uppers, 0, nullptr, faction, PLACE_NONE);
        int kept = 0;
        // Packs the upper-class members to the front of the same array. This loses nothing,
        // because kept never runs ahead of i.
        for (int i = 0; i < upperCount; ++i)
            if (GetAnyPersonById(static_cast<int>(uppers[i])).IsClassInUpperSet()) uppers[kept++] = uppers[i];
        const int seat = GetFactionById(faction).GetHomePlaceId();
        for (int i = 0; i < count; ++i) {
            const int id = static_cast<int>(castles[i]);
            CCastle& castle = GetCastleById(id);
            // A garrison of exactly 5000 is refused and one of 5001 passes.
            if (castle.GetBattleFlag() || castle.GetSoldiers() <= 5000 || bAimedAtByOther(id)) continue;
            // The new lord's castle must be reachable from the faction's seat.
            if (nGetTravelCost(seat, id) == ROUTE_COST_UNREACHED) continue;
            // Strictly, a castle in shortage is passed over, and so is one in a country where an
            // upper-class member already has his home castle.
            if (strict && (castle.IsInShortage() || bHasHomeCastleInCountry(castle.GetCountryId(), uppers, kept)))
                continue;
            places[n++] = id;
        }
        break;
    }
    case FACTION_KIND_MERCHANT_HOUSE: {
        CMerchantHouse& house = HouseOf(faction);
        for (int i = 0; i < 15; ++i) {
            if (!house.HasBranch(i) || house.GetBranchManager(i) < FIRST_TOWNSPERSON) continue;
            // Strictly, a branch must hold at least 25000 in funds; 24999 is too little.
            if (strict && house.GetBranchFunds(i) < 25000) continue;
            places[n++] = house.GetBranchPlace(i);
        }
        break;
    }
    case FACTION_KIND_MOUNTAIN_BAND:
    case FACTION_KIND_WATER_BAND: {
        const bool water = GetFactionKind(faction) == FACTION_KIND_WATER_BAND;
        uint32_t forts[SEA_FORT_COUNT];
        const int count =
            water ? QuerySeaFortsOfLord(person, forts, MASK_LORD_FORTS, nullptr, COUNTRY_NONE, PROVINCE_ANY)
                  : QueryMountainFortsOfLord(person, forts, MASK_LORD_FORTS, nullptr, COUNTRY_NONE, PROVINCE_ANY);
        for (int i = 0; i < count; ++i) {
            const int id = static_cast<int>(forts[i]);
            CPlace& fort = GetPlaceById(id);
            const int soldiers = fort.GetSoldiers();
            if (fort.GetBattleFlag() || bAimedAtByOther(id)) continue;
            // The limits differ by one man: 5000 soldiers are enough for a water band but not for
            // a mountain band.
            if (water ? soldiers < 5000 : soldiers <= 5000) continue;
            places[n++] = id;
        }
        break;
    }
    default: break;
    }
    if (n == 0) return PLACE_NONE;
    return places[Rand(static_cast<uint16_t>(n))];
}

// Followers take the new home and lose their present job, so none goes on with work given to him
// at the old place.
void MoveSubVassalsTo(int person, int place) {
    uint32_t ids[STATUS_PERSON_COUNT];
    const int n = QuerySubordinates(person, ids, MASK_MEMBERS, nullptr, PLACE_NONE, 2);
    for (int i = 0; i < n; ++i) {
        CPerson& p = GetAnyPersonById(static_cast<int>(ids[i]));
        p.SetHomePlace(place);
        p.ClearJob();
    }
}

// Both choices are made in their strict form and checked before the first change, so a failure
// leaves the world as it was. Afterwards the place gets its lord, the lord his new home, his
// followers join him, and his class rises.
void AppointPlaceLord(int faction) {
    if (!bIsValidFactionId(faction)) return;
    const int c = PickPromotionCandidate(HeadOf(faction), 1);
    if (!bIsOfficerId(c)) return;
    const int p = PickPlaceForNewLord(c, 1);
    if (!bIsValidPlaceId(p)) return;
    const int kind = GetFactionKind(faction);
    if (kind == FACTION_KIND_MERCHANT_HOUSE) {
        CMerchantHouse& house = HouseOf(faction);
        // The chosen place id has to be turned back into a branch index, because the manager is
        // stored by branch.
        for (int i = 0; i < 15; ++i)
            if (house.GetBranchPlace(i) == p) {
                house.SetBranchManager(i, c);
                break;
            }
    } else {
        GetPlaceById(p).SetHolderId(c);
    }
    CPerson& person = GetPerson(c);
    person.SetHomePlace(p);
    MoveSubVassalsTo(c, p);
    person.SetClass(GetNewPlaceLordClass(faction, c), 1, 1);
}

// The result lies just above the senior class PickPromotionCandidate drew from: 11 becomes 12 in a
// merchant house, 16 becomes 17 in a mountain band and 21 becomes 22 in a water band. In a force,
// class 5 becomes 6, or 7 from a warrior merit of 10000.
int GetNewPlaceLordClass(int faction, int person) {
    switch (GetFactionKind(faction)) {
    case FACTION_KIND_FORCE: return GetAnyPersonById(person).GetWarriorMerit() >= 10000 ? 7 : 6;
    case FACTION_KIND_MERCHANT_HOUSE: return 12;
    case FACTION_KIND_MOUNTAIN_BAND: return 17;
    default: return 22;
    }
}

// Writes ids to out and returns how many are valid; entries past that count may be left over from
// the filtering. The protagonist's own faction takes the second path, which leaves out the people
// under him.
int nListFactionMembers(int faction, std::span<uint32_t> out) {
    if (faction != GetProtagonistFactionId())
        return QuerySubordinates(HeadOf(faction), out, MASK_MEMBERS, nullptr, PLACE_NONE, 7);
    int n = QueryPersons(
        out, MASK_MEMBERS, [](CPerson& p) -> uint32_t { return bIsNotUnderProtagonist(p); }, faction, PLACE_NONE);
    CPerson& me = GetProtagonist();
    // With this vassal status the members who share the protagonist's home are dropped as well, by
    // packing the others forward in out.
    if (me.GetVassalStatus() == 2) {
        const int home = me.GetHomePlaceId();
        int kept = 0;
        for (int i = 0; i < n; ++i)
            if (GetAnyPersonById(static_cast<int>(out[i])).GetHomePlaceId() != home) out[kept++] = out[i];
        n = kept;
    }
    return n;
}

// Crowded means that more than half of the members live at the head's home and that they exceed a
// minimum for the kind. In a force of 20, 11 at home pass (22 > 20 and 11 > 7), while 10 fail
// because 20 is not more than 20.
int bIsHomeCrowded(int head) {
    CPerson& h = GetAnyPersonById(head);
    const int faction = h.GetFactionId();
    if (!bIsValidFactionId(faction)) return 0;
    uint32_t ids[STATUS_PERSON_COUNT];
    const int m = QueryPersons(ids, 0, nullptr, faction, PLACE_NONE);
    int c = 0;
    for (int i = 0; i < m; ++i)
        if (GetAnyPersonById(static_cast<int>(ids[i])).GetHomePlaceId() == h.GetHomePlaceId()) ++c;
    const int least = GetFactionKind(faction) == FACTION_KIND_FORCE ? 7 : 4;
    return 2 * c > m && c > least ? 1 : 0;
}

// Turns away the protagonist, his rival, qualified persons, those outside the lower four classes
// and anyone with subordinates of his own. The query gets no buffer because only its count matters
// here.
int bIsRetainerCandidate(CPerson& person) {
    if (person.IsProtagonist() || !person.IsClassInLowerFour() || person.bIsQualified()) return 0;
    if (QuerySubordinates(person.GetId(), nullptr, 0x80000000, nullptr, PLACE_NONE, 2) != 0) return 0;
    return person.GetId() == GetProtagonistTable().GetRivalPerson() ? 0 : 1;
}

namespace {
// Fits the test to the callback signature QuerySubordinates takes; the second argument is not
// used.
uint32_t RetainerFilterScore(CPerson& p, int) { return static_cast<uint32_t>(bIsRetainerCandidate(p)); }
}  // namespace

// Looks for candidates at the faction's home and moves one to the given place under its lord.
// Nothing happens if there is no candidate.
void AttachRetainerAt(int place, int faction) {
    uint32_t ids[STATUS_PERSON_COUNT];
    const int n = QuerySubordinates(HeadOf(faction), ids, MASK_MEMBERS, RetainerFilterScore,
                                    GetFactionById(faction).GetHomePlaceId(), 1);
    if (n == 0) return;
    int lord = GetPlaceById(place).GetHolderId();
    // For a merchant house the branch manager replaces the place's holder as the lord to be
    // served.
    if (GetFactionKind(faction) == FACTION_KIND_MERCHANT_HOUSE) {
        CMerchantHouse& house = HouseOf(faction);
        for (int i = 0; i < 15; ++i)
            if (house.GetBranchPlace(i) == place) lord = house.GetBranchManager(i);
    }
    // The keys are each candidate's compatibility with the lord, and the ids are sorted along with
    // them, so ids[0] is then the person whose key sorts first. A single candidate needs no
    // sorting.
    if (n > 1) {
        uint32_t keys[STATUS_PERSON_COUNT];
        for (int i = 0; i < n; ++i) keys[i] = static_cast<uint32_t>(GetCompatibility(static_cast<int>(ids[i]), lord));
        CMergeSorter sorter;
        sorter.Sort(1, static_cast<uint32_t>(n), CompareUnsignedForSort, keys, ids, nullptr);
    }
    CPerson& chosen = GetAnyPersonById(static_cast<int>(ids[0]));
    chosen.SetHomePlace(place);
    chosen.SetStanding(3, lord);
}

// Sends out at most one retainer per call, and only while the head's home is crowded. The place
// with the fewest of its holder's people wins.
void DisperseRetainers(int faction) {
    if (!bIsValidFactionId(faction) || !bIsHomeCrowded(HeadOf(faction))) return;
    int best = PLACE_NONE, bestPeople = 0;
    // Passes over places in battle, held by the resident protagonist or targeted by an army. Both
    // head counts must be below 4, the first taken at this place and the second with no place
    // given. Ties keep the earlier place: counts of 2, 1 and 1 choose the second.
    auto consider = [&](int place, int holder) {
        CPlace& p = GetPlaceById(place);
        if (p.GetBattleFlag() || p.bIsHeldByResidentProtagonist() || IsPlaceTargetedByArmy(place, FACTION_NONE)) return;
        const int c1 = QuerySubordinates(holder, nullptr, MASK_MEMBERS, nullptr, place, 7);
        const int c2 = QuerySubordinates(holder, nullptr, MASK_MEMBERS, nullptr, PLACE_NONE, 4);
        if (c1 >= 4 || c2 >= 4) return;
        if (best == PLACE_NONE || c1 < bestPeople) best = place, bestPeople = c1;
    };
    if (GetFactionKind(faction) == FACTION_KIND_MERCHANT_HOUSE) {
        CMerchantHouse& house = HouseOf(faction);
        for (int i = 0; i < 15; ++i) {
            // The main branch is left out, as are branches without a manager who is a person and
            // the one the protagonist manages.
            if (i == house.GetMainBranch() || !house.HasBranch(i)) continue;
            const int manager = house.GetBranchManager(i);
            if (!bIsPersonId(manager) || manager == GetProtagonistId()) continue;
            consider(house.GetBranchPlace(i), manager);
        }
    } else {
        uint32_t mask = GetFactionKind(faction) == FACTION_KIND_FORCE           ? 0x2000000
                        : GetFactionKind(faction) == FACTION_KIND_MOUNTAIN_BAND ? 0x1000000
                                                                                : 0x800000;
        uint32_t places[PLACE_COUNT];
        const int n = QueryPlaces(
            places, mask, [](CPlace& p) -> uint32_t { return bIsHeldFromElsewhere(p); }, faction, COUNTRY_NONE,
            PROVINCE_ANY);
        for (int i = 0; i < n; ++i) {
            const int id = static_cast<int>(places[i]);
            consider(id, GetPlaceById(id).GetHolderId());
        }
    }
    if (best != PLACE_NONE) AttachRetainerAt(best, faction);
}

// Sums the garrisons of the faction's places; a faction without places gives 0.
int nGetFactionSoldiers(int faction) {
    uint32_t places[PLACE_COUNT];
    const int n = QueryPlaces(places, 0, nullptr, faction, COUNTRY_NONE, PROVINCE_ANY);
    int sum = 0;
    for (int i = 0; i < n; ++i) sum += GetPlaceById(static_cast<int>(places[i])).GetSoldiers();
    return sum;
}
