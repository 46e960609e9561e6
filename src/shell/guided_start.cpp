#include "shell/guided_start.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/transitions.h"
#include "engine/ui_manager.h"
#include "fieldbattle/battle_tutorial.h"
#include "shell/background_layer.h"
#include "shell/game_shell.h"
#include "shell/save_slots.h"
#include "shell/shell_menus.h"
#include "ui/message_window.h"
#include "ui/popup_menu.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/world_data.h"

namespace {

constexpr uint32_t kGuideBackdrop = 529673;
constexpr int kGuideScenario = 2;
constexpr int kGuide = 517;    // the player's person in the guide
constexpr int kAdviser = 455;  // who offers the guided start
constexpr int kMenuQuestion = 11438;
constexpr int kStartQuestion = 11224;
constexpr int kFieldBattleEntry = 0;
constexpr int kGuidedStartEntry = 1;

// Every way out leaves the guide's backdrop and its screen layer inside one
// screen update.
void LeaveGuide() {
    CUpdateScope update;
    PopBackground();
    if (CUiManager* ui = GetUiManager()) ui->PopLayer();
}

}  // namespace

int ConfirmGuidedStart() {
    if (!g_MessageWindow.AskYesNo(kAdviser, kStartQuestion, kGuide)) {
        g_MessageWindow.ShowMessage(kGuide, 11227, kAdviser, 1);
        g_MessageWindow.ShowMessage(kAdviser, 11228, kGuide, 1);
        g_MessageWindow.End();
        return 0;
    }
    g_MessageWindow.ShowMessage(kGuide, 11225, kAdviser, 1);
    g_MessageWindow.ShowMessage(kAdviser, 11226, kGuide, 1);
    g_MessageWindow.End();
    return bLoadGuidedStart();
}

int RunGuidedStartMenu() {
    g_Shell.SetScenario(kGuideScenario);
    g_Shell.SetProtagonistId(kGuide);
    GetPersonTable().GetAnyPerson(kGuide).InitProtagonistFaces();
    {
        CUpdateScope update;
        if (CUiManager* ui = GetUiManager()) ui->PushLayer(nullptr);
        PushBackground(kGuideBackdrop, Big5C("戰爭指南"), nullptr, 0, 1, 1);
        TransSlantWipe(0, 1);
    }
    AnimateBackground(1);
    static const char* const kEntries[] = {"野戰教學", "攻城戰教學"};
    const char* texts[2] = {ShellText(kEntries[0]), ShellText(kEntries[1])};
    MenuDesc menu;
    InitMenuDesc(&menu, texts, 2, MENU_CANCELLABLE, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    const int32_t choice = TalkAskMenu(&menu, kGuide, kMenuQuestion, PERSON_NONE);
    if (choice == kFieldBattleEntry) {
        RunTutorialBattle();
        LeaveGuide();
        g_Shell.SetScenario(kGuideScenario);
        return 0;
    }
    if (choice != kGuidedStartEntry) {
        LeaveGuide();
        return 0;
    }
    // The siege lesson starts from the guided start's save: its siege
    // record carries the lesson's flag, which the player's siege loop runs.
    const int loaded = ConfirmGuidedStart();
    LeaveGuide();
    return loaded;
}
