/*
 * Runs the halls of forts, where the protagonist meets the holder, and carries out the work that
 * can be bought there. Enter fixes the keeper and one of three modes, which decides whether the
 * vassal, colleague or visitor menu opens. Run checks the arrival first, since a due order or
 * council can end the visit before a menu appears. The three menus share RunMenuLoop, which takes
 * a function that fills the row flags and one that carries out a row, so labels, flags and row
 * numbers must stay in step. The functions at the end settle hired sabotage and obstruction: they
 * take the gold, let days pass, and book the result unless a shell request came in between.
 */
#include "facilities/fort_halls.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/transitions.h"
#include "facilities/castle_hall.h"
#include "info/info_screens.h"
#include "info/person_window.h"
#include "info/place_map.h"
#include "persons/audiences.h"
#include "persons/council_reports.h"
#include "persons/gifts.h"
#include "persons/interaction_talk.h"
#include "persons/lord_diplomacy.h"
#include "persons/martial_arts.h"
#include "persons/recruitment.h"
#include "persons/sea_passage.h"
#include "persons/sparring.h"
#include "persons/visit_greeting.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "sim/random_alt.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/popup_menu.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_data.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kFortHallsTalkZ = 1792;
constexpr int kSkillStratagem = 7, kSkillEloquence = 13;
constexpr int kObstructionPrice = 50000;

COfficer& FortHallsHero() { return GetProtagonist(); }
CProtagonist& State() { return GetProtagonistTable(); }
CPerson& Person(int id) { return GetAnyPersonById(id); }
bool ShellRequestPending() { return g_Shell.nGetRequestCode() != REQUEST_NONE; }

// Gates the gift rows of all three menus.
bool GiftsOpen(CPerson& k) { return !k.bReceivedGiftToday() && !k.bHasTeaParty(); }
bool IsSwordMaster(int k) { return FortHallsHero().GetSwordMaster() == k; }

// The order here is shared with FillMartial and RunMartialRow: index 2 must mean the same row in
// all three.
const char* const* MartialLabels() {
    static const char* const kLabels[5] = {Big5C("拜師"), Big5C("給與印可狀"), Big5C("召為武術家"), Big5C("解雇武術家"),
                                           Big5C("學習武功")};
    return kLabels;
}

void FillMartial(uint32_t* shown, int k) {
    shown[0] = CanBecomeDisciple(k) ? 1u : 0u;
    shown[1] = CanGrantLicence(k) ? 1u : 0u;
    shown[2] = CanHireMartialArtist(k) ? 1u : 0u;
    shown[3] = CanDismissMartialArtist(k) ? 1u : 0u;
    shown[4] = CanLearnMartialArt(k) ? 1u : 0u;
}

// The labels of a menu: its own rows, then the five martial-arts rows.
std::vector<const char*> Labels(std::initializer_list<const char*> own) {
    std::vector<const char*> all(own);
    for (int i = 0; i < 5; ++i) all.push_back(MartialLabels()[i]);
    return all;
}

bool OnOrderOfTypes(std::initializer_list<int> types) {
    for (int t : types)
        if (FortHallsHero().HasJob(t)) return true;
    return false;
}

// Men of the protagonist's own of standings 1..3.
bool HasSubordinates() {
    uint32_t ids[STATUS_PERSON_COUNT];
    return QuerySubordinates(Me(), ids, 0, nullptr, PLACE_NONE, 7) > 0;
}

// Hands the type back unchanged while setting the name, so a caller gets both in one statement.
// The name points into the job type record.
int WorkTypeName(int type, const char** name) {
    *name = GetJobTypeRecord(type).name;
    return type;
}

}  // namespace

// ------------------------------------------------------------------ scene

CFortHallScene::CFortHallScene(CPlace& place, int seaFort) : m_place(place.GetPlaceId()), m_sea(seaFort ? 1 : 0) {}

