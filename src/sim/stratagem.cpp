/*
 * Takes one turn of diplomacy for a force: RunStratagemCourse tries a fixed list of moves, and the
 * first that applies ends the turn. The order matters because moves pay from the war funds of the
 * force's home, roll dice and change relations at once. Absorption and vassalage share one demand,
 * DemandYield, which rests on bCanSubdueForce; when that test fails it has already spent the turn
 * on a goodwill mission, tribute or a covert action. SendGoodwillMission is the move of last
 * resort and itself falls back on PayTributeOrActCovertly. Relations, friendship and hostility
 * live in the force objects, and many changes are made on one side only.
 */
#include "sim/stratagem.h"

#include "engine/base.h"
#include "sim/court.h"
#include "sim/covert.h"
#include "sim/diplomacy.h"
#include "sim/friendly_places.h"
#include "sim/library.h"
#include "ui/message_text.h"
#include "world/army_table.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/ids.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/route_search.h"
#include "world/world_notices.h"

#include <algorithm>
#include <vector>

namespace {

// The texts read affiliation slots that must be filled before WorldNotice: absorption, vassalage
// and breaking away use slots 2 and 3, the pact slots 0 and 1. A provocation fills slot 2 for its
// first notice and slots 0 and 1 for the second.
constexpr int NOTICE_ABSORBED = 10131;
constexpr int NOTICE_VASSAL = 10144;
constexpr int NOTICE_BROKE_AWAY = 10145;
constexpr int NOTICE_PACT = 10160;
constexpr int NOTICE_PROVOKED = 10161;
constexpr int TEXT_PROVOKED = 10162;

CForce& Force(int i) { return GetForceByIndex(i); }
CPerson& LordOf(int i) { return GetAnyPersonById(Force(i).GetHeadId()); }
int HomeOf(int i) { return Force(i).GetLordPlaceId(); }
// A force without a valid lord place counts as having 0 funds, so it fails the spending thresholds
// below, and PayFromHome then takes nothing.
int HomeFunds(int i) { return bIsValidPlaceId(HomeOf(i)) ? GetPlaceById(HomeOf(i)).GetWarFunds() : 0; }
void PayFromHome(int i, int n) {
    if (bIsValidPlaceId(HomeOf(i))) GetPlaceById(HomeOf(i)).SubWarFunds(n);
}
void Affiliation(int f, int slot) { g_MessageText.SetAffiliationArg(static_cast<uint32_t>(f), slot); }

bool bHasArmyInField(int faction) {
    for (int a = 0; a < ARMY_COUNT; ++a) {
        CArmy& army = GetArmyByIndex(a);
        if (army.IsActive() && army.GetFactionId() == faction) return true;
    }
    return false;
}

void AddEnvoyMerit(int envoy, int n) {
    CPerson& p = GetAnyPersonById(envoy);
    if (!p.IsClassInTopSet()) p.nAddOwnMerit(n);
}

int ForceOfCastle(int c) { return GetPlaceById(c).GetOwnerFactionId(); }

// The rivals of a strategy of unification: forces that hold castles in the
// target country or province, or every other active force.
std::vector<int> ListRivals(int i) {
    CForce& f = Force(i);
    const int s = f.GetStrategy(), target = f.GetStrategyTarget();
    std::vector<int> rivals;
    // Strategies other than 4, 6 and 8 give an empty list, which makes bPursueStrategyWar give up.
    if (s != 4 && s != 6 && s != 8) return rivals;
    bool seen[FORCE_COUNT] = {};
    if (s == 8) {
        for (int x = 0; x < FORCE_COUNT; ++x)
            if (x != i && Force(x).IsActive()) rivals.push_back(x);
        return rivals;
    }
    for (int c = 0; c < CASTLE_COUNT; ++c) {
        CPlace& p = GetPlaceById(c);
        // The target is a country id under strategy 4 and a province id under strategy 6.
        if (!p.IsHeld() || (s == 4 ? p.GetCountryId() : p.GetProvince()) != target) continue;
        const int owner = p.GetOwnerFactionId();
        // The owner must be known to be a force before it indexes seen, which has room for forces
        // only. The flag lists an owner of several castles once.
        if (owner == i || !bIsForceFactionId(owner) || seen[owner]) continue;
        seen[owner] = true;
        rivals.push_back(owner);
    }
    return rivals;
}

// The rival whose castle lies nearest the force's head place, among those of
// a relation status in the mask; 121 when none can be reached.
int NearestRival(int i, const std::vector<int>& rivals, int statusMask) {
    // One search from the home place serves all rivals, so the nodes are reset and the start set
    // once, before the costs are read.
    CRouteSearch search(i, 0, 0, 0);
    search.ResetNodes();
    search.SetStart(Force(i).GetHomePlaceId(), 0);
    int best = FACTION_NONE;
    uint32_t bestCost = ROUTE_COST_UNREACHED;
    for (int x : rivals) {
        // Bit s of the mask admits relation status s, so a mask is built as 1 << status.
        if (!((statusMask >> Force(i).GetRelationStatus(x)) & 1)) continue;
        for (int c = 0; c < CASTLE_COUNT; ++c) {
            CPlace& p = GetPlaceById(c);
            if (!p.IsHeld() || p.GetOwnerFactionId() != x) continue;
            // Reachability is judged by the first cost, but nearness by the second. On equal costs
            // the rival listed earlier stays.
            if (search.nGetCostTo(c) == ROUTE_COST_UNREACHED) continue;
            const uint32_t cost = search.nGetNodeSecondCost(c);
            if (cost < bestCost) {
                bestCost = cost;
                best = x;
            }
        }
    }
    return best;
}

// The answer of the protagonist's force cannot be asked for while he is
// away, in the field or the calendar runs fast, nor by the lord he deserted.
bool bProtagonistCannotAnswer(int i) {
    return !bIsProtagonistReachable() || bHasFormerTies(Force(i).GetHeadId(), 2, 1);
}

}  // namespace

