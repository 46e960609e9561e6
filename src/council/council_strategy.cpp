// The head's council reviews the faction's strategy, then chooses its policy
// for the coming period and the place the policy aims at. Every decision is
// written into the faction; the strategy moves one step per council.
#include "council/council_hall.h"

#include "engine/base.h"
#include "sim/force_think.h"
#include "sim/friendly_places.h"
#include "sim/library.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/fort_network.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/region_table.h"
#include "world/route_search.h"
#include "world/world_data.h"

#include <algorithm>

namespace {

constexpr int kCouncilStrategyWar = 0, kCouncilStrategyArmament = 1, kCouncilStrategyStratagem = 2,
              kCouncilStrategyDomestic = 3;
constexpr int kCouncilStrategyNoTarget = 65535;
// Passed to QueryPlaces: the calls with kNotOwned give the own faction as owner, those without it
// give the faction aimed at.
constexpr uint32_t kCastles = 1u << 25, kSeaForts = 1u << 23, kNotOwned = 1u << 4;

// Number and target must be set together, because the number decides how the target is read. For a
// force, 2 takes a place, 3 a faction, 4 a country and 6 a province; for a band, 2 takes a
// faction; for a merchant house, 1 takes a region.
void SetStrategy(CFaction& f, int strategy, int target) {
    f.SetStrategy(strategy);
    f.SetStrategyTarget(target);
}

// Averages over the places (no towns) the head holds.
struct HeldAverages {
    // Stays 0 when the head holds nothing. The averages are then 0 as well, so callers test the
    // count first.
    int count = 0;
    int soldiers = 0, strength = 0, training = 0, scale = 0, control = 0, farming = 0;
};

// Every sum is divided by the number of all places found, castles or not. Two castles with control
// 90 and one fort give 180 / 3 = 60. For strength, defence 130 at scale 20 adds (130 - 10) / 20 =
// 6.
HeldAverages AveragesOfHead(int head) {
    HeldAverages a;
    uint32_t held[PLACE_COUNT];
    const int n = QueryPlacesOfLord(head, held, 0, nullptr, COUNTRY_NONE, PROVINCE_ANY);
    // Leaving here also keeps the divisions below from dividing by zero.
    if (n <= 0) return a;
    long soldiers = 0, strength = 0, training = 0, scale = 0, control = 0, farming = 0;
    for (int i = 0; i < n; ++i) {
        const int id = static_cast<int>(held[i]);
        const CPlace& p = GetPlaceById(id);
        soldiers += p.GetSoldiers();
        training += p.GetTraining();
        scale += p.GetScale();
        // Outside the data's range (no scale, or defence below 10) a place
        // adds nothing to the works' figure.
        if (p.GetScale() > 0 && p.GetDefence() >= 10) strength += (p.GetDefence() - 10) / p.GetScale();
        if (bIsCastleId(id)) {
            control += GetCastleById(id).GetControl();
            farming += GetCastleById(id).GetFarming();
        }
    }
    a.count = n;
    a.soldiers = static_cast<int>(soldiers / n);
    a.strength = static_cast<int>(strength / n);
    a.training = static_cast<int>(training / n);
    a.scale = static_cast<int>(scale / n);
    a.control = static_cast<int>(control / n);
    a.farming = static_cast<int>(farming / n);
    return a;
}

// Without a valid home the result is COUNTRY_NONE; HomeProvince answers PROVINCE_ANY in the same
// case.
int HomeCountry(const CFaction& f) {
    const int home = f.GetHomePlaceId();
    return bIsValidPlaceId(home) ? GetPlaceById(home).GetCountryId() : COUNTRY_NONE;
}

int HomeProvince(const CFaction& f) {
    const int home = f.GetHomePlaceId();
    return bIsValidPlaceId(home) ? GetPlaceById(home).GetProvince() : PROVINCE_ANY;
}

uint32_t KindFlag(int kind) {
    switch (kind) {
    case FACTION_KIND_MOUNTAIN_BAND: return ROUTE_KIND_MOUNTAIN_FORT;
    case FACTION_KIND_WATER_BAND: return ROUTE_KIND_SEA_FORT;
    default: return ROUTE_KIND_CASTLE;
    }
}

// The range is half open. Castles come first in the place ids, then mountain forts, then sea forts
// up to PLACE_COUNT.
void KindRange(int kind, int& first, int& end) {
    switch (kind) {
    case FACTION_KIND_MOUNTAIN_BAND: first = FIRST_MOUNTAIN_FORT, end = FIRST_SEA_FORT; break;
    case FACTION_KIND_WATER_BAND: first = FIRST_SEA_FORT, end = PLACE_COUNT; break;
    default: first = 0, end = CASTLE_COUNT; break;
    }
}

// The faction of lowest friendship among the listed, a tie going to a later
// one on a coin flip; 121 when the list is empty.
int LeastFriendly(const CFaction& mine, const uint32_t* ids, int n) {
    int best = FACTION_NONE, level = 0;
    for (int i = 0; i < n; ++i) {
        const int f = static_cast<int>(ids[i]);
        const int l = mine.GetFriendshipLevel(f);
        // The first faction is taken unconditionally, so level is never compared before it is set.
        // Each later tie flips again: of levels 3, 1, 1 the second is taken, then the third may
        // replace it.
        if (best == FACTION_NONE || l < level || (l == level && Rand(2) != 0)) {
            best = f;
            level = l;
        }
    }
    return best;
}

// Asks for a single place, which is why a buffer of one entry is enough. Returns FACTION_NONE if
// nothing is reached.
int FirstReachedOwner(int from, int kind) {
    uint32_t out[1] = {PLACE_NONE};
    int n = 0;
    switch (kind) {
    case FACTION_KIND_MOUNTAIN_BAND: n = nListReachableMountainForts(from, 7, out, 1); break;
    case FACTION_KIND_WATER_BAND: n = nListReachableSeaForts(from, 7, out, 1); break;
    default: n = nListReachableCastles(from, 7, out, 1); break;
    }
    return n > 0 ? GetPlaceById(static_cast<int>(out[0])).GetOwnerFactionId() : FACTION_NONE;
}

}  // namespace

