/*
 * Settles dealings between factions: broken relations, demands to yield, alliances, goodwill
 * gifts, defections and bands looking for a lord. The yes-or-no tests return 1 or 0 and leave the
 * relation itself to the caller, while the band routines pick an envoy, spend war funds, run a
 * test and then change relations themselves. A demand or an alliance offer to the protagonist's
 * faction turns into a talk, and the player is asked only if he heads it. Messages read shared
 * argument slots, so a path fills its slots before showing a text.
 */
#include "sim/diplomacy.h"

#include "engine/base.h"
#include "shell/game_shell.h"
#include "sim/library.h"
#include "sim/posts.h"
#include "ui/message_text.h"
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
#include "world/world_data.h"
#include "world/world_notices.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

namespace {

constexpr int VISIT_OPENER = 1081;

CPerson& Person(int id) { return GetAnyPersonById(id); }
int DiplomacyHead(int faction) { return GetFactionById(faction).GetHeadId(); }
int DiplomacyFactionOf(int person) { return Person(person).GetFactionId(); }

// Writes to an argument slot shared by later messages. Set it before the notice or talk line that
// needs it, and set it again when another faction has used the same slot in between.
void Affiliation(int faction, int slot) { g_MessageText.SetAffiliationArg(static_cast<uint32_t>(faction), slot); }
void PersonArg(int person, int slot) { g_MessageText.SetPersonArg(static_cast<uint32_t>(person), slot); }

// A line of the protagonist's talk with an envoy: the speaker says it to the
// listener and the player clicks it away.
void Say(int speaker, int message, int listener) { WorldTalk(speaker, message, listener); }

// Who speaks a line of a visit: person 1081 opening it, the envoy to the
// protagonist, the protagonist to the envoy, or the protagonist to himself.
enum Voice : int { OPENER, ENVOY, HOST, ASIDE };
struct Line {
    Voice voice;
    int message;
};
// Plays the lines strictly in list order. The voice fixes both speaker and listener, so the script
// tables need only message numbers; an ASIDE lands in the default branch and is addressed to
// nobody.
void Converse(int envoy, std::initializer_list<Line> lines) {
    const int me = GetProtagonistId();
    for (const Line& l : lines) {
        switch (l.voice) {
        case OPENER: Say(VISIT_OPENER, l.message, me); break;
        case ENVOY: Say(envoy, l.message, me); break;
        case HOST: Say(me, l.message, envoy); break;
        default: Say(me, l.message, PERSON_NONE); break;
        }
    }
}

int Skill(int person, int s) { return Person(person).GetSkillLevel(s); }
int Ability(int person, int a) { return Person(person).nGetAbility(a); }

// How much a visit by the envoy is eased by the protagonist's standing:
// flag 5 of his record and the head's intimacy with him, only when he is the
// envoy himself.
struct EnvoyEdge {
    int flag = 0;
    int intimacy = 0;
};
// For another envoy both fields stay 0. With the flag set, a force's strength ratios count 12
// tenths instead of 10, a band's or house's resistance falls by a third, and eloquence weighs 24
// instead of 20 in alliance talks.
EnvoyEdge EdgeOf(int envoy, int head) {
    EnvoyEdge edge;
    if (envoy == GetProtagonistId()) {
        edge.flag = GetProtagonistTable().IsFlag54Set(5) ? 1 : 0;
        edge.intimacy = Person(head).GetIntimacy();
    }
    return edge;
}

// The id is checked first, so only a valid one reaches the faction lookup.
bool bIsFactionInUse(int f) { return bIsValidFactionId(f) && GetFactionById(f).IsActive(); }

// A band's friendship grows by what the envoy's words and wit are worth.
int GoodwillGain(int envoy) {
    // Intellect 80 and eloquence 3 give (80 + 60) / 50 = 2. The floor of 1 means that even a poor
    // speaker's accepted visit gains something.
    return std::max((Ability(envoy, TA_INTELLECT) + Skill(envoy, TS_ELOQUENCE) * 20) / 50, 1);
}

}  // namespace

int bIsFastForward() { return GetWorld().CWorldHeader::Record().fastForward == 1 ? 1 : 0; }

