/*
 * Turns a request to serve someone into membership of that person's faction, as a chain of gates
 * in which the first refusal ends the talk with 0. EnterService puts the question, then runs
 * obstacles, acceptance, terms and conclusion in that order; his membership changes only in
 * JoinFaction. JoinFaction also writes the grudge flags, state mode and timer that the obstacle
 * check reads when he asks again later, so the two must agree on these values. Direct service
 * skips the gates and goes on to JoinFaction.
 */
#include "persons/entering_service.h"

#include "engine/base.h"
#include "persons/interaction_talk.h"
#include "persons/interaction_tools.h"
#include "ui/message_text.h"
#include "world/calendar.h"
#include "world/careers.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/ids.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_data.h"
#include "worldmap/status_panel.h"

#include <algorithm>

namespace {

CPerson& EnteringServicePerson(int id) { return GetAnyPersonById(id); }
CPerson& EnteringServicePr() { return EnteringServicePerson(Me()); }
int FactionOf(int person) { return EnteringServicePerson(person).GetFactionId(); }
int KindOf(int person) { return GetFactionKind(FactionOf(person)); }
CFaction& FactionHandle(int person) { return GetFactionById(FactionOf(person)); }
int IsHead(int person) { return EnteringServicePerson(person).IsClassInTopSet(); }
int IsPostId(int post) { return post >= 0 && post < POST_COUNT; }

// The head's class of a faction kind, whose title the talk names.
int HeadClassOfKind(int kind) {
    switch (kind) {
    case FACTION_KIND_MERCHANT_HOUSE: return 13;
    case FACTION_KIND_MOUNTAIN_BAND: return 18;
    case FACTION_KIND_WATER_BAND: return 23;
    default: return 8;
    }
}

void SetHeadTitleArg(int person) { g_MessageText.SetStringArg(GetClassTitle(HeadClassOfKind(KindOf(person))), 0); }

// Any of the traits that keep a person from forgiving an old break.
int bHoldsGrudge(CPerson& p) {
    return p.GetTrait16() == 2 || p.GetTemperament() == 0 || p.GetDuty() == 2 || p.GetSpirit() == 0 ||
           p.GetPrinciple() == 2 || p.bHasAttackExperience();
}

// The first place held by the lord that is in battle: 1 (and the refusal
// spoken) when it is a castle.
int bRefusedForBattle(int lord, int person, MessageId line) {
    uint32_t places[PLACE_COUNT];
    const int n = QueryPlacesOfLord(lord, places, 0, nullptr, COUNTRY_NONE, PROVINCE_ANY);
    for (int i = 0; i < n; ++i) {
        CPlace& place = GetPlaceById(static_cast<int>(places[i]));
        if (!place.GetBattleFlag()) continue;
        if (!bIsCastleId(static_cast<int>(places[i]))) return 0;
        g_MessageText.SetPlaceArg(places[i], 0);
        Says(person, line);
        ISay(16474, person);
        return 1;
    }
    return 0;
}

// The audience path of a castle-holding officer: 1 when the lord takes him.
int CheckAudienceObstacles(int person) {
    CPerson& pr = EnteringServicePr();
    CPerson& p = EnteringServicePerson(person);
    const int myFaction = pr.GetFactionId();
    const int cls = pr.GetClass();
    // Only an asker of class 6 or 7 before a person of class 8, with relation status 0 between the
    // factions, faces the tests below; otherwise the answer is 1.
    if (!((cls == 6 || cls == 7) && p.GetClass() == 8 &&
          GetFactionById(FactionOf(person)).GetRelationStatus(myFaction) == 0))
        return 1;
    Says(person, 16472);
    if (bRefusedForBattle(person, person, 16473)) return 0;
    if (bRefusedForBattle(Me(), person, 16475)) return 0;
    CFaction& f = FactionHandle(person);
    if (f.GetStateTimer() != 0) {
        Says(person, 16450);
        return 0;
    }
    if (f.GetStateMode() == 0) return 1;
    Says(person, 10384);
    ISay(16476, person);
    if (p.GetFormerRelationFlag() == 2 && p.GetTrait16() != 2 && p.GetTemperament() != 0 && p.GetDuty() != 2 &&
        p.GetSpirit() != 0 && p.GetPrinciple() != 2 && !p.bHasAttackExperience())
        Says(person, 16479);
    else if (p.GetFormerRelationFlag() == 1) Says(person, 16477);
    else Says(person, 16478);
    return 0;
}

// Puts each officer of class 33 whose sword master he is back to class 0. This happens whatever
// his calling; only the telling depends on it. The old home is passed in because JoinFaction may
// already have moved him.
void ListDisciplesReleased(int oldHome) {
    uint32_t ids[PERSON_BOUND];
    uint32_t freed[PERSON_BOUND];
    int count = 0;
    const int n = QueryPersons(ids, QP_DROP_PROTAGONIST, nullptr, FACTION_NONE, PLACE_NONE);
    for (int i = 0; i < n; ++i) {
        const int id = static_cast<int>(ids[i]);
        CPerson& d = EnteringServicePerson(id);
        if (d.GetClass() != 33 || !bIsOfficerId(id) || d.GetSwordMaster() != Me()) continue;
        d.SetClass(0, 1, 1);
        freed[count++] = ids[i];
    }
    if (GetProtagonistCalling() != 1) return;
    SetProtagonistCalling(0);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(oldHome), 0);
    if (count > 0) {
        InteractionTalk().Narrate(16466);
        InteractionTalk().ShowPersons(freed, count);
    } else {
        InteractionTalk().Narrate(16465);
    }
}

}  // namespace

