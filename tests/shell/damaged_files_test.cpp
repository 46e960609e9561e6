// Damaged data files: each loader that refuses one tells the player in an
// error box naming the file and what was wrong, writes the line into the
// support log and leaves the game able to go on. Each case runs in a program
// folder and a home of its own.
#include "app/settings.h"
#include "engine/codec_tables.h"
#include "engine/file.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "shell/file_reports.h"
#include "shell/save_slots.h"
#include "tests/platform/temp_dir.h"
#include "tests/shell/support_log_lines.h"
#include "ui/cursor_set.h"
#include "ui/message_text.h"
#include "world/place_table.h"
#include "world/world_data.h"
#include "worldmap/map_picture_cache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path g_program;

std::string InTestProgram(const std::string& name) {
    std::string native = name;
    for (char& c : native)
        if (c == '\\') c = '/';
    return (g_program / native).string();
}

void Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class DamagedFiles : public testing::Test {
protected:
    void SetUp() override {
        home_ = testdir::Fresh("damaged");
        g_program = home_ / "program";
        fs::create_directories(g_program);
        const char* old = std::getenv("HOME");
        oldHome_ = old ? old : "";
        setenv("HOME", home_.c_str(), 1);
        unsetenv("XDG_DOCUMENTS_DIR");
        ASSERT_TRUE(bCreateUserFolders());
        RegisterFolderPaths({InTestProgram, GetSaveFolderPath, GetPartsFolderPath, GetUserFolderPath});
        plat::headless::Reset();
    }
    void TearDown() override {
        RegisterFolderPaths({GetProgramFolderPath, GetSaveFolderPath, GetPartsFolderPath, GetUserFolderPath});
        setenv("HOME", oldHome_.c_str(), 1);
        // The tables the cases emptied come back from the sample data.
        GetPlaceTable().Reset();
        g_MapPictureCache.LoadBlockPlaces();
        fs::remove_all(home_);
    }
    // The support log's lines as UTF-8.
    static std::vector<std::string> LogLines() {
        return shelltest::ReadSupportLogLines(ResolveFolderPath("SUPPORT.LOG", FOLDER_SAVE));
    }
    fs::path home_;
    std::string oldHome_;
};

struct DamageCase {
    const char* file;            // below the program folder ("" for a save)
    std::vector<uint8_t> bytes;  // what the damaged file holds
    std::function<void()> load;  // the loader that meets it
    const char* box;             // the box's text (UTF-8)
    const char* log;             // the support log's line (UTF-8)
};

// Two messages, the second's offset past the file's end; stored through the
// message table as on disc.
std::vector<uint8_t> MessageFileWithAnOffsetPastItsEnd() {
    std::vector<uint8_t> image = {2, 0, 10, 0, 0, 0, 200, 0, 0, 0, 'a', 0};
    for (uint8_t& b : image) b = codec::kMessageTable[b];
    return image;
}

TEST_F(DamagedFiles, EachRefusalShowsABoxNamingTheFileAndWritesTheSupportLogLine) {
    const DamageCase cases[] = {
        {"MapRoute.qzr", std::vector<uint8_t>(100, 0), [] { GetPlaceTable().Reset(); },
         "路線檔案 MapRoute.qzr 無法讀取（大小不符或路徑過長），各地之間的路線都當作沒有長度。",
         "路線檔案 MapRoute.qzr 無法讀取（大小不符或路徑過長）"},
        {"MapFHTbl.qzr", std::vector<uint8_t>(1000, 0), [] { g_MapPictureCache.LoadBlockPlaces(); },
         "地圖區塊檔案 MapFHTbl.qzr 無法讀取（檔案不完整），部分地名與圖示不會顯示。",
         "地圖區塊檔案 MapFHTbl.qzr 無法讀取（檔案不完整）"},
        {"cur\\normal_cusor.cur", std::vector<uint8_t>(64, 0x5A), [] { g_CursorSet.LoadCursors(); },
         "游標檔案 cur\\normal_cusor.cur 無法讀取（檔案不完整或已損壞），改用系統的箭頭游標。",
         "游標檔案 cur\\normal_cusor.cur 無法讀取（檔案不完整或已損壞）"},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.file);
        plat::headless::Reset();
        fs::remove(home_ / "Documents/VOLN/Orvane Tessaly/SAVEDATA/SUPPORT.LOG");
        Write(InTestProgram(c.file), c.bytes);
        c.load();
        fs::remove(InTestProgram(c.file));
        ASSERT_EQ(plat::headless::MessageBoxLog().size(), 1u);
        EXPECT_EQ(plat::headless::MessageBoxLog()[0], std::string("Orvane Tessaly 執行錯誤 | ") + c.box + " -> ok");
        EXPECT_EQ(LogLines(), std::vector<std::string>{c.log});
    }
    // The damaged cursor's place holds the system arrow: a pointer shows.
    EXPECT_EQ(g_CursorSet.Handle(1), plat::SystemArrowCursor());
}

TEST_F(DamagedFiles, AMessageFileWithOffsetsPastItsEndIsLeftOutAndTold) {
    Write(InTestProgram("TW\\QZRMSG07.QZR"), MessageFileWithAnOffsetPastItsEnd());
    CMessageText text;
    EXPECT_EQ(text.LoadMessageFilesFrom((g_program / "TW").string()), 0);
    ASSERT_EQ(plat::headless::MessageBoxLog().size(), 1u);
    EXPECT_EQ(
        plat::headless::MessageBoxLog()[0],
        "Orvane Tessaly 執行錯誤 | 訊息檔案 TW\\QZRMSG07.QZR 無法讀取（索引超出檔案範圍），其中的訊息無法顯示。 -> ok");
    EXPECT_EQ(LogLines(), std::vector<std::string>{"訊息檔案 TW\\QZRMSG07.QZR 無法讀取（索引超出檔案範圍）"});
}

TEST_F(DamagedFiles, ASaveThatCannotBeReadIsToldAndTheLoadFails) {
    Write(ResolveFolderPath("SaveDat0.QZR", FOLDER_SAVE), std::vector<uint8_t>(300, 7));
    EXPECT_EQ(bReadSaveGame("SaveDat0.QZR", 1), 0);
    ASSERT_EQ(plat::headless::MessageBoxLog().size(), 1u);
    EXPECT_EQ(
        plat::headless::MessageBoxLog()[0],
        "Orvane Tessaly 執行錯誤 | 存檔 SaveDat0.QZR 無法讀取（檔案遺失、大小或檢查和不符），回到標題畫面。 -> ok");
    EXPECT_EQ(LogLines(), std::vector<std::string>{"存檔 SaveDat0.QZR 無法讀取（檔案遺失、大小或檢查和不符）"});
}

TEST_F(DamagedFiles, AFileNameWithAPercentIsShownAsItIs) {
    const std::string box = UnreadableFileBoxText("路線檔案", "100%.qzr", "大小不符", "路線無法使用");
    EXPECT_EQ(plat::Big5ToUtf8(box), "路線檔案 100%.qzr 無法讀取（大小不符），路線無法使用。");
    ReportUnreadableFile("路線檔案", "100%.qzr", "大小不符", "路線無法使用");
    ASSERT_EQ(plat::headless::MessageBoxLog().size(), 1u);
    EXPECT_EQ(plat::headless::MessageBoxLog()[0],
              "Orvane Tessaly 執行錯誤 | 路線檔案 100%.qzr 無法讀取（大小不符），路線無法使用。 -> ok");
}

}  // namespace
