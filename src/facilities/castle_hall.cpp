/*
 * Runs a visit to the holder of a castle in its hall. Enter takes the holder as keeper and sets
 * m_mode from the protagonist's tie to him; Run goes through the arrival steps, where orders are
 * reported, and then opens the vassal menu for mode 0 or the visitor menu otherwise. Each menu
 * round refills its row flags from the current state, asks, and passes the chosen action's result
 * to a helper that decides whether the visit ends. Leaving works through the scene's leave flag,
 * which the loops test, and the navigator's destination. A menu closed without leaving falls
 * through to the modal loop, and TalkTo opens it again.
 */
#include "facilities/castle_hall.h"

#include "council/year_results.h"
#include "engine/big5.h"
#include "info/person_window.h"
#include "persons/assault.h"
#include "persons/audiences.h"
#include "persons/council_reports.h"
#include "persons/entering_service.h"
#include "persons/gates.h"
#include "persons/gifts.h"
#include "persons/interaction_talk.h"
#include "persons/lord_diplomacy.h"
#include "persons/martial_arts.h"
#include "persons/merchant_dealings.h"
#include "persons/music.h"
#include "persons/rebellion.h"
#include "persons/recruitment.h"
#include "persons/shared_steps.h"
#include "persons/sparring.h"
#include "persons/strategy_investigation.h"
#include "persons/strategy_opinions.h"
#include "persons/visit_greeting.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "sim/band_commissions.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/popup_menu.h"
#include "world/calendar.h"
#include "world/commissions.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/ids.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/route_search.h"
#include "world/world_data.h"

namespace {

constexpr uint32_t kFacility = 0;
constexpr uint32_t kMenuFlags = 91;
constexpr uint32_t kCouncilHall = 31;

CPerson& Person(int id) { return GetAnyPersonById(id); }
CPerson& CastleHallHero() { return GetProtagonist(); }
CProtagonist& State() { return GetProtagonistTable(); }
CInteractionTalk& Talk() { return InteractionTalk(); }
// A reference into the world header's record, so assigning to it changes the record itself.
uint16_t& Visited() { return GetWorld().CWorldHeader::Record().chosenPerson; }
int Instructed() { return State().GetInstructedFaction(); }
int HasOwnOrganisation() { return State().HasOwnFaction(); }
int Calling() { return GetProtagonistCalling(); }

// The position of a label is its row number. FillVassalMenuFlags and the switch in RunVassalMenu
// use the same numbers, so a row added or moved here must be changed in all three.
const char* const* VassalLabels() {
    static const char* const labels[CCastleHallScene::kVassalEntries] = {
        Big5C("人物情報"),   Big5C("請求寄騎"),   Big5C("獻上"),     Big5C("送禮"), Big5C("品樂"),
        Big5C("招待至茶室"), Big5C("交手"),       Big5C("兵法指南"), Big5C("出走"), Big5C("請教戰略"),
        Big5C("指導戰略"),   Big5C("慫恿謀反"),   Big5C("推舉屬下"), Big5C("拜師"), Big5C("給與印可狀"),
        Big5C("召為武術家"), Big5C("解雇武術家"), Big5C("學習武功")};
    return labels;
}

// Row numbers are shared with FillVisitorMenuFlags and the switch in RunVisitorMenu. They differ
// from the vassal rows: sparring is row 6 there and row 16 here.
const char* const* VisitorLabels() {
    static const char* const labels[CCastleHallScene::kVisitorEntries] = {
        Big5C("人物情報"),   Big5C("賣出強弩"),   Big5C("買斷稻米"),   Big5C("送上"),           Big5C("借給人錢"),
        Big5C("收欠款"),     Big5C("借用名義"),   Big5C("販賣寶物"),   Big5C("外交"),           Big5C("延攬"),
        Big5C("仕官"),       Big5C("襲擊"),       Big5C("獻上"),       Big5C("送禮"),           Big5C("品樂"),
        Big5C("招待至茶室"), Big5C("交手"),       Big5C("兵法指南"),   Big5C("成為兵法指南役"), Big5C("辭去兵法指南役"),
        Big5C("指導戰略"),   Big5C("建議戰略"),   Big5C("慫恿謀反"),   Big5C("倒戈"),           Big5C("拜師"),
        Big5C("給與印可狀"), Big5C("召為武術家"), Big5C("解雇武術家"), Big5C("學習武功")};
    return labels;
}

// Membership of the top set does not rule out the upper set, so it has to be excluded explicitly.
bool UpperNotTop(const CPerson& p) { return p.IsClassInUpperSet() && !p.IsClassInTopSet(); }

// The keeper's gift flags: neither a gift accepted today nor a tea party.
bool TakesGifts(const CPerson& k) { return !k.bReceivedGiftToday() && !k.bHasTeaParty(); }

bool OnOrder(int type) { return CastleHallHero().HasJob(type) != 0; }

int HasSubordinates() {
    uint32_t ids[STATUS_PERSON_COUNT];
    return QuerySubordinates(Me(), ids, 0, nullptr, PLACE_NONE, 7) > 0;
}

// The keeper holds one of the places of other houses that the road from the
// protagonist's own home reaches.
bool HoldsReachablePlace(int keeper) {
    uint32_t places[PLACE_COUNT];
    const int n = nListForeignPlacesOfPerson(Me(), places);
    for (int i = 0; i < n; ++i)
        if (bIsValidPlaceId(static_cast<int>(places[i])) &&
            GetPlaceById(static_cast<int>(places[i])).GetHolderId() == keeper)
            return true;
    return false;
}

// The kind is tested first because the faction id is then used directly as a force index. One of
// the three merchant slots naming the protagonist's faction is enough.
bool TradesWithMyHouse(int faction) {
    if (GetFactionKind(faction) != FACTION_KIND_FORCE) return false;
    CForce& force = GetForceByIndex(faction);
    for (int s = 0; s < 3; ++s)
        if (force.GetMerchantSlotFaction(s) == CastleHallHero().GetFactionId()) return true;
    return false;
}

}  // namespace