// Turns low dominance into a high score: 40,000 scores 9,960,000 and 90,000 scores 9,910,000.
// Dominance must not pass 10,000,000, or the unsigned result would wrap to a huge score.
uint32_t nScoreForceWeakness(int candidate, int) {
    return static_cast<uint32_t>(10000000 - GetFactionById(candidate).nGetDominance());
}

void PayTributeOrActCovertly(int i) {
    if (!bPayCourtTribute(Force(i))) RunCovertAction(i);
}

void RunStratagemCourse(CForce& force) {
    const int i = force.GetId();
    const int g = force.GetGrandPolicy();
    CPerson& lord = LordOf(i);
    // Grand policy 3 leaves room for no other move; the march uses up the turn whatever comes of
    // it.
    if (g == 3) {
        MarchOnCapital(i);
        return;
    }
    const int p = GetProtagonistLordForce();
    if (bWouldProvokeForce(i, p)) {
        ProvokeForce(i, p);
        return;
    }
    // Under policies 1 and 2 a return of 0 means the war preparation did nothing, and the moves
    // below are still tried.
    if ((g == 1 || g == 2) && bPursueStrategyWar(i)) return;
    uint32_t listed[FACTION_COUNT];
    const int n = nListReachableFactionsOfForce(listed, i, 8);
    if (g == 0) {
        // Under policy 0 the force looks for a pact once it has too many unfriendly neighbours.
        // The one with the fewest hostility months is approached, the first listed winning a tie.
        int count = 0, chosen = FACTION_NONE, fewest = 0;
        for (int k = 0; k < n; ++k) {
            const int x = static_cast<int>(listed[k]);
            if (!bIsForceFactionId(x) || !force.IsUnfriendlyTowards(x)) continue;
            ++count;
            const int months = force.GetHostilityMonths(x);
            if (chosen == FACTION_NONE || months < fewest) {
                chosen = x;
                fewest = months;
            }
        }
        // Integer division sets the limit: spirit 0 or 1 needs two unfriendly forces, spirit 2
        // needs three. Once it is reached the turn ends here even if no pact could be proposed.
        if (chosen != FACTION_NONE && count >= lord.GetSpirit() / 2 + 2) {
            if (bProposePact(i, chosen)) return;
            PayTributeOrActCovertly(i);
            return;
        }
    }
    // The query keeps its result for GetForceQueryBest, so no other force query may come between
    // the two calls.
    QueryForces(i, nullptr, 0x20000001, nScoreForceWeakness);
    const int vassal = GetForceQueryBest();
    if (bIsForceFactionId(vassal)) {
        // The roll runs from 70 to 109, so ambition below 70 is never eager, while 89 passes on 20
        // of the 40 draws. Without eagerness the force must lead by at least 10,000 dominance.
        const bool eager = Rand(40) + 70 <= lord.GetAmbition() && lord.GetDuty() < 2;
        if (eager || Force(vassal).nGetDominance() + 10000 <= force.nGetDominance()) {
            TryAbsorbForce(i, vassal);
            return;
        }
    }
    const int master = force.GetMasterForce();
    if (bIsForceFactionId(master)) {
        // A vassal rebels only when its master is at most 1.3 times as strong: with 100,000 of its
        // own, a master of 130,000 still qualifies and 130,001 does not. The products are taken in
        // long long because they could overflow an int.
        if (Rand(40) + 70 <= lord.GetAmbition() && lord.GetDuty() < 2 && lord.GetSpirit() == 2 &&
            static_cast<long long>(Force(master).nGetDominance()) * 100 <=
                static_cast<long long>(force.nGetDominance()) * 130) {
            BreakAwayFromMaster(master, i);
            return;
        }
    }
    for (int k = 0; k < n; ++k) {
        const int x = static_cast<int>(listed[k]);
        if (!bIsForceFactionId(x)) continue;
        uint32_t officers[STATUS_PERSON_COUNT];
        // A force is taken over as a dying house only if the query finds exactly one officer and
        // he is no longer before his death year. The first such force ends the turn, even if it
        // refuses.
        if (QueryOfficersByForce(officers, 0x40000000, nullptr, x, PLACE_NONE) != 1) continue;
        if (GetAnyPersonById(static_cast<int>(officers[0])).IsBeforeDeathYear()) continue;
        TryAbsorbForce(i, x);
        return;
    }
    SendGoodwillMission(i);
}

