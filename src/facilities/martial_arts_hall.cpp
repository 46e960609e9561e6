/*
 * Plays out a visit to a martial arts hall, from choosing who receives the protagonist to the
 * fights, lessons and rumours on offer there. Enter settles the keeper and up to two assistants,
 * and Run and TalkTo depend on those ids, so it has to come first. Run tries a support commission,
 * then the greeting, then the keeper's menu loop, and last hands control to the modal loop. Menu
 * rows are recomputed before each question because the previous action may have changed what is
 * possible. Spoken lines take their names and numbers from g_MessageText slots, which must be
 * filled before the line is said.
 */
#include "facilities/martial_arts_hall.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "info/person_window.h"
#include "melee/fight.h"
#include "melee/fight_party.h"
#include "persons/gates.h"
#include "persons/interaction_talk.h"
#include "persons/martial_arts.h"
#include "persons/registration.h"
#include "persons/sparring.h"
#include "persons/valuable_search.h"
#include "persons/visit_greeting.h"
#include "events/talk_services.h"
#include "shell/scene_navigator.h"
#include "sim/band_commissions.h"
#include "sim/random_alt.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/popup_menu.h"
#include "world/calendar.h"
#include "world/catalogue.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/job_progress.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/succession.h"
#include "world/world_data.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t kTalkZ = 1792;
// The cap lies below 65535, so AddWorkProgress can store the capped sum in the 16-bit workResult
// without wrapping.
constexpr int kProgressCap = 60000;
// Arms are the item kinds 0..7: bits 47..40 of the query's kind mask.
constexpr uint32_t kArmsKindsHigh = 0xFF00u;

COfficer& MartialArtsHallHero() { return GetProtagonist(); }
CProtagonist& State() { return GetProtagonistTable(); }
CPerson& Person(int id) { return GetAnyPersonById(id); }
// Returned by reference because Enter both reads the visited person here and writes the resolved
// keeper back.
uint16_t& Visited() { return GetWorld().CWorldHeader::Record().chosenPerson; }
CMartialSect& Sect(int s) { return GetMartialSectTable().GetSect(s); }
// The index is checked before the table is touched, so callers may pass a school that is not valid
// and get false.
bool Earned(int sect) { return bIsValidSectIndex(sect) && GetMartialSectTable().bHasMasteryScroll(sect) != 0; }
// Whether the protagonist knows every technique a master may pass on (the
// teach mark 16); the hall then praises him for it.
bool KnowsEveryTeachableTechnique() {
    for (int t = 0; t < TECHNIQUE_COUNT; ++t)
        if (GetCatalogueEntrySubKind(TechniqueIndexToCatalogueId(t)) == 16 && !MartialArtsHallHero().KnowsTechnique(t))
            return false;
    return true;
}

bool EarnedAny() {
    for (int s = 0; s < SECT_COUNT; ++s)
        if (Earned(s)) return true;
    return false;
}
// An invalid sect is never looked up; the slot gets an empty name instead, so a name left from an
// earlier message cannot show through.
void SetSectName(int sect, int slot) {
    const std::string name = bIsValidSectIndex(sect) ? Sect(sect).GetName() : std::string();
    g_MessageText.SetStringArg(name.c_str(), slot);
}

// The best grade of the techniques the person knows; 0 for none.
int BestTechniqueGrade(int person) {
    int best = 0;
    for (int t = 0; t < TECHNIQUE_COUNT; ++t)
        if (Person(person).KnowsTechnique(t))
            best = std::max(best, GetCatalogueEntryGrade(TechniqueIndexToCatalogueId(t)));
    return best;
}

// The sum is formed as an int and capped before it is narrowed to 16 bits: 59999 plus 5 is stored
// as 60000.
void AddWorkProgress(int n) {
    ProtagonistRecord& w = State().State();
    w.workResult = static_cast<uint16_t>(std::min<int>(w.workResult + n, kProgressCap));
}

// The buffer starts at ITEM_COUNT entries to give the query room for its results, then shrinks to
// the number it returned. An empty vector means that no arms are carried.
std::vector<uint32_t> CarriedArms() {
    std::vector<uint32_t> ids(ITEM_COUNT);
    ids.resize(static_cast<size_t>(QueryCarriedItems(ids, 0, kArmsKindsHigh, nullptr)));
    return ids;
}

// A fight party of one opponent, without flight and without the leader rule.
void PrepareDuel(CFightParty& party, int opponent) {
    party.Reset();
    party.SetMember(0, opponent);
    // Clears bits 4 and 5 and keeps the rest: flags of 0x37 become 0x07. It follows Reset so that
    // it works on the party's fresh flags.
    party.nFlags = static_cast<uint16_t>(party.nFlags & ~0x30u);
}

// Codes 0 and 3 both count as victory and every other code as defeat. The callers test
// CheckNoShellRequest first, so an interrupted fight is not judged here.
bool Won(const CFightParty& party) { return party.GetResultCode() == 0 || party.GetResultCode() == 3; }

}  // namespace

