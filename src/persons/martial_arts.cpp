/*
 * Runs the dealings between the protagonist and a martial artist: becoming a disciple, certifying,
 * hiring and dismissing one's own disciples, and taking lessons. The menu computes which commands
 * are open, runs the chosen one and either closes or asks again, depending on its result. What a
 * teacher can still teach comes from technique queries whose score functions read
 * g_TechniqueReferencePerson, so that variable must be set before each query.
 * GetTechniqueQueryWorst takes no argument and answers from the latest query, so no other query
 * may come between. A lesson passes through the checks, the question, a bout, the teaching and
 * perhaps the certificate ceremony.
 */
#include "persons/martial_arts.h"

#include "persons/goods_prices.h"
#include "persons/interaction_talk.h"
#include "persons/nursing.h"
#include "melee/fight.h"
#include "engine/big5.h"
#include "shell/game_shell.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/popup_menu.h"
#include "ui/modal_loop.h"
#include "world/calendar.h"
#include "world/catalogue.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_data.h"

#include <string>

// The score functions receive only a technique, so the person to compare against travels through
// this variable. Techniques he knows score 0; a value that is no officer id rules nothing out.
int g_TechniqueReferencePerson = PERSON_NONE;

namespace {

constexpr int kStoryFlagLesson = 7;
constexpr int kMartialArtist = 33;
constexpr int kMartialMaster = 34;
constexpr uint32_t kNotKnown = 1u << 31;

// Guards the commands, because Officer looks ids up among the officers only.
bool Takes(int person) { return person >= 0 && person < OFFICER_COUNT; }
COfficer& Officer(int person) { return GetOfficerById(person); }
COfficer& MartialArtsPr() { return GetProtagonist(); }
CProtagonist& State() { return GetProtagonistTable(); }

int MySchool() { return MartialArtsPr().GetSchool(); }
int MyMaster() { return MartialArtsPr().GetSwordMaster(); }

// The protagonist has earned the certificate of the sect.
bool Earned(int sect) { return bIsValidSectIndex(sect) && GetMartialSectTable().bHasMasteryScroll(sect) != 0; }

// The certificate of his school: the protagonist's is his school's flag.
bool HoldsCertificate(int person) {
    if (person == Me()) return Earned(MySchool());
    return GetAnyPersonById(person).IsCertified() != 0;
}

bool IsMyMaster(int person) { return MyMaster() == person; }
bool IsMyDisciple(int person) { return GetAnyPersonById(person).GetSwordMaster() == Me(); }
bool HasOwnOrganisation() { return State().HasOwnFaction() != 0; }

const char* SectName(int sect) {
    // The returned pointer refers to this one static string, so the next call replaces its text.
    // An invalid sect yields an empty name.
    static std::string text;
    text = bIsValidSectIndex(sect) ? GetMartialSectTable().GetSect(sect).GetNameText() : std::string();
    return text.c_str();
}
void SectArg(int sect, int slot) { g_MessageText.SetStringArg(SectName(sect), slot); }

// Clears the reference first, as otherwise techniques known to the person of an earlier query
// would score 0 and be missed. Counts what the person knows for his own weapon, whatever its sub
// kind.
int OwnCount(int person) {
    g_TechniqueReferencePerson = PERSON_NONE;
    return QueryTechniquesOfPerson(person, nullptr, static_cast<uint32_t>(GetWeaponTechniqueMask(person)),
                                   ScoreTechniqueGrade);
}

// Message a when the person is the protagonist's master, b when he is his
// disciple, c otherwise.
MessageId ByRelation(int person, MessageId a, MessageId b, MessageId c) {
    // The master is tested first and wins should both relations hold.
    if (IsMyMaster(person)) return a;
    if (IsMyDisciple(person)) return b;
    return c;
}

void Close() { InteractionTalk().Close(); }

// The encounter of a lesson's bout by the facility it is fought in.
int LessonEncounter() {
    switch (g_Shell.nGetDestinationCode()) {
    case 0:
    case 22:
    case 26: return 89;
    case 7: return 92;
    case 19: return 91;
    case 25:
    case 30: return 94;
    case 39: return 93;
    default: return 90;
    }
}

// The protagonist owns an item of the three medicine kinds 29..31.
bool OwnsMedicine() {
    for (int id = 0; id < ITEM_COUNT; ++id) {
        CItem& item = GetItemById(id);
        const int kind = item.GetKind();
        // Items that are not unique are held as a count, so a count above 0 is enough for them
        // without an owner.
        if (kind >= 29 && kind <= 31 && (item.GetOwner() == Me() || (!item.IsUnique() && item.GetCount() > 0)))
            return true;
    }
    return false;
}

bool ShellBusy() { return g_Shell.nGetRequestCode() != REQUEST_NONE; }

// Answers 1 when there can be no lesson; the reason has then already been said.
int bCheckLessonCondition(int p) {
    CPerson& teacher = GetAnyPersonById(p);
    // TeachLessonTechnique sets this flag and BecomeDiscipleAction clears it, so changing to a new
    // master opens lessons again.
    if (State().IsStoryFlagSet(kStoryFlagLesson)) {
        Says(p, ByRelation(p, 16249, 16250, 16251));
        return 1;
    }
    if (teacher.bIsIll()) {
        Says(p, ByRelation(p, 16149, 16151, 16153));
        // Nursing may be offered, but the lesson is refused either way.
        if (OwnsMedicine()) OfferNursing(p, 0);
        return 1;
    }
    // Health 29 refuses and 30 passes.
    if (MartialArtsPr().bIsIll() || MartialArtsPr().nGetHealth() < 30) {
        Says(p, ByRelation(p, 16155, 16157, 16159));
        return 1;
    }
    return 0;
}

// A lesson needs both to use the same kind of weapon; the refusal names the teacher's kind.
int bCheckLessonWeapon(int p) {
    const int kind = GetAnyPersonById(p).GetWeapon();
    if (kind == GetProtagonistWeaponKind()) return 0;
    g_MessageText.SetStringArg(GetItemKindLabel0(kind), 0);
    Says(p, ByRelation(p, 16161, 16163, 16165));
    return 1;
}

MessageId GetLessonQuestion(int p, int n) {
    const int school = Officer(p).GetSchool();
    if (IsMyMaster(p)) {
        // With his own master, a count of 0 means there is nothing left to teach and the bout is
        // for the certificate, so the question names the school.
        if (n == 0) {
            SectArg(school, 0);
            return 16167;
        }
        return 16169;
    }
    if (IsMyDisciple(p)) return 16171;
    // Covers a teacher of a school whose certificate the protagonist has earned but to which he no
    // longer belongs.
    if (bIsValidSectIndex(school) && Earned(school) && school != MySchool()) {
        SectArg(school, 0);
        return 16173;
    }
    return 16175;
}

MessageId GetLessonAcceptMessage(int p, int n) {
    const int school = Officer(p).GetSchool();
    if (IsMyMaster(p)) return n >= 1 ? 16181 : 16179;
    if (IsMyDisciple(p)) return 16183;
    SectArg(school, 0);
    return bIsValidSectIndex(school) && Earned(school) && school != MySchool() ? 16185 : 16187;
}

int bRunLessonBout(int p) { return bRunSceneFight(LessonEncounter(), p, nullptr); }

void TeachLessonTechnique(int p, int n) {
    // The certificate bout teaches nothing and returns before the lesson flag is set.
    if (IsMyMaster(p) && n == 0) {
        Says(p, 16197);
        return;
    }
    Says(p, ByRelation(p, 16199, 16201, 16203));
    // The count itself is not needed; the call renews the query from which GetTechniqueQueryWorst
    // answers.
    CountTeachableTechniques(p);
    const int t = GetTechniqueQueryWorst();
    // The range test guards against a query that found no technique.
    if (t >= 0 && t < TECHNIQUE_COUNT) GrantCatalogueEntry(TechniqueIndexToCatalogueId(t), 1);
    State().SetStoryFlag(kStoryFlagLesson, 1);
}

void GrantMasterLicence(int p) {
    SectArg(Officer(p).GetSchool(), 0);
    Says(p, 16222);
    g_GameSound.PlaySE(148, 0, 0, 0);
    InteractionTalk().Narrate(16224);
    // Must be worked out before the new scroll is set below, or it would always find one and the
    // first-time explanation would never be told.
    bool before = false;
    for (int s = 0; s < SECT_COUNT; ++s) before = before || Earned(s);
    if (before) {
        Says(p, 16225);
    } else {
        do {
            // The explanation has nine messages, 16227 to 16243 in steps of two, and is repeated
            // for as long as the protagonist answers yes.
            for (MessageId m = 16227; m <= 16243; m += 2) Says(p, m);
        } while (Asks(p, 16245));
        Says(p, 16247);
    }
    MartialArtsPr().SetCertified(1);
    // HoldsCertificate reads this school flag for the protagonist and not his certified flag, so
    // both have to be set.
    GetMartialSectTable().SetMasteryScroll(MySchool(), 1);
}

// 1 when the certificate ceremony is due.
int bIsLicenceDue(int p) {
    // Counts anew after the teaching. Only the master with nothing left leads to the ceremony; a
    // disciple or any other teacher just makes a remark.
    const int n = CountTeachableTechniques(p);
    if (IsMyMaster(p)) {
        if (n == 0) return 1;
        Says(p, 16212);
    } else if (IsMyDisciple(p)) {
        Says(p, n == 0 ? 16218 : 16214);
    } else {
        Says(p, n == 0 ? 16220 : 16216);
    }
    return 0;
}

}  // namespace

