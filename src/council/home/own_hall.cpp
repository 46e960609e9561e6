// The own martial-arts hall: lessons that draw disciples, the enlargement
// fund, closing the hall, the person commands with its instructor, and the
// challengers of other schools who come on the first entry of a visit.
#include "council/home/own_establishments.h"

#include "council/home/own_rules.h"
#include "engine/base.h"
#include "engine/big5.h"
#include "melee/fight.h"
#include "melee/fight_party.h"
#include "persons/interaction_talk.h"
#include "persons/martial_arts.h"
#include "shell/game_shell.h"
#include "sim/random_alt.h"
#include "ui/message_text.h"
#include "ui/popup_menu.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_services.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"
#include "worldmap/status_panel.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Plays a visit to the protagonist's own hall: one greeting, perhaps a challenger, then an
// eight-entry menu that runs until the scene ends or no entry is chosen. Lessons and challenges
// move the disciple count, enlarging turns gold into the hall fund, and closing takes away class,
// calling, disciples and fund together. The speaking instructor is looked up again on each menu
// pass and in the handlers, since a menu action can change who he is. Counter 17 links the two
// challenger routines: facing one sets it, and while it is not zero nobody else comes.
constexpr uint32_t kMenuFlags = 91;

COfficer& OwnHallHero() { return GetProtagonist(); }
CPerson& OwnHallP(int id) { return GetAnyPersonById(id); }

// An index outside the table yields an empty name, so a person without a school never reaches the
// table lookup.
std::string SectName(int sect) {
    return bIsValidSectIndex(sect) ? GetMartialSectTable().GetSect(sect).GetNameText() : std::string();
}

void SetSectArg(int sect) {
    const std::string name = SectName(sect);
    g_MessageText.SetStringArg(name.c_str(), 0);
}

// Lowers intimacy to 15 and never raises it: 40 becomes 15, while 9 stays 9.
void CutIntimacy(int person) {
    CPerson& p = OwnHallP(person);
    if (p.GetIntimacy() > 15) p.SetIntimacy(15);
}

// The tests shared by both challenger lists in ChooseChallenger: present and fit to travel, skill
// 5 at level 2 or more, not bound to the protagonist's side, a suitable class and weapon, and
// neither rival nor companion.
bool IsCandidateBase(int id, const COfficer& me) {
    CPerson& p = OwnHallP(id);
    if (!p.bExists() || p.bIsDead() || p.bIsIll() || p.IsAbsent() || p.bIsConfined() || p.bIsInArmy()) return false;
    if (p.GetSkillLevel(5) < 2) return false;
    const int f = p.GetFactionId(), mine = me.GetFactionId();
    // Faction matters only when both sides have a valid one. A person of the same faction, or of
    // one with a relation status other than 0, is left out; a person without a faction passes.
    if (bIsValidFactionId(f) && bIsValidFactionId(mine) &&
        (f == mine || GetFactionById(mine).GetRelationStatus(f) != 0))
        return false;
    const int instructed = GetProtagonistTable().GetInstructedFaction();
    if (bIsValidFactionId(instructed) && f == instructed) return false;
    const int cls = p.GetClass();
    // Classes 0, 33 and 34 pass in any faction; another class passes only in the lower five of a
    // force.
    const bool classOk =
        cls == 0 || cls == 33 || cls == 34 || (p.GetFactionKind() == FACTION_KIND_FORCE && p.IsClassInLowerFive());
    if (!classOk) return false;
    const int weapon = p.GetWeapon();
    if (weapon != 0 && weapon != 1) return false;
    if (id == GetProtagonistTable().GetRivalPerson() || GetProtagonistTable().IsCompanion(id)) return false;
    return true;
}

}  // namespace

// ------------------------------------------------------------ instructors