// The min keeps the divisor from reaching zero at duty 3. Duty 0 gives 15, 1 gives 10, 2 and 3
// give 5, so a higher duty strengthens the pull.
int FollowerPullDivisor(int duty) { return (3 - std::min(duty, 2)) * 5; }

// Clearing the lowest bit gives an even index, that is an odd month number, later than the present
// month: index 0 and 1 both give 3, index 10 and 11 wrap round to 1.
int NextCouncilMonthNumber(int monthIndex) { return ((monthIndex + 2) & ~1) % 12 + 1; }

int EnterService(int person, int mode) {
    if (!bIsPersonId(person)) return 0;
    const int kind = KindOf(person);
    int skipQuestion = mode == 2;
    // This question comes ahead of the branch for mode 1, so direct service has to pass it too. A
    // yes here stands in for the usual question further down.
    if (GetProtagonistFactionKind() == FACTION_KIND_MERCHANT_HOUSE && kind == FACTION_KIND_FORCE &&
        GetProtagonistTable().nGetCarriedWeight() > 6000) {
        if (!InteractionTalk().AskYesNoText(16468)) {
            ISay(16440, person);
            return 0;
        }
        skipQuestion = 1;
    }
    if (mode == 1) {
        ServeDirectly(person);
        return 1;
    }
    MessageId question = 10362;
    if (kind == FACTION_KIND_MERCHANT_HOUSE) question = 10365;
    if (kind == FACTION_KIND_MOUNTAIN_BAND) question = 10363;
    if (kind == FACTION_KIND_WATER_BAND) question = 10364;
    if (mode == 3) {
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(FactionOf(person)), 0);
        question = 16470;
    }
    if (!skipQuestion && !InteractionTalk().AskYesNoText(question)) {
        ISay(16440, person);
        return 0;
    }
    if (!CheckServiceObstacles(person, mode)) return 0;
    if (!bAcceptsIntoService(person)) {
        RefuseService(person, mode);
        return 0;
    }
    if (!ConfirmServiceTerms(person, mode)) return 0;
    return ConcludeService(person, mode);
}

