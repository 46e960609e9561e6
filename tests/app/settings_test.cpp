// The three switches and the user folders, against a temporary home.
#include "app/settings.h"
#include "engine/file.h"
#include "platform/platform.h"
#include "tests/platform/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Points the environment at a temporary tree before each test, so that settings and user folders
// are looked up there and one test's stored values don't reach the next.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = testdir::Fresh("settings");
        fs::create_directories(root_ / "home");
        setenv("HOME", (root_ / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (root_ / "docs").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(root_); }

    // Reads the store itself, past the getters and their defaults, so a test can tell a missing
    // value from a stored 0.
    static bool Has(const char* name, uint32_t& v) { return plat::ReadSetting(name, v); }
    fs::path Docs() const { return root_ / "docs"; }

    fs::path root_;
};

TEST_F(SettingsTest, FirstStartWritesSoundAndMovieButNotScreen) {
    uint32_t v = 99;
    EXPECT_FALSE(bGetScreenModeSetting());
    EXPECT_TRUE(bGetSoundModeSetting());
    EXPECT_TRUE(bGetMovieModeSetting());
    ASSERT_TRUE(Has("SoundMode", v));
    EXPECT_EQ(v, 0u);
    ASSERT_TRUE(Has("MovieMode", v));
    EXPECT_EQ(v, 0u);
    // Reading the screen mode leaves no value behind, unlike the other two getters, which store 0
    // on their first read.
    EXPECT_FALSE(Has("ScreenMode", v));
}

TEST_F(SettingsTest, OnlyTheExactValueOneSwitchesOff) {
    const struct {
        uint32_t stored;
        // The expected sound and movie state; the screen mode is the reverse, on only for 1. A
        // stored 2 thus gives sound on and screen mode off.
        bool on;
    } cases[] = {{0, true}, {1, false}, {2, true}, {0xFFFFFFFF, true}};
    for (const auto& c : cases) {
        ASSERT_TRUE(bWriteRegistryDword("SoundMode", c.stored));
        ASSERT_TRUE(bWriteRegistryDword("MovieMode", c.stored));
        ASSERT_TRUE(bWriteRegistryDword("ScreenMode", c.stored));
        EXPECT_EQ(bGetSoundModeSetting(), c.on) << c.stored;
        EXPECT_EQ(bGetMovieModeSetting(), c.on) << c.stored;
        EXPECT_EQ(bGetScreenModeSetting(), !c.on) << c.stored;
        uint32_t v = 0;
        ASSERT_TRUE(Has("SoundMode", v));
        EXPECT_EQ(v, c.stored);  // a value that exists is never rewritten by a read
    }
}

TEST_F(SettingsTest, ScreenModeIsWrittenBySettingIt) {
    EXPECT_TRUE(SetScreenModeSetting(true));
    EXPECT_TRUE(bGetScreenModeSetting());
    EXPECT_TRUE(SetScreenModeSetting(false));
    uint32_t v = 9;
    ASSERT_TRUE(Has("ScreenMode", v));
    EXPECT_EQ(v, 0u);
    EXPECT_FALSE(bGetScreenModeSetting());
}

TEST_F(SettingsTest, CreatesTheFolderTree) {
    ASSERT_TRUE(bCreateUserFolders());
    const fs::path game = Docs() / "VOLN" / "Orvane Tessaly";
    for (const char* sub : {"SAVEDATA", "EDIT", "PARTS", "EVENT_TW"}) EXPECT_TRUE(fs::is_directory(game / sub)) << sub;
    EXPECT_EQ(GetSaveFolderPath("SAVE01.DAT"), (game / "SAVEDATA" / "SAVE01.DAT").string());
    EXPECT_EQ(GetPartsFolderPath("a.pak"), (game / "PARTS" / "a.pak").string());
    // The folder part is matched without regard to case and the backslash becomes a separator, so
    // event_tw leads to EVENT_TW.
    EXPECT_EQ(GetUserFolderPath("event_tw\\E1.dat"), (game / "EVENT_TW" / "E1.dat").string());
    // Running again changes nothing and still succeeds.
    EXPECT_TRUE(bCreateUserFolders());
}

