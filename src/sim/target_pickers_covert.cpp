// The pickers of the jobs aimed at other parties: strongholds to survey,
// burn or attack, persons to recruit or hunt, the sea forts' prey. Most look
// one step out from the lord's own places and keep what belongs to neither
// a friend nor a partner of the acting faction or of the protagonist's.
#include "sim/target_pickers.h"

#include "engine/base.h"
#include "sim/random_alt.h"
#include "world/band_tables.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_data.h"

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

namespace {

// Filters strongholds or persons down to a list of eligible ids and draws one with RandAlt, or
// tests one proposed place and hands it back. NeighboursOfLord gathers the places next to the
// lord's own, bSurveyable and bIsCovertTarget hold the shared eligibility rules, and DrawPlace
// turns a list into an answer, giving the none value for an empty one. The fort surveys, ship
// seizures and pirate zones scan a whole id range instead of neighbours. No state is kept between
// calls, so each answer reflects the world only at that moment.
constexpr int FRIENDLY_LEVEL = 4;
// NeedsProvisions treats a store at or above this as full, however many soldiers the place has.
constexpr int RICE_FULL = 9979999;

CFaction& F(int id) { return GetFactionById(id); }

// x has no relation with the owner and likes it less than the bound; a
// faction that is none counts as unfriendly.
bool bUnfriendly(int x, int owner, int bound) {
    if (!bIsValidFactionId(x)) return true;
    // The feelings are read from x towards the owner, not the other way round. The bound is
    // exclusive: with 4, level 3 still counts as unfriendly and level 4 does not.
    return F(x).GetRelationStatus(owner) == RELATION_NONE && F(x).GetFriendshipLevel(owner) < bound;
}

// Unlike bUnfriendly this ignores the friendship level, so a well-liked faction without a formal
// relation still passes.
bool bNoRelation(int x, int owner) { return !bIsValidFactionId(x) || F(x).GetRelationStatus(owner) == RELATION_NONE; }

// A set is used because Neighbours can return the same place for several of the lord's places;
// without it, such a place would weigh more in the draw.
std::set<int> NeighboursOfLord(int lord, NeighbourKind kind) {
    std::set<int> out;
    if (!bIsPersonId(lord)) return out;
    uint32_t list[PLACE_COUNT];
    const int n = QueryPlacesOfLord(lord, list, 0, nullptr, COUNTRY_NONE, PROVINCE_ANY);
    for (int i = 0; i < n; ++i)
        for (int next : Neighbours(static_cast<int>(list[i]), kind)) out.insert(next);
    return out;
}

// The empty test must come before the draw, since the result of RandAlt is used directly as an
// index.
int DrawPlace(const std::vector<int>& found) {
    return found.empty() ? PLACE_NONE : found[RandAlt(static_cast<int32_t>(found.size()))];
}

bool bSurveyable(int a, int id) {
    const int mine = GetProtagonistFactionId();
    CPlace& place = GetPlaceById(id);
    const int owner = place.GetOwnerFactionId();
    if (!bIsValidFactionId(owner) || owner == a || owner == mine || place.GetBattleFlag()) return false;
    // Both details must still be zero; one non-zero value is enough to drop the place.
    if (place.GetIntelDetail(1) != 0 || place.GetIntelDetail(2) != 0) return false;
    return bUnfriendly(a, owner, FRIENDLY_LEVEL) && bUnfriendly(mine, owner, FRIENDLY_LEVEL);
}

// The proposal wins only if it passed the caller's filter. An ineligible proposal does not fail
// the pick but falls back to a random draw, so the answer can differ from what was proposed.
int ProposedOrDrawn(const std::vector<int>& found, int proposed) {
    if (std::find(found.begin(), found.end(), proposed) != found.end()) return proposed;
    return DrawPlace(found);
}

// The end is exclusive, which lets the first id of the next kind serve as the bound.
int SurveyFortRange(int a, int first, int end, int proposed) {
    std::vector<int> found;
    for (int id = first; id < end; ++id)
        if (bSurveyable(a, id)) found.push_back(id);
    return ProposedOrDrawn(found, proposed);
}

// The checks every covert act makes of the proposed stronghold.
bool bIsCovertTarget(int a, int lord, int funds, int place, bool castleOnly) {
    // The id kind is settled before any lookup. With castleOnly set, both sorts of fort are
    // refused, which CheckRumourTarget needs because it goes on to read the place as a castle.
    if (!(bIsCastleId(place) || (!castleOnly && (bIsMountainFortId(place) || bIsSeaFortId(place))))) return false;
    if (!bHasFundsAtHome(lord, funds)) return false;
    const int mine = GetProtagonistFactionId();
    CPlace& p = GetPlaceById(place);
    const int owner = p.GetOwnerFactionId();
    if (!bIsValidFactionId(owner) || owner == a || owner == mine) return false;
    if (!bNoRelation(a, owner) || !bNoRelation(mine, owner) || p.GetBattleFlag()) return false;
    // When the protagonist's faction is a water band, a place with any foothold is refused; for
    // other factions the foothold does not matter.
    return !(bIsWaterBandFactionId(mine) && p.GetFoothold() != 0);
}

// A place that is not a sea fort counts as zero ships, so in PickShipsToSeize a lord living
// elsewhere always passes the fleet limit.
int ShipsOf(int place) { return bIsSeaFortId(place) ? GetSeaFortById(place).GetShips() : 0; }

bool bHomeFortReady(int lord) {
    if (!bIsAnyPersonId(lord)) return false;
    const int home = GetAnyPersonById(lord).GetHomePlaceId();
    if (!bIsSeaFortId(home)) return false;
    CPlace& fort = GetPlaceById(home);
    // All three stocks are needed together: at least 1000 ships, 10000 war funds and 15000
    // provisions.
    return fort.GetShips() > 999 && fort.GetWarFunds() > 9999 && fort.GetProvisions() > 14999;
}

}  // namespace

