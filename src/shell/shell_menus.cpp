#include "shell/shell_menus.h"

#include "engine/big5.h"
#include "engine/geometry.h"
#include "engine/screen_buffer.h"
#include "engine/transitions.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "info/person_editor.h"
#include "shell/card_catalogue.h"
#include "shell/game_shell.h"
#include "shell/save_slots.h"
#include "shell/scene_navigator.h"
#include "shell/settings_dialog.h"
#include "shell/system_file.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/popup_menu.h"
#include "world/calendar.h"
#include "world/player.h"

const char* ShellText(const char* utf8) { return Big5C(utf8); }

const char* GetNotAvailableText() { return ShellText("這個項目目前還不能使用。"); }

namespace {

enum SystemItem : int32_t { kSysSave, kSysLoad, kSysSettings, kSysCards, kSysPersons, kSysLeave, kSysItems };

// The milestone of 1080 persons seen opens the person editor.
constexpr int kPersonEditorMilestone = 7;
constexpr uint32_t kMenuFlagsSaving = 91;
constexpr uint32_t kMenuFlagsNoSaving = 89;
constexpr MessageId kQuitQuestion = 4042;
constexpr MessageId kTitleQuestion = 4043;

// Where the system menu opens: where the player last left it.
CPoint g_systemMenuPoint{603, 43};

}  // namespace

int RunQuitMenu() {
    const char* texts[2] = {ShellText("返回初始畫面"), ShellText("結束Orvane Tessaly")};
    // The sub-menu opens where the player clicked.
    CPoint at{-1, -1};
    bool left = false, right = false;
    if (CUiManager* ui = GetUiManager()) ui->GetMouseState(at, left, right);
    MenuDesc desc;
    InitMenuDesc(&desc, texts, 2, kMenuFlagsSaving, &at, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    const int32_t item = RunPopupMenu(&desc, 0, nullptr);
    if (item != 0 && item != 1) return 0;
    if (TalkAskYesNoText(g_MessageText.GetText(item == 0 ? kTitleQuestion : kQuitQuestion), nullptr) != 1) return 0;
    // The question's box goes with the answer: nothing of it may stay on
    // the screens that follow (the title, a new game's sheets).
    g_MessageWindow.HidePictures();
    g_Shell.RequestLeave(static_cast<uint32_t>(item));
    g_Navigator.SetNextKind(SCENE_NONE);
    g_ModalClose = 1;
    return 1;
}

void RunSystemMenu(int savingAllowed) {
    const char* texts[kSysItems] = {ShellText("儲存"),   ShellText("載入"),     ShellText("環境設定"),
                                    ShellText("卡一覽"), ShellText("編輯武將"), ShellText("結束")};
    const uint32_t styles[kSysItems] = {6, 6, 6, 6, 6, 5};
    uint32_t shown[kSysItems] = {1, 1, 1, 1, 1, 1};
    shown[kSysSave] = shown[kSysLoad] = savingAllowed ? 1 : 0;
    shown[kSysPersons] = g_SystemFile.bGetMilestone(kPersonEditorMilestone) ? 1 : 0;
    WaitButtonsReleased();
    // A request posted from inside an item (a game over, an ending) closes
    // the menu with everything else above the game loop.
    while (CheckNoShellRequest()) {
        MenuDesc desc;
        InitMenuDesc(&desc, texts, kSysItems, savingAllowed ? kMenuFlagsSaving : kMenuFlagsNoSaving, &g_systemMenuPoint,
                     shown, nullptr, nullptr, nullptr, nullptr, styles, 13);
        switch (RunPopupMenu(&desc, 0, &g_systemMenuPoint)) {
        case kSysSave:
            // The system file goes first, so a save that follows finds the
            // settings the player has now.
            if (!SaveSettingsToSystemFile()) TalkText(GetWriteFailedText(), nullptr);
            bSaveGame();
            break;
        case kSysLoad: {
            const int slot = nChooseSaveSlot(0);
            if (slot < 0 || slot >= SAVE_SLOT_COUNT) {
                // Back to the menu over the scene: the slot screen's update
                // is closed here.
                EndScreenUpdate();
                break;
            }
            g_GameSound.StopBGM(0);
            g_Shell.RequestLoad(static_cast<uint32_t>(slot));
            CheckNoShellRequest();
            return;
        }
        case kSysSettings: RunSettingsDialog(0); break;
        case kSysCards: {
            // The screen closes this update once it is shown and leaves one
            // open on its way out, so that its last picture stays until the
            // wipe brings the scene back over it.
            CUpdateScope update;
            RunCardCatalogue(0);
            TransSlantWipe(0, 0);
            break;
        }
        case kSysPersons: {
            // The same for the person list and the editor.
            CUpdateScope update;
            RunPersonEditor();
            TransSlantWipe(0, 0);
            break;
        }
        case kSysLeave:
            if (RunQuitMenu()) return;
            break;
        default: return;
        }
    }
}