TEST_F(SettingsTest, ExistingFoldersAreFoundWhateverTheirCase) {
    fs::create_directories(Docs() / "voln" / "orvane tessaly" / "savedata");
    ASSERT_TRUE(bCreateUserFolders());
    // Holds only on a file system that tells case apart; elsewhere VOLN would name the existing
    // voln.
    EXPECT_FALSE(fs::exists(Docs() / "VOLN"));
    EXPECT_TRUE(fs::is_directory(Docs() / "voln" / "orvane tessaly" / "PARTS"));
    EXPECT_EQ(GetSaveFolderPath("x"), (Docs() / "voln" / "orvane tessaly" / "savedata" / "x").string());
}

TEST_F(SettingsTest, NoDocumentsFolder) {
    unsetenv("HOME");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DOCUMENTS_DIR");
    EXPECT_FALSE(bCreateUserFolders());
    EXPECT_EQ(GetSaveFolderPath("x"), "");
    EXPECT_EQ(GetPartsFolderPath("x"), "");
    EXPECT_EQ(GetUserFolderPath("x"), "");
    // Without a store, reads fall back to their defaults.
    EXPECT_FALSE(bGetScreenModeSetting());
    EXPECT_TRUE(bGetSoundModeSetting());
}

// The files of the program are named by folder kind through these folders.
TEST_F(SettingsTest, FolderKindsLeadToTheUserFoldersAndTheProgramFolder) {
    ASSERT_TRUE(bCreateUserFolders());
    const fs::path game = Docs() / "VOLN" / "Orvane Tessaly";
    const struct {
        uint32_t kind;
        fs::path where;
    } cases[] = {{FOLDER_SAVE, game / "SAVEDATA" / "f.dat"},
                 {FOLDER_PARTS, game / "PARTS" / "f.dat"},
                 {FOLDER_USER, game / "f.dat"}};
    // Each file is created through its folder kind but looked for by its full path, so a wrong
    // folder can't be hidden by the same lookup on both sides.
    for (const auto& c : cases) {
        CFile f;
        ASSERT_TRUE(f.bCreate("f.dat", 0, c.kind)) << c.kind;
        EXPECT_TRUE(f.bWriteAll("k", 1));
        f.Close();
        EXPECT_TRUE(fs::exists(c.where)) << c.where;
    }
    // The program folder: data names resolve case-insensitively below it.
    EXPECT_EQ(ResolveFolderPath("x\\y.qzr", FOLDER_PROGRAM), GetProgramFolderPath("x\\y.qzr"));
    // Names given with backslashes reach the file whatever the case.
    std::ofstream(game / "EVENT_TW" / "Ev1.dat", std::ios::binary) << "e";
    // The stream above is a temporary and closes at the end of its statement, so Ev1.dat is
    // written out before this open.
    CFile h;
    EXPECT_TRUE(h.bOpen("EVENT_TW\\EV1.DAT", 0, FOLDER_USER));
}

TEST_F(SettingsTest, NoDocumentsFolderMeansUserKindsNameNoFile) {
    unsetenv("HOME");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DOCUMENTS_DIR");
    CFile f;
    EXPECT_FALSE(f.bCreate("x", 0, FOLDER_SAVE));
    EXPECT_FALSE(f.bOpen("x", 0, FOLDER_USER));
}

TEST_F(SettingsTest, ProgramFolderPathIgnoresTheWorkingFolder) {
    fs::path before = fs::current_path();
    fs::current_path(root_);
    std::string p = GetProgramFolderPath("TW\\F_FONTT.qzr");
    // Put back before the first assertion, since a failing ASSERT returns at once and would leave
    // the process in a folder that TearDown deletes.
    fs::current_path(before);
    std::string dir = plat::ExecutableDir();
    // Compares the first dir.size() + 1 characters, so the slash is included and a sibling folder
    // with a longer name can't pass.
    ASSERT_EQ(p.compare(0, dir.size() + 1, dir + "/"), 0) << p;
    std::string rest = p.substr(dir.size() + 1);
    // Upper-cased so that the case of the resolved path doesn't matter. The cast to unsigned char
    // is needed because toupper is undefined for negative values other than EOF.
    for (char& c : rest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(rest, "TW/F_FONTT.QZR");
}

TEST_F(SettingsTest, APathTooLongIsRefused) {
    // The name alone fills kMaxPathBytes, so any folder put before it goes over; the answer is an
    // empty string, not a shortened path.
    std::string name(kMaxPathBytes, 'a');
    EXPECT_EQ(GetSaveFolderPath(name), "");
    EXPECT_EQ(GetProgramFolderPath(name), "");
}

}  // namespace
