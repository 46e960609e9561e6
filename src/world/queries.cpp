/*
 * Scans the world's tables by id and collects the ids that pass a bit mask and optional owner or
 * area limits. A typical query picks an id range, runs the filters and hands each survivor to
 * Scan, which scores it, writes it to the caller's output and keeps the best one in a global slot
 * for that kind. The matching getter reads that slot, so it must be called before another query of
 * the same kind runs, and filters or scorers must not start such a query themselves. Mask bits
 * have no common meaning: the same bit can stand for different tests in different filters.
 */
#include "world/queries.h"

#include "engine/base.h"
#include "world/faction.h"
#include "world/army_table.h"
#include "world/catalogue.h"
#include "world/force.h"
#include "world/goods.h"
#include "world/item_table.h"
#include "world/protagonist.h"
#include "world/trade_routes.h"
#include "world/house_tables.h"
#include "world/person.h"
#include "world/person_links.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/post_table.h"
#include "world/world_data.h"

namespace {

// Related queries share a slot: all person and officer queries write g_personBest, and castles,
// forts, towns and mixed places all write g_placeBest.
uint32_t g_personBest = PERSON_NONE;
uint32_t g_subordinateBest = PERSON_NONE;
uint32_t g_placeBest = PLACE_NONE;
uint32_t g_factionBest = FACTION_NONE;
uint32_t g_forceBest = FORCE_NONE;
uint32_t g_postBest = POST_NONE;

// The common scan's bookkeeping: the best-of slot, the best score and the
// count of kept ids.
class Scan {
public:
    // The slot is cleared as soon as a Scan is built, so a query that finds nothing or returns
    // early does not leave an older answer behind.
    Scan(QueryOut out, uint32_t& best, uint32_t none) : m_out(out), m_best(best) { m_best = none; }

    // Scores a candidate that passed its tests; false when the score drops it.
    template <class F>
    bool Keep(uint32_t id, bool hasScore, F score) {
        uint32_t s = 0;
        if (hasScore) {
            s = score();
            // A score of zero rejects the candidate entirely: it is neither listed nor counted. A
            // scorer can therefore act as one more filter.
            if (s == 0) return false;
        }
        // The highest score wins and ties are settled by a draw. Without a scorer every candidate
        // ties at zero, so the choice among them rests on the draws alone.
        if (s > m_bestScore || (s == m_bestScore && Chance(50))) {
            m_bestScore = s;
            m_best = id;
        }
        // The count before the increment is the output position, so ids are written without gaps
        // in scan order.
        m_out.Put(m_count, id);
        ++m_count;
        return true;
    }
    int Count() const { return m_out.Result(m_count); }

private:
    QueryOut m_out;
    uint32_t& m_best;
    uint32_t m_bestScore = 0;
    int m_count = 0;
};

// Valid for bits 0 to 31, with bit 0 the lowest.
bool Has(uint32_t mask, int bit) { return (mask >> bit) & 1; }

// The tests the person and officer filters share.
bool PassesCommon(CPerson& p, uint32_t mask, bool& decided) {
    // Set only when bit 31 admits the protagonist outright. Callers must look at it first, as it
    // tells them to skip their own tests too.
    decided = false;
    int me = GetProtagonistId();
    bool isMe = p.GetId() == me;
    // Tested before everything else, so with bit 31 set the protagonist passes even if he is ill
    // or absent, or if bit 30 would leave him out.
    if (Has(mask, 31) && isMe) {
        decided = true;
        return true;
    }
    if (Has(mask, 30) && isMe) return false;
    // Bits 27, 26 and 25 let people in, while the other state bits below keep people out. Mask 0
    // therefore means living, debuted and not missing.
    if (!Has(mask, 27) && p.bIsDead()) return false;
    if (!Has(mask, 26) && !p.bHasDebuted()) return false;
    if (!Has(mask, 25) && p.bIsMissing()) return false;
    // Bits 23 and 22 are opposites, as are 11 and 10 further down. Setting both of a pair leaves
    // nobody except a protagonist admitted by bit 31.
    if (Has(mask, 23) && !p.IsAcquainted()) return false;
    if (Has(mask, 22) && p.IsAcquainted()) return false;
    if (Has(mask, 15) && p.IsAbsent()) return false;
    if (Has(mask, 14) && p.bIsIll()) return false;
    if (Has(mask, 13) && p.bIsInArmy()) return false;
    if (Has(mask, 12) && p.bHasJobStatus()) return false;
    int cls = p.GetClass();
    if (Has(mask, 11) && cls == 0) return false;
    if (Has(mask, 10) && cls != 0) return false;
    if (Has(mask, 9) && p.bIsInvincible()) return false;
    if (Has(mask, 8) && p.bIsQualified()) return false;
    if (Has(mask, 6) && IsTopClass(cls)) return false;
    return true;
}

int PersonHome(CPerson& p) { return p.GetHomePlaceId(); }

}  // namespace

// Each getter returns what the latest query sharing its slot left there, or the none value if
// nothing was chosen.
int GetPersonQueryBest() { return static_cast<int>(g_personBest); }
int GetSubordinateQueryBest() { return static_cast<int>(g_subordinateBest); }
int GetPlaceQueryBest() { return static_cast<int>(g_placeBest); }
int GetFactionQueryBest() { return static_cast<int>(g_factionBest); }
int GetForceQueryBest() { return static_cast<int>(g_forceBest); }
int GetPostQueryBest() { return static_cast<int>(g_postBest); }
// Items, goods, armies and trade routes are asked for with their own tables'
// queries; their slots hold the none values until then.

int PassesPersonFilter(CPerson& p, uint32_t mask) {
    bool decided;
    bool ok = PassesCommon(p, mask, decided);
    // When the shared tests have decided or failed, their answer is final and the tests below are
    // skipped.
    if (decided || !ok) return ok ? 1 : 0;
    // The rival as he stands: choosing one anew would run a person query
    // inside this one and overwrite its best-of slot.
    if (Has(mask, 24) && p.GetId() == GetProtagonistTable().GetRivalPerson()) return 0;
    if (Has(mask, 21) && p.IsStatusFlag26Set()) return 0;
    // Here a known preference is asked for with bit 20. The officer filter uses bit 24 for it, the
    // bit that leaves out the rival in this one, so masks cannot be swapped between the two.
    if (Has(mask, 20) && !p.bIsPreferenceKnown()) return 0;
    int cls = p.GetClass();
    // Bits 17 and 16 demand a class, 33 for the first and 12 or 13 for the second, so setting both
    // matches nobody.
    if (Has(mask, 17) && cls != 33) return 0;
    if (Has(mask, 16) && cls != 12 && cls != 13) return 0;
    if (Has(mask, 5) && p.bIsConfined()) return 0;
    return 1;
}

