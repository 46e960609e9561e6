#include "app/frame.h"

#include "app/settings.h"
#include "app/string_table.h"
#include "engine/big5.h"
#include "engine/descrambler.h"
#include "engine/font.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/transitions.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "engine/window.h"
#include "events/event_manager.h"
#include "platform/platform.h"
#include "shell/file_reports.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "shell/support_log.h"
#include "ui/animation_timers.h"
#include "ui/caret_edit.h"
#include "ui/cursor_set.h"
#include "ui/error_box.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/ime.h"
#include "ui/input_hooks.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/movie_player.h"
#include "ui/picture_window.h"
#include "world/land_map.h"
#include "world/world_constants.h"
#include "worldmap/status_panel.h"
#include "worldmap/map_picture_cache.h"

#include <memory>

uint32_t g_nStartColourDepth = 0;
uint32_t g_bFullScreen = 0;
uint32_t g_bStartupDone = 0;
uint32_t g_bClosing = 0;

namespace {

constexpr int kScreenW = 800, kScreenH = 600;

// The display switch stands for a change of display mode: it is tried three
// times, after waits of 500 ms and then 1,000 ms; a last failure is ignored.
bool SwitchFullScreen(bool fullScreen) {
    if (plat::SetFullScreen(fullScreen)) return true;
    WaitTenths(50);
    if (plat::SetFullScreen(fullScreen)) return true;
    WaitTenths(100);
    return plat::SetFullScreen(fullScreen);
}

}  // namespace

void FrameTrace(const char* step) {
    plat::DebugLog(std::string("frame: ") + step + " (t=" + std::to_string(plat::GetTicks()) + ")");
}

namespace {
void Trace(const char* step) { FrameTrace(step); }
}  // namespace

// ------------------------------------------------------------------ start-up

bool bCheckColourDepth() {
    const plat::ScreenMetrics m = plat::GetScreenMetrics();
    g_nStartColourDepth = static_cast<uint32_t>(m.bitsPerPixel > 0 ? m.bitsPerPixel : 0);
    if (m.bitsPerPixel < 16) {
        ShowErrorBox(LoadResString(IDS_DEPTH_TOO_LOW).c_str());
        return false;
    }
    return true;
}

int nCheckScreenSize() {
    const plat::ScreenMetrics m = plat::GetScreenMetrics();
    if (m.width < kScreenW || m.height < kScreenH) {
        ShowErrorBox(LoadResString(IDS_SCREEN_TOO_SMALL).c_str());
        return 0;
    }
    if (m.height >= 630) return 1;
    const int answer = plat::MessageBox(LoadResString(IDS_ASK_FULL_SCREEN), LoadResString(IDS_TITLE),
                                        plat::MsgButtons::YesNo, plat::MsgIcon::None);
    return answer == plat::AnswerYes ? 2 : 0;
}

bool bCreateFrameWindow(bool fullScreen) {
    if (!plat::CreateFrameWindow(fullScreen)) return false;
    plat::SetWindowTitle(LoadResString(IDS_TITLE));
    plat::ShowFrameWindow();
    return true;
}

void ApplyWindowStyle(bool fullScreen) { g_bFullScreen = fullScreen ? 1 : 0; }

bool bEnterFullScreenMode() { return g_bFullScreen && SwitchFullScreen(true); }

void RestoreDisplayMode() {
    if (g_bFullScreen) SwitchFullScreen(false);
}

void SetDisplayMode(bool fullScreen) {
    Trace(fullScreen ? "full screen" : "windowed");
    ApplyWindowStyle(fullScreen);
    if (fullScreen) {
        bEnterFullScreenMode();
    } else {
        SwitchFullScreen(false);
        WaitTenths(100);
    }
    // The platform keeps the 800x600 picture fitted and centred itself.
    plat::ShowFrameWindow();
}