namespace {

// The hall's instructors are the protagonist's own disciples of class 33 who
// live at his home, in id order. A fellow of his school taught by another
// master is no instructor of his, even when he lives in the same town.
std::vector<int> HallInstructors() {
    // Rebuilt from the person table on each call, so a change of class, home or master shows at
    // once. Ids are scanned upward, which makes the front entry the lowest id.
    std::vector<int> out;
    const int home = OwnHallHero().GetHomePlaceId();
    for (int id = 0; id < OFFICER_COUNT; ++id) {
        if (id == Me()) continue;
        CPerson& p = OwnHallP(id);
        if (p.bExists() && p.GetSwordMaster() == Me() && p.GetHomePlaceId() == home && p.GetClass() == 33)
            out.push_back(id);
    }
    return out;
}

}  // namespace

// Falls back to 1097 so that dialogue has a speaker even without a disciple. Code that needs a
// real instructor must test HasHallInstructor first. An ill or absent disciple can still be
// returned here.
int GetHallInstructor() {
    const std::vector<int> instructors = HallInstructors();
    return instructors.empty() ? COwnHallScene::kNoInstructor : instructors.front();
}

int HasHallInstructor() { return GetHallInstructor() != COwnHallScene::kNoInstructor ? 1 : 0; }

// Stricter than GetHallInstructor: the confined, ill, absent and those in an army are passed over.
// It can therefore return PERSON_NONE while HasHallInstructor is 1, which FaceChallenger has to
// handle.
int GetAvailableInstructor() {
    for (const int t : HallInstructors()) {
        CPerson& p = OwnHallP(t);
        if (!p.bIsConfined() && !p.bIsIll() && !p.IsAbsent() && !p.bIsInArmy()) return t;
    }
    return PERSON_NONE;
}

// The sum is made in int before it is capped, so the 16-bit field cannot wrap. With 59900 in the
// fund, adding 300 stores 60000; a negative amount adds nothing.
void AddHallFund(int amount) {
    ProtagonistRecord& s = GetProtagonistTable().State();
    s.hallIncome = static_cast<uint16_t>(std::min(kHallFundCap, static_cast<int>(s.hallIncome) + std::max(0, amount)));
}

// The cheap gates come first: counter 17 at 0, work kind 19 and no job under way. Then come the
// likelihood test and a roll, and only after these is the person table scanned.
int ChooseChallenger() {
    CProtagonist& state = GetProtagonistTable();
    COfficer& me = OwnHallHero();
    if (state.GetCounter(17) != 0 || state.GetWorkKind() != 19 || me.bHasJobStatus()) return PERSON_NONE;
    const int fame = me.GetFame(), notoriety = me.GetNotoriety();
    if (!IsChallengeLikely(fame, notoriety)) return PERSON_NONE;
    // RandAlt(n) also serves as a list index below, so it gives 0 to n-1. Only the value 1 lets a
    // challenger in: a range of 20 means about one visit in 20.
    if (RandAlt(ChallengeRollRange(fame, notoriety)) != 1) return PERSON_NONE;
    std::vector<int> a, b;
    const int school = me.GetSchool();
    CMartialSectTable& sects = GetMartialSectTable();
    for (int id = 0; id < OFFICER_COUNT; ++id) {
        if (id == Me() || !IsCandidateBase(id, me)) continue;
        CPerson& p = OwnHallP(id);
        const int sect = p.GetSchool();
        const bool inSect = bIsValidSectIndex(sect);
        // List a holds strangers, except certified members of a school that has a mastery scroll.
        // Such a stranger may still enter list b.
        if (!p.IsAcquainted() && (!inSect || !p.IsCertified() || !sects.bHasMasteryScroll(sect))) a.push_back(id);
        // List b needs a valid school other than his own, intimacy below 10, no kinship, no master
        // and disciple tie in either direction, and a school that is not open to challenge.
        if (inSect && sect != school && p.GetIntimacy() < 10 && !bAreRelatives(id, Me()) &&
            p.GetSwordMaster() != Me() && me.GetSwordMaster() != id && !sects.GetSect(sect).IsOpenToChallenge())
            b.push_back(id);
    }
    // The lists are not mixed: b is drawn from only when a is empty.
    const std::vector<int>& from = a.empty() ? b : a;
    if (from.empty()) return PERSON_NONE;
    return from[RandAlt(static_cast<int>(from.size()))];
}