// Applies the shared tests and then reads only bit 24 of its own. Bits 21, 20, 17, 16 and 5 of the
// person filter have no effect here.
int PassesOfficerFilter(CPerson& p, uint32_t mask) {
    bool decided;
    bool ok = PassesCommon(p, mask, decided);
    if (decided || !ok) return ok ? 1 : 0;
    if (Has(mask, 24) && !p.bIsPreferenceKnown()) return 0;
    return 1;
}

namespace {
// Common loop behind the three person queries. Despite its name, faction holds a force index when
// byForce is set.
int QueryPersonRange(int end, QueryOut out, uint32_t mask, PersonScore score, int faction, int place, bool byForce,
                     int (*filter)(CPerson&, uint32_t)) {
    Scan scan(out, g_personBest, PERSON_NONE);
    for (int id = 0; id < end; ++id) {
        CPerson& p = GetPerson(id);
        if (byForce) {
            // Without a valid force index the membership test is dropped, whatever bit 7 says.
            if (bIsForceIdInRange(faction)) {
                bool member = p.GetForceIndex() == faction;
                // Bit 7 turns the test round. When it is clear, non-members are skipped; when it
                // is set, members are.
                if (member == Has(mask, 7)) continue;
            }
        } else if (bIsValidFactionId(faction) || Has(mask, 7)) {
            bool same = p.GetFactionId() == faction;
            if (same == Has(mask, 7)) continue;
        }
        // An invalid place id means no limit on the home.
        if (bIsValidPlaceId(place) && PersonHome(p) != place) continue;
        if (!filter(p, mask)) continue;
        scan.Keep(static_cast<uint32_t>(id), score != nullptr, [&] { return score(p); });
    }
    return scan.Count();
}
}  // namespace

// Covers ids below STATUS_PERSON_COUNT, whereas the officer queries stop at OFFICER_COUNT. The
// caller's output needs room for as many ids as can match.
int QueryPersons(QueryOut out, uint32_t mask, PersonScore score, int faction, int place) {
    return QueryPersonRange(STATUS_PERSON_COUNT, out, mask, score, faction, place, false, PassesPersonFilter);
}
int QueryOfficers(QueryOut out, uint32_t mask, PersonScore score, int faction, int place) {
    return QueryPersonRange(OFFICER_COUNT, out, mask, score, faction, place, false, PassesOfficerFilter);
}
// Same range and filter as QueryOfficers, but membership is judged by force index instead of
// faction id.
int QueryOfficersByForce(QueryOut out, uint32_t mask, PersonScore score, int force, int place) {
    return QueryPersonRange(OFFICER_COUNT, out, mask, score, force, place, true, PassesOfficerFilter);
}

namespace {
int QuerySubordinateRange(int end, bool byForce, int p, QueryOut out, uint32_t mask, SubordinateScore score, int place,
                          int standingBits, int (*filter)(CPerson&, uint32_t)) {
    // Built before the checks below so that a refused query still clears the best slot.
    Scan scan(out, g_subordinateBest, PERSON_NONE);
    if (p < 0 || p >= end) return 0;
    CPerson& head = GetPerson(p);
    int group = byForce ? head.GetForceIndex() : head.GetFactionId();
    if (byForce ? !bIsForceIdInRange(group) : !bIsValidFactionId(group)) return 0;
    int standing = head.GetVassalStatus();
    // Only a head with status 0 or 1 can have subordinates here. Status 0 covers his whole group,
    // status 1 only those who name him as superior.
    if (standing > 1) return 0;
    for (int q = 0; q < end; ++q) {
        if (q == p) continue;
        CPerson& c = GetPerson(q);
        // The dead are dropped before the filter runs, so bit 27 of the mask cannot bring them
        // back in this query.
        if (c.bIsDead()) continue;
        if ((byForce ? c.GetForceIndex() : c.GetFactionId()) != group) continue;
        if (bIsValidPlaceId(place) && c.GetHomePlaceId() != place) continue;
        if (!filter(c, mask)) continue;
        int s = c.GetVassalStatus();
        // Bit s - 1 of standingBits admits status s, so 0x06 takes statuses 2 and 3. The
        // subordinate must also stand strictly below the head: for a head of status 1 the lowest
        // usable status is 2.
        if (s <= standing || s < 1 || !((standingBits >> (s - 1)) & 1)) continue;
        // Those under a head of status 1 share their group with others of his rank, so the direct
        // superior has to match as well.
        if (standing == 1 && GetPersonSuperior(q) != p) continue;
        scan.Keep(static_cast<uint32_t>(q), score != nullptr, [&] { return score(c, p); });
    }
    return scan.Count();
}
}  // namespace

// Groups by faction over all status persons, while QueryOfficerSubordinates groups by force over
// officers only and uses the officer filter.
int QuerySubordinates(int person, QueryOut out, uint32_t mask, SubordinateScore score, int place, int standingBits) {
    return QuerySubordinateRange(STATUS_PERSON_COUNT, false, person, out, mask, score, place, standingBits,
                                 PassesPersonFilter);
}
int QueryOfficerSubordinates(int person, QueryOut out, uint32_t mask, SubordinateScore score, int place,
                             int standingBits) {
    return QuerySubordinateRange(OFFICER_COUNT, true, person, out, mask, score, place, standingBits,
                                 PassesOfficerFilter);
}

// ---------------------------------------------------------------- places