// Holds only for a valid force other than i, with no hostility and no relation between them and
// friendship from 3 to 9. A lord of temperament 2, spirit 0 or ambition below 50 does not provoke.
// The id is checked first, so the caller may pass a protagonist who leads no force.
int bWouldProvokeForce(int i, int p) {
    if (!bIsForceFactionId(p) || p == i) return 0;
    CForce& f = Force(i);
    if (f.GetHostilityMonths(p) != 0 || f.GetRelationStatus(p) != RELATION_NONE) return 0;
    const int friendship = f.GetFriendship(p);
    if (friendship < 3 || friendship > 9) return 0;
    CPerson& lord = LordOf(i);
    if (lord.GetTemperament() == 2 || lord.GetSpirit() == 0 || lord.GetAmbition() < 50) return 0;
    return bIsStrategyObstacle(p, i);
}

void ProvokeForce(int i, int p) {
    // Friendship falls to nothing on both sides, but the 12 months of hostility are added only to
    // the provoked force's own count.
    Force(i).SetFriendshipLevel(p, 0);
    Force(p).SetFriendshipLevel(i, 0);
    Force(p).AddHostilityMonths(i, 12);
    Affiliation(i, 2);
    WorldNotice(NOTICE_PROVOKED);
    Affiliation(i, 0);
    Affiliation(p, 1);
    WorldNotice(TEXT_PROVOKED);
}

// Works through the foreign castles of the target country in three passes: break with an ally,
// else demand a vassal's absorption, else cool all friendships there and act covertly. Only one
// ally or vassal is dealt with per call, so clearing the way can take several turns.
void MarchOnCapital(int i) {
    CForce& f = Force(i);
    // The list keeps castle ids rather than owners, so an owner with several castles may be
    // visited more than once. That does no harm, as the first two passes stop at their first hit
    // and the third sets the same value again.
    uint32_t castles[CASTLE_COUNT];
    int n = 0;
    for (int c = 0; c < CASTLE_COUNT; ++c) {
        CPlace& p = GetPlaceById(c);
        if (p.IsHeld() && p.GetCountryId() == f.GetStrategyTarget() && p.GetOwnerFactionId() != i)
            castles[n++] = static_cast<uint32_t>(c);
    }
    for (int k = 0; k < n; ++k) {
        const int owner = ForceOfCastle(static_cast<int>(castles[k]));
        if (f.GetRelationStatus(owner) == RELATION_ALLIED) {
            BreakRelation(i, owner);
            return;
        }
    }
    for (int k = 0; k < n; ++k) {
        const int owner = ForceOfCastle(static_cast<int>(castles[k]));
        if (bIsForceFactionId(owner) && f.GetRelationStatus(owner) == RELATION_MASTER_OF) {
            TryAbsorbForce(i, owner);
            return;
        }
    }
    for (int k = 0; k < n; ++k) {
        const int owner = ForceOfCastle(static_cast<int>(castles[k]));
        if (f.GetFriendshipLevel(owner) > 0) f.SetFriendshipLevel(owner, 0);
    }
    RunCovertAction(i);
}

