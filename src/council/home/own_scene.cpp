/*
 * Runs a visit to one of the protagonist's own establishments and the naming of what he makes
 * there. Enter sets up the persons, Run opens the menu once, and if the scene is still active a
 * modal loop follows in which TalkTo opens the menu again. Derived scenes supply RunOwnMenu and
 * call nWorkDays for work that takes days. The naming functions stand apart from the class and
 * work on a custom item slot the caller has already filled.
 */
#include "council/home/own_scene.h"

#include "engine/app.h"
#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "persons/interaction_talk.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/name_entry.h"
#include "ui/picture_window.h"
#include "ui/popup_menu.h"
#include "world/calendar.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/world_data.h"

#include <cstring>

namespace {

MadeItemNameEntry g_nameEntry = nullptr;

// Both are needed for a picture window; without them the work runs on with no picture.
bool HasScreen() { return GetUiManager() && GetScreenBuffer(); }

}  // namespace

// A missing place is kept as -1, which makes Run return before it begins the scene.
COwnScene::COwnScene(CPlace* place, uint32_t facility)
    : m_place(place ? place->GetPlaceId() : -1), m_facilityToOpen(facility) {}

void COwnScene::Enter() {
    m_keeper = Me();
    const int spouse = GetProtagonist().GetSpouseId();
    // An id of PERSON_BOUND or more means no spouse, and he then speaks the assistant's lines
    // himself.
    m_assistant = spouse < PERSON_BOUND ? spouse : Me();
    GetWorld().AddPresentPerson(m_keeper);
    GetWorld().CWorldHeader::Record().chosenPerson = static_cast<uint16_t>(m_keeper);
    Open(m_facilityToOpen, 1);
    CContainer::Show();  // NOLINT(bugprone-parent-virtual-call) CScene::Show is this Enter; the container's own Show is
                         // meant
}

void COwnScene::Run(int, uint32_t runMode) {
    if (m_place < 0) return;
    BeginScene(this, runMode, 2);
    // The scene may end at any step, so activity is tested again after the arrival, after the menu
    // and before the modal loop. The way home is set on each of these paths.
    if (bIsActive()) {
        g_MessageWindow.Begin(kTalkZ);
        OnArrival();
        if (bIsActive()) RunOwnMenu();
        g_MessageWindow.End();
    }
    if (bIsActive()) {
        SetControlsShown(1);
        RunModal();
    }
    g_Navigator.GoToFacility(DEST_OWN_HOME);
    EndScene(this);
}

void COwnScene::TalkTo(CPerson& person) {
    // Only a click on the keeper opens the menu.
    if (person.GetId() != m_keeper) return;
    g_MessageWindow.Begin(kTalkZ);
    RunOwnMenu();
    InteractionTalk().Close();
}

void COwnScene::LeaveHome() {
    g_ModalClose = 1;
    SetLeaveFlag();
    g_Navigator.GoToFacility(DEST_OWN_HOME);
}

int COwnScene::AskOwnMenu(const char* const* text, const char** cache, int count, uint32_t* flags, int disableOnly) {
    // An empty first entry marks an unfilled cache, so each menu needs its own cache that outlives
    // the call.
    if (!cache[0])
        for (int i = 0; i < count; ++i) cache[i] = Big5C(text[i]);
    MenuDesc menu;
    InitMenuDesc(&menu, cache, static_cast<uint32_t>(count), 0x5B, nullptr, disableOnly ? nullptr : flags, flags,
                 nullptr, nullptr, nullptr, nullptr, 13);
    return InteractionTalk().AskMenu(&menu, Me(), 14569, m_keeper);
}

