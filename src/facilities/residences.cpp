/*
 * Plays a visit to one person at home, from the greeting through a repeating menu to the return to
 * the place view. Enter copies the chosen person out of the world record into m_keeper, so it has
 * to come before Run, which works from that copy and clears the record when it ends. The menu
 * recomputes its row flags each round, asks, and hands the choice to RunRow, which calls the
 * person command and turns its answer into staying or leaving. Officer row numbers are the common
 * numbering: the shorter house menus are translated to them before dispatch.
 */
#include "facilities/residences.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "facilities/keeper_scene.h"
#include "info/person_list.h"
#include "info/person_window.h"
#include "persons/assault.h"
#include "persons/entering_service.h"
#include "persons/gifts.h"
#include "persons/interaction_talk.h"
#include "persons/leaving_service.h"
#include "persons/martial_arts.h"
#include "persons/merchant_dealings.h"
#include "persons/music.h"
#include "persons/recruitment.h"
#include "persons/shared_steps.h"
#include "persons/sparring.h"
#include "persons/visit_greeting.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/popup_menu.h"
#include "world/careers.h"
#include "world/commissions.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/sorted_lists.h"
#include "world/world_data.h"

#include <algorithm>

namespace {

constexpr uint32_t kTalkZ = 1792;
constexpr MessageId kMenuQuestion = 13116;

int Me_() { return GetProtagonistId(); }
COfficer& ResidencesHero() { return GetProtagonist(); }
CProtagonist& State() { return GetProtagonistTable(); }
CPerson& ResidencesPerson(int id) { return GetAnyPersonById(id); }
// Returns a reference into the world header, so assigning through it changes the shared record
// itself; Run relies on this to clear the visit.
uint16_t& Visited() { return GetWorld().CWorldHeader::Record().chosenPerson; }

// Both parts must match: holding the right kind of job against another target does not count.
bool OnOrderAt(int type, int target) {
    return ResidencesHero().HasJob(type) && ResidencesHero().GetJobTarget() == target;
}
// Four job types count as recruiting orders, and one of them aimed at the target is enough.
bool OnRecruitOrderAt(int target) {
    for (int type : {27, 59, 91, 113})
        if (OnOrderAt(type, target)) return true;
    return false;
}
bool HasOwnOrganisation() { return State().HasOwnFaction() != 0; }
int MyFaction() { return ResidencesHero().GetFactionId(); }

// The skills each house teaches, in menu order; -1 ends the list.
const int* HouseSkills(CResidenceScene::House house) {
    // Both lists are padded to eight entries and hold at least one -1, which the loops over them
    // need to stop. The longer one has seven skills, so the eight-element arrays in
    // RunResidenceLesson suffice; a longer list would need those enlarged too.
    static const int kLand[8] = {0, 4, 6, 8, 10, 13, -1, -1};
    static const int kNavy[8] = {0, 3, 4, 6, 8, 10, 13, -1};
    return house == CResidenceScene::kNavyCaptain ? kNavy : kLand;
}

// A label's position is its row number. The order must agree with the officer half of
// FillPersonMenuFlags and with the cases of RunRow, so a row added or moved here has to change in
// all three.
const char* const* OfficerLabels() {
    static const char* const kLabels[24] = {
        Big5C("人物情報"), Big5C("販賣寶物"),   Big5C("送上"),           Big5C("仕官"),
        Big5C("請辭"),     Big5C("勸其為直臣"), Big5C("延攬"),           Big5C("襲擊"),
        Big5C("獻上"),     Big5C("送禮"),       Big5C("賞樂"),           Big5C("招待至茶室"),
        Big5C("交手"),     Big5C("武將傳聞"),   Big5C("學習技能"),       Big5C("兵法指南"),
        Big5C("拜師"),     Big5C("給與印可狀"), Big5C("召為武術家"),     Big5C("解雇武術家"),
        Big5C("學習武功"), Big5C("逐出"),       Big5C("邀請參加大樂會"), Big5C("邀請觀賞奉納相撲")};
    return kLabels;
}

// The two tables differ only in row 1, joining as a bandit or as a sailor. Their order follows the
// second half of FillPersonMenuFlags, and kHouseToOfficerRow must have a matching entry for each
// row.
const char* const* HouseLabels(CResidenceScene::House house) {
    static const char* const kBandit[17] = {
        Big5C("人物情報"), Big5C("成為山賊"), Big5C("請辭"),       Big5C("勸其為直臣"), Big5C("延攬"),
        Big5C("襲擊"),     Big5C("獻上"),     Big5C("送禮"),       Big5C("交手"),       Big5C("人物傳聞"),
        Big5C("學習技能"), Big5C("拜師"),     Big5C("給與印可狀"), Big5C("召為武術家"), Big5C("解雇武術家"),
        Big5C("學習武功"), Big5C("逐出")};
    static const char* const kNavy[17] = {
        Big5C("人物情報"), Big5C("成為水手"), Big5C("請辭"),       Big5C("勸其為直臣"), Big5C("延攬"),
        Big5C("襲擊"),     Big5C("獻上"),     Big5C("送禮"),       Big5C("交手"),       Big5C("人物傳聞"),
        Big5C("學習技能"), Big5C("拜師"),     Big5C("給與印可狀"), Big5C("召為武術家"), Big5C("解雇武術家"),
        Big5C("學習武功"), Big5C("逐出")};
    return house == CResidenceScene::kBandit ? kBandit : kNavy;
}

// The residence's rows as the bandit's and navy captain's rows map onto them.
constexpr int kHouseToOfficerRow[17] = {0, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 16, 17, 18, 19, 20, 21};

}  // namespace

