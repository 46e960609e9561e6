/*
 * Runs the protagonist's stay at home from entry to departure. Enter settles who keeps the house,
 * and that person greets him, announces the job reports and asks the menu. Run then takes arrival,
 * reports and menu in that order, testing bIsActive between them because an earlier step may have
 * closed the scene. Leaving pairs the leave flag with a destination for the navigator, and the
 * menu loop ends once the scene is inactive. Job reports are settled after a rest as well as on
 * arrival, so each finished job is cleared as it is handled.
 */
#include "council/home/home_scene.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/ui_manager.h"
#include "facilities/scene_panels.h"
#include "info/place_table.h"
#include "persons/interaction_talk.h"
#include "persons/interaction_tools.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/popup_menu.h"
#include "world/calendar.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/job_types.h"
#include "world/house_tables.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/sorted_lists.h"
#include "world/world_data.h"
#include "worldmap/status_panel.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t kMenuFlags = 91;  // cancellable, near the mouse
constexpr int kLicenceTitles[4] = {800, 804, 801, 805};
constexpr int kNoTitle = 1118;

COfficer& HomeSceneHero() { return GetProtagonist(); }
CPerson& Person(int id) { return GetAnyPersonById(id); }

int IsTreasureJob(int type) { return type == 37 || type == 66; }

// What a failed job's unspent funds give back to the home place: money as
// war funds (at a town, to the branch of the person's house there), rice in
// thousands of koku as provisions, crossbows as crossbows; a count of items
// gives nothing back. The funds go back in the kind the job was given them:
// booking a rice or crossbow amount as money would turn it into a wrong sum,
// and money handed to a town, which keeps no war funds, would be lost, so
// there it goes to the house's branch.
void ReturnJobFunds(CPerson& p, int home) {
    if (!bIsValidPlaceId(home)) return;
    CPlace& place = GetPlaceById(home);
    const int funds = p.GetJobFundsLeft();
    switch (GetJobTypeFundsKind(GetJobTypeRecord(p.GetJobType()))) {
    case 1:
        if (place.GetPlaceKind() == PLACE_KIND_TOWN) {
            const int f = p.GetFactionId();
            if (!bIsMerchantHouseFactionId(f)) break;
            CMerchantHouse& house = GetMerchantHouseTable().GetHouse(FactionIdToMerchantHouseIndex(f));
            const int branch = house.nFindBranchOfTown(home);
            // At BRANCH_NONE or above the house has no branch in this town, and nothing is booked.
            if (branch < BRANCH_NONE) house.AddBranchFunds(branch, funds);
        } else {
            place.AddWarFunds(funds);
        }
        break;
    // The job counts rice in thousands, the place in single units: 3 left over come back as 3000.
    case 2: place.AddProvisions(funds * 1000); break;
    case 4: place.AddCrossbows(funds); break;
    default: break;
    }
}

}  // namespace

int GetHouseholdServant(int factionKind) {
    switch (factionKind) {
    case FACTION_KIND_MERCHANT_HOUSE: return 1069;
    case FACTION_KIND_MOUNTAIN_BAND: return 1073;
    case FACTION_KIND_WATER_BAND: return 1098;
    default: return 1081;
    }
}

const char* GetCouncilEntryLabel(int factionKind) {
    switch (factionKind) {
    case FACTION_KIND_MERCHANT_HOUSE: return Big5C("前往店裡");
    case FACTION_KIND_MOUNTAIN_BAND: return Big5C("指令間");
    case FACTION_KIND_WATER_BAND: return Big5C("砦主間");
    default: return Big5C("評定間");
    }
}

int GetOwnedLicenceTitle() {
    // The array order decides: if he owns both 804 and 801, 804 is returned.
    for (const int t : kLicenceTitles)
        if (ProtagonistOwnsCatalogueEntry(t)) return t;
    return kNoTitle;
}

int IsHomeCouncilDue() { return IsCouncilDueForProtagonist(); }

// ------------------------------------------------------------------ scene

CHomeScene::CHomeScene(CPlace* place) : m_place(place ? place->GetPlaceId() : -1) {}

// Frees a popup that is still there when the scene goes. RunRest nulls the pointer after its own
// delete, so a finished rest is not freed twice.
CHomeScene::~CHomeScene() {
    delete m_restPopup;
    m_restPopup = nullptr;
}