// Takes both a temperament and a duty of 0; an id that is no person gives 0. ReportOrderInHall
// asks this when an order is given up, to choose between the end of the game and a loss of merit.
int bLordPunishesWithDeath(int lord) {
    if (!bIsPersonId(lord)) return 0;
    const CPerson& k = Person(lord);
    return k.GetTemperament() == 0 && k.GetDuty() == 0 ? 1 : 0;
}

CCastleHallScene::CCastleHallScene(CPlace& place) : m_place(place.GetPlaceId()) {}

void CCastleHallScene::Enter() {
    CPlace& castle = GetPlaceById(m_place);
    m_keeper = castle.GetHolderId();
    // 2 stands for a keeper outside the protagonist's faction, 1 for one of the same faction, and
    // 0 for his direct superior. Unaffiliated protagonists are kept out of the comparison and stay
    // at 2. Run and TalkTo open the vassal menu for 0 alone.
    m_mode = 2;
    if (!IsProtagonistUnaffiliated() && castle.GetOwnerFactionId() == GetProtagonistFactionId())
        m_mode = CastleHallHero().GetSuperiorId() == m_keeper ? 0 : 1;
    GetWorld().AddPresentPerson(m_keeper);
    Visited() = static_cast<uint16_t>(m_keeper);
    Open(kFacility, 1);
    CContainer::Show();  // NOLINT(bugprone-parent-virtual-call) CScene::Show is this Enter; the container's own Show is
                         // meant
}

// Sets the leave flag and the destination together. closeModal is for exits that can happen inside
// the modal loop, as when TalkTo opened the menu; the calls from Run itself come before that loop
// starts and pass 0.
void CCastleHallScene::LeaveTo(uint32_t destination, int closeModal) {
    if (closeModal) g_ModalClose = 1;
    SetLeaveFlag();
    g_Navigator.GoTo(destination);
}