// ---------------------------------------------------------- the tests

uint32_t bIsOpenAttackTarget(CPlace& place) {
    // Measured from the protagonist's faction, as this filter is handed to QueryPlaces, which
    // gives it only the place.
    const int mine = GetProtagonistFactionId();
    return place.GetOwnerFactionId() != mine && !place.GetBattleFlag() &&
                   !IsPlaceTargetedByArmy(place.GetPlaceId(), mine)
               ? 1u
               : 0u;
}

// Hostile means here a valid foreign owner without any relation and at friendship level 0. Places
// that are not held are ignored.
int bHasHostileCastleInCountry(int faction, int country) {
    CFaction& mine = GetFactionById(faction);
    for (int c = 0; c < CASTLE_COUNT; ++c) {
        CPlace& p = GetPlaceById(c);
        if (!p.IsHeld() || p.GetCountryId() != country) continue;
        const int owner = p.GetOwnerFactionId();
        if (bIsValidFactionId(owner) && owner != faction && mine.GetRelationStatus(owner) == RELATION_NONE &&
            mine.GetFriendshipLevel(owner) == 0)
            return 1;
    }
    return 0;
}

// Takes the first reachable faction at friendship level 0 in the order of the list, without
// comparing the others. Unlike the castle test above, it does not ask for the relation.
int FindHostileNeighbourFaction(int faction) {
    uint32_t ids[FACTION_COUNT + 1];
    const int n = nListReachableFactions(ids, faction, ROUTE_KIND_CASTLE | 7);
    CFaction& mine = GetFactionById(faction);
    for (int i = 0; i < n; ++i)
        if (mine.GetFriendshipLevel(static_cast<int>(ids[i])) == 0) return static_cast<int>(ids[i]);
    return FACTION_NONE;
}

// Returns PLACE_NONE for an invalid start, an empty list, or a list with only own, invalid or
// unreachable places. Callers can therefore pass an unfilled list with count 0.
int FindCheapestTarget(int from, const uint32_t* places, int count) {
    const int mine = GetProtagonistFactionId();
    if (!bIsValidPlaceId(from) || count <= 0) return PLACE_NONE;
    CRouteSearch search(mine, 7, 0, 0);
    search.ResetNodes();
    // The start is set once and the same search answers every cost query in the loop, so it must
    // be prepared before the first call of nGetCostTo.
    search.SetStart(from, 0);
    int best = PLACE_NONE;
    uint32_t bestCost = ROUTE_COST_UNREACHED;
    for (int i = 0; i < count; ++i) {
        const int p = static_cast<int>(places[i]);
        // Own places are dropped here because some lists contain them, such as the mountain forts
        // gathered by bChooseMountainBandPolicyTarget.
        if (!bIsValidPlaceId(p) || GetPlaceById(p).GetOwnerFactionId() == mine) continue;
        const uint32_t cost = search.nGetCostTo(p);
        if (cost == ROUTE_COST_UNREACHED) continue;
        // The smaller scale breaks a tie: cost 40 with scale 12, cost 40 with scale 9 and cost 55
        // with scale 3 give the second. Testing best first keeps PLACE_NONE out of the scale
        // lookup.
        if (best == PLACE_NONE || cost < bestCost ||
            (cost == bestCost && GetPlaceById(p).GetScale() < GetPlaceById(best).GetScale())) {
            best = p;
            bestCost = cost;
        }
    }
    return best;
}