// The order of the table is the order of preference: the 800, 804 ... 820 entries come before the
// 801, 805 ... 821 ones. Someone owning both 801 and 820 therefore gets 820. The result 1118 means
// none is owned, and bCheckArrival tests for that very number.
int GetFirstHallTitle() {
    static const int kTitles[12] = {800, 804, 808, 812, 816, 820, 801, 805, 809, 813, 817, 821};
    for (int t : kTitles)
        if (ProtagonistOwnsCatalogueEntry(t)) return t;
    return 1118;
}

// Shuffles in place from the back: each step swaps the last unsettled word with one at or before
// it. This relies on Rand(i) staying below i. A count of 0 or 1 leaves the words alone, and count
// must fit in 16 bits because of the cast.
void ShuffleWords(uint16_t* words, int count) {
    for (int i = count; i >= 2; --i) std::swap(words[i - 1], words[Rand(static_cast<uint16_t>(i))]);
}

// Turns the visited id into someone who can run the hall. Event persons pass unchanged; a lower id
// must belong to an existing person of class 33 or 34. Anything else, negative ids included,
// becomes kMaster. The range test stands before the Person lookup so that no bad id reaches the
// table.
int GetHallKeeper(int v) {
    if (v >= FIRST_EVENT_PERSON && v < PERSON_BOUND) return v;
    if (v >= 0 && v < FIRST_EVENT_PERSON && Person(v).bExists()) {
        const int cls = Person(v).GetClass();
        if (cls == 33 || cls == 34) return v;
    }
    return CMartialArtsHallScene::kMaster;
}

CMartialArtsHallScene::CMartialArtsHallScene(CPlace& place) : CKeeperScene(place) {}

void CMartialArtsHallScene::Enter() {
    m_keeper = GetHallKeeper(Visited());
    GetWorld().ClearPresentPersons();
    GetWorld().AddPresentPerson(m_keeper);
    // Writes the resolved id back, so that the world record agrees with m_keeper even when the
    // fallback master was chosen.
    Visited() = static_cast<uint16_t>(m_keeper);
    m_assistants[0] = m_assistants[1] = PERSON_NONE;
    if (KeeperIsOfficer()) {
        const int school = Person(m_keeper).GetSchool();
        int n = 0;
        // Assistants must be existing persons of class 33 who live at this place and share the
        // keeper's school. The scan runs by ascending id and stops at two, so the lowest ids win.
        // Unfilled places keep PERSON_NONE.
        for (int p = 0; p < FIRST_EVENT_PERSON && n < 2; ++p) {
            CPerson& a = Person(p);
            if (p == m_keeper || a.GetClass() != 33 || !a.bExists() || a.GetHomePlaceId() != m_place ||
                a.GetSchool() != school)
                continue;
            m_assistants[n++] = p;
            GetWorld().AddPresentPerson(p);
        }
    }
    Open(19, 1);
    CContainer::Show();  // NOLINT(bugprone-parent-virtual-call) CScene::Show is this Enter; the container's own Show is
                         // meant
}

void CMartialArtsHallScene::Run(int, uint32_t runMode) {
    // Returns before BeginScene, so that every BeginScene in this method is matched by an
    // EndScene.
    if (!bIsValidPlaceId(m_place)) return;
    BeginScene(this, runMode, 2);
    if (bIsActive()) {
        // Taken before any talk, since greeting and menu can change the keeper's standing; the
        // closing ShowJobResultMessage receives the value as it was on arrival.
        const int talent = IsTalentSearchCandidate(m_keeper);
        g_MessageWindow.Begin(kTalkZ);
        // A commission takes over the whole visit: once it has run, the greeting, the menu and the
        // modal loop are skipped.
        if (bRunSupportCommission()) {
            Leave();
            EndScene(this);
            return;
        }
        // A refusal at the door skips the acquaintance and the menu, but not the modal loop
        // further down, which still runs while the scene is active.
        if (bCheckArrival()) {
            Person(m_keeper).MeetProtagonist();
            RefreshPersons();
            RunHallMenu();
            ShowJobResultMessage(m_keeper, talent);
        }
        InteractionTalk().Close();
        // Several menu actions call Leave, so the scene's state is tested again before the modal
        // loop takes over.
        if (bIsActive()) {
            SetControlsShown(1);
            RunModal();
        }
    }
    EndScene(this);
}

// Anyone who is neither the keeper nor one of the two assistants chosen by Enter is ignored.
void CMartialArtsHallScene::TalkTo(CPerson& person) {
    const int p = person.GetId();
    if (p == m_keeper) {
        TalkToKeeper(person);
        return;
    }
    if (p != m_assistants[0] && p != m_assistants[1]) return;
    g_MessageWindow.Begin(kTalkZ);
    person.MeetProtagonist();
    RefreshPersons();
    RunAssistantMenu(p);
    InteractionTalk().Close();
}

