// Visitors at home: whether somebody calls when the protagonist comes home
// from the place view, and which of the eleven kinds of visit it is.
#include "council/home/home_visitors.h"

#include "council/home/home_scene.h"
#include "engine/base.h"
#include "persons/contact_officers.h"
#include "persons/interaction_talk.h"
#include "shell/game_shell.h"
#include "sim/random_alt.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_records.h"
#include "world/person_services.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/route_search.h"
#include "world/world_data.h"

#include <vector>

namespace {

COfficer& Hero() { return GetProtagonist(); }
CProtagonist& State() { return GetProtagonistTable(); }

// Kinds 7 and 8 accept these three classes; kinds 9 and 10 test for 6 and 7 themselves and leave 8
// out.
bool IsCommander(int cls) { return cls == 6 || cls == 7 || cls == 8; }

// A missing home counts as blocked, and testing that first keeps an invalid id away from
// GetPlaceById.
bool HomeBlocked() {
    const int home = Hero().GetHomePlaceId();
    return !bIsValidPlaceId(home) || GetPlaceById(home).GetBattleFlag();
}

bool AnySkillAtLeast(int level) {
    for (int k = 0; k < 16; ++k)
        if (Hero().GetSkillLevel(k) >= level) return true;
    return false;
}

// A value of 120 or more stands for no instructed faction.
bool InstructsNoLord() { return State().GetInstructedFaction() >= 120; }

bool IsBand(int kind) { return kind == FACTION_KIND_MOUNTAIN_BAND || kind == FACTION_KIND_WATER_BAND; }

}  // namespace

int IsProtagonistFree() { return Hero().GetJobStatus() == 0 && State().GetWorkStatus() == 0 ? 1 : 0; }

// A higher value narrows the draw: 50 gives RandAlt(10), 100 gives RandAlt(5). The division drops
// the remainder, so 59 rolls like 50.
int ReputationRoll(int v) { return RandAlt(15 - v / 10) <= 2 ? 1 : 0; }

// The id is tested before the person's state is read. Acquaintance is left to the callers'
// queries, since VisitToMeet uses this filter for strangers.
int PassesCommonVisitorFilter(CPerson& p) {
    const int id = p.GetId();
    if (!bIsPersonId(id) || !p.bExists() || p.IsClassInUpperSet() || p.IsAbsent()) return 0;
    if (p.bHasAttackExperience() || p.bIsConfined() || (p.GetStatusWord() & STATUS_FORMER_RELATION_MASK)) return 0;
    return State().IsCompanion(id) ? 0 : 1;
}

// The query narrows by acquaintance, health, army and place; the filter then removes what its
// flags do not cover, such as companions and confined persons.
std::vector<int> ListCommonVisitors(int place) {
    uint32_t ids[STATUS_PERSON_COUNT];
    const int n =
        QueryPersons(ids, QP_ONLY_ACQUAINTED | QP_DROP_ILL | QP_DROP_IN_ARMY | QP_DROP_PROTAGONIST | QP_DROP_RIVAL,
                     nullptr, FACTION_NONE, place);
    std::vector<int> out;
    for (int i = 0; i < n; ++i)
        if (PassesCommonVisitorFilter(GetPerson(static_cast<int>(ids[i])))) out.push_back(static_cast<int>(ids[i]));
    return out;
}

std::vector<int> ListReachableRivals(int maxLevel) {
    const int mine = Hero().GetFactionId();
    std::vector<int> out;
    // Relations are read from his own faction's record, so without a valid faction there are no
    // rivals.
    if (!bIsValidFactionId(mine)) return out;
    uint32_t ids[FACTION_COUNT];
    const int n = nListReachableFactions(ids, mine, 15);
    CFaction& me = GetFactionById(mine);
    for (int i = 0; i < n; ++i) {
        const int f = static_cast<int>(ids[i]);
        if (f == mine || me.GetRelationStatus(f) != 0 || me.GetFriendshipLevel(f) > maxLevel) continue;
        out.push_back(f);
    }
    return out;
}