// Tests his own standing first, then what the other side remembers of him. The first obstacle
// speaks its refusal and returns 0, so the order of the tests decides which reason he hears when
// several apply.
int CheckServiceObstacles(int person, int mode) {
    CPerson& pr = EnteringServicePr();
    CPerson& p = EnteringServicePerson(person);
    CFaction& f = FactionHandle(person);
    const int startMode = f.GetStateMode();
    ISay(10366, person);
    Says(person, 10368);
    ISay(mode == 3 ? 16471 : 10370, person);
    Says(person, 16441);
    if (pr.IsClassInUpperSet()) {
        if (mode != 3) {
            Says(person, 16442);
            return 0;
        }
        return CheckAudienceObstacles(person);
    }
    if (pr.GetJobStatus() != 0) {
        Says(person, 16443);
        return 0;
    }
    const int instructed = GetProtagonistTable().GetInstructedFaction();
    if (instructed < FACTION_COUNT) {
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(instructed), 0);
        Says(person, 16444);
        return 0;
    }
    const int kind = KindOf(person);
    // State mode 2, which JoinFaction gives a faction he leaves, shuts him out of a mountain band
    // whatever its timer says, and so does a grudge counter above 0.
    if (kind == FACTION_KIND_MOUNTAIN_BAND) {
        const int band = FactionIdToMountainBandIndex(FactionOf(person));
        if (startMode == 2 || startMode == 3 || GetMountainBandTable().GetBand(band).GetGrudgeCounter() != 0) {
            Says(person, 16445);
            return 0;
        }
        const int fame = pr.GetFame();
        // Fame 60 against notoriety 40 is refused at the bar of 50 and passes at 80. Fame 60
        // against notoriety 60 passes either way, because fame must also be the greater of the
        // two.
        const int bar = bBandsKnowProtagonist() ? 80 : 50;
        if (fame >= bar && fame > pr.GetNotoriety()) {
            Says(person, 16446);
            Says(person, GetProtagonistTable().GetKinshipMode() != 0 ? 16448 : 16447);
            return 0;
        }
    }
    if (pr.GetNotoriety() >= 80 && kind != FACTION_KIND_MOUNTAIN_BAND) {
        Says(person, 16449);
        return 0;
    }
    // JoinFaction sets mode 2 and timer 6 on the faction he breaks with. While the timer is not 0
    // he is refused without regard to the person; after that the person's own flags and traits
    // decide.
    if (f.GetStateMode() != 0) {
        if (f.GetStateTimer() != 0) {
            Says(person, 16450);
            return 0;
        }
        Says(person, 10384);
        ISay(10386, person);
        if (p.GetFormerRelationFlag() == 1 || bHoldsGrudge(p)) {
            Says(person, 16451);
            return 0;
        }
        if (p.GetFormerRelationFlag() == 2) {
            Says(person, 16452);
            return 0;
        }
        return 1;
    }
    // Reached only at state mode 0, when the person may still remember him. A member who merely
    // saw him leave has vassal flag 3 and passes this block with relation flag 0 and no grudge
    // trait.
    if (p.GetFormerVassalFlag() != 0) {
        Says(person, 16453);
        ISay(16454, person);
        if (p.GetFormerRelationFlag() == 2) {
            Says(person, 16452);
            return 0;
        }
        if (p.GetFormerRelationFlag() == 1 || bHoldsGrudge(p)) {
            Says(person, 16451);
            return 0;
        }
    }
    if (mode == 2) {
        if (kind == FACTION_KIND_MOUNTAIN_BAND && pr.GetSkillLevel(7) == 0) {
            Says(person, 16485);
            ISay(16488, person);
            return 0;
        }
        if (kind == FACTION_KIND_WATER_BAND && pr.GetSkillLevel(3) == 0) {
            Says(person, 16486);
            ISay(16488, person);
            return 0;
        }
    }
    return 1;
}

// Weighs twice a score of closeness and renown against a bar of compatibility and rank. For class
// 8 in a force, compatibility 40 and no discount, the bar is 40 + 45 + 50 = 135: intimacy 60 with
// fame 80 scores 68, doubled 136, and is enough, while 67 is not. With a discount of 10 the bar
// falls to 131 and 66 will do.
int bAcceptsIntoService(int person) {
    CPerson& pr = EnteringServicePr();
    CPerson& p = EnteringServicePerson(person);
    // The discount shrinks only the compatibility part of the bar. Its two grounds add up, to 20
    // at most.
    int discount = 0;
    if (bIsOfficerId(person) && p.GetSwordMaster() == Me()) discount += 10;
    if (p.GetFormerVassalFlag() != 0 && p.GetFormerRelationFlag() == 0) discount += 10;
    const int kind = KindOf(person);
    int score;
    if (kind == FACTION_KIND_MOUNTAIN_BAND) {
        score = p.GetIntimacy() + pr.GetNotoriety() / 10 + (pr.GetSkillLevel(7) + 3) * 10;
    } else {
        score = p.GetIntimacy() + pr.GetFame() / 10;
        if (kind == FACTION_KIND_WATER_BAND) score += (pr.GetSkillLevel(3) + 2) * 10;
    }
    // Turns the class into a step within its faction kind: class 8 of a force gives 9, while 13,
    // 18 and 23 give 6 in theirs. Each step adds 5 to the bar.
    int rank = p.GetClass() + 1;
    if (kind == FACTION_KIND_MERCHANT_HOUSE) rank = p.GetClass() - 7;
    if (kind == FACTION_KIND_MOUNTAIN_BAND) rank = p.GetClass() - 12;
    if (kind == FACTION_KIND_WATER_BAND) rank = p.GetClass() - 17;
    const int bar = GetInnateCompatibility(Me(), person) * (100 - discount) / 100 + rank * 5 + 50;
    return 2 * score > bar ? 1 : 0;
}

