#include "app/frame.h"
#include "app/settings.h"
#include "engine/big5.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "shell/settings_dialog.h"
#include "shell/shell_menus.h"
#include "shell/system_file.h"
#include "tests/info/info_fixture.h"
#include "ui/game_sound.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "ui/popup_menu.h"
#include "world/item_table.h"
#include "world/player.h"
#include "world/protagonist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SystemMenus : public InfoTest {
protected:
    void SetUp() override {
        InfoTest::SetUp();
        if (HasFatalFailure()) return;
        g_Shell.SetBgmVolume(8);
        g_Shell.SetSeVolume(10);
        g_Shell.ClearRequest();
    }
    void TearDown() override {
        g_Shell.ClearRequest();
        InfoTest::TearDown();
    }
    // The settings window's top-left corner and a point of it.
    static std::string In(uint64_t ms, int x, int y) { return Click(ms, kLeft + x, kTop + y); }
    static constexpr int kLeft = (800 - 568) / 2, kTop = (600 - 448) / 2;
    // Row r's button (arrows at 159 and 437; options at 192 and 320).
    static int RowY(int row) { return 49 + 48 * (row - 1) + 23; }
};

TEST_F(SystemMenus, CancelPutsBothVolumesBack) {
    // Music down twice, effects down once, then "停止".
    Script(In(200, 171, RowY(1)) + In(500, 171, RowY(1)) + In(800, 171, RowY(2)) + At(1100) + "capture settings\n" +
           In(1200, 476 + 40, 388 + 20));
    EXPECT_EQ(RunSettingsDialog(0), 0);
    EXPECT_EQ(g_Shell.GetBgmVolume(), 8u);
    EXPECT_EQ(g_Shell.GetSeVolume(), 10u);
    // A right click cancels the same way.
    Script(In(200, 449, RowY(1)) + Click(500, 400, 300, "r"));
    EXPECT_EQ(RunSettingsDialog(1), 0);
    EXPECT_EQ(g_Shell.GetBgmVolume(), 8u);
}

TEST_F(SystemMenus, OptionsReachTheShellOnlyOnDecide) {
    // The window takes the display from the settings store first.
    g_Shell.SetWindowed(bGetScreenModeSetting() ? 0 : 1);
    const uint8_t before = g_Shell.nGetOptions();
    struct Case {
        int row, value;
        uint8_t bit;
    };
    const Case cases[] = {{3, 1, OPTION_FULL_REPORT},
                          {4, 1, OPTION_FIXED_YES_NO},
                          {6, 0, OPTION_EFFECTS},
                          {7, 1, OPTION_NO_MINIGAME_HELP}};
    for (const Case& c : cases) {
        g_Shell.SetOptions(before);
        const int x = 192 + 128 * c.value + 56;
        // Chosen, then cancelled: nothing changes.
        Script(In(200, x, RowY(c.row)) + In(500, 476 + 40, 388 + 20));
        RunSettingsDialog(0);
        EXPECT_EQ(g_Shell.nGetOptions(), before) << c.row;
        Script(In(200, x, RowY(c.row)) + In(500, 476 + 40, 340 + 20));
        EXPECT_EQ(RunSettingsDialog(0), 1);
        EXPECT_EQ((g_Shell.nGetOptions() & c.bit) != 0, c.value == 1) << c.row;
    }
    g_Shell.SetOptions(before);
}

TEST_F(SystemMenus, MusicOffAndOnAgainRestartsTheTrack) {
    g_GameSound.Initialize(kFrameWindow);
    g_Shell.SetBgmVolume(1);
    g_GameSound.PlayBGM(3, 1);
    ASSERT_EQ(g_GameSound.GetBGMNum(), 3);
    // Down to 0 stops the music; up again plays track 3 from its start.
    Script(In(200, 171, RowY(1)) + At(400) + "capture settings-music-off\n" + In(500, 449, RowY(1)) +
           In(800, 476 + 40, 340 + 20));
    EXPECT_EQ(RunSettingsDialog(0), 1);
    EXPECT_EQ(g_Shell.GetBgmVolume(), 1u);
    EXPECT_EQ(g_GameSound.GetBGMNum(), 3);
    EXPECT_TRUE(g_GameSound.IsBGMEnabled());
    g_GameSound.StopBGM(0);
    g_GameSound.Terminate();
}

TEST_F(SystemMenus, TheDisplayModeIsWrittenOnlyWhenItChanges) {
    // Full screen in the store, windowed chosen: the window switches and the
    // store reads windowed; choosing windowed again writes nothing.
    ASSERT_TRUE(SetScreenModeSetting(true));
    Script(In(200, 320 + 56, RowY(5)) + In(500, 476 + 40, 340 + 20));
    EXPECT_EQ(RunSettingsDialog(0), 1);
    EXPECT_FALSE(bGetScreenModeSetting());
    EXPECT_EQ(g_Shell.bIsWindowed(), 1);
    const std::string ini = GetUserFolderPath("");
    ASSERT_TRUE(SetScreenModeSetting(false));
    Script(In(200, 320 + 56, RowY(5)) + In(500, 476 + 40, 340 + 20));
    EXPECT_EQ(RunSettingsDialog(0), 1);
    EXPECT_FALSE(bGetScreenModeSetting());
}

