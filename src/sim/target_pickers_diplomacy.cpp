// The pickers of the diplomacy jobs: the neighbour a lord's faction allies
// with, breaks with, dominates, serves, makes war on, reconciles with or
// courts, the court town, and the faction whose strategy is watched. Most
// look one route out from the lord's places and mark the owners they find.
#include "sim/target_pickers.h"

#include "sim/random_alt.h"
#include "world/band_tables.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/fort_network.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/queries.h"
#include "world/route_search.h"
#include "world/world_constants.h"
#include "world/world_data.h"

#include <algorithm>
#include <bitset>
#include <functional>
#include <vector>

namespace {

// Chooses a faction for each diplomatic move in two passes. The first marks factions in a bitset,
// either by walking the owners next to the lord's places or by scanning faction ids, using
// relation and friendship tests. The second, Collect, applies the costlier tests to each marked
// faction once, and Draw picks one at random or answers FACTION_NONE. Neighbours,
// bIsHeadAvailable, bHasFundsAtHome and nListLordBasePlaces are shared with other pickers. Most
// lookups take a valid faction id for granted, so the public pickers check it before anything
// else.
constexpr int ROUTE_SLOTS = 8;
// Route ids from here on have no record, and Neighbours treats such a slot as empty.
constexpr int ROUTE_ID_END = 489;
constexpr int TARGET_PICKERS_DIPLOMACY_FRIENDLY_LEVEL = 4;
// Lower values mean a better match: 15 passes bCompatible and 16 fails. PickWar asks for the
// reverse, above 15, so one head cannot suit both an alliance and a war.
constexpr int COMPATIBLE = 16;
constexpr int COURT_TOWN = 212;
constexpr int COURT_CONTRIBUTION_FULL = 255;

// Neighbours calls this only for the two route-based kinds; the fort network and the waterways do
// their own checks.
bool bKeeps(NeighbourKind kind, int place) {
    switch (kind) {
    case CASTLES: return bIsCastleId(place);
    case CASTLES_OR_FORTS: return bIsCastleId(place) || bIsMountainFortId(place) || bIsSeaFortId(place);
    case MOUNTAIN_FORTS: return bIsMountainFortId(place);
    case SEA_FORTS: return bIsValidPlaceId(place);
    }
    return false;
}

}  // namespace

// The result can hold the same place twice, for instance when two routes lead to it, so callers
// that draw from it must remove duplicates first.
std::vector<int> Neighbours(int place, NeighbourKind kind) {
    std::vector<int> out;
    if (kind == MOUNTAIN_FORTS) {
        for (int i = 0; i < 4; ++i) {
            const int n = GetMountainFortNeighbour(place, i);
            if (bIsMountainFortId(n)) out.push_back(n);
        }
    } else if (kind == SEA_FORTS) {
        const int zone = GetPlaceStaticRecord(place).waterway;
        // A place that lies on no waterway has no sea neighbours, so the list comes back empty.
        if (!bIsValidWaterwayIndex(zone)) return out;
        for (int k = 0; k < 3; ++k) {
            const int next = GetWaterwayTable().GetZone(zone).GetNeighbour(k);
            // Unused neighbour slots fall outside 0 to 15 and must be skipped before the zone is
            // looked up.
            if (next < 0 || next >= 16) continue;
            const int port = GetWaterwayTable().GetZone(next).GetPort();
            // The port is kept whatever kind of place it is; callers that want only sea forts
            // filter it themselves.
            if (port >= 0 && port < PLACE_COUNT) out.push_back(port);
        }
    } else {
        for (int i = 0; i < ROUTE_SLOTS; ++i) {
            const int route = GetPlaceById(place).GetRouteSlot(i);
            const RouteRecord* row = route < ROUTE_ID_END ? GetRouteRecord(route) : nullptr;
            if (!row) continue;
            // A route record serves both of its ends, so the far end depends on the place we start
            // from.
            const int other = row->GetOtherEnd(place);
            if (bKeeps(kind, other)) out.push_back(other);
        }
    }
    return out;
}

