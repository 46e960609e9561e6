/*
 * Plays out the protagonist's attempts to win a person over and applies what follows. A
 * recruitment passes through an opening talk, a check for obstacles and a persuasion roll, and a
 * man of the upper classes needs a further yes from the player. Success then raises intimacy,
 * charges the two factions for the loss, hires the person and closes any job this fulfils, in that
 * order. The stipend confirmation and the persuasion to direct vassalage are entries of their own,
 * and the latter uses the same roll. Names for the spoken lines pass through shared message
 * argument slots that must be filled beforehand.
 */
#include "persons/recruitment.h"

#include "engine/base.h"
#include "persons/council_reports.h"
#include "persons/interaction_talk.h"
#include "persons/interaction_tools.h"
#include "sim/friendly_places.h"
#include "sim/random_alt.h"
#include "ui/message_text.h"
#include "ui/picture_window.h"
#include "world/army_table.h"
#include "world/careers.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/ids.h"
#include "world/job_types.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_services.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_data.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr int kEloquence = 13;

CPerson& RecruitmentPerson(int id) { return GetAnyPersonById(id); }
CPerson& Pr() { return RecruitmentPerson(Me()); }
CProtagonist& State() { return GetProtagonistTable(); }

// Status 2 counts as well as 1, because RecruitPersonAction sets 2 as soon as an attempt starts
// and the job must still be recognised afterwards. Status 3, set on success, no longer counts.
int bOnRecruitJob() {
    const int status = Pr().GetJobStatus();
    return (status == 1 || status == 2) && IsRecruitJobType(Pr().GetJobType()) ? 1 : 0;
}

int HeadOfFaction(int faction) {
    return bIsValidFactionId(faction) ? GetFactionById(faction).GetHeadId() : PERSON_NONE;
}

int bIsHeadClass(int person) { return bIsAnyPersonId(person) && RecruitmentPerson(person).IsClassInTopSet() ? 1 : 0; }

void AffiliationOf(int person) {
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(RecruitmentPerson(person).GetFactionId()), 0);
}

// The talk of a recruitment order: the job's client or his head named.
void OrderTalk(int person, int named, MessageId third) {
    ISay(10612, person);
    Says(person, 10613);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(named), 2);
    ISay(third, person);
    AffiliationOf(person);
    Says(person, 10616);
    ISay(10618, person);
    Says(person, 10620);
    ISay(10621, person);
}

void OfferTalk(int person) {
    ISay(10634, person);
    Says(person, 10635);
    ISay(10636, person);
    AffiliationOf(person);
    Says(person, 10637);
    ISay(10639, person);
    Says(person, 10640);
    ISay(10641, person);
}

// Always returns 0, so a caller can speak the refusal and fail in one statement.
int Refuse(int person, MessageId theirs, MessageId mine) {
    Says(person, theirs);
    ISay(mine, person);
    return 0;
}

int bHasSubordinates(int person, int standingBits) {
    // The null buffer with size 0 asks for the count alone.
    return QuerySubordinates(person, nullptr, 0, nullptr, PLACE_NONE, standingBits) > 0 ? 1 : 0;
}

// Drops a head's job when its client belongs to the given faction. Jobs from JOB_SPECIAL upwards
// are left alone.
void ClearHeadJobFromClientFaction(int head, int clientFaction) {
    if (!bIsPersonId(head)) return;
    CPerson& h = RecruitmentPerson(head);
    if (h.GetJobType() >= JOB_SPECIAL) return;
    const int client = h.GetJobClient();
    if (bIsAnyPersonId(client) && RecruitmentPerson(client).GetFactionId() == clientFaction) h.ClearJob();
}

}  // namespace