namespace {
// Only the exact values COUNTRY_NONE and PROVINCE_ANY lift a limit. Any other value is compared as
// it stands, even if it is no valid id.
bool InCountryAndProvince(CPlace& place, int country, int province) {
    if (country != COUNTRY_NONE && place.GetCountryId() != country) return false;
    if (province != PROVINCE_ANY && place.GetProvince() != province) return false;
    return true;
}

bool HeldByProtagonist(CPlace& place) {
    int me = GetProtagonistId();
    // The id is checked first so that an invalid protagonist id cannot match a place whose holder
    // field has the same value.
    return bIsPersonId(me) && place.GetHolderId() == me;
}

bool PassesPlaceOrCastleFilter(CPlace& place, uint32_t mask, bool castle) {
    if (Has(mask, 22) && place.GetBattleFlag()) return false;
    if (Has(mask, 31) && !HeldByProtagonist(place)) return false;
    if (Has(mask, 30) && HeldByProtagonist(place)) return false;
    if (Has(mask, 27) && !place.IsHolderResident()) return false;
    if (Has(mask, 26) && place.IsHolderResident()) return false;
    if (Has(mask, 28)) {
        // Bit 28 leaves out the protagonist's own side. For castle queries that is the force of
        // his lord, otherwise his own faction. If he has neither, the bit removes nothing.
        if (castle) {
            int lordForce = GetProtagonistLordForce();
            if (bIsForceIdInRange(lordForce) && GetCastleById(place.GetPlaceId()).GetOwnerForceIndex() == lordForce)
                return false;
        } else {
            int mine = GetProtagonistFactionId();
            if (bIsValidFactionId(mine) && place.GetOwnerFactionId() == mine) return false;
        }
    }
    return true;
}

bool PassesFortFilter(CPlace& place, uint32_t mask) {
    // The fort filter numbers its bits differently: the battle flag is bit 27 here but 22 above,
    // and a resident holder is excluded by bit 28 instead of 26.
    if (Has(mask, 27) && place.GetBattleFlag()) return false;
    if (Has(mask, 31) && !HeldByProtagonist(place)) return false;
    if (Has(mask, 30) && HeldByProtagonist(place)) return false;
    if (Has(mask, 28) && place.IsHolderResident()) return false;
    return true;
}

bool IsFortInArea(CPlace& place, int faction, int country, int province, uint32_t mask) {
    if (bIsValidFactionId(faction)) {
        bool owner = place.GetOwnerFactionId() == faction;
        // Bit 29 turns the owner test round, so the faction's own forts are the ones left out.
        // Without a valid faction the bit is not read.
        if (owner == Has(mask, 29)) return false;
    }
    return InCountryAndProvince(place, country, province);
}

// Common loop for the place queries over the ids from first up to but not including end. The test
// is a template parameter so that lambdas with captures can be passed.
template <class Test>
int ScanPlaces(int first, int end, QueryOut out, PlaceScore score, Test test) {
    Scan scan(out, g_placeBest, PLACE_NONE);
    for (int id = first; id < end; ++id) {
        CPlace& place = GetPlaceById(id);
        if (!test(place)) continue;
        scan.Keep(static_cast<uint32_t>(id), score != nullptr, [&] { return score(place); });
    }
    return scan.Count();
}
}  // namespace

int IsPlaceInFactionArea(int placeId, int faction, int country, int province, uint32_t mask) {
    CPlace& place = GetPlaceById(placeId);
    int owner = place.GetOwnerFactionId();
    bool area = InCountryAndProvince(place, country, province);
    // Bit 4 asks for places the faction does not own. It returns at once, so bit 5 has no effect
    // together with it.
    if (Has(mask, 4)) return owner != faction && area ? 1 : 0;
    if (bIsValidFactionId(faction) && owner == faction && area) return 1;
    if (!bIsValidFactionId(faction) && area) return 1;
    // Bit 5 widens the search from the faction's own places to those of owners it has some
    // relation with. The area limits still apply.
    if (Has(mask, 5) && bIsValidFactionId(faction) && owner != faction &&
        GetFactionById(faction).GetRelationStatus(owner) != RELATION_NONE && area)
        return 1;
    return 0;
}

int IsCastleInForceArea(int castle, int force, int country, int province, uint32_t mask) {
    CCastle& c = GetCastleById(castle);
    bool area = InCountryAndProvince(c, country, province);
    if (!bIsForceIdInRange(force)) return area ? 1 : 0;
    bool owner = c.GetOwnerForceIndex() == force;
    // With bit 4 clear the force must own the castle, with bit 4 set it must not. Without a valid
    // force only the area counts.
    return owner != Has(mask, 4) && area ? 1 : 0;
}

int IsTownInArea(int town, int faction, int country, int province, int region) {
    CTown& t = GetTownById(town);
    // Any invalid id lifts the limit here, unlike InCountryAndProvince, which knows only its two
    // fixed values.
    if (bIsValidCountryId(country) && t.GetCountryId() != country) return 0;
    if (bIsValidProvinceId(province) && t.GetProvince() != province) return 0;
    if (bIsValidRegionIndex(region) && t.GetRegion() != region) return 0;
    if (bIsValidFactionId(faction)) {
        // A faction limit on towns means having a branch there, so a valid faction that is no
        // merchant house matches no town.
        if (!bIsMerchantHouseFactionId(faction)) return 0;
        return GetMerchantHouseTable().GetHouse(FactionIdToMerchantHouseIndex(faction)).HasBranchAt(town);
    }
    return 1;
}

int QueryPlaces(QueryOut out, uint32_t mask, PlaceScore score, int faction, int country, int province) {
    int first = 0, end = PLACE_COUNT;
    // The first set bit wins in the order 25, 24, 23: castles alone, mountain forts alone, or
    // everything from the first sea fort on. With none set the whole range is scanned.
    if (Has(mask, 25)) end = CASTLE_COUNT;
    else if (Has(mask, 24)) first = FIRST_MOUNTAIN_FORT, end = FIRST_SEA_FORT;
    else if (Has(mask, 23)) first = FIRST_SEA_FORT;
    return ScanPlaces(first, end, out, score, [&](CPlace& p) {
        int id = p.GetPlaceId();
        // The full range also contains the towns, so they are dropped here by id.
        return !bIsTownId(id) && p.IsHeld() && IsPlaceInFactionArea(id, faction, country, province, mask) &&
               PassesPlaceOrCastleFilter(p, mask, false);
    });
}

// Looks at the holder instead of the owning faction, so bits 4 and 5 are not read, and bits 23 to
// 25 do not narrow the range as they do in QueryPlaces.
int QueryPlacesOfLord(int lord, QueryOut out, uint32_t mask, PlaceScore score, int country, int province) {
    return ScanPlaces(0, PLACE_COUNT, out, score, [&](CPlace& p) {
        return !bIsTownId(p.GetPlaceId()) && p.GetHolderId() == lord && InCountryAndProvince(p, country, province) &&
               PassesPlaceOrCastleFilter(p, mask, false);
    });
}