// Reads the holder once; later steps use m_keeper and not the place.
void CFortHallScene::Enter() {
    CPlace& place = GetPlaceById(m_place);
    m_keeper = place.GetHolderId();
    const int mine = GetProtagonistFactionId();
    // Visitor is the default. Someone unaffiliated or of another faction stays at 2; a man of the
    // fort's own faction gets 0 when the keeper is his direct superior and 1 otherwise.
    m_mode = 2;
    if (!IsProtagonistUnaffiliated() && bIsValidFactionId(mine) && place.GetOwnerFactionId() == mine)
        m_mode = FortHallsHero().GetSuperiorId() == m_keeper ? 0 : 1;
    GetWorld().AddPresentPerson(m_keeper);
    GetWorld().CWorldHeader::Record().chosenPerson = static_cast<uint16_t>(m_keeper);
    Open(m_sea ? 26u : 22u, 1);
    CContainer::Show();  // NOLINT(bugprone-parent-virtual-call) CScene::Show is this Enter; the container's own Show is
                         // meant
}

// Sends the player to the place view. Code that has picked another destination calls SetLeaveFlag
// by itself, because this would overwrite that choice.
void CFortHallScene::Leave(int withModalClose) {
    if (withModalClose) g_ModalClose = 1;
    SetLeaveFlag();
    g_Navigator.GoTo(DEST_PLACE_VIEW);
}

// Ends a pending voyage when the keeper is the person who carried the protagonist. Both the
// carrier and the fort's voyage flag are cleared, so the next visit does not report it again. The
// cast needs the place to be a sea fort.
int CPirateMansionScene::bCheckVoyageReturn() {
    CProtagonist& s = State();
    const int leader = s.GetCarrierPerson();
    if (!bIsPersonId(leader) || leader != m_keeper) return 0;
    InteractionTalk().Say(m_keeper, 6627, Me());
    InteractionTalk().Close();
    s.SetCarrierPerson(PERSON_NONE);
    static_cast<CSeaFort&>(GetPlaceById(m_place)).SetVoyageFlag(0);
    return 1;
}

// Order matters: the voyage return comes first and may leave, then the arrival check, then the
// menu. If the scene is still active when the menu closes, the controls appear and RunModal waits
// for TalkTo or an exit.
void CFortHallScene::Run(int, uint32_t runMode) {
    if (!bIsValidPlaceId(m_place)) return;
    BeginScene(this, runMode, 2);
    // The cast requires that a hall built with seaFort set is a CPirateMansionScene.
    if (m_sea && bIsActive() && static_cast<CPirateMansionScene*>(this)->bCheckVoyageReturn()) Leave(0);
    if (bIsActive()) {
        g_MessageWindow.Begin(kFortHallsTalkZ);
        // After a load the arrival check is skipped, so the greeting or reproof is not played
        // again and the menu opens directly.
        if (runMode != RUN_AFTER_LOAD && !bCheckArrival()) {
            SetLeaveFlag();
            // A destination of 31 picked during the check is kept; any other is replaced with the
            // place view.
            if (g_Navigator.destination != 31) g_Navigator.GoTo(DEST_PLACE_VIEW);
        } else if (bIsPersonId(m_keeper)) {
            Person(m_keeper).MeetProtagonist();
            RefreshPersons();
            RunModeMenu();
        }
        InteractionTalk().Close();
        if (bIsActive()) {
            SetControlsShown(1);
            RunModal();
        }
    }
    EndScene(this);
}

// Opens the menu for the mode fixed in Enter, without another arrival check.
void CFortHallScene::TalkTo(CPerson& person) {
    if (person.GetId() != m_keeper) return;
    g_MessageWindow.Begin(kFortHallsTalkZ);
    RunModeMenu();
    InteractionTalk().Close();
}

void CFortHallScene::RunModeMenu() {
    switch (m_mode) {
    case 0: RunVassalMenu(); break;
    case 1: RunColleagueMenu(); break;
    default: RunVisitorMenu(); break;
    }
}