// Two hurdles, each with its own random draw: the first sets reputation, eloquence and intimacy
// against a threshold, the second sets eloquence against the person's ties to his present side.
int bPersuadeSucceeds(int person) {
    CPerson& me = Pr();
    CPerson& p = RecruitmentPerson(person);
    CProtagonist& state = State();
    const int flag6 = state.IsFlag54Set(6), flag17 = state.IsFlag54Set(17);
    // In a mountain band notoriety takes the place of fame.
    const int f = GetProtagonistFactionKind() == FACTION_KIND_MOUNTAIN_BAND && bIsValidFactionId(me.GetFactionId())
                      ? me.GetNotoriety()
                      : me.GetFame();
    const int k = me.GetSkillLevel(kEloquence);
    const int power = f / 10 + 20 * k + (flag17 ? 20 : 0) + (flag6 ? 20 : 0);
    // Fame 300 and skill level 2 without flags give power 30 + 40 = 70. With intimacy 50 that
    // makes 120, so a draw above 20 fails.
    if (power + p.GetIntimacy() < 100 + static_cast<int>(RandAlt(100))) return 0;
    // A person without a class has no post to give up, so the first hurdle is enough.
    if (p.HasNoClass()) return 1;
    // The value is subtracted from resistance below, so a poor match with his superior makes a man
    // easier to win. A match of 5 or less refuses outright, and a man without a faction gets a
    // flat 40.
    int s = 40;
    if (bIsValidFactionId(p.GetFactionId())) {
        s = GetInnateCompatibility(person, p.GetSuperiorId());
        if (s <= 5) return 0;
    }
    // Without a valid superior the protagonist stands in for him, so a relative of the protagonist
    // then gets the 50 for kinship twice.
    const int superior = me.GetSuperiorId();
    const int m = bIsPersonId(superior) ? superior : Me();
    const int fr = p.GetFormerRelationFlag(), fv = p.GetFormerVassalFlag();
    // Former vassalage helps only while the former relation flag is 0. Flags 1 and 2 of the
    // relation add 200 to resistance instead.
    const int b = fr == 0 && fv == 1 ? 50 : fr == 0 && (fv == 2 || fv == 3) ? 10 : 0;
    // Duty 2, loyalty 60, s 40 and a compatibility of 30 with m, without ties or flags, give 60 -
    // 40 + 60 + 30 = 110. Skill level 2 brings a strength of 60 plus the draw, so the draw must be
    // above 50.
    const int resistance = 30 * p.GetDuty() - b - (bAreRelatives(person, Me()) ? 50 : 0) -
                           (bAreRelatives(person, m) ? 50 : 0) - s + p.GetLoyalty() + (fr == 1 || fr == 2 ? 200 : 0) +
                           GetInnateCompatibility(person, m);
    const int strength = 30 * k + (flag6 ? 20 : 0) + static_cast<int>(RandAlt(70)) + (flag17 ? 20 : 0);
    return resistance < strength ? 1 : 0;
}

int PersuadeToDirectVassalAction(int person) {
    CPerson& p = RecruitmentPerson(person);
    ISay(13145, person);
    Says(person, 13146);
    ISay(13147, person);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(p.GetSuperiorId()), 2);
    Says(person, 13148);
    ISay(13149, person);
    Says(person, 13150);
    ISay(13151, person);
    if (!bPersuadeSucceeds(person)) return Refuse(person, 13155, 13156);
    Says(person, 13152);
    ISay(13153, person);
    // The superior is read for the last line before SetStanding below changes the person's
    // standing.
    g_MessageText.SetPersonArg(static_cast<uint32_t>(p.GetSuperiorId()), 2);
    Says(person, 13154);
    p.SetStanding(1, PERSON_NONE);
    p.SetHomePlace(Pr().GetHomePlaceId());
    p.ClearJob();
    return 1;
}