void RefuseService(int person, int mode) {
    if (mode == 2) {
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(FactionOf(person)), 0);
        Says(person, 16487);
        ISay(16488, person);
    } else if (mode == 3) {
        Says(person, 16481);
        ISay(10410, person);
    } else if (IsHead(person)) {
        Says(person, 10398);
        ISay(10400, person);
    } else {
        Says(person, 10408);
        ISay(10410, person);
    }
}

int bHeadMakesOffer(int person) {
    CPerson& pr = EnteringServicePr();
    CPerson& p = EnteringServicePerson(person);
    if (!IsHead(person)) return 0;
    CFaction& f = FactionHandle(person);
    // The stronger the force, the more it asks: a power of 12000 gives 12000 / 5000 + 1 = 3, and
    // each skill tested below must reach level 3.
    const int k = f.nGetPower() / 5000 + 1;
    if (KindOf(person) != FACTION_KIND_FORCE) return 0;
    if (FactionOf(person) == pr.GetFactionId()) return 0;
    if (pr.IsClassInUpperSet()) return 0;
    if (f.GetStateTimer() != 0) return 0;
    if (GetProtagonistTable().GetInstructedFaction() < FACTION_COUNT) return 0;
    if (p.GetJobStatus() != 0) return 0;
    if (!AnySectHasLicenceScroll()) return 0;
    for (int skill : {5, 2, 4, 6})
        if (pr.GetSkillLevel(skill) < k) return 0;
    if (bIsOfficerId(person) && p.GetSwordMaster() == Me()) return 1;
    return p.GetIntimacy() >= 50 && p.GetNotoriety() <= 80 ? 1 : 0;
}

// A man of class 0 without an offer passes silently. Declining an offer ends the whole entry, and
// one who already holds a class must confirm a second time.
int ConfirmServiceTerms(int person, int mode) {
    const int offer = bHeadMakesOffer(person);
    const int commoner = EnteringServicePr().GetClass() == 0;
    if (commoner && !offer) return 1;
    if (mode == 2) {
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(FactionOf(person)), 0);
        Says(person, 16489);
    } else if (IsHead(person)) {
        Says(person, 16455);
    } else {
        SetHeadTitleArg(person);
        Says(person, 10402);
        ISay(10404, person);
        Says(person, 16456);
    }
    if (!offer) return 1;
    if (!Asks(person, 16457)) {
        Says(person, 16458);
        return 0;
    }
    if (commoner) return 1;
    Says(person, 16459);
    if (Asks(person, 16460)) return 1;
    Says(person, 16461);
    return 0;
}

int ConcludeService(int person, int mode) {
    if (mode == 2) {
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(FactionOf(person)), 0);
        Says(person, 16490);
        ISay(16491, person);
        Says(person, 10396);
        JoinFaction(person, 1, 2);
    } else if (mode == 3) {
        if (!Asks(person, 16460)) {
            Says(person, 16461);
            return 0;
        }
        Says(person, 16482);
        ISay(16483, person);
        Says(person, 10392);
        JoinFaction(person, 0, 3);
        GetProtagonistTable().nAddEncounterCounter(6, 1);
    } else {
        if (IsHead(person)) {
            Says(person, 16462);
            ISay(10390, person);
            Says(person, 10392);
            ISay(10394, person);
            Says(person, 10396);
        } else {
            Says(person, 10405);
            ISay(10406, person);
            g_MessageText.SetPersonArg(static_cast<uint32_t>(EnteringServicePerson(person).GetSuperiorId()), 2);
            Says(person, 10407);
        }
        JoinFaction(person, 1, mode);
    }
    ChooseProtagonistRival();
    AdvanceTimeSteps(1);
    RedrawStatusPanel();
    return 1;
}

void ServeDirectly(int person) {
    if (IsHead(person)) {
        Says(person, 10388);
        ISay(10390, person);
        Says(person, 10392);
        ISay(10394, person);
        Says(person, 10396);
    } else {
        SetHeadTitleArg(person);
        Says(person, 10402);
        ISay(10404, person);
        Says(person, 10405);
        ISay(10406, person);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(EnteringServicePerson(person).GetSuperiorId()), 2);
        Says(person, 10407);
    }
    CPerson& pr = EnteringServicePr();
    // A floor, not an award: 250 becomes 600 and 900 stays. For a force JoinFaction later sets the
    // same merit to the threshold of his new class.
    if (pr.GetMeritOfKind(FACTION_KIND_FORCE) < 600) pr.SetMeritOfKind(FACTION_KIND_FORCE, 600);
    JoinFaction(person, 1, 0);
    ChooseProtagonistRival();
    AdvanceTimeSteps(1);
    RedrawStatusPanel();
}

