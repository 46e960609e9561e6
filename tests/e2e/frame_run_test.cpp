// The program's start and end as the player sees them, run by tessaly-headless:
// the start-up in the game's order, the display checks, the attract loop, the
// quit question, a silent start without sound, a second instance, and the
// farewell picture with its pauses.
#include "engine/surface.h"
#include "platform/headless/headless.h"
#include "tests/e2e/frame_trace.h"
#include "tests/e2e/run_fixture.h"
#include "ui/image_library.h"

namespace {

using e2e::HeadlessRun;
namespace fs = std::filesystem;

class FrameRun : public HeadlessRun {
protected:
    std::vector<e2e::FrameStep> Steps() const { return e2e::FrameSteps(errors_, plat::headless::StartTicks()); }
    std::vector<std::string> StepNames() const { return e2e::FrameStepNames(Steps()); }
    long TimeOf(const std::string& name, int nth = 0) const { return e2e::FrameStepTime(Steps(), name, nth); }
    int Count(const std::string& name) const {
        int n = 0;
        for (const auto& s : Steps()) n += s.name == name;
        return n;
    }
    // The capture is archive image `id` of the sample set, pixel for pixel.
    bool ShowsImage(const std::string& capture, uint32_t id) const {
        e2e::Picture p;
        if (!e2e::ReadPng(dir_ / "shots" / (capture + ".png"), p)) return false;
        CSurface image;
        bool same = g_ImageLibrary.Initialize() && LoadArchiveImage(&image, id, 0) && image.width == p.width &&
                    image.height == p.height;
        for (int y = 0; same && y < p.height; ++y)
            for (int x = 0; same && x < p.width; ++x) {
                const uint32_t rgb = p.At(x, y);
                const uint16_t c =
                    static_cast<uint16_t>(((rgb >> 19) & 31) << 10 | ((rgb >> 11) & 31) << 5 | ((rgb >> 3) & 31));
                same = c == image.GetPixel16(CPoint{x, y});
            }
        g_ImageLibrary.CloseAll();
        return same;
    }
    std::string Boxes() const { return e2e::Slurp(dir_ / "shots/messagebox.log"); }
    std::string Shots() const { return "--capture-dir '" + (dir_ / "shots").string() + "'"; }
    bool AllBlack(const std::string& capture) const {
        e2e::Picture p;
        if (!e2e::ReadPng(dir_ / "shots" / (capture + ".png"), p)) return false;
        for (int y = 0; y < p.height; y += 5)
            for (int x = 0; x < p.width; x += 5)
                if (p.At(x, y) != 0) return false;
        return true;
    }
};

// The start-up takes a windowed second; the attract loop's fades take 1.3 s,
// and the title screen's sweep has its picture in place by about 3.6 s. Then
// the title menu's last row ends the game.
constexpr const char* kClickOnTitle = "4000 ldown 400 300\n4100 lup 400 300\n" TITLE_MENU_QUIT(5000, 5100);
// The title menu's quit item asks the quit question; the script answers Yes.
constexpr const char* kMenuQuitBox = "Orvane Tessaly | 要結束Orvane Tessaly嗎？ -> yes\n";

TEST_F(FrameRun, NormalStartRunsEveryStepInOrderAndEndsWithTheFarewell) {
    ASSERT_EQ(Run(std::string(kClickOnTitle) + "2500 capture title\n6000 capture farewell\n", Shots()), 1) << errors_;
    const std::vector<std::string> expected = {"windowed",
                                               "user folders",
                                               "support log",
                                               "cursors",
                                               "image library",
                                               "descrambler",
                                               "message files",
                                               "talk window",
                                               "event manager",
                                               "land grids",
                                               "system file and world reset",
                                               "navigator surfaces",
                                               "animation timers",
                                               "input hooks",
                                               "world-map resources",
                                               "sound",
                                               "movie switch",
                                               "attract loop",
                                               "title screen",
                                               "shell loop",
                                               "farewell",
                                               "teardown",
                                               "teardown done",
                                               "end"};
    EXPECT_EQ(StepNames(), expected) << errors_;
    // The windowed start waits a second; the two fades take 32 frames of 20 ms each.
    EXPECT_GE(TimeOf("user folders"), 1000);
    EXPECT_GE(TimeOf("title screen") - TimeOf("attract loop"), 2 * 32 * 20);
    // The farewell: its dissolve, 2 s, then 4 s without input.
    const long farewell = TimeOf("teardown") - TimeOf("farewell");
    EXPECT_GE(farewell, 6000);
    EXPECT_LT(farewell, 6000 + 1000);
    EXPECT_EQ(Boxes(), kMenuQuitBox);
    EXPECT_TRUE(AllBlack("title"));
    EXPECT_TRUE(ShowsImage("farewell", 1));  // the kit's farewell picture
    // The user folders came before the support log.
    EXPECT_TRUE(fs::exists(dir_ / "home/Documents/VOLN/Orvane Tessaly/SAVEDATA/SUPPORT.LOG"));
}

TEST_F(FrameRun, AClickAfterTwoSecondsEndsTheFarewell) {
    ASSERT_EQ(Run(std::string(kClickOnTitle) + "7800 ldown 10 10\n7900 lup 10 10\n"), 1) << errors_;
    const long farewell = TimeOf("teardown") - TimeOf("farewell");
    EXPECT_GE(farewell, 2000);
    EXPECT_LT(farewell, 3200);
}

TEST_F(FrameRun, TheTitleTimesOutAfterSixtySecondsAndTheAttractLoopRunsAgain) {
    ASSERT_EQ(Run("67000 ldown 400 300\n67100 lup 400 300\n" TITLE_MENU_QUIT(68000, 68100)), 1) << errors_;
    EXPECT_EQ(Count("attract loop"), 2);
    EXPECT_EQ(Count("title screen"), 2);
    EXPECT_GE(TimeOf("attract loop", 1) - TimeOf("title screen", 0), 60000);
    EXPECT_EQ(Count("shell loop"), 1);
}

struct ScreenCase {
    const char* screen;
    const char* answer;  // for the full-screen question, or ""
    int screenModeSetting;
    const char* box;  // the box expected in the log, or ""
    bool starts;
    bool fullScreen;
};

TEST_F(FrameRun, ScreenChecks) {
    const ScreenCase cases[] = {
        {"800 630 32", "", 0, "", true, false},
        {"800 630 32", "", 1, "", true, true},
        {"800 629 32", "yes", 0, "Orvane Tessaly | 為了要啟動Orvane Tessaly，畫面將成為全畫面模式。\n您同意嗎？ -> yes",
         true, true},
        {"800 629 32", "no", 0, "Orvane Tessaly | 為了要啟動Orvane Tessaly，畫面將成為全畫面模式。\n您同意嗎？ -> no",
         false, false},
        {"800 600 16", "no", 1, "Orvane Tessaly | 為了要啟動Orvane Tessaly，畫面將成為全畫面模式。\n您同意嗎？ -> no",
         false, false},
        {"799 1024 32", "", 0,
         "Orvane Tessaly 執行錯誤 | 為了要啟動Orvane Tessaly，需要有800×600以上的顯示能力。 -> ok", false, false},
        {"1024 768 15", "", 0, "Orvane Tessaly 執行錯誤 | 請使用高彩以上的螢幕驅動程式。 -> ok", false, false},
    };
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " answer " + c.answer + " setting " + std::to_string(c.screenModeSetting));
        fs::remove_all(dir_ / "home");
        fs::remove_all(dir_ / "shots");
        fs::create_directories(dir_ / "home");
        SetSetting("ScreenMode", static_cast<uint32_t>(c.screenModeSetting));
        // The start's question comes before the title menu's.
        std::string script = std::string("0 screen ") + c.screen + "\n";
        if (*c.answer) script += std::string("0 answer ") + c.answer + "\n";
        script += kClickOnTitle;
        EXPECT_EQ(Run(script, Shots()), 1) << errors_;
        EXPECT_EQ(Boxes(), (*c.box ? std::string(c.box) + "\n" : "") + (c.starts ? kMenuQuitBox : ""));
        EXPECT_EQ(Count("shell loop"), c.starts ? 1 : 0);
        EXPECT_EQ(Count("full screen"), c.starts && c.fullScreen ? 1 : 0);
        EXPECT_EQ(Count("windowed"), c.starts && !c.fullScreen ? 1 : 0);
    }
}