void CCastleHallScene::Run(int, uint32_t runMode) {
    // Returns before BeginScene, so no EndScene is owed. Ids from FIRST_TOWN on are refused.
    if (!bIsValidPlaceId(m_place) || m_place >= FIRST_TOWN) return;
    BeginScene(this, runMode, 2);
    CPerson& me = CastleHallHero();
    // Job 60 is carried out at the home castle of the target faction. There the investigation
    // takes the place of the audience, and the leave flag makes the rest of Run pass over the
    // menus.
    if (me.HasJob(60)) {
        const int target = me.GetJobTarget();
        if (bIsValidFactionId(target) && GetFactionById(target).GetHomePlaceId() == m_place) {
            InvestigateStrategy(m_place);
            LeaveTo(DEST_PLACE_VIEW, 0);
        }
    }
    if (me.HasJob(108)) RemarkOnLoanAtArrival(m_place);
    if (me.HasJob(109)) RemarkOnDebtAtArrival(m_place);
    if (bIsActive()) {
        g_MessageWindow.Begin(1792);
        // After a load the arrival steps are skipped and the menu opens directly, so greeting and
        // report are not gone through a second time.
        int goOn = runMode == RUN_AFTER_LOAD ? 1 : bCheckArrival();
        if (!goOn) {
            SetLeaveFlag();
            // bCheckArrival may already have chosen the council hall. That destination must
            // survive, and anything else becomes the place view.
            if (g_Navigator.destination != kCouncilHall) g_Navigator.GoTo(DEST_PLACE_VIEW);
        } else {
            // Meeting the protagonist is recorded below even when a commission ends the visit
            // here.
            if (bIsActive() && TryCommissionWithPerson(m_keeper)) LeaveTo(DEST_PLACE_VIEW, 0);
            Person(m_keeper).MeetProtagonist();
            if (bIsActive()) {
                RefreshPersons();
                if (m_mode == 0) {
                    // An absent or otherwise unavailable superior ends the visit before the
                    // ceremony or the menu.
                    if (!bIsPersonAvailable(m_keeper, 0)) {
                        LeaveTo(DEST_PLACE_VIEW, 0);
                    } else if (State().IsStoryFlagSet(3)) {
                        // While story flag 3 is set, the ceremony replaces the vassal menu and the
                        // visit ends after it.
                        CYearResultsCeremony ceremony;
                        ceremony.Reset();
                        ceremony.Run(this);
                        LeaveTo(DEST_PLACE_VIEW, 0);
                    } else {
                        RunVassalMenu();
                    }
                } else {
                    RunVisitorMenu();
                }
            }
        }
        g_MessageWindow.End();
        Talk().Close();
    }
    // Reached with the scene still active when a menu was closed without a choice that leaves. The
    // player then stays in the hall with the controls shown.
    if (bIsActive()) {
        SetControlsShown(1);
        RunModal();
    }
    EndScene(this);
}

void CCastleHallScene::TalkTo(CPerson& person) {
    // Other persons get no answer here. For the keeper the menu opens directly, without the
    // arrival steps of Run.
    if (person.nGetIndex() != m_keeper) return;
    g_MessageWindow.Begin(1792);
    if (m_mode == 0) RunVassalMenu();
    else RunVisitorMenu();
    g_MessageWindow.End();
}

// Answers 1 to go on to the menu and 0 to end the visit. The tests narrow step by step: a keeper
// of another faction greets, then one whose visitor is not a lower-five retainer living in this
// castle, and what remains is the resident retainer, whose orders and councils are dealt with
// below.
int CCastleHallScene::bCheckArrival() {
    if (!m_greeting) return 1;
    CPerson& me = CastleHallHero();
    if (Person(m_keeper).GetFactionId() != me.GetFactionId()) return GreetVisitedPerson(m_keeper, 0);
    if (me.GetHomePlaceId() != m_place || !me.IsClassInLowerFive()) {
        // Only the direct superior skips the general greeting and says his own line.
        if (m_mode != 0) return GreetVisitedPerson(m_keeper, 0);
        Talk().Say(m_keeper, 6408, Me());
        return 1;
    }
    // With this job type neither the report nor the reproof takes place and the menu opens at
    // once.
    if (me.GetJobType() == 142) return 1;
    const int council = GetWorld().CWorldHeader::Record().councilCountdown;
    // Neither order nor council is due. With 5 days left and a countdown of 10 the order is
    // reported early and the visit ends; with no order and the same countdown the menu opens. An
    // order at 0 days or a countdown of 0 goes on to the reproof.
    if ((me.GetJobDaysLeft() != 0 || !me.bHasJobStatus()) && council != 0) {
        if (!me.bHasJobStatus()) return 1;
        ReportOrderProgress();
        // 0 holds for each outcome of the report. If it leads to the council, ReportOrderProgress
        // has already set that destination and Run keeps it.
        return 0;
    }
    // A due order or a due council: the lord reproves and the report follows.
    const int r = ScoldMissedCouncil(m_keeper, m_place);
    // Other results set no destination here; Run then sends the protagonist to the place view.
    if (r == 2) LeaveTo(DEST_PLACE_VIEW, 0);
    else if (r == 3) LeaveTo(kCouncilHall, 0);
    return 0;
}