// The query keeps only open targets, so a faction whose castles are all in battle or already
// targeted counts as out of reach, even when a road leads there.
int bCanReachFactionPlace(int from, int faction) {
    if (!bIsValidFactionId(faction)) return 0;
    uint32_t castles[PLACE_COUNT];
    const int n = QueryPlaces(castles, kCastles, bIsOpenAttackTarget, faction, COUNTRY_NONE, PROVINCE_ANY);
    return bIsValidPlaceId(FindCheapestTarget(from, castles, n)) ? 1 : 0;
}

// ------------------------------------------------------ lord's force

void CCouncilHallScene::ReviewForceStrategy() {
    CFaction& f = Faction();
    const CPerson& head = GetAnyPersonById(m_lord);
    // A lord who serves a master and has a job takes his strategy from it: type 30 is index 2 and
    // gives strategy 3. The job's target becomes the strategy's target. Types outside 28 to 31
    // change nothing.
    if (bIsValidFactionId(f.GetMasterForce()) && head.GetJobStatus() != 0) {
        const int type = head.GetJobType();
        static const int kByOrder[4] = {2, 4, 3, 6};
        if (type >= 28 && type <= 31) SetStrategy(f, kByOrder[type - 28], head.GetJobTarget());
    }
    // Read after the job's order is applied, so the review below already judges the new strategy
    // and may end it in the same council.
    const int t = f.GetStrategyTarget();
    switch (f.GetStrategy()) {
    case 0: {
        const HeldAverages a = AveragesOfHead(m_lord);
        // A force leaves strategy 0 only when all three averages are reached together; control 79
        // alone holds it back.
        if (a.count > 0 && a.control >= 80 && a.scale >= 17 && a.farming >= 130)
            SetStrategy(f, 1, kCouncilStrategyNoTarget);
        break;
    }
    case 1:
    case 5:
    // These three have no open goal, so the next one is chosen here.
    case 7: AdvanceForceStrategy(); break;
    case 2:
        if (bIsValidPlaceId(t) && GetPlaceById(t).GetOwnerFactionId() == m_factionId)
            SetStrategy(f, 1, kCouncilStrategyNoTarget);
        break;
    case 3:
        // The goal is dropped when the faction is gone or offers no reachable open castle.
        if (!(bIsValidFactionId(t) && GetFactionById(t).IsActive() && bCanReachFactionPlace(m_placeId, t)))
            SetStrategy(f, 1, kCouncilStrategyNoTarget);
        break;
    case 4:
        // Only the number moves on to 5; the country stays behind as target, which strategy 5 does
        // not use. Strategy 6 passes to 7 in the same way.
        if (bAllCountryPlacesFriendly(m_factionId, t, 0)) f.SetStrategy(5);
        break;
    case 6:
        if (bAllProvincePlacesFriendly(m_factionId, t, 0)) f.SetStrategy(7);
        break;
    case 8: {
        const int province = HomeProvince(f);
        // When the home province is no longer wholly friendly, the force goes back from 8 to
        // winning the province.
        if (!bAllProvincePlacesFriendly(m_factionId, province, 0)) SetStrategy(f, 6, province);
        break;
    }
    default: break;
    }
}

// First comes readiness, then the goals in order of urgency: a hostile castle in the home country,
// a hostile reachable neighbour, and only then what the grand policy asks for. If no rule applies,
// the strategy stays as it is.
void CCouncilHallScene::AdvanceForceStrategy() {
    CFaction& f = Faction();
    const HeldAverages a = AveragesOfHead(m_lord);
    // The council's own place needs 15000 soldiers, while the 5000 is an average over all held
    // places. One missed bound postpones the advance to a later council.
    if (GetPlaceById(m_placeId).GetSoldiers() < 15000 || a.count == 0 || a.soldiers < 5000 || a.strength < 5 ||
        a.training < 70)
        return;
    const int country = HomeCountry(f);
    const int ambition = GetAnyPersonById(m_lord).GetAmbition();
    if (bHasHostileCastleInCountry(m_factionId, country)) return SetStrategy(f, 4, country);
    const int neighbour = FindHostileNeighbourFaction(m_factionId);
    if (bIsValidFactionId(neighbour)) return SetStrategy(f, 3, neighbour);
    switch (f.GetGrandPolicy()) {
    case 0:
        if (!bAllCountryPlacesFriendly(m_factionId, country, 0)) SetStrategy(f, 4, country);
        return;
    case 1:
        // An ambition of 59 leaves the strategy unchanged even though the province is still
        // divided.
        if (!bAllProvincePlacesFriendly(m_factionId, HomeProvince(f), 0) && ambition >= 60)
            ChooseProvinceStrategy(HomeProvince(f));
        return;
    default:
        // A lord of lower ambition does not take strategy 8; his force turns to the capital march
        // route instead.
        if (f.GetGrandPolicy() == 2 && ambition >= 60) return SetStrategy(f, 8, kCouncilStrategyNoTarget);
        if (m_factionKind == FACTION_KIND_FORCE) bFollowCapitalMarchRoute(GetProtagonistLordForce());
        return;
    }
}