int HasTalentToFind() {
    if (bIsProtagonistWorkKindIn({3, 4, 11})) return 0;
    const uint32_t mask =
        QP_ONLY_CLASS0 | QP_DROP_WITH_JOB | QP_DROP_IN_ARMY | QP_DROP_ILL | QP_DROP_ABSENT | QP_DROP_ACQUAINTED;
    for (int id = 0; id < OFFICER_COUNT; ++id) {
        CPerson& o = GetPerson(id);
        // One match settles the answer, so the scan stops there; the caller learns only that
        // someone exists, not who.
        if (o.GetFactionId() == FACTION_NONE && PassesOfficerFilter(o, mask)) return 1;
    }
    return 0;
}

int PickCastleToSurvey(int a, int lord, int proposed) {
    std::vector<int> found;
    for (int id : NeighboursOfLord(lord, CASTLES))
        if (bSurveyable(a, id)) found.push_back(id);
    return ProposedOrDrawn(found, proposed);
}

// Neither the lord nor his neighbours narrow this search: every mountain fort is considered,
// provided the acting faction is a mountain band.
int PickMountainFortToSurvey(int a, int lord, int proposed) {
    if (!bIsMountainBandFactionId(a)) return PLACE_NONE;
    return SurveyFortRange(a, FIRST_MOUNTAIN_FORT, FIRST_SEA_FORT, proposed);
}

int PickSeaFortToSurvey(int a, int lord, int proposed) {
    if (!bIsWaterBandFactionId(a)) return PLACE_NONE;
    return SurveyFortRange(a, FIRST_SEA_FORT, PLACE_COUNT, proposed);
}

int CheckSabotageTarget(int a, int lord, int funds, int place) {
    if (!bIsCovertTarget(a, lord, funds, place, false)) return PLACE_NONE;
    CPlace& p = GetPlaceById(place);
    // The margin is strict: with a minimum of 20, defence 30 is refused and 31 is accepted.
    return p.GetDefence() > p.nGetMinDefence() + 10 ? place : PLACE_NONE;
}