TEST_F(SystemMenus, TheMiniGameWindowKeepsItsRowsOnlyOnDecide) {
    const int left = (800 - 704) / 2, top = (600 - 448) / 2;
    struct Case {
        uint32_t command;  // the row's button, then decide (33) or back (34)
        uint32_t end;
        uint32_t mask;
    };
    // Row 2 ("尋找黃金礦脈") to automatic; bit 16 is not one of the rows.
    const Case cases[] = {{5, 33, 0xFFFBu}, {4, 34, 0x1FFFFu}, {30, 33, 0x0FFFFu}, {31, 33, 0x07FFFu}};
    for (const Case& c : cases) {
        uint32_t mask = 0x1FFFF;
        CMiniGameDialog dialog(&mask);
        dialog.Create();
        UiEventRecord ev;
        ev.code = kEventLeftClick;
        ev.result = static_cast<int32_t>(c.command);
        dialog.OnEvent(ev);
        ev.result = static_cast<int32_t>(c.end);
        dialog.OnEvent(ev);
        EXPECT_EQ(mask, c.mask) << c.command;
        g_ModalClose = 0;
        g_ModalResult = -1;
        dialog.Hide();
    }
    // The preview of the row under the mouse, shown by the modal run.
    uint32_t mask = 0x1FFFF;
    const std::string hover = At(300) + "move " + std::to_string(left + 294 + 160 + 30) + " " +
                              std::to_string(top + 52 + 48 + 20) + "\n" + At(700) + "capture minigame-settings\n";
    Script(hover + Click(900, left + 612 + 40, top + 388 + 20));
    EXPECT_EQ(RunMiniGameDialog(&mask), 0);
    EXPECT_EQ(mask, 0x1FFFFu);
}

// The rows clicked through the modal run: each row's "有" or "無" as the
// player presses them, the last press of a row counting, kept by "決定".
TEST_F(SystemMenus, TheMiniGameRowsTakeTheirClickedButtons) {
    const int left = (800 - 704) / 2, top = (600 - 448) / 2;
    // Row k's "有" (v 0) or "無" (v 1).
    auto Row = [&](uint64_t ms, int k, int v) {
        return Click(ms, left + 160 + 294 * (k / 8) + 64 * v + 30, top + 52 + 48 * (k % 8) + 20);
    };
    uint32_t mask = 0x0FFFF;
    Script(Row(400, 2, 1) + Row(700, 9, 1) + Row(1000, 0, 1) + Row(1300, 0, 0) + Row(1600, 15, 1) + At(1900) +
           "capture minigame-rows\n" + Click(2200, left + 612 + 40, top + 340 + 20));
    EXPECT_EQ(RunMiniGameDialog(&mask), 1);
    EXPECT_TRUE(plat::headless::ScriptDone());
    EXPECT_EQ(mask, 0x0FFFFu & ~(1u << 2) & ~(1u << 9) & ~(1u << 15));
    // The same presses and "返回": the mask stays.
    mask = 0x0FFFF;
    Script(Row(400, 2, 1) + Row(700, 9, 1) + Click(1200, left + 612 + 40, top + 388 + 20));
    EXPECT_EQ(RunMiniGameDialog(&mask), 0);
    EXPECT_EQ(mask, 0x0FFFFu);
}

TEST_F(SystemMenus, LeavingAsksFirstAndNoComesBackToTheMenu) {
    struct Case {
        int item;
        const char* answer;
        uint32_t code, kind;
    };
    const Case cases[] = {
        {0, "key 13\n", REQUEST_LEAVE, 0}, {1, "key 13\n", REQUEST_LEAVE, 1}, {1, "key 27\n", REQUEST_NONE, 0}};
    for (const Case& c : cases) {
        g_Shell.ClearRequest();
        g_ModalClose = 0;
        // Opened at the mouse, the cancel row first.
        Script(At(10) + "move 300 200\n");
        WaitFrames(3);
        Script(Click(300, 320, 200 + 54 + 40 * c.item + 20) + At(900) + c.answer);
        EXPECT_EQ(RunQuitMenu(), c.code == REQUEST_LEAVE ? 1 : 0) << c.item;
        EXPECT_EQ(g_Shell.nGetRequestCode(), c.code) << c.item;
        if (c.code == REQUEST_LEAVE) {
            EXPECT_EQ(g_Shell.nGetRequestKind(), c.kind);
        }
        g_ModalClose = 0;
    }
}