namespace {

// Walks the neighbours of the lord's places whose owner is another faction
// and which are not in battle; the visitor may stop the walk (false).
void WalkNeighbourOwners(int a, int lord, NeighbourKind kind, const std::function<bool(int)>& visit) {
    uint32_t bases[PLACE_COUNT];
    const int n = nListLordBasePlaces(a, lord, bases);
    for (int i = 0; i < n; ++i) {
        for (int next : Neighbours(static_cast<int>(bases[i]), kind)) {
            CPlace& place = GetPlaceById(next);
            const int owner = place.GetOwnerFactionId();
            if (!bIsValidFactionId(owner) || owner == a || place.GetBattleFlag()) continue;
            // Returning here leaves both loops, so a visitor that answers false ends the whole
            // walk and not just the current base.
            if (!visit(owner)) return;
        }
    }
}

using Marks = std::bitset<FACTION_COUNT>;

// An empty list must be answered before the draw, because the RandAlt result is used as an index.
int Draw(const std::vector<int>& candidates) {
    if (candidates.empty()) return FACTION_NONE;
    return candidates[RandAlt(static_cast<int32_t>(candidates.size()))];
}

// Each marked faction is tested once and listed once, in id order, so an owner met at five places
// has the same chance as one met at a single place.
std::vector<int> Collect(const Marks& marks, const std::function<bool(int)>& candidate) {
    std::vector<int> out;
    for (int o = 0; o < FACTION_COUNT; ++o)
        if (marks[o] && candidate(o)) out.push_back(o);
    return out;
}

CFaction& TargetPickersDiplomacyF(int id) { return GetFactionById(id); }
int Head(int faction) { return TargetPickersDiplomacyF(faction).GetHeadId(); }
bool bServesNoForce(int a) { return TargetPickersDiplomacyF(a).GetMasterForce() == FACTION_NONE; }
// The availability test must stay first, as it proves that the head is a real person before his
// compatibility is read.
bool bCompatible(int lord, int faction) {
    return bIsHeadAvailable(faction) && GetCompatibility(lord, Head(faction)) < COMPATIBLE;
}

int SeatOf(int faction) { return TargetPickersDiplomacyF(faction).GetHomePlaceId(); }
// The seat may be lost to another owner and still count, as long as that owner is not a and no
// battle is going on there.
bool bSeatFree(int faction, int a) {
    const int seat = SeatOf(faction);
    return bIsValidPlaceId(seat) && GetPlaceById(seat).GetOwnerFactionId() != a && !GetPlaceById(seat).GetBattleFlag();
}

// The alliance pickers go on only while those a already has ties with
// weigh no more than half of those it is at odds with.
bool bIsBalanced(int a, int first, int end, bool activeOnly) {
    uint32_t odds = 0, ties = 0;
    for (int o = first; o < end; ++o) {
        // With activeOnly unset, inactive factions weigh in too; the force picker sets it and the
        // band picker does not.
        if (o == a || (activeOnly && !TargetPickersDiplomacyF(o).IsActive())) continue;
        const uint32_t d = static_cast<uint32_t>(TargetPickersDiplomacyF(o).nGetDominance());
        // The two tests are independent, so one faction can add its dominance to both sums.
        if (TargetPickersDiplomacyF(a).GetFriendshipLevel(o) < 1) odds += d;
        if (TargetPickersDiplomacyF(a).GetRelationStatus(o) != RELATION_NONE) ties += d;
    }
    // With odds of 10000, ties of 5000 still pass and 5001 do not. A faction without any ties
    // passes whatever its odds.
    return 2 * ties <= odds;
}

// No map walk is made: every band of the same kind is a candidate wherever it sits, which is why
// the seat is checked here directly.
int PickAllyBand(int a, int lord, bool mountain) {
    const int first = mountain ? FIRST_MOUNTAIN_BAND_FACTION : FIRST_WATER_BAND_FACTION;
    const int end = first + BAND_COUNT;
    if (!(mountain ? TargetPickersDiplomacyF(a).IsMountainBand() : TargetPickersDiplomacyF(a).IsWaterBand()))
        return FACTION_NONE;
    if (!bIsBalanced(a, first, end, false)) return FACTION_NONE;
    Marks marks;
    for (int o = first; o < end; ++o) {
        if (o == a || !TargetPickersDiplomacyF(o).IsActive() || !bIsValidPlaceId(SeatOf(o)) ||
            GetPlaceById(SeatOf(o)).GetBattleFlag())
            continue;
        const int ma = TargetPickersDiplomacyF(a).GetMasterForce(), mo = TargetPickersDiplomacyF(o).GetMasterForce();
        // Two bands may ally only if both are free of a master or both serve the same one; a free
        // band and a serving band never match.
        const bool sameMaster = (ma == FACTION_NONE && mo == FACTION_NONE) || (ma != FACTION_NONE && ma == mo);
        if (TargetPickersDiplomacyF(a).GetRelationStatus(o) == RELATION_NONE &&
            TargetPickersDiplomacyF(a).GetFriendshipLevel(o) > 3 && sameMaster)
            marks.set(o);
    }
    return Draw(Collect(marks, [&](int o) { return bCompatible(lord, o); }));
}

int PickBandToBreakWith(int a, bool mountain) {
    if (!(mountain ? TargetPickersDiplomacyF(a).IsMountainBand() : TargetPickersDiplomacyF(a).IsWaterBand()))
        return FACTION_NONE;
    Marks marks;
    for (int o = 0; o < FACTION_COUNT; ++o) {
        // A band can break with any force, but among bands only with those of its own kind.
        const bool kind =
            TargetPickersDiplomacyF(o).IsForce() ||
            (mountain ? TargetPickersDiplomacyF(o).IsMountainBand() : TargetPickersDiplomacyF(o).IsWaterBand());
        if (o == a || !kind || !TargetPickersDiplomacyF(o).IsActive() || !bSeatFree(o, a)) continue;
        // Some relation must exist, and it must have cooled to below level 4; a tie with a
        // well-liked faction is left alone.
        if (TargetPickersDiplomacyF(a).GetRelationStatus(o) != RELATION_NONE &&
            TargetPickersDiplomacyF(a).GetFriendshipLevel(o) < TARGET_PICKERS_DIPLOMACY_FRIENDLY_LEVEL)
            marks.set(o);
    }
    return Draw(Collect(marks, [](int o) { return bIsHeadAvailable(o) != 0; }));
}

// All four conditions must hold: a non-zero spirit, a temperament other than 2, ambition of 50 or
// more and grand policy 2. PickForceToServe wants spirit 0, so the same lord cannot qualify for
// both.
bool bGatesWar(int a, int lord) {
    if (!bIsPersonId(lord)) return false;
    CPerson& l = GetPerson(lord);
    return l.GetSpirit() != 0 && l.GetTemperament() != 2 && l.GetAmbition() > 49 &&
           TargetPickersDiplomacyF(a).GetGrandPolicy() == 2;
}

int PickWar(int a, int lord, NeighbourKind kind, bool forceOnly) {
    // Set when a neighbour at friendship level 0 turns up. It cancels the pick entirely, even if
    // other targets were marked before it.
    bool hatred = false;
    Marks marks;
    WalkNeighbourOwners(a, lord, kind, [&](int o) {
        const int level = TargetPickersDiplomacyF(a).GetFriendshipLevel(o);
        if (level == 0) {
            hatred = true;
            return false;
        }
        // Only levels 1 to 3 without a relation qualify. For forces, the target must also serve no
        // other force.
        if (TargetPickersDiplomacyF(a).GetRelationStatus(o) == RELATION_NONE && level >= 1 && level <= 3 &&
            (!forceOnly || bServesNoForce(o)))
            marks.set(o);
        return true;
    });
    if (hatred) return FACTION_NONE;
    return Draw(Collect(marks, [&](int o) {
        // The walk finds owners by place, so a castle may belong to a band; this keeps only owners
        // of the kind that matches the search.
        const bool kindOk = kind == CASTLES          ? TargetPickersDiplomacyF(o).IsForce() != 0
                            : kind == MOUNTAIN_FORTS ? TargetPickersDiplomacyF(o).IsMountainBand() != 0
                                                     : TargetPickersDiplomacyF(o).IsWaterBand() != 0;
        return kindOk && bIsHeadAvailable(o) && GetCompatibility(lord, Head(o)) > 15;
    }));
}

// The scale of a band's forts and their number: how hard it is to bring
// under a lord.
bool bIsBandWeak(int o) {
    uint32_t places[PLACE_COUNT];
    uint32_t n = static_cast<uint32_t>(QueryPlaces(places, 0, nullptr, o, COUNTRY_NONE, PROVINCE_ANY));
    uint32_t scales = 0;
    for (uint32_t i = 0; i < n; ++i)
        scales += static_cast<uint32_t>(GetPlaceById(static_cast<int>(places[i])).GetScale());
    // A band without places would otherwise divide by zero; with n as 1 and no scales it comes out
    // as weak.
    if (n == 0) n = 1;
    const uint32_t m = TargetPickersDiplomacyF(o).IsMountainBand() ? 12 : 16;
    // Average scale plus one is multiplied by a factor that grows with the number of places, all
    // in whole numbers. For a mountain band averaging 10, four places give 11 * 16 / 12 = 14,
    // which is weak, and five give 11 * 17 / 12 = 15, which is not.
    return ((scales / n + 1) * (n + m)) / m < 15;
}

}  // namespace

