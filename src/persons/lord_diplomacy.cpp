/*
 * Carries out a talk between the protagonist and the head of another faction, and writes its
 * outcome into relations, friendship, alliance terms and hostility. A carried job aimed at that
 * faction is run directly; otherwise a menu picks the business, and both routes meet in
 * DispatchDiplomacyJob, which hands a job number to one handler. Handlers fill the shared message
 * arguments first, then put the opening question, decide, speak the answer, change the faction
 * data and record the job before the talk closes. They return 0 when the talk breaks off early and
 * 1 once the business was heard, even if it was refused.
 */
#include "persons/lord_diplomacy.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "facilities/scene_panels.h"
#include "melee/fight.h"
#include "persons/interaction_talk.h"
#include "persons/interaction_tools.h"
#include "shell/game_shell.h"
#include "sim/diplomacy.h"
#include "sim/random_alt.h"
#include "ui/message_text.h"
#include "ui/popup_menu.h"
#include "world/army_table.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

namespace {

constexpr int kEloquence = 13;  // 辯才
constexpr int kEtiquette = 12;  // 禮法
constexpr int kCharm = 4;       // 魅力
constexpr int kIntellect = 3;   // 智謀
// Announced before the persuasion tests. In the two gift handlers it counts for more: when
// ShowOwnedCatalogueCard reports it, the friendship score rises by 30 percent and the value of war
// funds by 20 percent.
constexpr int kSecretArtCard = 1069;

CPerson& LordDiplomacyPerson(int id) { return GetAnyPersonById(id); }
CPerson& LordDiplomacyPr() { return LordDiplomacyPerson(Me()); }
int Mine() { return GetProtagonistFactionId(); }
CFaction& M() { return GetFactionById(Mine()); }
int HeadOf(int faction) { return GetFactionById(faction).GetHeadId(); }
int Skill(int s) { return LordDiplomacyPr().GetSkillLevel(s); }

// Slots 0 and 1 belong to the global message text, so this has to run before the first line that
// names the two sides is spoken.
void Affiliations(int first, int second) {
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(first), 0);
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(second), 1);
}

// The job of this command that he carries, or -1.
int CarriedJob(std::initializer_list<int> types) {
    // The first listed type he holds wins. Handlers read the -1 as a talk on his own initiative:
    // RecordJob then does nothing, and the protagonist's counter is raised instead.
    for (int t : types)
        if (LordDiplomacyPr().HasJob(t)) return t;
    return -1;
}

// Status 3 takes the job out of the 1 or 2 that RunDiplomacyWithLord accepts, so it is not
// dispatched a second time. The deduction is capped by the funds left: 5000 spent with 3000 left
// takes off 3000.
void RecordJob(int job, int success, int spent = 0) {
    if (job < 0) return;
    LordDiplomacyPr().SetJobResult(success ? 1 : 0);
    LordDiplomacyPr().SetJobStatus(3);
    if (spent > 0) LordDiplomacyPr().nSubJobFunds(std::min(spent, LordDiplomacyPr().GetJobFundsLeft()));
}

void Experience(int skill, int n) { AddProtagonistSkillExperience(skill, n, 1); }

// The regular ending. Paths that refuse or give up speak their own line and close the talk
// themselves, so they must not come through here as well.
void End(int head) {
    Says(head, 6592);
    InteractionTalk().Close();
}

// The opening question; on a no the refusal. 1 when the head listens.
int Open(int head, MessageId question, MessageId refusal) {
    // A refusal already closes the talk here, so the caller only has to return 0.
    if (Asks(head, question)) return 1;
    Says(head, refusal);
    InteractionTalk().Close();
    return 0;
}

// The protagonist's attack job is checked only after a success on his own initiative, while the
// faction's fulfilled attack jobs are ended on every call, refusals included.
void CheckAndEndAttackJobs(int faction, int checkKind, int success, int job) {
    if (success && job < 0) CheckProtagonistAttackJob(faction, checkKind);
    EndFulfilledAttackJobs(Mine());
}

void HostilityBoth(int faction, int v) { M().SetHostilityBoth(faction, v); }

// Only ever lengthens the term: with a minimum of 10, a term of 4 becomes 10 and one of 14 stays.
void KeepAllianceTermAtLeast(int faction, int months) {
    if (M().GetAllianceTerm(faction) < months) M().SetAllianceTermBoth(faction, months);
}

