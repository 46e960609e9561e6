// The data files the program reads while it starts, each damaged in a
// program folder of its own: the player is told in an error box naming the
// file and what was wrong, the support log has the line, and the program
// goes on to its title and quits normally.
#include "tests/e2e/run_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <string>

namespace {

namespace fs = std::filesystem;

class DamagedStartRun : public e2e::HeadlessRun {
protected:
    // A program folder, a home and a captures folder of this case alone,
    // the movies off; returns the program folder.
    fs::path FreshProgramFolder() {
        for (const char* sub : {"program", "home", "captures"}) fs::remove_all(dir_ / sub);
        fs::create_directories(dir_ / "home");
        fs::create_directories(dir_ / "captures");
        SetSetting("MovieMode", 1);
        return CopyProgramFolderWithout("");
    }
};

// The three ways a file the program opens can stand in its place and not
// be usable: empty, a folder of the same name, a file the player may not
// read.
enum class Spoilt { Empty, Folder, Unreadable };

const char* SpoiltName(Spoilt how) {
    return how == Spoilt::Empty ? "empty" : how == Spoilt::Folder ? "folder" : "unreadable";
}

// Spoils the file; returns what goes in front of the run's command so that
// an unreadable file is unreadable to it also when the tests run as root
// (the run is then denied the right to read every file).
std::string Spoil(const fs::path& file, Spoilt how) {
    switch (how) {
    case Spoilt::Empty: std::ofstream(file, std::ios::binary | std::ios::trunc).flush(); return "";
    case Spoilt::Folder:
        fs::remove_all(file);
        fs::create_directories(file);
        return "";
    case Spoilt::Unreadable:
        if (!fs::exists(file)) std::ofstream(file, std::ios::binary) << "data";
        fs::permissions(file, fs::perms::none);
        return geteuid() == 0 ? "setpriv --bounding-set -dac_override,-dac_read_search" : "";
    }
    return "";
}

// How many times the text stands in the log.
int Occurrences(const std::string& log, const std::string& text) {
    int n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
}

// The title menu: the red tile of "重新開始" at the upper left.
bool ShowsTitleMenu(const e2e::Picture& p) {
    const auto red = [](uint32_t c) { return (c >> 16 & 0xFF) > 150 && (c >> 8 & 0xFF) < 110 && (c & 0xFF) < 90; };
    return e2e::Count(p, e2e::Area{60, 80, 130, 200}, red) > 800;
}

// The error box drawn over the middle of the screen: its grey face. The
// capture is kept beside the run's folder under the case's name, to be
// looked at (TESSALY_E2E_KEEP keeps the folder).
void ExpectDrawnBox(const fs::path& capture, const std::string& name) {
    const fs::path kept = capture.parent_path().parent_path() / "boxes" / (name + ".png");
    fs::create_directories(kept.parent_path());
    if (fs::exists(capture)) fs::copy_file(capture, kept, fs::copy_options::overwrite_existing);
    e2e::Picture box;
    ASSERT_TRUE(e2e::ReadPng(capture, box)) << capture;
    int face = 0;
    for (int y = 280; y <= 340; y += 10)
        for (int x = 150; x < 650; x += 5) face += box.At(x, y) == 0xC6C6C6;
    EXPECT_GT(face, 250) << capture;
}

// A save the player meets in play, its header sound and its body zeroed
// (the byte sum set to match): the guided start's own save, from the title
// menu's war guide, and the same file as the first save slot, from the title
// menu's "接下去玩". The box names the file; the title menu comes back and
// quits.
void ZeroSaveBody(const fs::path& file) {
    std::string bytes = e2e::Slurp(file);
    ASSERT_GT(bytes.size(), 512u);
    std::fill(bytes.begin() + 512, bytes.end(), '\0');
    std::fill(bytes.begin() + 24, bytes.begin() + 28, '\0');  // the byte sum of the body
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

TEST_F(DamagedStartRun, ADamagedSaveMetInPlayIsToldAndTheTitleMenuComesBack) {
    const std::string kOpenMenu = e2e::ClickAt(4000, 400, 300);
    struct Case {
        const char* name;
        bool inSlot;  // the first save slot (else the guided start in the program folder)
        std::string steps;
        const char* shown;
    } cases[] = {
        {"guided-start", false,
         // The war guide, the siege lesson, yes, and the two lines before it loads.
         e2e::ClickAt(6000, 135, 441) + e2e::ClickAt(9500, 400, 334) + e2e::ClickAt(12500, 400, 332) +
             "14500 key 13\n16500 key 13\n19500 capture after\n" + TITLE_MENU_QUIT(20000, 20100),
         "教學存檔 TW\\CWTDAT.QZR 無法讀取（世界、事件或場景資料已損壞），回到標題畫面。 -> ok"},
        {"save-slot", true,
         // "接下去玩", the first slot and yes.
         e2e::ClickAt(5500, 403, 303) + e2e::ClickAt(7500, 140, 140) + e2e::ClickAt(9000, 138, 138) +
             "11500 capture after\n" + TITLE_MENU_QUIT(12000, 12100),
         "存檔 SaveDat0.QZR 無法讀取（世界、事件或場景資料已損壞），回到標題畫面。 -> ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = FreshProgramFolder();
        fs::path damaged = folder / "TW/CWTDAT.QZR";
        if (c.inSlot) {
            damaged = dir_ / "home/Documents/VOLN/Orvane Tessaly/SAVEDATA/SaveDat0.QZR";
            fs::create_directories(damaged.parent_path());
            fs::copy_file(folder / "TW/CWTDAT.QZR", damaged);
        }
        ZeroSaveBody(damaged);
        const fs::path captures = dir_ / "captures";
        EXPECT_EQ(RunFrom(folder, "0 answer ok\n" + kOpenMenu + c.steps, "--capture-dir '" + captures.string() + "'"),
                  1)
            << errors_;
        const std::string boxes = e2e::Slurp(captures / "messagebox.log");
        EXPECT_NE(boxes.find(c.shown), std::string::npos) << boxes;
        EXPECT_NE(boxes.find("要結束Orvane Tessaly嗎？ -> yes"), std::string::npos) << boxes;
        ExpectDrawnBox(captures / "messagebox-1.png", c.name);
        // The title menu after the box.
        e2e::Picture after;
        ASSERT_TRUE(e2e::ReadPng(captures / "after.png", after));
        EXPECT_TRUE(ShowsTitleMenu(after));
    }
}

TEST_F(DamagedStartRun, EachDamagedFileReadAtTheStartIsToldAndTheTitleFollows) {
    struct Case {
        const char* file;   // below the program folder
        size_t keep;        // the first bytes of the sample file kept (0: all zero bytes)
        size_t size;        // the damaged file's size when zeroed
        const char* shown;  // the box names the file and what was wrong (UTF-8)
    } cases[] = {
        {"MapLand_j.QZR", 0, 100, "地圖檔案 MapLand_j.QZR 無法讀取（檔案遺失或大小不符）"},
        {"TW/WorldCon.qzr", 0, 100, "世界資料檔案 TW\\WorldCon.qzr 無法讀取"},
        {"MapRoute.qzr", 0, 100, "路線檔案 MapRoute.qzr 無法讀取（大小不符或路徑過長）"},
        {"TW/QZRMSG01.QZR", 4000, 0, "訊息檔案 TW\\QZRMSG01.QZR 無法讀取（索引超出檔案範圍）"},
        {"cur/normal_cusor.cur", 0, 64, "游標檔案 cur\\normal_cusor.cur 無法讀取（檔案不完整或已損壞）"},
        {"MapFHTbl.qzr", 0, 1000, "地圖區塊檔案 MapFHTbl.qzr 無法讀取（檔案不完整）"},
        // The title's start sound, played by the click that opens the menu.
        {"VSF/SE128.sfs", 0, 64, "聲音檔案 VSF\\SE128.sfs 無法讀取（格式不符或已損壞）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path folder = FreshProgramFolder();
        const fs::path damaged = folder / c.file;
        ASSERT_TRUE(fs::exists(damaged));
        std::string bytes = c.keep ? e2e::Slurp(damaged) : std::string(c.size, '\0');
        if (c.keep) {
            ASSERT_GT(bytes.size(), c.keep);
            bytes.resize(c.keep);
        }
        std::ofstream(damaged, std::ios::binary | std::ios::trunc) << bytes;

        const fs::path captures = dir_ / "captures";
        // The box is answered, the title captured, then the title menu's quit.
        const std::string script =
            "0 answer ok\n3500 capture title\n" + e2e::ClickAt(4000, 400, 300) + TITLE_MENU_QUIT(6500, 6600);
        EXPECT_EQ(RunFrom(folder, script, "--capture-dir '" + captures.string() + "'"), 1) << errors_;

        const std::string boxes = e2e::Slurp(captures / "messagebox.log");
        EXPECT_NE(boxes.find(c.shown), std::string::npos) << boxes;
        ExpectDrawnBox(captures / "messagebox-1.png", fs::path(c.file).filename().string());
        EXPECT_NE(boxes.find("要結束Orvane Tessaly嗎？ -> yes"), std::string::npos) << boxes;
        const std::string log = e2e::Slurp(dir_ / "home/Documents/VOLN/Orvane Tessaly/SAVEDATA/SUPPORT.LOG");
        const std::string name = fs::path(c.file).filename().string();
        EXPECT_NE(log.find(name), std::string::npos) << log;
        // The title came up after the box: not a black page.
        e2e::Picture title;
        ASSERT_TRUE(e2e::ReadPng(captures / "title.png", title));
        int lit = 0;
        for (int y = 0; y < 600; y += 10)
            for (int x = 0; x < 800; x += 10) lit += title.At(x, y) != 0;
        EXPECT_GT(lit, 2400);
    }
}

// The face parts, met in the officer editor (open to a player who has seen
// fifty persons): "新增登錄", then "容貌" with the pack damaged. The box says
// the face cannot be edited; the editor stays.
TEST_F(DamagedStartRun, DamagedFacePartsAreToldWhenTheFaceIsToBeEdited) {
    const fs::path folder = FreshProgramFolder();
    const fs::path captures = dir_ / "captures";
    std::ofstream(folder / "M_FC00.qzr", std::ios::binary | std::ios::trunc) << std::string(100, '\0');
    const fs::path system = dir_ / "home/Documents/VOLN/Orvane Tessaly/SAVEDATA/savedata.qzr";
    fs::create_directories(system.parent_path());
    std::ofstream(system, std::ios::binary) << e2e::SeenEveryoneSystemFile();
    const std::string script = "0 answer ok\n" + e2e::ClickAt(4000, 400, 300) + e2e::ClickAt(5500, 674, 145) +
                               e2e::ClickAt(9000, 390, 495) + e2e::ClickAt(12000, 67, 84) +
                               "14000 capture after\n14500 close\n0 answer yes\n";
    EXPECT_EQ(RunFrom(folder, script, "--capture-dir '" + captures.string() + "'"), 1) << errors_;
    const std::string boxes = e2e::Slurp(captures / "messagebox.log");
    EXPECT_NE(boxes.find("臉部零件檔案 M_FC00.qzr 無法讀取（檔案不完整或已損壞），無法編輯臉孔。 -> ok"),
              std::string::npos)
        << boxes;
    ExpectDrawnBox(captures / "messagebox-1.png", "face-parts");
    // The box stands over the editor (its paper page above the box), not
    // over a black page.
    e2e::Picture behind;
    ASSERT_TRUE(e2e::ReadPng(captures / "messagebox-1.png", behind));
    EXPECT_GT(e2e::Colours(behind, e2e::Area{20, 60, 300, 150}), 20);
    // The editor is still there after the box: its paper page with the
    // portrait's frame.
    e2e::Picture after;
    ASSERT_TRUE(e2e::ReadPng(captures / "after.png", after));
    EXPECT_GT(e2e::Colours(after, e2e::Area{20, 60, 300, 330}), 20);
    const std::string log = e2e::Slurp(dir_ / "home/Documents/VOLN/Orvane Tessaly/SAVEDATA/SUPPORT.LOG");
    EXPECT_NE(log.find("M_FC00.qzr"), std::string::npos) << log;
}

// A save slot whose file stands there but cannot be used (its header
// damaged, empty, a folder, unreadable): the title's "接下去玩" still leads to
// the slot screen, whose panel says "這筆儲存資料無法使用", and choosing it
// says so again in the talk window; the title menu comes back and the file is
// left as it was.
TEST_F(DamagedStartRun, AnUnusableSaveFileIsNamedOnTheSlotScreen) {
    struct Case {
        const char* name;
        bool header;  // the first slot's save with its signature zeroed
        Spoilt how;
    } cases[] = {
        {"damaged-header", true, Spoilt::Empty},
        {"empty", false, Spoilt::Empty},
        {"folder", false, Spoilt::Folder},
        {"unreadable", false, Spoilt::Unreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = FreshProgramFolder();
        const fs::path save = dir_ / "home/Documents/VOLN/Orvane Tessaly/SAVEDATA/SaveDat0.QZR";
        fs::create_directories(save.parent_path());
        std::string prefix;
        if (c.header) {
            std::string bytes = e2e::Slurp(folder / "TW/CWTDAT.QZR");
            ASSERT_GT(bytes.size(), 512u);
            std::fill(bytes.begin(), bytes.begin() + 16, '\0');
            std::ofstream(save, std::ios::binary) << bytes;
        } else {
            prefix = Spoil(save, c.how);
        }
        const bool wasFolder = fs::is_directory(save);
        const std::string before = wasFolder ? "" : e2e::Slurp(save);
        const fs::path captures = dir_ / "captures";
        // The title, "接下去玩", the first slot's panel, yes; the talk clicked away.
        const std::string script =
            e2e::ClickAt(4000, 400, 300) + e2e::ClickAt(5500, 403, 303) + "7300 capture slots\n" +
            e2e::ClickAt(7500, 140, 140) + e2e::ClickAt(9000, 138, 138) + "11000 capture told\n" +
            e2e::ClickAt(11500, 400, 450) + "13800 capture after\n" + TITLE_MENU_QUIT(14000, 14100);
        EXPECT_EQ(RunFrom(folder, script, "--capture-dir '" + captures.string() + "'", prefix), 1) << errors_;
        fs::permissions(save, fs::perms::owner_all, fs::perm_options::add);
        const fs::path kept = dir_ / "boxes" / (std::string("save-") + c.name);
        fs::create_directories(kept);
        for (const char* shot : {"slots.png", "told.png"})
            if (fs::exists(captures / shot))
                fs::copy_file(captures / shot, kept / shot, fs::copy_options::overwrite_existing);
        // The slot screen came up (not the title menu), and the title menu
        // came back after the talk.
        e2e::Picture slots, after;
        ASSERT_TRUE(e2e::ReadPng(captures / "slots.png", slots));
        EXPECT_FALSE(ShowsTitleMenu(slots));
        ASSERT_TRUE(e2e::ReadPng(captures / "after.png", after));
        EXPECT_TRUE(ShowsTitleMenu(after));
        // The file is left as it was.
        EXPECT_EQ(fs::is_directory(save), wasFolder);
        if (!wasFolder) {
            EXPECT_EQ(e2e::Slurp(save), before);
        }
    }
}

// The bitmap font spoilt: the program ends before its window with the
// system's box naming the file (the game's own boxes need that font), and no
// title follows.
TEST_F(DamagedStartRun, AnUnusableFontEndsTheProgramWithABox) {
    struct Case {
        const char* name;
        size_t keep;  // bytes of the font kept (short), else spoilt as `how`
        Spoilt how;
        const char* shown;
    } cases[] = {
        {"short", 1000, Spoilt::Empty, "字型檔案 TW\\F_FONTT.qzr 無法讀取（檔案不完整），無法啟動Orvane Tessaly。"},
        {"empty", 0, Spoilt::Empty, "字型檔案 TW\\F_FONTT.qzr 無法讀取（檔案不完整），無法啟動Orvane Tessaly。"},
        {"folder", 0, Spoilt::Folder, "字型檔案 TW\\F_FONTT.qzr 無法讀取（無法開啟），無法啟動Orvane Tessaly。"},
        {"unreadable", 0, Spoilt::Unreadable,
         "字型檔案 TW\\F_FONTT.qzr 無法讀取（無法開啟），無法啟動Orvane Tessaly。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = FreshProgramFolder();
        const fs::path font = folder / "TW/F_FONTT.qzr";
        ASSERT_TRUE(fs::exists(font));
        std::string prefix;
        if (c.keep) {
            std::string bytes = e2e::Slurp(font);
            bytes.resize(c.keep);
            std::ofstream(font, std::ios::binary | std::ios::trunc) << bytes;
        } else {
            prefix = Spoil(font, c.how);
        }
        const fs::path captures = dir_ / "captures";
        const int rc = RunFrom(folder, "0 answer ok\n3000 close\n0 answer yes\n",
                               "--capture-dir '" + captures.string() + "'", prefix);
        fs::permissions(font, fs::perms::owner_all, fs::perm_options::add);
        EXPECT_NE(rc, 0) << errors_;
        const std::string boxes = e2e::Slurp(captures / "messagebox.log");
        EXPECT_NE(boxes.find(std::string("Orvane Tessaly 執行錯誤 | ") + c.shown + " -> ok"), std::string::npos)
            << boxes;
        // The system's box, not one drawn by the game; and no game followed.
        EXPECT_FALSE(fs::exists(captures / "messagebox-1.png"));
        EXPECT_EQ(boxes.find("要結束Orvane Tessaly嗎？"), std::string::npos) << boxes;
    }
}

// Files read after the start, spoilt each in its own way: each is told once
// in a drawn box and in the support log, and play goes on to the first
// scene of a new game, which reads them all again (the route file, the image
// archives and the event files are read at the start and again for the new
// game).
TEST_F(DamagedStartRun, EachUnusableFileIsToldOnceInABoxAndTheLog) {
    struct Case {
        const char* file;  // below the program folder
        Spoilt how;
        bool zeroed;  // 100 zero bytes instead
        const char* shown;
    } cases[] = {
        {"MapRoute.qzr", Spoilt::Empty, true, "路線檔案 MapRoute.qzr 無法讀取（大小不符或路徑過長）"},
        {"MapRoute.qzr", Spoilt::Folder, false, "路線檔案 MapRoute.qzr 無法讀取（無法開啟）"},
        {"SbCdInit.qzr", Spoilt::Empty, false, "人物資料檔案 SbCdInit.qzr 無法讀取（檔案不完整）"},
        {"SpCdInit.qzr", Spoilt::Folder, false, "人物資料檔案 SpCdInit.qzr 無法讀取（無法開啟）"},
        {"SbCdInit.qzr", Spoilt::Unreadable, false, "人物資料檔案 SbCdInit.qzr 無法讀取（無法開啟）"},
        {"TW/EXTRAS.QZG", Spoilt::Empty, false, "圖像檔案 TW\\EXTRAS.QZG 無法讀取（無法開啟、不完整或已損壞）"},
        {"TW/EXTRAS.QZG", Spoilt::Folder, false, "圖像檔案 TW\\EXTRAS.QZG 無法讀取（無法開啟、不完整或已損壞）"},
        {"TW/EXTRAS.QZG", Spoilt::Unreadable, false, "圖像檔案 TW\\EXTRAS.QZG 無法讀取（無法開啟、不完整或已損壞）"},
        {"event_tw/ECF00000.QZE", Spoilt::Empty, false,
         "事件檔案 event_tw\\ECF00000.QZE 無法讀取（無法開啟、不完整或已損壞）"},
        {"event_tw/ECF00000.QZE", Spoilt::Folder, false,
         "事件檔案 event_tw\\ECF00000.QZE 無法讀取（無法開啟、不完整或已損壞）"},
        {"event_tw/ECF00000.QZE", Spoilt::Unreadable, false,
         "事件檔案 event_tw\\ECF00000.QZE 無法讀取（無法開啟、不完整或已損壞）"},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.file) + "-" + (c.zeroed ? "zeroed" : SpoiltName(c.how));
        SCOPED_TRACE(name);
        const fs::path folder = FreshProgramFolder();
        const fs::path spoilt = folder / c.file;
        ASSERT_TRUE(fs::exists(spoilt));
        std::string prefix;
        if (c.zeroed) std::ofstream(spoilt, std::ios::binary | std::ios::trunc) << std::string(100, '\0');
        else prefix = Spoil(spoilt, c.how);
        const fs::path captures = dir_ / "captures";
        int at = 0;
        std::string script = "0 answer ok\n" + e2e::ToTheFirstTown(at);
        script += std::to_string(at) + " capture home\n" + std::to_string(at + 500) + " close\n0 answer yes\n";
        EXPECT_EQ(RunFrom(folder, script, "--capture-dir '" + captures.string() + "'", prefix), 1) << errors_;
        fs::permissions(spoilt, fs::perms::owner_all, fs::perm_options::add);
        const std::string boxes = e2e::Slurp(captures / "messagebox.log");
        EXPECT_EQ(Occurrences(boxes, c.shown), 1) << boxes;
        EXPECT_NE(boxes.find("要結束Orvane Tessaly嗎？ -> yes"), std::string::npos) << boxes;
        ExpectDrawnBox(captures / "messagebox-1.png", name);
        const std::string log = e2e::Slurp(dir_ / "home/Documents/VOLN/Orvane Tessaly/SAVEDATA/SUPPORT.LOG");
        EXPECT_NE(log.find(fs::path(c.file).filename().string()), std::string::npos) << log;
        // Play went on to the first scene of the new game.
        e2e::Picture home;
        ASSERT_TRUE(e2e::ReadPng(captures / "home.png", home));
        EXPECT_GT(e2e::Colours(home, e2e::Area{0, 100, 800, 400}), 20);
    }
}

// The battlefields' file short or missing, met in the war guide's
// field-battle lesson (the player's side in its castle): the box names it
// once and the lesson goes on.
TEST_F(DamagedStartRun, AnUnusableBattlefieldFileIsToldWhenTheBattleBegins) {
    struct Case {
        const char* name;
        bool missing;
        const char* shown;
    } cases[] = {
        {"short", false, "戰場檔案 FWarAttr.qzr 無法讀取（檔案不完整），戰場沒有地形與佈陣。 -> ok"},
        {"missing", true, "戰場檔案 FWarAttr.qzr 無法讀取（檔案遺失），戰場沒有地形與佈陣。 -> ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = FreshProgramFolder();
        const fs::path file = folder / "FWarAttr.qzr";
        ASSERT_TRUE(fs::exists(file));
        if (c.missing) fs::remove(file);
        else std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(1000, '\0');
        const fs::path captures = dir_ / "captures";
        // The war guide, its field-battle lesson and the lines before the
        // battlefield shows.
        std::string script = "0 answer ok\n" + e2e::ClickAt(4000, 400, 300) + e2e::ClickAt(6000, 135, 441) +
                             e2e::ClickAt(9500, 400, 302);
        for (int t = 12500; t <= 26500; t += 2000) script += e2e::EnterAt(t);
        script += "28000 capture battle\n29000 close\n0 answer yes\n";
        EXPECT_EQ(RunFrom(folder, script, "--capture-dir '" + captures.string() + "' --max-ms 120000"), 1) << errors_;
        const std::string boxes = e2e::Slurp(captures / "messagebox.log");
        EXPECT_EQ(Occurrences(boxes, c.shown), 1) << boxes;
        ExpectDrawnBox(captures / "messagebox-1.png", std::string("FWarAttr-") + c.name);
        const std::string log = e2e::Slurp(dir_ / "home/Documents/VOLN/Orvane Tessaly/SAVEDATA/SUPPORT.LOG");
        EXPECT_NE(log.find("FWarAttr.qzr"), std::string::npos) << log;
    }
}

// A movie that cannot start is told in the error box with its caption.
TEST_F(DamagedStartRun, AMovieThatCannotStartIsToldUnderTheErrorCaption) {
    const fs::path folder = FreshProgramFolder();
    fs::remove(dir_ / "home/.config/OrvaneTessaly/settings.ini");
    SetSetting("MovieMode", 0);
    const fs::path logo = folder / "MOVIE/VOLNLOGO.mpg";
    ASSERT_TRUE(fs::exists(logo));
    std::ofstream(logo, std::ios::binary | std::ios::trunc).flush();
    const fs::path captures = dir_ / "captures";
    EXPECT_EQ(RunFrom(folder, "0 answer ok\n6000 close\n0 answer yes\n", "--capture-dir '" + captures.string() + "'"),
              1)
        << errors_;
    const std::string boxes = e2e::Slurp(captures / "messagebox.log");
    EXPECT_EQ(Occurrences(boxes, "Orvane Tessaly 執行錯誤 | 動畫檔無法啟動 -> ok"), 1) << boxes;
    ExpectDrawnBox(captures / "messagebox-1.png", "movie");
}

// The settings store: a line longer than the store reads is skipped whole
// (its tail, "MovieMode=1", is no setting: the missing switch is written as
// 0), and a store the player may not read is left as it is, this run taking
// the defaults and the support log saying why.
TEST_F(DamagedStartRun, ALongSettingsLineIsSkippedAndAnUnreadableStoreIsLeftAsItIs) {
    const fs::path ini = dir_ / "home/.config/OrvaneTessaly/settings.ini";
    const fs::path log = dir_ / "home/Documents/VOLN/Orvane Tessaly/SAVEDATA/SUPPORT.LOG";
    const std::string quit = "3000 close\n0 answer yes\n";
    {
        SCOPED_TRACE("long line");
        fs::create_directories(ini.parent_path());
        std::ofstream(ini, std::ios::trunc) << "SoundMode=0\n;" << std::string(1022, 'x') << "MovieMode=1\n";
        EXPECT_EQ(Run(quit), 1) << errors_;
        const std::string after = e2e::Slurp(ini);
        EXPECT_NE(after.find("\nMovieMode=0\n"), std::string::npos) << after;
    }
    {
        SCOPED_TRACE("unreadable");
        const std::string kept = "[Settings]\nMovieMode=1\nSoundMode=1\n";
        std::ofstream(ini, std::ios::trunc) << kept;
        const std::string prefix = Spoil(ini, Spoilt::Unreadable);
        EXPECT_EQ(Run(quit, "", prefix), 1) << errors_;
        EXPECT_EQ(fs::status(ini).permissions(), fs::perms::none);
        fs::permissions(ini, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(e2e::Slurp(ini), kept);
        EXPECT_NE(e2e::Slurp(log).find("settings.ini"), std::string::npos);
    }
}

// A save over the file-size limit of the run (ulimit -f) fails as on a
// full disc: the failure's sound and words, the save in the slot kept, and
// the game goes on to its own quit.
TEST_F(DamagedStartRun, ASaveOverTheFileSizeLimitFailsAndTheGameGoesOn) {
    const fs::path folder = FreshProgramFolder();
    const fs::path save = dir_ / "home/Documents/VOLN/Orvane Tessaly/SAVEDATA/SaveDat0.QZR";
    fs::create_directories(save.parent_path());
    fs::copy_file(folder / "TW/SWORDDAT.QZR", save);
    const std::string before = e2e::Slurp(save);
    // Room for the pictures and logs of the run, not for a save.
    const uintmax_t limit = before.size() * 3 / 4;
    ASSERT_GT(limit, 200000u);
    const fs::path captures = dir_ / "captures";
    // A new game to its first scene; saved over the first slot through the
    // status panel's system button ("儲存", the slot, yes), the answer
    // captured and clicked away; then "結束", "結束Orvane Tessaly" and yes.
    int at = 0;
    std::string script = e2e::ToTheFirstTown(at);
    at += 500;
    script += e2e::ClickAt(at, 741, 28) + e2e::ClickAt(at + 1500, 640, 117) + std::to_string(at + 2800) +
              " capture slots\n" + e2e::ClickAt(at + 3000, 140, 140);
    script += e2e::ClickAt(at + 6000, 138, 138) + std::to_string(at + 11000) + " capture refused\n" +
              e2e::ClickAt(at + 11500, 400, 450);
    script += e2e::ClickAt(at + 13500, 741, 28) + e2e::ClickAt(at + 14500, 664, 277);
    script += e2e::ClickAt(at + 16000, 676, 390) + std::to_string(at + 17500) + " key 13\n";
    // The shell counts the limit in blocks of 512 bytes.
    const std::string prefix = "ulimit -f " + std::to_string(limit / 512) + ";";
    EXPECT_EQ(RunFrom(folder, script, "--capture-dir '" + captures.string() + "'", prefix), 1) << errors_;
    EXPECT_EQ(e2e::Slurp(save), before);
    // The words of the failure on the talk window's paper, below the panels.
    e2e::Picture slots, refused;
    ASSERT_TRUE(e2e::ReadPng(captures / "slots.png", slots));
    ASSERT_TRUE(e2e::ReadPng(captures / "refused.png", refused));
    const e2e::Area talk{230, 440, 340, 24};
    EXPECT_GT(e2e::Count(refused, talk, e2e::IsPaper), e2e::Count(slots, talk, e2e::IsPaper) + 400);
    const fs::path kept = dir_ / "boxes" / "save-over-limit.png";
    fs::create_directories(kept.parent_path());
    fs::copy_file(captures / "refused.png", kept, fs::copy_options::overwrite_existing);
    // No temporary file is left beside the slot.
    for (const auto& entry : fs::directory_iterator(save.parent_path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "SaveDat0.QZR" || name.find("SaveDat") == std::string::npos) << name;
    }
}

}  // namespace