int QueryCastles(QueryOut out, uint32_t mask, PlaceScore score, int force, int country, int province) {
    return ScanPlaces(0, CASTLE_COUNT, out, score, [&](CPlace& p) {
        // Passing true makes bit 28 compare the castle's force with that of the protagonist's
        // lord.
        return p.IsHeld() && IsCastleInForceArea(p.GetPlaceId(), force, country, province, mask) &&
               PassesPlaceOrCastleFilter(p, mask, true);
    });
}

int QueryCastlesOfLord(int lord, QueryOut out, uint32_t mask, PlaceScore score, int country, int province) {
    return ScanPlaces(0, CASTLE_COUNT, out, score, [&](CPlace& p) {
        return p.GetHolderId() == lord && InCountryAndProvince(p, country, province) &&
               PassesPlaceOrCastleFilter(p, mask, true);
    });
}

// The fixed id range replaces the range bits of QueryPlaces, and the fort filter's own bit numbers
// apply.
int QueryMountainForts(QueryOut out, uint32_t mask, PlaceScore score, int faction, int country, int province) {
    return ScanPlaces(FIRST_MOUNTAIN_FORT, FIRST_SEA_FORT, out, score, [&](CPlace& p) {
        return p.IsHeld() && IsFortInArea(p, faction, country, province, mask) && PassesFortFilter(p, mask);
    });
}
int QuerySeaForts(QueryOut out, uint32_t mask, PlaceScore score, int faction, int country, int province) {
    return ScanPlaces(FIRST_SEA_FORT, PLACE_COUNT, out, score, [&](CPlace& p) {
        return p.IsHeld() && IsFortInArea(p, faction, country, province, mask) && PassesFortFilter(p, mask);
    });
}
int QueryMountainFortsOfLord(int lord, QueryOut out, uint32_t mask, PlaceScore score, int country, int province) {
    // With no faction argument there is no owner test, so bit 29 has no effect in the queries by
    // lord.
    return ScanPlaces(FIRST_MOUNTAIN_FORT, FIRST_SEA_FORT, out, score, [&](CPlace& p) {
        return p.GetHolderId() == lord && InCountryAndProvince(p, country, province) && PassesFortFilter(p, mask);
    });
}
int QuerySeaFortsOfLord(int lord, QueryOut out, uint32_t mask, PlaceScore score, int country, int province) {
    return ScanPlaces(FIRST_SEA_FORT, PLACE_COUNT, out, score, [&](CPlace& p) {
        return p.GetHolderId() == lord && InCountryAndProvince(p, country, province) && PassesFortFilter(p, mask);
    });
}

int QueryTowns(QueryOut out, uint32_t mask, PlaceScore score, int faction, int country, int province, int region) {
    // Bits 26 and 27 are the only ones read for towns: the first sets where the scan ends, the
    // second leaves out towns with the battle flag.
    int end = Has(mask, 26) ? FIRST_MOUNTAIN_FORT : FIRST_TOWN + 62;
    return ScanPlaces(FIRST_TOWN, end, out, score, [&](CPlace& p) {
        return IsTownInArea(p.GetPlaceId(), faction, country, province, region) &&
               !(Has(mask, 27) && p.GetBattleFlag());
    });
}

namespace {
// Works without Scan, so it leaves the best place slot untouched. It does not ask whether a castle
// is held, and with owned false it lists every castle in the area whose owner is not this force.
int ListCastles(QueryOut out, int force, bool owned, bool (*in)(CCastle&, int), int area) {
    int n = 0;
    for (int c = 0; c < CASTLE_COUNT; ++c) {
        CCastle& castle = GetCastleById(c);
        if (!in(castle, area)) continue;
        if ((castle.GetOwnerForceIndex() == force) != owned) continue;
        out.Put(n, static_cast<uint32_t>(c));
        ++n;
    }
    return out.Result(n);
}
}  // namespace

int ListCastlesOfCountry(QueryOut out, int force, int country, int owned) {
    // The lambda captures nothing, which lets it convert to the plain function pointer ListCastles
    // takes. The country travels separately as the area argument.
    return ListCastles(
        out, force, owned != 0, [](CCastle& c, int a) { return c.GetCountryId() == a; }, country);
}
int ListCastlesOfProvince(QueryOut out, int force, int province, int owned) {
    return ListCastles(
        out, force, owned != 0, [](CCastle& c, int a) { return c.GetProvince() == a; }, province);
}

// -------------------------------------------------------------- factions

namespace {
bool PassesRelationBits(int reference, int candidate, uint32_t mask) {
    // None of the top four bits set means any relation will do. Otherwise a valid reference is
    // needed, since there is nothing to compare a candidate with.
    if (!(mask & 0xF0000000u)) return true;
    if (!bIsValidFactionId(reference)) return false;
    int s = GetFactionById(reference).GetRelationStatus(candidate);
    // The bits add up: 0xC0000000 accepts status 1 or 2. Status 0 belongs to bit 28, the lowest of
    // the four.
    return (Has(mask, 31) && s == 1) || (Has(mask, 30) && s == 2) || (Has(mask, 29) && s == 3) ||
           (Has(mask, 28) && s == 0);
}
bool ServesAForce(int candidate) { return bIsValidFactionId(GetFactionById(candidate).GetMasterForce()); }
}  // namespace

int PassesFactionFilter(int reference, int candidate, uint32_t mask) {
    if (!PassesRelationBits(reference, candidate, mask)) return 0;
    if (Has(mask, 27) && ServesAForce(candidate)) return 0;
    int kind = GetFactionKind(candidate);
    // Each of bits 23 to 20 demands a different kind, so setting two of them rejects every
    // candidate.
    if (Has(mask, 23) && kind != FACTION_KIND_FORCE) return 0;
    if (Has(mask, 22) && kind != FACTION_KIND_MERCHANT_HOUSE) return 0;
    if (Has(mask, 21) && kind != FACTION_KIND_MOUNTAIN_BAND) return 0;
    if (Has(mask, 20) && kind != FACTION_KIND_WATER_BAND) return 0;
    return 1;
}

int PassesForceFilter(int reference, int candidate, uint32_t mask) {
    // The relation test works on faction ids, so force indexes are converted first. An invalid
    // reference becomes FACTION_NONE, which passes only if no relation bit is set.
    int ref = bIsForceIdInRange(reference) ? ForceIndexToFactionId(reference) : FACTION_NONE;
    if (!PassesRelationBits(ref, ForceIndexToFactionId(candidate), mask)) return 0;
    if (Has(mask, 27) && ServesAForce(ForceIndexToFactionId(candidate))) return 0;
    if (Has(mask, 23)) {
        int mine = GetProtagonistFactionId();
        // Bit 23 bites only when the protagonist belongs to a merchant house. For anyone else it
        // lets every force through.
        if (bIsMerchantHouseFactionId(mine) && GetFactionById(mine).GetRelationStatus(candidate) == RELATION_NONE)
            return 0;
    }
    return 1;
}