// Each weapon 0..5 has its own bit, running downwards: weapon 0 gives 64, weapon 1 gives 32 and
// weapon 5 gives 2. Any other weapon, or a person out of range, gives 1.
int GetWeaponTechniqueMask(int person) {
    if (person < 0 || person >= STATUS_PERSON_COUNT) return 1;
    const int w = GetAnyPersonById(person).GetWeapon();
    return w >= 0 && w <= 5 ? 64 >> w : 1;
}

// A score of 0 keeps a technique out of the teachable ones: those the reference person already
// knows and those whose sub kind is not 16. The others score their grade.
uint32_t ScoreTeachableTechnique(int technique) {
    const int ref = g_TechniqueReferencePerson;
    if (Takes(ref) && GetAnyPersonById(ref).KnowsTechnique(technique)) return 0;
    const int entry = TechniqueIndexToCatalogueId(technique);
    if (GetCatalogueEntrySubKind(entry) != 16) return 0;
    return static_cast<uint32_t>(GetCatalogueEntryGrade(entry));
}

// Differs from ScoreTeachableTechnique in accepting every sub kind.
uint32_t ScoreTechniqueGrade(int technique) {
    const int ref = g_TechniqueReferencePerson;
    if (Takes(ref) && GetAnyPersonById(ref).KnowsTechnique(technique)) return 0;
    return static_cast<uint32_t>(GetCatalogueEntryGrade(TechniqueIndexToCatalogueId(technique)));
}