int bProtagonistHeadsFaction() {
    const int me = GetProtagonistId();
    return bIsPersonId(me) && GetPerson(me).IsClassInTopSet() ? 1 : 0;
}

int bIsProtagonistReachable() {
    COfficer& me = GetProtagonist();
    if (bIsFastForward() || me.bIsInArmy()) return 0;
    return g_Shell.GetCurrentPlace() == me.GetHomePlaceId() ? 1 : 0;
}

int bHasFormerTies(int person, int vassalFlag, int relationFlag) {
    CPerson& p = GetAnyPersonById(person);
    return p.GetFormerVassalFlag() == vassalFlag && p.GetFormerRelationFlag() == relationFlag ? 1 : 0;
}

int bShowsOthersAffairs() { return (g_Shell.nGetOptions() & 4) != 0 ? 1 : 0; }

int PickBestMemberOrHead(int faction, int place, unsigned int mask, unsigned int (*score)(CPerson&)) {
    // No output list is passed, because only the best scorer matters. It is read back from the
    // query's own state, so no other person query may run between these two calls. The fallback
    // head need not be at the place.
    QueryPersons(nullptr, mask, score, faction, place);
    const int best = GetPersonQueryBest();
    return bIsPersonId(best) ? best : DiplomacyHead(faction);
}

// ------------------------------------------------------------ relations

void BreakRelation(int a, int b) {
    const int pf = GetProtagonistFactionId();
    // During fast forward a break aimed at the protagonist's faction is dropped whole, before the
    // relation or the friendship is touched. A break that his own faction makes still goes
    // through.
    if (b == pf && bIsFastForward()) return;
    GetFactionById(a).ChangeRelation(b, RELATION_NONE);
    GetFactionById(a).ReduceFriendship(b, 5);
    const bool force = bIsForceFactionId(a);
    if (b == pf || a == pf) {
        // Whichever side broke away, the messages get the other faction in slots 0 and 2 and the
        // protagonist's own in slot 1.
        const int other = b == pf ? a : b;
        Affiliation(other, 2);
        Affiliation(other, 0);
        Affiliation(pf, 1);
        if (force) {
            // The side that was left gains a pretext against the force that left.
            if (b == pf) GetFactionById(b).AddHostilityMonths(a, 6);
            else GetFactionById(a).AddHostilityMonths(b, 6);
            WorldNotice(10112);
            WorldText(10113);
        } else {
            WorldNotice(10230);
        }
        return;
    }
    // From here on neither side is the protagonist's, so one notice is enough and both factions
    // are named in it.
    Affiliation(a, 2);
    Affiliation(b, 3);
    WorldNotice(10114);
    // The abandoned side b gets six hostility months against a, but only when a is a force; a band
    // or house that leaves gives no such pretext.
    if (force) GetFactionById(b).AddHostilityMonths(a, 6);
}

// Gentler than BreakRelation: the relation ends without loss of friendship and without hostility
// months. An invalid b is ignored, and so is the protagonist's faction during fast forward.
void EndRelationAndJobs(int a, int b) {
    if (!bIsValidFactionId(b)) return;
    if (b == GetProtagonistFactionId() && bIsFastForward()) return;
    Affiliation(a, 0);
    Affiliation(b, 1);
    WorldNotice(10249);
    GetFactionById(a).ChangeRelation(b, RELATION_NONE);
    CPerson& head = Person(DiplomacyHead(a));
    // Only the head's job is looked at, and only one given by b is cleared; work for another
    // client goes on.
    if (head.GetJobStatus() != 0 && head.GetJobClientFaction() == b) head.ClearJob();
}

// Fails the running jobs that members of f, wherever they are, hold against faction t.
// PlaceUnderLord calls it so that a new lord's people stop working against the band that now
// serves him.
void FailJobsAgainstFaction(int f, int t) {
    uint32_t members[STATUS_PERSON_COUNT];
    const int n = QueryPersons(members, 0, nullptr, f, PLACE_NONE);
    for (int i = 0; i < n; ++i) {
        CPerson& p = GetPerson(static_cast<int>(members[i]));
        const int status = p.GetJobStatus();
        if (status != 1 && status != 2) continue;
        const int type = p.GetJobType();
        // The target is a bare number whose meaning depends on the job type. Without the test for
        // kind 3, a target of another kind that happened to equal t would be taken for the
        // faction. Type 142 is exempt.
        if (type == 142 || GetJobTypeTargetKind(GetJobTypeRecord(type)) != 3) continue;
        if (p.GetJobTarget() != t) continue;
        p.SetJobResult(65535);
        p.SetJobStatus(3);
    }
}