// Faction slots and person list A run in parallel: entry i of the list is the contact for the
// faction in slot i. VisitForBribe clears both together for this reason.
std::vector<int> ListUsableContacts() {
    std::vector<int> out;
    for (int i = 0; i < 15; ++i) {
        const int force = State().GetFactionSlotId(i);
        if (!bIsForceIdInRange(force)) continue;
        const int v = State().GetPersonListA(i);
        if (v >= 1000 || !bIsPersonId(v)) continue;
        CPerson& p = GetPerson(v);
        if (!p.bExists() || p.IsAbsent() || p.bIsConfined() || p.bIsInArmy() || State().IsCompanion(v)) continue;
        // A greedy contact (trait bits 4..5) is not one to ask for a bribe.
        if (p.GetGreed() != 0) continue;
        out.push_back(v);
    }
    return out;
}

std::vector<int> ListServingOfficers() {
    uint32_t ids[OFFICER_COUNT];
    const int n = QueryOfficers(ids,
                                QP_ONLY_CLASS0 | QP_DROP_ACQUAINTED | QP_DROP_ABSENT | QP_DROP_ILL | QP_DROP_IN_ARMY |
                                    QP_DROP_WITH_JOB | QP_DROP_PROTAGONIST,
                                nullptr, FACTION_NONE, PLACE_NONE);
    std::vector<int> out;
    for (int i = 0; i < n; ++i) {
        const int id = static_cast<int>(ids[i]);
        CPerson& p = GetPerson(id);
        // A lower compatibility value is the better match here, so 15 still passes and 16 does
        // not.
        if (GetInnateCompatibility(id, Me()) > 15 || p.bHasAttackExperience() || p.bIsConfined() ||
            (p.GetStatusWord() & STATUS_FORMER_RELATION_MASK))
            continue;
        if (bAreRelatives(id, Me()) || State().IsCompanion(id) || p.GetServiceInclination() > 1) continue;
        out.push_back(id);
    }
    return out;
}