// Counts the foreign owners in the province, related ones included. None changes nothing, one
// makes the whole province the goal, and several narrow the goal to a single faction.
void CCouncilHallScene::ChooseProvinceStrategy(int province) {
    CFaction& f = Faction();
    int first = 0, end = 0;
    KindRange(m_factionKind, first, end);
    uint32_t owners[FACTION_COUNT];
    int n = 0;
    for (int p = first; p < end; ++p) {
        CPlace& place = GetPlaceById(p);
        const int owner = place.GetOwnerFactionId();
        if (!place.IsHeld() || place.GetProvince() != province || !bIsValidFactionId(owner) || owner == m_factionId)
            continue;
        // Each owner is entered once, so n counts factions rather than places and cannot outgrow
        // the array.
        if (std::find(owners, owners + n, static_cast<uint32_t>(owner)) == owners + n)
            owners[n++] = static_cast<uint32_t>(owner);
    }
    if (n == 0) return;
    if (n == 1) return SetStrategy(f, 6, province);
    uint32_t reach[FACTION_COUNT + 1];
    const int r = nListReachableFactions(reach, m_factionId, KindFlag(m_factionKind));
    uint32_t both[FACTION_COUNT];
    int m = 0;
    // Only owners that can also be reached remain for the choice by friendship.
    for (int i = 0; i < n; ++i)
        if (std::find(reach, reach + r, owners[i]) != reach + r) both[m++] = owners[i];
    int target = LeastFriendly(f, both, m);
    // If none of the owners can be reached, the owner of the first place reached from home is
    // taken, which may lie outside the province.
    if (!bIsValidFactionId(target)) target = FirstReachedOwner(f.GetHomePlaceId(), m_factionKind);
    SetStrategy(f, 3, bIsValidFactionId(target) ? target : FACTION_NONE);
}

// ------------------------------------------------------------- bands

namespace {

// The band's review, shared by both kinds of band.
void ReviewBandStrategy(CCouncilHallScene& scene, CFaction& f, int head, void (CCouncilHallScene::*advance)()) {
    const CPerson& h = GetAnyPersonById(head);
    // A job type below 142 overrides the band's own plans: it works against or for the giver under
    // strategy 3 if that is a force, else it goes to 1. The return skips the review of the old
    // strategy.
    if (h.GetJobType() < 142) {
        const int giver = h.GetJobClientFaction();
        if (bIsForceFactionId(giver)) SetStrategy(f, 3, giver);
        else SetStrategy(f, 1, kCouncilStrategyNoTarget);
        return;
    }
    const int t = f.GetStrategyTarget();
    const bool live = bIsValidFactionId(t) && GetFactionById(t).IsActive();
    switch (f.GetStrategy()) {
    case 0: {
        const HeldAverages a = AveragesOfHead(head);
        if (a.count > 0 && a.strength >= 6 && a.training >= 80) SetStrategy(f, 1, kCouncilStrategyNoTarget);
        break;
    }
    // The member pointer is what differs between the two kinds of band; the rest of the review is
    // the same.
    case 1: (scene.*advance)(); break;
    case 2:
        // Strategy 2 has a faction as target here, unlike a force's, and ends once that faction is
        // no longer active.
        if (!live) SetStrategy(f, 0, kCouncilStrategyNoTarget);
        break;
    case 3:
        // Three steps in order: a dead target ends the strategy, a target other than the master is
        // corrected, and only a matching one risks the roll. The chance falls with duty: 30 at
        // duty 1, 10 at duty 3, 0 at duty 4.
        if (!live) SetStrategy(f, 0, kCouncilStrategyNoTarget);
        else if (f.GetMasterForce() != t) f.SetStrategyTarget(f.GetMasterForce());
        else if (Chance(static_cast<uint32_t>((4 - h.GetDuty()) * 10))) SetStrategy(f, 1, kCouncilStrategyNoTarget);
        break;
    default: break;
    }
}

// The band's last advance rule: strong enough, it serves its master or
// guards its own.
void AdvanceBandByStrength(CFaction& f, int head, int place) {
    const HeldAverages a = AveragesOfHead(head);
    // The scale must be above 18, so an average of exactly 18 is not enough, whereas 15000 and
    // 5000 soldiers already are.
    if (a.count == 0 || a.scale <= 18 || GetPlaceById(place).GetSoldiers() < 15000 || a.soldiers < 5000) return;
    if (bIsValidFactionId(f.GetMasterForce())) SetStrategy(f, 3, f.GetMasterForce());
    else SetStrategy(f, 0, kCouncilStrategyNoTarget);
}

}  // namespace

