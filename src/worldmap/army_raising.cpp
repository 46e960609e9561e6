/*
 * Plans the troop record of an army that leaves a place or defends it. For an attack the officers
 * are chosen first, since their troop limits cap the soldiers; the soldiers then set the need for
 * provisions, and the equipment follows from the split into units. A step that fails returns 0 and
 * may leave the record half filled. A defence takes the place's whole stock instead of a share.
 * The places are only read here, so the stock taken along is not deducted from them, and several
 * choices draw random numbers, so equal calls can differ.
 */
#include "worldmap/army_raising.h"

#include "engine/base.h"
#include "engine/sort.h"
#include "world/army_table.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/route_search.h"
#include "world/sorted_lists.h"
#include "worldmap/army_roster.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int SKILL_INFANTRY = 0, SKILL_CAVALRY = 1, SKILL_CROSSBOW = 2, SKILL_NAVY = 3, SKILL_ARCHERY = 4,
              SKILL_MILITARY_SCIENCE = 6, SKILL_STRATAGEM = 7;
// The lower limit serves twice: as the fewest soldiers of an attacking army and as the fewest
// provisions it may march with.
constexpr int MIN_ARMY_SOLDIERS = 500, MAX_ARMY_STOCK = 60000;
// A march without a route is priced as sixty days.
constexpr uint32_t NO_ROUTE_COST = 1440;

int Leadership(const CPerson& p) { return p.nGetAbility(0); }

// The officer filter admits only these classes. ClassRank also ranks higher ones such as 6 or 18,
// which never pass this test.
bool bLeadsUnits(int cls) { return (cls >= 1 && cls <= 5) || (cls >= 14 && cls <= 16) || (cls >= 19 && cls <= 21); }

// Puts several ladders of classes on one scale of 1..7, so that classes 3, 14 and 19 all count as
// rank 3. Class 1 and unlisted classes get 1.
int ClassRank(int cls) {
    switch (cls) {
    case 2: return 2;
    case 3:
    case 14:
    case 19: return 3;
    case 4:
    case 15:
    case 20: return 4;
    case 5:
    case 16:
    case 21: return 5;
    case 6:
    case 7:
    case 17:
    case 22: return 6;
    case 8:
    case 18:
    case 23: return 7;
    default: return 1;
    }
}

// Sorts ids by signed keys, largest first, keeping the order of equals.
void SortByKeys(int32_t* keys, uint32_t* ids, int count) {
    CMergeSorter sorter;
    sorter.Sort(0, static_cast<uint32_t>(count), CompareSignedForSort, reinterpret_cast<uint32_t*>(keys), ids, nullptr);
}

// Of several candidates the one of highest leadership and class, with a
// random tie-break.
int BestCandidate(uint32_t* ids, int n) {
    // Needs at least one id; both callers deal with an empty list before they come here. With more
    // than one, the list itself is reordered.
    if (n == 1) return static_cast<int>(ids[0]);
    std::vector<int32_t> keys(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        CPerson& p = GetPerson(static_cast<int>(ids[i]));
        // Class weighs more than leadership, and the outer factor of 256 leaves room below one
        // point of leadership for the random part. Class 3 with leadership 80 gives (80 + 768) *
        // 256 = 217088 before the draw.
        keys[static_cast<size_t>(i)] = (Leadership(p) + 256 * p.GetClass()) * 256 + Rand(100);
    }
    SortByKeys(keys.data(), ids, n);
    return static_cast<int>(ids[0]);
}

// Closes the gaps in place and keeps the order; the caller must go on with the returned count, as
// the old ids beyond it remain in the array.
int RemoveId(uint32_t* ids, int n, int id) {
    int k = 0;
    for (int i = 0; i < n; ++i)
        if (static_cast<int>(ids[i]) != id) ids[k++] = ids[i];
    return k;
}