int QueryFactions(int faction, QueryOut out, uint32_t mask, FactionScore score) {
    Scan scan(out, g_factionBest, FACTION_NONE);
    for (int c = 0; c < FACTION_COUNT; ++c) {
        // The reference faction never lists itself, and inactive factions are skipped before any
        // mask test. The scorer gets the candidate first and the reference second.
        if (c == faction || !GetFactionById(c).IsActive() || !PassesFactionFilter(faction, c, mask)) continue;
        scan.Keep(static_cast<uint32_t>(c), score != nullptr, [&] { return score(c, faction); });
    }
    return scan.Count();
}

int QueryForces(int force, QueryOut out, uint32_t mask, FactionScore score) {
    Scan scan(out, g_forceBest, FORCE_NONE);
    for (int c = 0; c < FORCE_COUNT; ++c) {
        if (c == force || !GetForceByIndex(c).IsActive() || !PassesForceFilter(force, c, mask)) continue;
        scan.Keep(static_cast<uint32_t>(c), score != nullptr, [&] { return score(c, force); });
    }
    return scan.Count();
}

namespace {
// Finds forces through the castles they own in an area, so a force without a held castle there is
// not found, whatever its other state.
int QueryForcesInArea(bool (*in)(CCastle&, int), int area, int force, QueryOut out, uint32_t mask, FactionScore score) {
    Scan scan(out, g_forceBest, FORCE_NONE);
    uint8_t seen[9] = {};  // 72 bits, most significant bit first in each byte
    for (int castle = 0; castle < CASTLE_COUNT; ++castle) {
        CCastle& c = GetCastleById(castle);
        if (!c.IsHeld() || !in(c, area)) continue;
        int owner = c.GetOwnerForceIndex();
        // The upper bound keeps the index into the nine bytes of seen in range, as 71 / 8 is 8.
        if (owner == force || owner < 0 || owner >= 72) continue;
        // Owner 13 falls in byte 1 with bit 0x80 >> 5, which is 0x04.
        uint8_t bit = static_cast<uint8_t>(0x80 >> (owner % 8));
        if (seen[owner / 8] & bit) continue;
        // Marked before the filter runs, so a force with several castles is tested and listed at
        // most once, even if it was rejected the first time.
        seen[owner / 8] |= bit;
        if (!PassesForceFilter(force, owner, mask)) continue;
        scan.Keep(static_cast<uint32_t>(owner), score != nullptr, [&] { return score(owner, force); });
    }
    return scan.Count();
}
}  // namespace

int QueryForcesInCountry(int country, int force, QueryOut out, uint32_t mask, FactionScore score) {
    return QueryForcesInArea([](CCastle& c, int a) { return c.GetCountryId() == a; }, country, force, out, mask, score);
}
int QueryForcesInProvince(int province, int force, QueryOut out, uint32_t mask, FactionScore score) {
    return QueryForcesInArea([](CCastle& c, int a) { return c.GetProvince() == a; }, province, force, out, mask, score);
}

// ------------------------------------------------------------------ posts

int QueryPostsOfPerson(int person, QueryOut out, uint32_t mask, PostScore score) {
    g_postBest = POST_NONE;
    // Only officers have a current post to leave out with bit 31.
    int current = bIsOfficerId(person) ? GetOfficerById(person).GetPost() : POST_NONE;
    int n = 0;
    for (int post = 0; post < POST_COUNT; ++post) {
        if (GetPostTable().GetHolder(post) != person) continue;
        if (Has(mask, 31) && post == current) continue;
        // Unlike Scan, a score of zero only keeps a post from becoming the best; it is still
        // listed. Scores are not compared, so the last post with a non-zero score wins.
        if (!score || score(post) != 0) g_postBest = static_cast<uint32_t>(post);
        out.Put(n, static_cast<uint32_t>(post));
        ++n;
    }
    return out.Result(n);
}

// ------------------------------------------------------------------ items

namespace {
uint32_t g_itemBest = ITEM_NONE;
uint32_t g_goodsBest = GOODS_NONE;
uint32_t g_armyBest = ARMY_NONE;
// Techniques and tactics have no separate none value here: their count, one past the last valid
// id, plays that part.
uint32_t g_techniqueBest = TECHNIQUE_COUNT;
uint32_t g_techniqueWorst = TECHNIQUE_COUNT;
uint32_t g_tacticBest = TACTIC_COUNT;
uint32_t g_catalogueBest = CATALOGUE_NONE;
uint32_t g_tradeRouteBest = TRADE_ROUTE_NONE;

// Kind k is bit 47 - k of the two masks taken as one 64-bit value (high word
// above low word); masks that select no kind select them all.
bool ItemKindSelected(int kind, uint32_t low, uint32_t high) {
    // The test covers bits 15 to 31 of the low word and 0 to 15 of the high word. The remaining
    // bits are options and do not count as a choice of kind.
    if ((low & 0xFFFF8000u) == 0 && (high & 0x0000FFFFu) == 0) return true;
    uint64_t masks = (static_cast<uint64_t>(high) << 32) | low;
    // Kind 0 is bit 47, which is bit 15 of the high word, and kind 20 is bit 27 of the low word.
    // The range check keeps the shift defined.
    int bit = 47 - kind;
    return bit >= 0 && bit < 64 && ((masks >> bit) & 1);
}

bool PassesItemOptions(CItem& item, uint32_t high) {
    if (Has(high, 19) && item.GetKind() == 25) return false;
    if (Has(high, 18) && item.GetCategory() == 7) return false;
    // Bit 26 asks for items in play, but also accepts one of grade below 5 as long as its count is
    // not zero.
    if (Has(high, 26) && !item.IsInPlay() && !(item.GetGrade() < 5 && item.GetCount() != 0)) return false;
    if (Has(high, 25) && item.IsInPlay()) return false;
    // Bits 22 and 21 split the items at grade 5, so setting both leaves nothing.
    if (Has(high, 22) && item.GetGrade() < 5) return false;
    if (Has(high, 21) && item.GetGrade() >= 5) return false;
    return true;
}

bool IsCarriedByProtagonist(int id) {
    const CProtagonist& me = GetProtagonistTable();
    for (int i = 0; i < PROTAGONIST_ITEM_SLOTS; ++i)
        if (me.GetItem(i) == id) return true;
    return false;
}

bool PassesItemOwnerFilter(int ownerArg, CItem& item, uint32_t high) {
    bool anyOwner = ownerArg < 0 || ownerArg >= PERSON_BOUND;
    // No owner and no owner bits means everyone's items. The change is made to a local copy, so
    // the option tests that follow in QueryItems still see the caller's mask.
    if (anyOwner && (high & 0xF8000000u) == 0) high |= 0xF8000000u;
    int me = GetProtagonistId();
    int id = item.GetId();
    int owner = item.GetOwner();
    // The protagonist's items are judged on their own, as they can be his through the count or his
    // item slots and not just through the owner field.
    if (Has(high, 31) || ownerArg == me) {
        // What he wears is left out whoever the query asks about.
        if (Has(high, 20) &&
            (GetProtagonistTable().GetEquippedWeapon() == id || GetProtagonistTable().GetEquippedArmour() == id) &&
            (item.GetCount() == 1 || owner == me))
            return false;
        if (Has(high, 19) && item.GetKind() == 25) return false;
        if (Has(high, 18) && item.GetCategory() == 7) return false;
        if (owner == me || item.GetCount() != 0) return true;
        // An item out of play is accepted only if bit 24 or 25 asks for it and it really sits in
        // one of his slots.
        if (!item.IsInPlay() && (Has(high, 24) || Has(high, 25)) && IsCarriedByProtagonist(id)) return true;
    }
    if (!anyOwner) return owner == ownerArg;
    // From here the owner bits are alternatives: officers other than him and event persons, then
    // townspeople, then items whose owner is outside the person range.
    if (Has(high, 30) && ((bIsOfficerId(owner) && owner != me) || bIsEventPersonId(owner))) return true;
    if (Has(high, 28) && (owner >= FIRST_TOWNSPERSON && owner < CORE_PERSON_COUNT)) return true;
    if (Has(high, 27) && (owner < 0 || owner >= PERSON_BOUND)) return true;
    return false;
}
}  // namespace