// ---------------------------------------------------------- yielding

int bWouldYield(int e, int b, int absorb) {
    // Without a valid envoy the demand fails. If b is the protagonist's faction, the talk decides
    // alone and none of the strength sums below are used.
    if (!bIsPersonId(e)) return 0;
    if (b == GetProtagonistFactionId()) return bAskProtagonistToYield(e, absorb);
    const int fe = DiplomacyFactionOf(e);
    const int hb = DiplomacyHead(b);
    CPerson& head = Person(hb);
    if (e == GetProtagonistId()) {
        // The protagonist's last free neighbour of his own kind never gives in.
        int count = 0, only = FACTION_NONE;
        // Counts the active factions of the envoy's own kind that have no relation with his. While
        // two are left either may still give in; once b is the only one, the demand fails before
        // any strength is compared.
        for (int x = 0; x < FACTION_COUNT; ++x) {
            if (x == fe || GetFactionKind(x) != GetFactionKind(fe) || !bIsFactionInUse(x)) continue;
            if (GetFactionById(fe).GetRelationStatus(x) != RELATION_NONE) continue;
            ++count;
            only = x;
        }
        if (count == 1 && only == b) return 0;
    }
    // A head who has reached his death year and has no subordinates found by this query accepts
    // absorption at once. This comes before the limits on dominance and ambition, so they cannot
    // block it.
    if (absorb && !head.IsBeforeDeathYear() && QuerySubordinates(hb, nullptr, 0, nullptr, PLACE_NONE, 7) == 0) return 1;
    const EnvoyEdge edge = EdgeOf(e, hb);
    // Soldiers and dominance are raised to at least 1 because both serve as divisors below.
    const int sb = std::max(nGetFactionSoldiers(b), 1);
    const int pb = std::max(GetFactionById(b).nGetDominance(), 1);
    const int sp = head.GetSpirit();
    if (absorb) {
        if (pb > 2999) return 0;
        // Spirit 5 and ambition 60 give v = 100 - 60 = 40, and 40 * 40 * 5 = 8000, so a faction
        // with 8000 soldiers or more refuses absorption. The sign is tested first because squaring
        // would hide a negative v.
        const int v = (15 - sp) * 10 - head.GetAmbition();
        if (v < 0 || v * v * 5 <= sb) return 0;
    }
    const int pa = GetFactionById(fe).nGetDominance();
    const int sa = nGetFactionSoldiers(fe) + 1;
    if (bIsForceFactionId(b)) {
        // Both ratios are cut to whole numbers before scaling. With spirit 3 the result must
        // exceed 6: a ratio of 7 is needed at 10 tenths, while 6 is enough at 12 tenths, since 6 *
        // 12 / 10 = 7. Dominance and soldiers must both pass.
        const int m = edge.flag ? 12 : 10;
        if (!(sp + 3 < (pa / pb) * m / 10 && sp + 3 < (sa / sb) * m / 10)) return 0;
        const int x = nGetPersuasionPower(e) + edge.intimacy;
        const int r = Rand(1000);
        // Persuasion above the target's dominance wins outright. Otherwise fame resists: fame 140
        // gives 500 * 20 = 10000, which x = 800, pb = 1000, pa = 9000 and a draw of 500 beat with
        // 1600 - 1000 + 9000 + 500 = 10100.
        return pb < x || (head.GetFame() + 360) * 20 < (2 * x - pb) + pa + r ? 1 : 0;
    }
    CFaction& target = GetFactionById(b);
    const int friendship = target.GetFriendship(fe);
    // A band or house refuses if it likes another active faction of its own kind better than the
    // envoy's. An equal friendship does not stand in the way.
    for (int x = 0; x < FACTION_COUNT; ++x) {
        if (x == fe || x == b || GetFactionKind(x) != GetFactionKind(b) || !bIsFactionInUse(x)) continue;
        if (target.GetFriendship(x) > friendship) return 0;
    }
    // Every place the target holds counts, a merchant house's towns (its
    // guild seats) as much as a band's forts.
    int n = 0, scales = 0;
    for (int p = 0; p < PLACE_COUNT; ++p) {
        CPlace& place = GetPlaceById(p);
        if (!place.IsHeld() || place.GetOwnerFactionId() != b) continue;
        ++n;
        scales += place.GetScale();
    }
    // A faction that holds no place has nothing to give up and no seat to
    // surrender from: it does not yield.
    if (n == 0) return 0;
    const int area = scales / n + 1;
    const int k = bIsMountainBandFactionId(b) ? 12 : 16;
    // Size and number of holdings both raise the price. A band with 3 places of total scale 6 has
    // area 3 and q = (3 + 12) * 3 / 12 = 3. With one place of scale 0 it is still 1, so q can
    // serve as a divisor below.
    const int q = (n + k) * area / k;
    // Both remainders keep the draw's sign: -99..99 and -19..19.
    const int r1 = NextRandomAlt() % 100;
    const int r2 = NextRandomAlt() % 20;
    const int t = edge.flag ? (sp + 2) * 200 / 3 : (sp + 2) * 100;
    // Etiquette 3 and eloquence 4 give 2 + 8 = 10; charm 60 and intellect 80 give 20 + 80 = 100;
    // together 1000 before the head's intimacy is added.
    const int words = ((Skill(e, TS_ETIQUETTE) + 1) / 2 + Skill(e, TS_ELOQUENCE) * 2) *
                          (Ability(e, TA_CHARM) / 3 + Ability(e, TA_INTELLECT)) +
                      head.GetIntimacy();
    // Words and power must both suffice. With q 3 and spirit 4, the words must beat 75 plus r1,
    // and 600 must be less than pa / 3 + r2, which takes a dominance near 1800, or near 1200 with
    // the flag.
    return q * 25 + r1 < words && t < pa / q + r2 ? 1 : 0;
}

