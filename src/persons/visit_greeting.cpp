/*
 * Decides how a call on a person goes and whether the visit continues. GreetVisitedPerson and
 * GreetAndTryCommission are two variants of one chain of tests, in which the first that applies
 * speaks its lines and settles the result. The order is therefore part of the behaviour: search,
 * absence and attacks come first, then refusals, then the peace-making cases, then the dismissal
 * of an attacker, and the reception roll late. Message arguments go into the shared g_MessageText
 * before the line that uses them is spoken.
 */
#include "persons/visit_greeting.h"

#include "engine/base.h"
#include "events/talk_services.h"
#include "persons/interaction_talk.h"
#include "persons/orders_on_spot.h"
#include "persons/nursing.h"
#include "persons/valuable_search.h"
#include "sim/band_commissions.h"
#include "ui/message_text.h"
#include "world/commissions.h"
#include "world/faction.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

namespace {

CPerson& VisitGreetingPerson(int id) { return GetAnyPersonById(id); }

// The commissions whose target is a person.
int bCommissionTargets(int person) {
    CProtagonist& work = GetProtagonistTable();
    if (work.GetWorkStatus() != 1) return 0;
    const int kind = work.GetWorkKind();
    return (kind == COMMISSION_TREASURE_ESCORT || kind == COMMISSION_DEBT || kind == kRevengeCommission) &&
           work.GetWorkTarget() == person;
}

int bIsJobPersonTarget(int person) { return IsProtagonistJobTarget(4, person); }

// A school whose sect holds its licence scroll, or the protagonist's own.
int bIsRecognisedSchool(int school) {
    if (!bIsValidSectIndex(school)) return 0;
    return GetMartialSectTable().bHasMasteryScroll(school) || school == VisitGreetingPerson(Me()).GetSchool();
}

void SetSectNameArg(int sect) { g_MessageText.SetStringArg(GetMartialSectTable().GetSect(sect).GetName().c_str(), 0); }

// P's faction is cool towards F: no relation and a friendship below 3.
int bIsCoolTowards(int faction, int other) {
    // The callers check both ids with bIsValidFactionId earlier in the same condition. The view is
    // that of the first faction: with no relation, a friendship of 2 is cool and 3 is not.
    CFaction& f = GetFactionById(faction);
    return f.GetRelationStatus(other) == 0 && f.GetFriendshipLevel(other) < 3;
}

// The title lines: 1 when he has a display title and it was named.
int bSayTitleLine(int person) {
    const int title = GetProtagonistDisplayTitle();
    if (!IsFaceId(title)) return 0;
    g_MessageText.SetFaceArg(static_cast<uint32_t>(title), 0);
    Says(person, IsNotorietyTitle(title) ? 13056 : 13030);
    return 1;
}

void SayAffiliationLine(int person, MessageId id, int faction) {
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(faction), 0);
    Says(person, id);
}

// Reconciliation after an earlier attack: the attack is forgiven.
void Reconcile(CPerson& p) {
    // An intimacy of 5 is below the limit of 25 in RaiseIntimacyByTalk, so the talk that follows
    // still adds to it: with a compatibility of 20 and no notoriety bonus, 5 + 4 = 9.
    p.SetAttackExperience(0);
    p.SetIntimacy(5);
}

// The refusals every greeting tests first: the rival, an old break with a
// protagonist of no or another faction, a treatment today. 1 when one spoke.
int bRefusesAtOnce(int person) {
    CPerson& p = VisitGreetingPerson(person);
    const int myFaction = VisitGreetingPerson(Me()).GetFactionId();
    if (person == GetProtagonistRival()) {
        Says(person, 13105);
        return 1;
    }
    // The old break counts while the protagonist is outside the person's faction; one who serves
    // in that same valid faction passes on to the next test.
    if (p.GetFormerRelationFlag() == 1 && (!bIsValidFactionId(myFaction) || myFaction != p.GetFactionId())) {
        Says(person, 13000);
        return 1;
    }
    if (p.TestFlagBit28()) {
        Says(person, 13009);
        return 1;
    }
    return 0;
}

