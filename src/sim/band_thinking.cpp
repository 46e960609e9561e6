/*
 * Runs the turn of a mountain or water band, with both kinds sharing one path and small helpers
 * picking the queries that fit the kind. BandThink first lets the protagonist's standing bend the
 * band's plans, then sees to its people, updates its strategy, moves troops and stores, seeks a
 * commission and finally picks and carries out a course. Strategy, strategy target, policy and
 * policy target are kept in the faction and connect the steps: the strategy sets the odds of the
 * courses, and the chosen course is stored as the policy that BandThink then dispatches on. The
 * order therefore matters, as a course chosen before the strategy update would follow the old
 * plan.
 */
#include "sim/band_thinking.h"

#include "engine/base.h"
#include "sim/attack_target.h"
#include "sim/band_commissions.h"
#include "sim/covert.h"
#include "sim/diplomacy.h"
#include "sim/library.h"
#include "sim/moves.h"
#include "sim/organisation_think.h"
#include "sim/posts.h"
#include "sim/simulate.h"
#include "sim/spending.h"
#include "world/band_tables.h"
#include "world/calendar.h"
#include "world/careers.h"
#include "world/faction.h"
#include "world/fort_network.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/route_search.h"
#include "world/world_data.h"

#include <algorithm>

namespace {

// Stored as the strategy target by strategies that have none.
constexpr int NO_TARGET = 65535;
constexpr int REACH_FLAGS = 7;

// Stored as the band's policy. BandThink sends any value other than the first three to the
// domestic course.
enum Course : int { COURSE_WAR = 0, COURSE_ARMAMENT = 1, COURSE_STRATAGEM = 2, COURSE_DOMESTIC = 3 };

CFaction& F(int band) { return GetFactionById(band); }
bool bIsWater(int band) { return bIsWaterBandFactionId(band) != 0; }
bool bIsBand(int f) { return bIsMountainBandFactionId(f) || bIsWaterBandFactionId(f); }
bool bSameKind(int a, int b) {
    // Both must be bands, or two factions of other kinds would count as alike, neither being a
    // water band.
    return bIsBand(a) && bIsBand(b) && bIsWaterBandFactionId(a) == bIsWaterBandFactionId(b);
}
bool bIsOwnKindFort(int band, int place) {
    return bIsWater(band) ? bIsSeaFortId(place) != 0 : bIsMountainFortId(place) != 0;
}
CPerson& Head(int band) { return GetAnyPersonById(F(band).GetHeadId()); }
int Home(int band) { return F(band).GetHomePlaceId(); }
// An invalid place counts as having no funds, so spending checks fail on it.
int Funds(int place) { return bIsValidPlaceId(place) ? GetPlaceById(place).GetWarFunds() : 0; }

void SetStrategyAndTarget(int band, int strategy, int target) {
    F(band).SetStrategy(strategy);
    F(band).SetStrategyTarget(target);
}

// The forts of the band's kind that the faction owns (mask as the place
// queries take it).
int ListForts(int band, int owner, uint32_t mask, std::span<uint32_t> out) {
    return bIsWater(band) ? QuerySeaForts(out, mask, nullptr, owner, COUNTRY_NONE, PROVINCE_ANY)
                          : QueryMountainForts(out, mask, nullptr, owner, COUNTRY_NONE, PROVINCE_ANY);
}
// The forts of the band's kind that the person holds.
int ListHeldForts(int band, int holder, std::span<uint32_t> out) {
    return bIsWater(band) ? QuerySeaFortsOfLord(holder, out, 0, nullptr, COUNTRY_NONE, PROVINCE_ANY)
                          : QueryMountainFortsOfLord(holder, out, 0, nullptr, COUNTRY_NONE, PROVINCE_ANY);
}
// The bands of the same kind that the band reaches through its network.
int ListReach(int band, uint32_t* out) {
    return bIsWater(band) ? nListWaterBandReach(out, FactionIdToWaterBandIndex(band), REACH_FLAGS)
                          : nListMountainBandReach(out, FactionIdToMountainBandIndex(band), REACH_FLAGS);
}

bool bIsUpperClass(int cls) {
    switch (cls) {
    case 6:
    case 7:
    case 8:
    case 12:
    case 13:
    case 17:
    case 18:
    case 22:
    case 23: return true;
    default: return false;
    }
}

// The reached band of the lowest friendship level; a later equal one takes
// the place of the earlier when Rand(2) says so.
int LeastFriendlyReachedBand(int band) {
    uint32_t reach[FACTION_COUNT];
    const int n = ListReach(band, reach);
    int best = FACTION_NONE, bestLevel = 0;
    for (int i = 0; i < n; ++i) {
        const int x = static_cast<int>(reach[i]);
        if (x == band) continue;
        const int level = F(band).GetFriendshipLevel(x);
        if (best == FACTION_NONE || level < bestLevel) {
            // A strictly lower level always replaces the choice, while ties go to the later band
            // half the time. The band itself is skipped, as it may be among those reached.
            best = x;
            bestLevel = level;
        } else if (level == bestLevel && Rand(2) != 0) {
            best = x;
        }
    }
    return best;
}

void GoToWar(int band) {
    // Both branches end in a stored policy: ChooseBandWarCourse too falls back to the random
    // course when it finds no fort to attack.
    if (bCanRaiseArmyAt(Home(band))) ChooseBandWarCourse(band);
    else ChooseBandRandomCourse(band);
}

}  // namespace

