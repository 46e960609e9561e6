// The game loop on the sample world and pictures: scene changes with their
// transitions, a scene jump, and requests posted deep inside open dialogs.
#include "app/frame.h"
#include "app/settings.h"
#include "engine/app.h"
#include "events/script_blocks.h"
#include "events/script_commands.h"
#include "shell/game_shell.h"
#include "shell/save_slots.h"
#include "shell/scene_base.h"
#include "shell/scene_navigator.h"
#include "shell/system_file.h"
#include "tests/engine/ui_fixture.h"
#include "tests/platform/temp_dir.h"
#include "tests/world/sample_world.h"
#include "ui/animation_timers.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/place_pictures.h"
#include "world/calendar.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs on every tick of the window timer, which every modal loop's pump
// delivers whatever screen layer is on top.
struct Watcher {
    std::function<void()> tick;
} g_watcher;

intptr_t WatchingWindowProc(const WinMsg& msg) {
    if (msg.message == WM_TIMER && g_watcher.tick) {
        auto run = g_watcher.tick;
        run();
    }
    return FrameWindowProc(msg);
}

struct SeenTrigger {
    int trigger;
    uint32_t kind;
};
std::vector<SeenTrigger> g_seen;
void Seen(int trigger, uint32_t kind) { g_seen.push_back({trigger, kind}); }

class GameLoop : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        root_ = testdir::Fresh("gameloop");
        setenv("HOME", (root_ / "home").c_str(), 1);
        unsetenv("XDG_DOCUMENTS_DIR");
        fs::create_directories(root_ / "home/Documents");
        ASSERT_TRUE(bCreateUserFolders());
        world_.Up();
        ASSERT_EQ(g_ImageLibrary.Initialize(), 1);
        g_MessageText.Init();
        g_MessageWindow.Build();
        g_GameSound.Initialize(kFrameWindow);
        shell_ = g_Shell;
        g_App.frameWindowProc = WatchingWindowProc;
        CreateAnimationTimers();
        g_seen.clear();
        SetShellTriggerObserver(Seen);
        g_Navigator.Reset();
        g_Navigator.CreateSurfaces();
        g_Shell.SetProtagonistId(0);
        g_Shell.SetCurrentPlace(180);
        g_Navigator.GoToPlace(180);
        g_Navigator.AdvanceKind();
    }
    void TearDown() override {
        SetShellTriggerObserver(nullptr);
        g_watcher.tick = nullptr;
        DestroyAnimationTimers();
        g_Navigator.ReleaseSurfaces();
        g_Navigator.Reset();
        g_App.frameWindowProc = DefaultFrameWindowProc;
        g_GameSound.Terminate();
        g_MessageWindow.Destroy();
        g_MessageText.FreeMessageFiles();
        g_ImageLibrary.CloseAll();
        g_SystemFile.MakeDefaults();
        g_Shell = shell_;
        world_.Down();
        fs::remove_all(root_);
        UiTest::TearDown();
    }
    // Each pass of the loop: the kind, destination and run mode the scene started with.
    struct Pass {
        uint32_t kind, destination, mode;
        int transition;
    };
    // Runs the loop; `step(n)` runs on the first tick of the n-th scene.
    std::vector<Pass> RunLoop(const std::function<void(size_t)>& step) {
        std::vector<Pass> passes;
        uint32_t last = g_Navigator.nGetScenesRun();
        watcher_.tick = [&] {
            if (!g_Navigator.CurrentScene()) return;
            // A scene runs its own modal loops (talk, menus, its controls):
            // every one of them closes until the next scene began.
            if (g_Navigator.nGetScenesRun() == last) {
                if (!passes.empty()) g_ModalClose = 1;
                PressEnterKey();  // a keeper's greeting waits for a key
                return;
            }
            last = g_Navigator.nGetScenesRun();
            const uint32_t mode = g_Shell.nGetLastRunMode();
            passes.push_back({g_Navigator.sceneKind, g_Navigator.destination, mode, CSceneBase::TransitionFor(mode)});
            if (passes.size() > 8) g_Shell.RequestLeave(1);  // never loop for ever
            else step(passes.size() - 1);
            g_ModalClose = 1;
        };
        g_Shell.RunGameLoop(1);
        watcher_.tick = nullptr;
        return passes;
    }

    struct World : worldtest::SampleWorldTest {
        void TestBody() override {}
        void Up() { SetUp(); }
        void Down() { TearDown(); }
    } world_;
    fs::path root_;
    CGameShell shell_;
    Watcher& watcher_ = g_watcher;
};

enum { kNone = 0, kDissolve = 1, kCurtain = 2, kIris = 3 };