// Absorption and vassalage share one flow and differ in their message tables. The return value is
// the only result: 1 for consent, with the change of relation left to the caller. A protagonist
// who is not the head sees a notice and the refusal, and is never asked.
int bAskProtagonistToYield(int e, int absorb) {
    struct Lines {
        // The two tables below fill these fields by position, so moving or adding a field means
        // changing both tables in step.
        int notice, aside, refusalText, opening, envoy1, envoy2, answer, envoy3, answer2, question;
        int refuse1, refuse2, refuseEnvoy, refuseAside, consent, consentEnvoy, consentText;
    };
    static constexpr Lines kAbsorb = {10115, 10116, 10117, 10118, 10119, 10120, 10121, 10122, 10123,
                                      10124, 10125, 10126, 10127, 10128, 6588,  10130, 10130};
    static constexpr Lines kVassal = {10133, 10134, 10135, 10136, 10119, 10137, 10138, 10139, 10123,
                                      10124, 6574,  10126, 10141, 10128, 6573,  10142, 10143};
    const Lines& l = absorb ? kAbsorb : kVassal;
    const int me = GetProtagonistId();
    const int pf = GetProtagonistFactionId();
    const int fe = DiplomacyFactionOf(e);
    // Shared by both ways of refusing. The slots are filled anew because slot 0 held the envoy's
    // faction during the talk, while this text wants the protagonist's there.
    auto refusalText = [&] {
        Affiliation(pf, 0);
        Affiliation(fe, 1);
        if (!absorb) Affiliation(fe, 2);
        WorldText(l.refusalText);
    };
    Affiliation(fe, 0);
    if (!bProtagonistHeadsFaction()) {
        WorldNotice(l.notice);
        PersonArg(DiplomacyHead(fe), 2);
        Converse(e, {{ASIDE, l.aside}});
        refusalText();
        return 0;
    }
    PersonArg(e, 2);
    Converse(e, {{OPENER, l.opening},
                 {ENVOY, l.envoy1},
                 {ENVOY, l.envoy2},
                 {HOST, l.answer},
                 {ENVOY, l.envoy3},
                 {HOST, l.answer2}});
    if (!WorldAskYesNo(l.question)) {
        Converse(e, {{HOST, l.refuse1}, {HOST, l.refuse2}, {ENVOY, l.refuseEnvoy}, {ASIDE, l.refuseAside}});
        refusalText();
        return 0;
    }
    // Slot 2 named the envoy until now; the lines of consent need the protagonist in it.
    PersonArg(me, 2);
    Converse(e, {{HOST, l.consent}, {ENVOY, l.consentEnvoy}});
    Affiliation(pf, 0);
    Affiliation(fe, 1);
    PersonArg(me, 0);
    WorldText(l.consentText);
    return 1;
}

