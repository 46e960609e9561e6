/*
 * Makes the recurring decisions of a force: where its seat lies, what strategy it follows, how
 * goods move and what it does this time. The strategy and its target stay stored on the force
 * between runs, and UpdateStrategy moves them on as goals are met or lost; the course is drawn
 * afresh from them. The strategy number fixes what the target means: a castle for 2, a force for
 * 3, a country for 4, a province for 6. ForceThink updates the strategy before it picks a course,
 * because the course reads it.
 */
#include "sim/force_think.h"

#include "engine/base.h"
#include "engine/sort.h"
#include "shell/game_shell.h"
#include "sim/attack_target.h"
#include "sim/castle_think.h"
#include "sim/faction_think.h"
#include "sim/friendly_places.h"
#include "sim/job_system.h"
#include "sim/library.h"
#include "sim/simulate.h"
#include "sim/moves.h"
#include "sim/posts.h"
#include "sim/spending.h"
#include "ui/message_text.h"
#include "world/careers.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/post_table.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/route_search.h"
#include "world/world_data.h"
#include "world/world_notices.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int NOTICE_SEAT_RELOCATED = 10187;
constexpr int CAPITAL_CASTLE = 105;
constexpr int CAPITAL_COUNTRY = 32;
// Stored with strategies 0, 1 and 8, which do not use a target.
constexpr int NO_TARGET = 65535;

// These values are stored as the force's policy and read back by the switch in ForceThink, so both
// must agree on the numbers.
enum Course : int { COURSE_WAR = 0, COURSE_ARMAMENT = 1, COURSE_STRATAGEM = 2, COURSE_DOMESTIC = 3 };

struct CapitalMarch {
    int lord;
    // Walked from left to right up to country 32, where the march ends. The 67s behind it only
    // fill the array and are never reached, so a new row must contain 32.
    int countries[8];
};

// The lords who march on the capital by a fixed way of countries.
constexpr CapitalMarch kCapitalMarches[] = {
    {119, {14, 15, 16, 17, 18, 29, 30, 32}}, {195, {25, 26, 28, 30, 32, 67, 67, 67}},
    {449, {21, 20, 24, 25, 26, 29, 30, 32}}, {483, {52, 51, 35, 32, 67, 67, 67, 67}},
    {722, {47, 46, 45, 44, 42, 36, 35, 32}},
};

int Id(CForce& force) { return force.GetId(); }
CPerson& Lord(CForce& force) { return GetAnyPersonById(force.GetHeadId()); }
int LordHome(CForce& force) { return force.GetLordPlaceId(); }

// Sets both values together, since an old target read under a new strategy would be taken for a
// different kind of thing.
void SetStrategyAndTarget(CForce& force, int strategy, int target) {
    force.SetStrategy(strategy);
    force.SetStrategyTarget(target);
}

// Castles of the list whose owner is not the faction, or only of one owner.
int ListCastles(uint32_t* out, int notOf, int country, int province, int onlyOf) {
    int n = 0;
    for (int c = 0; c < CASTLE_COUNT; ++c) {
        CPlace& p = GetPlaceById(c);
        const int owner = p.GetOwnerFactionId();
        // When onlyOf is given, notOf has no effect and castles that nobody holds are dropped. The
        // country and province filters narrow either form. The caller's array needs room for
        // CASTLE_COUNT entries.
        if (onlyOf != FACTION_NONE ? owner != onlyOf : owner == notOf) continue;
        if (onlyOf != FACTION_NONE && !p.IsHeld()) continue;
        if (country != COUNTRY_NONE && p.GetCountryId() != country) continue;
        if (province != PROVINCE_ANY && p.GetProvince() != province) continue;
        out[n++] = static_cast<uint32_t>(c);
    }
    return n;
}

int LordCastles(CForce& force, std::span<uint32_t> out) { return nQueryPlacesOfLordByKind(force.GetHeadId(), out); }

bool bProtagonistIsMember(CForce& force) { return GetProtagonistFactionId() == Id(force); }