bool bStartApplication() {
    if (!plat::AcquireSingleInstance(kFrameName)) return false;
    if (!bCheckColourDepth()) return false;
    const int fit = nCheckScreenSize();
    if (fit == 0) return false;
    // Without its font every text of the game would be blank: a font file
    // that cannot be used ends the program here, told in the system's own box
    // (the game's boxes are drawn with that font).
    if (const char* fault = CFont::FileFault()) {
        plat::DebugLog(std::string("frame: the font ") + FONT_FILE + " cannot be used");
        ShowErrorBox("%s", UnreadableFileBoxText("字型檔案", FONT_FILE, fault, "無法啟動Orvane Tessaly").c_str());
        return false;
    }
    const bool fullScreen = fit == 2 || bGetScreenModeSetting();
    if (!bCreateFrameWindow(fullScreen)) return false;
    SetDisplayMode(fullScreen);
    return g_App.bInit(kScreenW, kScreenH, 0);
}

// ------------------------------------------------------------ window procedure

bool bAskQuit() {
    return plat::MessageBox(LoadResString(IDS_ASK_QUIT), LoadResString(IDS_TITLE), plat::MsgButtons::YesNo,
                            plat::MsgIcon::Question) == plat::AnswerYes;
}

void OnActivateApp(bool active) {
    // The desktop's display mode is never changed (full screen is a desktop
    // full-screen window), so losing the focus leaves nothing to restore;
    // coming back puts the window full screen again if it was taken out.
    if (!g_bFullScreen || !active) return;
    if (!plat::IsFullScreen()) bEnterFullScreenMode();
    plat::ShowFrameWindow();
}

intptr_t FrameWindowProc(const WinMsg& msg) {
    if (!HandleMovieMessage(msg)) return 0;
    switch (msg.message) {
    case WM_ACTIVATEAPP:
        if (!g_bMovieStarting) OnActivateApp((msg.wParam & 0xFFFF) != 0);
        break;
    case WM_KEYDOWN:
        if (IsImeOpen(msg.window) && g_CaretEdit.active)
            g_CaretEdit.OnKeyDown(msg.window, static_cast<uint32_t>(msg.wParam));
        break;
    case WM_CHAR:
        if (IsImeOpen(msg.window) && g_CaretEdit.active)
            g_CaretEdit.OnChar(msg.window, static_cast<uint32_t>(msg.wParam));
        break;
    case WM_IME_COMPOSITION:
        if (IsImeOpen(msg.window) && g_CaretEdit.active) {
            // The platform passes the composed text's address in the message word.
            // NOLINTNEXTLINE(performance-no-int-to-ptr) the message carries a pointer
            const auto* text = reinterpret_cast<const char*>(msg.lParam);
            g_CaretEdit.OnComposition(text, static_cast<int32_t>(msg.wParam));
        }
        break;
    case WM_CLOSE:
        // The platform's close request is the window's close command: the
        // player confirms it first. While closing, nothing more is asked.
        if (g_bClosing) return 0;
        {
            const bool yes = bAskQuit();
            plat::ShowFrameWindow();
            if (!yes) return 0;
        }
        break;
    case WM_TIMER:
        if (msg.wParam == kCaretBlinkTimer) {
            g_CaretEdit.Blink();
            break;
        }
        TickAnimationTimers();
        RunInputHooks();
        break;
    case WM_MOUSEMOVE:
        if (!g_bMoviePlaying) g_CursorSet.ApplyIfInScreen(GetXLParam(msg.lParam), GetYLParam(msg.lParam));
        break;
    default: break;
    }
    return g_App.WindowProcTail(msg);
}

// ------------------------------------------------------- initialisation, end