// Returns 0 when no such commission applies: the work must be of type 8, aimed at this place, not
// at status 2, and have days left. Otherwise it returns 1, even if a shell request cut a fight
// short. In that case the method ends early, without setting job status 2 or passing the day.
int CMartialArtsHallScene::bRunSupportCommission() {
    CProtagonist& state = State();
    if (!state.IsDoingWork(8) || state.GetWorkTarget() != m_place || state.GetWorkStatus() == 2 ||
        state.GetWorkDaysLeft() == 0)
        return 0;
    static const char* const kLabels[2] = {Big5C("按常規來打鬥"), Big5C("誇下海口")};
    Says(kClerk, 7299);
    MenuDesc menu;
    InitMenuDesc(&menu, kLabels, 2, 88, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    if (InteractionTalk().RunMenu(&menu) == 0) {
        Says(kClerk, 7300);
        InteractionTalk().Close();
        // Up to five fights in a row. Each win adds one to the work result, and the first defeat
        // ends the series with what was gained so far. The counter also picks the line: a defeat
        // in the third fight (i = 2) gives 7308, a win there 7303. Fame rises only with the fifth
        // win.
        for (int i = 0; i < 5; ++i) {
            const int h = MartialArtsHallHero().nGetHealth();
            const int won = bRunSceneFight(35, PERSON_NONE, nullptr);
            if (!CheckNoShellRequest()) return 1;
            // Gives back three quarters of the health lost in this fight, rounded down: from 80 to
            // 50 is a loss of 30, so 22 return and he stands at 72. The max keeps a fight that
            // cost nothing from taking health away.
            AddProtagonistHealth(std::max(h - MartialArtsHallHero().nGetHealth(), 0) * 3 / 4);
            if (!won) {
                Says(kClerk, 7306 + i);
                break;
            }
            AddWorkProgress(1);
            Says(kClerk, 7301 + i);
            if (i == 4) MartialArtsHallHero().nAddFame(1);
            InteractionTalk().Close();
        }
    } else {
        // The boast stakes everything on one fight, and any menu result but 0 leads here. A win
        // sets the work result to 6, one more than five ordinary wins add, and raises fame; a
        // defeat lowers fame and leaves the work result as it was. Half the lost health returns
        // instead of three quarters.
        ISay(7311, kClerk);
        Says(kClerk, 7312);
        InteractionTalk().Close();
        const int h = MartialArtsHallHero().nGetHealth();
        const int won = bRunSceneFight(36, PERSON_NONE, nullptr);
        if (!CheckNoShellRequest()) return 1;
        AddProtagonistHealth(std::max(h - MartialArtsHallHero().nGetHealth(), 0) / 2);
        if (won) {
            Says(kClerk, 7314);
            MartialArtsHallHero().nAddFame(1);
            State().State().workResult = 6;
        } else {
            Says(kClerk, 7313);
            MartialArtsHallHero().nSubFame(1);
        }
        InteractionTalk().Close();
    }
    state.SetJobStatus(2);
    PassDays(1);
    return 1;
}

int CMartialArtsHallScene::TryRivalChallenge() { return TryRivalRemark(5, 7316, 1); }

// Returns 1 if the keeper will talk and the menu may open. The valuable search and the absence
// test come before the m_greeting test, so they apply on every call, while the greeting itself is
// spoken once.
int CMartialArtsHallScene::bCheckArrival() {
    const int k = m_keeper;
    CPerson& K = Person(k);
    const int sk = KeeperIsOfficer() ? K.GetSchool() : SECT_NONE;
    const int sp = MartialArtsHallHero().GetSchool();
    if (SearchValuableOnVisit(k)) return 0;
    if (KeeperIsOfficer() && K.IsAbsent()) {
        g_MessageText.SetPersonArg(static_cast<uint32_t>(k), 2);
        Says(1097, 7000);
        return 0;
    }
    if (!m_greeting) return 1;
    // This refusal returns before m_greeting is cleared, so a later check meets it again for as
    // long as the sect stays closed.
    if (bIsValidSectIndex(sk) && !Sect(sk).IsOpenToChallenge()) {
        SetSectName(sk, 0);
        Says(k, 7084);
        return 0;
    }
    TryRivalChallenge();
    m_greeting = 0;
    // First meeting with an officer of another school. The form of introduction is decided in
    // order: an instructed faction, then display class 34, then titles. Among titles a hall title
    // beats the displayed one, and plain affiliation is used when neither fits.
    if (KeeperIsOfficer() && sk != sp && !K.bIsAcquainted() && bIsValidSectIndex(sk)) {
        if (bIsValidFactionId(State().GetInstructedFaction())) {
            SetSectName(sk, 0);
            ISay(13159, k);
            Says(k, 7001);
            ISay(7002, k);
            Says(k, 7355);
        } else if (GetProtagonistDisplayClass() == 34) {
            Says(k, 7001);
            ISay(7002, k);
            SetSectName(sp, 0);
            g_MessageText.SetStringArg(GetClassTitle(34), 1);
            Says(k, 7356);
        } else {
            Says(k, 7001);
            ISay(7002, k);
            const int hall = GetFirstHallTitle();
            const int title = GetProtagonistDisplayTitle();
            if (hall != 1118) {
                g_MessageText.SetFaceArg(static_cast<uint32_t>(hall), 0);
                Says(k, 13030);
            } else if (IsFaceId(title)) {
                g_MessageText.SetFaceArg(static_cast<uint32_t>(title), 0);
                Says(k, IsNotorietyTitle(title) ? 13056 : 13030);
            } else {
                g_MessageText.SetAffiliationArg(static_cast<uint32_t>(MartialArtsHallHero().GetFactionId()), 0);
                Says(k, 7003);
            }
        }
        K.MeetProtagonist();
        return 1;
    }
    // First meeting within the same school. The test against Me() keeps the protagonist from
    // introducing himself when he is the keeper. Unlike the branch above, this one leaves
    // MeetProtagonist to the caller; Run calls it after a result of 1.
    if (k != Me() && KeeperIsOfficer() && sk == sp && !K.bIsAcquainted() && bIsValidSectIndex(sk)) {
        SetSectName(sk, 0);
        ISay(13159, k);
        Says(k, 13160);
        Says(k, 13161);
        return 1;
    }
    // Stands before the acquaintance test, so a keeper who is the protagonist's own pupil greets
    // him as such even when they already know each other.
    if (KeeperIsOfficer() && K.GetSwordMaster() == Me()) {
        Says(k, 7087);
        return 1;
    }
    if (KeeperIsOfficer() && K.bIsAcquainted()) {
        Says(k, 7005);
        return 1;
    }
    if (GetProtagonistDisplayClass() == 34) {
        SetSectName(sp, 0);
        g_MessageText.SetStringArg(GetClassTitle(34), 1);
        Says(k, 7357);
        return 1;
    }
    Says(k, 7006);
    return 1;
}

// The indices here must match the order of kLabels and the case numbers in RunHallMenu; moving a
// row means changing all three. The array must have room for kRows entries.
void CMartialArtsHallScene::FillHallMenuFlags(uint32_t* shown) {
    const int k = m_keeper;
    const bool officer = KeeperIsOfficer();
    const bool present = officer && !Person(k).IsAbsent();
    const int sk = officer ? Person(k).GetSchool() : SECT_NONE;
    const int sp = MartialArtsHallHero().GetSchool();
    const bool isMaster = MartialArtsHallHero().GetSwordMaster() == k;
    shown[0] = officer;
    shown[1] = k != Me() && !State().HasOwnFaction();
    shown[2] = officer && k != Me();
    shown[3] = 1;
    shown[4] = 1;
    // A challenge needs the scroll of his own, different school, a master at the head of that
    // school, and a hall whose scroll he has not yet earned. The validity tests precede the Sect
    // lookups they guard, so the order of the terms matters.
    shown[5] = present && bIsValidSectIndex(sp) && sp != sk && Sect(sp).GetMasterId() < PERSON_BOUND && Earned(sp) &&
               !Earned(sk) && bIsValidSectIndex(sk) && Sect(sk).IsOpenToChallenge() && !isMaster;
    // With an officer as keeper, the hall must be of his own school and its scroll earned. With
    // any other keeper, one earned scroll of whatever sect is enough, which is why
    // RunMartialInstruction may have to look for another sect to name.
    shown[6] = (present && bIsValidSectIndex(sp) && sk == sp && Earned(sp)) || (!officer && EarnedAny());
    shown[7] = officer && CanBecomeDisciple(k);
    shown[8] = officer && CanGrantLicence(k);
    shown[9] = officer && CanHireMartialArtist(k);
    shown[10] = officer && CanDismissMartialArtist(k);
    shown[11] = officer && CanLearnMartialArt(k);
}

void CMartialArtsHallScene::RunHallMenu() {
    static const char* const kLabels[kRows] = {Big5C("人物情報"),   Big5C("學習武藝"),   Big5C("交手"),
                                               Big5C("江湖傳聞"),   Big5C("鑑定武具"),   Big5C("踢館"),
                                               Big5C("武術指導"),   Big5C("拜師"),       Big5C("給與印可狀"),
                                               Big5C("召為武術家"), Big5C("解雇武術家"), Big5C("學習武功")};
    uint32_t shown[kRows];
    MenuDesc menu;
    // The descriptor receives the shown array before it holds any values. It is filled on each
    // pass before AskMenu, so it must stay alive as long as the menu is used.
    InitMenuDesc(&menu, kLabels, kRows, 91, nullptr, shown, shown, nullptr, nullptr, nullptr, nullptr, 13);
    const int k = m_keeper;
    while (bIsActive()) {
        FillHallMenuFlags(shown);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(Me()), 1);
        // The pupil's question goes to a keeper whose own master is the protagonist.
        const int question = KeeperIsOfficer() && Person(k).GetSwordMaster() == Me() ? 7091 : 7007;
        // The actions signal the end of the visit in opposite ways: SparAction and AppraiseArms do
        // so with a nonzero result, while hiring, dismissing and learning a martial art do so with
        // zero. A choice outside the rows ends the loop without leaving the hall.
        switch (InteractionTalk().AskMenu(&menu, k, static_cast<MessageId>(question), Me())) {
        case 0:
            InteractionTalk().Close();
            ShowPersonWindow(k, 1280);
            break;
        case 1: LearnMartialSkill(); break;
        case 2:
            if (SparAction(k, 0)) Leave(0);
            break;
        case 3: TellMartialRumour(); break;
        case 4:
            if (AppraiseArms(k)) Leave(0);
            break;
        case 5: ChallengeHall(); break;
        case 6: RunMartialInstruction(); break;
        case 7: BecomeDiscipleAction(k); break;
        case 8: GrantLicenceAction(k); break;
        case 9:
            if (!HireMartialArtistAction(k)) Leave(0);
            break;
        case 10:
            if (!DismissMartialArtistAction(k)) Leave(0);
            break;
        case 11:
            if (!LearnMartialArtAction(k)) Leave(0);
            break;
        default: return;
        }
    }
}