// The id is tested before the lookup, so an army whose target is not a valid place matches no
// faction.
int IsPlaceOf(int place, int faction) {
    return bIsValidPlaceId(place) && GetPlaceById(place).GetOwnerFactionId() == faction ? 1 : 0;
}

// A gift in 貫 from 3000 to his money / 10; -1 when he gave it up.
int AskGift(int head, MessageId giveUp, MessageId confirm) {
    // Works in 貫, a tenth of the gold unit, so callers pay gift * 10. Cancelling asks whether he
    // gives up, and a no leads back to the amount, as does declining the confirmation. Callers
    // must first make sure that a tenth of his gold reaches 3000, or the minimum would exceed the
    // maximum.
    for (;;) {
        const int most = GetProtagonistGold() / 10;
        const int gift = InteractionTalk().AskAmount(3000, most, Big5C("貫"),
                                                     GoldAmountPrompt(Big5C("要交出多少呢？"), 3000, most).c_str());
        if (gift < 0) {
            if (InteractionTalk().AskYesNo(Me(), giveUp, head)) return -1;
            continue;
        }
        if (InteractionTalk().AskYesNo(Me(), confirm, head)) return gift;
    }
}

// Clears only ordinary jobs, those below JOB_SPECIAL, and only if the given faction is the client;
// work for anyone else is kept.
void ClearJobWithClient(int person, int clientFaction) {
    if (!bIsPersonId(person)) return;
    CPerson& p = LordDiplomacyPerson(person);
    if (p.GetJobType() < JOB_SPECIAL && p.GetJobClientFaction() == clientFaction) p.ClearJob();
}

// Armies on the march between the two sides fail the gift outright, before the persuasion test is
// run.
int GiftPersuasion(int faction, int gift) {
    return !AreFactionsMarchingOnEachOther(faction) && TestPeacePersuasion(Me(), faction, gift) ? 1 : 0;
}

// Friendship is set to 9, not raised by 9, and the relation status is left as it was.
void MakePeace(int faction) {
    M().SetFriendship(faction, 9);
    HostilityBoth(faction, 0);
    KeepAllianceTermAtLeast(faction, 10);
}

// The menu's job types by the protagonist's faction kind: force, house,
// mountain band, water band.
constexpr int kMenuJobs[7][4] = {
    {21, 90, 58, 90}, {25, 90, 58, 90}, {19, 90, 53, 85}, {20, 90, 54, 86},
    {24, 90, 57, 89}, {23, 90, 56, 88}, {23, 90, 56, 88},
};

}  // namespace

// The three ranges are the same kinds of business numbered separately for the different faction
// kinds. Each number accepted here needs its own case in DispatchDiplomacyJob, because the default
// there demands surrender.
int IsDiplomacyJobType(int type) {
    return (type >= 19 && type <= 25) || (type >= 53 && type <= 58) || (type >= 85 && type <= 90) || type == 102 ||
                   type == 107
               ? 1
               : 0;
}

// Looks in both directions: an active army of either side heading for a place the other owns is
// enough. An invalid faction on either side gives 0.
int AreFactionsMarchingOnEachOther(int faction) {
    const int mine = Mine();
    if (!bIsValidFactionId(mine) || !bIsValidFactionId(faction)) return 0;
    for (int i = 0; i < ARMY_COUNT; ++i) {
        CArmy& army = GetArmyByIndex(i);
        if (!army.IsActive()) continue;
        const int owner = army.GetOwnerFactionId(0);
        const int target = army.GetTargetPlaceId();
        if ((owner == mine && IsPlaceOf(target, faction)) || (owner == faction && IsPlaceOf(target, mine))) return 1;
    }
    return 0;
}

// A higher compatibility number makes success harder, and one point of eloquence weighs as much as
// four of etiquette. With compatibility 40, etiquette 3, eloquence 2, friendship 8 and no flag,
// the right side is 0 + 1 + 4 + 2 = 7 and the left is 4 plus the draw, so a draw below 3 passes.
// The flag would lift the right side to 10.
int bPassesDiplomacyPersuasion(int faction) {
    const int compatibility = GetCompatibility(HeadOf(Mine()), HeadOf(faction));
    const int lhs = Rand(7) + compatibility / 10;
    const int rhs = (GetProtagonistTable().IsFlag54Set(5) ? 3 : 0) + Skill(kEtiquette) / 2 + Skill(kEloquence) * 2 +
                    M().GetFriendship(faction) / 4;
    return lhs < rhs ? 1 : 0;
}