// Returns 1 when the menu may open and 0 when Run should leave. Men of another faction, those
// whose home is elsewhere and those outside the lower five classes are greeted as callers. For the
// rest the state of the order and the council decides.
int CFortHallScene::bCheckArrival() {
    const int k = m_keeper;
    if (!bIsPersonId(k)) return 0;
    COfficer& me = FortHallsHero();
    if (Person(k).GetFactionId() != GetProtagonistFactionId()) return GreetAndTryCommission(k);
    if (me.GetHomePlaceId() != m_place || !me.IsClassInLowerFive()) return GreetAndTryCommission(k);
    // Job type 142 goes straight to the menu, past the order and council tests.
    if (me.GetJobType() == 142) return 1;
    const int council = GetWorld().CWorldHeader::Record().councilCountdown;
    // True while nothing is due. With 5 days left on a job that has a status and the council 12
    // days off, the progress is reported and the visit ends. Without a status the keeper says a
    // line and the menu opens. No days left on a job with a status, or a countdown of 0, falls
    // through to the reproof.
    if ((me.GetJobDaysLeft() != 0 || !me.bHasJobStatus()) && council != 0) {
        if (!me.bHasJobStatus()) {
            InteractionTalk().Say(k, 6408, Me());
            return 1;
        }
        ReportOrderProgress();
        return 0;
    }
    // A due order or a due council: the chief reproves and the report follows.
    const int r = ScoldMissedCouncil(k, m_place);
    // Result 2 leaves for the place view and 3 for the council hall. Other results set nothing
    // here; the 0 returned below still makes Run leave.
    if (r == 2) Leave(0);
    else if (r == 3) {
        SetLeaveFlag();
        g_Navigator.GoTo(DEST_COUNCIL_HALL);
    }
    return 0;
}

// Goes to the council hall just when the report was made. Otherwise the destination is left for
// Run to settle.
void CFortHallScene::ReportOrderProgress() {
    if (!ReportOrderInHall(*this, m_keeper, m_place)) return;
    SetLeaveFlag();
    g_Navigator.GoTo(DEST_COUNCIL_HALL);
}

// index counts from the first martial-arts row, not from the top of the menu. True keeps the menu
// going. Rows 2 to 4 leave the scene when their action returns false, and the return value then
// follows whether the scene is still active.
bool CFortHallScene::RunMartialRow(int index) {
    const int k = m_keeper;
    switch (index) {
    case 0: BecomeDiscipleAction(k); return true;
    case 1: GrantLicenceAction(k); return true;
    case 2:
        if (!HireMartialArtistAction(k)) Leave(0);
        break;
    case 3:
        if (!DismissMartialArtistAction(k)) Leave(0);
        break;
    default:
        if (!LearnMartialArtAction(k)) Leave(0);
        break;
    }
    return bIsActive() != 0;
}

// Writes flags in the order of the labels in RunVassalMenu. The menu has eight rows of its own, so
// the martial-arts flags start at 8, the same offset RunVassalRow subtracts.
void CFortHallScene::FillVassalMenuFlags(uint32_t* shown) {
    const int k = m_keeper;
    CPerson& keeper = Person(k);
    COfficer& me = FortHallsHero();
    shown[0] = 1;
    shown[1] = me.IsClassInUpperSet() && me.GetVassalStatus() == 1;
    shown[2] = GiftsOpen(keeper);
    shown[3] = me.GetSuperiorId() == k && me.IsClassInLowerFive();
    shown[4] = 1;
    shown[5] = 0;  // "慫恿謀反" is never offered here
    shown[6] = keeper.IsClassInTopSet() && HasSubordinates();
    shown[7] = 1;
    FillMartial(shown + 8, k);
}

// Rows 1 and 2 exclude each other: a sword master is offered tribute and another colleague a gift,
// though both run the same action. Four own rows put the martial-arts flags at 4.
void CFortHallScene::FillColleagueMenuFlags(uint32_t* shown) {
    const int k = m_keeper;
    const bool open = GiftsOpen(Person(k));
    shown[0] = 1;
    shown[1] = open && IsSwordMaster(k);
    shown[2] = open && !IsSwordMaster(k);
    shown[3] = 1;
    FillMartial(shown + 4, k);
}

