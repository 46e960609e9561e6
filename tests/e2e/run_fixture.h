// Whole runs of tessaly-headless with a home, config and runtime folder of
// their own (the runtime folder holds the single-instance lock, so runs in
// parallel do not meet), and reading of the captures they write.
#pragma once

#include "shell/system_file.h"
#include "tests/ui/capture_pixels.h"
#include "tests/platform/temp_dir.h"
#include "tests/under_sanitizers.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The click on the title menu's quit item ("結束") at a time in ms, and Yes to
// its question.
#define TITLE_MENU_QUIT(down, up) #down " move 724 533\n" #down " ldown 724 533\n" #up " lup 724 533\n0 answer yes\n"

namespace e2e {

// Clicks at a time (ms) on a point, with the mouse moved there first.
inline std::string ClickAt(int at, int x, int y) {
    const std::string p = " " + std::to_string(x) + " " + std::to_string(y) + "\n";
    return std::to_string(at) + " move" + p + std::to_string(at + 50) + " ldown" + p + std::to_string(at + 150) +
           " lup" + p;
}

// The Enter key at a time (ms).
inline std::string EnterAt(int at) { return std::to_string(at) + " key 13\n"; }

// From the title to the first pass of a new sample game: a click on the
// title, "重新開始", scenario 1 of the list, the first story's panel and its
// "決定", the abilities' "決定", the settings' "決定" and the greeting that
// follows them. With `shots` each
// screen is captured under its name; `storyY` is where the story's panel
// stands in the list (110 the first, 295 the third). Returns the script; `at`
// becomes the time after the last click.
inline std::string NewGameScript(int& at, bool shots, int storyY = 110) {
    struct Step {
        int x, y;
        const char* shot;
    };
    static constexpr Step kSteps[] = {
        {400, 300, "title"},        {113, 186, "title-menu"}, {626, 106, "scenario-list"}, {400, 0, "recommended"},
        {750, 514, "story-person"}, {750, 514, "abilities"},  {632, 436, "settings"},
    };
    std::string script;
    at = 4000;
    for (const Step& s : kSteps) {
        if (shots) script += std::to_string(at - 200) + " capture " + s.shot + "\n";
        script += ClickAt(at, s.x, s.y != 0 ? s.y : storyY);  // 0: the story's panel
        at += 2500;
    }
    // The new life's greeting over the new game's backdrop, clicked away.
    if (shots) script += std::to_string(at) + " capture new-life\n";
    script += ClickAt(at + 500, 300, 300);
    at += 2500;
    return script;
}

// After the new life's greeting (NewGameScript ends at 7500 when nothing
// shifts it): the opening's narration, its question (yes) and the greeting
// at home, each step at its time.
struct ScriptStep {
    int t;
    const char* what;
};
inline constexpr ScriptStep kOpeningToTheFirstTown[] = {
    {7500, "ldown 300 300"},  {7600, "lup 300 300"},    {9500, "key 13"},
    {11000, "ldown 300 300"}, {11100, "lup 300 300"},   {13000, "ldown 300 300"},
    {13100, "lup 300 300"},   {15500, "ldown 300 300"}, {15600, "lup 300 300"},
};

// A new game (of the story whose panel stands at `storyY`) to the greeting
// at home. `at` becomes the time the first town stands.
inline std::string ToTheFirstTown(int& at, int storyY = 110) {
    std::string s = NewGameScript(at, false, storyY);
    const int shift = at - 7500;
    for (const ScriptStep& step : kOpeningToTheFirstTown) s += std::to_string(step.t + shift) + " " + step.what + "\n";
    at = 17000 + shift;
    return s;
}

// A new game to the world map: the first town, "出去" and the map's own
// talk, each line advanced by Enter. `at` becomes the time the map stands.
inline std::string ToTheMap(int& at) {
    std::string s = ToTheFirstTown(at);
    at += 500;
    s += ClickAt(at, 756, 402);
    for (int i = 0; i < 5; ++i) s += EnterAt(at + 3500 + 1200 * i);
    at += 10000;
    return s;
}

// The red of a won fight's banner ("勝利").
inline bool IsVictoryRed(uint32_t c) {
    const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    return r > 130 && r < 200 && g < 60 && b < 60;
}

// Whether this program runs under the sanitizers (see tests/under_sanitizers.h).
using tessaly_test::kUnderSanitizers;

namespace fs = std::filesystem;

inline std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The system file of a player who has seen every sample person and every
// generic one, so that the title menu offers the practice and its list
// holds only persons with names and faces.
inline std::string SeenEveryoneSystemFile() {
    CSystemFile file;
    std::istringstream persons(Slurp(fs::path(TESSALY_SOURCE_DIR) / "data/sample/world/persons.csv"));
    std::string line;
    std::getline(persons, line);
    while (std::getline(persons, line)) file.SetPersonSeen(std::atoi(line.c_str()), 1);
    for (int id = 800; id < SYSTEM_FILE_SEEN_LIMIT; ++id) file.SetPersonSeen(id, 1);
    return std::string(reinterpret_cast<const char*>(file.Image()), SYSTEM_FILE_SIZE);
}

class HeadlessRun : public testing::Test {
protected:
    void SetUp() override {
        dir_ = testdir::Fresh("e2e-" +
                              std::string(testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()));
        fs::create_directories(dir_ / "home");
    }
    // A failed run keeps its folder (script, captures, errors) to be looked at;
    // with TESSALY_E2E_KEEP set every run keeps it (scripts/compare-runs.sh
    // sums the captures and saves of them all).
    void TearDown() override {
        if (!HasFailure() && !std::getenv("TESSALY_E2E_KEEP")) fs::remove_all(dir_);
    }