// "available" of a garrison of the given stock.
int HalfOrAllButThree(int stock) { return stock <= 6000 ? stock / 2 : stock - 3000; }

// Counts a part-filled unit as a whole one: 95 men at 10 each need 10, and 0 men need 0.
int CeilDiv(int a, int b) { return (a + b - 1) / b; }

int PlaceOwnerFaction(int place) {
    return bIsValidPlaceId(place) ? GetPlaceById(place).GetOwnerFactionId() : FACTION_NONE;
}

void TakeFundsAndSpirit(ArmyTroopRecord& t, CPlace& p) {
    // A quarter of the place's war funds goes along, up to 60000, which is reached at funds of
    // 240000. Training and morale pass over unchanged.
    t.warFunds = static_cast<uint32_t>(std::min(p.GetWarFunds() / 4, MAX_ARMY_STOCK));
    t.training = static_cast<uint8_t>(p.GetTraining());
    t.morale = static_cast<uint8_t>(p.GetMorale());
}

// Carries over only officers and soldiers. The caller must add the pools of horses, weapons or
// ships before the roster is split into units.
CArmyRoster RosterOf(const ArmyTroopRecord& t, int soldiers) {
    CArmyRoster r;
    for (int i = 0; i < 5; ++i) r.Officer(i) = t.officers[i];
    r.Pool(POOL_SOLDIERS) = static_cast<uint32_t>(soldiers);
    return r;
}

}  // namespace

// ------------------------------------------------------- officer filter

uint32_t OfficerCandidateScore(CPerson& p) {
    const int cls = p.GetClass();
    if (!bLeadsUnits(cls) || p.bIsInService()) return 0;
    // The factor 256 puts class before leadership: class 3 with leadership 50 scores 818, class 2
    // with leadership 100 only 612.
    return static_cast<uint32_t>(Leadership(p) + 256 * cls);
}

uint32_t OfficerCandidateScoreWithProtagonist(CPerson& p) {
    const int cls = p.GetClass();
    if (!bLeadsUnits(cls) || (p.bIsInService() && p.GetId() != GetProtagonistId())) return 0;
    return static_cast<uint32_t>(Leadership(p) + 256 * cls);
}

int nQueryArmyOfficers(std::span<uint32_t> out, int faction, int place, uint32_t mask, uint32_t (*score)(CPerson&)) {
    // Callers may pass the owner of a place unchecked, because an invalid faction simply yields no
    // officers.
    if (!bIsValidFactionId(faction) || !bIsValidPlaceId(place)) return 0;
    return QueryPersons(out, mask, score, faction, place);
}

int nCountOfficerCandidates(std::span<uint32_t> out, int withHolder, int place) {
    const int owner = PlaceOwnerFaction(place);
    if (!bIsValidFactionId(owner)) return 0;
    int n = nQueryArmyOfficers(out, owner, place, ARMY_OFFICER_MASK, OfficerCandidateScore);
    const int holder = GetPlaceById(place).GetHolderId();
    // The holder is added after the query and skips its score and mask, so out needs one slot more
    // than the query can fill.
    if (withHolder && bIsPersonId(holder)) out[n++] = static_cast<uint32_t>(holder);
    return n;
}

