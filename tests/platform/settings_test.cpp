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

// Gives each test an empty home folder and puts the environment back afterwards. The variables
// belong to the whole process, so a value left changed would reach the tests that run later.
class UserHome : public testing::Test {
protected:
    void SetUp() override {
        for (const char* v : {"HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"}) {
            const char* old = std::getenv(v);
            // The value is copied before the setenv and unsetenv calls below, which may invalidate
            // getenv's pointer. nullopt records a variable that was not set, as distinct from one
            // set to an empty string.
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
    // Turns "not found" into nullopt, so that a missing setting cannot pass for a stored 0.
    static std::optional<uint32_t> Setting(const char* name) {
        uint32_t v = 0;
        if (!plat::ReadSetting(name, v)) return std::nullopt;
        return v;
    }
    // A file that cannot be opened reads as an empty string.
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
    // A value that is not the usual 0, so that a failed read which cleared it would show.
    uint32_t v = 77;
    EXPECT_FALSE(plat::ReadSetting("ScreenMode", v));
    EXPECT_EQ(v, 77u);  // untouched
    EXPECT_FALSE(fs::exists(home_ / ".config"));
}

TEST_F(UserHome, WrittenValuesSurviveAndKeepEachOther) {
    EXPECT_EQ(plat::ConfigDir(), (home_ / ".config").string());
    ASSERT_TRUE(plat::WriteSetting("SoundMode", 0));
    ASSERT_TRUE(plat::WriteSetting("MovieMode", 1));
    // The largest 32-bit value must come back whole, without being cut to a signed range.
    ASSERT_TRUE(plat::WriteSetting("ScreenMode", 0xFFFFFFFFu));
    ASSERT_TRUE(plat::WriteSetting("MovieMode", 2));  // replaces
    EXPECT_EQ(Setting("SoundMode"), 0u);
    EXPECT_EQ(Setting("MovieMode"), 2u);
    EXPECT_EQ(Setting("ScreenMode"), 0xFFFFFFFFu);
    EXPECT_EQ(Setting("screenmode"), std::nullopt);  // names are exact
    std::string text = Slurp(home_ / ".config/OrvaneTessaly/settings.ini");
    // The line break is part of the search, so a longer number such as 20 would not match.
    EXPECT_NE(text.find("MovieMode=2\n"), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(home_ / ".config/OrvaneTessaly/settings.ini.tmp"));
}

TEST_F(UserHome, NamesThatCannotBeStoredAreRefused) {
    // Each of these would break a file of name=value lines: no name at all, a second "=", or a
    // line break inside the name.
    for (const char* bad : {"", "A=B", "A\nB"}) EXPECT_FALSE(plat::WriteSetting(bad, 1)) << bad;
    EXPECT_EQ(Setting("A"), std::nullopt);
}

TEST_F(UserHome, XdgConfigHomeIsUsedAndCreatedWhenMissing) {
    // Two missing levels, so the write has to create the parent folder as well.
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
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // first read.
    std::ofstream(home_ / ".config/OrvaneTessaly/settings.ini")
        << "; comment\r\n[Settings]\r\nScreenMode=1\r\nSoundMode=0x10\r\nBroken\r\nMovieMode=\r\n";
    EXPECT_EQ(Setting("ScreenMode"), 1u);
    // The 0x prefix is honoured: 0x10 is 16.
    EXPECT_EQ(Setting("SoundMode"), 16u);
    // An empty value counts as not found, not as 0.
    EXPECT_EQ(Setting("MovieMode"), std::nullopt);
    EXPECT_EQ(Setting("Broken"), std::nullopt);
}

TEST_F(UserHome, DocumentsFolderFollowsTheXdgUserDirs) {
    // With neither the variable nor user-dirs.dirs present, the answer is Documents under HOME,
    // even though that folder does not exist.
    EXPECT_EQ(plat::DocumentsDir(), (home_ / "Documents").string());
    fs::create_directories(home_ / ".config");
    std::ofstream(home_ / ".config/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                    << "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    // The answer changes within one process, so it must not be cached from the first call.
    EXPECT_EQ(plat::DocumentsDir(), (home_ / "Dokumente").string());
    // The environment variable wins over the entry still present in user-dirs.dirs.
    setenv("XDG_DOCUMENTS_DIR", "/srv/docs", 1);
    EXPECT_EQ(plat::DocumentsDir(), "/srv/docs");
    unsetenv("XDG_DOCUMENTS_DIR");
    unsetenv("HOME");
    EXPECT_EQ(plat::DocumentsDir(), "");  // no home: no documents folder
}

}  // namespace
