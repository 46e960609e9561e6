/*
 * Runs a visit to a house with a single keeper and supplies the dealings such houses have in
 * common. A visit opens the talk window, lets the derived house act on arrival, then goes to its
 * menu and at last to the modal loop, asking between the steps whether the scene is still active.
 * The free functions hold no state: they work on the protagonist's record and the person table.
 * Message arguments sit in the shared g_MessageText, so they are set before the line that uses
 * them.
 */
#include "facilities/keeper_scene.h"

#include "engine/base.h"
#include "events/talk_services.h"
#include "info/item_window.h"
#include "persons/interaction_talk.h"
#include "shell/scene_navigator.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <algorithm>

namespace {

constexpr uint32_t kKeeperSceneTalkZ = 1792;
constexpr int kProgressCap = 60000;

}  // namespace

CKeeperScene::CKeeperScene(CPlace& place) : m_place(place.GetPlaceId()) {}

void CKeeperScene::Leave(int modalClose) {
    if (modalClose) g_ModalClose = 1;
    SetLeaveFlag();
    g_Navigator.GoTo(DEST_PLACE_VIEW);
}

void CKeeperScene::TalkToKeeper(CPerson& person) {
    if (person.GetId() != m_keeper) return;
    g_MessageWindow.Begin(kKeeperSceneTalkZ);
    RunMenu();
    InteractionTalk().Close();
}

void CKeeperScene::RunKeeperVisit(uint32_t runMode, bool meetWhenLeaving) {
    if (!bIsValidPlaceId(m_place)) return;
    BeginScene(this, runMode, 2);
    if (bIsActive()) {
        g_MessageWindow.Begin(kKeeperSceneTalkZ);
        Arrive();
        if (GetLeaveFlag()) g_Navigator.GoTo(DEST_PLACE_VIEW);
        if (bIsActive() || meetWhenLeaving) {
            if (bIsAnyPersonId(m_keeper)) GetAnyPersonById(m_keeper).MeetProtagonist();
            RefreshPersons();
        }
        if (bIsActive()) RunMenu();
        InteractionTalk().Close();
    }
    // The menu may have ended the visit, so the state is asked once more; a scene no longer active
    // must not enter the modal loop.
    if (bIsActive()) {
        SetControlsShown(1);
        RunModal();
    }
    EndScene(this);
}

// The division drops the units before the tens are restored: intimacy 37 gives 63, then 6, then a
// fee of 60. From 91 upward the fee is already 0.
int nAppraisalFee(int intimacy) { return (100 - std::clamp(intimacy, 0, 100)) / 10 * 10; }

void HandOverAppraisal(int appraiser, int item, int message, int fee, int closer) {
    g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
    Says(appraiser, message);
    InteractionTalk().Close();
    GetItemById(item).PutInPlayForProtagonist();
    ShowItemWindow(item, 0, 1280);
    PayGold(fee);
    if (closer) GetAnyPersonById(appraiser).AddIntimacy(10);
}

void CompleteFetchCommission(int item) {
    CProtagonist& state = GetProtagonistTable();
    if (state.GetWorkKind() != 1 || state.GetWorkTarget() != item) return;
    ProtagonistRecord& w = state.State();
    // The cast is to 16 bits, so the goal is capped at 60000 first and cannot wrap round.
    w.workResult = static_cast<uint16_t>(std::min<int>(w.workGoal, kProgressCap));
}

void GreetStranger(int keeper, int first, int answer, int noTitle) {
    Says(keeper, first);
    ISay(answer, keeper);
    const int title = GetProtagonistDisplayTitle();
    if (!IsFaceId(title)) {
        Says(keeper, noTitle);
        return;
    }
    g_MessageText.SetFaceArg(static_cast<uint32_t>(title), 0);
    Says(keeper, IsNotorietyTitle(title) ? 13056 : 13030);
}

int TryRivalRemark(int skill, int message, int martial, int underWayOnly) {
    const int r = GetProtagonistRival();
    CProtagonist& state = GetProtagonistTable();
    if (r < 0 || r >= FIRST_TOWNSPERSON || state.GetCounter(17) != 0) return 0;
    COfficer& me = GetProtagonist();
    CPerson& rival = GetAnyPersonById(r);
    const bool training = me.HasJob(0) || me.HasJob(32) || me.HasJob(63) || me.HasJob(94);
    auto busy = [underWayOnly](const CPerson& p) { return underWayOnly ? p.bIsInService() : p.bHasJobStatus(); };
    if (!training && (busy(me) || busy(rival))) return 0;
    if (martial && (me.GetSwordMaster() == r || rival.GetSwordMaster() == Me())) return 0;
    // A failed roll leaves counter 17 alone, so the remark can be tried again at the next call;
    // only a spoken remark starts the wait.
    if (Chance(90)) return 0;
    if (me.GetSkillLevel(skill) > rival.GetSkillLevel(skill)) return 0;
    InteractionTalk().Say(r, message, Me());
    state.SetCounter(17, 10);
    return 1;
}

int InvitationDivisor(int level) { return std::max(7 - level, 1); }

int bCanInviteToHouse(int keeper, int flagsAtMost, int membersBelow) {
    const CProtagonist& state = GetProtagonistTable();
    if (!state.HasOwnFaction()) return 0;
    // Bits 1 and 2 are read as one number from 0 to 3: flags 6 give 3, flags 2 give 1.
    if (((state.GetHouseFlags() >> 1) & 3) > flagsAtMost) return 0;
    return !state.IsHouseMember(keeper) && state.nCountHouseMembers() < membersBelow ? 1 : 0;
}

int RunHouseInvitation(int keeper, const HouseInvitation& v) {
    CProtagonist& state = GetProtagonistTable();
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(state.GetProjectFaction(0)), 0);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(state.GetProjectPlace(0)), 0);
    ISay(v.ask, keeper);
    // The card is shown once the request has been made.
    const int bonus = v.bonusCard >= 0 && ShowOwnedCatalogueCard(v.bonusCard) ? 10 : 0;
    CPerson& k = GetAnyPersonById(keeper);
    // Signed: a keeper below the threshold gives a chance below 1.
    const int chance = (k.GetIntimacy() - v.threshold) / std::max(v.divisor, 1) + bonus;
    // A chance below 1 is caught before the cast, which would turn a negative value into a huge
    // one. With 7 house days or fewer left the keeper refuses whatever the roll.
    if (chance < 1 || !Chance(static_cast<uint32_t>(chance)) || state.GetHouseDaysLeft() <= 7) {
        InteractionTalk().Sound(122);
        Says(keeper, v.refuse);
        return 0;
    }
    InteractionTalk().Sound(121);
    Says(keeper, v.accept);
    ISay(v.thank, keeper);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(Me()), 1);
    InteractionTalk().Narrate(5066);
    state.nAddAgentValue(0, v.agentValue);
    state.AddHouseMember(keeper);
    state.SetHouseFlags12(1);
    GetProtagonist().nAddJobResult(1);
    if (v.markAbsent) k.SetAbsent(1);
    for (int s : v.skills)
        if (s >= 0) AddProtagonistSkillExperience(s, 1, 1);
    // The count is taken after AddHouseMember, so it includes the keeper just won.
    if (v.full >= 0 && state.nCountHouseMembers() >= v.fullAt) ISay(v.full, keeper);
    return 1;
}