int ScoreOfficerForPlace(int person, int place) {
    if (!bIsPersonId(person)) return 0;
    CPerson& p = GetPerson(person);
    const int r = ClassRank(p.GetClass());
    const int owner = PlaceOwnerFaction(place);
    int k = 0;
    if (bIsForceFactionId(owner)) {
        // k is the skill that suits the owner's kind of warfare. A force counts the best of four
        // arms, so one strong skill is enough; an owner of none of the three kinds leaves k at 0.
        k = std::max({p.GetSkillLevel(SKILL_INFANTRY), p.GetSkillLevel(SKILL_CAVALRY), p.GetSkillLevel(SKILL_CROSSBOW),
                      p.GetSkillLevel(SKILL_ARCHERY)});
    } else if (bIsMountainBandFactionId(owner)) {
        k = p.GetSkillLevel(SKILL_STRATAGEM);
    } else if (bIsWaterBandFactionId(owner)) {
        k = p.GetSkillLevel(SKILL_NAVY);
    }
    const int holder = bIsValidPlaceId(place) ? GetPlaceById(place).GetHolderId() : PERSON_NONE;
    // Without a person as holder the place is judged by style 0 with no deduction for
    // compatibility.
    int style = 0, c = 0;
    if (bIsPersonId(holder)) {
        style = GetPerson(holder).GetTrait0();
        c = GetCompatibility(holder, person);
    }
    const int m = p.GetSkillLevel(SKILL_MILITARY_SCIENCE), l = Leadership(p);
    int score;
    switch (style) {
    // A higher compatibility value lowers the score. With m 3, k 4, r 2, c 30 and l 70, style 0
    // gives 27 - 3 + 7 = 31, style 1 gives 22 - 3 + 3 = 22 and style 2 gives 3 + 3 - 6 + 4 + 4 =
    // 8.
    case 0: score = (m + k + r) * 3 - c / 10 + l / 10; break;
    case 1: score = (m + 2 * r + k) * 2 - c / 10 + l / 20; break;
    case 2: score = m + l / 20 - c / 5 + 2 * r + k; break;
    // This style draws anew at each call, so a caller that sorts must score each person once and
    // keep the key.
    default: score = l / 20 + m + Rand(10) + 4 * r + k; break;
    }
    if (person == GetProtagonistId()) score += 6;
    return score;
}

int ChooseArmyCommander(int place, int requestingFaction) {
    if (!bIsValidPlaceId(place)) return PERSON_NONE;
    if (!bIsValidFactionId(requestingFaction)) requestingFaction = FACTION_NONE;
    CPlace& at = GetPlaceById(place);
    const int h = at.GetHolderId();
    if (!bIsPersonId(h)) return PERSON_NONE;
    CPerson& holder = GetPerson(h);
    // Only a holder who lives at this place and is not already with an army can send one out;
    // otherwise nobody leads, even if officers are at hand.
    if (holder.GetHomePlaceId() != place || holder.bIsInArmy()) return PERSON_NONE;
    const bool requested = requestingFaction != FACTION_NONE;
    // The protagonist leads his own army without a draw. Only when another faction asks while he
    // is absent does the choice go on below.
    if (h == GetProtagonistId() && !(requested && holder.IsAbsent())) return h;
    uint32_t ids[STATUS_PERSON_COUNT + 1];
    const int n = nCountOfficerCandidates(ids, 0, place);
    if (n == 0) return holder.IsAbsent() ? PERSON_NONE : h;
    const int k = QueryPlacesOfLord(h, nullptr, 0, nullptr, COUNTRY_NONE, PROVINCE_ANY);
    const int t = holder.GetTrait16();
    int p;
    if (!requested) {
        // The holder is less likely to go himself the higher his trait and the more places the
        // query finds for him: t 2 and k 3 give (16 - 3) * 5 = 65.
        p = ((6 - t) * 4 - k) * 5;
    } else {
        const int owner = at.GetOwnerFactionId();
        // The owner is a valid faction here, since an invalid one yields no candidates and has
        // returned above. A request from the owner's own faction counts as friendship 20, so t 2
        // and k 3 give (6 - 3) * 5 + 40 = 55.
        const int f = owner == requestingFaction ? 20 : GetFactionById(owner).GetFriendship(requestingFaction);
        p = ((14 - 4 * t) - k) * 5 + 2 * f;
    }
    // The clamp to 20..100 keeps some chance for the holder even when the sum falls below zero.
    if (Chance(static_cast<uint32_t>(std::clamp(p, 20, 100)))) return h;
    return BestCandidate(ids, n);
}