CResidenceScene::CResidenceScene(CPlace& place, House house) : m_place(place.GetPlaceId()), m_house(house) {}

// The keeper is fixed here, and later steps use m_keeper rather than the world record. He is added
// to the persons present before the facility is opened.
void CResidenceScene::Enter() {
    m_keeper = Visited();
    GetWorld().AddPresentPerson(m_keeper);
    Open(FacilityOf(m_house), 1);
    CContainer::Show();  // NOLINT(bugprone-parent-virtual-call) CScene::Show is this Enter; the container's own Show is
                         // meant
}

// The base Enter must run first because it sets m_keeper. The handle becomes null when that id is
// not a valid person.
void CBanditHouseScene::Enter() {
    CResidenceScene::Enter();
    m_keeperHandle = bIsAnyPersonId(m_keeper) ? &ResidencesPerson(m_keeper) : nullptr;
}

// Requests the return to the place view. A nonzero argument also sets g_ModalClose, which the
// commands that end the visit from the menu mostly ask for.
void CResidenceScene::Leave(int withModalClose) {
    if (withModalClose) g_ModalClose = 1;
    SetLeaveFlag();
    g_Navigator.GoTo(DEST_PLACE_VIEW);
}

void CResidenceScene::Run(int, uint32_t runMode) {
    if (!bIsValidPlaceId(m_place)) return;
    // An id from the townsperson range is not handled by this scene: the record is cleared and the
    // visit ends before BeginScene, so no EndScene is owed.
    if (Visited() >= FIRST_TOWNSPERSON) {
        Visited() = PERSON_NONE;
        return;
    }
    BeginScene(this, runMode, 2);
    const int p = m_keeper;  // chosen when the scene was shown
    if (bIsActive()) {
        g_MessageWindow.Begin(kTalkZ);
        // After a load the greeting and the commission are skipped, and the visit resumes at the
        // menu instead of repeating them.
        if (runMode != RUN_AFTER_LOAD) {
            // A zero answer from the greeting turns the visitor away. The commission is tried only
            // if the scene is still active after that, and there it is a nonzero answer that ends
            // the visit.
            if (m_greeting && !GreetVisitedPerson(p, 1)) Leave(0);
            if (bIsActive() && TryCommissionWithPerson(p)) Leave(0);
        }
        if (bIsActive()) {
            ResidencesPerson(p).MeetProtagonist();
            RefreshPersons();
            RunPersonMenu();
        }
        InteractionTalk().Close();
        // Closing the menu without leaving gets here: the controls come up and the modal loop
        // runs, during which TalkTo can open the menu again.
        if (bIsActive()) {
            SetControlsShown(1);
            RunModal();
        }
    }
    EndScene(this);
    Visited() = PERSON_NONE;
}