// Twelve own rows come first, so the martial-arts flags start at 12. Several rows serve orders as
// well as rank, so a man without the rank still sees the row his current order needs.
void CFortHallScene::FillVisitorMenuFlags(uint32_t* shown) {
    const int k = m_keeper;
    CPerson& keeper = Person(k);
    COfficer& me = FortHallsHero();
    const int mine = GetProtagonistFactionId(), theirs = keeper.GetFactionId();
    const bool open = GiftsOpen(keeper);
    // Being on a recruiting order is not enough; this keeper must be its target. RunVisitorRow
    // works out the same condition for RecruitPersonAction.
    const bool onRecruit = OnOrderOfTypes({27, 59, 91, 113}) && me.GetJobTarget() == k;
    shown[0] = 1;
    // Either the diplomacy order is aimed at the keeper's faction, or both men hold the rank for
    // it.
    shown[1] = (me.bIsInService() && IsDiplomacyJobType(me.GetJobType()) && me.GetJobTarget() == theirs) ||
               (me.IsClassInUpperSet() && keeper.IsClassInTopSet());
    // Without an order the keeper must belong to a different faction of the same kind, hold class
    // 17 or 22, and face a protagonist of the upper set.
    shown[2] =
        onRecruit || (bIsValidFactionId(mine) && GetFactionKind(theirs) == GetFactionKind(mine) && theirs != mine &&
                      me.IsClassInUpperSet() && (keeper.GetClass() == 17 || keeper.GetClass() == 22));
    shown[3] = 0;  // "襲擊" is never offered here
    shown[4] = open && !IsSwordMaster(k);
    shown[5] = open && IsSwordMaster(k);
    shown[6] = !bIsValidFactionId(State().GetInstructedFaction());
    shown[7] = GetFactionKind(theirs) == FACTION_KIND_WATER_BAND && theirs != mine && !me.HasNoClass();
    CProtagonist& s = State();
    bool zeroProject = false;
    // Project 0 is skipped. One of projects 1 and 2 must still have the value 0, which is what
    // RequestObstructionAction looks for when it picks the rival.
    for (int i = 1; i < s.nCountProjects() && i < 3; ++i) zeroProject = zeroProject || s.GetProjectValue(i) == 0;
    shown[8] = s.HasOwnFaction() && keeper.GetClass() == 18 && s.GetHouseDaysLeft() > 4 && s.nCountProjects() >= 2 &&
               bIsValidFactionId(theirs) && bIsValidFactionId(mine) &&
               GetFactionById(theirs).GetFriendshipLevel(mine) > 2 && zeroProject;
    const int mineKind = GetFactionKind(mine);
    const bool workOrder = OnOrderOfTypes({15, 16, 17, 18, 82, 83, 84}) && keeper.GetClass() == 18;
    // Offered to men of a force or a water band in a mountain band's hall. A listed work order
    // stands in for rank, provided the keeper has class 18.
    shown[9] = (mineKind == FACTION_KIND_FORCE || mineKind == FACTION_KIND_WATER_BAND) &&
               GetFactionKind(theirs) == FACTION_KIND_MOUNTAIN_BAND && (me.IsClassInUpperSet() || workOrder);
    // Rows 10 and 11 cannot show together, as they ask for different classes of the protagonist.
    shown[10] = me.GetClass() == 13 && keeper.GetClass() == 23;
    shown[11] = me.GetClass() == 8 && keeper.GetClass() == 23;
    FillMartial(shown + 12, k);
}

// Fills the flags afresh before each question, since an action can change what is open. Row 0 is
// the person window in all three menus and is handled here; the others go to act. Returns false
// when the player cancels or act ends the menu, and true when the scene stopped being active.
bool CFortHallScene::RunMenuLoop(const std::vector<const char*>& labels, uint32_t question,
                                 void (CFortHallScene::*fill)(uint32_t*), bool (CFortHallScene::*act)(int)) {
    const uint32_t rows = static_cast<uint32_t>(labels.size());
    // Sized for the visitor menu, which has the most rows. A longer menu would need a larger
    // array, because fill writes without knowing the size.
    uint32_t shown[kVisitorRows] = {};
    MenuDesc menu;
    InitMenuDesc(&menu, labels.data(), rows, 91, nullptr, shown, shown, nullptr, nullptr, nullptr, nullptr, 13);
    while (bIsActive()) {
        (this->*fill)(shown);
        const int row = InteractionTalk().AskMenu(&menu, m_keeper, question, Me());
        if (row < 0 || row >= static_cast<int>(rows)) return false;
        if (row == 0) {
            InteractionTalk().Close();
            ShowPersonWindow(m_keeper, 1280);
        } else if (!(this->*act)(row)) {
            return false;
        }
    }
    return true;
}

void CFortHallScene::RunVassalMenu() {
    // Static, so the label list is built on the first call and kept.
    static const std::vector<const char*> labels =
        Labels({Big5C("人物情報"), Big5C("請求隨從"), Big5C("獻上"), Big5C("出走"), Big5C("請教戰略"),
                Big5C("慫恿謀反"), Big5C("推舉屬下"), Big5C("交手")});
    RunMenuLoop(labels, 6409, &CFortHallScene::FillVassalMenuFlags, &CFortHallScene::RunVassalRow);
}