// The random tests stand inside the conditions, so a kind that fails an earlier test draws no
// number. Moving a roll changes how many numbers are drawn, and asking twice can give two answers.
int CanVisit(int kind) {
    if (!IsProtagonistFree()) return 0;
    COfficer& me = Hero();
    const int fame = me.GetFame(), notoriety = me.GetNotoriety(), cls = me.GetClass();
    const int ill = me.bIsIll();
    const int upper = me.IsClassInUpperSet();
    switch (kind) {
    case 0: return ill && notoriety < 50 && !upper;
    case 1: return fame >= 50 && notoriety < 50 && !upper && cls != 0;
    // Kinds 2 and 3 exclude each other: this one needs fame of 50 and notoriety below 50, the next
    // the reverse.
    case 2: return fame >= 50 && notoriety < 50 && !upper && InstructsNoLord() && AnySkillAtLeast(4);
    case 3: return fame < 50 && notoriety >= 50 && cls == 0 && InstructsNoLord() && AnySkillAtLeast(4);
    case 4: return notoriety < 50 && !IsBand(GetProtagonistFactionKind());
    case 5: {
        if (notoriety >= 50 || fame < 50) return 0;
        // These are the games of the five skills in VisitToAskSkill's table. They must all have
        // been played, and then one of the five skills at level 4 is enough.
        for (const uint32_t g : {10u, 8u, 3u, 2u, 4u})
            if (!g_Shell.bIsMiniGamePlayed(g)) return 0;
        for (const int s : {4, 6, 8, 10, 13})
            if (me.GetSkillLevel(s) >= 4) return 1;
        return 0;
    }
    case 6:
        // The 1,000 units asked for here are the sum VisitForBribe pays, so the two figures must
        // change together.
        return !ill && GetProtagonistGold() >= 1000 && notoriety < 50 && Chance(10) && !State().HasOwnFaction() &&
               cls == 13 && !ListUsableContacts().empty();
    case 7:
        return !ill && !HomeBlocked() && notoriety < 50 && fame >= 50 && ReputationRoll(fame) && IsCommander(cls) &&
               !ListServingOfficers().empty();
    case 8: {
        if (ill || HomeBlocked() || fame < 50 || !ReputationRoll(fame) || me.nGetHealth() < 80 || !IsCommander(cls))
            return 0;
        for (const int f : ListReachableRivals(2))
            if (GetFactionById(f).GetServedBand() < FACTION_COUNT) return 1;
        return 0;
    }
    case 9: {
        if ((cls != 6 && cls != 7) || ill || HomeBlocked() || notoriety < 50 || !ReputationRoll(notoriety)) return 0;
        const int head = GetFactionById(me.GetFactionId()).GetHeadId();
        // High values mean poor compatibility, so a subordinate plots only with a protagonist at
        // odds with the head of his faction.
        if (GetCompatibility(Me(), head) < 30) return 0;
        // With no id buffer the query serves just as a count. The visit asks again and also drops
        // confined persons, so it can still find nobody.
        return QuerySubordinates(Me(), nullptr, QP_DROP_ABSENT | QP_DROP_ILL | QP_DROP_IN_ARMY | QP_DROP_WITH_JOB,
                                 nullptr, PLACE_NONE, 7) > 0;
    }
    case 10: {
        if (ill || HomeBlocked() || notoriety < 50 || !ReputationRoll(notoriety) || (cls != 6 && cls != 7)) return 0;
        for (const int f : ListReachableRivals(2)) {
            const int home = GetFactionById(f).GetHomePlaceId();
            // The visit takes 20,000 or 30,000 from these war funds, so the floor covers the
            // larger sum.
            if (bIsValidPlaceId(home) && GetPlaceById(home).GetWarFunds() >= 30000 &&
                !GetPlaceById(home).GetBattleFlag())
                return 1;
        }
        return 0;
    }
    default: return 0;
    }
}

int PickVisitorKind(const std::vector<int>& kinds) {
    // Rand needs at least one kind to choose from, so an empty list answers -1 first.
    if (kinds.empty()) return -1;
    return kinds[static_cast<size_t>(Rand(static_cast<int>(kinds.size())))];
}

// Runs the random tests of CanVisit afresh, so a second call may give a different list.
std::vector<int> CHomeScene::ListVisitorKinds() {
    std::vector<int> kinds;
    for (int k = 0; k < kVisitorKinds; ++k)
        if (CanVisit(k)) kinds.push_back(k);
    return kinds;
}

int CHomeScene::RunVisitors() {
    // Counter 17 is the pause between visits. Most visits set it to 10 or 30 once they have found
    // a caller, and nobody comes while it is not zero.
    if (GetProtagonistCounter(17) != 0) return 0;
    // Stands before the roll, so it also runs on the half of homecomings that bring no visitor,
    // though not during the pause.
    ProcessAssignedOfficers();
    if (!Chance(50)) return 0;
    const int kind = PickVisitorKind(ListVisitorKinds());
    return kind < 0 ? 0 : RunVisit(kind);
}

// The numbers must match the cases of CanVisit. A visit that finds no suitable person returns 0,
// and no other kind is tried in its place.
int CHomeScene::RunVisit(int kind) {
    switch (kind) {
    case 0: return VisitWhileIll(*this);
    case 1: return VisitToMeet(*this);
    case 2: return VisitToRecruit(*this);
    case 3: return VisitToRecruitBandit(*this);
    case 4: return VisitToShowTreasure(*this);
    case 5: return VisitToAskSkill(*this);
    case 6: return VisitForBribe(*this);
    case 7: return VisitToServe(*this);
    case 8: return VisitToAssassinate(*this);
    case 9: return VisitToPlotRebellion(*this);
    case 10: return VisitToLureDefection(*this);
    default: return 0;
    }
}