// Returns 1 when it used the turn and 0 when the caller should go on. It runs only if the lord
// passes both rolls; a lord lacking the ambition or having too much duty can still pass when
// Chance(60) fails.
int bPursueStrategyWar(int i) {
    CPerson& lord = LordOf(i);
    const bool ambitious = Rand(40) + 55 <= lord.GetAmbition() || !Chance(60);
    const bool careless = lord.GetDuty() < 2 || !Chance(60);
    if (!ambitious || !careless) return 0;
    const std::vector<int> rivals = ListRivals(i);
    if (rivals.empty()) return 0;
    CForce& f = Force(i);
    // A reachable rival who is already unfriendly means the war has its opening, so no further
    // relation is spoiled.
    for (int x : rivals)
        if (f.IsUnfriendlyTowards(x) && bIsFactionReachable(i, x)) return 0;
    int x = NearestRival(i, rivals, 1 << RELATION_NONE);
    if (x != FACTION_NONE) {
        f.ReduceFriendship(x, 2);
        PayTributeOrActCovertly(i);
        return 1;
    }
    // Allies are considered only after no rival without a relation was found, so a distant neutral
    // is chosen before an ally next door.
    x = NearestRival(i, rivals, (1 << RELATION_NONE) | (1 << RELATION_ALLIED));
    if (x == FACTION_NONE) return 0;
    if (f.GetRelationStatus(x) == RELATION_ALLIED) {
        // A lord of temperament 0 or spirit 2 breaks the alliance outright; others first demand
        // that the ally submit.
        if (lord.GetTemperament() == 0 || lord.GetSpirit() == 2) BreakRelation(i, x);
        else TryVassalizeForce(i, x);
    } else {
        f.ReduceFriendship(x, 2);
        PayTributeOrActCovertly(i);
    }
    return 1;
}

namespace {

// Whether one of t's castles lies on the routes from i's home. The target of
// a demand is an ally or a vassal as often as not, so ties do not hide it
// here (a search that counts allies and vassals as i's own side never lists
// them, and no vassal could ever be absorbed).
bool bCanReachFactionCastles(int i, int t) {
    uint32_t listed[FACTION_COUNT];
    const int n = nListReachableFactions(listed, i, 8);
    for (int k = 0; k < n; ++k)
        if (static_cast<int>(listed[k]) == t) return true;
    return false;
}

}  // namespace

// Not a plain test: when it returns 0 it has already carried out another move, so callers must not
// add one of their own. The demand needs a friendship level of at least 6. If that or the route is
// lacking, goodwill is sent, though ChooseGoodwillTarget may pick someone other than t. If t
// cannot be asked or has an army in the field, tribute or a covert action follows.
int bCanSubdueForce(int i, int t) {
    const bool cannotAsk = t == GetProtagonistFactionId() && bProtagonistCannotAnswer(i);
    if (!cannotAsk && !bHasArmyInField(t)) {
        if (Force(i).GetFriendshipLevel(t) > 5 && bCanReachFactionCastles(i, t)) return 1;
        SendGoodwillMission(i);
        return 0;
    }
    PayTributeOrActCovertly(i);
    return 0;
}

namespace {

// The yield demand common to absorption and vassalage; the envoy when the
// target gave in, else 1101.
int DemandYield(int i, int t, int absorb) {
    if (!bCanSubdueForce(i, t)) return PERSON_NONE;
    const int envoy = PickBestMemberOrHead(i, Force(i).GetHomePlaceId(), 0, nGetPersuasionPowerGrade2);
    if (!bWouldYield(envoy, t, absorb)) {
        // A refusal is recorded through the target: absorption costs 12 months of hostility and 5
        // friendship, vassalage 6 months and 2.
        CForce& target = Force(t);
        target.AddHostilityMonths(i, absorb ? 12 : 6);
        target.ChangeRelation(i, RELATION_NONE);
        target.ReduceFriendship(i, absorb ? 5 : 2);
        return PERSON_NONE;
    }
    // Success earns the envoy 200 to 299 merit, unless his class is in the top set.
    AddEnvoyMerit(envoy, 200 + Rand(100));
    return envoy;
}

}  // namespace

int TryAbsorbForce(int i, int t) {
    const int envoy = DemandYield(i, t, 1);
    if (!bIsPersonId(envoy)) return 0;
    // The notice is given before AbsorbForce, while t still stands as a force of its own. It is
    // left out when t is the protagonist's faction.
    if (t != GetProtagonistFactionId()) {
        Affiliation(i, 2);
        Affiliation(t, 3);
        WorldNotice(NOTICE_ABSORBED);
    }
    Force(i).AbsorbForce(t);
    EndFulfilledAttackJobs(envoy);
    return 1;
}