int nChooseUnitGenerals(int count, uint16_t* out, int place, int commander) {
    for (int i = 0; i < count; ++i) out[i] = PERSON_NONE;
    const int owner = PlaceOwnerFaction(place);
    uint32_t ids[STATUS_PERSON_COUNT];
    int n = nQueryArmyOfficers(ids, owner, place, ARMY_OFFICER_MASK_ALT, OfficerCandidateScore);
    n = RemoveId(ids, n, commander);
    // A commander who is no person sets the limit to 0, which drops all candidates, as the filter
    // admits no class below 1.
    const int top = bIsAnyPersonId(commander) ? GetAnyPersonById(commander).GetClass() : 0;
    int k = 0;
    for (int i = 0; i < n; ++i)
        if (GetPerson(static_cast<int>(ids[i])).GetClass() <= top) ids[k++] = ids[i];
    n = k;
    std::vector<int32_t> keys(static_cast<size_t>(n));
    // The scores are taken once before sorting, because they can hold a random part. The cut to
    // count comes after the sort, so the best remain.
    for (int i = 0; i < n; ++i) keys[static_cast<size_t>(i)] = ScoreOfficerForPlace(static_cast<int>(ids[i]), place);
    SortByKeys(keys.data(), ids, n);
    n = std::min(n, count);
    for (int i = 0; i < n; ++i) out[i] = static_cast<uint16_t>(ids[i]);
    return n;
}

void SortUnitGeneralsByClass(ArmyTroopRecord& t) {
    uint32_t keys[4], ids[4];
    for (int i = 0; i < 4; ++i) {
        ids[i] = t.officers[i + 1];
        // The added 1 keeps any person above the 0 of a slot without one, so narrators end up
        // behind the generals.
        keys[i] =
            bIsPersonId(t.officers[i + 1]) ? static_cast<uint32_t>(GetPerson(t.officers[i + 1]).GetClass() + 1) : 0;
    }
    CMergeSorter sorter;
    sorter.Sort(0, 4, CompareUnsignedForSort, keys, ids, nullptr);
    for (int i = 0; i < 4; ++i) t.officers[i + 1] = static_cast<uint16_t>(ids[i]);
}

// ----------------------------------------------------- the march's needs

namespace {

// The provisions a march of the soldiers over the cost needs.
int64_t MarchNeed(int near, uint32_t cost, uint32_t soldiers) {
    // The mark for an unreached place is replaced before the rounding, so that it never enters the
    // sum as a cost.
    if (cost == ROUTE_COST_UNREACHED) cost = NO_ROUTE_COST;
    // The cost is rounded up to units of 24 and counted twice on top of a base of 10 or 45. Cost
    // 100 gives 5 units, so 3000 soldiers on a far march need (45 + 10) * 3000 / 30 = 5500.
    return (int64_t{near ? 10 : 45} + 2 * int64_t{(cost + 23) / 24}) * soldiers / 30;
}

}  // namespace

int bPlanArmyProvisions(const ArmyOrder& order, ArmyTroopRecord& t, int place) {
    if (!bIsValidPlaceId(place)) return 0;
    int destination, near;
    switch (GetOrderKindClass(order.kind)) {
    case 1: destination = order.target, near = 0; break;
    case 0: {
        if (order.target >= ARMY_COUNT) return 0;
        CArmy& a = GetArmyByIndex(order.target);
        // The target of this order class is an army, not a place. The march is planned to where
        // that army is heading or, without a valid target place, to where it stands.
        destination = bIsValidPlaceId(a.GetTargetPlaceId()) ? a.GetTargetPlaceId() : a.GetCurrentPlaceId();
        near = 1;
        break;
    }
    default: return 0;
    }
    if (!bIsValidPlaceId(destination)) return 0;
    CPlace& p = GetPlaceById(place);
    // The provisions already spoken for are held in transported, so both that field and the
    // soldiers must be set before this call.
    const int64_t stock = std::max<int64_t>(0, int64_t{p.GetProvisions()} - t.transported);
    const int64_t need =
        std::max<int64_t>(MIN_ARMY_SOLDIERS, MarchNeed(near, nGetTravelCost(place, destination), t.soldiers));
    int64_t planned;
    if (p.GetHolderId() == GetProtagonistId()) {
        planned = std::min(need, stock);
    } else {
        // Other holders keep 5000 back: with a stock of 12000 and a need of 8000 the army gets
        // 7000, while the protagonist's place would give the full 8000.
        const int64_t spare = std::clamp<int64_t>(stock - 5000, 0, MAX_ARMY_STOCK);
        planned = std::min({need, spare, int64_t{MAX_ARMY_STOCK}});
    }
    if (planned < MIN_ARMY_SOLDIERS) return 0;
    t.provisions = static_cast<uint32_t>(planned);
    return 1;
}