// =============================================================== thinking

void ThinkMountainBand(CMountainBand& band) { BandThink(band); }
void ThinkWaterBand(CWaterBand& band) { BandThink(band); }

void BandThink(CFaction& self) {
    if (!bIsWorldThinking()) return;
    const int b = self.GetId();
    // The bodies below pick everything by water or not water, so a faction that is no band would
    // be treated as a mountain band.
    if (!bIsBand(b)) return;
    const int p = GetProtagonistFactionId();
    const int me = GetProtagonistId();
    const bool member = p == b;
    const bool full = self.GetCalcType() == 0 || member;
    // False when the protagonist belongs to this band and lives at its home. People, commissions
    // and the course are then left alone, while strategy, troops and stores are still handled.
    const bool works = !(member && bIsPersonId(me) && GetPerson(me).GetHomePlaceId() == Home(b));

    // What the protagonist's standing does to the band's plans.
    if (member) {
        self.SetGrandPolicy(2);
    } else {
        bool turned = false;
        const int cls = bIsPersonId(me) ? GetPerson(me).GetClass() : 0;
        // An upper-class protagonist in the force that is the band's master gives the band grand
        // policy 1. This does not set turned, so a band of nonzero calc type stops at the return
        // below with the new policy stored.
        if (bIsForceFactionId(p) && bIsUpperClass(cls) && self.GetMasterForce() == p) {
            self.SetGrandPolicy(1);
        } else if (bSameKind(p, b) && self.GetFriendshipLevel(p) < 3) {
            // A same-kind band on poor terms with the protagonist's band makes it its target, and
            // goes on to the full turn even if its calc type would have ended it.
            self.SetGrandPolicy(2);
            SetStrategyAndTarget(b, 2, p);
            turned = true;
        }
        if (!turned && !full) return;
    }

    if (works) {
        PromoteBandMembers(b);
        AppointPlaceLord(b);
        DisperseRetainers(b);
    }
    UpdateBandStrategy(b);

    // Surplus is drawn from the held forts before the frontier is topped up from home, so the home
    // place can pass on what has just come in.
    GatherTroopsAtHome(b);
    ReinforceFrontier(b);
    MoveSurplusFromBandForts(b);
    TopUpFrontierForts(b);

    if (!works) return;
    // Sought before the course is chosen; the protagonist's own band is not offered any.
    if (p != b) SeekPatronCommission(b);
    ChooseBandCourse(b);
    // Reads back the policy that ChooseBandCourse has just stored.
    switch (self.GetPolicy()) {
    case COURSE_WAR: AttackCourseTarget(b); break;
    case COURSE_ARMAMENT: RunBandArmamentCourse(b); break;
    case COURSE_STRATAGEM: RunBandStratagemCourse(b); break;
    default: RunBandDomesticCourse(b); break;
    }
}

// =============================================================== strategy