// Answers 1 only when the council is to follow the report. A vanished target closes the job
// without a penalty, status 1 leads to the question of giving up, and anything else goes to the
// report loop.
int ReportOrderInHall(CScene& scene, int keeper, int place) {
    CPerson& me = CastleHallHero();
    CPerson& k = Person(keeper);
    if (me.GetJobResult() == JOB_RESULT_TARGET_GONE) {
        Talk().Say(keeper, 6172, Me());
        // The team is brought into line while the protagonist's job is still set; his own job
        // status is cleared last, after GiveUpJob.
        SyncTeamJobResult();
        State().ClearJobCounters();
        GiveUpJob(keeper);
        me.ClearJobStatus();
        return 0;
    }
    // Status 1 cannot be reported, only given up. Answering no changes nothing and leaves the
    // order standing.
    if (me.GetJobStatus() == 1) {
        Talk().Say(keeper, 6176, Me());
        if (!Talk().AskYesNo(keeper, 6178, Me())) {
            Talk().Say(keeper, 6186, Me());
            return 0;
        }
        // Returns at once after asking for the end of the game, so merit, intimacy and the job
        // itself are left as they are.
        if (bLordPunishesWithDeath(keeper)) {
            Talk().Say(keeper, 6180, Me());
            g_GameSound.PlaySE(88, 0, 2, 0);
            g_Shell.RequestGameOver(0, keeper, 3);
            return 0;
        }
        Talk().Say(keeper, 6181, Me());
        SyncTeamJobResult();
        // A fifth of his own merit, rounded down: 1234 loses 246, and anything below 5 loses
        // nothing.
        ChangeProtagonistMerit(-(me.GetOwnMerit() / 5), 1);
        // Lowered from 40 upward only, so 40 falls to 20 while 39 stays at 39.
        if (k.GetIntimacy() >= 40) k.ReduceIntimacy(20);
        GiveUpJob(keeper);
        Talk().Say(keeper, 6184, Me());
        me.ClearJobStatus();
        return 0;
    }
    while (scene.bIsActive()) {
        // A crew member is sent to the crew's leader; a job of one has nobody
        // else to name.
        if (!me.IsJobLeader() && GetJobTypeTeamSize(GetJobTypeRecord(me.GetJobType())) > 1) {
            g_MessageText.SetPersonArg(static_cast<uint32_t>(me.GetJobSecondTarget()), 2);
            Talk().Say(keeper, 6174, Me());
        } else if (!(GetJobTypeRecord(me.GetJobType()).flags & JOB_FLAG_ASK_BEFORE_REPORT)) {
            Talk().Say(keeper, 6192, Me());
        } else if (!Talk().AskYesNo(keeper, 6188, Me())) {
            Talk().Say(keeper, 6190, Me());
            return 0;
        }
        // 0 means the report was not completed and the loop starts again from the lord's words.
        // Only job types with JOB_FLAG_ASK_BEFORE_REPORT let the player back out by answering no.
        if (ReportJob(1, keeper, place) == 0) continue;
        // The council follows only while this period's council is still to
        // be held: once held, its countdown runs to the next period.
        return IsCouncilPeriod() && HasServiceCountdownRunning() ? 1 : 0;
    }
    return 0;
}

void CCastleHallScene::ReportOrderProgress() {
    if (ReportOrderInHall(*this, m_keeper, m_place)) LeaveTo(kCouncilHall, 0);
}

// Writes each row on each call, as the array in RunVassalMenu starts uninitialised. The order is
// that of VassalLabels.
void CCastleHallScene::FillVassalMenuFlags(uint32_t shown[kVassalEntries]) {
    CPerson& me = CastleHallHero();
    CPerson& k = Person(m_keeper);
    const int kf = k.GetFactionId();
    const bool superior = me.GetSuperiorId() == m_keeper;
    const bool master = me.GetSwordMaster() == m_keeper;
    const bool instructed = kf == Instructed();
    const bool gifts = TakesGifts(k);
    // Keeps the low two bits, so a flag of 5 counts as 1. The tea room row accepts 0 and 3 and
    // refuses 1 and 2.
    const int status = k.GetFormerRelationFlag() & 3;
    shown[0] = 1;
    shown[1] = me.IsClassInUpperSet() && me.GetVassalStatus() == 1;
    // This row and the next run the same gift action under different labels. A superior or sword
    // master gets this one and others the next, so the two are not shown together.
    shown[2] = gifts && (superior || master);
    shown[3] = gifts && !superior && !master;
    shown[4] = gifts;
    // Beyond the calling, it needs a free place among two companions and a keeper who is neither a
    // companion already nor the target of a job or commission tested here.
    shown[5] = Calling() == 4 && State().nCountCompanions() < 2 && !State().IsCompanion(m_keeper) &&
               !k.bHasAttackExperience() && !IsProtagonistJobTarget(4, m_keeper) &&
               !IsProtagonistCommissionTarget(m_keeper) && (status == 0 || status == 3);
    // Rows 6 and 7 exclude each other: the second label replaces the first when the keeper's
    // faction is the instructed one. Both lead to the same bout.
    shown[6] = !instructed;
    shown[7] = instructed;
    shown[8] = superior && me.IsClassInLowerFive();
    // An instructor gives strategy advice instead of asking for it, and only to a keeper of the
    // top set. Before a lesser keeper of the instructed faction both rows are hidden.
    shown[9] = !instructed;
    shown[10] = k.IsClassInTopSet() && instructed;
    shown[11] = UpperNotTop(k) && kf == me.GetFactionId();
    shown[12] = k.GetClass() == 8 && me.GetVassalStatus() == 1 && HasSubordinates();
    shown[13] = CanBecomeDisciple(m_keeper) != 0;
    shown[14] = CanGrantLicence(m_keeper) != 0;
    shown[15] = CanHireMartialArtist(m_keeper) != 0;
    shown[16] = CanDismissMartialArtist(m_keeper) != 0;
    shown[17] = CanLearnMartialArt(m_keeper) != 0;
}