// The faction id and the head's id are both checked here, so callers may look up the head freely
// after a 1.
int bIsHeadAvailable(int faction) {
    if (!bIsValidFactionId(faction)) return 0;
    const int head = Head(faction);
    if (!bIsPersonId(head)) return 0;
    CPerson& h = GetPerson(head);
    if (!h.bExists() || h.bIsIll() || h.IsAbsent() || h.bIsInArmy()) return 0;
    const int home = h.GetHomePlaceId();
    // Only a valid home in battle makes the head unavailable; a head without a valid home can
    // still receive an envoy.
    return bIsValidPlaceId(home) && GetPlaceById(home).GetBattleFlag() ? 0 : 1;
}

// A 1 also proves that the lord's id and his home are valid. PickBandToReconcile and PickCourtTown
// depend on that when they look him up afterwards.
int bHasFundsAtHome(int lord, int funds) {
    if (!bIsAnyPersonId(lord)) return 0;
    const int home = GetAnyPersonById(lord).GetHomePlaceId();
    return bIsValidPlaceId(home) && GetPlaceById(home).GetWarFunds() >= funds ? 1 : 0;
}

int nListLordBasePlaces(int a, int lord, std::span<uint32_t> out) {
    // Nobody holds the places without a holder.
    if (!bIsPersonId(lord)) return 0;
    // A lord in the top set looks out from all places of faction a, others only from the places
    // they hold themselves. The buffer should have room for PLACE_COUNT entries, as the callers
    // here provide.
    if (GetAnyPersonById(lord).IsClassInTopSet()) return QueryPlaces(out, 0, nullptr, a, COUNTRY_NONE, PROVINCE_ANY);
    return QueryPlacesOfLord(lord, out, 0, nullptr, COUNTRY_NONE, PROVINCE_ANY);
}