TEST_F(FrameRun, CloseRequestAsksTheQuitQuestion) {
    // No: play goes on until the title is clicked.
    ASSERT_EQ(Run("2500 close\n0 answer no\n" + std::string(kClickOnTitle), Shots()), 1) << errors_;
    EXPECT_EQ(Boxes(), "Orvane Tessaly | 要結束Orvane Tessaly嗎？ -> no\n" + std::string(kMenuQuitBox));
    EXPECT_EQ(Count("shell loop"), 1);
    EXPECT_EQ(Count("closing"), 0);

    // Yes: the farewell, the teardown in order and exit code 1; a second close
    // request while closing asks nothing.
    ASSERT_EQ(Run("2500 close\n0 answer yes\n4000 close\n6000 capture farewell\n", Shots()), 1) << errors_;
    EXPECT_EQ(Boxes(), "Orvane Tessaly | 要結束Orvane Tessaly嗎？ -> yes\n");
    EXPECT_TRUE(ShowsImage("farewell", 1));
    const std::vector<std::string> tail = {"closing", "farewell", "teardown", "teardown done", "end"};
    const auto names = StepNames();
    ASSERT_GE(names.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(names.end() - static_cast<long>(tail.size()), names.end()), tail);
    EXPECT_EQ(Count("shell loop"), 0);
    EXPECT_GE(TimeOf("teardown") - TimeOf("farewell"), 6000);
}