// The menu is skipped only when the carried job is still open and its target is this very faction;
// a diplomacy job meant for someone else leaves him with the menu.
int RunDiplomacyWithLord(int head) {
    if (!bIsAnyPersonId(head)) return 0;
    const int faction = LordDiplomacyPerson(head).GetFactionId();
    const int status = LordDiplomacyPr().GetJobStatus();
    const int type = LordDiplomacyPr().GetJobType();
    if ((status == 1 || status == 2) && IsDiplomacyJobType(type) && LordDiplomacyPr().GetJobTarget() == faction)
        return DispatchDiplomacyJob(type, faction);
    return RunDiplomacyMenu(faction);
}

int RunDiplomacyMenu(int faction) {
    static const char* const labels[7] = {Big5C("支配"), Big5C("親善"), Big5C("同盟"),      Big5C("摒棄同盟"),
                                          Big5C("和睦"), Big5C("宣戰"), Big5C("贈與軍資金")};
    const int mine = Mine();
    CFaction& m = M();
    CFaction& t = GetFactionById(faction);
    const int r = m.GetRelationStatus(faction);
    const int level = m.GetFriendshipLevel(faction);
    const int bothMountain = m.IsMountainBand() && t.IsMountainBand();
    const int bothWater = m.IsWaterBand() && t.IsWaterBand();
    const int tIsBand = t.IsMountainBand() || t.IsWaterBand();
    const int mIsBand = m.IsMountainBand() || m.IsWaterBand();
    const int mMaster = m.GetMasterForce(), tMaster = t.GetMasterForce();
    uint32_t enabled[7] = {};
    // An existing relation can be broken from the menu only between two bands of the same kind.
    if (r != 0) enabled[3] = bothMountain || bothWater;
    if (r == 0) {
        // Domination is offered to a force facing a band that has no master yet.
        enabled[0] = tIsBand && m.IsForce() && !bIsValidFactionId(tMaster);
        // At friendship level 0 a band can only sue for peace here; alliance and war need a level
        // above 0 and two bands of the same kind.
        if (level == 0) enabled[4] = mIsBand;
        if (level > 0 && (bothMountain || bothWater)) {
            // Two bands may ally under the same master or when both are free, but war needs both
            // free and no alliance term still running.
            enabled[2] = mMaster == tMaster || (!bIsValidFactionId(mMaster) && !bIsValidFactionId(tMaster));
            enabled[5] = !bIsValidFactionId(mMaster) && !bIsValidFactionId(tMaster) && m.GetAllianceTerm(faction) == 0;
        }
    }
    enabled[1] = m.IsForce() || (mIsBand && level > 0);
    // A house gets the war funds entry in place of the friendship one; in its column of kMenuJobs
    // both lead to job 90.
    if (m.IsMerchantHouse()) {
        enabled[1] = 0;
        enabled[6] = 1;
    }
    MenuDesc menu;
    InitMenuDesc(&menu, labels, 7, 0x59, nullptr, nullptr, enabled, nullptr, nullptr, nullptr, nullptr, 13);
    const int chosen = InteractionTalk().AskMenu(&menu, HeadOf(faction), 6551, Me());
    // Covers a cancelled menu as well as an entry that is not enabled, so nothing below sees a
    // choice outside the table.
    if (chosen < 0 || chosen > 6 || !enabled[chosen]) return 0;
    // The faction kind is the column of kMenuJobs, and the clamp keeps it within the four columns.
    const int kind = std::clamp(GetFactionKind(mine), 0, 3);
    return DispatchDiplomacyJob(kMenuJobs[chosen][kind], faction);
}

// Numbers sharing a case differ only in the kind of faction that gives the job, and the handler
// looks up again which of them he carries. Any number not listed falls to the surrender demand, so
// a new job type needs a case here.
int DispatchDiplomacyJob(int jobType, int faction) {
    switch (jobType) {
    case 19:
    case 53:
    case 85: return ProposeAlliance(faction);
    case 20:
    case 54:
    case 86: return BreakAlliance(faction);
    case 21: return ClaimDomination(faction);
    case 22:
    case 55:
    case 87: return OfferSubmission(faction);
    case 23:
    case 56:
    case 88: return DeclareWar(faction);
    case 24:
    case 57:
    case 89: return ProposePeace(faction);
    case 25:
    case 58:
    case 90: return OfferFriendship(faction);
    case 102: return GiveWarFunds(faction);
    case 107: return ResignAsPurveyor(faction);
    default: return PersuadeToSurrender(faction);
    }
}

