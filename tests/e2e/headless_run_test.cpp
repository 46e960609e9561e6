// Whole runs of tessaly-headless: the exit codes of a bad script and of a run
// out of time.
#include "tests/e2e/run_fixture.h"

namespace {

using e2e::HeadlessRun;

TEST_F(HeadlessRun, MalformedScriptStopsBeforeTheRunWithExitCode2) {
    EXPECT_EQ(Run("# demo\n10 click 1 1\n20 clack 1 1\n"), 2);
    EXPECT_NE(errors_.find("run.script:3: unknown command 'clack'"), std::string::npos) << errors_;
}

TEST_F(HeadlessRun, MissingScriptOrBadOptionsEndWithExitCode2) {
    std::ofstream(dir_ / "run.script") << "";
    int status = std::system(("'" + std::string(TESSALY_BIN_DIR) + "/tessaly-headless' --script '" +
                              (dir_ / "none.script").string() + "' 2>/dev/null")
                                 .c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(Run("", "--max-ms 0"), 2);
    EXPECT_EQ(Run("", "--frobnicate 1"), 2);
    for (const char* seed : {"--seed x", "--seed -1", "--seed 4294967296", "--seed"})
        EXPECT_EQ(Run("", seed), 2) << seed;
}

TEST_F(HeadlessRun, RunOutOfTimeStopsWithExitCode3) {
    // Nobody clicks: the program waits until the budget is spent.
    EXPECT_EQ(Run("0 move 5 5\n", "--max-ms 2000"), 3);
    EXPECT_NE(errors_.find("time budget of 2000 ms ran out"), std::string::npos) << errors_;
}

TEST_F(HeadlessRun, RunOutOfTimeOnTheWorldMapStopsAtOnce) {
    // The budget runs out with the world map's panels shown: the run ends
    // there, without tearing the game's windows down (which pumped a backend
    // whose state was already gone, and never ended).
    int at = 0;
    const std::string script = e2e::NewGameScript(at, false);
    EXPECT_EQ(Run(script, "--max-ms " + std::to_string(at + 3000), "timeout 120"), 3);
    EXPECT_NE(errors_.find("ms ran out"), std::string::npos) << errors_;
}

}  // namespace