// ---------------------------------------------------------- alliances

int bWouldAlly(int e, int b, int money) {
    // The protagonist's faction answers by talk, and the money is not passed on to it, so a gift
    // has no weight there.
    if (!bIsPersonId(e)) return 0;
    if (b == GetProtagonistFactionId()) return bAskProtagonistToAlly(e);
    const int hb = DiplomacyHead(b);
    CPerson& head = Person(hb);
    const int d = std::abs(Person(e).GetTemperValue() - head.GetTemperValue());
    const EnvoyEdge edge = EdgeOf(e, hb);
    // No draw is made, so equal inputs give equal answers. Temperament 1 and a temper gap of 2
    // resist with 2 * 2 * 50 = 200. Eloquence 3 and intellect 70 bring 130, which fails alone; a
    // gift of 7100 adds 71 and wins with 201.
    return (3 - head.GetTemperament()) * d * 50 < Skill(e, TS_ELOQUENCE) * (edge.flag ? 24 : 20) +
                                                      Ability(e, TA_INTELLECT) + edge.intimacy / 2 + money / 100
               ? 1
               : 0;
}

// A protagonist who is only a member gets a notice and the offer fails. As head he decides after
// the talk, and consent only returns 1; the alliance itself is for the caller to make.
int bAskProtagonistToAlly(int e) {
    const int me = GetProtagonistId();
    const int fe = DiplomacyFactionOf(e);
    Affiliation(fe, 0);
    if (!bProtagonistHeadsFaction()) {
        WorldNotice(10146);
        return 0;
    }
    PersonArg(e, 2);
    Converse(e, {{OPENER, 10147},
                 {HOST, 10148},
                 {ENVOY, 10149},
                 {ENVOY, 10150},
                 {HOST, 10151},
                 {ENVOY, 10152},
                 {HOST, 10153},
                 {ENVOY, 10154}});
    if (!WorldAskYesNo(10155)) {
        Converse(e, {{HOST, 6570}, {ENVOY, 10156}, {HOST, 10157}});
        return 0;
    }
    Converse(e, {{HOST, 6569}, {ENVOY, 10158}});
    Affiliation(GetProtagonistFactionId(), 0);
    Affiliation(fe, 1);
    PersonArg(me, 0);
    WorldText(10159);
    return 1;
}

int bIsGoodwillAccepted(int e, int b, int money) {
    const int fe = DiplomacyFactionOf(e);
    // Each point of friendship short of 20 has its price, higher for a force's envoy. At
    // friendship 12 the 8 missing points cost a force 1200 and others 800; from 20 upwards the
    // threshold is 0.
    const int distance = std::max(20 - GetFactionById(fe).GetFriendship(b), 0);
    return nGetNegotiationPower(e) + money >= distance * (bIsForceFactionId(fe) ? 150 : 100) ? 1 : 0;
}

