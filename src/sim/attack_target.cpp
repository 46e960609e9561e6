/*
 * Turns a list of candidate places into one place worth attacking, or PLACE_NONE. The narrower
 * choosers gather candidates by country, province or owning faction and pass them down to
 * ChooseAttackTarget, which filters them through bKeepCandidate, prices the route to each, sorts
 * by score and takes the first one the attacker is strong enough for. GetAttackJobTarget sits on
 * top and reads a person's job to decide which chooser applies. Random draws take part in both
 * filter and choice, so equal calls may answer differently.
 */
#include "sim/attack_target.h"

#include "engine/base.h"
#include "engine/sort.h"
#include "sim/library.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/protagonist.h"
#include "world/player.h"
#include "world/queries.h"
#include "world/route_search.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int PACT_TERM_MAX = 12;

bool bKeepCandidate(CFaction& f, int faction, int p, CPerson& head, bool onlyProtagonists) {
    CPlace& place = GetPlaceById(p);
    const int o = place.GetOwnerFactionId();
    // A faction never attacks a place of its own. Its relation status
    // towards itself reads as none, so without this a job aimed at the
    // worker's own faction would send an army against its own castle.
    if (o == faction) return false;
    if (place.GetBattleFlag() || f.GetRelationStatus(o) != RELATION_NONE) return false;
    if (onlyProtagonists && o != GetProtagonistFactionId()) return false;
    if (bArmyHeadsForPlaceOf(p, faction)) return false;
    const int friendship = f.GetFriendship(o);
    // An ally can still be kept, but the head's ambition must reach friendship * 8 + 50: with
    // friendship 5 that is 90. The ambition test comes first, so a modest head never gets to the
    // draw below.
    if (const int term = f.GetAllianceTerm(o)) {
        if (head.GetAmbition() < friendship * 8 + 50) return false;
        // Only scripts set terms above a year; they count as a year.
        const int range = PACT_TERM_MAX - std::min(term, PACT_TERM_MAX);
        // A notorious head breaks pacts more readily. With a term of 2 the range is 10, and
        // notoriety 50 rejects the draws 0 to 4, half of them; from notoriety 100 on the right
        // side is no longer positive and nothing is rejected here.
        if (static_cast<int>(Rand(static_cast<uint16_t>(range))) < 10 - head.GetNotoriety() / 10) return false;
    }
    if (bIsForceFactionId(faction) && !f.HasHostility(o) && friendship * 6 > head.GetAmbition()) return false;
    return true;
}

}  // namespace

int ChooseAttackTarget(int faction, int from, const uint32_t* candidates, int count) {
    if (count <= 0 || !bIsValidFactionId(faction) || !bIsValidPlaceId(from)) return PLACE_NONE;
    const int own = nGetArmyCapacity(from);
    if (own == 0) return PLACE_NONE;
    const int soldiers = GetPlaceById(from).GetSoldiers();
    CFaction& f = GetFactionById(faction);
    CPerson& head = GetAnyPersonById(f.GetHeadId());
    // Such a faction considers the protagonist's places and no others.
    const bool onlyProtagonists = f.GetCalcType() != 0 && faction != GetProtagonistFactionId();
    std::vector<uint32_t> kept, scores;
    // The second pass, with the wider flags, runs when the first kept nothing. It filters the
    // candidates anew, so the pact draw is made again for each.
    for (uint32_t flags : {0u, 7u}) {
        CRouteSearch search(faction, flags, 0, 0);
        search.ResetNodes();
        search.SetStart(from, 0);
        kept.clear();
        scores.clear();
        for (int i = 0; i < count; ++i) {
            const int p = static_cast<int>(candidates[i]);
            if (!bIsValidPlaceId(p) || !bKeepCandidate(f, faction, p, head, onlyProtagonists)) continue;
            const uint32_t cost = search.nGetCostTo(p);
            if (cost == ROUTE_COST_UNREACHED) continue;
            // The division rounds up, so from a castle a cost of 1264 gives 10 and passes, while
            // 1265 gives 11 and is skipped.
            if (bIsCastleId(from) && (std::max<int>(static_cast<int>(cost) - 1024, 0) + 23) / 24 >= 11) continue;
            const int o = GetPlaceById(p).GetOwnerFactionId();
            // A lower score is better, and coldness lowers it: friendship 5 takes 150 off the
            // route's second cost. Negative scores are stored as 0, since as unsigned numbers they
            // would sort last.
            const int score = static_cast<int>(search.nGetNodeSecondCost(p)) - (20 - f.GetFriendship(o)) * 10;
            kept.push_back(static_cast<uint32_t>(p));
            scores.push_back(static_cast<uint32_t>(std::max(score, 0)));
        }
        if (!kept.empty()) break;
    }
    if (kept.empty()) return PLACE_NONE;
    CMergeSorter sorter;
    // The places are carried along with their scores, so kept[i] and scores[i] still belong
    // together afterwards.
    sorter.Sort(1, static_cast<uint32_t>(kept.size()), CompareUnsignedForSort, scores.data(), kept.data(), nullptr);
    const uint32_t r = Rand(20);
    for (size_t i = 0; i < kept.size(); ++i) {
        // The list is ascending, so the first score more than 30 to 49 above the best ends the
        // search.
        if (scores[i] > scores[0] + 30 + r) break;
        const int64_t t = nGetArmyCapacity(static_cast<int>(kept[i]));
        // Against a capacity of 10000 an own capacity of 8000 is enough; with 6000 the attacking
        // place must also hold 13000 soldiers.
        if (t * 80 / 100 <= own || (t * 60 / 100 <= own && t * 130 / 100 <= soldiers)) return static_cast<int>(kept[i]);
    }
    return PLACE_NONE;
}