// A person of note he has not met: the formal introduction.
void IntroduceToNotable(int person) {
    const int myFaction = VisitGreetingPerson(Me()).GetFactionId();
    const int hisFaction = VisitGreetingPerson(person).GetFactionId();
    ISay(13158, person);
    Says(person, 13019);
    ISay(13021, person);
    if (bIsValidFactionId(myFaction) && bIsValidFactionId(hisFaction) && hisFaction != myFaction &&
        bIsCoolTowards(hisFaction, myFaction))
        SayAffiliationLine(person, 13103, myFaction);
    else if (!bSayTitleLine(person)) SayAffiliationLine(person, 13023, myFaction);
    RaiseIntimacyByTalk(person);
}

// A colleague he once attacked forgives him.
void MakePeaceWithColleague(int person) {
    Says(person, 13002);
    ISay(13003, person);
    Says(person, 13004);
    ISay(13005, person);
    Says(person, 13006);
    ISay(13008, person);
    Reconcile(VisitGreetingPerson(person));
    RaiseIntimacyByTalk(person);
}

int bIsAttackedColleague(int person) {
    CPerson& p = VisitGreetingPerson(person);
    const int myFaction = VisitGreetingPerson(Me()).GetFactionId();
    return p.IsAcquainted() && p.bHasAttackExperience() && bIsValidFactionId(myFaction) &&
           p.GetFactionId() == myFaction;
}

// He attacked the person once: sent away.
int bSendsAttackerAway(int person) {
    // Has to run after the peace-making tests, since it turns away whoever still has an attack on
    // record. The two flags change the line, not the result.
    CPerson& p = VisitGreetingPerson(person);
    if (!p.bHasAttackExperience()) return 0;
    Says(person, p.GetFormerVassalFlag() == 2 && p.GetFormerRelationFlag() == 1 ? 13221 : 13222);
    return 1;
}

}  // namespace

void RaiseIntimacyByTalk(int person) {
    CPerson& p = VisitGreetingPerson(person);
    if (p.GetIntimacy() >= 25) return;
    int c = 0;
    if (bIsPersonId(person)) {
        const int mine = VisitGreetingPerson(Me()).GetNotoriety(), his = p.GetNotoriety();
        // An extra gain when both reach 60: notorieties of 60 and 80 give 140 / 10 = 14, while 59
        // and 80 give nothing.
        if (mine >= 60 && his >= 60) p.AddIntimacy((mine + his) / 10);
        c = GetCompatibility(person, Me());
    }
    // A lower c gives a larger gain: 20 gives 30 / 10 + 1 = 4, and 0, which stays for an id that
    // is not a person id, gives 6. The limit of 25 is tested before the gain, so the sum can pass
    // it.
    p.AddIntimacy((50 - c) / 10 + 1);
}

int GetPersonFactionSpokesman(int person) {
    CPerson& p = VisitGreetingPerson(person);
    switch (p.GetFactionKind()) {
    case FACTION_KIND_WATER_BAND: return 1098;
    case FACTION_KIND_MERCHANT_HOUSE: return 1069;
    case FACTION_KIND_MOUNTAIN_BAND: return p.IsClassInUpperSet() ? 1079 : 1073;
    default: return 1081;
    }
}

void AnnounceAbsence(int flag, int person) {
    const int spouse = bIsOfficerId(person) ? GetOfficerById(person).GetSpouseId() : PERSON_NONE;
    // With the flag set, an officer's spouse whose id lies from 0 to below PERSON_BOUND answers
    // the door, counts as met and is left at intimacy 10. Otherwise the faction's spokesman
    // speaks, with the absent person in slot 2.
    if (flag && bIsOfficerId(person) && spouse >= 0 && spouse < PERSON_BOUND) {
        Says(spouse, 13232);
        ISay(13115, spouse);
        VisitGreetingPerson(spouse).MeetProtagonist();
        VisitGreetingPerson(spouse).SetIntimacy(10);
        return;
    }
    const int s = GetPersonFactionSpokesman(person);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(person), 2);
    Says(s, 13113);
    ISay(13115, s);
}

