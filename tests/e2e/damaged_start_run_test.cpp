// The data files the program reads while it starts, each damaged in a
// program folder of its own: the player is told in an error box naming the
// file and what was wrong, the support log has the line, and the program
// goes on to its title and quits normally.
#include "tests/e2e/run_fixture.h"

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
        // The title menu after the box: the red tile of "重新開始" at the upper left.
        e2e::Picture after;
        ASSERT_TRUE(e2e::ReadPng(captures / "after.png", after));
        const auto red = [](uint32_t c) { return (c >> 16 & 0xFF) > 150 && (c >> 8 & 0xFF) < 110 && (c & 0xFF) < 90; };
        EXPECT_GT(e2e::Count(after, e2e::Area{60, 80, 130, 200}, red), 800);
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

}  // namespace