int CheckRumourTarget(int a, int lord, int funds, int place) {
    if (!bIsCovertTarget(a, lord, funds, place, true)) return PLACE_NONE;
    return GetCastleById(place).GetControl() > 9 ? place : PLACE_NONE;
}

int CheckArsonTarget(int a, int lord, int funds, int place) {
    if (!bIsCovertTarget(a, lord, funds, place, false)) return PLACE_NONE;
    CPlace& p = GetPlaceById(place);
    // Nine tenths of the provisions, rounded down, must exceed a floor that grows with scale. At
    // scale 5 the floor is 1500: 1667 provisions give 1500 and fail, 1668 give 1501 and pass.
    return static_cast<long long>(p.GetProvisions()) * 9 / 10 > (p.GetScale() + 10) * 100LL ? place : PLACE_NONE;
}

int PickAttackCastle(int a, int lord) {
    const int mine = GetProtagonistFactionId();
    std::vector<int> found;
    for (int id : NeighboursOfLord(lord, CASTLES)) {
        CPlace& place = GetPlaceById(id);
        const int owner = place.GetOwnerFactionId();
        if (place.GetBattleFlag() || !bIsValidFactionId(owner) || owner == a || owner == mine) continue;
        // Both the acting faction and the protagonist's must be unfriendly to the owner, so a
        // friend of either one is spared.
        if (bUnfriendly(a, owner, FRIENDLY_LEVEL) && bUnfriendly(mine, owner, FRIENDLY_LEVEL)) found.push_back(id);
    }
    return DrawPlace(found);
}

namespace {
// Only the protagonist's faction is weighed here, as no acting faction is passed in. The keep test
// matters for SEA_FORTS, where Neighbours returns the ports of nearby zones whatever kind of place
// they are.
int PickFortToAttack(int lord, NeighbourKind kind, bool (*keep)(int)) {
    const int mine = GetProtagonistFactionId();
    std::vector<int> found;
    for (int id : NeighboursOfLord(lord, kind)) {
        if (!keep(id)) continue;
        CPlace& place = GetPlaceById(id);
        const int owner = place.GetOwnerFactionId();
        if (place.GetBattleFlag() || !bIsValidFactionId(owner) || owner == mine) continue;
        if (bUnfriendly(mine, owner, FRIENDLY_LEVEL)) found.push_back(id);
    }
    return DrawPlace(found);
}
}  // namespace

int PickMountainFortToAttack(int lord) {
    return PickFortToAttack(lord, MOUNTAIN_FORTS, [](int id) { return bIsMountainFortId(id) != 0; });
}

int PickSeaFortToAttack(int lord) {
    return PickFortToAttack(lord, SEA_FORTS, [](int id) { return bIsSeaFortId(id) != 0; });
}

int NeedsProvisions(int lord) {
    if (!bIsAnyPersonId(lord)) return 0;
    const int home = GetAnyPersonById(lord).GetHomePlaceId();
    if (!bIsValidPlaceId(home)) return 0;
    CPlace& place = GetPlaceById(home);
    // Provisions are compared one to one with soldiers: 5000 soldiers with 4999 provisions answer
    // 1, with 5000 they answer 0.
    return place.GetProvisions() < place.GetSoldiers() && place.GetProvisions() < RICE_FULL ? 1 : 0;
}