// Success needs no march between the sides and a passed persuasion test. Experience is earned with
// or without a job, but the counter goes up only without one.
int ProposeAlliance(int faction) {
    const int head = HeadOf(faction);
    Affiliations(Mine(), faction);
    if (!Open(head, 6555, 6559)) return 0;
    AnnounceSecretArts(kSecretArtCard, CATALOGUE_NONE);
    const int job = CarriedJob({19, 53, 85});
    const int ok = !AreFactionsMarchingOnEachOther(faction) && bPassesDiplomacyPersuasion(faction);
    if (ok) {
        Says(head, 6556);
        M().ChangeRelation(faction, RELATION_ALLIED);
        M().AddFriendship(faction, 6);
        Experience(kEloquence, 5);
        Experience(kEtiquette, 5);
        HostilityBoth(faction, 0);
        M().SetAllianceTermBoth(faction, 0);
        if (job < 0) AddProtagonistCounter(1, 6);
    } else {
        Says(head, 6558);
    }
    RecordJob(job, ok);
    CheckAndEndAttackJobs(faction, 0, ok, job);
    End(head);
    return 1;
}

// Besides the persuasion, neither side may already have a master; failing that gives the same
// refusal as a failed test. Unlike in ProposeAlliance, experience comes only when he acts without
// a job.
int OfferSubmission(int faction) {
    const int head = HeadOf(faction);
    Affiliations(Mine(), faction);
    if (!Open(head, 3282, 3285)) return 0;
    AnnounceSecretArts(kSecretArtCard, CATALOGUE_NONE);
    const int job = CarriedJob({22, 55, 87});
    const int ok = !AreFactionsMarchingOnEachOther(faction) && bPassesDiplomacyPersuasion(faction) &&
                   !bIsValidFactionId(M().GetMasterForce()) &&
                   !bIsValidFactionId(GetFactionById(faction).GetMasterForce());
    if (ok) {
        g_MessageText.SetPersonArg(static_cast<uint32_t>(HeadOf(Mine())), 0);
        Says(head, 3283);
        M().ChangeRelation(faction, RELATION_SERVES);
        M().SetFriendship(faction, 9);
        HostilityBoth(faction, 0);
        KeepAllianceTermAtLeast(faction, 10);
        if (job < 0) {
            AddProtagonistCounter(1, 6);
            Experience(kEloquence, 5);
            Experience(kEtiquette, 5);
        }
    } else {
        Says(head, 3284);
        // A refusal costs 2 friendship only above 3: 4 drops to 2, while 3 stays.
        if (M().GetFriendship(faction) > 3) M().ReduceFriendship(faction, 2);
    }
    RecordJob(job, ok);
    End(head);
    return 1;
}

// Low spirit and temperament in the head raise the chance, and the messenger's eloquence lowers
// it. Spirit 1 and temperament 1 give 30; eloquence 1 with a draw of 0 takes off 10, leaving 20. A
// negative difference becomes 0. The draw is made anew on each call, so the result can vary for
// the same head.
int nMessengerAttackChance(int head) {
    CPerson& h = LordDiplomacyPerson(head);
    const int eloquence = Skill(kEloquence);
    const int first = ((5 - h.GetSpirit()) - h.GetTemperament()) * 10;
    const int second = (Rand(static_cast<uint16_t>(eloquence)) + eloquence) * 10;
    return std::max(first - second, 0);
}

