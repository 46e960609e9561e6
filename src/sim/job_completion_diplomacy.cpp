// The completion of the jobs that change relations between factions or
// bring persons into one: the eight kinds of diplomacy, recruitment, and a
// merchant house's gift to a lord and its withdrawal as his purveyor. The
// envoy's own skill decides here; the result says success (1), failure (0)
// or a job that has become impossible (65535).
#include "sim/job_rules.h"
#include "sim/job_system.h"

#include "engine/base.h"
#include "shell/ending_checks.h"
#include "sim/diplomacy.h"
#include "sim/library.h"
#include "sim/posts.h"
#include "ui/message_text.h"
#include "world/careers.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/ids.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/post_table.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_data.h"
#include "world/world_notices.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// Bundles what the diplomacy kinds share. The faction references are taken when it is built, so
// both ids must have been checked before that.
struct Mission {
    CPerson& p;
    int a;  // the acting faction
    int t;  // the target faction
    CFaction& fa;
    CFaction& ft;
    int head;      // the target's head
    long long f0;  // the job type's default funds
};

long long Ability(CPerson& p, int i) { return p.nGetAbility(i); }
long long Skill(CPerson& p, int k) { return p.GetSkillLevel(k); }


// A missing head counts as a gap of 0, which leaves only the fixed 50 in the tests that use it.
long long TemperGap(CPerson& p, int head) {
    if (!bIsAnyPersonId(head)) return 0;
    return std::abs(p.GetTemperValue() - GetAnyPersonById(head).GetTemperValue());
}

long long Temperament(int head) { return bIsAnyPersonId(head) ? GetAnyPersonById(head).GetTemperament() : 0; }

void SealPeace(Mission& m) {
    m.fa.SetHostilityBoth(m.t, 0);
    // A longer alliance term already in force is kept; a shorter one is raised to 10.
    m.fa.SetAllianceTermBoth(m.t, std::max(m.fa.GetAllianceTerm(m.t), 10));
}

bool bIsOpen(Mission& m) { return m.ft.IsActive() && m.t != m.a; }

// The envoy must beat the head's resistance. Abilities 80 (index 4) and 70 (index 3), skill 2 and
// funds of 3000 make 40 + 2 + 70 + 20 = 132; temperament 1 and a gap of 10 make 2 * 60 = 120, so
// he succeeds. An equal score fails, and a failure leaves the job result untouched.
void Ally(Mission& m) {
    CPerson& p = m.p;
    const long long lhs = Ability(p, 4) / 2 + (24 * Skill(p, 13)) / 20 + Ability(p, 3) + m.f0 / 150;
    if (lhs <= (3 - Temperament(m.head)) * (TemperGap(p, m.head) + 50)) return;
    m.fa.ChangeRelation(m.t, RELATION_ALLIED);
    m.fa.AddFriendship(m.t, 6);
    SealPeace(m);
    p.SetJobResult(1);
    // Must follow the change of relation, because whether an attack job counts as done rests on
    // who is friendly now.
    EndFulfilledAttackJobs(p.GetId());
}

void Submit(Mission& m) {
    CPerson& p = m.p;
    const long long f = m.ft.GetFriendship(m.a);
    // Friendship 4 and skill 2 give (4 + 4 + 8) * 5 = 80 percent; even with both at zero the
    // chance is 40.
    if (!Chance(static_cast<uint32_t>((f + 2 * Skill(p, 13) + 8) * 5))) return;
    m.fa.ChangeRelation(m.t, RELATION_SERVES);
    m.fa.SetHostilityBoth(m.t, 0);
    p.SetJobResult(1);
    EndFulfilledAttackJobs(p.GetId());
}

// Needs no test of skill, so it succeeds whenever it is possible. The friendship level of 0 it
// sets is also what a later reconciliation requires.
void DeclareWar(Mission& m) {
    m.fa.SetFriendshipLevel(m.t, 0);
    m.ft.AddHostilityMonths(m.a, 12);
    m.p.SetJobResult(1);
}