void CMartialArtsHallScene::RunAssistantMenu(int a) {
    static const char* const kLabels[4] = {Big5C("人物情報"), Big5C("交手"), Big5C("鑑定武具"), Big5C("學習武功")};
    uint32_t shown[4];
    MenuDesc menu;
    InitMenuDesc(&menu, kLabels, 4, 91, nullptr, shown, shown, nullptr, nullptr, nullptr, nullptr, 13);
    while (bIsActive()) {
        shown[0] = shown[1] = shown[2] = 1;
        // The other three rows are fixed; this one is asked anew on each pass because a lesson
        // just taken can change the answer.
        shown[3] = CanLearnMartialArt(a) ? 1u : 0u;
        switch (InteractionTalk().AskMenu(&menu, a, 7007, Me())) {
        case 0:
            InteractionTalk().Close();
            ShowPersonWindow(a, 1280);
            break;
        case 1:
            if (SparAction(a, 0)) Leave(0);
            break;
        case 2:
            if (AppraiseArms(a)) Leave(0);
            break;
        case 3:
            if (!LearnMartialArtAction(a)) Leave(0);
            break;
        default: return;
        }
    }
}

// Health of 20 is enough and 19 is refused. The result of TryRegisterPerson is ignored, so the
// visit goes on, whereas in AppraiseArms a success there ends it.
void CMartialArtsHallScene::LearnMartialSkill() {
    if (MartialArtsHallHero().nGetHealth() < 20) return Says(m_keeper, 7008);
    LearnSkill(5, m_keeper);
    TryRegisterPerson(m_keeper, 6);
}