// Counts by the teacher's weapon, not the protagonist's, and leaves the reference set to the
// protagonist for whatever query follows.
int CountTeachableTechniques(int teacher) {
    g_TechniqueReferencePerson = Me();
    return QueryTechniquesOfPerson(teacher, nullptr, static_cast<uint32_t>(GetWeaponTechniqueMask(teacher)),
                                   ScoreTeachableTechnique);
}

// ------------------------------------------------------------------ tests

int CanBecomeDisciple(int p) {
    if (!Takes(p)) return 0;
    if (GetProtagonistDisplayClass() == kMartialMaster || !HoldsCertificate(p)) return 0;
    const int school = Officer(p).GetSchool();
    if (Earned(school) || IsMyMaster(p) || IsMyDisciple(p)) return 0;
    const int m = MyMaster();
    const bool masterDead = Takes(m) && GetAnyPersonById(m).bIsDead();
    // Within his own school he may change masters only when the present one is dead; a teacher of
    // another school needs no such condition.
    return school != MySchool() || masterDead ? 1 : 0;
}

int CanGrantLicence(int p) {
    if (!Takes(p)) return 0;
    return !HasOwnOrganisation() && HoldsCertificate(Me()) && IsMyDisciple(p) && !GetAnyPersonById(p).IsCertified() ? 1
                                                                                                                    : 0;
}

