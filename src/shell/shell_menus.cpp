#include "shell/shell_menus.h"

#include "engine/big5.h"
#include "engine/geometry.h"
#include "info/hall_window.h"
#include "info/person_window.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "shell/save_slots.h"
#include "shell/system_file.h"
#include "ui/game_sound.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/popup_menu.h"
#include "world/calendar.h"
#include "world/player.h"
#include "world/protagonist.h"

const char* ShellText(const char* utf8) { return Big5C(utf8); }

namespace {

// The information pages open above the scene and its panels.
constexpr uint32_t kInfoPageZ = 1280;

int32_t RunPlainMenu(const char* const* texts, uint32_t count, const CPoint* at) {
    MenuDesc desc;
    InitMenuDesc(&desc, texts, count, MENU_CANCELLABLE, at, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                 count);
    return RunPopupMenu(&desc, 0, nullptr);
}

}  // namespace

void RunSystemMenu(int) {
    const char* texts[3] = {ShellText("儲存"), ShellText("載入"), ShellText("結束")};
    const CPoint at{600, 80};
    switch (RunPlainMenu(texts, 3, &at)) {
    case 0:
        // The system file goes first, so a save that follows finds the
        // settings the player has now.
        if (!SaveSettingsToSystemFile()) TalkText(GetWriteFailedText(), nullptr);
        bSaveGame();
        break;
    case 1: {
        const int slot = nChooseSaveSlot(0);
        if (slot >= 0 && slot < SAVE_SLOT_COUNT) {
            g_GameSound.StopBGM(0);
            g_Shell.RequestLoad(static_cast<uint32_t>(slot));
            CheckNoShellRequest();
        }
        break;
    }
    case 2:
        g_Shell.RequestLeave(1);
        CheckNoShellRequest();
        break;
    default: break;
    }
}

int32_t RunInfoMenu() {
    // The protagonist's pages; the list screens join them as they are built.
    static CPoint at{553, 43};
    for (;;) {
        const int hall = GetProtagonistCalling() == 1;
        const char* texts[2] = {ShellText("人物情報"), ShellText("武館")};
        const int32_t entry = RunPlainMenu(texts, hall ? 2 : 1, &at);
        switch (entry) {
        case 0: ShowPersonWindow(GetProtagonistId(), kInfoPageZ); break;
        case 1: ShowSectWindow(kInfoPageZ); break;
        default: return -1;
        }
        if (g_Navigator.bHasMarkedCell()) {
            g_ModalClose = 1;
            return entry;
        }
    }
}