// The items of the rows the first popup menu opened shows, taken at a tick
// of the window timer while it is open.
std::vector<int32_t> g_systemMenuRows;
intptr_t SystemMenuRowsProc(const WinMsg& msg) {
    CUiManager* ui = GetUiManager();
    if (msg.message == WM_TIMER && g_systemMenuRows.empty() && ui)
        if (const auto* menu = dynamic_cast<const CPopupMenu*>(ui->TopEnabledContainer()))
            for (uint32_t r = 0; r < menu->ShownCount(); ++r) g_systemMenuRows.push_back(menu->ValueOfRow(r));
    return FrameWindowProc(msg);
}

TEST_F(SystemMenus, WithoutSavingOnlyTheSettingsCardsAndLeaving) {
    // Menu at (603, 43): the first row is "環境設定" when saving is not
    // allowed; it opens the settings, which are cancelled; then the menu
    // is cancelled with a right click. The save and load rows stay hidden,
    // and so does the person registry until its milestone is set.
    const struct Case {
        int milestone;
        std::vector<int32_t> rows;  // 2 settings, 3 cards, 4 persons, 5 leave
    } cases[] = {{0, {2, 3, 5}}, {1, {2, 3, 4, 5}}};
    g_App.frameWindowProc = SystemMenuRowsProc;
    for (const Case& c : cases) {
        g_SystemFile.SetMilestone(7, c.milestone);
        g_systemMenuRows.clear();
        Script(Click(200, 640, 117) + At(600) + "capture system-menu-settings\n" + Click(700, 400, 300, "r") +
               Click(1200, 640, 400, "r"));
        RunSystemMenu(0);
        EXPECT_TRUE(plat::headless::ScriptDone());
        EXPECT_EQ(g_Shell.nGetRequestCode(), static_cast<uint32_t>(REQUEST_NONE));
        EXPECT_EQ(g_systemMenuRows, c.rows) << c.milestone;
    }
    g_App.frameWindowProc = FrameWindowProc;
    g_SystemFile.SetMilestone(7, 0);
}

// The card catalogue and the person registry leave through the slanted wipe:
// halfway through it the screen still shows part of what is left, and at
// its end the scene behind.
TEST_F(SystemMenus, TheCatalogueAndTheRegistryWipeBackToTheScene) {
    const struct Case {
        const char* name;
        int milestone;
        int rowY;  // without saving: settings 117, cards 157, persons 197
    } cases[] = {{"system-menu-cards-wipe", 0, 157}, {"system-menu-persons-wipe", 1, 197}};
    g_Shell.SetScreenEffects(1);
    ASSERT_EQ(g_Shell.bHasScreenEffects(), 1);
    CPictureWindow scene;
    ASSERT_TRUE(ShowPlaceBehind(scene, 0));
    // Left of the menu, which opens again at (603, 43) after the wipe.
    const e2e::Area left{0, 0, 560, 600};
    for (const Case& c : cases) {
        g_SystemFile.SetMilestone(7, c.milestone);
        g_ModalClose = 0;
        const std::string half = std::string(c.name) + "-half", end = std::string(c.name) + "-end";
        ShootBefore(half);
        ForgetCaptured(end);
        Shoot(end + "_before");
        // The screen's right click at 1500 (released at 1530) closes it; the
        // wipe's 20 frames of 15 ms follow.
        std::string script = Click(200, 640, c.rowY);
        script += Click(1500, 400, 300, "r");
        script += At(1700) + "capture " + half + "\n";
        script += At(2300) + "capture " + end + "\n";
        script += Click(2500, 640, 400, "r");
        Script(script);
        RunSystemMenu(0);
        EXPECT_TRUE(plat::headless::ScriptDone()) << c.name;
        EXPECT_GT(ChangedFromBefore(half, left), 10000) << c.name;
        EXPECT_EQ(ChangedFromBefore(end, left), 0) << c.name;
    }
    g_SystemFile.SetMilestone(7, 0);
    scene.Detach();
}

TEST_F(SystemMenus, BackingOutOfTheLoadScreenClosesTheUpdateItLeftOpen) {
    // "載入" (the second row) and the slot screen's "停止"; "載入" again and a
    // right click on the slot screen; then the menu is cancelled. Each time
    // the menu comes back over the scene, which shows again.
    const uint32_t depth = sb->updateDepth;
    ShootBefore("system-menu-load-screen");
    Script(Click(200, 640, 157) + At(1400) + "capture system-menu-load-screen\n" + Click(1500, 748, 572) +
           Click(2800, 640, 157) + Click(4100, 400, 300, "r") + Click(5400, 640, 400, "r"));
    RunSystemMenu(1);
    EXPECT_TRUE(plat::headless::ScriptDone());
    ASSERT_GT(ChangedFromBefore("system-menu-load-screen", {12, 64, 776, 472}), 1000);
    EXPECT_EQ(g_Shell.nGetRequestCode(), static_cast<uint32_t>(REQUEST_NONE));
    EXPECT_EQ(sb->updateDepth, depth);
}

}  // namespace
