// The settings store and the user folders, with HOME and the XDG variables
// pointed at a temporary folder.
#include "platform/platform.h"

#include "tests/platform/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

class UserHome : public testing::Test {
protected:
    void SetUp() override {
        for (const char* v : {"HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"}) {
            const char* old = std::getenv(v);
            saved_.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
        }
        home_ = testdir::Fresh("home");
        setenv("HOME", home_.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DOCUMENTS_DIR");
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
        fs::remove_all(home_);
    }
    static std::string Slurp(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path home_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(UserHome, MissingValuesAreNotFoundAndNothingIsWrittenByReading) {
    uint32_t v = 77;
    EXPECT_FALSE(plat::ReadSetting("ScreenMode", v));
    EXPECT_EQ(v, 77u);  // untouched
    EXPECT_FALSE(fs::exists(home_ / ".config"));
}

TEST_F(UserHome, WrittenValuesSurviveAndKeepEachOther) {
    EXPECT_EQ(plat::ConfigDir(), (home_ / ".config").string());
    ASSERT_TRUE(plat::WriteSetting("SoundMode", 0));
    ASSERT_TRUE(plat::WriteSetting("MovieMode", 1));
    ASSERT_TRUE(plat::WriteSetting("ScreenMode", 0xFFFFFFFFu));
    ASSERT_TRUE(plat::WriteSetting("MovieMode", 2));  // replaces
    uint32_t v = 0;
    ASSERT_TRUE(plat::ReadSetting("SoundMode", v));
    EXPECT_EQ(v, 0u);
    ASSERT_TRUE(plat::ReadSetting("MovieMode", v));
    EXPECT_EQ(v, 2u);
    ASSERT_TRUE(plat::ReadSetting("ScreenMode", v));
    EXPECT_EQ(v, 0xFFFFFFFFu);
    EXPECT_FALSE(plat::ReadSetting("screenmode", v));  // names are exact
    std::string text = Slurp(home_ / ".config/OrvaneTessaly/settings.ini");
    EXPECT_NE(text.find("MovieMode=2\n"), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(home_ / ".config/OrvaneTessaly/settings.ini.tmp"));
}

TEST_F(UserHome, NamesThatCannotBeStoredAreRefused) {
    for (const char* bad : {"", "A=B", "A\nB"}) EXPECT_FALSE(plat::WriteSetting(bad, 1)) << bad;
    uint32_t v;
    EXPECT_FALSE(plat::ReadSetting("A", v));
}

TEST_F(UserHome, XdgConfigHomeIsUsedAndCreatedWhenMissing) {
    fs::path cfg = home_ / "deep/config";
    setenv("XDG_CONFIG_HOME", cfg.c_str(), 1);
    EXPECT_EQ(plat::ConfigDir(), cfg.string());
    ASSERT_TRUE(plat::WriteSetting("ScreenMode", 1));
    EXPECT_TRUE(fs::exists(cfg / "OrvaneTessaly/settings.ini"));
    setenv("XDG_CONFIG_HOME", "relative/dir", 1);  // not absolute: ignored, as XDG says
    EXPECT_EQ(plat::ConfigDir(), (home_ / ".config").string());
}

TEST_F(UserHome, HandEditedFilesAreRead) {
    fs::create_directories(home_ / ".config/OrvaneTessaly");
    std::ofstream(home_ / ".config/OrvaneTessaly/settings.ini")
        << "; comment\r\n[Settings]\r\nScreenMode=1\r\nSoundMode=0x10\r\nBroken\r\nMovieMode=\r\n";
    uint32_t v = 0;
    ASSERT_TRUE(plat::ReadSetting("ScreenMode", v));
    EXPECT_EQ(v, 1u);
    ASSERT_TRUE(plat::ReadSetting("SoundMode", v));
    EXPECT_EQ(v, 16u);
    EXPECT_FALSE(plat::ReadSetting("MovieMode", v));
    EXPECT_FALSE(plat::ReadSetting("Broken", v));
}

TEST_F(UserHome, DocumentsFolderFollowsTheXdgUserDirs) {
    EXPECT_EQ(plat::DocumentsDir(), (home_ / "Documents").string());
    fs::create_directories(home_ / ".config");
    std::ofstream(home_ / ".config/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                     << "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    EXPECT_EQ(plat::DocumentsDir(), (home_ / "Dokumente").string());
    setenv("XDG_DOCUMENTS_DIR", "/srv/docs", 1);
    EXPECT_EQ(plat::DocumentsDir(), "/srv/docs");
    unsetenv("XDG_DOCUMENTS_DIR");
    unsetenv("HOME");
    EXPECT_EQ(plat::DocumentsDir(), "");  // no home: no documents folder
}

}  // namespace
