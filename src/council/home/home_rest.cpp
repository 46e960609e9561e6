// Rest at home: the rest submenu, the days of sleep under the house picture,
// what follows them and the council summons.
#include "council/home/home_scene.h"

#include "app/frame.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "persons/interaction_talk.h"
#include "persons/interaction_tools.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/popup_menu.h"
#include "world/calendar.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/traveller_table.h"
#include "world/world_data.h"

#include <algorithm>
#include <cstdio>

namespace {

COfficer& HomeRestHero() { return GetProtagonist(); }
// The health as it counts, which illness holds at 80 at most.
int Health() { return HomeRestHero().nGetHealth(); }
int Countdown() { return GetWorld().CWorldHeader::Record().councilCountdown; }
bool InMountainBand() { return GetProtagonistFactionKind() == FACTION_KIND_MOUNTAIN_BAND; }
// Rounds the missing health up to whole days at 6 points a day, the gain RunRest grants. Health 82
// gives 23 / 6 = 3 days, and 82 + 18 reaches 100.
int DaysToHeal(int health) { return std::max(105 - health, 0) / 6; }

}  // namespace

void CHomeScene::RunRestMenu() {
    static const char* labels[5] = {};
    if (!labels[0]) {
        static const char* const kLabels[5] = {"直到評定", "直到下個月", "指定日數", "恢復體力", "就睡一晚"};
        for (int i = 0; i < 5; ++i) labels[i] = Big5C(kLabels[i]);
    }
    const int c = Countdown();
    // The first entry needs a countdown of 1 to 254, a class in the lower five and a faction other
    // than a mountain band; the other four are open at all times.
    uint32_t shown[5] = {HomeRestHero().IsClassInLowerFive() && c >= 1 && c <= 254 && !InMountainBand() ? 1u : 0u, 1, 1,
                         1, 1};
    MenuDesc menu;
    InitMenuDesc(&menu, labels, 5, 91, nullptr, shown, shown, nullptr, nullptr, nullptr, nullptr, 13);
    switch (InteractionTalk().AskMenu(&menu, GetHouseholdPerson(), 14020, Me())) {
    case 0: RestUntilCouncil(); break;
    case 1: RestUntilNextMonth(); break;
    case 2: RestGivenDays(); break;
    case 3: RestUntilHealed(); break;
    case 4: RestOneNight(); break;
    default: break;
    }
}

void CHomeScene::RestUntilCouncil() {
    Says(GetHouseholdPerson(), 14021);
    // Stops with five days left on the countdown: 20 gives 15 days. At 6 or less the max still
    // grants one night.
    RunRest(std::max(Countdown() - 5, 1), 0);
}

void CHomeScene::RestUntilNextMonth() {
    Says(GetHouseholdPerson(), 14023);
    RunRest(30 - GetDay(), 0);
}

void CHomeScene::RestOneNight() {
    Says(GetHouseholdPerson(), 14022);
    RunRest(1, 0);
}

void CHomeScene::RestGivenDays() {
    Says(GetHouseholdPerson(), 14024);
    InteractionTalk().Close();
    const int c = Countdown();
    // Keeps five days of the countdown unslept: a countdown of 6 allows 1 day, 20 allows 15.
    // Outside 6 to 254, or in a mountain band, the limit is 360.
    const int limit = c >= 6 && c <= 254 && !InMountainBand() ? c - 5 : 360;
    char prompt[64];
    std::snprintf(prompt, sizeof prompt, Big5C("要休息幾天？\n(0～%d)"), limit);
    const int days = InteractionTalk().AskAmount(1, limit, Big5C("日"), prompt);
    if (days <= 0) return;
    g_MessageText.SetNumberArg(static_cast<uint32_t>(days), 0);
    if (InteractionTalk().AskYesNo(GetHouseholdPerson(), 14025, Me())) {
        if (GetHouseholdMode() != HOUSEHOLD_ALONE) Says(GetHouseholdPerson(), 14026);
        RunRest(days, 0);
    } else if (GetHouseholdMode() == HOUSEHOLD_SPOUSE) {
        Speak(14027);
    }
}