void BreakOff(Mission& m) {
    // The relation has to be read before it is reset below, since it decides whose head may have a
    // running job cancelled.
    const int head = m.fa.GetRelationStatus(m.t) == RELATION_SERVES ? m.fa.GetHeadId() : m.ft.GetHeadId();
    if (bIsPersonId(head)) {
        CPerson& h = GetPerson(head);
        if ((h.GetJobStatus() == 1 || h.GetJobStatus() == 2) && h.GetJobClientFaction() == m.t) h.ClearJob();
    }
    m.fa.ChangeRelation(m.t, RELATION_NONE);
    m.fa.ReduceFriendship(m.t, 6);
    m.ft.AddHostilityMonths(m.a, 6);
    m.fa.SetAllianceTermBoth(m.t, 0);
    m.p.SetJobResult(1);
}

// Weighs the same resistance as an alliance, but skill counts 20 points a level and funds count
// for more. The relation status stays as it is, so no attack jobs need ending.
void Reconcile(Mission& m) {
    CPerson& p = m.p;
    const long long lhs = Ability(p, 4) / 2 + Ability(p, 3) + m.f0 / 100 + 20 * Skill(p, 13);
    if (lhs <= (3 - Temperament(m.head)) * (TemperGap(p, m.head) + 50)) return;
    m.fa.SetFriendship(m.t, 9);
    SealPeace(m);
    p.SetJobResult(1);
}

void Goodwill(Mission& m) {
    CPerson& p = m.p;
    const long long f = m.ft.GetFriendship(m.a);
    const long long gain = std::max<long long>(1, (Ability(p, 3) + 20 * Skill(p, 13)) / 50);
    const long long lhs = (Skill(p, 12) / 2 + 2 * Skill(p, 13) + 1) * (Ability(p, 4) / 2 + Ability(p, 3)) + m.f0;
    // The warmer the target already is, the lower the bar: at friendship 11 it is 9 * 150 = 1350,
    // at 10 it is 1500. Unlike the alliance test, an equal score is enough.
    if (lhs < (20 - f) * 150) return;
    m.fa.AddFriendship(m.t, static_cast<int>(gain));
    p.SetJobResult(1);
}

bool bIsBestFriendOf(int a, int b) {
    if (!bIsValidFactionId(a) || !bIsValidFactionId(b)) return false;
    const int mine = GetFactionById(a).GetFriendship(b);
    for (int f = 0; f < FORCE_COUNT; ++f) {
        if (f == a || f == b) continue;
        CFaction& other = GetFactionById(f);
        // A tie does not count against the faction, and only active forces are compared, not bands
        // or houses.
        if (other.IsActive() && other.GetFriendship(b) > mine) return false;
    }
    return true;
}

// Only the faction itself is skipped, so the force about to be dominated counts as one of the two
// while it does not yet serve.
bool bHasTwoFreeForces(int a) {
    int free = 0;
    for (int f = 0; f < FORCE_COUNT; ++f) {
        if (f == a) continue;
        CFaction& other = GetFactionById(f);
        if (other.IsActive() && other.GetRelationStatus(a) != RELATION_SERVES) ++free;
    }
    return free >= 2;
}