// True when the protagonist's home is the lord's own seat. ForceThink then leaves appointments and
// the choice of a course alone.
bool bProtagonistIsSeatedMember(CForce& force) {
    const int me = GetProtagonistId();
    return bProtagonistIsMember(force) && bIsPersonId(me) && GetPerson(me).GetHomePlaceId() == LordHome(force);
}

void RunSupplies(CForce& force) {
    const int f = Id(force);
    // Collecting at the home castle and handing out to the frontier alternate: troops first, then
    // goods. The surplus has to arrive before the last step draws on the home stores.
    GatherTroopsAtHome(f);
    ReinforceFrontier(f);
    MoveSurplusFromLordCastles(f);
    TopUpFrontierCastles(f);
}

}  // namespace

// ------------------------------------------------------------------ hooks

void ThinkForce(CForce& force) {
    // Does nothing while world thinking is switched off.
    if (bIsWorldThinking()) ForceThink(force);
}

int IsWarStrategy(int strategy) {
    // These strategies have something to conquer. 5 and 7 are the pauses after a country or
    // province is won, so they count as peace, as do 0 and 1.
    return strategy == 2 || strategy == 3 || strategy == 4 || strategy == 6 || strategy == 8 ? 1 : 0;
}

// -------------------------------------------------------------- thinking

void ForceThink(CForce& force) {
    const int f = Id(force);
    BalanceRiceAndGold(LordHome(force));
    // Once the force owns the capital castle, policy 3 has reached its goal and becomes 2, from
    // which bChooseWarStrategy can go on to strategy 8.
    if (force.GetGrandPolicy() == 3 && GetPlaceById(CAPITAL_CASTLE).GetOwnerFactionId() == f) force.SetGrandPolicy(2);

    const int protagonistFaction = GetProtagonistFactionId();
    const bool member = bProtagonistIsMember(force);
    const bool hostileToProtagonist = force.HasHostility(protagonistFaction) && bIsForceFactionId(protagonistFaction) &&
                                      GetFactionById(protagonistFaction).GetHostilityMonths(f) < 2;
    // Full thinking is kept for the protagonist's force, forces of calculation type 0 and those
    // hostile to the protagonist's force while its own hostility months against them are below 2.
    // The rest only move supplies and develop castles, and their strategy stays as it was.
    if (!(member || force.GetCalcType() == 0 || hostileToProtagonist)) {
        RunSupplies(force);
        RunDomesticCourse(force);
        return;
    }
    // Moving the seat takes up the whole run; nothing else is decided until the next one.
    if (bRelocateSeat(force)) return;

    const int home = LordHome(force);
    if (bIsValidPlaceId(home)) {
        // Policies 0 and 1 aim at the country or province around the seat. The target is renewed
        // on each full run because the seat may have moved, and before UpdateStrategy, which
        // relies on it.
        if (force.GetGrandPolicy() == 0) force.SetGrandPolicyTarget(GetPlaceById(home).GetCountryId());
        else if (force.GetGrandPolicy() == 1) force.SetGrandPolicyTarget(GetPlaceById(home).GetProvince());
    }
    const bool seated = bProtagonistIsSeatedMember(force);
    if (!seated) {
        PromoteMembers(force);
        AppointPlaceLord(f);
        DisperseRetainers(f);
        DemoteWeakCastellans(force);
    }
    UpdateStrategy(force);
    RunSupplies(force);
    if (!seated) {
        ChooseCourse(force);
        switch (force.GetPolicy()) {
        // An attack ends the run at once, so no tribute is paid and nobody is recruited along with
        // it.
        case COURSE_WAR: AttackCourseTarget(f); return;
        case COURSE_ARMAMENT: RunArmamentCourse(force); break;
        case COURSE_STRATAGEM: RunStratagemCourse(force); break;
        default: RunDomesticCourse(force); break;
        }
        // Lords of court rank 9 or more pay tribute here. Lower ranks and lords without a post pay
        // in CourtAndRecruitStep instead, and the opposite rank tests keep one run from paying
        // twice.
        const int post = Lord(force).GetPost();
        if (bIsValidPostId(post) && GetPostById(post).GetCourtRank() >= 9) bPayCourtTribute(force);
    }
    if (GetMonth() == 2 || GetMonth() == 7) CourtAndRecruitStep(force);
}