void CCastleHallScene::FillVisitorMenuFlags(uint32_t shown[kVisitorEntries]) {
    CPerson& me = CastleHallHero();
    CPerson& k = Person(m_keeper);
    const int kf = k.GetFactionId();
    const int mf = me.GetFactionId();
    const bool instructed = kf == Instructed();
    const bool gifts = TakesGifts(k);
    const bool superior = me.GetSuperiorId() == m_keeper;
    const bool master = me.GetSwordMaster() == m_keeper;
    const int status = k.GetFormerRelationFlag() & 3;
    const int type = me.GetJobType();
    // Stricter than the job type alone: diplomacy below counts as ordered only when he is in
    // service, the type is a diplomatic one and its target is this keeper's faction.
    const bool underWay = me.bIsInService() != 0;
    const bool diplomatic = underWay && IsDiplomacyJobType(type) && me.GetJobTarget() == kf;
    // In a force the upper set is enough to speak for the house; in other kinds of faction it
    // takes the top set.
    const bool meUpperForce = GetFactionKind(mf) == FACTION_KIND_FORCE ? me.IsClassInUpperSet() : me.IsClassInTopSet();
    shown[0] = 1;
    shown[1] = OnOrder(99) && me.GetJobFundsLeft() != 0;
    // The meaning of the job target depends on the type. Here it is compared with the keeper's
    // home place, while the next row and row 7 compare it with the keeper himself.
    shown[2] = OnOrder(101) && me.GetJobTarget() == k.GetHomePlaceId();
    shown[3] = OnOrder(106) && me.GetJobTarget() == m_keeper;
    shown[4] = OnOrder(108) && k.IsClassInTopSet();
    // The funds are asked of the faction only after its id has passed the test, so the order of
    // these conditions matters. With empty coffers the row stays hidden.
    shown[5] = OnOrder(109) && k.IsClassInTopSet() && bIsValidFactionId(kf) && GetFactionById(kf).GetFunds() != 0;
    shown[6] = OnOrder(114) && k.IsClassInTopSet() && me.GetJobSecondTarget() == 65535 && TradesWithMyHouse(kf);
    shown[7] = OnOrder(118) && me.GetJobTarget() == m_keeper;
    shown[8] = !HasOwnOrganisation() && (diplomatic || (k.IsClassInTopSet() && meUpperForce));
    // Two ways lead here, both across faction lines: an order 27 that names this keeper, or a
    // member of a force's upper set facing a keeper of class 6 or 7.
    shown[9] = kf != mf && ((OnOrder(27) && me.GetJobTarget() == m_keeper) ||
                            (GetFactionKind(mf) == FACTION_KIND_FORCE && me.IsClassInUpperSet() &&
                             (k.GetClass() == 6 || k.GetClass() == 7)));
    shown[10] = !HasOwnOrganisation() && !instructed && Calling() != 1 && me.HasNoClass() &&
                (k.GetVassalStatus() == 0 || k.GetVassalStatus() == 1);
    shown[11] = 0;  // never offered in the castle hall
    shown[12] = gifts && (superior || master);
    shown[13] = gifts && !superior && !master;
    shown[14] = gifts;
    // As in the vassal menu, but here the rival is ruled out as well.
    shown[15] = Calling() == 4 && State().nCountCompanions() < 2 && !State().IsCompanion(m_keeper) &&
                m_keeper != GetProtagonistRival() && !k.bHasAttackExperience() && (status == 0 || status == 3);
    shown[16] = !instructed;
    shown[17] = instructed;
    shown[18] = k.IsClassInTopSet() && Instructed() >= 120 && (me.HasNoClass() || me.IsClassInLowerFive()) &&
                AnySectHasLicenceScroll() && !HasOwnOrganisation();
    shown[19] = k.IsClassInTopSet() && instructed;
    // Resigning and advising both go with the post of instructor, so the two rows appear and
    // vanish together.
    shown[20] = shown[19];
    shown[21] = !HasOwnOrganisation() && me.IsClassInTopSet() && GetFactionKind(mf) != FACTION_KIND_FORCE &&
                k.IsClassInTopSet() && bIsValidFactionId(kf) && GetFactionById(kf).GetRelationStatus(mf) == 3;
    // Both must be of the same faction and in the upper but not the top set, so neither a head nor
    // a low retainer is drawn into a plot here.
    shown[22] = UpperNotTop(k) && UpperNotTop(me) && kf == mf && !HasOwnOrganisation();
    shown[23] =
        (me.GetClass() == 6 || me.GetClass() == 7) && kf != mf && k.GetClass() == 8 && HoldsReachablePlace(m_keeper);
    shown[24] = CanBecomeDisciple(m_keeper) != 0;
    shown[25] = CanGrantLicence(m_keeper) != 0;
    shown[26] = CanHireMartialArtist(m_keeper) != 0;
    shown[27] = CanDismissMartialArtist(m_keeper) != 0;
    shown[28] = CanLearnMartialArt(m_keeper) != 0;
}