// A faction without a valid home place gets PLACE_NONE from the check in ChooseAttackTarget.
int ChooseTargetFromHead(int faction, const uint32_t* candidates, int count) {
    return ChooseAttackTarget(faction, GetFactionById(faction).GetHomePlaceId(), candidates, count);
}

int ChooseTargetFromPlace(int place, const uint32_t* candidates, int count) {
    if (!bIsValidPlaceId(place)) return PLACE_NONE;
    return ChooseAttackTarget(GetPlaceById(place).GetOwnerFactionId(), place, candidates, count);
}

int ChooseTargetInCountry(int place, int country) {
    if (!bIsValidPlaceId(place)) return PLACE_NONE;
    uint32_t list[PLACE_COUNT];
    const int n = QueryPlaces(list, 0x2000010, nullptr, GetPlaceById(place).GetOwnerFactionId(), country, PROVINCE_ANY);
    return ChooseTargetFromPlace(place, list, n);
}

int ChooseTargetInProvince(int place, int province) {
    if (!bIsValidPlaceId(place)) return PLACE_NONE;
    uint32_t list[PLACE_COUNT];
    const int n =
        QueryPlaces(list, 0x2000010, nullptr, GetPlaceById(place).GetOwnerFactionId(), COUNTRY_NONE, province);
    return ChooseTargetFromPlace(place, list, n);
}

int ChooseTargetOfFaction(int target, int place) {
    if (!bIsValidFactionId(target) || !bIsValidPlaceId(place)) return PLACE_NONE;
    CFaction& t = GetFactionById(target);
    if (!t.IsActive() || t.GetRelationStatus(GetPlaceById(place).GetOwnerFactionId()) != RELATION_NONE)
        return PLACE_NONE;
    // The owner's kind adds its own bit to the query mask; for a kind not listed 0x400000 stands
    // alone.
    uint32_t mask = 0;
    switch (GetFactionKind(target)) {
    case FACTION_KIND_FORCE: mask = 0x2000000; break;
    case FACTION_KIND_MOUNTAIN_BAND: mask = 0x1000000; break;
    case FACTION_KIND_WATER_BAND: mask = 0x800000; break;
    default: break;
    }
    uint32_t list[PLACE_COUNT];
    const int n = QueryPlaces(list, mask | 0x400000, nullptr, target, COUNTRY_NONE, PROVINCE_ANY);
    return ChooseTargetFromPlace(place, list, n);
}

int GetAttackJobTarget(int person) {
    if (!bIsPersonId(person)) return PLACE_NONE;
    CPerson& x = GetPerson(person);
    // The meaning of the job target depends on the job type: a place, a country, a faction or a
    // province.
    const int j = x.GetJobTarget(), h = x.GetHomePlaceId();
    switch (x.GetJobType()) {
    case 28:
    case 61:
    case 92: {
        if (!bIsValidPlaceId(j)) return PLACE_NONE;
        const int o = GetPlaceById(j).GetOwnerFactionId();
        const int mine = x.GetFactionId();
        if (o == mine || !bIsValidFactionId(o) || !GetFactionById(o).IsActive() ||
            GetFactionById(o).GetRelationStatus(mine) != RELATION_NONE)
            return PLACE_NONE;
        // A named place goes through as a list of one, so it must pass the same tests of reach,
        // pact and strength as a place found by query.
        const uint32_t list[1] = {static_cast<uint32_t>(j)};
        return ChooseTargetFromPlace(h, list, 1);
    }
    case 29: return ChooseTargetInCountry(h, j);
    case 30:
    case 62:
    case 93: return ChooseTargetOfFaction(j, h);
    case 31: return ChooseTargetInProvince(h, j);
    default: return PLACE_NONE;
    }
}