// Only the keeper answers; a call for another person does nothing.
void CResidenceScene::TalkTo(CPerson& person) {
    if (person.GetId() != m_keeper) return;
    g_MessageWindow.Begin(kTalkZ);
    RunPersonMenu();
    InteractionTalk().Close();
}

// Writes 24 flags for the officer's house and 17 for the others, so the caller's array must hold
// the larger number. Each entry is written on every call, leaving nothing over from the previous
// round.
void CResidenceScene::FillPersonMenuFlags(uint32_t* shown) {
    const int p = m_keeper;
    CPerson& k = ResidencesPerson(p);
    CPerson& me = ResidencesHero();
    const int mine = MyFaction(), theirs = k.GetFactionId();
    const int instructed = State().GetInstructedFaction();
    const bool own = HasOwnOrganisation();
    // These two are not opposites. When neither person has a faction and both hold the same id for
    // it, sameFaction and otherFaction are both false.
    const bool sameFaction = bIsValidFactionId(mine) && theirs == mine;
    const bool otherFaction = theirs != mine;
    const bool giftDone = k.bReceivedGiftToday() != 0;
    const bool teaDone = k.bHasTeaParty() != 0;
    const bool superiorOrMaster = me.GetSuperiorId() == p || me.GetSwordMaster() == p;
    // Hostile needs two valid factions with no relation between them and a friendship level of
    // exactly 0; a level of 1 already rules out the assault row.
    bool hostile = false;
    if (bIsValidFactionId(theirs) && bIsValidFactionId(mine))
        hostile = GetFactionById(theirs).GetRelationStatus(mine) == RELATION_NONE &&
                  GetFactionById(theirs).GetFriendshipLevel(mine) == 0;
    const bool enterService = !bIsValidFactionId(mine) && k.GetVassalStatus() == 1 && k.IsClassPastFirstStep() && !own;
    const bool resign = me.GetSuperiorId() == p && me.GetVassalStatus() == 2;
    // A recruiting order against this person opens the row whatever the protagonist's class.
    // Without one he must be in the upper class set and the keeper of another faction. Having his
    // own organisation closes the row either way.
    const bool recruit = !own && (OnRecruitOrderAt(p) || (me.IsClassInUpperSet() && otherFaction));
    const bool assault = me.IsClassInUpperSet() && otherFaction && hostile;
    const bool expel = k.GetSuperiorId() == Me_() && k.GetVassalStatus() == 2 && sameFaction;
    const bool urge = me.IsClassInTopSet() && k.GetVassalStatus() == 2 && k.GetIntimacy() >= 80 && sameFaction;
    // The order is fixed by the rows these fill: 16 to 20 in the officer's menu, 11 to 15 in the
    // others.
    const uint32_t martial[5] = {static_cast<uint32_t>(CanBecomeDisciple(p)), static_cast<uint32_t>(CanGrantLicence(p)),
                                 static_cast<uint32_t>(CanHireMartialArtist(p)),
                                 static_cast<uint32_t>(CanDismissMartialArtist(p)),
                                 static_cast<uint32_t>(CanLearnMartialArt(p))};
    if (m_house == kOfficer) {
        // One gift received today or a tea party closes rows 8, 9 and 10 together. Of rows 8 and 9
        // at most one is shown, depending on whether the keeper is the protagonist's superior or
        // sword master.
        const bool giftsOpen = !giftDone && !teaDone;
        const int status23 = k.GetFormerRelationFlag();
        const bool related = !bIsValidFactionId(mine) || sameFaction || k.IsInRelatedFaction() ||
                             (bIsValidFactionId(instructed) && theirs == instructed);
        // Takes bits 1 and 2 of the house flags as a number from 0 to 3; at most 1 means bit 2 is
        // clear. Flags of 2 give 1 and allow an invitation, flags of 4 give 2 and forbid it.
        const int flags12 = (State().GetHouseFlags() >> 1) & 3;
        const bool houseInvite = own && flags12 <= 1 && !State().IsHouseMember(p) && State().nCountHouseMembers() <= 4;
        shown[0] = 1;
        shown[1] = OnOrderAt(118, p);
        shown[2] = OnOrderAt(106, p);
        shown[3] = enterService;
        shown[4] = resign;
        shown[5] = !own && urge;
        shown[6] = recruit;
        shown[7] = assault;
        shown[8] = giftsOpen && superiorOrMaster;
        shown[9] = giftsOpen && !superiorOrMaster;
        shown[10] = giftsOpen;
        shown[11] = GetProtagonistCalling() == 4 && k.GetFactionKind() != FACTION_KIND_MOUNTAIN_BAND &&
                    k.GetFactionKind() != FACTION_KIND_WATER_BAND && State().nCountCompanions() < 2 &&
                    !State().IsCompanion(p) && p != State().GetRivalPerson() && !k.bHasAttackExperience() &&
                    (status23 == 0 || status23 == 3);
        // Rows 12 and 15 both lead to SparAction, with 0 and 1. They cannot appear together, since
        // row 15 needs the keeper's faction to equal the instructed one and row 12 needs it to
        // differ.
        shown[12] = theirs != instructed;
        shown[13] = 1;
        shown[14] = !own && related;
        shown[15] = bIsValidFactionId(theirs) && theirs == instructed;
        for (int i = 0; i < 5; ++i) shown[16 + i] = martial[i];
        shown[21] = expel;
        shown[22] = houseInvite && ResidencesHero().GetJobType() == 137 && k.GetSkillLevel(14) >= 3;
        shown[23] = houseInvite && ResidencesHero().GetJobType() == 119 && k.GetSkillLevel(5) >= 3 &&
                    theirs == State().GetOwnFactionId() && !k.GetBaseBit6();
        return;
    }
    // In the bandit's house a tea party does not close the gift rows; only a gift already received
    // today does.
    const bool giftsOpen = !giftDone && (m_house == kBandit || !teaDone);
    const int i = k.GetIntimacy();
    // The intimacy needed depends on the tie: 40 within the same faction, 60 for a related faction
    // or a protagonist without one. At 50 a member of his own faction offers lessons, while one of
    // a related faction does not.
    const bool related =
        (!bIsValidFactionId(mine) && i >= 60) || (sameFaction && i >= 40) || (k.IsInRelatedFaction() && i >= 60);
    shown[0] = 1;
    shown[1] = enterService;
    shown[2] = resign;
    shown[3] = urge;
    shown[4] = recruit;
    shown[5] = assault;
    shown[6] = giftsOpen && superiorOrMaster;
    shown[7] = giftsOpen && !superiorOrMaster;
    shown[8] = 1;
    shown[9] = 1;
    shown[10] = !own && related;
    for (int j = 0; j < 5; ++j) shown[11 + j] = martial[j];
    shown[16] = expel;
}