int bIsPersonAvailable(int person, int flag) {
    CPerson& p = VisitGreetingPerson(person);
    CPerson& me = VisitGreetingPerson(Me());
    int away = p.IsAbsent() || p.bIsInArmy();
    // A companion counts as away from home. The exception is the protagonist's own superior, of
    // the same faction and in the upper class set, who can still be called on.
    if (!away && GetProtagonistTable().IsCompanion(person))
        away = !(me.GetSuperiorId() == person && p.GetFactionId() == me.GetFactionId() && p.IsClassInUpperSet());
    if (away) {
        AnnounceAbsence(flag, person);
        return 0;
    }
    return 1;
}

// The result has the opposite sense to bIsPersonAvailable. Here the person speaks himself, and
// companions are not considered.
int bIsPersonAwayOrInArmy(int person) {
    CPerson& p = VisitGreetingPerson(person);
    if (!p.IsAbsent() && !p.bIsInArmy()) return 0;
    Says(person, 13001);
    return 1;
}

// The deduction d depends on the two sides: 0 within one faction, 10 when the person's faction has
// a relation to the protagonist's, 20 for a friendship of 3 or more or a protagonist without a
// faction, and 40 for the rest.
int GetReceptionChance(int person) {
    CPerson& p = VisitGreetingPerson(person);
    CPerson& me = VisitGreetingPerson(Me());
    const int mine = me.GetFactionId(), his = p.GetFactionId();
    int d;
    if (!bIsValidFactionId(mine)) {
        d = 20;
    } else if (his == mine) {
        // A person of lower class in the same faction skips the formula. bAgreesToMeet has already
        // accepted that case before it asks for the chance.
        if (p.GetClass() < me.GetClass()) return 100;
        d = 0;
    } else if (bIsValidFactionId(his) && GetFactionById(his).GetRelationStatus(mine) != 0) {
        d = 10;
    } else {
        d = bIsValidFactionId(his) && GetFactionById(his).GetFriendshipLevel(mine) >= 3 ? 20 : 40;
    }
    // A high base class of the protagonist and a low one of the person raise the value. Person 7,
    // protagonist 3, d 20 and intimacy 15 give (2 + 3) * 10 - 20 + 15 = 45.
    const int c = ((9 - p.GetBaseClass()) + me.GetBaseClass()) * 10 - d + p.GetIntimacy();
    // The floor also keeps the value positive for the unsigned cast in bAgreesToMeet: person 9,
    // protagonist 1, d 40 and intimacy 0 give -30, returned as 10. There is no upper limit here.
    return c > 10 ? c : 10;
}

int bAgreesToMeet(int person) {
    CPerson& p = VisitGreetingPerson(person);
    CPerson& me = VisitGreetingPerson(Me());
    const int job = me.GetJobStatus();
    if ((job == 1 || job == 2) && me.GetJobType() < 142) {
        if (IsProtagonistJobTarget(4, person)) return 1;
        const int type = me.GetJobType();
        // When the job aims at his faction, the class 18 test below is not reached, even if he is
        // outside the top set; he then falls through to the general rules.
        if (IsProtagonistJobTarget(3, p.GetFactionId())) {
            // The head of the faction the job aims at; the others as usual.
            if (p.IsClassInTopSet()) return 1;
        } else if (((type >= 15 && type <= 18) || (type >= 82 && type <= 84)) && p.GetClass() == 18) {
            return 1;
        }
    }
    if (bCommissionTargets(person)) return 1;
    if (p.HasNoClass()) return 1;
    if (p.IsClassInLowerFive() && p.GetFactionKind() != FACTION_KIND_FORCE) return 1;
    if (p.IsAcquainted() && p.IsClassInUpperSet() && p.GetFactionKind() != FACTION_KIND_MOUNTAIN_BAND) return 1;
    if (p.GetFactionId() == GetProtagonistTable().GetInstructedFaction()) return 1;
    if (bIsValidFactionId(me.GetFactionId()) && p.GetFactionId() == me.GetFactionId() && p.GetClass() < me.GetClass())
        return 1;
    return Chance(static_cast<uint32_t>(GetReceptionChance(person))) ? 1 : 0;
}

