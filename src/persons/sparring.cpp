/*
 * Runs a sparring bout with a person from request to aftermath. SparAction sets the order:
 * condition check, question, fight, closing talk, then the passing of a day with its gains and
 * losses. The CFightParty filled by the fight carries the result to the later steps, where code 0
 * opens the way to gifts and discipleship. The tie between the two, worked out by RelationOf,
 * selects the lines spoken along the way. A shell request raised during the fight skips all that
 * follows it.
 */
#include "persons/sparring.h"

#include "engine/base.h"
#include "melee/fight.h"
#include "melee/fight_party.h"
#include "persons/interaction_talk.h"
#include "persons/nursing.h"
#include "persons/registration.h"
#include "shell/game_shell.h"
#include "ui/message_text.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_data.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {


// The values index the message tables below, so their order must match the tables. Tables with
// three entries have none for kSparringNone and need that case ruled out first.
enum Relation { kDisciple, kMaster, kSameSchool, kSparringNone };

CPerson& SparringPerson(int id) { return GetAnyPersonById(id); }
CPerson& SparringPr() { return SparringPerson(Me()); }

int bIsOfficer(int person) { return person >= 0 && person < 840 ? 1 : 0; }

// The first match wins: a disciple of the same school counts as a disciple, not as a schoolmate.
Relation RelationOf(int person) {
    CPerson& p = SparringPerson(person);
    if (bIsOfficer(person) && p.GetSwordMaster() == Me()) return kDisciple;
    if (SparringPr().GetSwordMaster() == person) return kMaster;
    const int school = p.GetSchool();
    // The validity test keeps two people without a school from passing as schoolmates.
    if (bIsValidSectIndex(school) && school == SparringPr().GetSchool()) return kSameSchool;
    return kSparringNone;
}

// An officer of the house the protagonist instructs.
int bOfInstructedHouse(int person) {
    const int house = GetProtagonistTable().GetInstructedFaction();
    return bIsOfficer(person) && bIsValidFactionId(house) && SparringPerson(person).GetFactionId() == house ? 1 : 0;
}

// An invalid school leaves argument 0 as it was.
void SchoolArg(int school) {
    if (bIsValidSectIndex(school))
        g_MessageText.SetStringArg(GetMartialSectTable().GetSect(school).GetName().c_str(), 0);
}

// Any one of three grounds is enough: intimacy of 30 or more, a band the protagonist shares or may
// approach because he has no class, or an officer of class 33 or 34.
int bWilling(int person) {
    CPerson& p = SparringPerson(person);
    if (p.GetIntimacy() >= 30) return 1;
    const int kind = p.GetFactionKind();
    const int band =
        bIsValidFactionId(p.GetFactionId()) && (kind == FACTION_KIND_MOUNTAIN_BAND || kind == FACTION_KIND_WATER_BAND);
    if (band && (p.GetFactionId() == SparringPr().GetFactionId() || SparringPr().HasNoClass())) return 1;
    return bIsOfficer(person) && (p.GetClass() == 33 || p.GetClass() == 34) ? 1 : 0;
}

}  // namespace

int SparEncounterKind(int facility) {
    switch (facility) {
    case 0:
    case 22:
    case 26: return 95;
    case 19: return 97;
    case 7: return 98;
    case 39: return 99;
    case 25:
    case 30: return 100;
    default: return 96;
    }
}

// The only way to a 1 is a fit protagonist facing a person who is not ill and has flag 28 clear.
// Every other path speaks a refusal itself, so the caller just stops.
int CheckSparCondition(int person) {
    CPerson& p = SparringPerson(person);
    CPerson& me = SparringPr();
    const Relation r = RelationOf(person);
    if (!me.bIsIll() && GetProtagonistTable().GetHealth() >= 30) {
        if (p.TestFlagBit28()) {
            Says(person, 13010);
            return 0;
        }
        if (!p.bIsIll()) return 1;
        static constexpr MessageId kIll[4] = {16254, 16252, 16256, 10474};
        Says(person, bIsOfficer(person) ? kIll[r] : 10474);
        // Nursing is offered only when a medicine is at hand. The bout is off either way, since
        // the person is still refused for today's spar.
        if (QueryItems(nullptr, QUERY_MEDICINE_KINDS, 0, nullptr, Me()) > 0) OfferNursing(person, 0);
        return 0;
    }
    if (!bIsOfficer(person)) {
        Says(person, 16276);
    } else if (bOfInstructedHouse(person)) {
        static constexpr MessageId kHouse[4] = {16262, 16260, 16264, 16266};
        Says(person, kHouse[r]);
    } else {
        // Only the lines for a master or a schoolmate get the school name, so it is not set for
        // the others.
        if (r == kMaster || r == kSameSchool) SchoolArg(p.GetSchool());
        static constexpr MessageId kOther[4] = {16272, 16270, 16274, 16276};
        Says(person, kOther[r]);
    }
    return 0;
}