// ------------------------------------------------------------------ scene

void COwnHallScene::OnArrival() {
    // The flag is cleared before anything is said, so a second arrival with it still at 0 brings
    // neither greeting nor challenger.
    if (!m_greeting) return;
    m_greeting = 0;
    Says(GetHallInstructor(), 7087);
    const int challenger = ChooseChallenger();
    if (challenger != PERSON_NONE) FaceChallenger(challenger);
}

void COwnHallScene::FillMenuShownFlags(uint32_t shown[8]) {
    ProtagonistRecord& s = GetProtagonistTable().State();
    shown[0] = 1;
    shown[1] = IsHallEnlargementShown(GetProtagonistGold(), s.hallIncome, s.hallSize);
    shown[2] = 1;
    // Without an instructor i is 1097, so each person command tests `has` first and its own
    // condition is not asked about that stand-by speaker.
    const int i = GetHallInstructor();
    const bool has = HasHallInstructor();
    shown[3] = has && CanBecomeDisciple(i) ? 1 : 0;
    shown[4] = has && CanGrantLicence(i) ? 1 : 0;
    shown[5] = has && CanHireMartialArtist(i) ? 1 : 0;
    shown[6] = has && CanDismissMartialArtist(i) ? 1 : 0;
    shown[7] = has && CanLearnMartialArt(i) ? 1 : 0;
}

void COwnHallScene::RunOwnMenu() {
    static const char* labels[8] = {};
    // The converted labels are static and filled once; labels[0] marks that this is done.
    if (!labels[0]) {
        static const char* const text[8] = {"武術指導",   "增築武館",   "關閉武館",   "拜師",
                                            "給與印可狀", "召為武術家", "解雇武術家", "學習武功"};
        for (int k = 0; k < 8; ++k) labels[k] = Big5C(text[k]);
    }
    while (bIsActive()) {
        uint32_t shown[8];
        // Flags, instructor and name arguments are renewed on each pass, because the action just
        // run may have altered gold, fund or the instructor's standing.
        FillMenuShownFlags(shown);
        const int i = GetHallInstructor();
        g_MessageText.SetPersonArg(static_cast<uint32_t>(i), 0);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(Me()), 1);
        MenuDesc menu;
        InitMenuDesc(&menu, labels, 8, kMenuFlags, nullptr, shown, shown, nullptr, nullptr, nullptr, nullptr, 13);
        const int entry = InteractionTalk().AskMenu(&menu, i, 7091, Me());
        if (entry < 0 || entry >= 8) break;
        switch (entry) {
        case 0: GiveInstruction(); break;
        case 1: EnlargeHall(); break;
        case 2: CloseHall(); break;
        case 3: BecomeDiscipleAction(i); break;
        case 4: GrantLicenceAction(i); break;
        // The hire, dismiss and learn actions return zero when the visit must end, hence
        // LeaveHome. The results of entries 3 and 4 are not looked at, and the loop goes on.
        case 5:
            if (!HireMartialArtistAction(i)) LeaveHome();
            break;
        case 6:
            if (!DismissMartialArtistAction(i)) LeaveHome();
            break;
        case 7:
            if (!LearnMartialArtAction(i)) LeaveHome();
            break;
        default: break;
        }
    }
}