void CResidenceScene::RunPersonMenu() {
    const int rows = GetRowCount();
    const char* const* labels = m_house == kOfficer ? OfficerLabels() : HouseLabels(m_house);
    uint32_t shown[kOfficerRows];
    MenuDesc menu;
    // The descriptor receives the flag array before it is filled; each round then rewrites that
    // same array, which has room for the longest menu.
    InitMenuDesc(&menu, labels, static_cast<uint32_t>(rows), 91, nullptr, shown, shown, nullptr, nullptr, nullptr,
                 nullptr, 13);
    while (bIsActive()) {
        // Checked before every question, because a command of the previous round may have sent the
        // keeper away.
        if (bIsPersonAwayOrInArmy(m_keeper)) {
            Leave(0);
            return;
        }
        FillPersonMenuFlags(shown);
        const int choice = InteractionTalk().AskMenu(&menu, m_keeper, kMenuQuestion, Me_());
        // Cancelling ends the menu but not the visit, so Run goes on to its modal loop.
        if (choice < 0 || choice >= rows) return;
        if (!RunRow(m_house == kOfficer ? choice : kHouseToOfficerRow[choice])) return;
    }
}

// The commands do not agree on what their answer means, so each case picks the helper that fits.
// Using the wrong one would end the visit after a refusal or keep it open after a success.
bool CResidenceScene::RunRow(int row) {
    const int p = m_keeper;
    // The outcomes of a command's answer.
    auto result = [this](int r) {
        if (r) Leave(1);
    };
    auto leaveWhenNonZero = [this](int r) {
        if (r) Leave(0);
    };
    // The reverse of the helper above: a zero answer ends the visit.
    auto stayWhenNonZero = [this](int r) {
        if (!r) Leave(0);
    };
    switch (row) {
    case 0:
        InteractionTalk().Close();
        ShowPersonWindow(p, 1280);
        break;
    case 1: SellTreasureToPerson(p); break;
    case 2: PresentFundsToLord(p); break;
    case 3:
        InteractionTalk().Close();
        result(EnterService(p, 0));
        break;
    case 4: AskResignation(); break;
    case 5:
        PersuadeToDirectVassalAction(p);
        Leave(1);
        break;
    case 6: RecruitPerson(); break;
    case 7:
        InteractionTalk().Close();
        result(AssaultAction(p));
        break;
    // Both rows run the same gift command; they differ only in their label and in when they are
    // shown.
    case 8:
    case 9: leaveWhenNonZero(PresentGiftAction(p)); break;
    case 10: result(PlayMusicAction(p)); break;
    case 11: leaveWhenNonZero(InviteToTeaRoom(p)); break;
    case 12: result(SparAction(p, 0)); break;
    case 13: TellPersonRumours(); break;
    case 14: RunResidenceLesson(); break;
    case 15: result(SparAction(p, 1)); break;
    case 16: BecomeDiscipleAction(p); break;
    case 17: GrantLicenceAction(p); break;
    case 18: stayWhenNonZero(HireMartialArtistAction(p)); break;
    case 19: stayWhenNonZero(DismissMartialArtistAction(p)); break;
    case 20: stayWhenNonZero(LearnMartialArtAction(p)); break;
    case 21: leaveWhenNonZero(ExpelSubordinate(p)); break;
    // This cast and the next rely on an officer's house being a COfficerResidenceScene. The other
    // menus cannot arrive here, as their row table goes no higher than 21.
    case 22:
        static_cast<COfficerResidenceScene*>(this)->InviteToMusicGathering(p);
        Leave(1);
        break;
    case 23:
        static_cast<COfficerResidenceScene*>(this)->InviteToSumo(p);
        Leave(1);
        break;
    default: return false;
    }
    return true;
}