// First picks a person, then gathers the topics that fit him and the protagonist, and draws one.
// Each topic is in the list at most once, so all those gathered are equally likely.
void CMartialArtsHallScene::TellMartialRumour() {
    const int k = m_keeper;
    // The rumoured person: an officer of skill and technique (and, half of
    // the time, of a school).
    const bool needSchool = !Chance(50);
    std::vector<int> list;
    for (int p = 0; p < FIRST_EVENT_PERSON; ++p) {
        if (p == Me() || p == k || !Person(p).bExists()) continue;
        if (Person(p).GetSkillLevel(5) < 3 || BestTechniqueGrade(p) < 2) continue;
        if (needSchool && !bIsValidSectIndex(Person(p).GetSchool())) continue;
        list.push_back(p);
    }
    int r = PERSON_NONE;
    // Persons who matter to a current job or commission get a first chance, in order of id: each
    // is taken unless RandAlt gives 0. If none is taken, the draw is over the whole list, those
    // persons included.
    for (int p : list)
        if ((IsProtagonistJobTarget(4, p) || IsProtagonistCommissionTarget(p)) && RandAlt(50) != 0) {
            r = p;
            break;
        }
    if (r == PERSON_NONE && !list.empty()) r = list[Rand(static_cast<uint16_t>(list.size()))];
    if (r == PERSON_NONE) {
        // Nobody to name: one of the rumours that name nobody.
        static const int kPlain[5] = {7113, 7123, 7118, 7126, 7131};
        return Says(k, kPlain[Rand(5)]);
    }
    g_MessageText.SetPersonArg(static_cast<uint32_t>(r), 2);
    CPerson& R = Person(r);
    std::vector<int> topics = {0, 3, 4, 5, 6, 7, 8};
    // A best grade of 3 or more ensures that the search under topic 1 finds a technique to name.
    if (BestTechniqueGrade(r) >= 3) topics.push_back(1);
    std::vector<uint32_t> arms(ITEM_COUNT);
    int armCount = 0;
    // Packs the matching arms to the front of the same array. armCount never passes i, so no
    // unread entry is overwritten: if entries 0 and 2 of three match, entry 2 moves to place 1.
    // Topic 31 is offered only when something matched, so arms[0] is then a valid pick.
    for (int n = QueryItems(arms, 0, kArmsKindsHigh, nullptr, r), i = 0; i < n; ++i) {
        CItem& it = GetItemById(static_cast<int>(arms[static_cast<size_t>(i)]));
        if ((it.IsInPlay() || it.GetId() < CONSTANT_ITEM_COUNT) && it.GetGrade() < 5 && it.GetCount() > 0)
            arms[static_cast<size_t>(armCount++)] = arms[static_cast<size_t>(i)];
    }
    if (armCount > 0) topics.push_back(31);
    const int calling = GetProtagonistCalling();
    if (calling == 1) {
        topics.push_back(32);
        // True from four fifths of the limit upward, multiplied out to avoid rounding: with a
        // limit of 100, 80 disciples give 400 against 400 and pass, while 79 give 395 and do not.
        if (State().nGetDisciples() * 5 >= State().GetMaxDisciples() * 4) topics.push_back(33);
    }
    if (EarnedAny()) {
        for (int t : {34, 35, 37, 38}) topics.push_back(t);
        if (calling != 1) topics.push_back(36);
    }
    if (!bIsValidSectIndex(MartialArtsHallHero().GetSchool())) topics.push_back(41);
    else if (!IsProtagonistSectLeader() && CountProtagonistTechniques() >= 10) topics.push_back(39);
    const int master = MartialArtsHallHero().GetSwordMaster();
    if (master >= 0 && master < FIRST_EVENT_PERSON && Person(master).bIsDead()) topics.push_back(40);
    if (KnowsEveryTeachableTechnique()) topics.push_back(42);
    // Drawn once and kept, so that the person tested here is the one named under topic 43.
    const int registered = PickRandomRegisteredOfficer();
    if (bIsAnyPersonId(registered)) topics.push_back(43);
    const int topic = topics[Rand(static_cast<uint16_t>(topics.size()))];
    // For a person with a school, half the time the drawn topic is dropped in favour of his school
    // and home.
    if (bIsValidSectIndex(R.GetSchool()) && Chance(50)) {
        SetSectName(R.GetSchool(), 0);
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(R.GetHomePlaceId()), 0);
        return Says(k, 7095);
    }
    switch (topic) {
    case 0: g_MessageText.SetStringArg(GetItemKindLabel(R.GetWeapon()), 0); return Says(k, 7101);
    case 1: {
        std::vector<uint16_t> high;
        for (int t = 0; t < TECHNIQUE_COUNT; ++t)
            if (GetCatalogueEntryGrade(TechniqueIndexToCatalogueId(t)) >= 3) high.push_back(static_cast<uint16_t>(t));
        // Shuffled so that the first known technique found is a random one, not always the one
        // with the lowest index.
        ShuffleWords(high.data(), static_cast<int>(high.size()));
        for (uint16_t t : high)
            if (R.KnowsTechnique(t)) {
                const int entry = TechniqueIndexToCatalogueId(t);
                g_MessageText.SetStringArg(GetCatalogueEntryName(entry, 0), 0);
                break;
            }
        return Says(k, 7098);
    }
    case 3: return Says(k, 7113);
    case 4: return Says(k, 7123);
    case 5: return Says(k, 7118);
    case 6: return Says(k, 7126);
    case 7: return Says(k, 7131);
    case 8: {
        static const char* const kArms[5] = {Big5C("大刀"), Big5C("槍"), Big5C("弩兵"), Big5C("暗器"), Big5C("弓")};
        g_MessageText.SetStringArg(kArms[Rand(5)], 0);
        return Says(k, 7160);
    }
    case 31: g_MessageText.SetItemArg(arms[0], 0); return Says(k, 7104);
    case 32: return Says(k, 7136);
    case 33: return Says(k, 7141);
    case 34: return Says(k, 7157);
    case 35: return Says(k, 7146);
    case 36: return Says(k, 7151);
    case 37: return Says(k, 7154);
    case 38: {
        int pupils = 0;
        for (int p = 0; p < FIRST_EVENT_PERSON; ++p)
            if (Person(p).GetSwordMaster() == Me()) ++pupils;
        g_MessageText.SetNumberArg(static_cast<uint32_t>(pupils), 0);
        return Says(k, 7163);
    }
    case 39: SetSectName(MartialArtsHallHero().GetSchool(), 0); return Says(k, 7168);
    case 40: g_MessageText.SetPersonArg(static_cast<uint32_t>(master), 2); return Says(k, 7171);
    case 41: return Says(k, 7174);
    case 42: return Says(k, 7177);
    case 43: g_MessageText.SetPersonArg(static_cast<uint32_t>(registered), 2); return Says(k, 7180);
    default: return;
    }
}