// A lesson is a fight against the instructor followed by ten days. Every refusal comes before the
// fight, so a lesson that is turned down costs neither disciples nor time.
void COwnHallScene::GiveInstruction() {
    COfficer& me = OwnHallHero();
    const int i = GetHallInstructor();
    if (me.bIsIll() || GetProtagonistTable().GetHealth() < 30) {
        Says(i, 7250);
        return;
    }
    // The lesson is refused by the council countdown, since it uses up ten days; the same 10 is
    // put into the message.
    if (IsHallLessonRefused(GetWorld().CWorldHeader::Record().councilCountdown)) {
        g_MessageText.SetNumberArg(10, 0);
        Says(i, 7323);
        return;
    }
    ISay(7253, i);
    g_MessageText.SetNumberArg(10, 0);
    if (!InteractionTalk().AskYesNo(i, 7327, Me())) {
        Says(i, 7255);
        return;
    }
    Says(i, 7258);
    CFightParty party;
    party.SetMembers(i, PERSON_NONE, PERSON_NONE, PERSON_NONE, PERSON_NONE);
    bRunSceneFight(88, Me(), &party);
    // A pending shell request stops the method here, before disciples or days are counted for the
    // fight.
    if (!CheckNoShellRequest()) return;
    CProtagonist& state = GetProtagonistTable();
    const int code = party.GetResultCode();
    // Result codes 0 and 3 bring disciples, by his ability 4 and skill 5; any other code loses
    // ten.
    if (code == 0 || code == 3) {
        Says(i, 7267);
        state.nAddDisciples(HallLessonGain(me.nGetAbility(4), me.GetSkillLevel(5)));
    } else {
        Says(i, 7261);
        state.nSubDisciples(10);
    }
    // Controls stay off while the days pass and must be switched on again afterwards, whatever
    // PassDaysWithRequestCheck reports.
    EnableControls(0);
    PassDaysWithRequestCheck(10, 1);
    EnableControls(1);
}

void COwnHallScene::EnlargeHall() {
    const int i = GetHallInstructor();
    Says(i, 7276);
    // Amounts are in fund units, and one unit costs ten gold: entering 50 pays 500 gold and adds
    // 50 to the fund.
    const int most = GetHallEnlargementMax(GetProtagonistGold(), GetProtagonistTable().State().hallIncome);
    const int amount = InteractionTalk().AskAmount(kHallEnlargeMinimum, most, Big5C("貫"), Big5C("要決定為多少呢？"));
    g_MessageText.SetNumberArg(static_cast<uint32_t>(std::max(0, amount) * 10), 0);
    // The range is tested again after the entry, so a cancelled or too small amount, or a maximum
    // below the minimum, ends in the refusal without payment.
    if (amount >= kHallEnlargeMinimum && amount <= most && InteractionTalk().AskYesNo(i, 7279, Me())) {
        Says(i, 7283);
        PayGold(amount * 10);
        AddHallFund(amount);
        RedrawStatusPanel();
        LeaveHome();
        return;
    }
    Says(i, 7280);
}

void COwnHallScene::CloseHall() {
    const int i = GetHallInstructor();
    if (!InteractionTalk().AskYesNo(i, 7286, Me())) {
        Says(i, 7289);
        return;
    }
    Says(i, 7292);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(m_place), 0);
    InteractionTalk().Narrate(7295);
    Says(i, 7296);
    OwnHallHero().SetClass(0, 1, 1);
    SetProtagonistCalling(0);
    CProtagonist& state = GetProtagonistTable();
    // 65535 is the largest 16-bit value and 60000 the most the fund can hold, so these
    // subtractions are sized to empty both.
    state.nSubDisciples(65535);
    state.nSubHallIncome(60000);
    // The list is complete before the loop starts. Taking class 33 from an instructor would drop
    // him from a new list but does not disturb this one.
    for (const int id : HallInstructors()) OwnHallP(id).SetClass(0, 1, 1);
    RedrawStatusPanel();
    LeaveHome();
}

// ------------------------------------------------------------- challengers