// For actions whose nonzero result ends the visit. It also closes the modal loop, since the menu
// may have been opened from there by TalkTo.
void CCastleHallScene::OnResult(int result) {
    if (result) LeaveTo(DEST_PLACE_VIEW, 1);
}
// The same test as OnResult, but g_ModalClose is left alone.
void CCastleHallScene::OnLeaveWhenSet(int result) {
    if (result) LeaveTo(DEST_PLACE_VIEW, 0);
}
// The sense is reversed: 0 ends the visit and nonzero keeps the menu open. Exchanging it with the
// helpers above would turn the outcome of the martial arts actions round.
void CCastleHallScene::OnStayWhenSet(int result) {
    if (!result) LeaveTo(DEST_PLACE_VIEW, 0);
}

void CCastleHallScene::RunVassalMenu() {
    const char* const* labels = VassalLabels();
    uint32_t shown[kVassalEntries];
    MenuDesc menu;
    InitMenuDesc(&menu, labels, kVassalEntries, kMenuFlags, nullptr, shown, nullptr, nullptr, nullptr, nullptr, nullptr,
                 13);
    const int k = m_keeper;
    while (bIsActive()) {
        // Asked in each round, because an action of the round before may have changed where the
        // keeper is.
        if (bIsPersonAwayOrInArmy(k)) return LeaveTo(DEST_PLACE_VIEW, 0);
        FillVassalMenuFlags(shown);
        // The answer is a row number. Anything without a case, such as a cancelled menu, returns
        // without the leave flag, and the visit goes on in the hall.
        const int chosen = Talk().AskMenu(&menu, k, 6409, Me());
        switch (chosen) {
        case 0:
            Talk().Close();
            ShowPersonWindow(k, 1280);
            break;
        // Actions whose result is dropped, like this one, always come back to the menu unless they
        // end the scene themselves.
        case 1: AskForAttachedRetainer(k); break;
        case 2:
        case 3: OnResult(PresentGiftAction(k)); break;
        case 4: OnResult(PlayMusicAction(k)); break;
        case 5: OnResult(InviteToTeaRoom(k)); break;
        // In the hall the tactics lesson is the plain bout (mode 0), unlike
        // the residences, which give the lesson's own mode.
        case 6:
        case 7: OnResult(SparAction(k, 0)); break;
        case 8: OnResult(nLeaveService(k)); break;
        case 9: AskLordsStrategy(k); break;
        case 10: GiveStrategyOpinion(k, 1); break;
        case 11: OnResult(nInciteRebellion(k, 0)); break;
        case 12: RecommendSubordinate(k); break;
        case 13: BecomeDiscipleAction(k); break;
        case 14: GrantLicenceAction(k); break;
        case 15: OnStayWhenSet(HireMartialArtistAction(k)); break;
        case 16: OnStayWhenSet(DismissMartialArtistAction(k)); break;
        case 17: OnStayWhenSet(LearnMartialArtAction(k)); break;
        default: return;
        }
    }
}