// Returns 1 only when TryRegisterPerson succeeds, and the menus then leave the hall. No arms, too
// little gold, a refusal or a cancelled choice all give 0 and lead back to the menu.
int CMartialArtsHallScene::AppraiseArms(int a) {
    std::vector<uint32_t> arms = CarriedArms();
    if (arms.empty()) {
        Says(a, 7010);
        return 0;
    }
    const bool officer = a >= 0 && a < FIRST_EVENT_PERSON;
    // A function rather than a value because an officer's fee depends on his intimacy, which can
    // change between two items; it is worked out again after each appraisal. Other appraisers
    // charge a flat 100.
    auto fee = [&] { return officer ? nAppraisalFee(Person(a).GetIntimacy()) : 100; };
    int f = fee();
    g_MessageText.SetNumberArg(static_cast<uint32_t>(f), 0);
    if (GetProtagonistGold() < f) {
        Says(a, 7011);
        return 0;
    }
    // A fee of 0 skips the question, as there is no price to agree to.
    if (f != 0 && !Asks(a, 7013)) return 0;
    while (bIsActive()) {
        Says(a, 7014);
        InteractionTalk().Close();
        const int item = InteractionTalk().ShowItemList(arms.data(), static_cast<int>(arms.size()));
        if (!bIsValidItemId(item)) return 0;
        HandOverAppraisal(a, item, 7015, f, officer);
        if (TryRegisterPerson(a, 6)) return 1;
        CompleteFetchCommission(item);
        // Queried again because the hand-over and the fetch commission can change what is carried;
        // the next list must not offer an item that is gone.
        arms = CarriedArms();
        f = fee();
        if (arms.empty() || GetProtagonistGold() < f) return 0;
    }
    return 0;
}