// The order matters here. Old faction, old home and subordinates are read first, because his
// record is overwritten further down while the break and the followers still need the former
// values. His new class, home and faction are written before his men choose, since those who
// follow take them over.
void JoinFaction(int person, int announce, int mode) {
    const int me = Me();
    CPerson& pr = EnteringServicePr();
    CPerson& p = EnteringServicePerson(person);
    const int oldFaction = pr.GetFactionId();
    const int oldHome = pr.GetHomePlaceId();
    uint32_t subs[PERSON_BOUND];
    const int subCount = QuerySubordinates(me, subs, 1, nullptr, PLACE_NONE, 0x7);

    // The break with the old faction.
    if (!pr.HasNoClass()) {
        pr.nAddNotoriety(5);
        pr.nSubFame(5);
        const int oldHead = bIsValidFactionId(oldFaction) ? GetFactionById(oldFaction).GetHeadId() : PERSON_NONE;
        // Head and superior may be the same person, who is then handled twice with the same
        // values. The teacher bond is cut in both directions.
        for (int former : {oldHead, pr.GetSuperiorId()}) {
            if (!bIsPersonId(former)) continue;
            CPerson& f = EnteringServicePerson(former);
            f.SetFormerVassalFlag(2);
            f.SetFormerRelationFlag(1);
            if (!bIsOfficerId(former)) continue;
            if (f.GetSwordMaster() == me) GetOfficerById(former).SetSwordMaster(PERSON_NONE);
            if (bIsOfficerId(me) && pr.GetSwordMaster() == former) GetOfficerById(me).SetSwordMaster(PERSON_NONE);
        }
    }

    // His place in the new faction.
    const int newFaction = FactionOf(person);
    const int newKind = GetFactionKind(newFaction);
    const int standing = IsHead(person) ? 1 : 2;
    // Worked out while he still belongs to the old faction. Mode 3 makes no use of it, as class,
    // home and merit stay as they were.
    const int cls = GetServiceOfferClass(me, person);
    if (mode != 3) {
        pr.SetClass(cls, 1, 1);
        pr.SetHomePlace(p.GetHomePlaceId());
    }
    pr.SetStanding(standing, standing == 2 ? person : PERSON_NONE);
    pr.SetFaction(newFaction);
    pr.ClearJob();
    if (mode != 3) pr.SetMeritOfKind(newKind, GetClassMeritThreshold(cls));
    pr.SetQualified(0);
    // A post is kept only in a force, and only if the person he asked has none of a lower number.
    // With that person on 3 and himself on 5 he loses it; the other way round it stays.
    if (IsPostId(pr.GetPost()) &&
        (newKind != FACTION_KIND_FORCE || (IsPostId(p.GetPost()) && p.GetPost() < pr.GetPost())))
        pr.SetPost(POST_NONE);
    RefreshStatusPanelOrders();
    CFaction& f = GetFactionById(newFaction);
    const int master = f.GetMasterForce();
    if (newKind != FACTION_KIND_FORCE && bIsForceIdInRange(master)) GetForceByIndex(master).SetLordType(0);
    g_World.nRestartCouncilCountdown();
    if (newKind == FACTION_KIND_MOUNTAIN_BAND || newKind == FACTION_KIND_WATER_BAND)
        g_World.SetWarBanEndDay(5 + Rand(5));

    // The grudges of the two factions.
    f.SetStateMode(0);
    f.SetStateTimer(0);
    for (int i = 0; i < subCount; ++i) {
        CPerson& s = EnteringServicePerson(static_cast<int>(subs[i]));
        s.SetFormerVassalFlag(0);
        s.SetFormerRelationFlag(0);
    }
    if (newKind == FACTION_KIND_MOUNTAIN_BAND)
        GetMountainBandTable().GetBand(FactionIdToMountainBandIndex(newFaction)).SetGrudgeCounter(0);
    if (bIsValidFactionId(oldFaction)) {
        GetFactionById(oldFaction).SetStateMode(2);
        GetFactionById(oldFaction).SetStateTimer(6);
    }

    ListDisciplesReleased(oldHome);

    // His men follow him or stay.
    const int head = f.GetHeadId();
    uint32_t stayed[PERSON_BOUND];
    int stayCount = 0, followCount = 0;
    for (int i = 0; i < subCount; ++i) {
        const int id = static_cast<int>(subs[i]);
        CPerson& s = EnteringServicePerson(id);
        RemovePersonFromArmies(id);
        const int sFaction = s.GetFactionId();
        // Read before the man can change sides, so it is the home of the head he has served under
        // until now.
        const int sHeadHome = bIsValidFactionId(sFaction)
                                  ? EnteringServicePerson(GetFactionById(sFaction).GetHeadId()).GetHomePlaceId()
                                  : s.GetHomePlaceId();
        // These men are not asked. They go back under their own head with intimacy 1, and they are
        // left out of the list of those who stayed.
        if (s.GetVassalStatus() != 2 || !bIsOfficerId(id) || !pr.IsClassPastFirstStep()) {
            s.SetIntimacy(1);
            s.SetStanding(1, PERSON_NONE);
            s.SetHomePlace(sHeadHome);
            continue;
        }
        // He follows when the pull beats the hold. Compatibility 60 with the new head, intimacy 90
        // and duty 1 give 150 / 10 = 15. A compatibility of 16 with the protagonist holds him
        // back, but for a disciple it counts as 16 * 90 / 100 = 14 and he goes.
        const unsigned pull = static_cast<unsigned>(GetInnateCompatibility(head, id) + s.GetIntimacy()) /
                              static_cast<unsigned>(FollowerPullDivisor(s.GetDuty()));
        const int d = s.GetSwordMaster() == me ? 10 : 0;
        const int hold = GetInnateCompatibility(me, id) * (100 - d) / 100;
        if (static_cast<int>(pull) > hold) {
            if (GetFactionKind(sFaction) == FACTION_KIND_MOUNTAIN_BAND)
                GetMountainBandTable().GetBand(FactionIdToMountainBandIndex(sFaction)).SetGrudgeCounter(0);
            s.SetFaction(newFaction);
            s.SetHomePlace(pr.GetHomePlaceId());
            s.SetClass(GetServiceOfferClass(id, me), 1, 1);
            // Followers keep their standing towards him only when he serves the head directly;
            // otherwise they get standing 1 and no superior.
            if (standing == 2) s.SetStanding(1, PERSON_NONE);
            if (IsPostId(s.GetPost()) &&
                (newKind != FACTION_KIND_FORCE || (IsPostId(pr.GetPost()) && s.GetPost() > pr.GetPost())))
                s.SetPost(POST_NONE);
            s.ClearJob();
            ++followCount;
        } else {
            s.SetStanding(1, PERSON_NONE);
            s.SetHomePlace(sHeadHome);
            s.SetFormerVassalFlag(1);
            s.SetFormerRelationFlag(1);
            stayed[stayCount++] = subs[i];
        }
    }
    if (stayCount > 0) {
        g_MessageText.SetPersonArg(
            static_cast<uint32_t>(bIsValidFactionId(oldFaction) ? GetFactionById(oldFaction).GetHeadId() : PERSON_NONE),
            0);
        InteractionTalk().Narrate(15044);
        InteractionTalk().Close();
        InteractionTalk().ShowPersons(stayed, stayCount);
    } else if (followCount > 0) {
        g_MessageText.SetPersonArg(static_cast<uint32_t>(me), 0);
        InteractionTalk().Narrate(15043);
    }

    // The members of the old faction remember he left.
    if (bIsValidFactionId(oldFaction)) {
        uint32_t members[PERSON_BOUND];
        // Runs after the followers have changed faction, so they are not found here. Only a flag
        // of 0 becomes 3, which keeps the 2 of the former head and superior and the 1 of men who
        // stayed.
        const int n = QueryPersons(members, QP_DROP_PROTAGONIST, nullptr, oldFaction, PLACE_NONE);
        for (int i = 0; i < n; ++i) {
            CPerson& m = EnteringServicePerson(static_cast<int>(members[i]));
            if (m.GetFormerVassalFlag() == 0) m.SetFormerVassalFlag(3);
        }
    }

    int subordinates = 0;
    if (pr.nGetStipend() < nSumSubordinateStipends(&subordinates)) ISay(16467, person);

    if (announce) {
        Says(person, 10411);
        Says(person, 10412);
        Says(person, 10420);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(NextCouncilMonthNumber(GetMonth())), 0);
        Says(person, 10428);
        ISay(10436, person);
    }
}