bool bInitGame() {
    // The user folders come first: the support log is written into them.
    Trace("user folders");
    if (!bCreateUserFolders()) return false;
    CSupportLog supportLog;
    Trace("support log");
    supportLog.bWrite();
    // Settings that cannot be read are left as they are; this run takes the
    // defaults, and the support log says why.
    if (plat::IsSettingsStoreUnreadable())
        AppendSupportLogLine(Big5("設定檔案 settings.ini 無法讀取，這次以預設值執行，檔案保持不變"));
    Trace("cursors");
    g_CursorSet.LoadCursors();
    g_CursorSet.PushCursor(3);
    Trace("image library");
    if (!g_ImageLibrary.Initialize()) return false;
    Trace("descrambler");
    const DataCoderConfig config{kDataCoderConfigTag, 0};
    DataCoderConfigure(&config);
    Trace("message files");
    g_MessageText.Init();
    Trace("talk window");
    g_MessageWindow.Build();
    Trace("event manager");
    GetEventManager()->Init();
    Trace("land grids");
    // A missing or damaged grid is played as empty ground; the player is told.
    if (!g_LandMap.LoadMainMap())
        ReportUnreadableFile("地圖檔案", MAIN_MAP_FILE, "檔案遺失或大小不符", "地圖當作一片空地");
    if (!g_SubLandMap.LoadSubMap())
        ReportUnreadableFile("地圖檔案", SUB_MAP_FILE, "檔案遺失或大小不符", "地圖當作一片空地");
    Trace("system file and world reset");
    // The world's constant rows come from the program folder; without the file
    // their tables stay empty and play goes on. They are in place before the
    // world is reset.
    const char* constantsFault = nullptr;
    const bool constantsRead = LoadWorldConstants(&constantsFault);
    if (constantsFault)
        ReportUnreadableFile("世界資料檔案", WORLD_CONSTANTS_FILE, constantsFault,
                             constantsRead ? "缺少的資料以空白代替" : "世界的固定資料一律空白");
    g_Shell.InitGameState();
    Trace("navigator surfaces");
    g_Navigator.CreateSurfaces();
    Trace("animation timers");
    CreateAnimationTimers();
    Trace("input hooks");
    ResetInputHooks();
    Trace("world-map resources");
    BuildMapPictureCache();
    if (bGetSoundModeSetting()) {
        Trace("sound");
        if (!g_GameSound.Initialize(kFrameWindow)) ShowErrorBox(LoadResString(IDS_NO_SOUND).c_str());
    }
    Trace("movie switch");
    g_GameSound.movieSwitch = bGetMovieModeSetting() ? 1 : 0;
    return true;
}

void ShutdownGame() {
    Trace("teardown");
    g_bClosing = 1;
    HideStatusPanel();
    g_MessageWindow.Destroy();
    DestroyAnimationTimers();
    g_App.DestroyUiManager();
    GetEventManager()->Shutdown();
    g_LandMap.FreeCells();
    g_SubLandMap.FreeCells();
    ClearInputHooks();
    g_GameSound.Terminate();
    g_MessageText.FreeMessageFiles();
    FreeMapPictureCache();
    g_Navigator.ReleaseSurfaces();
    g_ImageLibrary.CloseAll();
    g_CursorSet.ApplySystemArrow();
    DataCoderReset();
    if (IsImeOpen(kFrameWindow)) {
        HideEditCaret();
        DestroyEditCaret();
    }
    Trace("teardown done");
}

void ShowFarewellScreen(uint32_t force) {
    if (!g_bStartupDone) return;
    CScreenBuffer* sb = GetScreenBuffer();
    if (!sb) return;
    Trace("farewell");
    if (IsImeOpen(kFrameWindow)) {
        HideEditCaret();
        DestroyEditCaret();
    }
    g_GameSound.StopAllSE(0);
    g_GameSound.StopBGM(0);
    CUiManager* ui = g_App.g_pUiManager;
    sb->BeginUpdate();
    ui->PushLayer(nullptr);
    auto* picture = new CPictureWindow;
    // Image 1 is the farewell picture; without it the page is black.
    if (!picture->LoadImage(CPoint{0, 0}, 1, 1, nullptr, 0))
        picture->CreateSurface(CPoint{0, 0}, 1, kFormat555, CSize{kScreenW, kScreenH}, nullptr, nullptr, nullptr,
                               nullptr, 0, 0);
    picture->Attach();
    TransDissolve(force);
    sb->EndUpdate();
    WaitTenths(200);
    bWaitTenthsUnlessInput(400);
    sb->BeginUpdate();
    picture->Reset();
    delete static_cast<CListElement*>(picture);
    ui->PopLayer();
}

void ExitGame() {
    // Closing starts here: a close request during the farewell does nothing.
    g_bClosing = 1;
    ShowFarewellScreen(1);
    ShutdownGame();
    RestoreDisplayMode();
    DataCoderReset();
}

void OnCloseWindow() {
    if (g_bClosing) return;
    g_bClosing = 1;
    CloseMoviePlayer(kFrameWindow);
    throw FrameClosing{};
}