int PickAllyForce(int a, int lord) {
    if (!bIsForceFactionId(a) || !TargetPickersDiplomacyF(a).IsForce() || !bServesNoForce(a)) return FACTION_NONE;
    // Forces occupy the ids from 0 up to FORCE_COUNT, so the balance is struck among active forces
    // only.
    if (!bIsBalanced(a, 0, FORCE_COUNT, true)) return FACTION_NONE;
    Marks marks;
    WalkNeighbourOwners(a, lord, CASTLES, [&](int o) {
        // An ally must be without a relation so far and liked at level 4 or more.
        if (TargetPickersDiplomacyF(a).GetRelationStatus(o) == RELATION_NONE &&
            TargetPickersDiplomacyF(a).GetFriendshipLevel(o) > 3)
            marks.set(o);
        return true;
    });
    return Draw(Collect(marks, [&](int o) { return bCompatible(lord, o); }));
}

// The id is checked here because PickAllyBand looks the faction up at once.
int PickAllyMountainBand(int a, int lord) { return bIsValidFactionId(a) ? PickAllyBand(a, lord, true) : FACTION_NONE; }
int PickAllyWaterBand(int a, int lord) { return bIsValidFactionId(a) ? PickAllyBand(a, lord, false) : FACTION_NONE; }

int PickForceToBreakWith(int a, int lord) {
    if (!bIsValidFactionId(a) || !TargetPickersDiplomacyF(a).IsForce()) return FACTION_NONE;
    Marks marks;
    WalkNeighbourOwners(a, lord, CASTLES, [&](int o) {
        // Same rule as for the bands, but only owners of castles next to the lord's places are
        // considered.
        if (TargetPickersDiplomacyF(a).GetRelationStatus(o) != RELATION_NONE &&
            TargetPickersDiplomacyF(a).GetFriendshipLevel(o) < TARGET_PICKERS_DIPLOMACY_FRIENDLY_LEVEL)
            marks.set(o);
        return true;
    });
    return Draw(Collect(marks, [](int o) { return bIsHeadAvailable(o) != 0; }));
}