void UpdateBandStrategy(int b) {
    CFaction& band = F(b);
    CPerson& head = Head(b);
    const int status = head.GetJobStatus();
    // A job in hand overrides the strategy: 3 when the client is a force, otherwise 1. The switch
    // below already works on the new value, while the stored target is still the old one.
    if (status == 1 || status == 2) band.SetStrategy(bIsForceFactionId(head.GetJobClientFaction()) ? 3 : 1);

    const int target = band.GetStrategyTarget();
    switch (band.GetStrategy()) {
    case 0:
        // Strategy 0 builds up the forts and gives way to 1 once they are strong.
        if (bBandFortsStrong(b)) SetStrategyAndTarget(b, 1, NO_TARGET);
        break;
    case 1:
        // On success bChooseBandAttackTarget has already stored strategy 2 and the target, so
        // nothing is left to do.
        if (bChooseBandAttackTarget(b)) break;
        // Armed but without a victim, the band turns to its supported force under strategy 3, or
        // starts over at 0 if it has none.
        if (bBandArmedForWar(b)) {
            const int s = band.GetSupportedForce();
            if (bIsValidFactionId(s)) SetStrategyAndTarget(b, 3, s);
            else SetStrategyAndTarget(b, 0, NO_TARGET);
        }
        break;
    case 2:
        // A target that is no band of this kind, or a band that still has
        // a head, stays.
        if (!bSameKind(target, b) || F(target).IsActive()) break;
        if (!bChooseBandAttackTarget(b)) SetStrategyAndTarget(b, 1, NO_TARGET);
        break;
    case 3: {
        const int s = band.GetSupportedForce();
        // The target follows the supported force. When the two differ they are brought into line
        // first, and the chance of leaving the strategy is drawn on a later turn.
        if (target != s) {
            if (bIsValidFactionId(s) && F(s).IsActive()) band.SetStrategyTarget(s);
            else SetStrategyAndTarget(b, 0, NO_TARGET);
        } else if (Chance(static_cast<uint32_t>(std::max(4 - head.GetDuty(), 0) * 10))) {
            SetStrategyAndTarget(b, 1, NO_TARGET);
        }
        break;
    }
    default: break;
    }
}

// Looks at all forts of its kind the band owns, but counts training just for those the head holds
// himself.
int bBandFortsStrong(int b) {
    uint32_t forts[PLACE_COUNT];
    const int n = ListForts(b, b, 0, forts);
    if (n == 0) return 0;
    const int head = F(b).GetHeadId();
    int held = 0, training = 0, strength = 0;
    for (int i = 0; i < n; ++i) {
        CPlace& fort = GetPlaceById(static_cast<int>(forts[i]));
        if (fort.GetHolderId() == head) {
            ++held;
            training += fort.GetTraining();
        }
        // A fort of scale 0 counts as scale 1, and one whose defence is
        // below 10 adds nothing, so that no fort divides by zero or pulls
        // the average below zero.
        const int scale = std::max(fort.GetScale(), 1);
        strength += std::max(fort.GetDefence() - 10, 0) / scale;
    }
    if (held > 0 && training != 0 && training / held < 80) return 0;
    // Both divisions round down. A single fort of scale 10 needs defence 70, as 60 / 10 is 6,
    // while 69 gives 5 and fails.
    return strength / n > 5 ? 1 : 0;
}

int bBandArmedForWar(int b) {
    const int home = Home(b);
    if (!bIsValidPlaceId(home) || GetPlaceById(home).GetSoldiers() < 15000) return 0;
    uint32_t forts[PLACE_COUNT];
    const int n = ListHeldForts(b, F(b).GetHeadId(), forts);
    if (n == 0) return 0;
    int soldiers = 0, scale = 0;
    for (int i = 0; i < n; ++i) {
        CPlace& fort = GetPlaceById(static_cast<int>(forts[i]));
        soldiers += fort.GetSoldiers();
        scale += fort.GetScale();
    }
    if (soldiers / n < 5000) return 0;
    // The more forts the head holds, the larger they must be on average. Five forts need an
    // average scale of 22: a total of 110 passes, and 109 rounds down to 21 and fails.
    const int needed = n < 4 ? 19 : n <= 6 ? 22 : 25;
    return scale / n >= needed ? 1 : 0;
}