int GetItemQueryBest() { return static_cast<int>(g_itemBest); }
int GetGoodsQueryBest() { return static_cast<int>(g_goodsBest); }
int GetArmyQueryBest() { return static_cast<int>(g_armyBest); }
int GetTechniqueQueryBest() { return static_cast<int>(g_techniqueBest); }
int GetTechniqueQueryWorst() { return static_cast<int>(g_techniqueWorst); }
int GetTacticQueryBest() { return static_cast<int>(g_tacticBest); }
int GetCatalogueQueryBest() { return static_cast<int>(g_catalogueBest); }
int GetTradeRouteQueryBest() { return static_cast<int>(g_tradeRouteBest); }

int QueryCarriedItems(QueryOut out, uint32_t kindLow, uint32_t kindHigh, ItemScore score) {
    // The in-play options do not apply to what he carries.
    kindHigh &= ~((1u << 31) | (1u << 26) | (1u << 25) | (1u << 24));
    Scan scan(out, g_itemBest, ITEM_NONE);
    const CProtagonist& me = GetProtagonistTable();
    for (int slot = 0; slot < PROTAGONIST_ITEM_SLOTS; ++slot) {
        int id = me.GetItem(slot);
        // Slots without a valid item id are passed over. The output holds item ids, not slot
        // numbers, so an id found in two slots is listed twice.
        if (!bIsValidItemId(id)) continue;
        CItem& item = GetItemById(id);
        if (!ItemKindSelected(item.GetKind(), kindLow, kindHigh) || !PassesItemOptions(item, kindHigh)) continue;
        scan.Keep(static_cast<uint32_t>(id), score != nullptr, [&] { return score(item); });
    }
    return scan.Count();
}

int QueryItems(QueryOut out, uint32_t kindLow, uint32_t kindHigh, ItemScore score, int owner) {
    Scan scan(out, g_itemBest, ITEM_NONE);
    // Bit 14 lies just below the kind bits of the low word, so it can shorten the scan without
    // counting as a choice of kind.
    int end = Has(kindLow, 14) ? CONSTANT_ITEM_COUNT : ITEM_COUNT;
    for (int id = 0; id < end; ++id) {
        CItem& item = GetItemById(id);
        // A custom item entry that is not in use is skipped before its other fields are tested.
        if (item.IsCustom() && !item.IsUsed()) continue;
        if (!PassesItemOwnerFilter(owner, item, kindHigh)) continue;
        if (!ItemKindSelected(item.GetKind(), kindLow, kindHigh) || !PassesItemOptions(item, kindHigh)) continue;
        scan.Keep(static_cast<uint32_t>(id), score != nullptr, [&] { return score(item); });
    }
    return scan.Count();
}

// ------------------------------------------------------------------ goods

int PassesGoodsFilter(int goods, uint32_t mask) {
    if (Has(mask, 31) && GetProtagonistTable().GetGoodsCount(goods) == 0) return 0;
    bool staple = HasGoodsGroup(goods, GOODS_GROUP_STAPLE) != 0;
    // Bit 29 drops staples and bit 30 keeps nothing else, so the two together match no goods.
    if (Has(mask, 29) && staple) return 0;
    if (Has(mask, 30) && !staple) return 0;
    return 1;
}

int QueryGoods(QueryOut out, uint32_t mask, GoodsScore score) {
    Scan scan(out, g_goodsBest, GOODS_NONE);
    for (int g = 0; g < GOODS_COUNT; ++g) {
        if (!PassesGoodsFilter(g, mask)) continue;
        scan.Keep(static_cast<uint32_t>(g), score != nullptr, [&] { return score(*GetGoodsRecord(g)); });
    }
    return scan.Count();
}

// ----------------------------------------------------------------- armies