// Every way out of the loop is a break, so the sound, the fast-forward flag, the picture and the
// controls are put back in one place below.
int COwnScene::nWorkDays(int days, int question, const OwnWorkLoop& how) {
    WorldHeaderRecord& header = GetWorld().CWorldHeader::Record();
    CPictureWindow* picture = nullptr;
    if (HasScreen() && how.picture) {
        CUpdateScope update;
        picture = new CPictureWindow;
        picture->LoadImage(CPoint{240, 164}, 1776, how.picture, nullptr, 0);
        picture->Attach();
    }
    header.fastForward = 1;
    if (how.sound >= 0) g_GameSound.PlaySE(how.sound, 0, 5, 1);
    // Runs out the rest of today: in quarter 1 that is 3 steps. This part day already counts as
    // the first, so 30 days of work pass 29 more in the loop.
    AdvanceTimeSteps(4 - header.quarter);
    int spent = 1;
    EnableControls(0);
    while (spent < days && bIsActive()) {
        g_App.bPumpMessage();
        if (bAnyInput()) {
            // The press that interrupted is released and flushed first, so that it does not answer
            // the question too.
            WaitInputReleased();
            if (GetUiManager()) GetUiManager()->FlushInput();
            if (how.item >= 0 && how.item < ITEM_COUNT) g_MessageText.SetItemArg(static_cast<uint32_t>(how.item), 0);
            if (how.label) g_MessageText.SetStringArg(how.label, 0);
            // Yes stops the work; after a no the checks below still run and the day goes on.
            if (InteractionTalk().AskYesNoText(static_cast<MessageId>(question))) break;
        }
        // Tested before the next day passes, so the day on which he stops is not counted.
        if (GetProtagonist().bIsIll()) {
            InteractionTalk().Say(Me(), static_cast<MessageId>(how.illMessage), how.illToKeeper ? m_keeper : Me());
            break;
        }
        if (how.councilStops && HasServiceCountdownRunning()) {
            InteractionTalk().Say(m_assistant, 14041, Me());
            break;
        }
        if (how.patients && Chance(10)) {
            // The 1000 tells the caller that a patient came and still leaves the days readable: 5
            // days come back as 1005.
            spent += 1000;
            break;
        }
        PassDays(1);
        ++spent;
    }
    if (how.sound >= 0) g_GameSound.StopSE(5, 0);
    header.fastForward = 0;
    if (picture) {
        CUpdateScope update;
        picture->Detach();
        DeleteWindow(picture);
    }
    EnableControls(1);
    return spent;
}

// ------------------------------------------------------------ made items

int FindFreeCustomItem() { return GetItemTable().FindFreeCustomItem(); }

// An empty name counts as taken, which is how a cancelled entry comes to be asked again.
int IsMadeItemNameFree(const char* name) {
    if (!name || !*name) return 0;
    for (int id = 0; id < ITEM_COUNT; ++id) {
        CItem& item = GetItemById(id);
        if (item.IsUsed() && std::strcmp(item.GetName(), name) == 0) return 0;
    }
    for (int g = 0; g < GOODS_COUNT; ++g)
        if (std::strcmp(GetGoodsNameById(g), name) == 0) return 0;
    return 1;
}

void SetMadeItemNameEntry(MadeItemNameEntry entry) { g_nameEntry = entry; }

int AskMadeItemName(char* name, char* reading) {
    if (g_nameEntry) return g_nameEntry(name, reading);
    return AskTitleName(name, reading, ITEM_NAME_SIZE);
}

int NameMadeItem(int item, int done) {
    CItem& made = GetItemById(item);
    char name[ITEM_NAME_SIZE + 1] = {};
    char reading[ITEM_SECOND_TEXT_SIZE + 1] = {};
    for (;;) {
        // A pending request ends the naming; the unnamed piece is not kept.
        if (!CheckNoShellRequest()) {
            // The slot was filled before the naming, so it has to be emptied here or it would stay
            // taken.
            made.ClearCustom();
            return 0;
        }
        InteractionTalk().Narrate(14612);
        std::memset(name, 0, sizeof name);
        std::memset(reading, 0, sizeof reading);
        AskMadeItemName(name, reading);
        // Goes back to the top, where the one exit for a request frees the slot.
        if (!CheckNoShellRequest()) continue;
        if (!IsMadeItemNameFree(name)) {
            InteractionTalk().Narrate(14613);
            continue;
        }
        g_MessageText.SetStringArg(name, 0);
        if (InteractionTalk().AskYesNo(Me(), 14614, Me())) break;
    }
    InteractionTalk().Sound(84);
    g_MessageText.SetStringArg(name, 0);
    InteractionTalk().Narrate(static_cast<MessageId>(done));
    // The item gets its name only after the yes, so a refused name leaves no trace on it.
    made.SetName(name);
    made.SetSecondText(reading);
    GiveItemToPerson(item, Me(), 1);
    return 1;
}