// Returns 1 when the head attacked, in which case the talk has been closed here; on 0 the caller
// still has to end it.
int RiskMessengerAttack(int faction) {
    const int head = HeadOf(faction);
    const int p = nMessengerAttackChance(head);
    // A chance of 0 is drawn too, and fails.
    if (!Chance(static_cast<uint32_t>(p))) return 0;
    Says(head, 6674);
    ISay(6675, head);
    Says(head, 6676);
    ISay(6677, head);
    Says(head, 6678);
    // The talk is closed before the fight and taken up again for the lines after it, hence the
    // second Close at the end.
    InteractionTalk().Close();
    CFaction& t = GetFactionById(faction);
    const int encounter = t.IsMountainBand() ? 62 : t.IsWaterBand() ? 63 : 61;
    const int won = bRunSceneFight(encounter, head, nullptr);
    // If the shell has a request pending after the fight, the outcome is not applied: no closing
    // lines, no loss of friendship and no game over from here.
    if (g_Shell.nGetRequestCode() != REQUEST_NONE) return 1;
    if (won) {
        Says(head, 6679);
        ISay(6680, head);
        M().ReduceFriendship(faction, 6);
        LordDiplomacyPerson(head).SetIntimacy(1);
    } else {
        Says(head, 6681);
        ISay(6682, head);
        g_Shell.RequestGameOver(0, head, 2);
    }
    InteractionTalk().Close();
    return 1;
}

int BreakAlliance(int faction) {
    const int mine = Mine();
    const int head = HeadOf(faction);
    Affiliations(mine, faction);
    if (!Open(head, 6552, 6554)) return 0;
    const int job = CarriedJob({20, 54, 86});
    // Has to be read before ChangeRelation, since the old status decides which branch applies.
    const int r = M().GetRelationStatus(faction);
    CFaction& t = GetFactionById(faction);
    Says(head, 6553);
    // Leaving a master weighs heavier than ending an alliance: 12 months of hostility against 6.
    // The head of the protagonist's faction drops work he was doing for the former master; in the
    // other branch it is the other head who drops work for us.
    if (r == RELATION_SERVES) {
        M().ChangeRelation(faction, RELATION_NONE);
        M().SetFriendshipLevel(faction, 1);
        ClearJobWithClient(HeadOf(mine), faction);
        t.AddHostilityMonths(mine, 12);
        if (M().IsForce()) InteractionTalk().Narrate(3264);
    } else if (r == RELATION_ALLIED || r == RELATION_MASTER_OF) {
        M().ChangeRelation(faction, RELATION_NONE);
        M().ReduceFriendship(faction, 5);
        ClearJobWithClient(head, mine);
        t.AddHostilityMonths(mine, 6);
        if (M().IsForce()) InteractionTalk().Narrate(3263);
    }
    if (job < 0) AddProtagonistCounter(1, 4);
    // Recorded before the possible attack, so the job counts as done whatever the fight brings.
    RecordJob(job, 1);
    if (!RiskMessengerAttack(faction)) End(head);
    return 1;
}

// Nothing is tested here: once the head listens, the war is declared and a carried job succeeds.
// Relation, friendship and alliance term are wiped, and the other side gains 6 months of hostility
// towards us.
int DeclareWar(int faction) {
    const int mine = Mine();
    const int head = HeadOf(faction);
    Affiliations(mine, faction);
    if (!Open(head, 6560, 6562)) return 0;
    const int job = CarriedJob({23, 56, 88});
    Says(head, 6561);
    M().ChangeRelation(faction, RELATION_NONE);
    M().SetFriendship(faction, 0);
    GetFactionById(faction).AddHostilityMonths(mine, 6);
    M().SetAllianceTermBoth(faction, 0);
    if (M().IsForce()) InteractionTalk().Narrate(3271);
    if (job < 0) AddProtagonistCounter(1, 4);
    RecordJob(job, 1);
    End(head);
    return 1;
}

// Even a success costs 3 friendship. A refusal costs 2, and if the protagonist's faction is a
// force it also brings 6 months of hostility and ends the alliance term.
int ClaimDomination(int faction) {
    const int mine = Mine();
    const int head = HeadOf(faction);
    Affiliations(mine, faction);
    if (!Open(head, 6572, 6575)) return 0;
    AnnounceSecretArts(kSecretArtCard, CATALOGUE_NONE);
    const int job = CarriedJob({21});
    const int ok = !AreFactionsMarchingOnEachOther(faction) && TestSubmissionPersuasion(Me(), faction, 0);
    CFaction& t = GetFactionById(faction);
    if (ok) {
        Says(head, 6573);
        // Runs before the target's relation to us changes. Each other active force that has any
        // relation with the target gains 3 months of hostility towards it.
        if (t.IsForce())
            for (int x = 0; x < FORCE_COUNT; ++x) {
                if (x == faction || x == mine) continue;
                CFaction& other = GetFactionById(x);
                if (other.IsActive() && other.GetRelationStatus(faction) != RELATION_NONE)
                    other.AddHostilityMonths(faction, 3);
            }
        M().ChangeRelation(faction, RELATION_MASTER_OF);
        HostilityBoth(faction, 0);
        M().ReduceFriendship(faction, 3);
        Experience(kEloquence, 5);
        if (job < 0) AddProtagonistCounter(1, 8);
    } else {
        Says(head, 6574);
        M().ReduceFriendship(faction, 2);
        if (M().IsForce()) {
            t.AddHostilityMonths(mine, 6);
            M().SetAllianceTermBoth(faction, 0);
            InteractionTalk().Narrate(3265);
        }
    }
    RecordJob(job, ok);
    CheckAndEndAttackJobs(faction, 0, ok, job);
    End(head);
    return 1;
}