int PassesArmyFilter(CArmy& army, uint32_t mask) {
    if (!army.IsActive()) return 0;
    int kind = army.GetMoveTargetKind();
    bool attacking = (army.Record().state.word & ARMY_ATTACKING) != 0;
    if (Has(mask, 31) && kind != MOVE_TARGET_NONE) return 0;
    if (Has(mask, 30) && kind != MOVE_TARGET_ARMY) return 0;
    // Bits 31 to 28 each demand a different state: no target, an army, a place under attack, or a
    // place without attack. Only one of them can usefully be set.
    if (Has(mask, 29) && !(kind == MOVE_TARGET_PLACE && attacking)) return 0;
    if (Has(mask, 28) && !(kind == MOVE_TARGET_PLACE && !attacking)) return 0;
    int target = army.GetTargetPlaceId();
    int mine = GetProtagonistFactionId();
    if (Has(mask, 27) && !(bIsValidPlaceId(target) && GetPlaceById(target).GetOwnerFactionId() == mine)) return 0;
    if (Has(mask, 26)) {
        // Both ids must be valid before the relation between the two factions can be looked up, so
        // bit 26 rejects armies without a target place.
        if (!bIsValidPlaceId(target) || !bIsValidFactionId(mine)) return 0;
        if (GetFactionById(mine).GetRelationStatus(GetPlaceById(target).GetOwnerFactionId()) == RELATION_NONE) return 0;
    }
    if (Has(mask, 25) && army.GetOrderKind() != 0) return 0;
    if (Has(mask, 24) && army.GetOrderKind() != 2) return 0;
    if (Has(mask, 23)) {
        // The owner is checked before its record is read. An army without a valid owning faction
        // fails bit 23.
        int owner = army.GetOwnerFactionId(0);
        if (!bIsValidFactionId(owner) || GetFactionById(owner).GetRelationWithProtagonist() == 0) return 0;
    }
    return 1;
}

int QueryArmies(QueryOut out, uint32_t mask, ArmyScore score, int faction) {
    Scan scan(out, g_armyBest, ARMY_NONE);
    for (int i = 0; i < ARMY_COUNT; ++i) {
        CArmy& army = GetArmyByIndex(i);
        // An invalid faction id lifts the owner limit, so armies of all owners are considered.
        if (bIsValidFactionId(faction) && army.GetOwnerFactionId(0) != faction) continue;
        if (!PassesArmyFilter(army, mask)) continue;
        scan.Keep(static_cast<uint32_t>(i), score != nullptr, [&] { return score(army); });
    }
    return scan.Count();
}

// ------------------------------------------------ techniques and tactics

int PassesTechniqueFilter(int technique, uint32_t mask) {
    // Bits 1 to 6 choose by a four-bit field of the technique's record. If none of them is set, or
    // bit 7 is, every technique passes.
    if ((mask & 0x7E) == 0 || Has(mask, 7)) return 1;
    int w = static_cast<int>((GetTechniqueRecord(technique).word >> 16) & 15);
    if (w == 6 && !Has(mask, 0)) return 1;
    // Field value w is matched by bit 6 - w: value 2 needs bit 4 and value 5 needs bit 1. The
    // bound comes first so that the shift is never negative.
    return w <= 6 && Has(mask, 6 - w) ? 1 : 0;
}

int QueryTechniquesOfPerson(int person, QueryOut out, uint32_t mask, TechniqueScore score) {
    // Cleared before the person is checked, so a refused query leaves both slots at the none
    // value.
    g_techniqueBest = g_techniqueWorst = TECHNIQUE_COUNT;
    if (!bIsPersonOrTownspersonId(person)) return 0;
    CPerson& p = GetPersonOrTownspersonById(person);
    // These starting values let the first scored technique become both best and worst, and it
    // stays both if no other one qualifies.
    uint32_t best = 0, worst = 0xFFFFFFFFu;
    int n = 0;
    for (int t = 0; t < TECHNIQUE_COUNT; ++t) {
        // Lists what the person knows, or with bit 31 what he does not know.
        if ((p.KnowsTechnique(t) != 0) == Has(mask, 31) || !PassesTechniqueFilter(t, mask)) continue;
        uint32_t s = 0;
        if (score) {
            s = score(t);
            if (s == 0) continue;
        }
        if (s > best || (s == best && Chance(50))) best = s, g_techniqueBest = static_cast<uint32_t>(t);
        if (s < worst || (s == worst && Chance(50))) worst = s, g_techniqueWorst = static_cast<uint32_t>(t);
        out.Put(n, static_cast<uint32_t>(t));
        ++n;
    }
    return out.Result(n);
}

int PassesTacticFilter(const TacticRecord& tactic, uint32_t mask) {
    // Requirements 0 to 2 sit in bits 27 to 25 and troop types 0 to 8 in bits 24 to 16. Every set
    // bit must be met, so more bits narrow the result.
    for (int i = 0; i < 3; ++i)
        if (Has(mask, 27 - i) && !tactic.bHasRequirementBit(i)) return 0;
    for (int t = 0; t < 9; ++t)
        if (Has(mask, 24 - t) && !tactic.bAllowsTroopType(t)) return 0;
    return 1;
}

int QueryTacticsOfPerson(int person, QueryOut out, uint32_t mask, TacticScore score) {
    // The person check comes before the Scan is built, so the slot has to be cleared here by hand.
    g_tacticBest = TACTIC_COUNT;
    if (!bIsPersonId(person)) return 0;
    Scan scan(out, g_tacticBest, TACTIC_COUNT);
    CEventPerson& p = GetPerson(person);
    for (int t = 0; t < TACTIC_COUNT; ++t) {
        // Bit 30 ignores what the person knows and considers every tactic. Otherwise bit 31
        // switches from tactics he has to those he lacks.
        if (!Has(mask, 30) && (p.HasTactic(t) != 0) == Has(mask, 31)) continue;
        const TacticRecord& row = GetTacticRecord(t);
        if (!PassesTacticFilter(row, mask)) continue;
        scan.Keep(static_cast<uint32_t>(t), score != nullptr, [&] { return score(row); });
    }
    return scan.Count();
}

// -------------------------------------------------------------- catalogue

namespace {
bool OwnsCatalogueEntryByMask(int person, int entry) {
    bool me = person == GetProtagonistId();
    // Each category keeps its ownership in a different store. Subtracting the category's first
    // entry turns the catalogue id into that store's own index; category 0 uses the id unchanged.
    switch (GetCatalogueCategory(entry)) {
    case 0: return me && IsPersonMet(entry);
    case 1:
        return bIsPersonOrTownspersonId(person) &&
               GetPersonOrTownspersonById(person).HoldsTitle(entry - CATALOGUE_FIRST_TITLE);
    case 2: return me && GetProtagonistTable().IsFlag70Set(entry - CATALOGUE_FIRST_SITE);
    case 3:
        return bIsPersonOrTownspersonId(person) &&
               GetPersonOrTownspersonById(person).KnowsTechnique(entry - CATALOGUE_FIRST_TECHNIQUE);
    case 4: return bIsPersonId(person) && GetPerson(person).HasTactic(entry - CATALOGUE_FIRST_TACTIC);
    case 5: return me && GetProtagonistTable().IsFlag54Set(entry - CATALOGUE_FIRST_SECRET_ART);
    default: return false;
    }
}

constexpr uint32_t CATALOGUE_CATEGORY_BITS =
    (1u << 31) | (1u << 30) | (1u << 29) | (1u << 28) | (1u << 27) | (1u << 25);
constexpr uint32_t CATALOGUE_KIND_BITS = 0x003FFFE0u;  // bits 5..21
}  // namespace