int PickMountainBandToBreakWith(int a) { return bIsValidFactionId(a) ? PickBandToBreakWith(a, true) : FACTION_NONE; }
int PickWaterBandToBreakWith(int a) { return bIsValidFactionId(a) ? PickBandToBreakWith(a, false) : FACTION_NONE; }

int PickForceToDominate(int a, int lord) {
    if (!bIsValidFactionId(a) || !TargetPickersDiplomacyF(a).IsForce() || !bServesNoForce(a)) return FACTION_NONE;
    Marks marks;
    WalkNeighbourOwners(a, lord, CASTLES_OR_FORTS, [&](int o) {
        const int status = TargetPickersDiplomacyF(a).GetRelationStatus(o);
        // o has no vassal of its kind but a.
        if (status != RELATION_SERVES && status != RELATION_MASTER_OF && TargetPickersDiplomacyF(a).HasNoOtherVassal(o))
            marks.set(o);
        return true;
    });
    const uint32_t mine = static_cast<uint32_t>(TargetPickersDiplomacyF(a).nGetDominance());
    return Draw(Collect(marks, [&](int o) {
        if (TargetPickersDiplomacyF(o).IsMerchantHouse()) return false;
        // This is how much the target likes a, not how much a likes the target.
        const int liking = TargetPickersDiplomacyF(o).GetFriendship(a);
        for (int x = 0; x < FORCE_COUNT; ++x)
            if (x != a && x != o && TargetPickersDiplomacyF(x).IsActive() &&
                TargetPickersDiplomacyF(o).GetFriendship(x) > liking)
                return false;
        if (TargetPickersDiplomacyF(o).IsForce()) {
            // A force must have at most a third of a's dominance: with 9000, a target of 3000
            // passes and 3001 fails. Bands are judged by bIsBandWeak instead.
            if (static_cast<uint64_t>(TargetPickersDiplomacyF(o).nGetDominance()) * 3 > mine) return false;
        } else if (!bIsBandWeak(o)) {
            return false;
        }
        return bIsHeadAvailable(o) != 0;
    }));
}

int PickForceToServe(int a, int lord) {
    if (!bIsValidFactionId(a) || !TargetPickersDiplomacyF(a).IsForce() || !bServesNoForce(a)) return FACTION_NONE;
    // Only a lord with spirit 0 will submit; any other value ends the pick before the walk.
    if (!bIsAnyPersonId(lord) || GetAnyPersonById(lord).GetSpirit() != 0) return FACTION_NONE;
    Marks marks;
    WalkNeighbourOwners(a, lord, CASTLES, [&](int o) {
        const int status = TargetPickersDiplomacyF(a).GetRelationStatus(o);
        // o serves nobody of its kind but a.
        if (status != RELATION_SERVES && status != RELATION_MASTER_OF && TargetPickersDiplomacyF(a).HasNoOtherMaster(o))
            marks.set(o);
        return true;
    });
    const uint64_t mine = static_cast<uint64_t>(TargetPickersDiplomacyF(a).nGetDominance());
    return Draw(Collect(marks, [&](int o) {
        const uint64_t theirs = static_cast<uint64_t>(TargetPickersDiplomacyF(o).nGetDominance());
        // The new master needs at least 10000 dominance and three times that of a. With 3000 the
        // floor of 10000 decides; with 4000 the master needs 12000.
        return TargetPickersDiplomacyF(o).IsForce() && theirs >= 10000 && mine * 3 <= theirs && bIsHeadAvailable(o);
    }));
}