int bRelocateSeat(CForce& force) {
    const int f = Id(force);
    const int home = LordHome(force);
    const int me = GetProtagonistId();
    if (f == GetProtagonistFactionId() && bIsPersonId(me)) {
        const int cls = GetPerson(me).GetClass();
        // In the protagonist's own force the seat moves by itself only while his class is 6 or 7.
        if (cls < 6 || cls > 7) return 0;
    }
    // The seat stays put while the player is looking at that place or an army stands there.
    if (g_Shell.GetCurrentPlace() == home || bIsArmyAtPlace(home)) return 0;
    // Two steps: t is a distant castle worth reaching, s the castle near it that becomes the new
    // seat. If either is missing, 0 lets ForceThink carry on.
    const int t = ChooseRelocationTarget(f);
    if (!bIsCastleId(t)) return 0;
    const int s = ChooseSeatCastleNear(f, t);
    if (!bIsCastleId(s)) return 0;
    MoveCastleResidents(home, s);
    if (f == GetProtagonistFactionId()) {
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(s), 0);
        WorldNotice(NOTICE_SEAT_RELOCATED);
    }
    return 1;
}

int ChooseRelocationTarget(int faction) {
    CFaction& f = GetFactionById(faction);
    uint32_t list[CASTLE_COUNT];
    int n = 0;
    // Only strategies 3, 6 and 8 can have goals far from home. Others return PLACE_NONE, which
    // bRelocateSeat reads as staying.
    switch (f.GetStrategy()) {
    case 3: n = ListCastles(list, FACTION_NONE, COUNTRY_NONE, PROVINCE_ANY, f.GetStrategyTarget()); break;
    case 6: n = ListCastles(list, faction, COUNTRY_NONE, f.GetStrategyTarget(), FACTION_NONE); break;
    case 8: n = ListCastles(list, faction, COUNTRY_NONE, PROVINCE_ANY, FACTION_NONE); break;
    default: return PLACE_NONE;
    }
    // Keeps only castles whose owner has no relation with the force, so the seat does not move
    // towards an ally's land. The list is packed in place, which works because kept never runs
    // ahead of i.
    int kept = 0;
    for (int i = 0; i < n; ++i)
        if (f.GetRelationStatus(GetPlaceById(static_cast<int>(list[i])).GetOwnerFactionId()) == RELATION_NONE)
            list[kept++] = list[i];
    return FindNearestPlaceBeyondDays(f.GetHomePlaceId(), 10, list, kept);
}

void RunArmamentCourse(CForce& force) {
    const int head = force.GetHomePlaceId();
    if (!bIsValidPlaceId(head)) return;
    uint32_t castles[PLACE_COUNT], members[STATUS_PERSON_COUNT];
    const int c = LordCastles(force, castles);
    const int m = nListArmyOfficers(Id(force), head, members);
    // Pairs the first officer with the first castle and so on, so each officer works once and the
    // shorter list sets the end. Funds are read again on each pass because the head place pays for
    // the investments.
    for (int i = 0; i < std::min(c, m); ++i) {
        if (GetPlaceById(head).GetWarFunds() < 10000) return;
        InvestInCastle(static_cast<int>(members[i]), head, static_cast<int>(castles[i]));
    }
}

void RunDomesticCourse(CForce& force) {
    const int head = force.GetHomePlaceId();
    if (!bIsValidPlaceId(head)) return;
    BalanceRiceAndGold(head);
    uint32_t members[STATUS_PERSON_COUNT], castles[PLACE_COUNT];
    int m = QueryPersons(members, 0x4000f000, nullptr, Id(force), head);
    const int c = LordCastles(force, castles);
    const int lord = force.GetHeadId();
    for (int i = 0; i < c; ++i) {
        if (GetPlaceById(head).GetWarFunds() < 10000) return;
        const int e = DevelopCastle(head, static_cast<int>(castles[i]), members, m);
        // Whoever developed a castle is taken off the list, so a member works once per run. The
        // lord is the exception and may be used again. std::remove keeps the others in order, and
        // m shrinks to match.
        if (e == lord) continue;
        m = static_cast<int>(std::remove(members, members + m, static_cast<uint32_t>(e)) - members);
    }
}