int CanHireMartialArtist(int p) {
    if (!Takes(p)) return 0;
    CPerson& person = GetAnyPersonById(p);
    return !HasOwnOrganisation() && IsMyDisciple(p) && GetProtagonistCalling() == 1 && person.GetClass() == 0 &&
                   person.IsCertified()
               ? 1
               : 0;
}

int CanDismissMartialArtist(int p) {
    if (!Takes(p)) return 0;
    CPerson& person = GetAnyPersonById(p);
    // The artist must live at the protagonist's present home place, so one left behind at another
    // place cannot be dismissed.
    return IsMyDisciple(p) && person.IsCertified() && Earned(Officer(p).GetSchool()) &&
                   person.GetClass() == kMartialArtist && person.GetHomePlaceId() == MartialArtsPr().GetHomePlaceId()
               ? 1
               : 0;
}

int CanLearnMartialArt(int p) {
    if (!Takes(p) || HasOwnOrganisation()) return 0;
    const int school = Officer(p).GetSchool();
    if (!bIsValidSectIndex(school)) return 0;
    const int n = CountTeachableTechniques(p);
    // Three ways open a lesson: a certified teacher of his own school with something to teach, a
    // teacher of a school whose certificate he holds with something to teach, or his own master
    // with nothing left, where only the certificate bout remains.
    if (GetAnyPersonById(p).IsCertified() && school == MySchool() && n >= 1) return 1;
    if (Earned(school) && n >= 1) return 1;
    return IsMyMaster(p) && !Earned(school) && n == 0 ? 1 : 0;
}

// --------------------------------------------------------------- commands

void BecomeDiscipleAction(int p) {
    if (!Takes(p)) return;
    COfficer& teacher = Officer(p);
    const int school = teacher.GetSchool(), mine = MySchool(), m = MyMaster();
    const bool noSchool = !bIsValidSectIndex(mine);
    const bool valid = bIsValidSectIndex(school);
    const bool class33 = GetProtagonistDisplayClass() == kMartialArtist;
    const bool masterKnown = m >= 0 && m < CORE_PERSON_COUNT;
    // An unknown master is neither alive nor dead here; the branches that name him ask masterKnown
    // first.
    const bool masterAlive = masterKnown && !GetAnyPersonById(m).bIsDead();
    MessageId q1;
    // The cases overlap, so their order matters: having no school is settled before the schools
    // are compared, and a sect master comes before a merely certified teacher.
    if (noSchool && teacher.bIsSectMaster()) {
        SectArg(school, 0);
        q1 = 16086;
    } else if (noSchool &&
               HoldsCertificate(p)) {  // NOLINT(bugprone-branch-clone) the cases follow the original's order
        SectArg(school, 0);
        q1 = 16090;
    } else if (valid && school == mine && masterKnown) {
        g_MessageText.SetPersonArg(static_cast<uint32_t>(m), 2);
        q1 = masterAlive ? (class33 ? 16080 : 16078) : (class33 ? 16084 : 16082);
    } else if (valid && school != mine && teacher.bIsSectMaster()) {
        if (class33) {
            SectArg(mine, 0);
            SectArg(school, 1);
            q1 = 16088;
        } else {
            SectArg(school, 0);
            q1 = 16086;
        }
    } else if (valid && HoldsCertificate(p) && class33) {
        SectArg(mine, 0);
        SectArg(school, 1);
        q1 = 16092;
    } else {
        SectArg(school, 0);
        q1 = 16090;
    }
    if (!Asks(p, q1)) {
        Says(p, 16094);
        return;
    }
    // Asked only after the first yes, so a refusal for intimacy below 50 comes as an answer to the
    // request.
    if (teacher.GetIntimacy() < 50) {
        Says(p, 16096);
        return;
    }
    // A value of 0 means no second question. One is asked when he would leave a master of the same
    // school or change to another school.
    MessageId q2 = 0;
    if (noSchool && (teacher.bIsSectMaster() ||
                     HoldsCertificate(p))) {  // NOLINT(bugprone-branch-clone) the cases follow the original's order
        q2 = 0;
    } else if (valid && school == mine && masterKnown) {
        g_MessageText.SetPersonArg(static_cast<uint32_t>(m), 2);
        q2 = masterAlive ? 16098 : 16100;
    } else if (valid && school != mine && HoldsCertificate(Me())) {
        SectArg(school, 0);
        q2 = 16102;
    } else if (!valid || school == mine) {
        q2 = 0;
    } else {
        SectArg(school, 0);
        Says(p, 16104);
        // Slot 0 named the new school for the message just said and is now reused for the old one,
        // so these lines cannot be swapped.
        SectArg(mine, 0);
        q2 = 16106;
    }
    if (q2 != 0 && !Asks(p, q2)) {
        Says(p, 16108);
        return;
    }
    SectArg(school, 0);
    Says(p, 16110);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(p), 2);
    InteractionTalk().Narrate(16112);
    MartialArtsPr().SetSchool(school);
    MartialArtsPr().SetSwordMaster(p);
    // Clears the mark of an earlier lesson so that the new master can teach right away.
    State().SetStoryFlag(kStoryFlagLesson, 0);
}

