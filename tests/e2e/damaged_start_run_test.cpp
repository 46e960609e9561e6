// The data files the program reads while it starts, each damaged in a
// program folder of its own: the player is told in an error box naming the
// file and what was wrong, the support log has the line, and the program
// goes on to its title and quits normally.
#include "tests/e2e/run_fixture.h"

#include <string>

namespace {

namespace fs = std::filesystem;

using DamagedStartRun = e2e::HeadlessRun;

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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        fs::remove_all(dir_ / "program");
        fs::remove_all(dir_ / "home");
        fs::remove_all(dir_ / "captures");
        fs::create_directories(dir_ / "home");
        fs::create_directories(dir_ / "captures");
        SetSetting("MovieMode", 1);
        const fs::path folder = CopyProgramFolderWithout("");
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

}  // namespace