void CourtAndRecruitStep(CForce& force) {
    const int post = Lord(force).GetPost();
    // Covers only lords without a post or up to rank 8, as higher ranks have their tribute handled
    // in ForceThink. Recruiting follows for both.
    if (!bIsValidPostId(post) || GetPostById(post).GetCourtRank() <= 8) bPayCourtTribute(force);
    RecruitFreeOfficer(Id(force));
}

void MoveSurplusFromLordCastles(int faction) {
    CFaction& f = GetFactionById(faction);
    const int home = f.GetHomePlaceId();
    uint32_t castles[PLACE_COUNT];
    const int n = QueryPlacesOfLord(f.GetHeadId(), castles, 0x4400000, nullptr, COUNTRY_NONE, PROVINCE_ANY);
    for (int i = 0; i < n; ++i) {
        const int c = static_cast<int>(castles[i]);
        // Leaves out the home castle itself, places that are not castles and castles whose battle
        // flag is set.
        if (c == home || !bIsCastleId(c) || GetPlaceById(c).GetBattleFlag()) continue;
        // Frontier castles are marked 0 and those inland 1, so that the moves below can tell them
        // apart.
        const int flag = bIsFrontierPlace(c) ? 0 : 1;
        nMoveSurplusRice(home, c, flag);
        nMoveSurplusGold(home, c, flag);
        nMoveSurplusCrossbows(home, c, flag);
        nMoveSurplusWarHorses(home, c, flag);
        nMoveSiegeEngines(home, c, flag);
    }
}

void TopUpFrontierCastles(int faction) {
    CFaction& f = GetFactionById(faction);
    const int home = f.GetHomePlaceId(), head = f.GetHeadId();
    // Rice and gold go out under any strategy, but crossbows and war horses only in peace; under a
    // war strategy they are not handed out from home.
    const bool arming = !IsWarStrategy(f.GetStrategy());
    for (int c = 0; c < CASTLE_COUNT; ++c) {
        if (!bIsFrontierOutpostOf(c, head)) continue;
        bTopUpRice(home, c);
        bTopUpGold(home, c);
        if (arming) {
            bTopUpCrossbows(home, c);
            bTopUpWarHorses(home, c);
        }
    }
}

void RunForceLogistics(CForce& force) { RunSupplies(force); }

// -------------------------------------------------------------- strategy

int bFollowLordAttackJob(CForce& force) {
    CPerson& lord = Lord(force);
    const int status = lord.GetJobStatus();
    if (status != 1 && status != 2) return 0;
    // Job types 28 to 31 index this table. Type 29 gives entry 1, strategy 4, whose target is a
    // country; so the job's target must be of the kind that the strategy expects.
    static const int kStrategyOfJob[4] = {2, 4, 3, 6};
    const int type = lord.GetJobType();
    if (type < 28 || type > 31) return 0;
    SetStrategyAndTarget(force, kStrategyOfJob[type - 28], lord.GetJobTarget());
    return 1;
}

int bFollowCapitalMarchRoute(int index) {
    CForce& force = GetForceByIndex(index);
    const int lord = force.GetHeadId();
    for (const CapitalMarch& march : kCapitalMarches) {
        if (march.lord != lord) continue;
        for (int country : march.countries) {
            // Targets the first country on the way that is not yet wholly friendly. If 52 is won
            // and 51 is not, the lord of that row goes for 51. Country 32 is taken as the target
            // even when it is friendly, so the walk ends there.
            if (country == CAPITAL_COUNTRY || !bAllCountryPlacesFriendly(index, country, 7)) {
                SetStrategyAndTarget(force, 4, country);
                return 1;
            }
        }
        return 0;
    }
    return 0;
}