void GrantLicenceAction(int p) {
    if (!Takes(p)) return;
    COfficer& disciple = Officer(p);
    SectArg(MySchool(), 0);
    if (!Asks(p, 16113)) {
        Says(p, 16115);
        return;
    }
    disciple.SetCertified(1);
    disciple.SetSchool(MySchool());
    // A disciple certified without any technique for his own weapon is given one here.
    if (OwnCount(p) == 0) {
        // With the disciple as reference, the query covers the protagonist's techniques for the
        // disciple's weapon that the disciple does not know yet.
        g_TechniqueReferencePerson = p;
        int found = QueryTechniquesOfPerson(Me(), nullptr, static_cast<uint32_t>(GetWeaponTechniqueMask(p)),
                                            ScoreTeachableTechnique);
        if (found == 0) {
            g_TechniqueReferencePerson = PERSON_NONE;
            found = QueryTechniquesOfPerson(p, nullptr, kNotKnown | 1u, ScoreTechniqueGrade);
        }
        const int t = GetTechniqueQueryWorst();
        // Requires a positive count from whichever query ran last, so nothing is granted when both
        // came up empty.
        if (found > 0 && t >= 0 && t < TECHNIQUE_COUNT) disciple.SetKnowsTechnique(t, 1);
    }
    Says(p, 16117);
}

// Answers 0 only when the disciple was hired; each refusal answers 1, which keeps the menu open.
int HireMartialArtistAction(int p) {
    if (!Takes(p)) return 1;
    const int home = MartialArtsPr().GetHomePlaceId();
    const int artists =
        QueryPersons(nullptr, QP_DROP_PROTAGONIST | QP_ONLY_CLASS33, IsProtagonistsDisciple, FACTION_NONE, home);
    // Counts the disciples of class 33 at the protagonist's home place: with nine there a tenth
    // can be hired, with ten no more.
    if (artists >= 10) {
        ISay(16119, p);
        return 1;
    }
    ISay(16121, p);
    if (GetProtagonistHallStanding() < 100) {
        ISay(16123, p);
        return 1;
    }
    ISay(16125, p);
    ISay(16127, p);
    Says(p, 16129);
    ISay(16131, p);
    SectArg(MySchool(), 0);
    Says(p, 16133);
    ISay(16135, p);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(home), 0);
    Says(p, 16137);
    Close();
    COfficer& artist = Officer(p);
    artist.SetHomePlace(home);
    artist.SetClass(kMartialArtist, 1, 1);
    artist.SetSchool(MySchool());
    return 0;
}

int DismissMartialArtistAction(int p) {
    if (!Takes(p)) return 1;
    if (!Asks(p, 16139)) {
        Says(p, 16141);
        return 1;
    }
    Says(p, 16143);
    ISay(16145, p);
    Says(p, 16147);
    Close();
    CPerson& artist = GetAnyPersonById(p);
    artist.SetClass(0, 1, 1);
    // Intimacy drops to 5 whatever it was before. The master is not changed here, so he remains a
    // disciple.
    artist.SetIntimacy(5);
    return 0;
}