void CCouncilHallScene::ReviewMountainBandStrategy() {
    ReviewBandStrategy(*this, Faction(), m_lord, &CCouncilHallScene::AdvanceMountainBandStrategy);
}

void CCouncilHallScene::ReviewWaterBandStrategy() {
    ReviewBandStrategy(*this, Faction(), m_lord, &CCouncilHallScene::AdvanceWaterBandStrategy);
}

void CCouncilHallScene::AdvanceMountainBandStrategy() {
    CFaction& f = Faction();
    if (f.GetGrandPolicy() == 2) {
        uint32_t reach[FACTION_COUNT + 1];
        const int n = nListReachableFactions(reach, m_factionId, ROUTE_KIND_MOUNTAIN_FORT);
        // With no faction in reach, LeastFriendly returns FACTION_NONE; the next review finds no
        // live target and goes to strategy 0.
        SetStrategy(f, 2, LeastFriendly(f, reach, n));
    } else if (f.GetGrandPolicy() == 1) {
        // The four neighbour slots are tried in order and the first foreign owner is taken; slots
        // without a valid place are skipped.
        for (int i = 0; i < 4; ++i) {
            const int fort = GetMountainFortNeighbour(m_placeId, i);
            if (!bIsValidPlaceId(fort)) continue;
            const int owner = GetPlaceById(fort).GetOwnerFactionId();
            if (bIsValidFactionId(owner) && owner != m_factionId) {
                SetStrategy(f, 2, owner);
                break;
            }
        }
    }
    // This comes after the grand policy's choice and can replace it: a band strong enough ends on
    // 3 or 0, not on the 2 just set.
    AdvanceBandByStrength(f, m_lord, m_placeId);
}

void CCouncilHallScene::AdvanceWaterBandStrategy() {
    CFaction& f = Faction();
    if (f.GetGrandPolicy() == 2) {
        uint32_t reach[FACTION_COUNT + 1];
        const int n = nListReachableFactions(reach, m_factionId, ROUTE_KIND_SEA_FORT);
        SetStrategy(f, 2, LeastFriendly(f, reach, n));
    } else if (f.GetGrandPolicy() == 1) {
        // Instead of neighbour slots, a water band looks through the sea forts in its own waterway
        // zone, in id order, for the first foreign owner.
        const int group = GetPlaceById(m_placeId).GetWaterwayZone();
        for (int p = FIRST_SEA_FORT; p < PLACE_COUNT; ++p) {
            if (GetPlaceById(p).GetWaterwayZone() != group) continue;
            const int owner = GetPlaceById(p).GetOwnerFactionId();
            if (bIsValidFactionId(owner) && owner != m_factionId) {
                SetStrategy(f, 2, owner);
                break;
            }
        }
    }
    AdvanceBandByStrength(f, m_lord, m_placeId);
}

// ---------------------------------------------------- merchant house

void CCouncilHallScene::ReviewMerchantHouseStrategy() {
    CFaction& f = Faction();
    const CPerson& h = GetAnyPersonById(m_lord);
    // The same override as for the bands, except that a giver who is no force sends the house to
    // strategy 0 instead of 1.
    if (h.GetJobType() < 142) {
        const int giver = h.GetJobClientFaction();
        if (bIsForceFactionId(giver)) SetStrategy(f, 3, giver);
        else SetStrategy(f, 0, kCouncilStrategyNoTarget);
        return;
    }
    if (!bIsValidMerchantHouseIndex(m_houseIndex)) return;
    const CMerchantHouse& house = GetMerchantHouseTable().GetHouse(m_houseIndex);
    const int home = f.GetHomePlaceId();
    // A home town in another faction's hands goes before everything else, and its region becomes
    // the goal.
    if (bIsTownId(home) && GetPlaceById(home).GetOwnerFactionId() != m_factionId)
        return SetStrategy(f, 1, GetTownById(home).GetRegion());
    // Marks the regions where the house has a branch; only these can become a goal below.
    bool marked[15] = {};
    for (int b = 0; b < 15; ++b) {
        const int town = house.GetBranchPlace(b);
        if (bIsTownId(town)) {
            const int region = GetTownById(town).GetRegion();
            if (region >= 0 && region < 15) marked[region] = true;
        }
    }
    CRegionTable& regions = GetRegionTable();
    // 20 lies outside the regions 0 to 14 and means none found, which the test bestRegion < 15
    // relies on.
    int held = 0, bestRegion = 20, bestStanding = 0;
    for (int r = 0; r < 15; ++r) {
        if (regions.GetGuildFactionId(r) == m_factionId) {
            ++held;
            continue;
        }
        const int ruler = regions.GetRulerFactionId(r);
        if (!marked[r] || !bIsValidFactionId(ruler)) continue;
        const int standing = bIsForceFactionId(ruler) ? GetForceByIndex(ruler).GetHouseStanding(m_houseIndex) : 0;
        // Starting at 0 with >= lets a standing of 0 qualify and gives ties to the later region: 0
        // in region 2, 5 in region 4 and 5 in region 9 give 9.
        if (standing >= bestStanding) {
            bestStanding = standing;
            bestRegion = r;
        }
    }
    // Grand policy 1 is content once three regions' guilds are held; grand policy 2 keeps looking
    // for a further region however many there are.
    switch (f.GetGrandPolicy()) {
    case 0: SetStrategy(f, 0, kCouncilStrategyNoTarget); break;
    case 1:
    case 2:
        // NOLINTNEXTLINE(bugprone-branch-clone) the cases follow the original's order
        if (f.GetGrandPolicy() == 1 && held > 2) SetStrategy(f, 0, kCouncilStrategyNoTarget);
        else if (bestRegion < 15) SetStrategy(f, 1, bestRegion);
        else SetStrategy(f, 0, kCouncilStrategyNoTarget);
        break;
    default: break;
    }
}