// Forces and bands face different tests, all of which must hold. Merchant houses are left alone at
// once, without the penalty that a failed attempt brings.
void Dominate(Mission& m) {
    CPerson& p = m.p;
    const int kind = GetFactionKind(m.t);
    if (kind == FACTION_KIND_MERCHANT_HOUSE || kind == FACTION_KIND_NONE) return;
    const long long sp = bIsAnyPersonId(m.head) ? GetAnyPersonById(m.head).GetSpirit() : 0;
    const long long w = nGetPersuasionPower(p.GetId());
    const long long x = m.fa.nGetDominance();
    bool won = true;
    if (kind == FACTION_KIND_FORCE) {
        // Raised to at least 1 because it is used as a divisor, as is the soldier count below.
        const long long xt = std::max(m.ft.nGetDominance(), 1);
        const long long ta = nSumFactionSoldiers(m.a);
        const long long tt = std::max<long long>(nSumFactionSoldiers(m.t), 1);
        const long long fame = bIsAnyPersonId(m.head) ? GetAnyPersonById(m.head).GetFame() : 0;
        // NOLINTNEXTLINE(bugprone-branch-clone) the tests keep their order: each may draw a random number
        if (x / xt <= sp + 3 || ta / tt <= sp + 3) won = false;
        else if (w <= xt && 2 * w - xt + x + Rand(1000) <= (5 * fame + 1800) * 4) won = false;
        else if (!bHasTwoFreeForces(m.a)) won = false;
    } else {
        const long long c = 100 - GetCompatibility(p.GetId(), bIsAnyPersonId(m.head) ? m.head : 0);
        const long long strength = nGetBandStrength(m.t);
        // NOLINTNEXTLINE(bugprone-branch-clone) the tests keep their order: each may draw a random number
        if (!bIsBestFriendOf(m.a, m.t)) won = false;
        else if (c + w <= Rand(100) + 20 * strength) won = false;
        // A band without a fort has no strength to weigh the lord's might by.
        else if (strength == 0 || Rand(20) + x / strength <= (sp + 2) * 100) won = false;
    }
    if (!won) {
        m.ft.ReduceFriendship(m.a, 5);
        m.ft.AddHostilityMonths(m.a, 6);
        return;
    }
    if (kind == FACTION_KIND_FORCE) {
        for (int f = 0; f < FORCE_COUNT; ++f) {
            if (f == m.a || f == m.t) continue;
            CFaction& other = GetFactionById(f);
            if (other.IsActive() && other.GetRelationStatus(m.t) == RELATION_ALLIED) other.AddHostilityMonths(m.t, 3);
        }
    }
    p.nAddFame(7);
    m.fa.ChangeRelation(m.t, RELATION_MASTER_OF);
    m.ft.ReduceFriendship(m.a, 3);
    m.fa.SetHostilityBoth(m.t, 0);
    p.SetJobResult(1);
    EndFulfilledAttackJobs(p.GetId());
}

void Diplomacy(CPerson& p, int type) {
    const int cf = p.GetJobClientFaction();
    // The envoy acts for the client's faction and falls back on his own when there is none.
    const int a = bIsValidFactionId(cf) ? cf : p.GetFactionId();
    const int t = p.GetJobTarget();
    if (!bIsValidFactionId(a) || !bIsValidFactionId(t)) {
        FailJob(p);
        return;
    }
    Mission m{
        p, a, t, GetFactionById(a), GetFactionById(t), GetFactionById(t).GetHeadId(), GetJobTypeRecord(type).funds};
    const int status = m.fa.GetRelationStatus(t);
    bool possible = bIsOpen(m);
    // Breaking off needs an existing relation, reconciliation a friendship level of 0, and
    // goodwill a higher level with room left to grow. The remaining kinds need two factions
    // without a relation. An unmet condition fails the job before any skill is tested.
    switch (type) {
    case 20:
    case 54:
    case 86: possible = possible && status != RELATION_NONE; break;
    case 24:
    case 57:
    case 89: possible = possible && m.fa.GetFriendshipLevel(t) == 0; break;
    case 25:
    case 58:
    case 90: possible = possible && m.fa.GetFriendshipLevel(t) != 0 && m.fa.GetFriendship(t) < FRIENDSHIP_MAX; break;
    default: possible = possible && status == RELATION_NONE; break;
    }
    if (!possible) {
        FailJob(p);
        return;
    }
    switch (type) {
    case 19:
    case 53:
    case 85: Ally(m); break;
    case 22:
    case 55:
    case 87: Submit(m); break;
    case 23:
    case 56:
    case 88: DeclareWar(m); break;
    case 21: Dominate(m); break;
    case 20:
    case 54:
    case 86: BreakOff(m); break;
    case 24:
    case 57:
    case 89: Reconcile(m); break;
    case 25:
    case 58:
    case 90: Goodwill(m); break;
    default: break;
    }
}