int bWouldDefect(int a, int b) {
    if (!bIsPersonId(a) || !bIsPersonId(b)) return 0;
    CPerson& recruiter = Person(a);
    CPerson& person = Person(b);
    if (person.GetServiceInclination() == 3) return 0;
    // Eloquence 3 and a temper gap of 10 make (3 + 10) * 5 - 10 = 55.
    const int chance =
        (Skill(a, TS_ELOQUENCE) + 10) * 5 - std::abs(recruiter.GetTemperValue() - person.GetTemperValue());
    // The chance is drawn whatever it is; one of 0 or less fails.
    if (!Chance(static_cast<uint32_t>(std::max(chance, 0)))) return 0;
    const int h = DiplomacyHead(recruiter.GetFactionId());
    // Ill repute scares people off. With the recruiter's head at notoriety 40 and the recruiter at
    // 20, 140 is left, and a draw of 141 or more fails.
    if ((200 - Person(h).GetNotoriety()) - recruiter.GetNotoriety() < Rand(200)) return 0;
    const int bf = person.GetFactionId();
    const int d0 =
        bIsValidFactionId(bf) ? std::abs(person.GetTemperBase() - Person(DiplomacyHead(bf)).GetTemperBase()) : 30;
    // The new head must be strictly closer in temper base than the present one, so a tie keeps the
    // person where he is. Somebody without a faction is treated as 30 away from his.
    return d0 > std::abs(person.GetTemperBase() - Person(h).GetTemperBase()) ? 1 : 0;
}

// --------------------------------------------------------------- bands

int bAskProtagonistToProtect(int e, int b) {
    // Returning 1 here means that nobody had to be asked, not that protection was granted.
    // SeekLordToServe therefore goes on to its own friendship test in that case.
    if (b != GetProtagonistFactionId() || !bProtagonistHeadsFaction()) return 1;
    Affiliation(DiplomacyFactionOf(e), 0);
    Affiliation(b, 1);
    PersonArg(e, 2);
    Converse(
        e,
        {{OPENER, 10234}, {HOST, 10235}, {ENVOY, 10236}, {ENVOY, 10237}, {HOST, 10238}, {ENVOY, 10239}, {HOST, 10240}});
    if (!WorldAskYesNo(10241)) {
        Converse(e, {{HOST, 10242}, {ENVOY, 10243}});
        WorldText(10244);
        return 0;
    }
    Converse(e, {{HOST, 10245}, {ENVOY, 10246}});
    WorldText(10247);
    return 1;
}

void SeekBandAlliance(int a, int b) {
    CFaction& band = GetFactionById(a);
    const int s = band.GetSupportedForce();
    const int home = band.GetHomePlaceId();
    // Bands ally only when both back the same force and a's home holds 7000 or more in war funds.
    // Otherwise the turn goes to recruiting. The home is checked before its funds are read.
    if (!bIsValidFactionId(s) || s != GetFactionById(b).GetSupportedForce() || !bIsValidPlaceId(home) ||
        GetPlaceById(home).GetWarFunds() < 7000) {
        RecruitFreeOfficer(a);
        return;
    }
    const int e = PickBestMemberOrHead(a, home, 0x4000f001, nGetNegotiationPowerGrade2);
    const int gift = (Rand(3) + 1) * 1000;
    // The gift of 1000 to 3000 is paid before the answer is known, so a refusal loses it too. The
    // 7000 asked for above leaves at least 4000 at home.
    GetPlaceById(home).SubWarFunds(gift);
    const int ok = bIsGoodwillAccepted(e, b, gift);
    if (ok) {
        band.AddFriendship(b, GoodwillGain(e));
        // An accepted gift adds friendship each time, but the alliance waits for level 6 and for
        // there being no relation yet. Repeated visits can build up to it.
        if (band.GetRelationStatus(b) == RELATION_NONE && band.GetFriendshipLevel(b) >= 6) {
            band.ChangeRelation(b, RELATION_ALLIED);
            if (GetFactionKind(GetProtagonistFactionId()) == GetFactionKind(a)) {
                Affiliation(a, 0);
                Affiliation(b, 1);
                Affiliation(s, 2);
                WorldNotice(10232);
            }
            EndFulfilledAttackJobs(e);
        }
    }
    CPerson& envoy = Person(e);
    // A head earns no merit from his own mission. Others get 50 to 99, and 50 more when the gift
    // was accepted.
    if (!envoy.IsClassInTopSet()) envoy.AddMeritOfKind(envoy.GetFactionKind(), 50 + Rand(50) + (ok ? 50 : 0));
}