void CMartialArtsHallScene::RunMartialInstruction() {
    const int k = m_keeper;
    if (MartialArtsHallHero().bIsIll() || MartialArtsHallHero().nGetHealth() < 30) return Says(k, 7250);
    const int countdown = GetWorld().CWorldHeader::Record().councilCountdown;
    // NOLINTNEXTLINE(misc-redundant-expression) 255 marks no council; the test names it
    if (countdown != 255 && countdown < 16) {
        g_MessageText.SetNumberArg(10, 0);
        return Says(k, 7323);
    }
    const int school = MartialArtsHallHero().GetSchool();
    if (bIsValidSectIndex(school)) {
        g_MessageText.SetPersonArg(static_cast<uint32_t>(Sect(school).GetMasterId()), 2);
        SetSectName(school, 0);
    }
    // Without the scroll of his own school, the name in slot 0 is replaced by that of a sect whose
    // scroll he has earned and which has a master. The search runs downward, so of sects 1 and 4
    // it names 4. If none fits, the slot stays as it was.
    if (!Earned(school)) {
        for (int s = SECT_COUNT - 1; s >= 0; --s)
            if (Sect(s).GetMasterId() < PERSON_BOUND && Earned(s)) {
                SetSectName(s, 0);
                break;
            }
    }
    ISay(7254, k);
    g_MessageText.SetNumberArg(10, 0);
    if (!Asks(k, 7327)) return Says(k, 7255);
    Says(k, 7258);
    CFightParty party;
    PrepareDuel(party, 1097);
    bRunSceneFight(88, Me(), &party);
    // An interrupted fight returns here, before gold, disciples or days are touched.
    if (!CheckNoShellRequest()) return;
    if (Won(party)) {
        g_MessageText.SetNumberArg(200, 0);
        ReceiveGold(200);
        Says(k, 7270);
        // The gain is the product of ability and skill level divided by ten, rounded down: ability
        // 75 at level 3 gives 225 / 10 = 22 disciples. A defeat costs a flat 10.
        State().nAddDisciples(MartialArtsHallHero().nGetAbility(4) * MartialArtsHallHero().GetSkillLevel(5) / 10);
    } else {
        Says(k, 7264);
        State().nSubDisciples(10);
    }
    Says(k, 7273);
    // Controls stay off while the ten days pass and come back on afterwards; both outcomes of the
    // fight go through here.
    EnableControls(0);
    PassDaysWithRequestCheck(10, 1);
    EnableControls(1);
}