void CourtDiplomacy(CPerson& p) {
    const int fi = p.GetForceIndex();
    if (!bIsForceIdInRange(fi)) return;
    CForce& force = GetForceByIndex(fi);
    const long long f = p.GetJobFundsLeft();
    // Funds of 6000 with skill 11 at 1 and skill 12 at 2 give (draw + 10 * 6000) / 3000, so 20
    // plus what the draw adds. Both this gain and the force's total stop at 255.
    const long long g =
        std::min<long long>((Rand(static_cast<uint16_t>(f)) + (Skill(p, 11) + 1 + 4 * Skill(p, 12)) * f) / 3000, 255);
    force.SetCourtContribution(static_cast<int>(std::min<long long>(force.GetCourtContribution() + g, 255)));
    const int lord = force.GetHeadId();
    const int post = PickNextPostFor(lord);
    if (bIsValidPostId(post)) {
        force.GrantPost(post);
        const int me = GetProtagonistId();
        g_MessageText.SetNumberArg(static_cast<uint32_t>(post), 0);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(me), 1);
        if (lord == me) {
            g_MessageText.SetPersonArg(static_cast<uint32_t>(p.GetId()), 2);
            WorldNotice(10202);
        } else if (fi == GetProtagonistLordForce()) {
            g_MessageText.SetPersonArg(static_cast<uint32_t>(lord), 2);
            WorldNotice(10163);
        }
        const int k = GetPostById(post).GetCourtRank();
        // A granted post is paid for out of the contribution by its rank: rank 3 costs 16, and the
        // balance stops at 0.
        force.SetCourtContribution(std::max(force.GetCourtContribution() - (k + 1) * (k + 1), 0));
        p.SetJobSecondTarget(post);
        CheckCourtEnding(fi);
    }
    p.SetJobResult(static_cast<int>(std::min<long long>(g, JOB_RESULT_CAP)));
}

// Once the target is willing, the recruiter's own standing decides whom he will serve, and his
// class decides how he is hired. An unwilling target gives a plain failure, a vanished one an
// impossible job.
void Recruit(CPerson& p) {
    const int t = p.GetJobTarget();
    if (!bIsPersonId(t)) return;
    CPerson& target = GetPerson(t);
    if (!target.bExists()) {
        FailJob(p);
        return;
    }
    if (!bWouldDefect(p.GetId(), t)) {
        p.SetJobResult(0);
        return;
    }
    int recruiter = p.GetJobClient();
    int standing = 1;
    // Person 0 only gives the reference something to bind to. Without a valid recruiter the switch
    // below takes case 4, which refuses before anything read from him is used.
    CPerson& r = GetAnyPersonById(bIsAnyPersonId(recruiter) ? recruiter : 0);
    const int rf = r.GetFactionId();
    const int rHead = bIsValidFactionId(rf) ? GetFactionById(rf).GetHeadId() : PERSON_NONE;
    switch (bIsAnyPersonId(recruiter) ? r.GetVassalStatus() : 4) {
    case 1:
        if (r.IsClassInUpperSet()) {
            recruiter = rHead;
        } else {
            standing = 2;
            // Someone who has subordinates of this kind himself cannot be taken on at the lower
            // standing.
            if (QuerySubordinates(t, nullptr, 0, nullptr, PLACE_NONE, 1 << 1) > 0) {
                p.SetJobResult(0);
                return;
            }
        }
        break;
    case 2:
    case 3: recruiter = rHead; break;
    case 4: p.SetJobResult(0); return;
    default: break;
    }
    if (target.HasNoClass()) HireWithOfferedClass(t, standing, recruiter);
    else if (target.IsClassInLowerFive()) HireWithDefaultClass(t, standing, recruiter, 1);
    else HireAsVassal(t, recruiter, 1, 0);
    p.SetJobResult(1);
}