// Uses the same test as ClaimDomination with 1 as its last argument. No carried job is looked up,
// so the counter and experience follow from success alone, and the -1 passed on lets a success
// check the attack job.
int PersuadeToSurrender(int faction) {
    const int mine = Mine();
    const int head = HeadOf(faction);
    Affiliations(mine, faction);
    if (!Open(head, 6587, 6591)) return 0;
    AnnounceSecretArts(kSecretArtCard, CATALOGUE_NONE);
    const int ok = !AreFactionsMarchingOnEachOther(faction) && TestSubmissionPersuasion(Me(), faction, 1);
    if (ok) {
        g_MessageText.SetPersonArg(static_cast<uint32_t>(HeadOf(mine)), 0);
        Says(head, 6588);
        // Absorbing goes through the force table, so it happens only when the protagonist's
        // faction is itself a force.
        if (M().IsForce()) GetForceByIndex(mine).AbsorbForce(faction);
        AddProtagonistCounter(1, 10);
        Experience(kEloquence, 5);
    } else {
        Says(head, 6590);
        M().ReduceFriendship(faction, 1);
    }
    CheckAndEndAttackJobs(faction, 1, ok, -1);
    End(head);
    return 1;
}

int ResignAsPurveyor(int faction) {
    const int mine = Mine();
    const int head = HeadOf(faction);
    Affiliations(mine, faction);
    if (!Open(head, 3267, 3270)) return 0;
    const int job = CarriedJob({107});
    Says(head, 3268);
    CProtagonist& state = GetProtagonistTable();
    const int slot = state.nFindFactionSlot(faction);
    // The faction and person lists run in parallel, so both entries of the slot are cleared
    // together.
    if (slot >= 0 && slot < 15) {
        state.SetFactionSlot(slot, FORCE_NONE);
        state.SetPersonListA(slot, PERSON_NONE);
    }
    const int force = LordDiplomacyPerson(head).GetFactionId();
    // Both ids are checked first because one indexes the force table and the other is converted to
    // a house index.
    if (bIsForceFactionId(force) && bIsMerchantHouseFactionId(mine))
        GetForceByIndex(force).DropMerchantHouse(FactionIdToMerchantHouseIndex(mine));
    M().ChangeRelation(faction, RELATION_NONE);
    M().SetFriendshipLevel(faction, 1);
    InteractionTalk().Narrate(3269);
    if (job < 0) AddProtagonistCounter(1, 2);
    RecordJob(job, 1);
    End(head);
    return 1;
}