void CMartialArtsHallScene::ChallengeHall() {
    const int k = m_keeper;
    CPerson& K = Person(k);
    // Health is noted before the fight because both outcomes give back a quarter of what was lost
    // from this value.
    const int h = MartialArtsHallHero().nGetHealth();
    const int sk = K.GetSchool();
    SetSectName(sk, 0);
    ISay(7183, k);
    if (K.bIsIll()) return InteractionTalk().Say(k, 7186, Me());
    if (MartialArtsHallHero().bIsIll() || h < 30) return InteractionTalk().Say(k, 7189, Me());
    const int master = MartialArtsHallHero().GetSwordMaster();
    int next = 7198;
    if (master >= 0 && master < FIRST_EVENT_PERSON && Person(master).GetSchool() == sk) {
        // Against his own master's school: he leaves his master first.
        SetSectName(sk, 0);
        if (!Asks(k, 7317)) return Says(k, 7195);
        // The break takes effect as soon as he agrees, before names are exchanged or a blow is
        // struck, so neither defeat nor an interrupted fight undoes it.
        MartialArtsHallHero().SetSwordMaster(PERSON_NONE);
        MartialArtsHallHero().nAddNotoriety(10);
        if (K.GetIntimacy() > 5) K.SetIntimacy(5);
        next = 7320;
    } else if (!Asks(k, 7192)) {
        return Says(k, 7195);
    }
    static const char* const kNameLabels[2] = {Big5C("報上名號"), Big5C("不報名號")};
    MenuDesc names;
    InitMenuDesc(&names, kNameLabels, 2, 88, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    if (InteractionTalk().AskMenu(&names, k, static_cast<MessageId>(next), Me()) == 0) {
        SetSectName(MartialArtsHallHero().GetSchool(), 0);
        ISay(7201, k);
        SetSectName(sk, 0);
        Says(k, 7204);
    } else {
        // Withholding his name costs a point of notoriety whatever the outcome, as it is added
        // before the fight.
        MartialArtsHallHero().nAddNotoriety(1);
        ISay(7207, k);
        Says(k, 7210);
    }
    CFightParty party;
    PrepareDuel(party, k);
    bRunSceneFight(86, k, &party);
    if (!CheckNoShellRequest()) return;
    if (Won(party)) {
        SetSectName(MartialArtsHallHero().GetSchool(), 0);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(k), 0);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(Me()), 1);
        Says(k, 7216);
        ISay(7219, k);
        g_MessageText.SetNumberArg(50, 0);
        static const char* const kSignLabels[3] = {Big5C("帶走招牌"), Big5C("收下金錢"), Big5C("砸壞招牌")};
        MenuDesc sign;
        InitMenuDesc(&sign, kSignLabels, 3, 88, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
        const int choice = InteractionTalk().AskMenu(&sign, k, 7222, Me());
        if (choice == 0) {
            ISay(7225, k);
            Says(k, 7229);
            // A ceiling, not a deduction: an intimacy of 25 falls to 10, while 8 stays at 8. The
            // other two choices set the ceiling at 5.
            if (K.GetIntimacy() > 10) K.SetIntimacy(10);
        } else if (choice == 1) {
            ISay(7232, k);
            Says(k, 7235);
            g_MessageText.SetNumberArg(100, 0);
            InteractionTalk().Narrate(7238);
            ReceiveGold(1000);
            MartialArtsHallHero().nAddNotoriety(1);
            if (K.GetIntimacy() > 5) K.SetIntimacy(5);
        } else {
            // A cancelled menu smashes the signboard too.
            ISay(7239, k);
            SetSectName(sk, 0);
            InteractionTalk().Narrate(7242);
            Says(k, 7243);
            MartialArtsHallHero().nAddNotoriety(2);
            if (K.GetIntimacy() > 5) K.SetIntimacy(5);
        }
        SetSectName(sk, 0);
        InteractionTalk().Narrate(7246);
        Says(k, 7247);
        AddProtagonistHealth(std::max(h - MartialArtsHallHero().nGetHealth(), 0) / 4);
        PassDays(1);
        // The victory draws disciples equal to his own ability plus the keeper's fame: 70 and 15
        // bring 85.
        State().nAddDisciples(MartialArtsHallHero().nGetAbility(1) + K.GetFame());
        MartialArtsHallHero().nAddFame(1);
        // A win closes the sect to challenges for six months, a defeat sets the period to 0. The
        // challenge row and the greeting both consult that state through IsOpenToChallenge.
        if (bIsValidSectIndex(sk)) Sect(sk).SetChallengeClosedMonths(6);
    } else {
        SetSectName(sk, 0);
        Says(k, 7213);
        AddProtagonistHealth(std::max(h - MartialArtsHallHero().nGetHealth(), 0) / 4);
        PassDays(1);
        State().nSubDisciples(10);
        MartialArtsHallHero().nSubFame(1);
        if (bIsValidSectIndex(sk)) Sect(sk).SetChallengeClosedMonths(0);
        // The cut applies from 15 upward, so 15 falls to 5 while 14 is left alone.
        if (K.GetIntimacy() > 14) K.ReduceIntimacy(10);
    }
    // Reached after a fight won or lost. The earlier refusals return before this point and lead
    // back to the keeper's menu.
    Leave(0);
}