int GreetVisitedPerson(int person, int flag) {
    const int me = Me();
    CPerson& p = VisitGreetingPerson(person);
    CPerson& pr = VisitGreetingPerson(me);
    // A nonzero result from one of these helpers ends the visit. The search comes before the
    // availability test, so it runs even for a person who is away; the attack, hunt and revenge do
    // not.
    if (SearchValuableOnVisit(person)) return 0;
    if (!bIsPersonAvailable(person, flag)) return 0;
    if (AttackPersonOnVisit(person)) return 0;
    if (HuntTraitorOnVisit(person)) return 0;
    if (TryRevengeOnVisit(person)) return 0;
    // A target of the job or commission is greeted without the illness test and the reception
    // roll. The refusals in bRefusesAtOnce still apply to him.
    const int onJob = bIsJobPersonTarget(person) || bCommissionTargets(person);
    const int myFaction = pr.GetFactionId();
    if (bRefusesAtOnce(person)) return 0;
    if (!onJob && p.bIsIll()) {
        p.MeetProtagonist();
        Says(person, 13011);
        OfferNursing(person, 1);
        return 0;
    }
    const int hisFaction = p.GetFactionId();
    if (p.IsStatusFlag26Set() && !p.IsAcquainted()) {
        IntroduceToNotable(person);
        return 1;
    }
    const int school = p.GetSchool();
    if (!p.IsAcquainted() && bIsRecognisedSchool(school)) {
        SetSectNameArg(school);
        ISay(13159, person);
        Says(person, 13160);
        ISay(13161, person);
        RaiseIntimacyByTalk(person);
        return 1;
    }
    // Stands before bSendsAttackerAway, which would otherwise turn the protagonist out; the
    // recognised school is what earns him forgiveness here.
    if (p.IsAcquainted() && p.bHasAttackExperience() && bIsRecognisedSchool(school)) {
        ISay(13162, person);
        Says(person, 13163);
        ISay(13164, person);
        if (pr.GetSwordMaster() == person) {
            Says(person, 13167);
        } else if (p.GetSwordMaster() == me) {
            Says(person, 13168);
        } else {
            if (bIsValidSectIndex(pr.GetSchool())) SetSectNameArg(pr.GetSchool());
            Says(person, 13165);
        }
        ISay(13166, person);
        Reconcile(p);
        RaiseIntimacyByTalk(person);
        return 1;
    }
    if (bIsAttackedColleague(person)) {
        MakePeaceWithColleague(person);
        return 1;
    }
    if (bSendsAttackerAway(person)) return 0;
    if (!onJob && !bAgreesToMeet(person)) {
        if (p.IsAcquainted()) {
            AnnounceAbsence(flag, person);
            return 0;
        }
        const int s = GetPersonFactionSpokesman(person);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(person), 2);
        Says(s, 13169);
        ISay(13171, s);
        const int fame = pr.GetFame();
        // Fame gives a refused stranger a second roll: 49 gets none, 70 rolls with 70. Success
        // admits him with the intimacy of a talk, but skips the introduction below.
        if (fame >= 50 && Chance(static_cast<uint32_t>(fame))) {
            Says(s, 13170);
            RaiseIntimacyByTalk(person);
            return 1;
        }
        return 0;
    }
    if (p.IsAcquainted()) {
        Says(person, p.HasNoClass() ? 9149 : 13105);
        RaiseIntimacyByTalk(person);
        return 1;
    }
    Says(person, 13019);
    if (bIsValidFactionId(hisFaction) && hisFaction == GetProtagonistTable().GetInstructedFaction()) {
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(hisFaction), 0);
        ISay(13175, person);
    } else {
        ISay(p.HasNoClass() ? 9146 : 13021, person);
    }
    // The cool remark needs a faction of kind FACTION_KIND_FORCE here, unlike in
    // GreetAndTryCommission. The next branch is empty because bSayTitleLine has already spoken
    // when it returns 1.
    if (bIsValidFactionId(hisFaction) && GetFactionKind(hisFaction) == FACTION_KIND_FORCE && hisFaction != myFaction &&
        bIsValidFactionId(myFaction) && bIsCoolTowards(hisFaction, myFaction))
        SayAffiliationLine(person, 13103, myFaction);
    else if (bSayTitleLine(person)) {
    } else if (!p.HasNoClass()) SayAffiliationLine(person, 13023, myFaction);
    else Says(person, 9147);
    RaiseIntimacyByTalk(person);
    return 1;
}