// -------------------------------------------------------------- policy

int CCouncilHallScene::bIsWarPossible() const {
    const CPlace& place = GetPlaceById(m_placeId);
    const CWorldHeader& header = GetWorld();
    // Training and morale are those of the council's place, and the ban must have run out: on its
    // end day war is possible again.
    return place.GetTraining() >= 60 && place.GetMorale() >= 40 && !GetProtagonistTable().bIsBattleForbidden() &&
                   header.GetDaysElapsed() >= header.GetWarBanEndDay()
               ? 1
               : 0;
}

// Urgent needs come before the strategy: low funds force domestic work, and only then does a lack
// of soldiers or provisions force armament. Merchant houses skip both tests.
void CCouncilHallScene::ChooseCouncilPolicy() {
    CFaction& f = Faction();
    if (m_factionKind != FACTION_KIND_MERCHANT_HOUSE) {
        const CPlace& place = GetPlaceById(m_placeId);
        const int margin = m_factionKind == FACTION_KIND_FORCE ? 12000 : 5000;
        // With an upkeep of 3000, a force needs 15000 and a band 8000; one less sends it to
        // domestic work.
        if (place.GetWarFunds() < place.nGetUpkeep() + margin) return f.SetPolicy(kCouncilStrategyDomestic);
        if (place.GetSoldiers() < 6000 || place.GetProvisions() < 10000) return f.SetPolicy(kCouncilStrategyArmament);
    }
    switch (m_factionKind) {
    case FACTION_KIND_FORCE: ChooseForcePolicy(); break;
    case FACTION_KIND_MERCHANT_HOUSE: ChooseMerchantHousePolicy(); break;
    case FACTION_KIND_MOUNTAIN_BAND: ChooseMountainBandPolicy(); break;
    case FACTION_KIND_WATER_BAND: ChooseWaterBandPolicy(); break;
    default: break;
    }
}

void CCouncilHallScene::ChooseForcePolicy() {
    CFaction& f = Faction();
    // One roll serves the whole function, and the bounds are cumulative: in strategy 0 a roll of
    // 15 fails r < 10, passes r < 20 and gives a stratagem.
    const int r = Rand(100);
    switch (f.GetStrategy()) {
    case 0:
        f.SetPolicy(r < 10 ? kCouncilStrategyArmament : r < 20 ? kCouncilStrategyStratagem : kCouncilStrategyDomestic);
        break;
    case 1:
    case 5:
    case 7:
        f.SetPolicy(r < 30 ? kCouncilStrategyArmament : r < 60 ? kCouncilStrategyStratagem : kCouncilStrategyDomestic);
        break;
    case 2:
    case 3:
    case 4:
    case 6:
    case 8:
        // When war is ruled out its share goes mostly to armament, which then covers rolls 25 to
        // 84 instead of 80 to 89.
        if (bIsWarPossible())
            f.SetPolicy(r < 60   ? kCouncilStrategyWar
                        : r < 80 ? kCouncilStrategyStratagem
                        : r < 90 ? kCouncilStrategyArmament
                                 : kCouncilStrategyDomestic);
        else
            f.SetPolicy(r < 25   ? kCouncilStrategyStratagem
                        : r < 85 ? kCouncilStrategyArmament
                                 : kCouncilStrategyDomestic);
        break;
    default: break;
    }
}