void CResidenceScene::AskResignation() {
    if (AskToResign(m_keeper)) Leave(1);
}

void CResidenceScene::RecruitPerson() {
    const int p = m_keeper;
    const bool onOrder = OnRecruitOrderAt(p);
    int recruiter = Me_();
    // On an order the head of the protagonist's faction counts as the recruiter; without an order
    // or a faction it is the protagonist himself.
    if (onOrder && bIsValidFactionId(MyFaction())) recruiter = GetFactionById(MyFaction()).GetHeadId();
    // The stipend is confirmed first, and declining it leaves the visitor in the menu. An answer
    // of 2 from the recruitment also keeps him there, and any other answer ends the visit.
    if (ConfirmRecruitStipend(p) && RecruitPersonAction(p, recruiter, onOrder ? 1 : 0) != 2) Leave(1);
}

void CResidenceScene::TellPersonRumours() {
    const int p = m_keeper;
    CPerson& k = ResidencesPerson(p);
    const int home = k.GetHomePlaceId();
    uint32_t ids[STATUS_PERSON_COUNT];
    // The query looks for persons of the keeper's faction living at his home place. Taking his own
    // home away for its duration keeps him out of the result; it must be restored directly
    // afterwards, before anything can return.
    k.SetHomePlace(PLACE_NONE);
    int n = QueryPersons(ids, QP_DROP_PROTAGONIST, nullptr, k.GetFactionId(), home);
    k.SetHomePlace(home);
    SortPersonIds(0, ids, n, m_house == kOfficer ? 12 : m_house == kTownsfolk ? 13 : 11, 0, nullptr, PERSON_NONE);
    // From an intimacy of 50 the keeper's talk also marks the preference of the person discussed
    // as known.
    const bool close = k.GetIntimacy() >= 50;
    if (n == 0) {
        Says(p, 13120);
        return;
    }
    // With a single candidate there is nothing to choose, so he is talked about at once and no
    // list opens.
    if (n == 1) {
        g_MessageText.SetPersonArg(ids[0], 2);
        Says(p, 13122);
        if (close) ResidencesPerson(static_cast<int>(ids[0])).SetPreferenceKnown(1);
        return;
    }
    CPersonListParams params(12, 0, 0, m_house == kOfficer || m_house == kTownsfolk ? 4u : 0u, PERSON_NONE);
    // Several persons can be asked about in turn; the loop ends when the list is closed without a
    // valid pick.
    while (bIsActive()) {
        Says(p, 13121);
        InteractionTalk().Close();
        int pick = PERSON_NONE;
        if (m_house == kTownsfolk) {
            pick = InteractionTalk().ChoosePerson(ids, n, &params);
        } else {
            // The list with columns answers how many persons were marked: the
            // one mark it may take is the person asked about.
            uint32_t mark = PERSON_NONE;
            if (InteractionTalk().ChoosePersonsWithColumns(ids, n, &mark, 1, &params) < 1) return;
            pick = static_cast<int>(mark);
        }
        if (pick < 0 || pick >= STATUS_PERSON_COUNT) return;
        g_MessageText.SetPersonArg(static_cast<uint32_t>(pick), 2);
        Says(p, 13122);
        if (close) ResidencesPerson(pick).SetPreferenceKnown(1);
    }
}