// Stores strategy 2 with its target and returns 1, or returns 0 and changes nothing. Grand
// policies other than 1 and 2 find no target.
int bChooseBandAttackTarget(int b) {
    CFaction& band = F(b);
    const int grand = band.GetGrandPolicy();
    int target = FACTION_NONE;
    if (!bIsWater(b) && grand == 1) {
        const int home = Home(b);
        // A mountain band under grand policy 1 takes the owner of the first neighbouring fort that
        // is not its own, in slot order. That owner may be any valid faction, not necessarily a
        // band.
        for (int i = 0; i < 4 && target == FACTION_NONE; ++i) {
            const int fort = GetMountainFortNeighbour(home, i);
            if (!bIsMountainFortId(fort)) continue;
            const int owner = GetPlaceById(fort).GetOwnerFactionId();
            if (bIsValidFactionId(owner) && owner != b) target = owner;
        }
    } else if (grand == 2 || (bIsWater(b) && grand == 1)) {
        target = LeastFriendlyReachedBand(b);
    }
    if (!bIsValidFactionId(target)) return 0;
    SetStrategyAndTarget(b, 2, target);
    return 1;
}

// ================================================================= course

void ChooseBandCourse(int b) {
    CFaction& band = F(b);
    // A band without a lord gets the stratagem course, because that is where
    // RunBandStratagemCourse seeks one.
    if (!bIsValidFactionId(band.GetSupportedForce())) {
        band.SetPolicy(COURSE_STRATAGEM);
        return;
    }
    // Per strategy: below war the band goes to war, below armament it
    // arms, below domestic it looks after its forts, else the stratagem.
    struct Row {
        int war, armament, domestic;
    };
    // The bounds are cumulative, so each share is the distance to the one before. Strategy 2 gives
    // 45 in 100 to war, 15 to armament, 25 to domestic and the last 15 to the stratagem. The zeros
    // in the other rows keep war to strategy 2.
    static const Row kRows[4] = {{0, 80, 90}, {0, 50, 90}, {45, 60, 85}, {0, 15, 30}};
    const int r = Rand(100);
    const Row& row = kRows[std::clamp(band.GetStrategy(), 0, 3)];
    if (r < row.war) GoToWar(b);
    else if (r < row.armament) band.SetPolicy(COURSE_ARMAMENT);
    else if (r < row.domestic) band.SetPolicy(COURSE_DOMESTIC);
    else band.SetPolicy(COURSE_STRATAGEM);
}

void ChooseBandRandomCourse(int b) {
    const int r = Rand(100);
    // In 100 draws 60 fall to armament, 30 to the stratagem and 10 to domestic.
    F(b).SetPolicy(r < 60 ? COURSE_ARMAMENT : r < 90 ? COURSE_STRATAGEM : COURSE_DOMESTIC);
}

void ChooseBandWarCourse(int b) {
    // While this story flag is set, the protagonist's own band does not march in month 0.
    if (GetMonth() == 0 && GetProtagonistTable().IsStoryFlagSet(3) && GetProtagonistFactionId() == b) {
        ChooseBandRandomCourse(b);
        return;
    }
    const int p = ListBandWarTargetFort(b);
    // A fort of the protagonist's faction is not attacked during fast forward.
    if (bIsValidPlaceId(p) && !(GetPlaceById(p).GetOwnerFactionId() == GetProtagonistFactionId() && bIsFastForward())) {
        F(b).SetPolicy(COURSE_WAR);
        F(b).SetPolicyTarget(p);
        return;
    }
    ChooseBandRandomCourse(b);
}

int ListBandWarTargetFort(int b) {
    CFaction& band = F(b);
    // Answers with one fort, not a list. It needs strategy 2 and an unfriendly target; the choice
    // by route, pact and strength is left to ChooseTargetFromHead, starting from the band's home.
    if (band.GetStrategy() != 2) return PLACE_NONE;
    const int t = band.GetStrategyTarget();
    if (!bIsValidFactionId(t) || !band.IsUnfriendlyTowards(t)) return PLACE_NONE;
    uint32_t forts[PLACE_COUNT];
    const int n = ListForts(b, t, 0x8000000, forts);
    if (n == 0) return PLACE_NONE;
    return ChooseTargetFromHead(b, forts, n);
}

void RunBandArmamentCourse(int b) {
    const int home = Home(b);
    if (!bIsValidPlaceId(home)) return;
    uint32_t forts[PLACE_COUNT], members[STATUS_PERSON_COUNT];
    const int c = ListHeldForts(b, F(b).GetHeadId(), forts);
    const int m = nListArmyOfficers(b, home, members);
    // Officers and forts are paired by their place in the two lists, so the shorter list sets the
    // number of investments.
    for (int i = 0; i < std::min(c, m); ++i) {
        // The funds are read again before each investment, and the round ends once home has less
        // than 10000.
        if (Funds(home) < 10000) return;
        InvestInFort(static_cast<int>(members[i]), home, static_cast<int>(forts[i]));
    }
}