// Returns 1 when the recruitment may go on. The early returns are cases that need no stipend
// question, such as the target of the current recruitment job or two people who are both in the
// upper classes.
int ConfirmRecruitStipend(int person) {
    CPerson& me = Pr();
    CPerson& p = RecruitmentPerson(person);
    if (IsRecruitJobType(me.GetJobType()) && me.GetJobTarget() == person) return 1;
    if (me.IsClassInUpperSet() && p.IsClassInUpperSet()) return 1;
    if (me.GetVassalStatus() == 2 || !me.IsClassPastFirstStep()) return 1;
    const int c = GetServiceOfferClass(person, Me());
    g_MessageText.SetStringArg(GetClassTitle(c), 0);
    ISay(10622, person);
    const int w = GetClassStipend(c);
    CPictureWindow window;
    // Stays 1 for an upper-class protagonist, who sees the row for this person alone and has no
    // limit checked.
    int canPay = 1;
    if (me.IsClassInUpperSet()) {
        DrawStipendRow(window, person, c);
    } else {
        const int t = DrawStipendTable(window, person, c, nullptr);
        const int own = me.nGetStipend();
        // With an own stipend of 500 and a table total of 420, a new stipend of 80 fits and 90
        // doesn't. The test own > t has to come first, because the unsigned difference would wrap
        // to a huge value if the total were larger.
        canPay = own > t && static_cast<unsigned>(own - t) >= static_cast<unsigned>(w);
    }
    window.Attach();
    window.SetVisible(1);
    int result = 0;
    if (canPay) {
        ISay(10625, person);
        result = InteractionTalk().AskYesNo(Me(), 10627, person);
        if (!result) ISay(10628, person);
    } else {
        ISay(10629, person);
    }
    // Reached both when the player says no and when the stipend can't be paid; in the second case
    // the question was never asked.
    if (!result) {
        Says(person, 10630);
        ISay(10631, person);
        Says(person, 10632);
    }
    window.SetVisible(0);
    window.Reset();
    return result;
}

// A result of 0 means the talk ended before any offer was made. An order names the job's client,
// and without one the protagonist's class decides who may speak for himself.
int RecruitOpening(int person, int onOrder) {
    AnnounceSecretArts(1070, 1081);
    if (onOrder) {
        OrderTalk(person, Pr().GetJobClient(), 10614);
        return 1;
    }
    if (Pr().IsClassInLowerFive()) return RecruitOpeningTalk(person);
    OfferTalk(person);
    return 1;
}

// A man on a recruitment job speaks in the name of his faction's head. Otherwise he needs a vassal
// status other than 2 and a class past the first step to make an offer of his own.
int RecruitOpeningTalk(int person) {
    CPerson& me = Pr();
    if (bOnRecruitJob()) {
        OrderTalk(person, HeadOfFaction(me.GetFactionId()), 10615);
        return 1;
    }
    if (me.GetVassalStatus() != 2 && me.IsClassPastFirstStep()) {
        OfferTalk(person);
        return 1;
    }
    ISay(10633, person);
    return 0;
}

// Returns 1 when nothing stands in the way. The checks run in order and the first that applies
// speaks its own refusal, so moving them changes which reason the player hears.
int CheckRecruitObstacles(int person) {
    CPerson& me = Pr();
    CPerson& p = RecruitmentPerson(person);
    const int lord = GetProtagonistFactionKind() == FACTION_KIND_FORCE && bIsValidFactionId(me.GetFactionId());
    // Inclination 3 refuses everybody and 2 refuses only a protagonist in a force. With 0 a force
    // meets no objection, while anyone else is turned away unless Chance(92) fails.
    const int inclination = p.GetServiceInclination();
    if (lord && !bIsOfficerId(person)) return Refuse(person, 16492, 10650);
    if (inclination == 3) return Refuse(person, 16493, 10650);
    if (lord && inclination == 2) return Refuse(person, 16493, 10650);
    if (!lord && inclination == 0 && Chance(92)) return Refuse(person, 16493, 10650);
    const int home = p.GetHomePlaceId();
    // An upper-class man doesn't leave while his home place is in battle.
    if (p.IsClassInUpperSet() && bIsValidPlaceId(home) && GetPlaceById(home).GetBattleFlag()) {
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(home), 0);
        return Refuse(person, 16494, 16495);
    }
    if (me.HasNoClass() || p.HasNoClass()) return 1;
    const int mine = me.GetFactionId(), theirs = p.GetFactionId();
    // The link is asked for in both directions, so one found from either side blocks the
    // recruitment.
    if (bAreFactionArmiesLinked(mine, theirs) || bAreFactionArmiesLinked(theirs, mine))
        return Refuse(person, 16496, 16495);
    return 1;
}