// Fills both arrays by list position, hidden skills included, so a menu choice can index them
// directly. The return value counts only the shown ones, and no end mark is written.
int CResidenceScene::nListTeachableSkills(int teacher, int* skills, uint32_t* shown) {
    const int* list = HouseSkills(m_house);
    CPerson& t = ResidencesPerson(teacher);
    int n = 0, i = 0;
    for (; list[i] >= 0; ++i) {
        const int s = list[i];
        skills[i] = s;
        const int level = t.GetRawSkillLevel(s);
        // A teacher of level 4 or more can offer the skill even to an equal; below that he must be
        // ahead of the protagonist. Level 3 against 2 is shown, 3 against 3 is not.
        shown[i] = level >= 4 || level > ResidencesHero().GetRawSkillLevel(s) ? 1u : 0u;
        n += static_cast<int>(shown[i]);
    }
    return n;
}

void CResidenceScene::RunResidenceLesson() {
    const int p = m_keeper;
    CPerson& k = ResidencesPerson(p);
    // Fame lowers the intimacy an officer asks for, one point for each full ten. Fame 95 gives 9,
    // so the limits of 60 and 40 below become 51 and 31. The other houses ignore it.
    const int f = ResidencesHero().GetFame() / 10, i = k.GetIntimacy();
    const int instructed = State().GetInstructedFaction(), mine = MyFaction(), theirs = k.GetFactionId();
    const bool ofInstructed = bIsValidFactionId(instructed) && theirs == instructed;
    bool accepts;
    if (m_house == kOfficer) {
        if (!bIsValidFactionId(mine)) accepts = i >= 60 - f || (ofInstructed && i >= 40 - f);
        else
            accepts = (theirs == mine && i >= 40 - f) || (k.IsInRelatedFaction() && i >= 60 - f) ||
                      (ofInstructed && i >= 40 - f);
    } else if (m_house == kTownsfolk) {
        accepts = (bIsValidFactionId(mine) && theirs == mine && i > 24) ||
                  ((k.HasNoClass() || ResidencesHero().HasNoClass()) && i > 59);
    } else {
        accepts = i >= 25;
    }
    if (!accepts) {
        Says(p, 13275);
        return;
    }
    int skills[8] = {};
    uint32_t shown[8] = {};
    const int teachable = nListTeachableSkills(p, skills, shown);
    if (teachable == 0) {
        Says(p, 13281);
        return;
    }
    // Illness only adds a remark; the lesson menu still follows.
    if (ResidencesHero().bIsIll()) Says(p, m_house == kOfficer || m_house == kTownsfolk ? 13301 : 13278);
    int count = 0;
    const char* labels[8];
    for (; HouseSkills(m_house)[count] >= 0; ++count) labels[count] = GetSkillLabel(skills[count]);
    MenuDesc menu;
    InitMenuDesc(&menu, labels, static_cast<uint32_t>(count), 89, nullptr, shown, shown, nullptr, nullptr, nullptr,
                 nullptr, 13);
    while (bIsActive()) {
        const int choice = InteractionTalk().AskMenu(&menu, p, 13284, Me_());
        if (choice < 0 || choice >= count) return;
        const int s = skills[choice];
        const int w = GetSkillLessonWait(ResidencesHero().GetRawSkillLevel(s));
        const int c = GetWorld().CWorldHeader::Record().councilCountdown;
        // A countdown of 255 sets no limit. Otherwise the lesson must leave more than five to
        // spare: with a wait of 10, a countdown of 16 passes because 11 exceeds 10, while 15 is
        // refused.
        if (c == 255 || (c > 5 && c - 5 > w)) {
            LearnSkill(s, p);
            return;
        }
        g_MessageText.SetNumberArg(static_cast<uint32_t>(w), 0);
        g_MessageText.SetStringArg(GetSkillLabel(s), 0);
        Says(p, 13290);
        // After a refusal another skill may have a shorter wait, so the menu returns unless this
        // was the only one on offer.
        if (teachable == 1) return;
    }
}

namespace {

// The house invitations: the music gathering (skill 14, messages from 5067)
// and the sumo (skill 13 for the protagonist, 5 for the guest, from 5073).
void InviteToHouseEvent(int p, bool music) {
    const int first = music ? 5067 : 5073;
    // The five messages are consecutive from the first, 5067 to 5071 or 5073 to 5077. The
    // protagonist's skill enters through the divisor and the guest's is multiplied by 50, so a
    // guest of level 3 contributes 150.
    HouseInvitation v{first,
                      first + 1,
                      first + 2,
                      first + 3,
                      first + 4,
                      InvitationDivisor(ResidencesHero().GetSkillLevel(music ? 14 : 13)),
                      25,
                      -1,
                      ResidencesPerson(p).GetSkillLevel(music ? 14 : 5) * 50,
                      {music ? 14 : 13, -1},
                      1,
                      5};
    RunHouseInvitation(p, v);
}

}  // namespace

void COfficerResidenceScene::InviteToMusicGathering(int keeper) { InviteToHouseEvent(keeper, true); }
void COfficerResidenceScene::InviteToSumo(int keeper) { InviteToHouseEvent(keeper, false); }