int LearnMartialArtAction(int p) {
    if (!Takes(p)) return 1;
    // The weapon is looked at only when the condition check passes, so at most one refusal is
    // heard.
    if (bCheckLessonCondition(p) || bCheckLessonWeapon(p)) return 1;
    int n = CountTeachableTechniques(p);
    if (!Asks(p, GetLessonQuestion(p, n))) {
        Says(p, 16177);
        return 1;
    }
    n = CountTeachableTechniques(p);
    Says(p, GetLessonAcceptMessage(p, n));
    Close();
    const int won = bRunLessonBout(p);
    // A request pending in the shell after the bout ends the lesson at once: no talk, no technique
    // and no day spent.
    if (ShellBusy()) return 0;
    if (!won) {
        Says(p, IsMyMaster(p) ? (n >= 1 ? 16191 : 16189) : IsMyDisciple(p) ? 16193 : 16195);
        Close();
        // A lost bout still costs the day, but the result 1 brings the menu back.
        PassDays(1);
        return 1;
    }
    n = CountTeachableTechniques(p);
    // The count passed on is from before the teaching, while bIsLicenceDue takes its own
    // afterwards. The last technique and the certificate can therefore come in the same lesson.
    TeachLessonTechnique(p, n);
    if (bIsLicenceDue(p)) GrantMasterLicence(p);
    Close();
    PassDays(1);
    return 0;
}

// ------------------------------------------------------------ the menu

void GetMartialArtsCommandFlags(int p, uint32_t flags[5]) {
    for (int i = 0; i < 5; ++i) flags[i] = 0;
    if (!Takes(p)) return;
    CPerson& person = GetAnyPersonById(p);
    flags[0] = static_cast<uint32_t>(CanBecomeDisciple(p));
    // This entry and the next ask less than CanGrantLicence and CanHireMartialArtist: an own
    // organisation is not tested, nor is the certificate for hiring.
    flags[1] = HoldsCertificate(Me()) && IsMyDisciple(p) && !person.IsCertified() ? 1u : 0u;
    flags[2] = IsMyDisciple(p) && GetProtagonistCalling() == 1 && person.GetClass() == 0 ? 1u : 0u;
    flags[3] = static_cast<uint32_t>(CanDismissMartialArtist(p));
    const int school = Officer(p).GetSchool();
    if (bIsValidSectIndex(school)) {
        const int n = CountTeachableTechniques(p);
        flags[4] = (person.IsCertified() && school == MySchool() && n >= 1) || (Earned(school) && n >= 1) ||
                           (IsMyMaster(p) && !Earned(school) && n == 0)
                       ? 1u
                       : 0u;
    }
}

int RunMartialArtsMenu(int p) {
    static const char* const kLabels[5] = {Big5C("拜師"), Big5C("給與印可狀"), Big5C("召為武術家"), Big5C("解雇武術家"),
                                           Big5C("學習武功")};
    for (;;) {
        bPumpAndPoll();
        // The flags and the greeting are worked out anew each round, since a command may have
        // changed the relation, for example by making the person his master.
        uint32_t flags[5];
        GetMartialArtsCommandFlags(p, flags);
        MenuDesc menu;
        InitMenuDesc(&menu, kLabels, 5, 89, nullptr, flags, flags, nullptr, nullptr, nullptr, nullptr, 13);
        const MessageId greeting = IsMyDisciple(p) ? 16070 : IsMyMaster(p) ? 16071 : 16072;
        const int choice = InteractionTalk().AskMenu(&menu, p, greeting, Me());
        int result = 1;
        switch (choice) {
        case 0: BecomeDiscipleAction(p); break;
        case 1: GrantLicenceAction(p); break;
        case 2: result = HireMartialArtistAction(p); break;
        case 3: result = DismissMartialArtistAction(p); break;
        case 4: result = LearnMartialArtAction(p); break;
        default: return 0;
        }
        // Becoming a disciple and certifying leave the result at 1 and return to the menu. A
        // hiring, a dismissal or a finished lesson answers 0 and closes it with 1, while leaving
        // the menu without a choice answers 0.
        if (result == 0) return 1;
    }
}