void RaiseIntimacyOnRecruit(int person) {
    // The closer the match, the larger the gain: a compatibility of 10 adds 45, 50 adds 25 and 100
    // adds nothing.
    RecruitmentPerson(person).AddIntimacy((50 - GetCompatibility(person, Me())) / 2 + 25);
}

// Has to run before the hire, while the person still belongs to his old faction; once both
// factions are the same it returns at once.
void ApplyRecruitConsequences(int person) {
    CPerson& p = RecruitmentPerson(person);
    const int f = Pr().GetFactionId(), g = p.GetFactionId();
    if (!bIsValidFactionId(f) || !bIsValidFactionId(g) || f == g) return;
    CFaction& F = GetFactionById(f);
    CFaction& G = GetFactionById(g);
    // Losing a man below the upper set costs 3 friendship on the recruiting side and nothing more.
    if (!p.IsClassInUpperSet()) {
        F.ReduceFriendship(g, 3);
        return;
    }
    F.ReduceFriendship(g, 5);
    G.AddHostilityMonths(f, 4);
    F.AddHostilityMonths(g, 4);
    if (G.IsForce()) {
        CForce& force = GetForceByIndex(g);
        // Raises the counter to at least 6; a higher value is kept.
        if (force.GetNeglectCounter() < 6) force.SetNeglectCounter(6);
    }
    // The arguments are crossed on purpose: each head drops a job he holds for a client in the
    // other faction.
    ClearHeadJobFromClientFaction(F.GetHeadId(), g);
    ClearHeadJobFromClientFaction(G.GetHeadId(), f);
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(f), 0);
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(g), 1);
    InteractionTalk().Narrate(F.IsForce() && G.IsForce() ? 16515 : 16516);
}