int nSumOfficerLimits(const ArmyTroopRecord& t) {
    int sum = 0;
    for (uint16_t o : t.officers) sum += GetPersonTroopLimit(o);
    return sum;
}

int bTakeCastleShare(int place, ArmyTroopRecord& t, const ArmyOrder& order) {
    if (!bIsCastleId(place)) return 0;
    CPlace& c = GetPlaceById(place);
    const int stock = c.GetSoldiers();
    int available = HalfOrAllButThree(stock);
    const int owner = c.GetOwnerFactionId();
    if (order.link < ARMY_COUNT && bIsForceFactionId(owner)) {
        const int stance = GetForceByIndex(FactionIdToForceIndex(owner)).GetStanceCode();
        if (stance == 2 || stance == 3 || stance == 4 || stance == 6 || stance == 8)
            available = stock <= 10000 ? stock / 4 : (stock - 5000) / 2;
    }
    const int soldiers = std::min(nSumOfficerLimits(t), available);
    if (soldiers < MIN_ARMY_SOLDIERS) return 0;
    // The soldiers are stored first because the provisions plan reads them from the record.
    t.soldiers = static_cast<uint32_t>(soldiers);
    if (!bPlanArmyProvisions(order, t, place)) return 0;
    CArmyRoster r = RosterOf(t, soldiers);
    // The pools offer the castle's whole equipment to the split; the loop afterwards counts only
    // what the units formed really use.
    r.Pool(POOL_HORSES) = static_cast<uint32_t>(c.GetWarHorses());
    r.Pool(POOL_CROSSBOWS) = static_cast<uint32_t>(c.GetCrossbows());
    r.Pool(POOL_SIEGE_ENGINES) = static_cast<uint32_t>(c.GetSiegeEngines());
    SplitArmyIntoUnits(r, owner, 0, 0);
    int horses = 0, crossbows = 0, engines = 0;
    for (int u = 0; u < 5; ++u) {
        const int s = static_cast<int>(r.Soldiers(u));
        const uint32_t kind = r.Kind(u);
        // Mounted crossbow units need both a horse and a crossbow for each man, so they count in
        // both sums.
        if (kind == UNIT_CAVALRY || kind == UNIT_MOUNTED_CROSSBOW) horses += s;
        if (kind == UNIT_CROSSBOW || kind == UNIT_MOUNTED_CROSSBOW) crossbows += s;
        if (kind == UNIT_SIEGE_ENGINE) engines += CeilDiv(s, 10);
    }
    t.horses = static_cast<uint16_t>(horses);
    t.guns = static_cast<uint16_t>(crossbows);
    t.cannons = static_cast<uint16_t>(engines);
    TakeFundsAndSpirit(t, c);
    return 1;
}