// Returns true to ask again and false to close the menu. Actions that end the visit call Leave and
// still return true; the loop then stops on its own activity test.
bool CFortHallScene::RunVassalRow(int row) {
    const int k = m_keeper;
    switch (row) {
    case 1: AskForAttachedRetainer(k); return true;
    case 2:
        if (PresentGiftAction(k)) Leave(1);
        return true;
    case 3:
        if (nLeaveService(k)) Leave(1);
        return true;
    case 4: AskLordsStrategy(k); return true;
    case 6: RecommendSubordinate(k); return true;
    case 7:
        if (SparAction(k, 0)) Leave(1);
        return true;
    // An own row without a case, such as 5, does nothing. From 8 up the row is turned into a
    // martial-arts index: row 10 becomes index 2.
    default: return row < 8 || RunMartialRow(row - 8);
    }
}

void CFortHallScene::RunColleagueMenu() {
    static const std::vector<const char*> labels =
        Labels({Big5C("人物情報"), Big5C("獻上"), Big5C("送禮"), Big5C("交手")});
    RunMenuLoop(labels, 13116, &CFortHallScene::FillColleagueMenuFlags, &CFortHallScene::RunColleagueRow);
}

// The tribute and gift rows differ just in their label and run one action. Rows from 4 up become
// martial-arts indexes.
bool CFortHallScene::RunColleagueRow(int row) {
    const int k = m_keeper;
    switch (row) {
    case 1:
    case 2:
        if (PresentGiftAction(k)) Leave(0);
        return true;
    case 3:
        if (SparAction(k, 0)) Leave(1);
        return true;
    default: return RunMartialRow(row - 4);
    }
}

void CFortHallScene::RunVisitorMenu() {
    static const std::vector<const char*> labels = Labels(
        {Big5C("人物情報"), Big5C("外交"), Big5C("延攬"), Big5C("襲擊"), Big5C("送禮"), Big5C("獻上"), Big5C("交手"),
         Big5C("船標"), Big5C("請求妨礙工作"), Big5C("委託工作"), Big5C("海外交易"), Big5C("委託海外交易")});
    RunMenuLoop(labels, 6550, &CFortHallScene::FillVisitorMenuFlags, &CFortHallScene::RunVisitorRow);
}

// Rows 7, 10 and 11 act in a sea fort and rows 8 and 9 in other forts. Chosen in the wrong kind of
// hall they do nothing and the menu is asked again.
bool CFortHallScene::RunVisitorRow(int row) {
    const int k = m_keeper;
    switch (row) {
    case 1:
        if (RunDiplomacyWithLord(k)) Leave(1);
        return true;
    case 2:
        RecruitPersonAction(k, Me(), OnOrderOfTypes({27, 59, 91, 113}) && FortHallsHero().GetJobTarget() == k ? 1 : 0);
        return true;
    case 4:
    case 5:
        if (PresentGiftAction(k)) Leave(0);
        return true;
    case 6:
        if (SparAction(k, 0)) Leave(1);
        return true;
    case 7:
        if (m_sea) BuySeaPassage(k);
        return true;
    case 8:
        if (!m_sea) RequestObstructionAction(k);
        return true;
    case 9:
        if (!m_sea) CommissionWorkAction(k);
        return true;
    case 10:
        // The voyage has already chosen where the player goes.
        if (m_sea && nSailOverseas(k)) SetLeaveFlag();
        return true;
    case 11:
        if (m_sea && nCommissionOverseasTrade(k)) Leave(0);
        return true;
    // Row 3 has no action of its own. Row 12 is martial-arts index 0.
    default: return row < 12 || RunMartialRow(row - 12);
    }
}

// ---------------------------------------------------------- the band's work

int GetBandWorkPrice(int type, int intimacy) {
    // Investigation is far cheaper than the other work. At intimacy 50 it costs (500 - 50) * 10 =
    // 4500 gold, the rest (800 - 50) * 5 * 10 = 37500. The factor 10 turns the cost into gold; the
    // job funds are later charged a tenth of the price.
    const bool investigation = type == 15 || type == 82;
    const int cost = investigation ? 500 - intimacy : (800 - intimacy) * 5;
    return cost * 10;
}

