// The logo and opening movies of the attract loop in whole headless runs, and
// the support log every start writes.
#include "platform/headless/headless.h"
#include "tests/e2e/run_fixture.h"

#include <regex>

namespace {

using e2e::HeadlessRun;

class MovieRun : public HeadlessRun {
protected:
    void SetUp() override {
        HeadlessRun::SetUp();
        moviesOn_ = true;
    }
    // When the movie whose file name ends with `name` started or ended, in ms
    // from the run's start (the log gives the tick count, which starts at the
    // process's start tick); -1 when it did not.
    long When(const char* what, const std::string& name) const {
        static const std::regex line(R"(movie: (started|ended) (.+) \(t=(\d+)\))");
        std::istringstream in(errors_);
        for (std::string l; std::getline(in, l);) {
            std::smatch m;
            if (std::regex_match(l, m, line) && m[1] == what && m[2].str().size() >= name.size() &&
                m[2].str().compare(m[2].str().size() - name.size(), name.size(), name) == 0)
                return static_cast<long>(static_cast<uint32_t>(std::stoul(m[3])) - plat::headless::StartTicks());
        }
        return -1;
    }
    std::string Shots() const { return "--capture-dir '" + (dir_ / "shots").string() + "'"; }
    // Input that ends the title screen long after both movies.
    static constexpr const char* kLateKey = "40000 key 13\n" TITLE_MENU_QUIT(41400, 41500);
};

TEST_F(MovieRun, TheLogoIgnoresInputForItsFirstFiveAndAHalfSeconds) {
    ASSERT_EQ(Run(kLateKey), 1) << errors_;
    const long start = When("started", "VOLNLOGO.mpg"), end = When("ended", "VOLNLOGO.mpg");
    ASSERT_GT(start, 0) << errors_;
    EXPECT_GE(end - start, 7900);
    EXPECT_LE(end - start, 8100);
    // The runs are the same up to the input, so the logo starts at the same tick.
    ASSERT_EQ(Run("0 log start\n" + std::to_string(start + 5400) + " click 400 300\n" + kLateKey), 1) << errors_;
    EXPECT_EQ(When("started", "VOLNLOGO.mpg"), start);
    EXPECT_NEAR(When("ended", "VOLNLOGO.mpg"), end, 20);
    ASSERT_EQ(Run(std::to_string(start + 5600) + " click 400 300\n" + kLateKey), 1) << errors_;
    EXPECT_GE(When("ended", "VOLNLOGO.mpg"), start + 5600);
    EXPECT_LE(When("ended", "VOLNLOGO.mpg"), start + 5650);
}

TEST_F(MovieRun, TheOpeningEndsAtTheFirstKey) {
    ASSERT_EQ(Run(kLateKey), 1) << errors_;
    const long start = When("started", "QZROP_TW.mpg");
    ASSERT_GT(start, 0) << errors_;
    EXPECT_GE(When("ended", "QZROP_TW.mpg") - start, 5900);
    ASSERT_EQ(Run(std::to_string(start + 1000) + " key 32\n" + kLateKey), 1) << errors_;
    EXPECT_GE(When("ended", "QZROP_TW.mpg"), start + 1000);
    EXPECT_LE(When("ended", "QZROP_TW.mpg"), start + 1050);
}

TEST_F(MovieRun, ACaptureDuringTheLogoShowsItsFrameInTheMiddleOfThePage) {
    ASSERT_EQ(Run(kLateKey), 1) << errors_;
    const long start = When("started", "VOLNLOGO.mpg");
    ASSERT_EQ(Run(std::to_string(start + 2000) + " capture logo\n" + kLateKey, Shots()), 1) << errors_;
    e2e::Picture p;
    ASSERT_TRUE(e2e::ReadPng(dir_ / "shots/logo.png", p));
    int lit = 0;
    for (int y = 190; y < 410; y += 10)
        for (int x = 250; x < 550; x += 10) lit += p.At(x, y) != 0;
    EXPECT_EQ(lit, 22 * 30);
    EXPECT_EQ(p.At(100, 100), 0u);
    EXPECT_EQ(p.At(700, 500), 0u);
    EXPECT_EQ(p.At(239, 300), 0u);
    EXPECT_EQ(p.At(560, 300), 0u);
}

TEST_F(MovieRun, WithMoviesSwitchedOffTheAttractLoopGoesStraightToTheTitle) {
    SetSetting("MovieMode", 1);
    ASSERT_EQ(Run(kLateKey), 1) << errors_;
    EXPECT_EQ(When("started", "VOLNLOGO.mpg"), -1);
    EXPECT_EQ(When("started", "QZROP_TW.mpg"), -1);
}

TEST_F(HeadlessRun, EveryStartWritesTheSupportLogIntoTheSaveFolder) {
    ASSERT_EQ(Run("4000 key 13\n" TITLE_MENU_QUIT(5000, 5100)), 1) << errors_;
    const std::string log = e2e::Slurp(dir_ / "home/Documents/VOLN/Orvane Tessaly/SAVEDATA/SUPPORT.LOG");
    const std::string golden = e2e::Slurp(std::string(TESSALY_SOURCE_DIR) + "/tests/e2e/golden/SUPPORT.LOG");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(log, golden);
}

}  // namespace