int bTakeMountainFortShare(int place, ArmyTroopRecord& t, const ArmyOrder& order) {
    if (!bIsMountainFortId(place)) return 0;
    CPlace& f = GetPlaceById(place);
    // Half of the garrison goes up to a stock of 6000, beyond that all but 3000: 5000 gives 2500
    // and 10000 gives 7000.
    const int soldiers = std::min(nSumOfficerLimits(t), HalfOrAllButThree(f.GetSoldiers()));
    if (soldiers < MIN_ARMY_SOLDIERS) return 0;
    t.soldiers = static_cast<uint32_t>(soldiers);
    if (!bPlanArmyProvisions(order, t, place)) return 0;
    TakeFundsAndSpirit(t, f);
    return 1;
}

int bTakeSeaFortShare(int place, ArmyTroopRecord& t, const ArmyOrder& order) {
    if (!bIsSeaFortId(place)) return 0;
    CSeaFort& f = GetSeaFortById(place);
    // The ships' capacity stands in for a garrison here; the fort's own soldier count is not used.
    const int capacity = nComputeShipTotal(f.GetShips(), f.GetLargeShips(), f.GetIronclads());
    const int soldiers = std::min(nSumOfficerLimits(t), HalfOrAllButThree(capacity));
    CArmyRoster r = RosterOf(t, std::max(soldiers, 0));
    for (int u = 0; u < 5; ++u) r.Kind(u) = UNIT_SMALL_SHIP;
    r.Pool(POOL_SMALL_SHIPS) = static_cast<uint32_t>(f.GetShips());
    r.Pool(POOL_LARGE_SHIPS) = static_cast<uint32_t>(f.GetLargeShips());
    r.Pool(POOL_IRONCLADS) = static_cast<uint32_t>(f.GetIronclads());
    SplitArmyIntoUnits(r, f.GetOwnerFactionId(), 0, 0);
    int small = 0, large = 0, ironclads = 0;
    for (int u = 0; u < 5; ++u) {
        const int s = static_cast<int>(r.Soldiers(u));
        switch (r.Kind(u)) {
        case UNIT_SMALL_SHIP: small += CeilDiv(s, 10); break;
        case UNIT_LARGE_SHIP: large += CeilDiv(s, 100); break;
        case UNIT_IRONCLAD: ironclads += CeilDiv(s, 100); break;
        default: break;
        }
    }
    t.smallShips = static_cast<uint16_t>(small);
    t.largeShips = static_cast<uint16_t>(large);
    t.ironclads = static_cast<uint16_t>(ironclads);
    // Rounding up to whole ships can change the total, so the soldiers are set again from the
    // ships taken. The minimum and the provisions are therefore checked only after this.
    t.soldiers = static_cast<uint32_t>(nComputeShipTotal(small, large, ironclads));
    if (t.soldiers < MIN_ARMY_SOLDIERS) return 0;
    if (!bPlanArmyProvisions(order, t, place)) return 0;
    TakeFundsAndSpirit(t, f);
    return 1;
}

int bTakePlaceShare(int place, ArmyTroopRecord& t, const ArmyOrder& order) {
    if (bIsCastleId(place)) return bTakeCastleShare(place, t, order);
    if (bIsMountainFortId(place)) return bTakeMountainFortShare(place, t, order);
    if (bIsSeaFortId(place)) return bTakeSeaFortShare(place, t, order);
    return 0;
}

int bRaiseArmyAtPlace(int place, ArmyTroopRecord& t, const ArmyOrder& order, int reserve) {
    t = ArmyTroopRecord{};
    for (uint16_t& o : t.officers) o = PERSON_NONE;
    // The reserve must be in the record before the share is taken, as the provisions plan
    // subtracts it from the stock.
    t.transported = static_cast<uint16_t>(std::clamp(reserve, 0, 65535));
    const int requesting = order.link < ARMY_COUNT ? GetArmyByIndex(order.link).GetOwnerFactionId(0) : FACTION_NONE;
    const int commander = ChooseArmyCommander(place, requesting);
    if (!bIsPersonId(commander)) return 0;
    t.officers[0] = static_cast<uint16_t>(commander);
    const int n = nChooseUnitGenerals(4, t.officers + 1, place, commander);
    // With two generals found, slots 3 and 4 get the speaker of the place's kind, so all five
    // slots are filled before their troop limits are summed.
    for (int i = 1 + n; i < 5; ++i) t.officers[i] = static_cast<uint16_t>(GetPlaceKindSpeaker(place));
    SortUnitGeneralsByClass(t);
    return bTakePlaceShare(place, t, order);
}