// Picks the keeper of the house: a spouse first, then a servant for the upper classes, else the
// protagonist himself, with m_mode left at HOUSEHOLD_ALONE. A spouse id below PERSON_BOUND means
// he is married.
void CHomeScene::Enter() {
    const int spouse = HomeSceneHero().GetSpouseId();
    if (spouse < PERSON_BOUND) {
        m_mode = HOUSEHOLD_SPOUSE;
        m_person = spouse;
    } else if (HomeSceneHero().IsClassInUpperSet()) {
        m_mode = HOUSEHOLD_SERVANT;
        m_person = GetHouseholdServant(GetProtagonistFactionKind());
    } else {
        m_person = Me();
    }
    GetWorld().AddPresentPerson(m_person);
    // Differs from the keeper when a servant has the house: the servant greets him and asks the
    // menu, but lines sent through Speak are then the protagonist's own.
    m_speaker = spouse < PERSON_BOUND ? spouse : Me();
    Open(kFacility, 1);
    CContainer::Show();  // NOLINT(bugprone-parent-virtual-call) CScene::Show is this Enter; the container's own Show is
                         // meant
}

void CHomeScene::Run(int, uint32_t runMode) {
    // The constructor stores -1 when it is given no place.
    if (m_place < 0) return;
    BeginScene(this, runMode, 2);
    if (bIsActive()) {
        g_MessageWindow.Begin(kTalkZ);
        // A loaded game goes straight to the menu, so the greeting, promotions, visits and reports
        // are not played again.
        if (runMode != RUN_AFTER_LOAD) {
            OnHomeArrival();
            if (bIsActive()) ReceiveJobReports();
        }
        if (bIsActive()) RunHomeMenu();
        g_MessageWindow.End();
    }
    // Cancelling the menu does not leave the home: the scene waits in the modal loop, and TalkTo
    // brings the menu back when the keeper of the house is addressed.
    if (bIsActive()) {
        SetControlsShown(1);
        RunModal();
    }
    EndScene(this);
}

// The popup exists only while RunRest is under way; at other times this does nothing.
void CHomeScene::ShowMarkers(int flag) {
    if (m_restPopup) m_restPopup->SetVisible(flag);
}

void CHomeScene::TalkTo(CPerson& person) {
    if (person.GetId() != m_person) return;
    g_MessageWindow.Begin(kTalkZ);
    RunHomeMenu();
    InteractionTalk().Close();
}

void CHomeScene::Speak(int message) { Says(m_speaker, static_cast<MessageId>(message)); }

void CHomeScene::LeaveTo(uint32_t facility) {
    g_Navigator.GoToFacility(facility);
    g_ModalClose = 1;
    SetLeaveFlag();
}

void CHomeScene::LeaveToPlaceView() {
    g_ModalClose = 1;
    SetLeaveFlag();
    g_Navigator.GoTo(DEST_PLACE_VIEW);
}

// ---------------------------------------------------------------- arrival

int CHomeScene::OnHomeArrival() {
    // Only an arrival from the place view counts; coming from elsewhere skips the promotions and
    // visitors along with the greeting.
    if (g_Navigator.previousDestination != DEST_PLACE_VIEW || !m_greeting) return 0;
    CProtagonist& state = GetProtagonistTable();
    if (state.HasOwnFaction() && HomeSceneHero().GetSpouseId() < PERSON_BOUND) {
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(state.GetProjectFaction(0)), 0);
        Says(m_person, 5205);
    } else {
        Says(m_person, 14001);
    }
    // Cleared as soon as it is seen, so the line is spoken once for each time the flag is set.
    if (state.IsStoryFlagSet(0)) {
        state.SetStoryFlag(0, 0);
        Speak(14002);
    }
    int moved = 0;
    // The grant with castles goes first because the plain promotion asks only for the class and
    // merit that both share; in the other order it would never be reached. Visitors call only when
    // neither promotion took place.
    if (GetPlaceById(m_place).GetPlaceKind() == PLACE_KIND_CASTLE)
        moved = CheckPromotionWithCastles() || CheckPromotionToCastleLord();
    if (!moved) moved = RunVisitors();
    if (moved) {
        SetLeaveFlag();
        g_Navigator.GoTo(DEST_PLACE_VIEW);
    }
    return moved;
}