void CCastleHallScene::RunVisitorMenu() {
    const char* const* labels = VisitorLabels();
    uint32_t shown[kVisitorEntries];
    MenuDesc menu;
    InitMenuDesc(&menu, labels, kVisitorEntries, kMenuFlags, nullptr, shown, nullptr, nullptr, nullptr, nullptr,
                 nullptr, 13);
    const int k = m_keeper;
    while (bIsActive()) {
        // Tested before the flags are filled and the keeper is asked, so an absent keeper ends the
        // visit without another question.
        if (bIsPersonAwayOrInArmy(k)) return LeaveTo(DEST_PLACE_VIEW, 0);
        FillVisitorMenuFlags(shown);
        const int chosen = Talk().AskMenu(&menu, k, 6550, Me());
        switch (chosen) {
        case 0:
            Talk().Close();
            ShowPersonWindow(k, 1280);
            break;
        case 1: SellCrossbowsToLord(k); break;
        case 2: BuyUpRiceFromLord(k); break;
        case 3: PresentFundsToLord(k); break;
        case 4: OnResult(LendMoneyToLord(k)); break;
        case 5: OnResult(CollectDebtFromLord(k)); break;
        case 6: BorrowLordsName(k); break;
        case 7: SellTreasureToPerson(k); break;
        case 8: RunDiplomacy(); break;
        case 9: RecruitKeeper(); break;
        case 10: OnResult(EnterService(k, 0)); break;
        case 11:
            Talk().Close();
            OnResult(AssaultAction(k));
            break;
        case 12:
        // Gifts and the tea room go through OnLeaveWhenSet here, while the vassal menu passes the
        // same actions to OnResult.
        case 13: OnLeaveWhenSet(PresentGiftAction(k)); break;
        case 14: OnResult(PlayMusicAction(k)); break;
        case 15: OnLeaveWhenSet(InviteToTeaRoom(k)); break;
        case 16:
        case 17: OnResult(SparAction(k, 0)); break;
        case 18: BecomeTacticsInstructor(k); break;
        case 19: ResignTacticsInstructor(k); break;
        // The second argument separates the two strategy rows: 1 for the instructor's advice, as
        // in the vassal menu, and 0 for the proposal of a faction head.
        case 20: GiveStrategyOpinion(k, 1); break;
        case 21: GiveStrategyOpinion(k, 0); break;
        case 22: OnResult(nInciteRebellion(k, 1)); break;
        // Uses the same action as row 10, with 3 instead of 0 to mark the change of sides.
        case 23: OnResult(EnterService(k, 3)); break;
        case 24: BecomeDiscipleAction(k); break;
        case 25: GrantLicenceAction(k); break;
        case 26: OnStayWhenSet(HireMartialArtistAction(k)); break;
        case 27: OnStayWhenSet(DismissMartialArtistAction(k)); break;
        case 28: OnStayWhenSet(LearnMartialArtAction(k)); break;
        default: return;
        }
    }
}

void CCastleHallScene::RunDiplomacy() {
    CPerson& me = CastleHallHero();
    const int f = Person(m_keeper).GetFactionId();
    int result = 0;
    // An order aimed at this faction is carried out directly, without the menu. Any other case,
    // including an order against a different faction, offers the choice.
    if (me.bIsInService() && IsDiplomacyJobType(me.GetJobType()) && me.GetJobTarget() == f)
        result = DispatchDiplomacyJob(me.GetJobType(), f);
    else result = RunDiplomacyMenu(f);
    // 0 covers a cancelled menu and a refused row, and the visitor menu goes on. Otherwise the
    // scene ends without LeaveTo, so no destination is set here.
    if (result) {
        SetLeaveFlag();
        g_ModalClose = 1;
    }
}

namespace {

// The first eight labels run parallel to kDiplomacyOrders, and the last two have actions of their
// own in RunDiplomacyMenu.
const char* const* DiplomacyLabels() {
    static const char* const labels[CCastleHallScene::kDiplomacyEntries] = {
        Big5C("摒棄同盟"), Big5C("辭退御用商"), Big5C("同盟"),     Big5C("宣戰"), Big5C("和睦"),
        Big5C("支配"),     Big5C("親善"),       Big5C("納入矢錢"), Big5C("勸降"), Big5C("請求從屬")};
    return labels;
}

// The order each of the first eight rows carries out.
constexpr int kDiplomacyOrders[8] = {20, 107, 19, 23, 24, 21, 25, 25};

}  // namespace