int bCanRaiseArmyAgainst(int place, int target, int shortMarch) {
    ArmyTroopRecord scratch{};
    const ArmyOrder order{static_cast<uint8_t>(ORDER_ATTACK_PLACE), static_cast<uint8_t>(ARMY_NONE),
                          static_cast<uint16_t>(target)};
    // A trial run on a scratch record. It draws a commander like a real raising, so the answer can
    // change from call to call.
    if (!bRaiseArmyAtPlace(place, scratch, order, 0)) return 0;
    const int64_t need = std::clamp<int64_t>(MarchNeed(shortMarch, nGetTravelCost(place, target), scratch.soldiers),
                                             500, MAX_ARMY_STOCK);
    // The place must keep 5000 provisions after the march: a need of 5500 asks for a stock of
    // 10500.
    return need + 5000 <= GetPlaceById(place).GetProvisions() ? 1 : 0;
}

void RankPersonsByLordStyle(int lord, uint32_t* ids, int count) {
    if (count < 2) return;
    const int style = bIsPersonId(lord) ? GetPerson(lord).GetTrait0() : 3;
    std::vector<int32_t> keys(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int id = static_cast<int>(ids[i]);
        CPerson& p = GetAnyPersonById(id);
        int key = p.GetClass();
        switch (style) {
        case 0:
        // Class 4 with leadership 75 and skill 2 gives 4 + 7 + 4 = 15.
        case 1: key += Leadership(p) / 10 + 2 * p.GetSkillLevel(SKILL_MILITARY_SCIENCE); break;
        case 2:
            // Lower compatibility values rank higher: 40 adds 6, and from 100 on nothing is added.
            key += std::max(0, 10 - GetCompatibility(lord, id) / 10);
            if (id == GetProtagonistId()) key += GetPerson(lord).GetIntimacy() / 10;
            break;
        default: key += Rand(10); break;
        }
        if (id == GetProtagonistId()) key += 3;
        keys[static_cast<size_t>(i)] = key;
    }
    SortByKeys(keys.data(), ids, count);
}

// ------------------------------------------------------- defence armies

int ChooseDefenceCommander(int place) {
    const int narrator = GetPlaceKindSpeaker(place);
    if (!bIsValidPlaceId(place)) return narrator;
    CPlace& p = GetPlaceById(place);
    const int h = p.GetHolderId();
    if (p.IsHolderAtHome()) {
        // Unlike the choice for an attack, no draw is made: a holder who is at home and free
        // always commands the defence.
        CPerson& holder = GetAnyPersonById(h);
        if (!holder.IsAbsent() && !holder.bIsInArmy()) return h;
    }
    uint32_t ids[STATUS_PERSON_COUNT];
    const int n = nQueryArmyOfficers(ids, p.GetOwnerFactionId(), place, ARMY_OFFICER_MASK_ALT, OfficerCandidateScore);
    return n == 0 ? narrator : BestCandidate(ids, n);
}