int PickBandMaster(int a, int lord) {
    if (!bIsValidFactionId(a)) return FACTION_NONE;
    Marks marks;
    WalkNeighbourOwners(a, lord, CASTLES, [&](int o) {
        const int status = TargetPickersDiplomacyF(a).GetRelationStatus(o);
        if (status != RELATION_SERVES && status != RELATION_MASTER_OF && TargetPickersDiplomacyF(a).HasNoOtherMaster(a))
            marks.set(o);
        return true;
    });
    return Draw(Collect(marks, [&](int o) {
        // The master must be a force with at least 2000 dominance, and a must like it at 15 or
        // more on the raw friendship scale, not the level used elsewhere.
        return TargetPickersDiplomacyF(o).IsForce() && TargetPickersDiplomacyF(o).nGetDominance() >= 2000 &&
               TargetPickersDiplomacyF(a).GetFriendship(o) > 14 && bIsHeadAvailable(o);
    }));
}

int PickWarTarget(int a, int lord) {
    // The order matters: the id is checked before any lookup, and bGatesWar relies on it when it
    // reads the faction's policy.
    if (!bIsValidFactionId(a) || !TargetPickersDiplomacyF(a).IsForce() || !bServesNoForce(a) || !bGatesWar(a, lord))
        return FACTION_NONE;
    return PickWar(a, lord, CASTLES, true);
}

int PickMountainWarTarget(int a, int lord) {
    if (!bIsValidFactionId(a) || !TargetPickersDiplomacyF(a).IsMountainBand() || !bGatesWar(a, lord))
        return FACTION_NONE;
    return PickWar(a, lord, MOUNTAIN_FORTS, false);
}

int PickWaterWarTarget(int a, int lord) {
    if (!bIsValidFactionId(a) || !TargetPickersDiplomacyF(a).IsWaterBand() || !bGatesWar(a, lord)) return FACTION_NONE;
    return PickWar(a, lord, SEA_FORTS, false);
}

int PickForceToReconcile(int a, int lord, int funds) {
    if (!bIsValidFactionId(a) || !bHasFundsAtHome(lord, funds) || !bServesNoForce(a)) return FACTION_NONE;
    Marks marks;
    WalkNeighbourOwners(a, lord, CASTLES_OR_FORTS, [&](int o) {
        // Only neighbours at the lowest level, 0, are worth reconciling with here.
        if (TargetPickersDiplomacyF(a).GetFriendshipLevel(o) == 0) marks.set(o);
        return true;
    });
    const std::vector<int> found = Collect(marks, [&](int o) { return bCompatible(lord, o); });
    uint64_t sum = 0;
    for (int o : found)
        sum = std::min<uint64_t>(sum + static_cast<uint32_t>(TargetPickersDiplomacyF(o).nGetDominance()), 4294967295u);
    // Peace is sought only under pressure: at least two such neighbours whose combined dominance
    // is twice a's or more. With 5000, a sum of 9999 is refused and 10000 accepted.
    if (found.size() < 2 ||
        static_cast<uint64_t>(static_cast<uint32_t>(TargetPickersDiplomacyF(a).nGetDominance())) * 2 > sum)
        return FACTION_NONE;
    return Draw(found);
}