// Shorter than GreetVisitedPerson: it has no traitor hunt, no school greetings, no exemption of a
// job target from the illness test and no second roll on fame. Absence is tested with flag 0, so
// the spokesman answers and not a spouse.
int GreetAndTryCommission(int person) {
    const int me = Me();
    CPerson& p = VisitGreetingPerson(person);
    CPerson& pr = VisitGreetingPerson(me);
    if (SearchValuableOnVisit(person)) return 0;
    if (!bIsPersonAvailable(person, 0)) return 0;
    if (AttackPersonOnVisit(person)) return 0;
    if (TryRevengeOnVisit(person)) return 0;
    const int myFaction = pr.GetFactionId();
    if (bRefusesAtOnce(person)) return 0;
    if (p.bIsIll()) {
        Says(person, 13011);
        OfferNursing(person, 1);
        return 0;
    }
    // Called once the greeting has been spoken. When TryCommissionWithPerson reports a commission
    // the visit ends with 0, otherwise it goes on with 1.
    auto finish = [person] { return TryCommissionWithPerson(person) ? 0 : 1; };
    const int hisFaction = p.GetFactionId();
    if (p.IsStatusFlag26Set() && !p.IsAcquainted()) {
        IntroduceToNotable(person);
        return finish();
    }
    if (bIsAttackedColleague(person)) {
        MakePeaceWithColleague(person);
        return finish();
    }
    if (bSendsAttackerAway(person)) return 0;
    if (!bAgreesToMeet(person)) {
        // A mountain band answers through 1073 whatever the person's class, where
        // GetPersonFactionSpokesman picks 1079 for the upper set.
        const int kind = p.GetFactionKind();
        const int s = kind == FACTION_KIND_WATER_BAND       ? 1098
                      : kind == FACTION_KIND_MERCHANT_HOUSE ? 1069
                      : kind == FACTION_KIND_MOUNTAIN_BAND  ? 1073
                                                            : 1081;
        g_MessageText.SetPersonArg(static_cast<uint32_t>(person), 2);
        Says(s, 13113);
        ISay(13115, s);
        return 0;
    }
    if (p.IsAcquainted()) {
        Says(person, 13105);
        RaiseIntimacyByTalk(person);
        return finish();
    }
    Says(person, 13019);
    ISay(13021, person);
    if (bIsValidFactionId(hisFaction) && hisFaction != myFaction && bIsValidFactionId(myFaction) &&
        bIsCoolTowards(hisFaction, myFaction))
        SayAffiliationLine(person, 13103, myFaction);
    else if (!bSayTitleLine(person)) SayAffiliationLine(person, 13023, myFaction);
    RaiseIntimacyByTalk(person);
    return finish();
}