void CCastleHallScene::FillDiplomacyMenuFlags(int faction, uint32_t shown[kDiplomacyEntries],
                                              uint32_t enabled[kDiplomacyEntries]) {
    // Hidden but enabled is the starting state, so an invalid faction on either side returns with
    // no row on offer.
    for (int i = 0; i < kDiplomacyEntries; ++i) shown[i] = 0, enabled[i] = 1;
    const int pf = CastleHallHero().GetFactionId();
    if (!bIsValidFactionId(pf) || !bIsValidFactionId(faction)) return;
    CFaction& mine = GetFactionById(pf);
    const int s = mine.GetRelationStatus(faction);
    const int level = mine.GetFriendshipLevel(faction);
    // The other faction serves no master force. Rows 2, 4 and 5 need this, and so does a
    // declaration of war by a force.
    const bool free = !bIsValidFactionId(GetFactionById(faction).GetMasterForce());
    const int kind = GetFactionKind(pf);
    const bool force = kind == FACTION_KIND_FORCE;
    const bool house = kind == FACTION_KIND_MERCHANT_HOUSE;
    const bool band = kind == FACTION_KIND_MOUNTAIN_BAND || kind == FACTION_KIND_WATER_BAND;
    uint32_t masters[FACTION_COUNT];
    // Whether the protagonist's faction has a master. It greys out rows 2, 5 and 8 at the end,
    // leaving them visible if they were shown, and hides row 9 altogether.
    const bool serves = QueryFactions(pf, masters, 1u << 30, nullptr) > 0;
    shown[0] = s != RELATION_NONE && !house;
    shown[1] = s != RELATION_NONE && house;
    shown[2] = s == RELATION_NONE && level != 0 && force && free;
    // For a force facing a free faction with no relation, friendship 0 brings up rows 4 and 5,
    // while friendship 3 brings up rows 2, 3, 5 and 6. Peace thus stands against alliance and war,
    // and which side shows depends on level being 0.
    shown[3] = s == RELATION_NONE && level != 0 && ((force && free) || (!force && !house));
    shown[4] = s == RELATION_NONE && level == 0 && force && free;
    shown[5] = (s == RELATION_NONE || s == RELATION_ALLIED) && force && free;
    // Goodwill from a force stops at friendship 6, the very level that row 8 demands of a subject
    // faction. Bands see this row at any level.
    shown[6] = (force && level > 0 && level < 6) || band;
    shown[7] = house;
    shown[8] = force && s == RELATION_MASTER_OF && level == 6;
    shown[9] = (force || band) && !serves && CastleHallHero().IsClassInTopSet();
    if (serves) enabled[2] = enabled[5] = enabled[8] = 0;
}

int CCastleHallScene::RunDiplomacyMenu(int faction) {
    if (!bIsValidFactionId(faction)) return 0;
    uint32_t shown[kDiplomacyEntries], enabled[kDiplomacyEntries];
    FillDiplomacyMenuFlags(faction, shown, enabled);
    MenuDesc menu;
    InitMenuDesc(&menu, DiplomacyLabels(), kDiplomacyEntries, 89, nullptr, shown, enabled, nullptr, nullptr, nullptr,
                 nullptr, 13);
    // The question comes from the head of the faction, who need not be the keeper of this hall.
    const int chosen = Talk().AskMenu(&menu, GetFactionById(faction).GetHeadId(), 6551, Me());
    // Covers a cancelled menu, whose answer is no row, and makes sure that a hidden or greyed row
    // starts nothing. The range must be tested before the arrays are indexed.
    if (chosen < 0 || chosen >= kDiplomacyEntries || !shown[chosen] || !enabled[chosen]) return 0;
    // Row 1 gives order 107, for instance, and rows 6 and 7 both give order 25.
    if (chosen < 8) return DispatchDiplomacyJob(kDiplomacyOrders[chosen], faction);
    return chosen == 8 ? PersuadeToSurrender(faction) : OfferSubmission(faction);
}

void CCastleHallScene::RecruitKeeper() {
    CPerson& me = CastleHallHero();
    const int type = me.GetJobType();
    // Settled before the recruiting, since it decides both how the action is carried out and
    // whether a success counts for the ranking.
    const int onOrder = me.bIsInService() && IsRecruitJobType(type) && me.GetJobTarget() == m_keeper ? 1 : 0;
    int recruiter = Me();
    // Class 8 recruits in his own name. Others do so for the head of their lord's force, and fall
    // back on themselves when there is no valid force.
    if (me.GetClass() != 8) {
        const int force = GetProtagonistLordForce();
        recruiter = bIsValidFactionId(force) ? GetFactionById(force).GetHeadId() : Me();
    }
    // Declining the stipend returns to the menu before anything has been tried.
    if (!ConfirmRecruitStipend(m_keeper)) return;
    const int r = RecruitPersonAction(m_keeper, recruiter, onOrder);
    // Result 2 keeps the visit going. Each other result, success or not, ends it at the bottom.
    if (r == 2) return;
    // Won over on his own account: his castles count as taken.
    if (r == 1 && !onOrder) AddConquestToRanking(m_place);
    LeaveTo(DEST_PLACE_VIEW, 1);
}
