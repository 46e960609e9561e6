// The movie player on the headless backend: the sample movies decoded on the
// virtual clock into the presented picture.
#include "tests/platform/temp_dir.h"
#include "tests/ui/sound_test_support.h"

#include "engine/app.h"
#include "ui/movie_player.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using soundtest::SoundFront;

std::string SampleMovie(const char* name) {
    std::string path = TESSALY_BIN_DIR + "/MOVIE/";
    return path += name;
}

// The frame is stored row by row, kPageWidth pixels to a row. The coordinates are not checked, so
// callers must stay on the page.
uint16_t Pixel(int x, int y) { return plat::headless::Frame()[static_cast<size_t>(y) * plat::kPageWidth + x]; }

// The digits must follow the key directly and end at the first other character, so "12ab" gives 12
// while " 5" and "-3" give 0. A missing key gives 0 too and cannot be told from a written 0. The
// equals sign belongs to the key, which keeps MOVIE_MODE_X from matching.
TEST(MovieIni, TheNumberAfterTheKeyOnItsLine) {
    struct Case {
        const char* text;
        uint32_t value;
    } const cases[] = {
        {"MOVIE_MODE=1", 1},        {"MOVIE_MODE=0", 0},     {"MOVIE_MODE=12ab", 12},
        {"MOVIE_MODE= 5", 0},       {"MOVIE_MODE=-3", 0},    {"OTHER=4\nMOVIE_MODE=7\n", 7},
        {"MOVIE_MODE", 0},          {"MOVIE_MODE_X=9\n", 0}, {"", 0},
        {"A=1\r\nMOVIE_MODE=2", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(nReadIniNumber(c.text, "MOVIE_MODE="), c.value) << c.text;
}

// ReadMovieModeIni takes no path, so the test moves into a fresh directory to control which file
// it finds. The last case has the key on its second line and must leave the mode at 0, although
// nReadIniNumber itself would find it there.
TEST(MovieIni, OnlyTheFirstLineOfKestralIniChoosesTheMode) {
    const fs::path dir = testdir::Fresh("ini");
    const fs::path old = fs::current_path();
    fs::current_path(dir);
    struct Case {
        const char* file;  // null: no file
        uint32_t alt;
    } const cases[] = {{nullptr, 0}, {"MOVIE_MODE=1\n", 1}, {"MOVIE_MODE=0\n", 0}, {"X=0\nMOVIE_MODE=1\n", 0}};
    for (const Case& c : cases) {
        fs::remove(dir / "Kestral.ini");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // it is read.
        if (c.file) std::ofstream(dir / "Kestral.ini") << c.file;
        // Clears the 1 an earlier case may have left; a 1 after the call then comes from this
        // case's file.
        g_bMovieAltPlayer = 0;
        ReadMovieModeIni();
        EXPECT_EQ(g_bMovieAltPlayer, c.alt) << (c.file ? c.file : "(none)");
    }
    g_bMovieAltPlayer = 0;
    // Leaves the directory before it is deleted, as the working directory is shared by the whole
    // process.
    fs::current_path(old);
    fs::remove_all(dir);
}

// Swaps in the message procedure after the base set-up and puts the old one back before the base
// tear-down. g_App is global, so a procedure or player mode left behind would reach later tests.
class MoviePlayer : public SoundFront {
protected:
    void SetUp() override {
        SoundFront::SetUp();
        saved_ = g_App.frameWindowProc;
        // The frame window's procedure hands every message to the player first.
        g_App.frameWindowProc = [](const WinMsg& msg) -> intptr_t { return HandleMovieMessage(msg); };
    }
    void TearDown() override {
        g_App.frameWindowProc = saved_;
        g_bMovieAltPlayer = 0;
        SoundFront::TearDown();
    }
    FrameWindowProcFn saved_ = nullptr;
};

// PlayMovie returns once the clip is over, so the virtual clock measures its length. On the 800 x
// 600 page the picture covers x 240 to 559 and y 180 to 419: (241, 181) lies just inside, (238,
// 300) and (400, 422) just outside.
TEST_F(MoviePlayer, AMovieWithoutFlagsPlaysOutCentredAtItsSize) {
    Start();
    const uint64_t before = Now();
    EXPECT_EQ(g_GameSound.PlayMovie(2, 0, 0, 0, 0), 1);
    // The clip is 4 s long.
    EXPECT_GE(Now() - before, 3880u);
    EXPECT_LT(Now() - before, 4300u);
    EXPECT_EQ(g_bMoviePlaying, 0u);
    // The last frame stays on the picture: 320 x 240 in the middle.
    EXPECT_NE(Pixel(400, 200), 0);
    EXPECT_NE(Pixel(241, 181), 0);
    EXPECT_EQ(Pixel(238, 300), 0);
    EXPECT_EQ(Pixel(400, 422), 0);
}

// Centred, 640 x 480 covers x 80 to 719 and y 60 to 539, so the probes sit two or three pixels on
// either side of its edges.
TEST_F(MoviePlayer, TheSecondModeShowsMoviesAtSixHundredFortyByFourHundredEighty) {
    Start();
    g_bMovieAltPlayer = 1;
    EXPECT_EQ(g_GameSound.PlayMovie(2, 0, 0, 0, 0), 1);
    EXPECT_NE(Pixel(82, 62), 0);
    EXPECT_NE(Pixel(717, 537), 0);
    EXPECT_EQ(Pixel(78, 300), 0);
}

// The first run gives the undisturbed length. In the second the application is inactive from 1000
// to 3000 ms, so it must take 2000 ms longer, within 10 ms.
TEST_F(MoviePlayer, InTheBackgroundTheMoviePausesAndEndsAsLateAsItWasPaused) {
    Start();
    uint64_t before = Now();
    ASSERT_EQ(g_GameSound.PlayMovie(2, 0, 0, 0, 0), 1);
    const uint64_t straight = Now() - before;
    before = Now();
    plat::Event off;
    off.kind = plat::EventKind::Activate;
    off.active = false;
    // Both events are queued with their times beforehand, because PlayMovie blocks until the movie
    // ends.
    plat::headless::PushEvent(off, before + 1000);
    plat::Event on = off;
    on.active = true;
    plat::headless::PushEvent(on, before + 3000);
    EXPECT_EQ(g_GameSound.PlayMovie(2, 0, 0, 0, 0), 1);
    EXPECT_GE(Now() - before, straight + 1990);
    EXPECT_LE(Now() - before, straight + 2010);
}

// A clip that opens but will not start (placed wholly off the page) is given
// up at once; the first mode reports it played, the second as not started.
TEST_F(MoviePlayer, AMovieThatWillNotStartIsGivenUpAtOnce) {
    const CRect offPage{900, 700, 320, 240};
    const struct {
        uint32_t alt;
        int result;
    } cases[] = {{0, 1}, {1, 0}};
    for (const auto& c : cases) {
        g_bMovieAltPlayer = c.alt;
        const uint64_t before = Now();
        EXPECT_EQ(RunMoviePlayer(SampleMovie("QZRED_TW.mpg"), 0, 0, 0, &offPage, 0), c.result) << c.alt;
        // In the first mode the result is 1 for a played and for an abandoned clip alike; the
        // short time is what tells them apart.
        EXPECT_LT(Now() - before, 100u) << c.alt;
        EXPECT_EQ(g_bMoviePlaying, 0u);
    }
    // The same clip on the page plays: it is the start that failed.
    g_bMovieAltPlayer = 0;
    const CRect onPage{240, 180, 320, 240};
    const uint64_t before = Now();
    EXPECT_EQ(RunMoviePlayer(SampleMovie("QZRED_TW.mpg"), 0, 0, 0, &onPage, 0), 1);
    EXPECT_GE(Now() - before, 3800u);
}

// Damaged clips that still open count as played and must not hang the wait; a file that is no
// movie, or is missing, returns 0 at once.
TEST_F(MoviePlayer, ACutShortClipEndsTheWaitWithItsEnd) {
    const fs::path dir = testdir::Fresh("movie");
    std::ifstream in(SampleMovie("VOLNLOGO.mpg"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Half of more than 100000 bytes reaches well past offset 20000, so the loop below really
    // damages data.
    ASSERT_GT(bytes.size(), 100000u);
    std::ofstream(dir / "cut.mpg", std::ios::binary) << bytes.substr(0, bytes.size() / 3);
    std::string junk = bytes.substr(0, bytes.size() / 2);
    // The first 20000 bytes stay intact so that the clip still opens; after them every seventh
    // byte is changed.
    for (size_t i = 20000; i < junk.size(); i += 7) junk[i] = static_cast<char>(junk[i] ^ 0x5A);
    std::ofstream(dir / "junk.mpg", std::ios::binary) << junk;
    std::ofstream(dir / "text.mpg") << "not a movie at all";
    for (const char* name : {"cut.mpg", "junk.mpg"}) {
        const uint64_t before = Now();
        EXPECT_EQ(RunMoviePlayer((dir / name).string(), 0, 0, 0, nullptr, 0), 1) << name;
        EXPECT_LT(Now() - before, 8000u + kMovieEndGraceMs) << name;
        EXPECT_EQ(g_bMoviePlaying, 0u);
    }
    const uint64_t before = Now();
    EXPECT_EQ(RunMoviePlayer((dir / "text.mpg").string(), 0, 0, 0, nullptr, 0), 0);
    EXPECT_EQ(RunMoviePlayer((dir / "none.mpg").string(), 0, 0, 0, nullptr, 0), 0);
    EXPECT_LT(Now() - before, 100u);
    EXPECT_EQ(g_bMoviePlaying, 0u);
    fs::remove_all(dir);
}

}  // namespace