int PickRecruit() {
    if (bIsProtagonistWorkKindIn({3, 4, 11})) return PERSON_NONE;
    const int mine = GetProtagonistFactionId();
    // Stays -1 when the protagonist's faction is none of the three kinds below, and the skill test
    // is then skipped.
    int skill = -1;
    if (bIsMerchantHouseFactionId(mine)) skill = 11;
    if (bIsMountainBandFactionId(mine)) skill = 7;
    if (bIsWaterBandFactionId(mine)) skill = 3;
    const int inclination = bIsForceFactionId(mine) ? 0 : 2;
    std::vector<int> found;
    for (int id = 0; id < OFFICER_COUNT; ++id) {
        CPerson& o = GetPerson(id);
        if (!o.bExists() || o.bIsIll() || o.bIsInArmy() || o.IsAbsent() || !o.HasNoClass()) continue;
        if (skill >= 0 && o.GetRawSkillLevel(skill) < 1) continue;
        const int service = o.GetServiceInclination();
        // Inclination 1 is accepted for every faction; the second accepted value is 0 for a force
        // and 2 for the rest.
        if (service == 1 || service == inclination) found.push_back(id);
    }
    return found.empty() ? PERSON_NONE : found[RandAlt(static_cast<int32_t>(found.size()))];
}

int PickTraitor() {
    // The roll comes first, so a hit ends the pick before any person is looked at.
    if (Chance(70)) return PERSON_NONE;
    if (bIsProtagonistWorkKindIn({3, 4, 11})) return PERSON_NONE;
    std::vector<int> found;
    for (int id = FIRST_EVENT_PERSON; id < STATUS_PERSON_COUNT; ++id) {
        CPerson& q = GetPerson(id);
        if (!q.bExists() || q.bIsIll() || q.bIsInArmy() || q.bIsAcquainted() || q.IsAbsent()) continue;
        if (!q.IsClassInLowerFive() || bIsMountainBandFactionId(q.GetFactionId())) continue;
        const int home = q.GetHomePlaceId();
        // Only a home that is valid and in battle rules the person out; someone without a valid
        // home stays eligible.
        if (bIsValidPlaceId(home) && GetPlaceById(home).GetBattleFlag()) continue;
        found.push_back(id);
    }
    return found.empty() ? PERSON_NONE : found[RandAlt(static_cast<int32_t>(found.size()))];
}

int PickShipsToSeize(int lord) {
    if (bIsProtagonistWorkKindIn({3, 4, 11}) || !bIsAnyPersonId(lord)) return PLACE_NONE;
    CPerson& l = GetAnyPersonById(lord);
    const int own = l.GetFactionId();
    // A lord whose home fort already has 4900 ships or more gets no target.
    if (ShipsOf(l.GetHomePlaceId()) >= 4900 || !bIsValidFactionId(own)) return PLACE_NONE;
    std::vector<int> found;
    for (int id = FIRST_SEA_FORT; id < PLACE_COUNT; ++id) {
        CPlace& fort = GetPlaceById(id);
        const int owner = fort.GetOwnerFactionId();
        if (!bIsValidFactionId(owner) || owner == own || fort.GetBattleFlag() || fort.GetShips() <= 109) continue;
        const int holder = fort.GetHolderId();
        // The fort's holder must also live there; a fort held from elsewhere is passed over.
        if (!bIsAnyPersonId(holder) || GetAnyPersonById(holder).GetHomePlaceId() != id) continue;
        // Here the owner's feelings towards the lord's faction decide, with a tighter bound than
        // FRIENDLY_LEVEL: level 2 passes and level 3 does not.
        if (F(owner).GetRelationStatus(own) == RELATION_NONE && F(owner).GetFriendshipLevel(own) < 3)
            found.push_back(id);
    }
    return DrawPlace(found);
}

int PickPirateZone(int lord) {
    if (!bHomeFortReady(lord)) return 21;
    // The lookup relies on bHomeFortReady having already checked the lord's id.
    const int own = GetAnyPersonById(lord).GetFactionId();
    std::vector<int> found;
    for (int z = 0; z < 16; ++z) {
        CWaterwayZone& zone = GetWaterwayTable().GetZone(z);
        // The lord's own faction must own the zone's port, and the risk must be 40 or more. Zones
        // run from 0 to 15, so 21 cannot clash with a real one.
        if (zone.GetPortOwner() == own && zone.GetRisk() > 39) found.push_back(z);
    }
    return found.empty() ? 21 : found[RandAlt(static_cast<int32_t>(found.size()))];
}