// Willingness is tested last, so house officers and people with a tie are asked whatever their
// intimacy. The default messages serve the rest who are willing.
int AskToSpar(int person) {
    CPerson& p = SparringPerson(person);
    const Relation r = RelationOf(person);
    MessageId question = 16292, no = 16308, yes = 16324;
    int affiliation = 0;
    if (bOfInstructedHouse(person)) {
        static constexpr MessageId q[4] = {16280, 16278, 16282, 16284};
        static constexpr MessageId n[4] = {16296, 16294, 16298, 16300};
        static constexpr MessageId y[4] = {16312, 16310, 16314, 16316};
        // A master or schoolmate is named by his own school, anybody else hears the protagonist's.
        SchoolArg(r == kMaster || r == kSameSchool ? p.GetSchool() : SparringPr().GetSchool());
        question = q[r];
        no = n[r];
        yes = y[r];
        affiliation = r == kSparringNone;
    } else if (bIsOfficer(person) && r != kSparringNone) {
        static constexpr MessageId q[3] = {16288, 16286, 16290};
        static constexpr MessageId n[3] = {16304, 16302, 16306};
        static constexpr MessageId y[3] = {16320, 16318, 16322};
        question = q[r];
        no = n[r];
        yes = y[r];
    } else if (!bWilling(person)) {
        Says(person, 16326);
        return 0;
    }
    if (!Asks(person, question)) {
        Says(person, no);
        return 0;
    }
    // Set after the question and just before the answer that uses it; needed only for a house
    // officer without a tie.
    if (affiliation) g_MessageText.SetAffiliationArg(static_cast<uint32_t>(p.GetFactionId()), 0);
    Says(person, yes);
    return 1;
}

// The kind of encounter follows from the shell's current destination code. The outcome is left in
// party, which must outlive this call.
void RunSparFight(CFightParty& party, int person) {
    bRunSceneFight(SparEncounterKind(static_cast<int>(g_Shell.nGetDestinationCode())), person, &party);
}

// Returns 1 for code 0 alone. Code 1 gets a line and a 0, and any other code passes in silence.
int ShowSparResult(CFightParty& party, int instructing, int person) {
    const int code = party.GetResultCode();
    if (code == 1) {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(party.GetHealthAfter(2)), 0);
        Says(person, instructing ? 16344 : 16346);
        return 0;
    }
    if (code != 0) return 0;
    const Relation r = RelationOf(person);
    // The cases are tested in the same order as in AskToSpar, so the words after the bout fit
    // those before it.
    if (bOfInstructedHouse(person)) {
        static constexpr MessageId kHouse[4] = {16330, 16328, 16332, 16334};
        if (r == kSameSchool) SchoolArg(SparringPerson(person).GetSchool());
        Says(person, kHouse[r]);
    } else if (bIsOfficer(person) && r != kSparringNone) {
        static constexpr MessageId kOther[3] = {16338, 16336, 16340};
        Says(person, kOther[r]);
    } else {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(party.GetHealthAfter(0)), 0);
        Says(person, 16342);
    }
    return 1;
}

// A lord's man is graded by class: class 8 draws 0..7, halves it and adds 1, giving 1..4. Others
// get 1..3 in the upper set and 1..2 outside it.
int PickGiftGrade(int person) {
    CPerson& p = SparringPerson(person);
    if (p.GetFactionKind() == FACTION_KIND_FORCE && bIsValidFactionId(p.GetFactionId()))
        return Rand(static_cast<uint16_t>(p.GetClass())) / 2 + 1;
    return p.IsClassInUpperSet() ? Rand(3) + 1 : Rand(2) + 1;
}

// One bit stands for one item kind, so a caller tests kind k with (mask >> k) & 1.
uint32_t GetPreferenceKindMask(int person) {
    switch (SparringPerson(person).GetPreference()) {
    case 0: return 0xFFu;                  // weapons, kinds 0..7
    case 1: return (1u << 8) | (1u << 9);  // art objects
    case 2: return 0x3Fu << 17;            // books, kinds 17..22
    default: return 1u << 23;              // western goods
    }
}

void GiveLessonGift(int person) {
    CPerson& p = SparringPerson(person);
    if (!bIsOfficer(person) || p.GetSwordMaster() != Me()) return;
    // Intimacy 60 gives Chance(12).
    if (!Chance(static_cast<uint32_t>(p.GetIntimacy() / 5))) return;
    const int grade = PickGiftGrade(person);
    const uint32_t kinds = GetPreferenceKindMask(person);
    std::vector<int> candidates;
    for (int id = 0; id < ITEM_COUNT; ++id) {
        CItem& item = GetItemById(id);
        const int kind = item.GetKind();
        // The kind must be known to lie in 0..31 before the shift, because shifting a 32-bit value
        // further is undefined.
        if (!item.IsUsed() || item.IsUnique() || kind < 0 || kind > 31 || !((kinds >> kind) & 1)) continue;
        // The grade must match exactly, and an item whose count already stands at 99 is left out.
        if (item.GetGrade() != grade || item.GetCount() == 99 || item.GetCategory() == 7 || kind == 25) continue;
        candidates.push_back(id);
    }
    // No matching item means no gift and no words about one.
    if (candidates.empty()) return;
    const int item = candidates[Rand(static_cast<uint16_t>(candidates.size()))];
    g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
    Says(person, 16350);
    ISay(16352, person);
    InteractionTalk().Narrate(16354);
    GiveItemToPerson(item, Me(), 1);
}