int bTerritoryDeveloped(CForce& force) {
    uint32_t castles[CASTLE_COUNT];
    const int n = ListCastles(castles, FACTION_NONE, COUNTRY_NONE, PROVINCE_ANY, Id(force));
    // A force without castles is not developed, and leaving here also keeps n from being a zero
    // divisor below.
    if (n == 0) return 0;
    uint32_t held[PLACE_COUNT];
    const int h = LordCastles(force, held);
    if (h > 0) {
        int control = 0, counted = 0;
        for (int i = 0; i < h; ++i)
            if (bIsCastleId(static_cast<int>(held[i]))) {
                control += GetCastleById(static_cast<int>(held[i])).GetControl();
                ++counted;
            }
        // Average control of the castles under the lord himself must reach 80. If he holds none,
        // this test is passed over.
        if (counted > 0 && control / counted < 80) return 0;
    }
    int farming = 0;
    for (int i = 0; i < n; ++i) farming += GetCastleById(static_cast<int>(castles[i])).GetFarming();
    // Averages farming over the faction's castles, rounded down: a total of 390 over three is 130
    // and passes, 389 gives 129 and fails.
    return farming / n > 129 ? 1 : 0;
}

int bArmedForWar(CForce& force) {
    const int home = LordHome(force);
    // The seat alone must hold 12000 soldiers before the frontier is looked at.
    if (!bIsCastleId(home) || GetPlaceById(home).GetSoldiers() < 12000) return 0;
    uint32_t held[PLACE_COUNT];
    const int h = LordCastles(force, held);
    if (h == 0) return 0;
    int frontier = 0, soldiers = 0, defence = 0;
    for (int i = 0; i < h; ++i) {
        const int c = static_cast<int>(held[i]);
        if (!bIsFrontierPlace(c)) continue;
        CPlace& p = GetPlaceById(c);
        ++frontier;
        soldiers += p.GetSoldiers();
        // Bigger castles need more defence for the same credit: 90 at scale class 2 counts as 90 /
        // 3 = 30.
        defence += p.GetDefence() / (p.GetScaleClass() + 1);
    }
    // Averages decide, so a strong frontier castle can make up for a weak one. A lord without
    // frontier castles passes on the strength of his seat.
    if (frontier > 0 && (soldiers / frontier < 5000 || defence / frontier < 30)) return 0;
    return 1;
}

int bHomeCountryHasRival(int index) {
    CForce& force = GetForceByIndex(index);
    const int home = LordHome(force);
    if (!bIsValidPlaceId(home)) return 0;
    const int country = GetPlaceById(home).GetCountryId();
    for (int c = 0; c < CASTLE_COUNT; ++c) {
        CPlace& p = GetPlaceById(c);
        const int owner = p.GetOwnerFactionId();
        if (p.GetCountryId() != country || owner == index || !p.IsHeld()) continue;
        // Only an unfriendly force counts as a rival; a band or house holding a castle here does
        // not.
        if (bIsForceFactionId(owner) && force.IsUnfriendlyTowards(owner)) return 1;
    }
    return 0;
}

int bHasCastleWithinReach(int faction, int target) {
    CRouteSearch search(faction, 7, 0, 0);
    search.ResetNodes();
    search.SetStart(GetFactionById(faction).GetHomePlaceId(), 0);
    for (int c = 0; c < CASTLE_COUNT; ++c) {
        CPlace& p = GetPlaceById(c);
        if (!p.IsHeld() || p.GetOwnerFactionId() != target) continue;
        const int cost = static_cast<int>(search.nGetCostTo(c));
        if (cost == static_cast<int>(ROUTE_COST_UNREACHED)) continue;
        // Takes 1024 off the cost and rounds the rest up in steps of 24; the result must be 10 or
        // less. A cost of 1264 gives (240 + 23) / 24 = 10 and passes, 1265 gives 11 and fails.
        // Unreached castles are sorted out before this sum.
        if ((std::max(cost - 1024, 0) + 23) / 24 < 11) return 1;
    }
    return 0;
}

