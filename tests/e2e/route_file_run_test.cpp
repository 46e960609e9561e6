// A start of tessaly-headless from a program folder whose route file is
// missing: the game goes on, and its start-up trace says why every route has
// length 0.
#include "tests/e2e/run_fixture.h"

namespace {

namespace fs = std::filesystem;

using RouteFileRun = e2e::HeadlessRun;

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