TEST_F(FrameRun, WithoutAnAudioDeviceTheGameGoesOnSilent) {
    ASSERT_EQ(Run("0 audio fail\n0 answer ok\n" + std::string(kClickOnTitle), Shots()), 1) << errors_;
    EXPECT_EQ(Boxes(),
              "Orvane Tessaly 執行錯誤 | 依現在的環境，雖然音效或ＢＧＭ無法生效，\n但是遊戲依然可以遊玩。 -> ok\n" +
                  std::string(kMenuQuitBox));
    EXPECT_EQ(Count("shell loop"), 1);
}

TEST_F(FrameRun, SoundModeOneStartsWithoutSound) {
    SetSetting("SoundMode", 1);
    ASSERT_EQ(Run("0 audio fail\n" + std::string(kClickOnTitle), Shots()), 1) << errors_;
    EXPECT_EQ(Boxes(), kMenuQuitBox);
    EXPECT_EQ(Count("sound"), 0);
}

TEST_F(FrameRun, WithoutADocumentsFolderTheStartUpEndsWithoutTheFarewell) {
    extraEnv_ = "HOME=";
    ASSERT_EQ(Run(kClickOnTitle, Shots()), 1) << errors_;
    const std::vector<std::string> expected = {"windowed", "user folders", "teardown", "teardown done", "end"};
    EXPECT_EQ(StepNames(), expected);
    EXPECT_EQ(Boxes(), "");
}

TEST_F(FrameRun, ASecondInstanceEndsAtOnceWithResultOne) {
    // flock holds the lock file that a running instance would hold.
    fs::create_directories(dir_ / "runtime");
    const std::string lock = (dir_ / "runtime").string() + "/VOLN_KESTRAL_FRAMEWINDOW-headless-$(id -u).lock";
    ASSERT_EQ(Run(kClickOnTitle, Shots(), "flock \"" + lock + "\""), 1) << errors_;
    EXPECT_TRUE(Steps().empty()) << errors_;
    EXPECT_EQ(Boxes(), "");
}

}  // namespace