int ChooseForceToAttack(int index, int regionDone) {
    CForce& force = GetForceByIndex(index);
    uint32_t reachable[FACTION_COUNT];
    const int n = nListReachableFactions(reachable, index, 8);
    if (n == 0) return FACTION_NONE;
    CRouteSearch search(index, 0, 0, 0);
    search.ResetNodes();
    search.SetStart(force.GetHomePlaceId(), 0);
    std::vector<uint32_t> ids, scores, dominance;
    int lowest = -1;
    for (int i = 0; i < n; ++i) {
        const int x = static_cast<int>(reachable[i]);
        if (!bIsValidFactionId(x) || !force.IsUnfriendlyTowards(x)) continue;
        // Once the grand policy's area is won, only forces at friendship level 0 remain targets.
        if (regionDone && force.GetFriendshipLevel(x) != 0) continue;
        int best = -1;
        for (int c = 0; c < CASTLE_COUNT; ++c) {
            CPlace& p = GetPlaceById(c);
            if (!p.IsHeld() || p.GetOwnerFactionId() != x) continue;
            if (search.nGetCostTo(c) == ROUTE_COST_UNREACHED) continue;
            // Poor friendship makes an enemy seem nearer: a route cost of 200 at friendship 5
            // scores 200 - 15 * 10 = 50. The lowest score among its castles stands for the whole
            // force.
            const int score =
                std::max(static_cast<int>(search.nGetNodeSecondCost(c)) - (20 - force.GetFriendship(x)) * 10, 0);
            if (best < 0 || score < best) best = score;
        }
        if (best < 0) continue;
        ids.push_back(static_cast<uint32_t>(x));
        scores.push_back(static_cast<uint32_t>(best));
        dominance.push_back(static_cast<uint32_t>(GetFactionById(x).nGetDominance()));
        if (lowest < 0 || best < lowest) lowest = best;
    }
    if (ids.empty()) return FACTION_NONE;
    CMergeSorter sorter;
    // Sorts by dominance and carries ids and scores along, so the three lists stay matched by
    // index.
    sorter.Sort(1, static_cast<uint32_t>(ids.size()), CompareUnsignedForSort, dominance.data(), ids.data(),
                scores.data());
    // One draw serves the whole pass and sets a margin of 30 to 49 above the lowest score. The
    // first force within it, in dominance order, is chosen. The one with the lowest score fits by
    // itself, so a filled list yields a target.
    const int r = Rand(20);
    for (size_t i = 0; i < ids.size(); ++i)
        if (static_cast<int>(scores[i]) <= lowest + 30 + r) return static_cast<int>(ids[i]);
    return FACTION_NONE;
}

int bChooseWarStrategy(CForce& force) {
    const int index = Id(force);
    const int home = LordHome(force);
    // An unfriendly force in the home country comes before all other aims.
    if (bHomeCountryHasRival(index)) {
        SetStrategyAndTarget(force, 4, GetPlaceById(home).GetCountryId());
        return 1;
    }
    const int grand = force.GetGrandPolicy(), grandTarget = force.GetGrandPolicyTarget();
    bool done = false;
    if (grand == 0) done = bAllCountryPlacesFriendly(index, grandTarget, 7);
    else if (grand == 1) done = bAllProvincePlacesFriendly(index, grandTarget, 7);
    // If the grand policy's area is already friendly, the search for an enemy is stricter, as only
    // the least liked forces qualify.
    const int enemy = ChooseForceToAttack(index, done ? 1 : 0);
    if (bIsValidFactionId(enemy)) {
        SetStrategyAndTarget(force, 3, enemy);
        return 1;
    }
    const int ambition = Lord(force).GetAmbition();
    if (grand == 0 && !done) {
        SetStrategyAndTarget(force, 4, grandTarget);
        return 1;
    }
    // Conquest of a province, and below of everything, asks for ambition 60; finishing the home
    // country does not. If nothing fits, 0 is returned with the strategy unchanged, and the caller
    // sets what follows.
    if (grand == 1 && !done && ambition >= 60) {
        SetStrategyAndTarget(force, 6, grandTarget);
        return 1;
    }
    if (grand == 2 && ambition >= 60) {
        SetStrategyAndTarget(force, 8, NO_TARGET);
        return 1;
    }
    return 0;
}