void CCouncilHallScene::ChooseMountainBandPolicy() {
    CFaction& f = Faction();
    const int r = Rand(100);
    switch (f.GetStrategy()) {
    case 0:
        f.SetPolicy(r < 60 ? kCouncilStrategyArmament : r < 80 ? kCouncilStrategyDomestic : kCouncilStrategyStratagem);
        break;
    case 1:
        f.SetPolicy(r < 50 ? kCouncilStrategyArmament : r < 90 ? kCouncilStrategyDomestic : kCouncilStrategyStratagem);
        break;
    case 2:
        // With war possible the bounds give it 45 of 100, armament 15, domestic 10 and stratagem
        // 30. Without war, armament gets 50, domestic 10 and stratagem 40.
        if (bIsWarPossible())
            f.SetPolicy(r < 45   ? kCouncilStrategyWar
                        : r < 60 ? kCouncilStrategyArmament
                        : r < 70 ? kCouncilStrategyDomestic
                                 : kCouncilStrategyStratagem);
        else
            f.SetPolicy(r < 50   ? kCouncilStrategyArmament
                        : r < 60 ? kCouncilStrategyDomestic
                                 : kCouncilStrategyStratagem);
        break;
    case 3:
        f.SetPolicy(r < 15 ? kCouncilStrategyArmament : r < 45 ? kCouncilStrategyDomestic : kCouncilStrategyStratagem);
        break;
    default: break;
    }
}

void CCouncilHallScene::ChooseWaterBandPolicy() {
    CFaction& f = Faction();
    const int r = Rand(100);
    switch (f.GetStrategy()) {
    case 2:
        if (bIsWarPossible() && r < 45) {
            f.SetPolicy(kCouncilStrategyWar);
            break;
        }
        // The same roll is used below. If war was possible, it is at least 45 here, so armament is
        // left with 45 to 59, domestic with 60 to 89 and stratagem with the rest.
        [[fallthrough]];
    case 0:
        f.SetPolicy(r < 60 ? kCouncilStrategyArmament : r < 90 ? kCouncilStrategyDomestic : kCouncilStrategyStratagem);
        break;
    case 1:
        f.SetPolicy(r < 40 ? kCouncilStrategyArmament : r < 90 ? kCouncilStrategyDomestic : kCouncilStrategyStratagem);
        break;
    case 3:
        f.SetPolicy(r < 15 ? kCouncilStrategyArmament : r < 55 ? kCouncilStrategyDomestic : kCouncilStrategyStratagem);
        break;
    default: break;
    }
}

void CCouncilHallScene::ChooseMerchantHousePolicy() {
    CFaction& f = Faction();
    switch (f.GetStrategy()) {
    // The bare numbers are the policies named at the top: 1 armament, 2 stratagem, 3 domestic.
    case 0: f.SetPolicy(Rand(100) < 50 ? 1 : 2); return;
    case 3: f.SetPolicy(3); return;
    case 1:
    case 2: break;
    default: return;
    }
    const int region = f.GetStrategyTarget();
    CRegionTable& regions = GetRegionTable();
    // A target outside 0 to 14 yields no ruler, so the valid ruler demanded below also vouches for
    // the region used as an index there.
    const int ruler = region >= 0 && region < 15 ? regions.GetRulerFactionId(region) : FACTION_NONE;
    // Null when the ruler is no force; both later uses test the pointer first.
    CForce* rulerForce = bIsForceFactionId(ruler) ? &GetForceByIndex(ruler) : nullptr;
    if (bIsValidMerchantHouseIndex(m_houseIndex) && bIsValidFactionId(ruler)) {
        CMerchantHouse& house = GetMerchantHouseTable().GetHouse(m_houseIndex);
        const int rulerHome = GetFactionById(ruler).GetHomePlaceId();
        const int month = GetMonth();
        // Policy 0 needs all of this together: a council at the main branch, a guild not yet held,
        // a branch in the region, 12000 in funds, the house as the ruler's purveyor, three
        // attendees, no battle at the ruler's home, and month 4 or 10.
        if (m_branch == house.GetMainBranch() && regions.GetGuildFactionId(region) != m_factionId &&
            house.HasBranchInRegion(region) && house.GetBranchFunds(m_branch) >= 12000 && rulerForce &&
            rulerForce->GetPurveyor() == m_houseIndex && m_attendeeCount >= 3 &&
            !(bIsValidPlaceId(rulerHome) && GetPlaceById(rulerHome).GetBattleFlag()) && (month == 4 || month == 10)) {
            f.SetPolicy(0);
            f.SetPolicyTarget(region);
            return;
        }
    }
    const int r = Rand(100);
    f.SetPolicy(r < 30 ? 3 : r < 60 ? 1 : 2);
    // A side effect of the ordinary choice: a house that trades with the ruler gains one point of
    // standing while another valid house is purveyor. The return for policy 0 skips it.
    if (rulerForce && rulerForce->bTradesWithHouse(m_houseIndex) && rulerForce->GetPurveyor() != m_houseIndex &&
        bIsValidMerchantHouseIndex(rulerForce->GetPurveyor()))
        rulerForce->ShiftHouseStanding(m_houseIndex, 1);
}

// --------------------------------------------------------- the target

