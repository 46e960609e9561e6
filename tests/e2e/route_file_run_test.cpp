// A start of tessaly-headless from a program folder whose route file is
// missing: the game goes on, and its start-up trace says why every route has
// length 0.
#include "tests/e2e/run_fixture.h"

namespace {

namespace fs = std::filesystem;

class RouteFileRun : public e2e::HeadlessRun {
protected:
    // A program folder with the program and the sample data, less the route file.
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

    int RunFrom(const fs::path& folder, const std::string& script) {
        std::ofstream(dir_ / "run.script") << script;
        fs::create_directories(dir_ / "runtime");
        std::string cmd = "env HOME='" + (dir_ / "home").string() + "' XDG_CONFIG_HOME= XDG_DOCUMENTS_DIR= " +
                          "XDG_RUNTIME_DIR='" + (dir_ / "runtime").string() + "' '" +
                          (folder / "tessaly-headless").string() + "' --script '" + (dir_ / "run.script").string() +
                          "' 2>'" + (dir_ / "stderr").string() + "' >/dev/null";
        int status = std::system(cmd.c_str());
        errors_ = e2e::Slurp(dir_ / "stderr");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

constexpr const char* kQuit = "2500 close\n0 answer yes\n";
constexpr const char* kTrace = "route file MapRoute.qzr missing";

TEST_F(RouteFileRun, AStartWithoutTheRouteFileSaysSoAndPlays) {
    fs::path folder = CopyProgramFolderWithout("MapRoute.qzr");
    ASSERT_FALSE(fs::exists(folder / "MapRoute.qzr"));
    EXPECT_EQ(RunFrom(folder, kQuit), 1) << errors_;
    EXPECT_NE(errors_.find(kTrace), std::string::npos) << errors_;
}

TEST_F(RouteFileRun, AStartWithTheSampleRouteFileSaysNothingOfIt) {
    EXPECT_EQ(Run(kQuit), 1) << errors_;
    EXPECT_EQ(errors_.find("route file"), std::string::npos) << errors_;
}

}  // namespace