    // Runs the program on `script` with a home, config and runtime folder of
    // its own; returns the exit code and keeps what it wrote to stderr in
    // `errors_`. `prefix` goes in front of the command (a lock holder).
    int Run(const std::string& script, const std::string& options = "", const std::string& prefix = "") {
        // Runs that are not about the movies skip them (the setting's "no movies").
        if (!moviesOn_ &&
            Slurp(dir_ / "home/.config/OrvaneTessaly/settings.ini").find("MovieMode=") == std::string::npos)
            SetSetting("MovieMode", 1);
        std::ofstream(dir_ / "run.script") << script;
        fs::create_directories(dir_ / "runtime");
        std::string cmd = prefix + " env HOME='" + (dir_ / "home").string() +
                          "' XDG_CONFIG_HOME= XDG_DOCUMENTS_DIR= " + "XDG_RUNTIME_DIR='" + (dir_ / "runtime").string() +
                          "' " + extraEnv_ + " '" + std::string(TESSALY_BIN_DIR) + "/tessaly-headless' --script '" +
                          (dir_ / "run.script").string() + "' " + options + " 2>'" + (dir_ / "stderr").string() +
                          "' >/dev/null";
        int status = std::system(cmd.c_str());
        errors_ = Slurp(dir_ / "stderr");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // A program folder of this test with the program and the sample data,
    // less the file `missing` ("" for none).
    fs::path CopyProgramFolderWithout(const std::string& missing) {
        fs::path folder = dir_ / "program";
        fs::create_directories(folder);
        for (const auto& entry : fs::directory_iterator(TESSALY_BIN_DIR)) {
            std::string name = entry.path().filename().string();
            bool program = name == "tessaly-headless";
            bool data = name.find('.') != std::string::npos || entry.is_directory() || name == "SAMPLE_DATA";
            if (name == missing || !(program || data)) continue;
            fs::copy(entry.path(), folder / name, fs::copy_options::recursive);
        }
        return folder;
    }

    // Runs the program of such a folder on `script`, as Run does.
    int RunFrom(const fs::path& folder, const std::string& script, const std::string& options = "",
                const std::string& prefix = "") {
        std::ofstream(dir_ / "run.script") << script;
        fs::create_directories(dir_ / "runtime");
        std::string cmd = prefix + " env HOME='" + (dir_ / "home").string() +
                          "' XDG_CONFIG_HOME= XDG_DOCUMENTS_DIR= " + "XDG_RUNTIME_DIR='" + (dir_ / "runtime").string() +
                          "' '" + (folder / "tessaly-headless").string() + "' --script '" +
                          (dir_ / "run.script").string() + "' " + options + " 2>'" + (dir_ / "stderr").string() +
                          "' >/dev/null";
        int status = std::system(cmd.c_str());
        errors_ = Slurp(dir_ / "stderr");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // A value of the settings store (the registry's stand-in) before the run.
    void SetSetting(const std::string& name, uint32_t value) {
        fs::create_directories(dir_ / "home/.config/OrvaneTessaly");
        std::ofstream(dir_ / "home/.config/OrvaneTessaly/settings.ini", std::ios::app) << name << "=" << value << "\n";
    }

    fs::path dir_;
    std::string errors_;
    std::string extraEnv_;   // further NAME=VALUE words for the run's environment
    bool moviesOn_ = false;  // the logo and opening movies play
};

// A run whose captures go to a folder of their own under the build's
// captures; each capture's earlier file is removed as the script asks for it.
class CapturedRun : public HeadlessRun {
protected:
    explicit CapturedRun(const char* folder) : folder_(folder) {}
    void SetUp() override {
        HeadlessRun::SetUp();
        fs::create_directories(Captures());
    }
    std::string Captures() const { return std::string(TESSALY_BIN_DIR) + "/../captures/" + folder_; }
    Picture Shot(const std::string& name) const {
        Picture p;
        EXPECT_TRUE(ReadPng(Captures() + "/" + name + ".png", p)) << name << "\n" << errors_;
        return p;
    }
    std::string Capture(int at, const std::string& name) const {
        ForgetCapture(Captures() + "/" + name + ".png");
        return std::to_string(at) + " capture " + name + "\n";
    }
    // The script run with its captures in the folder; `options` go first.
    int RunCaptured(const std::string& script, const std::string& options = "") {
        return Run(script, options + " --capture-dir '" + Captures() + "'");
    }

private:
    std::string folder_;
};

}  // namespace e2e