// Raises him from class 6 to 7 and hands him castles. It takes 10000 merit, four subordinates, and
// class 8 officers holding most of the force's castles outside lords' seats, at least one of them
// in the home country. The tests all come before the first spoken line, so a refusal changes
// nothing and shows nothing.
int CHomeScene::CheckPromotionWithCastles() {
    COfficer& me = HomeSceneHero();
    if (me.GetClass() != 6 || me.GetWarriorMerit() < 10000) return 0;
    if (QueryOfficerSubordinates(Me(), nullptr, 0, nullptr, PLACE_NONE, 7) < 4) return 0;
    uint32_t castles[FIRST_TOWN];
    const int total = QueryCastles(castles, 0, nullptr, GetProtagonistLordForce(), COUNTRY_NONE, PROVINCE_ANY);
    std::vector<uint32_t> lords;
    for (int i = 0; i < total; ++i) {
        CCastle& c = GetCastleById(static_cast<int>(castles[i]));
        const int holder = c.GetHolderId();
        if (bIsOfficerId(holder) && GetOfficerById(holder).GetClass() == 8 && !c.bIsLordsSeat())
            lords.push_back(castles[i]);
    }
    const int f = static_cast<int>(lords.size());
    // A strict majority is needed: 4 castles of 7 pass, 4 of 8 do not.
    if (f <= total - f) return 0;
    const int country = GetPlaceById(m_place).GetCountryId();
    std::vector<uint32_t> kept;
    for (const uint32_t c : lords)
        if (GetPlaceById(static_cast<int>(c)).GetCountryId() == country) kept.push_back(c);
    if (kept.empty()) return 0;
    Says(kPromoter, 14003);
    ISay(14004, kPromoter);
    Says(kPromoter, 14005);
    InteractionTalk().Close();
    if (GetUiManager()) ShowPlaceInfoList(kept.data(), static_cast<int>(kept.size()), 1360, 0, 0, 2);
    ShowPromotionCeremony();
    me.SetClass(7, 1, 1);
    RedrawStatusPanel();
    // He replaces the former holder of each castle on the list just shown; castles in other
    // countries keep theirs.
    for (const uint32_t c : kept) GetPlaceById(static_cast<int>(c)).SetHolderId(Me());
    return 1;
}

// The same step to class 7, but no castle changes its holder. Once he is in class 7 the class test
// fails, so neither promotion repeats on the next arrival.
int CHomeScene::CheckPromotionToCastleLord() {
    COfficer& me = HomeSceneHero();
    if (me.GetClass() != 6 || me.GetWarriorMerit() < 10000) return 0;
    Says(kPromoter, 14003);
    ISay(14004, kPromoter);
    Says(kPromoter, 14006);
    ShowPromotionCeremony();
    me.SetClass(7, 1, 1);
    RedrawStatusPanel();
    return 1;
}

void CHomeScene::ShowPromotionCeremony() {
    ISay(14007, kPromoter);
    Says(kPromoter, 14008);
    ISay(14009, kPromoter);
    ISay(14010, kPromoter);
    Says(kHerald, 14011);
    ISay(14012, kHerald);
    Says(kHerald, 14013);
}