// The job result itself is the amount by which the house's standing with the lord's force shifts,
// so a result of 0 changes nothing.
void PresentGift(CPerson& p) {
    const int r = p.GetJobResult();
    const int lord = p.GetJobTarget();
    const int house = p.GetMerchantHouseIndex();
    if (r == 0 || !bIsAnyPersonId(lord) || !bIsValidMerchantHouseIndex(house)) return;
    const int fi = GetAnyPersonById(lord).GetForceIndex();
    if (bIsForceIdInRange(fi)) GetForceByIndex(fi).ShiftHouseStanding(house, r);
}

void LeaveLord(CPerson& p) {
    // Set before the checks, so the withdrawal counts as done even when there is no bond left to
    // undo.
    p.SetJobResult(1);
    const int t = p.GetJobTarget();
    const int house = p.GetMerchantHouseIndex();
    if (!bIsForceFactionId(t) || !bIsValidMerchantHouseIndex(house)) return;
    const int houseFaction = MerchantHouseIndexToFactionId(house);
    CFaction& lord = GetFactionById(t);
    lord.SetRelationStatus(houseFaction, RELATION_NONE);
    lord.SetFriendshipLevel(houseFaction, 1);
    // The target serves as faction id and as force index alike, which the check for a force
    // faction above makes possible.
    GetForceByIndex(t).DropMerchantHouse(house);
    if (houseFaction != GetProtagonistFactionId()) return;
    CProtagonist& me = GetProtagonistTable();
    const int slot = me.nFindFactionSlot(t);
    if (slot < 0) return;
    // Both lists share the slot number, so the two entries are emptied together.
    me.SetFactionSlot(slot, FORCE_NONE);
    me.SetPersonListA(slot, PERSON_NONE);
}

}  // namespace

int nSumFactionSoldiers(int x) { return bIsValidFactionId(x) ? GetFactionById(x).nGetPower() : 0; }

// Measures a band by the average size and the number of its forts. Any faction that is not a band
// gets 1, which keeps it usable as a divisor; a band without forts gets 0, which callers must test
// for.
int nGetBandStrength(int x) {
    const bool mountain = bIsMountainBandFactionId(x);
    if (!mountain && !bIsWaterBandFactionId(x)) return 1;
    long long n = 0, scales = 0;
    for (int id = FIRST_MOUNTAIN_FORT; id < PLACE_COUNT; ++id) {
        CPlace& place = GetPlaceById(id);
        if (place.GetOwnerFactionId() != x) continue;
        ++n;
        scales += place.GetScaleClass();
    }
    // A band that holds no fort has no strength.
    if (n == 0) return 0;
    const long long v = mountain ? 12 : 16;
    // Three mountain forts of scale classes 2, 3 and 3 average 8 / 3 = 2, so the strength is 3 *
    // (3 + 12) / 12 = 3. The added 1 keeps forts of class 0 from counting as nothing.
    return static_cast<int>(((scales / n + 1) * (n + v)) / v);
}

// True means that the type belongs here, even if the envoy failed; the outcome itself is in the
// job result.
bool CompleteDiplomacyJob(int person, int type) {
    CPerson& p = GetPerson(person);
    switch (type) {
    case 19:
    case 53:
    case 85:
    case 20:
    case 54:
    case 86:
    case 21:
    case 22:
    case 55:
    case 87:
    case 23:
    case 56:
    case 88:
    case 24:
    case 57:
    case 89:
    case 25:
    case 58:
    case 90: Diplomacy(p, type); return true;
    case 26: CourtDiplomacy(p); return true;
    case 27:
    case 59:
    case 91:
    case 113: Recruit(p); return true;
    case 106: PresentGift(p); return true;
    case 107: LeaveLord(p); return true;
    default: return false;
    }
}