// The gift is paid before the head decides and is not returned on a refusal. Between two forces
// with no march under way, a refusal can still be turned once by one of two flags on the other
// force.
int ProposePeace(int faction) {
    const int mine = Mine();
    const int head = HeadOf(faction);
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(mine), 0);
    if (!Open(head, 6563, 6571)) return 0;
    ISay(6564, head);
    // Keeps AskGift's range valid: 29999 gold gives 2999 and ends the talk, 30000 just passes.
    if (GetProtagonistGold() / 10 < 3000) {
        ISay(6565, head);
        Says(head, 6571);
        InteractionTalk().Close();
        return 0;
    }
    const int gift = AskGift(head, 6567, 6568);
    if (gift < 0) {
        Says(head, 6571);
        InteractionTalk().Close();
        return 0;
    }
    PayGold(gift * 10);
    const int home = LordDiplomacyPerson(head).GetHomePlaceId();
    if (bIsValidPlaceId(home)) GetPlaceById(home).AddWarFunds(gift);
    AnnounceSecretArts(kSecretArtCard, CATALOGUE_NONE);
    const int job = CarriedJob({24, 57, 89});
    const int marching = AreFactionsMarchingOnEachOther(faction);
    int ok = GiftPersuasion(faction, gift);
    if (ok) {
        Says(head, 6569);
    } else {
        Says(head, 6570);
        if (!marching && M().IsForce() && GetFactionById(faction).IsForce()) {
            CForce& force = GetForceByIndex(faction);
            // This flag takes precedence over the other. The test is repeated as if the gift were
            // 15 percent larger, 11500 for 10000, without further payment, and the flag is cleared
            // whatever the result.
            if (force.GetFlag7()) {
                ISay(3272, head);
                Says(head, 3273);
                ok = GiftPersuasion(faction, gift * 115 / 100);
                force.SetFlag7(0);
                if (!ok) {
                    Says(head, 3274);
                    InteractionTalk().Narrate(3275);
                    InteractionTalk().Narrate(3276);
                }
            } else if (force.GetFlag6()) {
                ISay(3278, head);
                Says(head, 3279);
                force.SetFlag6(0);
                CPerson& h = LordDiplomacyPerson(head);
                // A head with notoriety up to 59 and a sum with ambition up to 119 agrees without
                // a test. Otherwise the gift counts 15 percent more plus 1000, so 10000 is tested
                // as 12500. Notoriety 50 with ambition 70 makes 120 and needs the test.
                ok = h.GetNotoriety() <= 59 && h.GetNotoriety() + h.GetAmbition() <= 119
                         ? 1
                         : GiftPersuasion(faction, gift * 115 / 100 + 1000);
                if (ok) {
                    Says(head, 3280);
                } else {
                    Says(head, 3281);
                    h.nAddNotoriety(30);
                }
            }
        }
    }
    // Reached with the final answer, whether it came from the first test or from a second chance,
    // so peace is made in one place.
    if (ok) {
        MakePeace(faction);
        if (job < 0) {
            AddProtagonistCounter(1, 6);
            Experience(kEloquence, 5);
        }
    }
    RecordJob(job, ok, gift);
    End(head);
    return 1;
}

// As with peace, the gift is paid before the outcome is known. It goes to the main branch of a
// merchant house, or else to the war funds of the head's home.
int OfferFriendship(int faction) {
    const int mine = Mine();
    const int head = HeadOf(faction);
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(mine), 0);
    if (!Open(head, 6576, 6586)) return 0;
    ISay(6577, head);
    if (GetProtagonistGold() / 10 < 3000) {
        ISay(6578, head);
        Says(head, 6586);
        InteractionTalk().Close();
        return 0;
    }
    const int gift = AskGift(head, 6580, 6581);
    if (gift < 0) {
        Says(head, 6586);
        InteractionTalk().Close();
        return 0;
    }
    PayGold(gift * 10);
    CFaction& t = GetFactionById(faction);
    const int home = LordDiplomacyPerson(head).GetHomePlaceId();
    if (t.IsMerchantHouse()) {
        CMerchantHouse& house = GetMerchantHouseTable().GetHouse(FactionIdToMerchantHouseIndex(faction));
        house.AddBranchFunds(house.GetMainBranch(), gift);
    } else if (bIsValidPlaceId(home)) {
        GetPlaceById(home).AddWarFunds(gift);
    }
    // Comes on top of the funds booked above: a home that is not a castle also gains the gift as
    // investment.
    if (bIsValidPlaceId(home) && GetPlaceById(home).GetPlaceKind() != PLACE_KIND_CASTLE)
        GetPlaceById(home).AddInvestment(gift);
    const int shown = ShowOwnedCatalogueCard(kSecretArtCard);
    const int job = CarriedJob({25, 58, 90});
    // Computed in 64 bits because the factors are multiplied by the gift. Etiquette 2 and
    // eloquence 2 give 6.
    const int64_t skillFactor = Skill(kEtiquette) / 2 + 1 + Skill(kEloquence) * 2;
    // Intellect counts twice as much as charm: charm 60 and intellect 70 give 30 + 70 = 100.
    const int64_t abilityFactor = LordDiplomacyPr().nGetAbility(kCharm) / 2 + LordDiplomacyPr().nGetAbility(kIntellect);
    // The division comes before the gift is multiplied in, so only whole multiples count. With
    // factors 6 and 100 a gift of 4000 scores 24000 plus the draw; at friendship 8 the bar is 12 *
    // 2000 = 24000, so any draw above 0 passes. The bar sinks by 2000 for each point of
    // friendship.
    int64_t score = RandAlt(gift) + (skillFactor * abilityFactor / 100) * gift;
    if (shown) score = score * 13 / 10;
    const int ok = score > int64_t{20 - M().GetFriendship(faction)} * 2000 && !AreFactionsMarchingOnEachOther(faction);
    if (ok) {
        // Does not depend on the size of the gift: intellect 70 and eloquence 2 give 110 / 50 = 2.
        // At least 1 is gained.
        const int gain = std::clamp((LordDiplomacyPr().nGetAbility(kIntellect) + Skill(kEloquence) * 20) / 50, 1, 20);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(HeadOf(mine)), 0);
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(mine), 0);
        Says(head, 6582);
        const int lord = LordDiplomacyPerson(head).GetFactionId();
        // For a house's protagonist visiting a head whose home is a castle, the force must already
        // trade with the house before its standing there can rise.
        if (bIsMerchantHouseFactionId(mine) && bIsValidPlaceId(home) &&
            GetPlaceById(home).GetPlaceKind() == PLACE_KIND_CASTLE && bIsForceFactionId(lord) &&
            GetForceByIndex(lord).bTradesWithHouse(FactionIdToMerchantHouseIndex(mine)))
            GetForceByIndex(lord).ShiftHouseStanding(FactionIdToMerchantHouseIndex(mine), gain >= 3 ? 2 : 1);
        M().AddFriendship(faction, gain);
        if (job < 0) {
            AddProtagonistCounter(1, 6);
            Experience(kEloquence, 5);
        }
    } else {
        Says(head, 6585);
    }
    RecordJob(job, ok, gift);
    End(head);
    return 1;
}