// A man of a force chooses among castles, others among the places from the first sea fort on.
// Places without a valid owner, his own, and those whose owner has a nonzero relation status with
// his faction are left out. Without a faction the relation test is skipped. The list may be empty.
std::vector<int32_t> ListBandWorkTargets() {
    const int mine = GetProtagonistFactionId();
    const bool lord = GetProtagonistFactionKind() == FACTION_KIND_FORCE;
    std::vector<int32_t> ids;
    const int from = lord ? 0 : FIRST_SEA_FORT, to = lord ? CASTLE_COUNT : PLACE_COUNT;
    for (int id = from; id < to; ++id) {
        const int owner = GetPlaceById(id).GetOwnerFactionId();
        if (!bIsValidFactionId(owner) || owner == mine) continue;
        if (bIsValidFactionId(mine) && GetFactionById(mine).GetRelationStatus(owner) != 0) continue;
        ids.push_back(id);
    }
    return ids;
}

int GetObstructionChance(int keeper, int rivalFaction) {
    // A rival without a valid head counts as level 0. Keeper level 3 against head level 1 gives 2
    // * 8 + 50 = 66. The floor of 0 matters because the caller casts the result to unsigned.
    const int head = bIsValidFactionId(rivalFaction) ? GetFactionById(rivalFaction).GetHeadId() : PERSON_NONE;
    const int headLevel = bIsPersonId(head) ? Person(head).GetSkillLevel(kSkillStratagem) : 0;
    return std::max(0, (Person(keeper).GetSkillLevel(kSkillStratagem) - headLevel) * 8 + 50);
}

void FillWorkMenuFlags(uint32_t* shown) {
    shown[0] = shown[1] = shown[3] = 1;
    // Row 2 is the rumour, which works on a castle's control, and just the force's target list
    // consists of castles.
    shown[2] = GetProtagonistFactionKind() == FACTION_KIND_FORCE ? 1u : 0u;
}