int PickBandToReconcile(int a, int lord, int funds) {
    if (!bIsValidFactionId(a) || !bHasFundsAtHome(lord, funds)) return FACTION_NONE;
    Marks marks;
    // Bands come after the other factions from this id on, and both kinds are scanned whatever the
    // kind of a.
    for (int o = FIRST_MOUNTAIN_BAND_FACTION; o < FACTION_COUNT; ++o) {
        if (o == a || !(TargetPickersDiplomacyF(o).IsMountainBand() || TargetPickersDiplomacyF(o).IsWaterBand()) ||
            !TargetPickersDiplomacyF(o).IsActive() || !bSeatFree(o, a))
            continue;
        if (TargetPickersDiplomacyF(a).GetFriendshipLevel(o) == 0) marks.set(o);
    }
    const int home = GetAnyPersonById(lord).GetHomePlaceId();
    const int mine = bIsValidPlaceId(home) ? GetPlaceById(home).GetSoldiers() : 0;
    const std::vector<int> found = Collect(marks, [&](int o) {
        if (!bCompatible(lord, o)) return false;
        const int theirHome = GetPerson(Head(o)).GetHomePlaceId();
        // Only bands whose head's home has strictly more soldiers than the lord's home count as a
        // threat.
        return bIsValidPlaceId(theirHome) && mine < GetPlaceById(theirHome).GetSoldiers();
    });
    // As with forces, a single hostile band is not enough; two must pass before one is drawn.
    return found.size() < 2 ? FACTION_NONE : Draw(found);
}

int PickGoodwillTarget(int a, int lord, int funds) {
    if (!bIsValidFactionId(a) || !bHasFundsAtHome(lord, funds)) return FACTION_NONE;
    Marks marks;
    WalkNeighbourOwners(a, lord, CASTLES_OR_FORTS, [&](int o) {
        const int level = TargetPickersDiplomacyF(a).GetFriendshipLevel(o);
        // Level 0 is left to the reconciling pickers, and level 6 is skipped as well, so levels 1
        // to 5 remain.
        if (level != 0 && level != 6) marks.set(o);
        return true;
    });
    return Draw(Collect(marks, [&](int o) { return bCompatible(lord, o); }));
}

int PickCourtTown(int lord, int funds) {
    if (!bHasFundsAtHome(lord, funds)) return PLACE_NONE;
    const int faction = GetAnyPersonById(lord).GetFactionId();
    if (!bIsForceFactionId(faction) || !TargetPickersDiplomacyF(faction).IsForce()) return PLACE_NONE;
    // The town is fixed, so there is no draw; the errand is offered until the force's contribution
    // reaches 255.
    return GetForceByIndex(faction).GetCourtContribution() != COURT_CONTRIBUTION_FULL ? COURT_TOWN : PLACE_NONE;
}

int PickFactionToWatch(int a) {
    if (!bIsValidFactionId(a)) return FACTION_NONE;
    uint32_t list[FACTION_COUNT * 4];
    int n = 0;
    // The list of reachable factions comes from the fort network for a mountain band and from the
    // reach query for a force; other kinds have nothing to watch.
    if (TargetPickersDiplomacyF(a).IsMountainBand())
        n = nListMountainBandReach(list, FactionIdToMountainBandIndex(a), 16);
    else if (TargetPickersDiplomacyF(a).IsForce()) n = nListReachableFactions(list, a, 8);
    else return FACTION_NONE;
    const int mine = GetProtagonistFactionId();
    std::vector<int> kept;
    for (int i = 0; i < n; ++i) {
        const int o = static_cast<int>(list[i]);
        if (!bIsValidFactionId(o) || o == a || o == mine) continue;
        // Only a's own view is tested here: no relation with the target and a friendship level
        // below 4.
        if (TargetPickersDiplomacyF(a).GetRelationStatus(o) != RELATION_NONE ||
            TargetPickersDiplomacyF(a).GetFriendshipLevel(o) >= TARGET_PICKERS_DIPLOMACY_FRIENDLY_LEVEL)
            continue;
        // Hostility is checked in both directions, so either side's is enough to drop the target.
        if (TargetPickersDiplomacyF(a).HasHostility(o) || TargetPickersDiplomacyF(o).HasHostility(a)) continue;
        const int head = Head(o);
        if (!bIsPersonId(head)) continue;
        CPerson& h = GetPerson(head);
        // Stricter than bIsHeadAvailable: the head must also belong to the top class set, so the
        // checks are spelled out here.
        if (!h.bExists() || h.bIsIll() || h.bIsInArmy() || h.IsAbsent() || !h.IsClassInTopSet()) continue;
        const int home = h.GetHomePlaceId();
        if (bIsValidPlaceId(home) && GetPlaceById(home).GetBattleFlag()) continue;
        kept.push_back(o);
    }
    return Draw(kept);
}