void COwnHallScene::FaceChallenger(int c) {
    if (!bIsOfficerId(c)) return;
    COfficer& me = OwnHallHero();
    CProtagonist& state = GetProtagonistTable();
    // Counted as soon as the challenger appears, so declining also holds off the next one.
    AddProtagonistCounter(17, 10);
    CPerson& challenger = OwnHallP(c);
    if (challenger.IsAcquainted()) {
        SetSectArg(challenger.GetSchool());
        Says(c, 7332);
    } else {
        challenger.MeetProtagonist();
        if (bIsValidSectIndex(challenger.GetSchool())) {
            SetSectArg(challenger.GetSchool());
            Says(c, 7330);
        } else {
            Says(c, 7331);
        }
    }
    InteractionTalk().Close();
    const bool has = HasHallInstructor();
    static const char* labels[3] = {};
    if (!labels[0]) {
        labels[0] = Big5C("接受挑戰");
        labels[1] = Big5C("避而不見");
        labels[2] = Big5C("交給師範代處理");
    }
    uint32_t shown[3] = {1, 1, has ? 1u : 0u};
    MenuDesc menu;
    InitMenuDesc(&menu, labels, 3, 0x58, nullptr, shown, shown, nullptr, nullptr, nullptr, nullptr, 13);
    // The talk has closed: the choice is a bare menu.
    const int choice = InteractionTalk().RunMenu(&menu);
    const int fame = me.GetFame(), notoriety = me.GetNotoriety(), might = me.nGetAbility(1);
    const int school = me.GetSchool();
    // Declining costs as many disciples as losing in person, but leaves the challenger's intimacy
    // as it was.
    if (choice == 1) {
        ISay(7333, c);
        SetSectArg(school);
        Says(c, 7334);
        InteractionTalk().Narrate(7335);
        state.nSubDisciples(ChallengeLossOwn(fame, notoriety));
        return;
    }
    const bool well = !me.bIsIll() && state.GetHealth() > 40;
    bool deputy = choice == 2;
    // Any choice other than 1 or 2 counts as accepting. If he is ill or his health is 40 or less,
    // an instructor then steps in unasked.
    if (choice != 2) {
        SetSectArg(school);
        ISay(7336, c);
        deputy = !well && has;
    }
    const int ownMessage = well ? 7338 : 7337;
    if (deputy) {
        const int d = GetAvailableInstructor();
        // With every instructor unavailable, control falls through to his own fight, even when he
        // is unwell.
        if (d == PERSON_NONE) {
            ISay(7339, c);
            Says(c, 7340);
        } else {
            Says(d, !well ? 7341 : 7343);
            Says(c, 7342);
            InteractionTalk().Narrate(7344);
            CPerson& dp = OwnHallP(d);
            const int ds = DeputyStrength(dp.GetSkillLevel(5), dp.nGetAbility(1));
            const int cs = DeputyStrength(challenger.GetSkillLevel(5), challenger.nGetAbility(1));
            // Each side rolls below its strength. The deputy loses only on a strictly lower roll,
            // so 12 against 12 is his win.
            if (RandAlt(ds) < RandAlt(cs)) {
                g_MessageText.SetPersonArg(static_cast<uint32_t>(d), 0);
                InteractionTalk().Narrate(7348);
                SetSectArg(school);
                Says(c, 7349);
                g_MessageText.SetPersonArg(static_cast<uint32_t>(Me()), 2);
                InteractionTalk().Say(d, 7350, c);
                Says(c, 7351);
                InteractionTalk().Narrate(7352);
                state.nSubDisciples(ChallengeLossDeputy(fame, notoriety));
            } else {
                g_MessageText.SetPersonArg(static_cast<uint32_t>(d), 0);
                InteractionTalk().Narrate(7345);
                SetSectArg(school);
                Says(c, 7346);
                g_MessageText.SetPersonArg(static_cast<uint32_t>(c), 0);
                InteractionTalk().Narrate(7347);
                state.nAddDisciples(ChallengeGainDeputy(fame, might));
            }
            CutIntimacy(c);
            return;
        }
    }
    Says(c, static_cast<MessageId>(ownMessage));
    const int won = bRunSceneFight(87, c, nullptr);
    if (!CheckNoShellRequest()) return;
    SetSectArg(school);
    if (won) {
        Says(c, 7353);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(c), 0);
        InteractionTalk().Narrate(7347);
        state.nAddDisciples(ChallengeGainOwn(fame, might));
    } else {
        Says(c, 7354);
        InteractionTalk().Narrate(7352);
        state.nSubDisciples(ChallengeLossOwn(fame, notoriety));
    }
    // Won or lost, a fight that was played out cools the challenger, just as the deputy's bout
    // does.
    CutIntimacy(c);
}