namespace {

// The quit question as the player answers it in the drawn box: keys, in the
// order a script gives them; whether the game then closes.
struct QuitKeys {
    const char* keys;  // script lines after the close request at 2500
    bool closes;
};

TEST_F(FrameRun, TheDrawnQuitQuestionIsAnsweredWithTheKeyboard) {
    const QuitKeys cases[] = {
        {"2600 key 27\n", false},               // Esc: No
        {"2600 key 78\n", false},               // N
        {"2600 key 9\n2700 key 13\n", false},   // Tab to No, Enter
        {"2600 key 39\n2700 key 32\n", false},  // right arrow to No, Space
        {"2600 key 13\n", true},                // Enter: the default Yes
        {"2600 key 89\n", true},                // Y
    };
    for (const QuitKeys& c : cases) {
        SCOPED_TRACE(c.keys);
        fs::remove_all(dir_ / "shots");
        std::string script = "2500 close\n0 answer input\n2550 capture question\n" + std::string(c.keys);
        if (!c.closes) script += kClickOnTitle;
        ASSERT_EQ(Run(script, Shots()), 1) << errors_;
        EXPECT_EQ(Boxes(), std::string("Orvane Tessaly | 要結束Orvane Tessaly嗎？ -> ") + (c.closes ? "yes" : "no") +
                               "\n" + (c.closes ? "" : kMenuQuitBox));
        EXPECT_EQ(Count("closing"), c.closes ? 1 : 0);
        EXPECT_EQ(Count("shell loop"), c.closes ? 0 : 1);
        // The box was on the page while the question waited.
        EXPECT_FALSE(AllBlack("question"));
    }
}

TEST_F(FrameRun, AnAnsweredQuitQuestionLeavesACaptureOfTheDrawnBox) {
    ASSERT_EQ(Run("2500 close\n0 answer no\n2600 capture after\n" + std::string(kClickOnTitle), Shots()), 1) << errors_;
    e2e::Picture box;
    ASSERT_TRUE(e2e::ReadPng(dir_ / "shots/messagebox-1.png", box));
    // Centred on the page: the middle is the box's grey face, the corners black.
    EXPECT_EQ(box.At(400, 300) & 0xF8F8F8, 0xC0C0C0u & 0xF8F8F8);
    EXPECT_EQ(box.At(5, 5), 0u);
    EXPECT_EQ(box.At(795, 595), 0u);
    // Left and right of the middle, the box's edges lie the same distance away.
    int left = 400, right = 400;
    while (left > 0 && box.At(left - 1, 300) != 0) --left;
    while (right < 799 && box.At(right + 1, 300) != 0) ++right;
    EXPECT_NEAR(left + right, 800, 2);
    EXPECT_TRUE(AllBlack("after"));  // the picture underneath is back
}

// Without a picture archive in "TW\" the start shows message 3 and ends.
TEST_F(FrameRun, WithoutPictureArchivesTheStartShowsMessage3AndEnds) {
    // A program folder of its own: the program and its data, less TW\*.QZG.
    const fs::path prog = dir_ / "prog";
    fs::create_directories(prog);
    for (const auto& e : fs::directory_iterator(TESSALY_BIN_DIR)) {
        const std::string name = e.path().filename().string();
        if (name == "tessaly-headless" || e.is_directory())
            fs::copy(e.path(), prog / name, fs::copy_options::recursive);
    }
    for (const auto& e : fs::directory_iterator(prog / "TW"))
        if (e.path().extension() == ".QZG") fs::remove(e.path());
    const std::string script = (dir_ / "run.script").string();
    std::ofstream(script) << "0 answer ok\n";
    const std::string cmd = "env HOME='" + (dir_ / "home").string() +
                            "' XDG_CONFIG_HOME= XDG_DOCUMENTS_DIR= " + "XDG_RUNTIME_DIR='" + dir_.string() + "' '" +
                            (prog / "tessaly-headless").string() + "' --script '" + script + "' " + Shots() +
                            " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(Boxes(), "Orvane Tessaly 執行錯誤 | 沒有能顯示圖像的檔案。 -> ok\n");
}

}  // namespace