TEST_F(GameLoop, AFacilityOpensBehindTheCurtainAndLeavesToThePlaceView) {
    const auto passes = RunLoop([](size_t n) {
        // The tavern: its greeting is answered, its menu and modal loop closed.
        if (n == 0) g_Navigator.GoToFacility(5);
        else if (n == 1) g_Navigator.GoTo(DEST_PLACE_VIEW);
        else g_Shell.RequestLeave(1);
    });
    ASSERT_EQ(passes.size(), 3u);
    EXPECT_EQ(passes[0].kind, static_cast<uint32_t>(SCENE_PLACE_VIEW));
    EXPECT_EQ(passes[0].mode, static_cast<uint32_t>(RUN_NEW_GAME));
    EXPECT_EQ(passes[1].kind, static_cast<uint32_t>(SCENE_FACILITY));
    EXPECT_EQ(passes[1].destination, 5u);
    EXPECT_EQ(passes[1].mode, static_cast<uint32_t>(RUN_NORMAL));
    EXPECT_EQ(passes[1].transition, kCurtain);
    EXPECT_EQ(passes[2].kind, static_cast<uint32_t>(SCENE_PLACE_VIEW));
    EXPECT_EQ(passes[2].destination, static_cast<uint32_t>(DEST_PLACE_VIEW));
    EXPECT_EQ(passes[2].transition, kCurtain);
}

TEST_F(GameLoop, ASceneJumpArrivesInRunModeThree) {
    const auto passes = RunLoop([](size_t n) {
        if (n == 0) g_Shell.RequestSceneJump(DEST_WORLD_MAP_CODE);
        else g_Shell.RequestLeave(1);
    });
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[1].kind, static_cast<uint32_t>(SCENE_WORLD_MAP));
    EXPECT_EQ(passes[1].destination, static_cast<uint32_t>(DEST_WORLD_MAP_CODE));
    EXPECT_EQ(passes[1].mode, static_cast<uint32_t>(RUN_AFTER_JUMP));
    EXPECT_EQ(passes[1].transition, kIris);
    EXPECT_EQ(g_Shell.nGetRequestCode(), static_cast<uint32_t>(REQUEST_LEAVE));
}

TEST_F(GameLoop, EndingsFourAndSevenPlayOnWithoutCredits) {
    for (uint32_t kind : {4u, 7u}) {
        g_seen.clear();
        g_SystemFile.SetEndingSeen(0);
        g_Navigator.Reset();
        g_Shell.SetCurrentPlace(180);
        g_Navigator.GoToPlace(180);
        g_Navigator.AdvanceKind();
        g_Shell.ClearRequest();
        const auto passes = RunLoop([kind](size_t n) {
            if (n == 0) g_Shell.RequestEnding(kind, PERSON_NONE);
            else g_Shell.RequestLeave(1);
        });
        ASSERT_EQ(passes.size(), 2u) << kind;
        EXPECT_EQ(passes[1].mode, static_cast<uint32_t>(RUN_NORMAL)) << kind;
        ASSERT_EQ(g_seen.size(), 1u);
        EXPECT_EQ(g_seen[0].trigger, 2);
        EXPECT_EQ(g_seen[0].kind, kind);
        EXPECT_EQ(g_SystemFile.GetEndingSeen(), 0) << kind;
    }
}

// The event scripts' end command with its flag (command 31, flag 0x100).
void RunEndCommand() {
    const uint8_t command[4] = {31, 0x01, 0, 0};
    ScriptBlockContext context;
    uint32_t length = 0;
    bRunTalkCommand(context, command, command + 4, length);
}

// The request as the end command left it, run from the ending's events.
struct Request {
    uint32_t code, kind;
};
Request g_afterCommand;
void EndCommandInTheEnding(int trigger, uint32_t kind) {
    Seen(trigger, kind);
    if (trigger != 2) return;
    RunEndCommand();
    g_afterCommand = {g_Shell.nGetRequestCode(), g_Shell.nGetRequestKind()};
}