// Class 5 draws 0..4 and brings 0 to 40 disciples, in tens. Outside a lord's service the number is
// fixed.
int nDisciplesBrought(int person) {
    CPerson& p = SparringPerson(person);
    if (p.GetFactionKind() == FACTION_KIND_FORCE && bIsValidFactionId(p.GetFactionId()))
        return Rand(static_cast<uint16_t>(p.GetClass())) * 10;
    return p.IsClassInUpperSet() ? 50 : 10;
}

// Returns 1 once the offer has been put, accepted or not, because either answer ends the talk with
// its own lines.
int OfferDiscipleship(int person) {
    CPerson& p = SparringPerson(person);
    if (!bIsOfficer(person) || !AnySectHasLicenceScroll() || p.IsCertified()) return 0;
    // Nobody can be the master of his own master, and a present disciple is not asked again.
    if (p.GetSwordMaster() == Me() || SparringPr().GetSwordMaster() == person) return 0;
    // Ability 70 gives Chance(35). From 50 upwards only the wording changes, through strong.
    if (!Chance(static_cast<uint32_t>(p.nGetAbility(1) / 2))) return 0;
    const int strong = p.nGetAbility(1) >= 50;
    if (Asks(person, 16356)) {
        // The cast relies on the bIsOfficer test at the top; without it the object might not be an
        // officer.
        COfficer& officer = static_cast<COfficer&>(p);
        officer.SetSwordMaster(Me());
        p.SetCertified(0);
        officer.SetSchool(SparringPr().GetSchool());
        // His followers are added only with calling 1 and a valid school, though he becomes a
        // disciple in any case.
        if (GetProtagonistCalling() == 1 && bIsValidSectIndex(SparringPr().GetSchool()))
            GetProtagonistTable().nAddDisciples(nDisciplesBrought(person));
        ISay(strong ? 16362 : 16358, person);
        Says(person, strong ? 16364 : 16360);
    } else {
        ISay(strong ? 16370 : 16366, person);
        Says(person, strong ? 16372 : 16368);
    }
    return 1;
}

void ConcludeSpar(int person, CFightParty& party, int instructing) {
    if (ShowSparResult(party, instructing, person)) {
        GiveLessonGift(person);
        // An offer of discipleship, even a declined one, keeps the registration from being tried.
        // If either takes place, the ordinary farewell is left out.
        if (OfferDiscipleship(person) || TryRegisterPerson(person, 1)) {
            InteractionTalk().Close();
            return;
        }
    }
    Says(person, party.GetResultCode() != 0 ? 16348 : 16374);
    InteractionTalk().Close();
}

void AfterSpar(int person, CFightParty& party, int instructing) {
    CPerson& p = SparringPerson(person);
    const int code = party.GetResultCode();
    // The weaker the person, the likelier the loss of fame: ability 70 gives Chance(30), and from
    // 99 upwards it stays at Chance(1).
    if (code == 1 && bIsPersonId(person) && Chance(static_cast<uint32_t>(std::max(100 - p.nGetAbility(1), 1))))
        SparringPr().nSubFame(1);
    // The chance is drawn before instructing is looked at, so a number is used up outside lessons
    // too.
    if (code == 0 && bIsPersonId(person) && Chance(10) && instructing)
        p.RaiseSkillLevel(5, std::clamp(SparringPr().GetRawSkillLevel(5) - 1, 0, 1));
    PassDays(1);
    if (person >= 0 && person < 1060) {
        // The gain is larger between people who are less close: intimacy 40 gives 60 / 20 + 1 = 4.
        const int base = (100 - p.GetIntimacy()) / 20 + 1;
        int gain = base;
        if (bIsOfficer(person))
            gain = (p.GetPreference() == 0 ? base * 2 : base) + (p.GetSpirit() == 2 ? base * 2 : base);
        p.AddIntimacy(gain);
    }
    if (instructing) GetProtagonistTable().ExtendInstruction();
}

// Returns 0 when no bout began and 1 once it did, even if a shell request cut it short.
int SparAction(int person, int instructing) {
    if (!CheckSparCondition(person) || !AskToSpar(person)) return 0;
    InteractionTalk().Close();
    CFightParty party;
    RunSparFight(party, person);
    // Leaving here means no closing talk, no day passed and no change of intimacy.
    if (g_Shell.nGetRequestCode() != REQUEST_NONE) return 1;
    ConcludeSpar(person, party, instructing);
    AfterSpar(person, party, instructing);
    return 1;
}