void RunBandDomesticCourse(int b) {
    const int home = Home(b);
    if (bIsValidPlaceId(home)) ManageFortStores(home, F(b).GetHeadId());
}

namespace {

// A fort of t's forts of the band's kind, the band's neighbours (mountain)
// or those it can reach by route (water) preferred; 275 when t has none.
int PickTargetFort(int b, int t) {
    uint32_t forts[PLACE_COUNT];
    const int n = ListForts(b, t, 0, forts);
    if (n == 0) return PLACE_NONE;
    const int home = Home(b);
    // Indexed by place id rather than by list position. A water band without a valid home marks
    // nothing and ends at the plain draw below.
    bool near[PLACE_COUNT] = {};
    if (bIsWater(b)) {
        if (bIsValidPlaceId(home)) {
            CRouteSearch search(b, 7, 0, 0);
            search.ResetNodes();
            search.SetStart(home, 0);
            for (int i = 0; i < n; ++i)
                near[forts[i]] = search.nGetCostTo(static_cast<int>(forts[i])) != ROUTE_COST_UNREACHED;
        }
    } else {
        for (int i = 0; i < n; ++i) near[forts[i]] = AreMountainFortsNeighbours(static_cast<int>(forts[i]), home) != 0;
    }
    int preferred = PLACE_NONE;
    for (int i = 0; i < n; ++i) {
        if (!near[forts[i]]) continue;
        if (preferred == PLACE_NONE || Rand(2) != 0) preferred = static_cast<int>(forts[i]);
    }
    if (preferred != PLACE_NONE) return preferred;
    // With no fort near, each of the target's forts is equally likely.
    return static_cast<int>(forts[Rand(static_cast<uint16_t>(n))]);
}

// The stratagem against the band's target band: allies are courted or
// dropped, others see a fort struck. 0 when the target has no fort.
bool bStrikeTargetBand(int b, int t, int s) {
    CFaction& band = F(b);
    // An ally is not struck outright. One serving the same lord is left in peace, a cool one is
    // dropped, and a warmer one loses 2 friendship each time, which works towards a later break.
    if (band.GetRelationStatus(t) == RELATION_ALLIED) {
        if (bIsValidFactionId(s) && F(t).GetSupportedForce() == s) {
            RecruitFreeOfficer(b);
        } else if (band.GetFriendshipLevel(t) < 3) {
            BreakRelation(b, t);
        } else {
            band.ReduceFriendship(t, 2);
            RecruitFreeOfficer(b);
        }
        return true;
    }
    const int fort = PickTargetFort(b, t);
    // False lets RunBandStratagemCourse go on to its other options.
    if (fort == PLACE_NONE) return false;
    if (Rand(2) == 0) BurnBandTarget(b, fort);
    else SabotageBandTarget(b, fort);
    return true;
}

// The reached band of the same kind that serves the same lord, is not the
// protagonist's and stands highest in the band's friendship.
int FriendliestFellowBand(int b, int s) {
    uint32_t reach[FACTION_COUNT];
    const int n = ListReach(b, reach);
    const int p = GetProtagonistFactionId();
    int best = FACTION_NONE, bestFriendship = -1;
    for (int i = 0; i < n; ++i) {
        const int x = static_cast<int>(reach[i]);
        if (x == b || x == p || !bSameKind(x, b) || F(x).GetSupportedForce() != s) continue;
        const int friendship = F(b).GetFriendship(x);
        // Starting from -1 lets a band of friendship 0 be chosen, and on a tie the earlier one
        // stays.
        if (friendship > bestFriendship) {
            best = x;
            bestFriendship = friendship;
        }
    }
    return best;
}

}  // namespace