// Settles the finished jobs of the subordinates who are at his home: merit for each, then unspent
// funds or a found treasure. Without a valid faction, or in the lower five classes, he receives no
// reports.
void CHomeScene::ReceiveJobReports() {
    COfficer& me = HomeSceneHero();
    if (!bIsValidFactionId(me.GetFactionId()) || me.IsClassInLowerFive()) return;
    uint32_t all[STATUS_PERSON_COUNT];
    const int n = QuerySubordinates(Me(), all, 0, nullptr, m_place, 7);
    std::vector<uint32_t> ids;
    for (int i = 0; i < n; ++i) {
        CPerson& p = Person(static_cast<int>(all[i]));
        // Passes over those without a job and those with days still to go; 0 days left marks a
        // finished one.
        if (p.GetJobStatus() == 0 || p.GetJobDaysLeft() != 0) continue;
        const int type = p.GetJobType();
        // Jobs of these types end silently, with no report, merit or returned funds.
        if (type >= 119 && type <= 141) {
            p.ClearJob();
            continue;
        }
        ids.push_back(all[i]);
    }
    if (ids.empty()) return;
    const int count = static_cast<int>(ids.size());
    SortPersonIds(0, ids.data(), count, 1, 0, nullptr, PERSON_NONE);
    Says(m_person, 14014);
    InteractionTalk().Close();
    std::vector<uint32_t> merits(ids.size());
    // Taken after the sort, so that merits[i] belongs to ids[i], and before ClearJob, while the
    // jobs still stand.
    for (size_t i = 0; i < ids.size(); ++i) merits[i] = GetJobAchievement(static_cast<int>(ids[i]));
    // Without a screen only the window is skipped; merits, funds and treasures are still settled
    // below.
    if (GetUiManager() && GetScreenBuffer()) {
        // The window sorts its own copies; the merits go by the list order.
        std::vector<uint32_t> shownIds = ids, shownMerits = merits;
        COrderReportWindow window(shownIds.data(), shownMerits.data(), static_cast<uint32_t>(count));
        window.Create();
        RunModal();
        window.Destroy();
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        CPerson& p = Person(static_cast<int>(ids[i]));
        p.nAddOwnMerit(static_cast<int>(merits[i]));
        const int type = p.GetJobType();
        const int result = p.GetJobResult();
        // Funds come back only from a job that achieved nothing; with another result, what is left
        // is not returned.
        if (result == 65535 && p.GetJobFundsLeft() > 0) {
            ReturnJobFunds(p, m_place);
        } else if (result > 0 && result != 65535 && IsTreasureJob(type) && p.GetJobClient() == Me()) {
            // 65535 marks a job that achieved nothing: it found no treasure
            // to hand over.
            const JobTypeRecord& row = GetJobTypeRecord(type);
            // The treasure's id sits in the first target for target kind 6, otherwise in the
            // second. The range test after it drops an id that names no item.
            const int item = GetJobTypeTargetKind(row) == 6 ? p.GetJobTarget() : p.GetJobSecondTarget();
            if (item >= 0 && item < ITEM_COUNT) GiveItemToPerson(item, Me(), 1);
        }
        // Comes last because the steps above still read the job's type, result, funds and targets.
        // It also keeps the next call from granting the same merit again.
        p.ClearJob();
    }
}

// ------------------------------------------------------------------- menu

std::vector<int> CHomeScene::ListGatheringCandidates() {
    uint32_t ids[STATUS_PERSON_COUNT];
    std::vector<int> out;
    // In a faction the guests are his subordinates at home; without one they are people at that
    // place who have him as their sword master.
    if (bIsValidFactionId(HomeSceneHero().GetFactionId())) {
        const int n = QuerySubordinates(Me(), ids, 0, nullptr, m_place, 7);
        out.assign(ids, ids + n);
        return out;
    }
    const int n = QueryPersons(ids, QP_DROP_PROTAGONIST | QP_ONLY_CLASS33, nullptr, FACTION_NONE, m_place);
    for (int i = 0; i < n; ++i)
        if (Person(static_cast<int>(ids[i])).GetSwordMaster() == Me()) out.push_back(static_cast<int>(ids[i]));
    return out;
}

int CHomeScene::HasGatheringGuests() { return ListGatheringCandidates().empty() ? 0 : 1; }

void CHomeScene::FillMenuShownFlags(uint32_t shown[HOME_MENU_ENTRIES]) {
    COfficer& me = HomeSceneHero();
    CProtagonist& state = GetProtagonistTable();
    const int kind = GetProtagonistFactionKind();
    // Calling 0 leaves the opening entries possible, while 1 to 4 show the way to the hall,
    // smithy, clinic and tea room. An opening entry and its matching way are therefore never shown
    // together.
    const int calling = GetProtagonistCalling();
    const int upper = me.IsClassInUpperSet();
    std::fill(shown, shown + HOME_MENU_ENTRIES, 0u);
    auto set = [&](int e, bool on) { shown[e] = on ? 1u : 0u; };
    set(HOME_COUNCIL, upper);
    set(HOME_REST, true);
    set(HOME_TREASURY, true);
    set(HOME_APPRAISAL, state.IsFlag54Set(26));
    set(HOME_GATHERING, kind != FACTION_KIND_MOUNTAIN_BAND && kind != FACTION_KIND_WATER_BAND && HasGatheringGuests());
    set(HOME_MOVE, kind == FACTION_KIND_NONE && calling != 1);
    set(HOME_TRAINING, upper);
    set(HOME_CHAT_WIFE, m_mode == HOUSEHOLD_SPOUSE);
    set(HOME_FOUND_SCHOOL, GetOwnedLicenceTitle() != kNoTitle && !IsProtagonistSectLeader());
    set(HOME_OPEN_HALL, bIsTownId(m_place) && calling == 0 && me.GetClass() == 0 && AnySectHasLicenceScroll());
    set(HOME_GO_HALL, calling == 1);
    bool smithFlag = false;
    // One of these six flags is enough; 37 is not among them.
    for (const int f : {32, 33, 34, 35, 36, 38}) smithFlag = smithFlag || state.IsFlag54Set(f);
    set(HOME_OPEN_SMITHY, calling == 0 && smithFlag);
    set(HOME_GO_SMITHY, calling == 2);
    set(HOME_OPEN_CLINIC, calling == 0 && state.IsFlag54Set(7));
    set(HOME_GO_CLINIC, calling == 3);
    set(HOME_OPEN_TEA_ROOM, calling == 0 && (me.HoldsTitle(28) || me.HoldsTitle(29)));
    set(HOME_GO_TEA_ROOM, calling == 4);
}