void UpdateStrategy(CForce& force) {
    const int index = Id(force);
    // The lord's own attack job comes before the march on the capital. It still passes through the
    // switch below, so a job whose country is already friendly moves on to strategy 5 at once.
    const bool followed = bFollowLordAttackJob(force) != 0;
    if (!followed && force.GetGrandPolicy() == 3 && bFollowCapitalMarchRoute(index)) return;
    // Read only now, because following the job may have replaced the target.
    const int target = force.GetStrategyTarget();
    switch (force.GetStrategy()) {
    case 0:
        if (bTerritoryDeveloped(force)) SetStrategyAndTarget(force, 1, NO_TARGET);
        break;
    case 1:
        // An armed force goes to war if it finds an aim; otherwise it drops back to 0 and
        // development.
        if (bArmedForWar(force) && !bChooseWarStrategy(force)) SetStrategyAndTarget(force, 0, NO_TARGET);
        break;
    case 2: {
        // An empty castle belongs to no other faction: the strategy falls back.
        const bool keep = bIsCastleId(target) && GetPlaceById(target).IsHeld() &&
                          GetPlaceById(target).GetOwnerFactionId() != index &&
                          nGetTravelCost(LordHome(force), target) != ROUTE_COST_UNREACHED;
        if (!keep) SetStrategyAndTarget(force, 1, NO_TARGET);
        break;
    }
    case 3: {
        // The enemy is kept only while it is active, unfriendly, reachable and owns a castle near
        // enough. If one of these fails, another war aim is sought before falling back to 1.
        const bool keep = bIsForceFactionId(target) && GetFactionById(target).IsActive() &&
                          force.IsUnfriendlyTowards(target) && bIsFactionReachable(index, target) &&
                          bHasCastleWithinReach(index, target);
        if (!keep && !bChooseWarStrategy(force)) SetStrategyAndTarget(force, 1, NO_TARGET);
        break;
    }
    case 4:
        // Only the number changes here and the target stays. Strategy 5 then waits until the force
        // is armed again.
        if (bAllCountryPlacesFriendly(index, target, 7)) force.SetStrategy(5);
        break;
    case 5:
    case 7:
        if (bArmedForWar(force) && !bChooseWarStrategy(force)) SetStrategyAndTarget(force, 1, NO_TARGET);
        break;
    case 6:
        if (bAllProvincePlacesFriendly(index, target, 7)) force.SetStrategy(7);
        break;
    default: break;
    }
}

// ---------------------------------------------------------------- course

namespace {

void SetCourse(CForce& force, int course) { force.SetPolicy(course); }

void GoToWar(CForce& force) {
    // War needs an army that can be raised at the lord's seat; otherwise the draw is among the
    // peaceful courses.
    if (bCanRaiseArmyAt(LordHome(force))) ChooseWarCourse(force);
    else ChooseRandomCourse(force);
}

}  // namespace

void ChooseCourse(CForce& force) {
    if (!force.HasHostility(GetProtagonistFactionId())) {
        const int r = Rand(100);
        switch (force.GetStrategy()) {
        case 0: SetCourse(force, COURSE_DOMESTIC); return;
        case 1:
        case 5:
        // Draws 0 to 49 mean armament, 50 to 89 domestic work and 90 to 99 stratagem.
        case 7: SetCourse(force, r < 50 ? COURSE_ARMAMENT : r >= 90 ? COURSE_STRATAGEM : COURSE_DOMESTIC); return;
        default: ChooseCourseByTemper(force); return;
        }
    }
    CPerson& lord = Lord(force);
    // Hostility towards the protagonist's faction sets the strategy aside here. Spirit and trait 0
    // give a chance of 50, and each point adds 25, so two points make it 100.
    if (Chance(static_cast<uint32_t>((lord.GetSpirit() + lord.GetTrait16() + 2) * 25))) GoToWar(force);
    else SetCourse(force, COURSE_ARMAMENT);
}