// The cases are tried in order of urgency and the first that applies ends the course: striking the
// target band, harming the target force's castle, finding a lord, allying with a fellow band,
// leaving the lord. Recruiting an officer is what remains.
void RunBandStratagemCourse(int b) {
    CFaction& band = F(b);
    CPerson& head = Head(b);
    const int s = band.GetSupportedForce();
    const int grand = band.GetGrandPolicy(), strategy = band.GetStrategy();
    const int target = band.GetStrategyTarget();

    if ((grand == 1 || grand == 2) && strategy == 2 && bIsValidFactionId(target) && bStrikeTargetBand(b, target, s))
        return;

    if (!bIsWater(b) && strategy == 3) {
        const int c = bIsForceFactionId(target) ? ChooseCovertTargetCastle(target) : PLACE_NONE;
        if (!bIsCastleId(c)) RecruitFreeOfficer(b);
        else if (Rand(3) != 0) SabotageBandTarget(b, c);
        else if (Rand(2) != 0) BurnBandTarget(b, c);
        else SpreadRumours(b, c);
        return;
    }

    if (!bIsValidFactionId(s)) {
        SeekLordToServe(b);
        return;
    }
    if (strategy == 0 || strategy == 1) {
        const int fellow = FriendliestFellowBand(b, s);
        if (bIsValidFactionId(fellow)) {
            SeekBandAlliance(b, fellow);
            return;
        }
    }
    // Leaving the lord needs the coldest friendship level as well as the right head. With ambition
    // 90 the draws 0 to 20 pass, 21 of 40; below 70 none does, and from 109 on all do.
    if (band.GetFriendshipLevel(s) == 0 && Rand(40) + 70 <= head.GetAmbition() && head.GetDuty() < 2 &&
        head.GetSpirit() == 2) {
        EndRelationAndJobs(b, s);
        return;
    }
    RecruitFreeOfficer(b);
}

void SabotageBandTarget(int b, int place) {
    // A fort of the other kind is passed over without effect: a mountain band does not act against
    // sea forts, nor a water band against mountain forts.
    if (bIsCastleId(place) || bIsOwnKindFort(b, place)) SabotageDefence(b, place);
}

void BurnBandTarget(int b, int place) {
    if (bIsCastleId(place) || bIsOwnKindFort(b, place)) SetFireToStores(b, place);
}

// ========================================================= people, stores

void PromoteBandMembers(int b) {
    uint32_t members[STATUS_PERSON_COUNT];
    const int n = nListFactionMembers(b, members);
    // The end is exclusive: classes 19 and 20 are considered in a water band, 14 and 15 in a
    // mountain band, and members of any other class are left as they are.
    const int first = bIsWater(b) ? 19 : 14, end = bIsWater(b) ? 21 : 16;
    for (int i = 0; i < n; ++i) {
        const int person = static_cast<int>(members[i]);
        const int cls = GetAnyPersonById(person).GetClass();
        if (cls >= first && cls < end && bIsPromotionDue(person)) PromotePerson(person);
    }
}

void MoveSurplusFromBandForts(int b) {
    const int home = Home(b);
    if (!bIsValidPlaceId(home)) return;
    const int p = GetProtagonistFactionId();
    uint32_t forts[PLACE_COUNT];
    const int n = ListHeldForts(b, F(b).GetHeadId(), forts);
    for (int i = 0; i < n; ++i) {
        const int fort = static_cast<int>(forts[i]);
        // Home is where the surplus goes, so it cannot be a source too. Forts of the protagonist's
        // faction keep their stores, which covers all the forts of the protagonist's own band.
        if (fort == home || GetPlaceById(fort).GetOwnerFactionId() == p) continue;
        // Frontier forts are handled with flag 0 and the others with 1, for rice and gold alike.
        const int flag = bIsFrontierPlace(fort) ? 0 : 1;
        nMoveSurplusRice(home, fort, flag);
        nMoveSurplusGold(home, fort, flag);
    }
}

void TopUpFrontierForts(int b) {
    const int home = Home(b);
    if (!bIsValidPlaceId(home)) return;
    const int head = F(b).GetHeadId();
    // Relies on the order of place ids: mountain forts run up to the first sea fort, and sea forts
    // up to the end of the places. A change to that layout must be carried over here.
    const int first = bIsWater(b) ? FIRST_SEA_FORT : FIRST_MOUNTAIN_FORT;
    const int end = bIsWater(b) ? PLACE_COUNT : FIRST_SEA_FORT;
    for (int fort = first; fort < end; ++fort) {
        // The range holds every fort of the kind, whoever owns it, so this test picks out the
        // outposts of the band's head.
        if (!bIsFrontierOutpostOf(fort, head)) continue;
        bTopUpRice(home, fort);
        bTopUpGold(home, fort);
    }
}