// Takes the type and target from the current order when it is one of the listed types, and
// otherwise asks for both. The two paths meet at the final confirmation, after which the gold is
// paid, twenty days pass and the effect is applied. Backing out before that confirmation costs
// nothing.
void CommissionWorkAction(int keeper) {
    CInteractionTalk& talk = InteractionTalk();
    COfficer& me = FortHallsHero();
    CPerson& k = Person(keeper);
    const bool lord = GetProtagonistFactionKind() == FACTION_KIND_FORCE;
    int type = -1;
    int target = PLACE_NONE;
    const bool onOrder = OnOrderOfTypes({15, 16, 17, 18, 82, 83, 84});
    const char* name = "";
    if (onOrder) type = WorkTypeName(me.GetJobType(), &name);
    if (onOrder) {
        const int price = GetBandWorkPrice(type, k.GetIntimacy());
        g_MessageText.SetStringArg(name, 0);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(price), 0);
        // Gold is checked before the target is settled, so the payment further down needs no
        // second test.
        if (GetProtagonistGold() < price) return talk.Say(keeper, 6657, Me());
        if (!talk.AskYesNo(keeper, 6658, Me())) return;
        target = me.GetJobTarget();
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(target), 0);
        talk.Say(keeper, 6659, Me());
    } else {
        static const char* const kWork[4] = {Big5C("調查據點"), Big5C("破壞"), Big5C("謠言"), Big5C("放火")};
        uint32_t shown[4];
        FillWorkMenuFlags(shown);
        MenuDesc menu;
        InitMenuDesc(&menu, kWork, 4, 91, nullptr, shown, shown, nullptr, nullptr, nullptr, nullptr, 13);
        const int row = talk.RunMenu(&menu);
        if (row < 0 || row > 3) return;
        // Both tables follow the four menu rows. Bands use their own types except for the rumour,
        // which is 17 in both.
        static const int kLordTypes[4] = {15, 16, 17, 18};
        static const int kBandTypes[4] = {82, 83, 17, 84};
        type = WorkTypeName(lord ? kLordTypes[row] : kBandTypes[row], &name);
        const int price = GetBandWorkPrice(type, k.GetIntimacy());
        g_MessageText.SetStringArg(name, 0);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(price), 0);
        if (GetProtagonistGold() < price) return talk.Say(keeper, 6657, Me());
        if (!talk.AskYesNo(keeper, 6658, Me())) return;
        talk.Say(keeper, 6660, Me());
        talk.Close();
        std::vector<int32_t> ids = ListBandWorkTargets();
        // Repeats until a place is confirmed. Closing the chooser asks whether to give up;
        // declining opens it again, as does rejecting the place picked.
        for (;;) {
            const int place =
                ids.empty() ? PLACE_NONE
                            : nChoosePlace(2, static_cast<uint32_t>(ids.size()), ids.data(), nullptr, 0, nullptr, 2);
            g_MessageText.SetStringArg(name, 0);
            if (!bIsValidPlaceId(place)) {
                if (talk.AskYesNo(keeper, 6663, Me())) return;
                talk.Close();
                if (ids.empty()) return;  // nothing to choose: the list would never give a place
                continue;
            }
            g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0);
            if (talk.AskYesNo(keeper, 6661, Me())) {
                target = place;
                break;
            }
            talk.Say(keeper, 6662, Me());
            talk.Close();
        }
    }
    talk.Say(keeper, 6665, Me());
    if (!talk.AskYesNo(keeper, 6666, Me())) return talk.Say(keeper, 6667, Me());
    // Worked out again from the same intimacy, so it equals the price quoted. It has to come
    // before AddIntimacy: 5 more intimacy would turn 4500 into 4450.
    const int price = GetBandWorkPrice(type, k.GetIntimacy());
    PayGold(price);
    if (onOrder) me.nSubJobFunds(price / 10);
    k.AddIntimacy(5);
    // The scene controls are off while the twenty days pass and come back before the request test,
    // so they are restored on the early return too.
    g_Navigator.EnableSceneControls(0);
    PassDaysWithRequestCheck(20, 1);
    g_Navigator.EnableSceneControls(1);
    // A request that came during the twenty days ends the command unbooked.
    if (ShellRequestPending()) return;
    CPlace& place = GetPlaceById(target);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(target), 0);
    // Status 3 stands for the sabotage types; investigation changes it to 2 with a fixed result of
    // 6.
    int result = 0, status = 3;
    switch (type) {
    case 15:
    case 82:
        place.SetIntelFull();
        for (int i = 0; i < 3; ++i) place.SetIntelDetail(i, 2);
        talk.Close();
        ShowPlaceWindow(target, 1280, 0, 1);
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(target), 0);
        talk.Say(keeper, 6668, Me());
        result = 6;
        status = 2;
        break;
    case 16:
    case 83:
    case 17: {
        const bool rumour = type == 17;
        // A base of 8 plus a draw, smaller for the rumour. The rumour lowers a castle's control
        // and the other types the defence, and the same n is booked as the result of the order.
        const int n = static_cast<int>(RandAlt(rumour ? 3 : 8)) + 8;
        if (rumour) GetCastleById(target).nSubControl(n);
        else place.SubDefence(n);
        g_MessageText.SetStringArg(rumour ? Big5C("居民安定度") : Big5C("防禦度"), 0);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(n), 0);
        talk.Say(keeper, 6669, Me());
        result = n;
        break;
    }
    default: {
        const int r = static_cast<int>(RandAlt(5));
        // A higher draw gives a smaller divisor and so more damage: r = 0 gives 9 / 2 + 1 = 5 and
        // r = 4 gives 5 / 2 + 1 = 3. With the latter and further draws of 0, a = 10 / 3 = 3, b =
        // 800 / 3 = 266, c = 80 / 3 = 26 and e = 20 / 3 = 6.
        const int d = (14 - (r + 5)) / 2 + 1;
        const int a = static_cast<int>(RandAlt(5) + 10) / d;
        const int b = static_cast<int>(RandAlt(100) + 800) / d;
        const int c = static_cast<int>(RandAlt(20) + 80) / d;
        const int e = static_cast<int>(RandAlt(5) + 20) / d;
        place.SubDefence(a);
        place.SubProvisions(b);
        // Horses and crossbows are taken from castles alone; defence and provisions fall at any
        // target.
        if (bIsCastleId(target)) {
            place.SubWarHorses(c);
            place.SubCrossbows(e);
        }
        g_MessageText.SetNumberArg(static_cast<uint32_t>(a), 0);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(b), 1);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(c), 2);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(e), 3);
        talk.Say(keeper, 6670, Me());
        result = r + 5;
        break;
    }
    }
    talk.Close();
    // Only the order the work was commissioned for advances. An order of
    // another kind may aim at the same castle (an attack on it, a repair of
    // it): bought sabotage there must not book that order as done.
    if (onOrder && me.bIsInService() && me.GetJobTarget() == target) {
        me.SetJobStatus(status);
        me.SetJobResult(result);
    }
}