// Inside an ending that lets play go on, the end command makes it the last
// one (kind 8, no request, the ending not marked seen); anywhere else, after
// such an ending has been handled too, it posts the leave of kind 3.
TEST_F(GameLoop, TheEndCommandEndsAKindFourOrSevenEndingOnlyWhileItRuns) {
    enum When { kFreshGame, kInTheEnding, kAfterTheEnding };
    const struct Case {
        When when;
        uint32_t ending;
        Request expected;
    } cases[] = {
        {kFreshGame, 0, {REQUEST_LEAVE, 3}},      {kInTheEnding, 4, {REQUEST_NONE, 8}},
        {kInTheEnding, 7, {REQUEST_NONE, 8}},     {kAfterTheEnding, 4, {REQUEST_LEAVE, 3}},
        {kAfterTheEnding, 7, {REQUEST_LEAVE, 3}},
    };
    for (const Case& c : cases) {
        g_Shell.ClearRequest();
        g_Shell.SetRequestKind(0);
        g_SystemFile.SetEndingSeen(0);
        g_afterCommand = {99, 99};
        if (c.when == kInTheEnding) {
            SetShellTriggerObserver(EndCommandInTheEnding);
            g_Shell.RequestEnding(c.ending, PERSON_NONE);
            g_Shell.RunEnding();
            SetShellTriggerObserver(Seen);
            EXPECT_EQ(g_SystemFile.GetEndingSeen(), 0) << c.ending;
        } else {
            if (c.when == kAfterTheEnding) {
                g_Shell.RequestEnding(c.ending, PERSON_NONE);
                g_Shell.RunEnding();
                // Handled: play goes on with the ending's kind still stored.
                ASSERT_EQ(g_Shell.nGetRequestCode(), static_cast<uint32_t>(REQUEST_NONE));
                ASSERT_EQ(g_Shell.nGetRequestKind(), c.ending);
            }
            RunEndCommand();
            g_afterCommand = {g_Shell.nGetRequestCode(), g_Shell.nGetRequestKind()};
        }
        EXPECT_EQ(g_afterCommand.code, c.expected.code) << c.when << " " << c.ending;
        EXPECT_EQ(g_afterCommand.kind, c.expected.kind) << c.when << " " << c.ending;
    }
    g_Shell.ClearRequest();
}

// A lesson that ends the game from outside every modal loop leaves the close
// raised: the loop is over once it is back at the title, and the title's
// screens (the new game's scenario list among them) open and stay.
TEST_F(GameLoop, LeavingToTheTitleSpendsACloseRaisedOutsideTheLoops) {
    g_Shell.RequestLeave(0);
    g_ModalClose = 1;
    ASSERT_EQ(g_ModalDepth, 0u);
    g_Shell.RunGameLoop(1);
    EXPECT_EQ(g_Shell.nGetRequestCode(), static_cast<uint32_t>(REQUEST_LEAVE));
    EXPECT_EQ(g_ModalClose, 0u);
    g_Shell.ClearRequest();
}

// The system button, its save row, a slot and its question: three modal
// loops open when the game is over.
TEST_F(GameLoop, GameOverPostedThreeDialogsDeepEndsThePlayWithCredits) {
    uint32_t depthAtPost = 0;
    bool creditsCaptured = false;
    uint16_t creditsPixel = 0;
    int32_t bgmDuringCredits = -1;
    bool scripted = false;
    watcher_.tick = [&] {
        if (!scripted && g_Navigator.CurrentScene()) {
            scripted = true;
            Script(Click(300, 741, 28) + Click(1500, 640, 117) + Click(3000, 140, 140));
        }
        if (!depthAtPost && g_ModalDepth >= 3) {
            depthAtPost = g_ModalDepth;
            g_Shell.RequestGameOver(0, PERSON_NONE, 0);
        }
        // The credits come after the trigger, while the music switches.
        if (depthAtPost && !g_seen.empty() && !creditsCaptured) {
            bgmDuringCredits = g_GameSound.GetBGMNum();
            creditsPixel = Shown(678, 553);
            if (creditsPixel == Rgb(168, 32, 28)) {
                Capture("game-over-credits");
                creditsCaptured = true;
            }
        }
    };
    g_Shell.RunGameLoop(1);
    watcher_.tick = nullptr;
    EXPECT_EQ(depthAtPost, 3u);
    EXPECT_EQ(g_ModalDepth, 0u);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].trigger, 1);
    EXPECT_EQ(g_Shell.nGetRequestCode(), static_cast<uint32_t>(REQUEST_NONE));
    // The farewell picture with its seal under the title, and music 29.
    EXPECT_TRUE(creditsCaptured);
    EXPECT_EQ(bgmDuringCredits, 29);
}

}  // namespace