int TryVassalizeForce(int i, int t) {
    const int envoy = DemandYield(i, t, 0);
    if (!bIsPersonId(envoy)) return 0;
    if (t != GetProtagonistFactionId()) {
        Affiliation(i, 2);
        Affiliation(t, 3);
        WorldNotice(NOTICE_VASSAL);
    }
    // The new vassal first loses its relations with the other active forces, i among them, and
    // only then is i made its master. In the reverse order the loop would wipe out the new bond.
    CForce& vassal = Force(t);
    for (int x = 0; x < FORCE_COUNT; ++x)
        if (x != t && Force(x).IsActive()) vassal.ChangeRelation(x, RELATION_NONE);
    Force(i).ChangeRelation(t, RELATION_MASTER_OF);
    Force(i).ReduceFriendship(t, 3);
    Force(i).SetHostilityBoth(t, 0);
    EndFulfilledAttackJobs(envoy);
    return 1;
}

// Returns 1 once an envoy has gone, whether or not the pact was made, and 0 when none could be
// sent.
int bProposePact(int i, int t) {
    CForce& f = Force(i);
    if (HomeFunds(i) < 3000) return 0;
    if (t == GetProtagonistFactionId()) {
        CPerson& me = GetProtagonist();
        const int status = me.GetJobStatus();
        // No pact is offered to the protagonist while his current job is aimed at this very force.
        const bool aimedAtUs = (status == 1 || status == 2) &&
                               GetJobTypeTargetKind(GetJobTypeRecord(me.GetJobType())) == 3 && me.GetJobTarget() == i;
        if (aimedAtUs || bProtagonistCannotAnswer(i)) return 0;
    }
    if (!bHasArmyTargetingFaction(i, t) || bHasArmyInField(t)) return 0;
    const int envoy = PickBestMemberOrHead(i, f.GetHomePlaceId(), 0, nGetEnvoyPower);
    CPerson& e = GetAnyPersonById(envoy);
    // A better envoy needs a smaller gift. Eloquence 5 and intellect 70 give (150 − 70) × 50 =
    // 4,000; eloquence 15 and intellect 80 give a negative sum, held at 0. The home funds are the
    // upper limit.
    const int gift =
        std::clamp(((20 - e.GetSkillLevel(TS_ELOQUENCE)) * 10 - e.nGetAbility(TA_INTELLECT)) * 50, 0, HomeFunds(i));
    // The gift is paid before the answer and is not returned on refusal.
    PayFromHome(i, gift);
    if (bWouldAlly(envoy, t, gift)) {
        AddEnvoyMerit(envoy, 150 + Rand(100));
        e.nAddFame(7);
        f.SetFriendshipLevel(t, 3);
        f.SetHostilityBoth(t, 0);
        // Each side's term is raised to 10 but a longer one is never shortened.
        if (f.GetAllianceTerm(t) < 10) f.SetAllianceTerm(t, 10);
        if (Force(t).GetAllianceTerm(i) < 10) Force(t).SetAllianceTerm(i, 10);
        FailJobsAgainstFaction(t, i);
        if (t != GetProtagonistFactionId()) {
            Affiliation(i, 0);
            Affiliation(t, 1);
            WorldNotice(NOTICE_PACT);
        }
    } else {
        f.AddHostilityMonths(t, 4);
        f.ReduceFriendship(t, 2);
    }
    return 1;
}

void BreakAwayFromMaster(int m, int v) {
    if (!bIsValidFactionId(m)) return;
    // The protagonist's own vassals do not leave during fast forward. The caller's turn is spent
    // all the same.
    if (m == GetProtagonistFactionId() && bIsFastForward()) return;
    Affiliation(m, 2);
    Affiliation(v, 3);
    WorldNotice(NOTICE_BROKE_AWAY);
    CFaction& vassal = GetFactionById(v);
    // The vassal's side loses the bond and keeps friendship 1, its head drops his job, and the
    // former master's side gains 12 months of hostility.
    vassal.ChangeRelation(m, RELATION_NONE);
    vassal.SetFriendshipLevel(m, 1);
    GetAnyPersonById(vassal.GetHeadId()).ClearJob();
    GetFactionById(m).AddHostilityMonths(v, 12);
}