int CCouncilHallScene::bChoosePolicyTarget() {
    int found = 0;
    switch (m_factionKind) {
    case FACTION_KIND_FORCE: found = bChooseForcePolicyTarget(); break;
    // A house's target is a region number, so it must not reach the place lookup below.
    case FACTION_KIND_MERCHANT_HOUSE: return bChooseMerchantPolicyTarget();
    case FACTION_KIND_MOUNTAIN_BAND: found = bChooseMountainBandPolicyTarget(); break;
    case FACTION_KIND_WATER_BAND: found = bChooseWaterBandPolicyTarget(); break;
    default: return 0;
    }
    CFaction& f = Faction();
    // A target was found, so the stored id is a valid place. If its owner is related, the
    // aggressive policy is swapped for domestic work or armament on an even chance; the stored
    // target and the result stay.
    if (found && (f.GetPolicy() == kCouncilStrategyWar || f.GetPolicy() == kCouncilStrategyStratagem)) {
        const int owner = GetPlaceById(f.GetPolicyTarget()).GetOwnerFactionId();
        if (bIsValidFactionId(owner) && f.GetRelationStatus(owner) != RELATION_NONE)
            f.SetPolicy(Chance(50) ? kCouncilStrategyDomestic : kCouncilStrategyArmament);
    }
    return found;
}

namespace {

int StoreTarget(CFaction& f, int place) {
    // On failure the earlier policy target stays in the faction, so callers must go by the result
    // and not by the field.
    if (!bIsValidPlaceId(place)) return 0;
    f.SetPolicyTarget(place);
    return 1;
}

}  // namespace

// The strategy decides which castles are gathered, then the cheapest to reach from the council's
// place is stored. An invalid strategy target leaves the list empty, and the result is 0.
int CCouncilHallScene::bChooseForcePolicyTarget() {
    CFaction& f = Faction();
    const int s = f.GetStrategyTarget();
    uint32_t list[PLACE_COUNT];
    int n = 0;
    switch (f.GetStrategy()) {
    case 0:
    case 1:
    case 5:
    case 7:
    case 8:
        n = QueryPlaces(list, kCastles | kNotOwned, bIsOpenAttackTarget, m_factionId, COUNTRY_NONE, PROVINCE_ANY);
        break;
    case 2:
        // The place is listed without the filter for open targets, so it is kept even if it is in
        // battle or already targeted; it must still be foreign and reachable.
        if (bIsValidPlaceId(s)) list[n++] = static_cast<uint32_t>(s);
        break;
    case 3:
        if (bIsValidFactionId(s)) n = QueryPlaces(list, kCastles, bIsOpenAttackTarget, s, COUNTRY_NONE, PROVINCE_ANY);
        break;
    case 4:
        if (bIsValidCountryId(s))
            n = QueryPlaces(list, kCastles | kNotOwned, bIsOpenAttackTarget, m_factionId, s, PROVINCE_ANY);
        break;
    case 6:
        if (bIsValidProvinceId(s))
            n = QueryPlaces(list, kCastles | kNotOwned, bIsOpenAttackTarget, m_factionId, COUNTRY_NONE, s);
        break;
    default: break;
    }
    return StoreTarget(f, FindCheapestTarget(m_placeId, list, n));
}

int CCouncilHallScene::bChooseMerchantPolicyTarget() {
    CFaction& f = Faction();
    // The target is a region throughout: the strategy's own, or under strategy 0 that of the home
    // town, with 65535 when the home is no town. It always reports success.
    if (f.GetStrategy() != 0) {
        f.SetPolicyTarget(f.GetStrategyTarget());
    } else {
        const int home = f.GetHomePlaceId();
        f.SetPolicyTarget(bIsTownId(home) ? GetTownById(home).GetRegion() : kCouncilStrategyNoTarget);
    }
    return 1;
}

int CCouncilHallScene::bChooseMountainBandPolicyTarget() {
    CFaction& f = Faction();
    uint32_t list[PLACE_COUNT];
    int n = 0;
    const int s = f.GetStrategyTarget();
    // Under strategy 2 only forts of the target faction are listed, under any other strategy all
    // of them. The filter for open targets is not applied here.
    for (int p = FIRST_MOUNTAIN_FORT; p < FIRST_SEA_FORT; ++p)
        if (f.GetStrategy() != 2 || GetPlaceById(p).GetOwnerFactionId() == s) list[n++] = static_cast<uint32_t>(p);
    return StoreTarget(f, FindCheapestTarget(m_placeId, list, n));
}

int CCouncilHallScene::bChooseWaterBandPolicyTarget() {
    CFaction& f = Faction();
    uint32_t list[PLACE_COUNT];
    // The strategy's target is passed as the owner whatever the strategy is, so this search is not
    // widened to all foreign forts as the mountain band's is.
    const int n = QueryPlaces(list, kSeaForts, bIsOpenAttackTarget, f.GetStrategyTarget(), COUNTRY_NONE, PROVINCE_ANY);
    return StoreTarget(f, FindCheapestTarget(m_placeId, list, n));
}