void PlaceUnderLord(int a, int b) {
    CFaction& band = GetFactionById(a);
    band.ChangeRelation(b, RELATION_SERVES);
    band.SetFriendshipLevel(b, 3);
    // Lifts a short term to 10 and leaves a longer one as it is.
    if (band.GetAllianceTerm(b) < 10) band.SetAllianceTermBoth(b, 10);
    FailJobsAgainstFaction(b, a);
}

// Picks the most dominant force seated in the band's home province with friendship level 3 or
// more, sends the best persuader and pays for the visit. Submission follows if the protagonist
// agrees as head of that force, or otherwise once friendship reaches level 6. With no suitable
// lord the band recruits instead.
void SeekLordToServe(int a) {
    CFaction& band = GetFactionById(a);
    const int home = band.GetHomePlaceId();
    if (!bIsValidPlaceId(home)) return;
    const int province = GetPlaceById(home).GetProvince();
    uint32_t forces[FORCE_COUNT];
    const int n = QueryForcesInProvince(province, FORCE_NONE, forces, 0, nullptr);
    int chosen = FACTION_NONE, best = -1;
    for (int i = 0; i < n; ++i) {
        const int f = static_cast<int>(forces[i]);
        if (band.GetFriendshipLevel(f) < 3) continue;
        const int seat = GetFactionById(f).GetHomePlaceId();
        if (!bIsValidPlaceId(seat) || GetPlaceById(seat).GetProvince() != province) continue;
        const int dominance = GetFactionById(f).nGetDominance();
        // Starting from -1 lets a force of dominance 0 qualify; on a tie the one listed first
        // stays.
        if (dominance > best) {
            best = dominance;
            chosen = f;
        }
    }
    if (!bIsValidFactionId(chosen)) {
        RecruitFreeOfficer(a);
        return;
    }
    const int pf = GetProtagonistFactionId();
    // The protagonist's force must meet more conditions: level 5, an approachable protagonist and
    // neither pair of former ties. If one fails, the band recruits and does not turn to the next
    // best lord.
    if (chosen == pf) {
        COfficer& me = GetProtagonist();
        if (band.GetFriendshipLevel(chosen) < 5 || !bIsProtagonistReachable() || bHasFormerTies(me.GetId(), 2, 1) ||
            bHasFormerTies(me.GetId(), 1, 2)) {
            RecruitFreeOfficer(a);
            return;
        }
    }
    const int e = PickBestMemberOrHead(a, home, 0x4000f001, nGetPersuasionPowerGrade2);
    CPlace& seat = GetPlaceById(home);
    // A clever envoy travels cheaply: intellect 80 and eloquence 3 save (80 + 30) * 50 = 5500, so
    // the visit costs 4500. The cost never drops below 0 or exceeds the funds at hand, and it is
    // spent even if the lord declines.
    const int cost = std::min(std::max(10000 - (Ability(e, TA_INTELLECT) + Skill(e, TS_ELOQUENCE) * 10) * 50, 0),
                              seat.GetWarFunds());
    seat.SubWarFunds(cost);
    if (!bAskProtagonistToProtect(e, chosen)) {
        band.ReduceFriendship(chosen, 10);
        return;
    }
    CPerson& envoy = Person(e);
    envoy.AddMeritOfKind(envoy.GetFactionKind(), 100 + Rand(50));
    band.AddFriendship(chosen, GoodwillGain(e));
    // The protagonist's consent as head settles the matter, so the level 6 test below is skipped.
    if (chosen == pf && bProtagonistHeadsFaction()) {
        PlaceUnderLord(a, chosen);
        EndFulfilledAttackJobs(e);
        return;
    }
    // Short of level 6 the visit ends here, but the friendship gained stays and helps the next
    // attempt.
    if (band.GetFriendshipLevel(chosen) < 6) return;
    PlaceUnderLord(a, chosen);
    if (chosen == pf) {
        Affiliation(a, 0);
        WorldNotice(10233);
    } else if (bShowsOthersAffairs()) {
        Affiliation(a, 0);
        Affiliation(chosen, 1);
        WorldNotice(10248);
    }
    EndFulfilledAttackJobs(e);
}