namespace {

TEST_F(GameLoop, TheSlotScreenShowsEachSavedGameWithItsFaceAndClass) {
    for (int k = 0; k < 4; ++k) GetProtagonistTable().SetFaceSlot(k, 5);
    ASSERT_EQ(bWriteSaveGame(SaveSlotFileName(0).c_str()), 1);
    ASSERT_EQ(bWriteSaveGame(SaveSlotFileName(4).c_str()), 1);
    bool captured = false;
    int differing = 0;
    watcher_.tick = [&] {
        if (g_ModalDepth != 1 || captured) return;
        sb->Present();
        Capture("slot-screen-load");
        captured = true;
        // The face of slot 0 stands where the empty slot 1 shows its bare panel.
        const CPoint full = CSlotScreen::PanelOrigin(0), empty = CSlotScreen::PanelOrigin(1);
        for (int y = 64; y < 144; y += 4)
            for (int x = 8; x < 88; x += 4)
                differing += Shown(full.x + x, full.y + y) != Shown(empty.x + x, empty.y + y);
        g_ModalClose = 1;
    };
    EXPECT_EQ(nChooseSaveSlot(0), -1);
    EndScreenUpdate();  // the update the slot screen leaves open
    watcher_.tick = nullptr;
    ASSERT_TRUE(captured);
    EXPECT_GT(differing, 100);
}

// A load chosen during play through the system menu: the slot screen goes
// out of sight only in the loaded scene's dissolve, and the scene it was
// chosen over never comes back in between. The update the slot screen left
// open is closed by that dissolve.
TEST_F(GameLoop, ALoadChosenInPlayDissolvesFromTheSlotScreenIntoTheLoadedScene) {
    ASSERT_EQ(bWriteSaveGame(SaveSlotFileName(0).c_str()), 1);
    const uint32_t depth = sb->updateDepth;
    using Picture = std::vector<uint16_t>;
    // The lowest row of slot panels, away from the mouse and the question.
    auto lowRow = [] {
        const std::vector<uint16_t>& f = plat::headless::Frame();
        return Picture(f.begin() + 384 * 800, f.begin() + 536 * 800);
    };
    Picture scene, slotScreen, duringLoad, loaded;
    uint32_t first = 0, modeLoaded = 0;
    uint64_t start = 0, loadedAt = 0;
    const uint32_t before = g_Navigator.nGetScenesRun();
    watcher_.tick = [&] {
        if (!loaded.empty()) return;
        if (g_Shell.nGetRequestCode() == REQUEST_LOAD) {
            if (duringLoad.empty()) duringLoad = lowRow();
            return;
        }
        if (!g_Navigator.CurrentScene() || g_Navigator.nGetScenesRun() == before) return;
        const uint64_t now = plat::headless::Now();
        if (!first) {
            // "功能", "載入", the first slot and yes to the question.
            first = g_Navigator.nGetScenesRun();
            start = now;
            Script(Click(300, 741, 28) + Click(1500, 640, 157) + Click(3000, 140, 140) + Click(4300, 138, 138));
            return;
        }
        if (g_Navigator.nGetScenesRun() == first) {
            if (scene.empty() && now - start >= 200) scene = lowRow();
            if (slotScreen.empty() && now - start >= 2800) slotScreen = lowRow();
            return;
        }
        if (!loadedAt) {
            loadedAt = now;
            modeLoaded = g_Shell.nGetLastRunMode();
        }
        if (now - loadedAt < 1500) return;
        loaded = lowRow();
        Capture("load-in-play");
        g_Shell.RequestLeave(1);
        g_ModalClose = 1;
    };
    g_Shell.RunGameLoop(1);
    watcher_.tick = nullptr;
    ASSERT_FALSE(loaded.empty());
    ASSERT_EQ(modeLoaded, static_cast<uint32_t>(RUN_AFTER_LOAD));
    ASSERT_FALSE(duringLoad.empty());
    ASSERT_NE(slotScreen, scene);
    EXPECT_EQ(duringLoad, slotScreen);
    EXPECT_NE(loaded, slotScreen);
    EXPECT_EQ(sb->updateDepth, depth);
}

}  // namespace

namespace {

TEST_F(GameLoop, TheTitleScreenWaitsAMinuteOrEndsOnAClickWithItsSound) {
    bool captured = false;
    const uint64_t start = plat::headless::Now();
    watcher_.tick = [&] {
        if (captured || plat::headless::Now() - start < 3000) return;
        sb->Present();
        Capture("title-screen");
        captured = true;
    };
    Script(Click(5000, 400, 300));
    EXPECT_EQ(g_Shell.nRunTitleScreen(), 0);
    EXPECT_EQ(g_GameSound.GetChannelSE(1), 128);
    EXPECT_EQ(g_GameSound.GetBGMNum(), 28);
    EXPECT_TRUE(captured);
    watcher_.tick = nullptr;
    const uint64_t quiet = plat::headless::Now();
    EXPECT_EQ(g_Shell.nRunTitleScreen(), 1);
    EXPECT_GE(plat::headless::Now() - quiet, 60000u);
}

}  // namespace