void ChooseCourseByTemper(CForce& force) {
    // Rising limits for one draw of 100: war, armament, stratagem, with domestic work taking the
    // rest. The first row means 45, 15, 15 and 25 in a hundred, the second 75, 10, 10 and 5.
    static const int kRows[4][3] = {{45, 60, 75}, {75, 85, 95}, {50, 65, 90}, {50, 70, 85}};
    CPerson& lord = Lord(force);
    const int temperament = lord.GetTemperament(), ambition = lord.GetAmbition();
    int k;
    // Temperament 2 or ambition below 60 takes the mildest row, temperament 0 the most warlike.
    // For others ambition decides: 90 and up uses row 1, 80 to 89 row 2, 60 to 79 row 3.
    if (temperament == 2 || ambition < 60) k = 0;
    else if (temperament == 0) k = 1;
    else k = ambition >= 90 ? 1 : ambition >= 80 ? 2 : 3;
    const int r = Rand(100);
    if (r < kRows[k][0]) GoToWar(force);
    else if (r < kRows[k][1]) SetCourse(force, COURSE_ARMAMENT);
    else if (r >= kRows[k][2]) SetCourse(force, COURSE_DOMESTIC);
    else SetCourse(force, COURSE_STRATAGEM);
}

// Never chooses war, so GoToWar and ChooseWarCourse can fall back on it without coming round to
// each other again.
void ChooseRandomCourse(CForce& force) {
    const int r = Rand(100);
    SetCourse(force, r < 60 ? COURSE_ARMAMENT : r < 90 ? COURSE_STRATAGEM : COURSE_DOMESTIC);
}

void ChooseWarCourse(CForce& force) {
    const int index = Id(force);
    // In month 0 with story flag 3 set, the protagonist's force does not start an attack.
    if (GetMonth() == 0 && GetProtagonistTable().IsStoryFlagSet(3) && bProtagonistIsMember(force)) {
        ChooseRandomCourse(force);
        return;
    }
    uint32_t candidates[CASTLE_COUNT];
    const int n = ListWarCandidateCastles(index, candidates);
    const int p = n > 0 ? ChooseTargetFromHead(index, candidates, n) : PLACE_NONE;
    if (bIsValidPlaceId(p)) {
        const bool protagonists = GetPlaceById(p).GetOwnerFactionId() == GetProtagonistFactionId();
        // A castle of the protagonist's faction is spared during fast forward and in half of the
        // other cases. No second target is tried then; the run turns to a peaceful course.
        if (!protagonists || (GetWorld().CWorldHeader::Record().fastForward != 1 && Chance(50))) {
            SetCourse(force, COURSE_WAR);
            force.SetPolicyTarget(p);
            return;
        }
    }
    ChooseRandomCourse(force);
}

// Returns how many castles were written to out, which must hold CASTLE_COUNT. The strategy decides
// how the target is read, and a target that does not fit it gives 0, as do the strategies without
// a war aim.
int ListWarCandidateCastles(int index, uint32_t* out) {
    CForce& force = GetForceByIndex(index);
    const int target = force.GetStrategyTarget();
    switch (force.GetStrategy()) {
    case 2: {
        if (!bIsCastleId(target)) return 0;
        const int owner = GetPlaceById(target).GetOwnerFactionId();
        if (owner == index || !force.IsUnfriendlyTowards(owner)) return 0;
        out[0] = static_cast<uint32_t>(target);
        return 1;
    }
    case 3:
        if (!bIsValidFactionId(target) || !force.IsUnfriendlyTowards(target)) return 0;
        return ListCastles(out, FACTION_NONE, COUNTRY_NONE, PROVINCE_ANY, target);
    // Under strategies 4, 6 and 8 only the force's own castles are left out of the list; picking
    // among the rest is up to ChooseTargetFromHead.
    case 4: return bIsValidCountryId(target) ? ListCastles(out, index, target, PROVINCE_ANY, FACTION_NONE) : 0;
    case 6: return bIsValidProvinceId(target) ? ListCastles(out, index, COUNTRY_NONE, target, FACTION_NONE) : 0;
    case 8: return ListCastles(out, index, COUNTRY_NONE, PROVINCE_ANY, FACTION_NONE);
    default: return 0;
    }
}
