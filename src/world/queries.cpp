#include "world/queries.h"

#include "engine/base.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/house_tables.h"
#include "world/person.h"
#include "world/person_links.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/post_table.h"
#include "world/world_data.h"

namespace {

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
    Scan(uint32_t* out, uint32_t& best, uint32_t none) : m_out(out), m_best(best) { m_best = none; }

    // Scores a candidate that passed its tests; false when the score drops it.
    template <class F>
    bool Keep(uint32_t id, bool hasScore, F score) {
        uint32_t s = 0;
        if (hasScore) {
            s = score();
            if (s == 0) return false;
        }
        if (s > m_bestScore || (s == m_bestScore && Chance(50))) {
            m_bestScore = s;
            m_best = id;
        }
        if (m_out) m_out[m_count] = id;
        ++m_count;
        return true;
    }
    int Count() const { return m_count; }

private:
    uint32_t* m_out;
    uint32_t& m_best;
    uint32_t m_bestScore = 0;
    int m_count = 0;
};

bool Has(uint32_t mask, int bit) { return (mask >> bit) & 1; }

bool IsTopClass(int cls) { return cls == 8 || cls == 13 || cls == 18 || cls == 23; }

// The tests the person and officer filters share.
bool PassesCommon(CPerson& p, uint32_t mask, bool& decided) {
    decided = false;
    int me = GetProtagonistId();
    bool isMe = p.GetId() == me;
    if (Has(mask, 31) && isMe) {
        decided = true;
        return true;
    }
    if (Has(mask, 30) && isMe) return false;
    if (!Has(mask, 27) && p.bIsDead()) return false;
    if (!Has(mask, 26) && !p.bHasDebuted()) return false;
    if (!Has(mask, 25) && p.bIsMissing()) return false;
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

int GetPersonQueryBest() { return static_cast<int>(g_personBest); }
int GetSubordinateQueryBest() { return static_cast<int>(g_subordinateBest); }
int GetPlaceQueryBest() { return static_cast<int>(g_placeBest); }
int GetFactionQueryBest() { return static_cast<int>(g_factionBest); }
int GetForceQueryBest() { return static_cast<int>(g_forceBest); }
int GetPostQueryBest() { return static_cast<int>(g_postBest); }
// Items, goods, armies and trade routes are asked for with their own tables'
// queries; their slots hold the none values until then.
int GetItemQueryBest() { return ITEM_NONE; }
int GetGoodsQueryBest() { return GOODS_NONE; }
int GetArmyQueryBest() { return ARMY_NONE; }
int GetTradeRouteQueryBest() { return TRADE_ROUTE_NONE; }

int PassesPersonFilter(CPerson& p, uint32_t mask) {
    bool decided;
    bool ok = PassesCommon(p, mask, decided);
    if (decided || !ok) return ok ? 1 : 0;
    if (Has(mask, 24) && p.GetId() == GetProtagonistTable().GetRivalPerson()) return 0;
    if (Has(mask, 21) && p.IsStatusFlag26Set()) return 0;
    if (Has(mask, 20) && !p.bIsPreferenceKnown()) return 0;
    int cls = p.GetClass();
    if (Has(mask, 17) && cls != 33) return 0;
    if (Has(mask, 16) && cls != 12 && cls != 13) return 0;
    if (Has(mask, 5) && p.bIsConfined()) return 0;
    return 1;
}

int PassesOfficerFilter(CPerson& p, uint32_t mask) {
    bool decided;
    bool ok = PassesCommon(p, mask, decided);
    if (decided || !ok) return ok ? 1 : 0;
    if (Has(mask, 24) && !p.bIsPreferenceKnown()) return 0;
    return 1;
}

namespace {
int QueryPersonRange(int end, uint32_t* out, uint32_t mask, PersonScore score, int faction, int place, bool byForce,
                     int (*filter)(CPerson&, uint32_t)) {
    Scan scan(out, g_personBest, PERSON_NONE);
    for (int id = 0; id < end; ++id) {
        CPerson& p = GetPerson(id);
        if (byForce) {
            if (bIsForceIdInRange(faction)) {
                bool member = p.GetForceIndex() == faction;
                if (member == Has(mask, 7)) continue;
            }
        } else if (bIsValidFactionId(faction) || Has(mask, 7)) {
            bool same = p.GetFactionId() == faction;
            if (same == Has(mask, 7)) continue;
        }
        if (bIsValidPlaceId(place) && PersonHome(p) != place) continue;
        if (!filter(p, mask)) continue;
        scan.Keep(static_cast<uint32_t>(id), score != nullptr, [&] { return score(p); });
    }
    return scan.Count();
}
}  // namespace

int QueryPersons(uint32_t* out, uint32_t mask, PersonScore score, int faction, int place) {
    return QueryPersonRange(STATUS_PERSON_COUNT, out, mask, score, faction, place, false, PassesPersonFilter);
}
int QueryOfficers(uint32_t* out, uint32_t mask, PersonScore score, int faction, int place) {
    return QueryPersonRange(OFFICER_COUNT, out, mask, score, faction, place, false, PassesOfficerFilter);
}
int QueryOfficersByForce(uint32_t* out, uint32_t mask, PersonScore score, int force, int place) {
    return QueryPersonRange(OFFICER_COUNT, out, mask, score, force, place, true, PassesOfficerFilter);
}

namespace {
int QuerySubordinateRange(int end, bool byForce, int p, uint32_t* out, uint32_t mask, SubordinateScore score,
                          int place, int standingBits, int (*filter)(CPerson&, uint32_t)) {
    Scan scan(out, g_subordinateBest, PERSON_NONE);
    if (p < 0 || p >= end) return 0;
    CPerson& head = GetPerson(p);
    int group = byForce ? head.GetForceIndex() : head.GetFactionId();
    if (byForce ? !bIsForceIdInRange(group) : !bIsValidFactionId(group)) return 0;
    int standing = head.GetVassalStatus();
    if (standing > 1) return 0;
    for (int q = 0; q < end; ++q) {
        if (q == p) continue;
        CPerson& c = GetPerson(q);
        if (c.bIsDead()) continue;
        if ((byForce ? c.GetForceIndex() : c.GetFactionId()) != group) continue;
        if (bIsValidPlaceId(place) && c.GetHomePlaceId() != place) continue;
        if (!filter(c, mask)) continue;
        int s = c.GetVassalStatus();
        if (s <= standing || s < 1 || !((standingBits >> (s - 1)) & 1)) continue;
        if (standing == 1 && GetPersonSuperior(q) != p) continue;
        scan.Keep(static_cast<uint32_t>(q), score != nullptr, [&] { return score(c, p); });
    }
    return scan.Count();
}
}  // namespace

int QuerySubordinates(int person, uint32_t* out, uint32_t mask, SubordinateScore score, int place, int standingBits) {
    return QuerySubordinateRange(STATUS_PERSON_COUNT, false, person, out, mask, score, place, standingBits,
                                 PassesPersonFilter);
}
int QueryOfficerSubordinates(int person, uint32_t* out, uint32_t mask, SubordinateScore score, int place,
                             int standingBits) {
    return QuerySubordinateRange(OFFICER_COUNT, true, person, out, mask, score, place, standingBits,
                                 PassesOfficerFilter);
}

// ---------------------------------------------------------------- places

namespace {
bool InCountryAndProvince(CPlace& place, int country, int province) {
    if (country != COUNTRY_NONE && place.GetCountryId() != country) return false;
    if (province != PROVINCE_ANY && place.GetProvince() != province) return false;
    return true;
}

bool HeldByProtagonist(CPlace& place) {
    int me = GetProtagonistId();
    return bIsPersonId(me) && place.GetHolderId() == me;
}

bool PassesPlaceOrCastleFilter(CPlace& place, uint32_t mask, bool castle) {
    if (Has(mask, 22) && place.GetBattleFlag()) return false;
    if (Has(mask, 31) && !HeldByProtagonist(place)) return false;
    if (Has(mask, 30) && HeldByProtagonist(place)) return false;
    if (Has(mask, 27) && !place.IsHolderResident()) return false;
    if (Has(mask, 26) && place.IsHolderResident()) return false;
    if (Has(mask, 28)) {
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
    if (Has(mask, 27) && place.GetBattleFlag()) return false;
    if (Has(mask, 31) && !HeldByProtagonist(place)) return false;
    if (Has(mask, 30) && HeldByProtagonist(place)) return false;
    if (Has(mask, 28) && place.IsHolderResident()) return false;
    return true;
}

bool IsFortInArea(CPlace& place, int faction, int country, int province, uint32_t mask) {
    if (bIsValidFactionId(faction)) {
        bool owner = place.GetOwnerFactionId() == faction;
        if (owner == Has(mask, 29)) return false;
    }
    return InCountryAndProvince(place, country, province);
}

template <class Test>
int ScanPlaces(int first, int end, uint32_t* out, PlaceScore score, Test test) {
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
    if (Has(mask, 4)) return owner != faction && area ? 1 : 0;
    if (bIsValidFactionId(faction) && owner == faction && area) return 1;
    if (!bIsValidFactionId(faction) && area) return 1;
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
    return owner != Has(mask, 4) && area ? 1 : 0;
}

int IsTownInArea(int town, int faction, int country, int province, int region) {
    CTown& t = GetTownById(town);
    if (bIsValidCountryId(country) && t.GetCountryId() != country) return 0;
    if (bIsValidProvinceId(province) && t.GetProvince() != province) return 0;
    if (bIsValidRegionIndex(region) && t.GetRegion() != region) return 0;
    if (bIsValidFactionId(faction)) {
        if (!bIsMerchantHouseFactionId(faction)) return 0;
        return GetMerchantHouseTable().GetHouse(FactionIdToMerchantHouseIndex(faction)).HasBranchAt(town);
    }
    return 1;
}

int QueryPlaces(uint32_t* out, uint32_t mask, PlaceScore score, int faction, int country, int province) {
    int first = 0, end = PLACE_COUNT;
    if (Has(mask, 25)) end = CASTLE_COUNT;
    else if (Has(mask, 24)) first = FIRST_MOUNTAIN_FORT, end = FIRST_SEA_FORT;
    else if (Has(mask, 23)) first = FIRST_SEA_FORT;
    return ScanPlaces(first, end, out, score, [&](CPlace& p) {
        int id = p.GetPlaceId();
        return !bIsTownId(id) && p.IsHeld() && IsPlaceInFactionArea(id, faction, country, province, mask) &&
               PassesPlaceOrCastleFilter(p, mask, false);
    });
}

int QueryPlacesOfLord(int lord, uint32_t* out, uint32_t mask, PlaceScore score, int country, int province) {
    return ScanPlaces(0, PLACE_COUNT, out, score, [&](CPlace& p) {
        return !bIsTownId(p.GetPlaceId()) && p.GetHolderId() == lord && InCountryAndProvince(p, country, province) &&
               PassesPlaceOrCastleFilter(p, mask, false);
    });
}

int QueryCastles(uint32_t* out, uint32_t mask, PlaceScore score, int force, int country, int province) {
    return ScanPlaces(0, CASTLE_COUNT, out, score, [&](CPlace& p) {
        return p.IsHeld() && IsCastleInForceArea(p.GetPlaceId(), force, country, province, mask) &&
               PassesPlaceOrCastleFilter(p, mask, true);
    });
}

int QueryCastlesOfLord(int lord, uint32_t* out, uint32_t mask, PlaceScore score, int country, int province) {
    return ScanPlaces(0, CASTLE_COUNT, out, score, [&](CPlace& p) {
        return p.GetHolderId() == lord && InCountryAndProvince(p, country, province) &&
               PassesPlaceOrCastleFilter(p, mask, true);
    });
}

int QueryMountainForts(uint32_t* out, uint32_t mask, PlaceScore score, int faction, int country, int province) {
    return ScanPlaces(FIRST_MOUNTAIN_FORT, FIRST_SEA_FORT, out, score, [&](CPlace& p) {
        return p.IsHeld() && IsFortInArea(p, faction, country, province, mask) && PassesFortFilter(p, mask);
    });
}
int QuerySeaForts(uint32_t* out, uint32_t mask, PlaceScore score, int faction, int country, int province) {
    return ScanPlaces(FIRST_SEA_FORT, PLACE_COUNT, out, score, [&](CPlace& p) {
        return p.IsHeld() && IsFortInArea(p, faction, country, province, mask) && PassesFortFilter(p, mask);
    });
}
int QueryMountainFortsOfLord(int lord, uint32_t* out, uint32_t mask, PlaceScore score, int country, int province) {
    return ScanPlaces(FIRST_MOUNTAIN_FORT, FIRST_SEA_FORT, out, score, [&](CPlace& p) {
        return p.GetHolderId() == lord && InCountryAndProvince(p, country, province) && PassesFortFilter(p, mask);
    });
}
int QuerySeaFortsOfLord(int lord, uint32_t* out, uint32_t mask, PlaceScore score, int country, int province) {
    return ScanPlaces(FIRST_SEA_FORT, PLACE_COUNT, out, score, [&](CPlace& p) {
        return p.GetHolderId() == lord && InCountryAndProvince(p, country, province) && PassesFortFilter(p, mask);
    });
}

int QueryTowns(uint32_t* out, uint32_t mask, PlaceScore score, int faction, int country, int province, int region) {
    int end = Has(mask, 26) ? FIRST_MOUNTAIN_FORT : FIRST_TOWN + 62;
    return ScanPlaces(FIRST_TOWN, end, out, score, [&](CPlace& p) {
        return IsTownInArea(p.GetPlaceId(), faction, country, province, region) &&
               !(Has(mask, 27) && p.GetBattleFlag());
    });
}

namespace {
int ListCastles(uint32_t* out, int force, bool owned, bool (*in)(CCastle&, int), int area) {
    int n = 0;
    for (int c = 0; c < CASTLE_COUNT; ++c) {
        CCastle& castle = GetCastleById(c);
        if (!in(castle, area)) continue;
        if ((castle.GetOwnerForceIndex() == force) != owned) continue;
        if (out) out[n] = static_cast<uint32_t>(c);
        ++n;
    }
    return n;
}
}  // namespace

int ListCastlesOfCountry(uint32_t* out, int force, int country, int owned) {
    return ListCastles(out, force, owned != 0, [](CCastle& c, int a) { return c.GetCountryId() == a; }, country);
}
int ListCastlesOfProvince(uint32_t* out, int force, int province, int owned) {
    return ListCastles(out, force, owned != 0, [](CCastle& c, int a) { return c.GetProvince() == a; }, province);
}

// -------------------------------------------------------------- factions

namespace {
bool PassesRelationBits(int reference, int candidate, uint32_t mask) {
    if (!(mask & 0xF0000000u)) return true;
    if (!bIsValidFactionId(reference)) return false;
    int s = GetFactionById(reference).GetRelationStatus(candidate);
    return (Has(mask, 31) && s == 1) || (Has(mask, 30) && s == 2) || (Has(mask, 29) && s == 3) ||
           (Has(mask, 28) && s == 0);
}
bool ServesAForce(int candidate) { return bIsValidFactionId(GetFactionById(candidate).GetMasterForce()); }
}  // namespace

int PassesFactionFilter(int reference, int candidate, uint32_t mask) {
    if (!PassesRelationBits(reference, candidate, mask)) return 0;
    if (Has(mask, 27) && ServesAForce(candidate)) return 0;
    int kind = GetFactionKind(candidate);
    if (Has(mask, 23) && kind != FACTION_KIND_FORCE) return 0;
    if (Has(mask, 22) && kind != FACTION_KIND_MERCHANT_HOUSE) return 0;
    if (Has(mask, 21) && kind != FACTION_KIND_MOUNTAIN_BAND) return 0;
    if (Has(mask, 20) && kind != FACTION_KIND_WATER_BAND) return 0;
    return 1;
}

int PassesForceFilter(int reference, int candidate, uint32_t mask) {
    int ref = bIsForceIdInRange(reference) ? ForceIndexToFactionId(reference) : FACTION_NONE;
    if (!PassesRelationBits(ref, ForceIndexToFactionId(candidate), mask)) return 0;
    if (Has(mask, 27) && ServesAForce(ForceIndexToFactionId(candidate))) return 0;
    if (Has(mask, 23)) {
        int mine = GetProtagonistFactionId();
        if (bIsMerchantHouseFactionId(mine) && GetFactionById(mine).GetRelationStatus(candidate) == RELATION_NONE)
            return 0;
    }
    return 1;
}

int QueryFactions(int faction, uint32_t* out, uint32_t mask, FactionScore score) {
    Scan scan(out, g_factionBest, FACTION_NONE);
    for (int c = 0; c < FACTION_COUNT; ++c) {
        if (c == faction || !GetFactionById(c).IsActive() || !PassesFactionFilter(faction, c, mask)) continue;
        scan.Keep(static_cast<uint32_t>(c), score != nullptr, [&] { return score(c, faction); });
    }
    return scan.Count();
}

int QueryForces(int force, uint32_t* out, uint32_t mask, FactionScore score) {
    Scan scan(out, g_forceBest, FORCE_NONE);
    for (int c = 0; c < FORCE_COUNT; ++c) {
        if (c == force || !GetForceByIndex(c).IsActive() || !PassesForceFilter(force, c, mask)) continue;
        scan.Keep(static_cast<uint32_t>(c), score != nullptr, [&] { return score(c, force); });
    }
    return scan.Count();
}

namespace {
int QueryForcesInArea(bool (*in)(CCastle&, int), int area, int force, uint32_t* out, uint32_t mask,
                      FactionScore score) {
    Scan scan(out, g_forceBest, FORCE_NONE);
    uint8_t seen[9] = {};  // 72 bits, most significant bit first in each byte
    for (int castle = 0; castle < CASTLE_COUNT; ++castle) {
        CCastle& c = GetCastleById(castle);
        if (!c.IsHeld() || !in(c, area)) continue;
        int owner = c.GetOwnerForceIndex();
        if (owner == force || owner < 0 || owner >= 72) continue;
        uint8_t bit = static_cast<uint8_t>(0x80 >> (owner % 8));
        if (seen[owner / 8] & bit) continue;
        seen[owner / 8] |= bit;
        if (!PassesForceFilter(force, owner, mask)) continue;
        scan.Keep(static_cast<uint32_t>(owner), score != nullptr, [&] { return score(owner, force); });
    }
    return scan.Count();
}
}  // namespace

int QueryForcesInCountry(int country, int force, uint32_t* out, uint32_t mask, FactionScore score) {
    return QueryForcesInArea([](CCastle& c, int a) { return c.GetCountryId() == a; }, country, force, out, mask, score);
}
int QueryForcesInProvince(int province, int force, uint32_t* out, uint32_t mask, FactionScore score) {
    return QueryForcesInArea([](CCastle& c, int a) { return c.GetProvince() == a; }, province, force, out, mask, score);
}

// ------------------------------------------------------------------ posts

int QueryPostsOfPerson(int person, uint32_t* out, uint32_t mask, PostScore score) {
    g_postBest = POST_NONE;
    int current = bIsOfficerId(person) ? GetOfficerById(person).GetPost() : POST_NONE;
    int n = 0;
    for (int post = 0; post < POST_COUNT; ++post) {
        if (GetPostTable().GetHolder(post) != person) continue;
        if (Has(mask, 31) && post == current) continue;
        if (!score || score(post) != 0) g_postBest = static_cast<uint32_t>(post);
        if (out) out[n] = static_cast<uint32_t>(post);
        ++n;
    }
    return n;
}