// Has no opening question and no persuasion test: the funds are accepted, and only their effect
// varies. One gift is capped at 15000 貫.
int GiveWarFunds(int faction) {
    const int head = HeadOf(faction);
    // Below 3000 貫 the dialog's minimum would exceed its maximum: he is
    // refused as with no money at all.
    if (GetProtagonistGold() / 10 < 3000) {
        Says(head, 15393);
        InteractionTalk().Close();
        return 0;
    }
    Says(head, 15394);
    int amount = -1;
    for (;;) {
        const int most = std::min(GetProtagonistGold() / 10, 15000);
        amount = InteractionTalk().AskAmount(3000, most, Big5C("貫"),
                                             GoldAmountPrompt(Big5C("要交出多少呢？"), 3000, most).c_str());
        if (amount >= 0) break;
        // The name of the job fills the question whether to give up; a no returns to the amount.
        g_MessageText.SetStringArg(GetJobTypeRecord(102).name, 0);
        if (InteractionTalk().AskYesNoText(15416)) {
            ISay(6690, head);
            Says(head, 6691);
            InteractionTalk().Close();
            return 0;
        }
    }
    PayGold(amount * 10);
    const int home = LordDiplomacyPerson(head).GetHomePlaceId();
    if (bIsValidPlaceId(home)) GetPlaceById(home).AddWarFunds(amount);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(amount * 10), 0);
    ISay(15395, head);
    const int v = ShowOwnedCatalogueCard(kSecretArtCard) ? amount * 6 / 5 : amount;
    // The level serves as sound, friendship gain and job result. An amount of 10000 with the card
    // counts as 12000; with charm 60 the sum is 12600 plus the draw, so a draw of 0 gives 2 and
    // one of 5400 gives 3.
    const int level =
        (v + Rand(static_cast<uint16_t>(std::min(v / 2, 65535))) + LordDiplomacyPr().nGetAbility(kCharm) * 10) / 6000;
    InteractionTalk().Sound(level <= 0 ? 172 : level == 1 ? 140 : level == 2 ? 147 : 148);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(v), 0);
    Says(head, 15396);
    M().AddFriendship(faction, level);
    // Written out instead of using RecordJob, because the result stored here is the level and not
    // just 0 or 1.
    if (LordDiplomacyPr().HasJob(102)) {
        LordDiplomacyPr().nSubJobFunds(std::min(amount, LordDiplomacyPr().GetJobFundsLeft()));
        LordDiplomacyPr().SetJobResult(level);
        LordDiplomacyPr().SetJobStatus(3);
    } else if (level > 0) {
        AddProtagonistCounter(1, 2);
    }
    End(head);
    return 1;
}