void CHomeScene::RunHomeMenu() {
    static const char* labels[HOME_MENU_ENTRIES] = {};
    // Slot 1 tells whether the conversion has run; slot 0 could not, as it is written on each
    // call.
    if (!labels[1]) {
        static const char* const kRest[HOME_MENU_ENTRIES] = {
            "",           "休養",       "金庫",       "鑑定持有物", "樂會",     "搬家",
            "鍛練能力",   "跟妻閒聊",   "開宗立派",   "開設武館",   "前往武館", "開設鐵匠鋪",
            "前往鐵匠鋪", "開設診療所", "前往診療所", "開設茶室",   "前往茶室"};
        for (int i = 1; i < HOME_MENU_ENTRIES; ++i) labels[i] = Big5C(kRest[i]);
    }
    // Set anew on each call because the array is static and his faction may have changed since the
    // last one.
    labels[0] = GetCouncilEntryLabel(GetProtagonistFactionKind());
    while (bIsActive()) {
        uint32_t shown[HOME_MENU_ENTRIES];
        // Worked out again for each round, since the action just run may have changed what is open
        // to him.
        FillMenuShownFlags(shown);
        MenuDesc menu;
        InitMenuDesc(&menu, labels, HOME_MENU_ENTRIES, kMenuFlags, nullptr, shown, shown, nullptr, nullptr, nullptr,
                     nullptr, 13);
        const int entry = InteractionTalk().AskMenu(&menu, m_person, 14015, Me());
        // An answer outside the entries ends the menu but not the scene.
        if (entry < 0 || entry >= HOME_MENU_ENTRIES) break;
        if (RunMenuEntry(entry)) break;
    }
}

// Entries that lead to another facility return 1 right after LeaveTo. The others return 1 only if
// their action closed the scene, or, for training, if CheckNoShellRequest gives 0; otherwise
// RunHomeMenu asks again.
int CHomeScene::RunMenuEntry(int entry) {
    switch (entry) {
    case HOME_COUNCIL: LeaveTo(32); return 1;
    case HOME_REST: RunRestMenu(); break;
    case HOME_TREASURY: RunTreasury(); break;
    case HOME_APPRAISAL: AppraiseBelongings(); break;
    case HOME_GATHERING: HoldMusicGathering(); break;
    case HOME_MOVE: MoveHouse(); break;
    case HOME_TRAINING:
        TrainAbility();
        if (!CheckNoShellRequest()) return 1;
        break;
    case HOME_CHAT_WIFE: ChatWithWife(); break;
    case HOME_FOUND_SCHOOL: FoundSchool(); break;
    case HOME_OPEN_HALL: OpenOwnHall(); break;
    case HOME_GO_HALL:
        GreetBeforeHall();
        LeaveTo(35);
        return 1;
    case HOME_GO_SMITHY:
        Speak(14185);
        LeaveTo(36);
        return 1;
    case HOME_GO_CLINIC:
        Speak(14192);
        LeaveTo(37);
        return 1;
    case HOME_GO_TEA_ROOM:
        Speak(14258);
        LeaveTo(38);
        return 1;
    case HOME_OPEN_SMITHY: OpenOwnSmithy(); break;
    case HOME_OPEN_CLINIC: OpenOwnClinic(); break;
    case HOME_OPEN_TEA_ROOM: OpenOwnTeaRoom(); break;
    default: break;
    }
    return bIsActive() ? 0 : 1;
}