void SendGoodwillMission(int i) {
    CForce& f = Force(i);
    int x = FACTION_NONE;
    // With less than 10,000 in the home funds, or under an unsuitable policy, x stays FACTION_NONE
    // and the turn goes to tribute or a covert action. The threshold also guarantees that the gift
    // of 1,000 to 3,000 can be paid.
    if (HomeFunds(i) >= 10000) {
        const int g = f.GetGrandPolicy();
        if (g == 0 || g == 1 || (g == 2 && f.GetStrategy() != 8)) x = ChooseGoodwillTarget(i);
    }
    if (!bIsValidFactionId(x)) {
        PayTributeOrActCovertly(i);
        return;
    }
    if (x == GetProtagonistFactionId()) return;
    const int envoy = PickBestMemberOrHead(i, f.GetHomePlaceId(), 0x4000f001, nGetNegotiationPowerGrade2);
    CPerson& e = GetAnyPersonById(envoy);
    const int gift = (Rand(3) + 1) * 1000;
    PayFromHome(i, gift);
    const int ok = bIsGoodwillAccepted(envoy, x, gift);
    // Intellect 80 and eloquence 3 give 140 / 50 = 2 friendship; a success brings at least 1.
    if (ok) f.AddFriendship(x, std::max((e.nGetAbility(TA_INTELLECT) + e.GetSkillLevel(TS_ELOQUENCE) * 20) / 50, 1));
    if (e.GetClass() != 8) e.nAddOwnMerit(50 + Rand(50) + (ok ? 50 : 0));
}

int ChooseGoodwillTarget(int i) {
    uint32_t listed[FACTION_COUNT];
    const int n = nListReachableFactions(listed, i, 8);
    if (n == 0) return FACTION_NONE;
    CForce& f = Force(i);
    CPerson& lord = LordOf(i);
    std::vector<int> candidates;
    // Such a lord courts anyone below friendship level 6, the level at which bCanSubdueForce
    // allows a demand.
    if (lord.GetTemperament() == 2 || lord.GetSpirit() == 0) {
        for (int k = 0; k < n; ++k)
            if (f.GetFriendshipLevel(static_cast<int>(listed[k])) < 6)
                candidates.push_back(static_cast<int>(listed[k]));
    } else {
        const int k = std::max(lord.GetTemperament() + 3 - lord.GetSpirit(), 0);
        if (k < 4) return FACTION_NONE;
        const int home = f.GetHomePlaceId();
        if (!bIsValidPlaceId(home)) return FACTION_NONE;
        const bool byCountry = f.GetGrandPolicy() == 0;
        for (int j = 0; j < n; ++j) {
            const int x = static_cast<int>(listed[j]);
            // With k at 4, draws 0 and 1 pass the faction over and 2 and 3 keep it; a larger k
            // passes over fewer.
            if (Rand(k) < 2) continue;
            const int theirs = GetFactionById(x).GetHomePlaceId();
            if (!bIsValidPlaceId(theirs)) continue;
            // Only factions seated outside the home country, or outside the home province when the
            // policy is not 0, are courted, and none that blocks i's own strategy.
            const bool elsewhere = byCountry ? GetPlaceById(theirs).GetCountryId() != GetPlaceById(home).GetCountryId()
                                             : GetPlaceById(theirs).GetProvince() != GetPlaceById(home).GetProvince();
            if (elsewhere && !bIsStrategyObstacle(i, x)) candidates.push_back(x);
        }
    }
    if (candidates.empty()) return FACTION_NONE;
    return candidates[Rand(static_cast<int>(candidates.size()))];
}

// Reads the strategy of i and asks whether x stands in its way, so the arguments cannot be
// swapped. The strategy decides what the target id means: a castle for 2, a faction for 3, a
// country for 4, a province for 6. Strategy 8 makes everyone an obstacle.
int bIsStrategyObstacle(int i, int x) {
    CFaction& f = GetFactionById(i);
    const int target = f.GetStrategyTarget();
    switch (f.GetStrategy()) {
    case 2: return bIsCastleId(target) && GetPlaceById(target).GetOwnerFactionId() == x ? 1 : 0;
    case 3: return target == x ? 1 : 0;
    case 4:
    case 6:
        for (int c = 0; c < CASTLE_COUNT; ++c) {
            CPlace& p = GetPlaceById(c);
            if (!p.IsHeld() || p.GetOwnerFactionId() != x || x == i) continue;
            if ((f.GetStrategy() == 4 ? p.GetCountryId() : p.GetProvince()) == target) return 1;
        }
        return 0;
    case 8: return 1;
    default: return 0;
    }
}