// Returns 2 when the opening ends the talk, 0 when the attempt fails or is called off, and 1 after
// a hire. World changes other than the job status wait until every refusal is past.
int RecruitPersonAction(int person, int recruiter, int onOrder) {
    CPerson& me = Pr();
    CPerson& p = RecruitmentPerson(person);
    if (bOnRecruitJob()) me.SetJobStatus(2);
    if (!RecruitOpening(person, onOrder)) return 2;
    if (!CheckRecruitObstacles(person)) {
        InteractionTalk().Sound(122);
        return 0;
    }
    // The roll is made before the subordinate check, so it uses its random draws even when that
    // check then refuses.
    const int ok = bPersuadeSucceeds(person);
    // A recruiter who is himself a vassal can't take on a man with subordinates matching the
    // standing bits, however well the persuasion went.
    if (bIsAnyPersonId(recruiter) && RecruitmentPerson(recruiter).GetVassalStatus() != 0 &&
        bHasSubordinates(person, 2)) {
        InteractionTalk().Sound(122);
        return Refuse(person, 10649, 10650);
    }
    if (!ok) {
        InteractionTalk().Sound(122);
        return Refuse(person, 10648, 10650);
    }
    InteractionTalk().Sound(121);
    // Taken before the hire, because the choice of hiring call further down must follow the class
    // he had when he was asked.
    const int upper = p.IsClassInUpperSet();
    const int F = me.GetFactionId(), G = p.GetFactionId();
    if (onOrder) {
        g_MessageText.SetPersonArg(static_cast<uint32_t>(me.GetJobClient()), 2);
        Says(person, 10642);
        ISay(10643, person);
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(me.GetHomePlaceId()), 0);
        Says(person, 10644);
    } else if (!upper) {
        Says(person, 10645);
        ISay(10646, person);
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(me.GetHomePlaceId()), 0);
        Says(person, 10647);
    } else {
        // Term and hostility are looked up only between two valid factions; otherwise they stay 0
        // and the first answer below is used, as allied is 0 too.
        const int valid = bIsValidFactionId(F) && bIsValidFactionId(G);
        CFaction& f = GetFactionById(F);
        const int allied = valid && f.GetRelationStatus(G) == RELATION_ALLIED;
        const int term = valid ? f.GetAllianceTerm(G) : 0;
        const int hostile = valid && f.IsForce() ? f.GetHostilityMonths(G) : 0;
        // He answers in two lines; the second is left standing under the
        // yes/no popup.
        auto answer = [person](MessageId first, MessageId second) {
            Says(person, first);
            InteractionTalk().SayWithoutWaiting(person, second, Me());
        };
        if (!allied || term || hostile) {
            // Not allied, bound by a term, or at odds: the months of hostility
            // are there to name only in the last case.
            if (hostile) g_MessageText.SetNumberArg(static_cast<uint32_t>(hostile), 0);
            answer(16497, 16498);
        } else if (bIsForceFactionId(G) && bIsMerchantHouseFactionId(F) &&
                   GetForceByIndex(G).bTradesWithHouse(FactionIdToMerchantHouseIndex(F))) {
            answer(16503, 16504);
        } else if (bIsMerchantHouseFactionId(G) && bIsForceFactionId(F) &&
                   GetForceByIndex(F).bTradesWithHouse(FactionIdToMerchantHouseIndex(G))) {
            answer(16505, 16506);
        } else {
            answer(16507, bIsForceFactionId(F) && bIsForceFactionId(G) ? 16508 : 16509);
        }
        // Saying no here costs nothing: intimacy, friendship and hostility are changed only
        // further down.
        if (!InteractionTalk().AskYesNoPopup()) {
            Says(person, 16511);
            return 0;
        }
        if (GetFactionKind(F) == GetFactionKind(G)) {
            Says(person, 16512);
            ISay(10646, person);
            if (QuerySubordinates(person, nullptr, 0, nullptr, PLACE_NONE, 7) >= 2) Says(person, 16513);
        } else {
            Says(person, 16514);
            ISay(10646, person);
            Says(person, 10644);
        }
    }
    RaiseIntimacyOnRecruit(person);
    ApplyRecruitConsequences(person);
    State().nAddEncounterCounter(2, 1);
    if (upper) {
        HireAsVassal(person, recruiter, 0, 0);
    } else {
        // A man below the upper set gets status 1 on an order or from a recruiter in the top class
        // set, and 2 from anyone else.
        const int status = onOrder ? 1 : bIsHeadClass(recruiter) ? 1 : 2;
        HireWithDefaultClass(person, status, recruiter, 1);
    }
    if (onOrder) {
        me.SetJobResult(1);
        me.SetJobStatus(3);
    }
    // A hire can also fulfil a job that wasn't an order to recruit. The tests come after the hire
    // so that they see the ownership it leaves behind; the target is a place for the first three
    // types and a country for type 29.
    const int type = me.GetJobType();
    const int target = me.GetJobTarget();
    if ((type == 28 || type == 61 || type == 92) && bIsValidPlaceId(target) &&
        GetPlaceById(target).GetOwnerFactionId() ==
            me.GetFactionId()) {  // NOLINT(bugprone-branch-clone) the cases follow the original's order
        me.SetJobResult(1);
        me.SetJobStatus(3);
    } else if (type == 29 && bAllCountryPlacesFriendly(me.GetFactionId(), target, 7)) {
        me.SetJobResult(1);
        me.SetJobStatus(3);
    }
    return ok;
}