int nChooseDefenceOfficers(uint16_t* out, int place, int commander) {
    uint32_t ids[STATUS_PERSON_COUNT];
    int n = nQueryArmyOfficers(ids, PlaceOwnerFaction(place), place, ARMY_OFFICER_MASK,
                               OfficerCandidateScoreWithProtagonist);
    n = RemoveId(ids, n, commander);
    if (n >= 2) {
        std::vector<int32_t> keys(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const int id = static_cast<int>(ids[i]);
            // The largest key puts the protagonist first, so the cut to four cannot drop him.
            keys[static_cast<size_t>(i)] = id == GetProtagonistId() ? 0x7FFFFFFF : ScoreOfficerForPlace(id, place);
        }
        SortByKeys(keys.data(), ids, n);
    }
    n = std::min(n, 4);
    // The four are picked by score before they are put in their final order, so this sort cannot
    // change who takes part.
    SortPersonIds(0, ids, n, 1, 0, nullptr, PERSON_NONE);
    for (int i = 0; i < n; ++i) out[i] = static_cast<uint16_t>(ids[i]);
    return n;
}

void FillPlaceArmyOfficers(uint16_t* out, int place) {
    const int narrator = GetPlaceKindSpeaker(place);
    // The slots are filled with the narrator first, because the officer choice below writes only
    // as many slots as it finds persons.
    for (int i = 0; i < 5; ++i) out[i] = static_cast<uint16_t>(narrator);
    if (!bIsValidPlaceId(place) || bIsTownId(place)) return;
    const int commander = ChooseDefenceCommander(place);
    out[0] = static_cast<uint16_t>(commander);
    if (bIsPersonId(commander)) nChooseDefenceOfficers(out + 1, place, commander);
}

void FillDefenceRosterOfficers(CArmyRoster& roster, int place) {
    roster.Clear();
    uint16_t officers[5];
    FillPlaceArmyOfficers(officers, place);
    for (int i = 0; i < 5; ++i) roster.Officer(i) = officers[i];
}

void FillTroopRecordFromGarrison(ArmyTroopRecord& t, const uint16_t* officers, int place) {
    for (int i = 0; i < 5; ++i) t.officers[i] = officers[i];
    if (!bIsValidPlaceId(place) || bIsTownId(place)) return;
    CPlace& p = GetPlaceById(place);
    t.provisions = static_cast<uint32_t>(p.GetProvisions());
    t.warFunds = static_cast<uint32_t>(p.GetWarFunds());
    if (bIsSeaFortId(place)) {
        CSeaFort& f = GetSeaFortById(place);
        t.smallShips = static_cast<uint16_t>(f.GetShips());
        t.largeShips = static_cast<uint16_t>(f.GetLargeShips());
        t.ironclads = static_cast<uint16_t>(f.GetIronclads());
        // A sea fort's soldiers follow from its ships, as in the share for an attack.
        t.soldiers = static_cast<uint32_t>(nComputeShipTotal(t.smallShips, t.largeShips, t.ironclads));
    } else {
        t.soldiers = static_cast<uint32_t>(p.GetSoldiers());
    }
    // Other kinds of place leave these three fields as they were, so the caller should pass a
    // cleared record.
    if (bIsCastleId(place)) {
        t.guns = static_cast<uint16_t>(p.GetCrossbows());
        t.horses = static_cast<uint16_t>(p.GetWarHorses());
        t.cannons = static_cast<uint16_t>(p.GetSiegeEngines());
    }
    t.morale = static_cast<uint8_t>(p.GetMorale());
    t.training = static_cast<uint8_t>(p.GetTraining());
}

int bFormDefenceArmy(int place, ArmyTroopRecord& t, ArmyOrder& order) {
    // These checks come before the first write, so a refused place leaves record and order
    // untouched. The test at the end comes after both have been filled.
    if (!bIsValidPlaceId(place) || bIsTownId(place) || GetPlaceById(place).GetDefence() == 0) return 0;
    t = ArmyTroopRecord{};
    order =
        ArmyOrder{static_cast<uint8_t>(ORDER_BESIEGE), static_cast<uint8_t>(ARMY_NONE), static_cast<uint16_t>(place)};
    uint16_t officers[5];
    FillPlaceArmyOfficers(officers, place);
    FillTroopRecordFromGarrison(t, officers, place);
    return t.soldiers != 0 && t.morale != 0 ? 1 : 0;
}