// Picks a rival project, weighs the band's friendship, takes the gold, lets a day pass and then
// rolls. The visitor menu opens this row when project 1 or 2 has the value 0.
void RequestObstructionAction(int keeper) {
    CInteractionTalk& talk = InteractionTalk();
    CProtagonist& s = State();
    CPerson& k = Person(keeper);
    int zeros = 0, j = 0;
    for (int i = 1; i < 3 && i < s.nCountProjects(); ++i)
        if (s.GetProjectValue(i) == 0) {
            ++zeros;
            j = i;
        }
    uint32_t question = 5193;
    // With a single project at 0 the loop has already set j to it and no choice is needed. Coming
    // from the menu, any other count means both are at 0, so the player names the rival; row 0 is
    // project 1.
    if (zeros != 1) {
        // The strings must outlive the menu, since the labels point into them.
        std::string names[2] = {GetFactionById(s.GetProjectFaction(1)).GetNameText(),
                                GetFactionById(s.GetProjectFaction(2)).GetNameText()};
        const char* labels[2] = {names[0].c_str(), names[1].c_str()};
        MenuDesc menu;
        InitMenuDesc(&menu, labels, 2, 88, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
        const int row = talk.AskMenu(&menu, keeper, 5194, Me());
        // A cancelled choice ends the request.
        if (row < 0 || row > 1) return;
        j = row + 1;
        question = 5195;
    }
    const int rival = s.GetProjectFaction(j);
    // Used before the first question and again after the day has passed, because texts in between
    // set the same argument slots.
    auto setArgs = [&] {
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(rival), 0);
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(s.GetProjectPlace(j)), 0);
    };
    setArgs();
    if (!talk.AskYesNo(keeper, question, Me())) return;
    if (GetProtagonistGold() < kObstructionPrice) return talk.Say(keeper, 5196, Me());
    const int band = k.GetFactionId();
    const int f = bIsValidFactionId(band) ? GetFactionById(band).GetFriendship(GetProtagonistFactionId()) : 0;
    const int g = bIsValidFactionId(band) ? GetFactionById(band).GetFriendship(rival) : 0;
    const int r = Rand(static_cast<uint16_t>(FortHallsHero().GetSkillLevel(kSkillEloquence)));
    // The band agrees when its friendship for the protagonist plus a draw based on eloquence
    // exceeds its friendship for the rival. A tie refuses: with f = 40 and g = 42, a draw of 2
    // fails and 3 succeeds. Without a valid band faction both are 0, and a draw of 0 is refused.
    if (r + f <= g) {
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(s.GetProjectFaction(0)), 0);
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(rival), 1);
        return talk.Say(keeper, 5199, Me());
    }
    if (!talk.AskYesNo(keeper, 5197, Me())) return talk.Say(keeper, 5198, Me());
    // Paid before the outcome is rolled, and failure does not give it back.
    PayGold(kObstructionPrice);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(s.GetProjectPlace(j)), 0);
    talk.Say(keeper, 5200, Me());
    talk.Close();
    {
        // One update from the dissolve out to the dissolve in: the hall is
        // not presented again over the black.
        CUpdateScope update;
        TransDissolveToColour(0, 0);
        g_GameSound.PlaySE(18, 0, 0, 0);
        TransDissolveFromColour(0, 0);
    }
    PassDays(1);
    // A request that came during the day ends this before the roll, so the project stays
    // unchanged.
    if (ShellRequestPending()) return;
    setArgs();
    if (Chance(static_cast<uint32_t>(GetObstructionChance(keeper, rival)))) {
        talk.Say(keeper, 5201, Me());
        talk.Narrate(5202);
        // Success books 1000 against the rival project and failure 150. Either value is nonzero,
        // so this project no longer counts as open for another obstruction.
        s.SetProjectValue(j, 1000);
        s.nSubProjectAmount(j, 1000);
    } else {
        talk.Say(keeper, 5203, Me());
        talk.Narrate(5204);
        s.SetProjectValue(j, 150);
        s.nSubProjectAmount(j, 150);
    }
    talk.Close();
}