void CHomeScene::RestUntilHealed() {
    if (Health() >= 100) {
        Speak(14028);
        return;
    }
    const int days = DaysToHeal(Health());
    g_MessageText.SetNumberArg(static_cast<uint32_t>(days), 0);
    Speak(14029);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(days), 0);
    if (InteractionTalk().AskYesNo(GetHouseholdSpeaker(), 14030, Me())) {
        if (GetHouseholdMode() != HOUSEHOLD_ALONE) Says(GetHouseholdPerson(), 14026);
        RunRest(days, 1);
    } else if (GetHouseholdMode() == HOUSEHOLD_SPOUSE) {
        Speak(14027);
    }
}

void CHomeScene::RunRest(int days, int untilHealed) {
    if (HomeRestHero().bIsIll()) {
        TakeMedicine();
        // The count came from the health before the medicine, so it is worked out afresh.
        if (untilHealed) days = DaysToHeal(Health());
    }
    InteractionTalk().Close();
    g_MessageWindow.stopTimerFlags |= 1;
    const bool screen = GetUiManager() && GetScreenBuffer();
    // Made even without a screen, when it is neither opened nor animated; the cleanup below frees
    // it either way.
    m_restPopup = new CPicturePopup;
    if (screen) {
        CUpdateScope update;
        m_restPopup->Open();
    }
    g_GameSound.PlaySE(1, 0, 7, 1);
    GetProtagonistTable().SetRestingMark(1);
    g_App.bPumpMessage();
    // The first night only runs out the current day, so at quarter 1 it takes 3 steps. It counts
    // as one day, which is why a one-night rest skips the loop.
    AdvanceTimeSteps(4 - GetQuarter());
    AddProtagonistHealth(6);
    --days;
    if (screen) m_restPopup->Animate();
    for (int i = 0; i < days; ++i) {
        if (!bIsActive()) break;
        g_App.bPumpMessage();
        // Tested before each further day, so a long rest breaks off once the council calls.
        if (IsHomeCouncilDue()) break;
        if (bAnyInput()) {
            // Waits for the input to be let go, so the same press does not answer the question.
            WaitInputCleared();
            if (InteractionTalk().AskYesNoText(14036)) {
                days = 0;
                break;
            }
            InteractionTalk().Close();
        }
        if (screen) m_restPopup->Animate();
        PassDays(1);
        // A passing day can change where he lives or where the game stands; the home is then left
        // for the place view.
        if (HomeRestHero().GetHomePlaceId() != g_Shell.GetCurrentPlace() ||
            g_Shell.nGetDestinationCode() != DEST_OWN_HOME) {
            SetLeaveFlag();
            g_Navigator.GoTo(DEST_PLACE_VIEW);
            break;
        }
        if (Health() < 100) ChangeProtagonistHealth(6);
        // Reached on the fourth day, counting the first night and loop rounds 0 to 2, so shorter
        // rests leave the journeys alone.
        if (i == 2) GetTravellerTable().EndAllJourneys();
    }
    // Whatever ended the loop, the popup, the sound, the timer flag and the
    // resting mark go with it.
    if (screen) {
        CUpdateScope update;
        m_restPopup->ReleasePicture();
    }
    delete m_restPopup;
    m_restPopup = nullptr;
    g_GameSound.StopSE(7, 0);
    g_MessageWindow.stopTimerFlags &= static_cast<uint8_t>(~1u);
    g_MessageWindow.Begin(kTalkZ);
    GetProtagonistTable().SetRestingMark(0);
    if (bIsActive() && !HomeRestHero().bIsInArmy() && !GetProtagonistTable().IsStoryFlagSet(1)) AfterRest(days);
}

// The health line is spoken for a daysLeft of 0, which RunRest passes after one night or when the
// player breaks off. Otherwise it passes the requested days less one, so a finished rest of 5
// passes 4.
void CHomeScene::AfterRest(int daysLeft) {
    if (daysLeft == 0) {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(Health()), 0);
        Speak(14037);
    }
    if (IsHomeCouncilDue()) LeaveForCouncil();
    else ReceiveJobReports();
}

void CHomeScene::LeaveForCouncil() {
    Speak(InMountainBand() ? 14042 : 14041);
    LeaveToPlaceView();
}