int PassesCatalogueCategoryFilter(int entry, uint32_t mask) {
    // With all six bits set, even an entry outside categories 0 to 5 passes. With fewer it would
    // fail.
    if ((mask & CATALOGUE_CATEGORY_BITS) == CATALOGUE_CATEGORY_BITS) return 1;
    // Indexed by category and not in falling order: category 1 is bit 28 and category 2 is bit 30.
    static const int bits[6] = {31, 28, 30, 29, 27, 25};
    int category = GetCatalogueCategory(entry);
    return category >= 0 && category < 6 && Has(mask, bits[category]) ? 1 : 0;
}

int PassesCatalogueKindFilter(int entry, uint32_t mask) {
    if ((mask & CATALOGUE_KIND_BITS) == CATALOGUE_KIND_BITS) return 1;
    int kind = GetCatalogueEntrySubKind(entry);
    // Kind 22 has bit 21 and kind 0 has bit 20, followed by kinds 1 to 15 in bits 19 to 5, so kind
    // 3 is bit 17.
    if (kind == 22) return Has(mask, 21);
    if (kind == 0) return Has(mask, 20);
    return kind >= 1 && kind <= 15 && Has(mask, 20 - kind) ? 1 : 0;
}

int QueryCatalogueEntries(int person, QueryOut out, uint32_t mask, CatalogueScore score) {
    // A group of bits left empty means no restriction. This must happen before first is worked
    // out, because it may switch on bit 31.
    if ((mask & CATALOGUE_CATEGORY_BITS) == 0) mask |= CATALOGUE_CATEGORY_BITS;
    if ((mask & CATALOGUE_KIND_BITS) == 0) mask |= CATALOGUE_KIND_BITS;
    int first = Has(mask, 31) ? 0 : CATALOGUE_FIRST_TITLE;
    Scan scan(out, g_catalogueBest, CATALOGUE_NONE);
    for (int entry = first; entry < CATALOGUE_COUNT; ++entry) {
        if (person >= 0 && person < PERSON_BOUND) {
            // Met persons, sites and secret arts are the protagonist's alone:
            // anyone else given for them is dropped whichever way is asked.
            const int category = GetCatalogueCategory(entry);
            if ((category == 0 || category == 2 || category == 5) && person != GetProtagonistId()) continue;
            // Lists owned entries, or with bit 23 those the person lacks. A person id out of range
            // skips the ownership test altogether.
            if (OwnsCatalogueEntryByMask(person, entry) == Has(mask, 23)) continue;
        }
        if (Has(mask, 22) && !bIsCatalogueEntryListed(entry)) continue;
        if (Has(mask, 4) && !GetCatalogueEntryFlag13(entry)) continue;
        if (!PassesCatalogueCategoryFilter(entry, mask) || !PassesCatalogueKindFilter(entry, mask)) continue;
        // Entries whose record has 255 in its top byte are hidden unless bit 3 asks for them.
        if (!Has(mask, 3) && (GetCatalogueEntryWord(entry) >> 24) == 255) continue;
        scan.Keep(static_cast<uint32_t>(entry), score != nullptr, [&] { return score(entry); });
    }
    return scan.Count();
}

// ---------------------------------------------------------- trade routes

int PassesTradeRouteFilter(CTradeRoute& route, uint32_t mask) {
    int result = route.GetResult();
    // A result of exactly zero counts with the gains: it passes bit 31 and fails bit 30.
    if (Has(mask, 31) && result < 0) return 0;
    if (Has(mask, 30) && result >= 0) return 0;
    if (Has(mask, 29) && route.IsSeaRoute()) return 0;
    if (Has(mask, 28) && !route.IsSeaRoute()) return 0;
    if (Has(mask, 27) && route.GetCountdown() == 0) return 0;
    if (Has(mask, 26) && route.GetCountdown() != 0) return 0;
    return 1;
}

int IsTradeRouteInArea(CTradeRoute& route, int traderFaction, int trader, int tollFaction, int region, int town) {
    if (bIsValidFactionId(traderFaction) && route.GetTraderFaction() != traderFaction) return 0;
    if (trader >= 0 && trader < PERSON_BOUND && route.GetTrader() != trader) return 0;
    if (bIsValidFactionId(tollFaction) && route.GetTollFaction() != tollFaction) return 0;
    int a = route.GetTownA(), b = route.GetTownB();
    // A region limit needs both ends of the route in that region, while the town limit below is
    // met by either end.
    if (bIsValidRegionIndex(region) && (GetTownById(a).GetRegion() != region || GetTownById(b).GetRegion() != region))
        return 0;
    if (bIsTownId(town) && a != town && b != town) return 0;
    return 1;
}

int QueryTradeRoutes(QueryOut out, uint32_t mask, TradeRouteScore score, int traderFaction, int trader, int tollFaction,
                     int region, int town) {
    Scan scan(out, g_tradeRouteBest, TRADE_ROUTE_NONE);
    CTradeRouteTable& routes = GetTradeRouteTable();
    for (int r = 0; r < TRADE_ROUTE_COUNT; ++r) {
        CTradeRoute& route = routes.GetRoute(r);
        // The link test comes first, so the area test looks up towns only for routes that have
        // both.
        if (!route.LinksTwoTowns() || !IsTradeRouteInArea(route, traderFaction, trader, tollFaction, region, town) ||
            !PassesTradeRouteFilter(route, mask))
            continue;
        scan.Keep(static_cast<uint32_t>(r), score != nullptr, [&] { return score(route); });
    }
    return scan.Count();
}

// Bit 6 of the shared person tests leaves these classes out.
bool IsTopClass(int cls) { return cls == 8 || cls == 13 || cls == 18 || cls == 23; }
// Every top class is also an upper one, so code that treats the two differently has to ask for the
// top class first.
bool IsUpperClass(int cls) { return cls == 6 || cls == 7 || cls == 12 || cls == 17 || cls == 22 || IsTopClass(cls); }
