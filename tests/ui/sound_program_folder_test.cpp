// The sound front where files are missing: each case runs in a program folder
// of its own, so that the build's sample data set stays whole.
#include "tests/ui/program_folder.h"
#include "tests/ui/sound_test_support.h"

#include "ui/movie_player.h"

namespace {

using progdir::InChild;
using progdir::ProgramFolder;
using soundtest::SoundFront;

// ---- the cases, run in the child

TEST_F(SoundFront, ChildSwitchToAMissingMusicFileLeavesSilenceAndTheNewNumber) {
    if (!InChild()) GTEST_SKIP() << "runs in a program folder of its own";
    Start();
    ASSERT_EQ(g_GameSound.PlayBGM(2, 1), 1);
    EXPECT_EQ(g_GameSound.SwitchBGM(4, 1, 1000), 2);
    EXPECT_EQ(g_GameSound.GetBGMNum(), 4);
    EXPECT_EQ(g_GameSound.IsBGMPlaying(), 0);
    EXPECT_EQ(g_GameSound.Engine()->TrackStarted(), 0);
}

TEST_F(SoundFront, ChildAMissingMovieShowsItsBoxAndTheSettingsComeBack) {
    if (!InChild()) GTEST_SKIP() << "runs in a program folder of its own";
    Start();
    g_Shell.SetSeVolume(6);
    ASSERT_EQ(g_GameSound.PlayBGM(3, 1), 1);
    g_GameSound.SetSEVolumeOffset(0);  // the movie puts the shell's setting back
    EXPECT_EQ(g_GameSound.PlayMovie(1, 0, 1, 0, 0), 0);
    ASSERT_EQ(plat::headless::MessageBoxLog().size(), 1u);
    EXPECT_EQ(plat::headless::MessageBoxLog()[0], "Orvane Tessaly 執行錯誤 | 動畫檔無法啟動 -> ok");
    EXPECT_EQ(g_GameSound.GetSEVolumeOffset(), -2000);
    EXPECT_EQ(g_GameSound.GetBGMNum(), -1);
    EXPECT_EQ(g_GameSound.IsBGMPlaying(), 0);
    EXPECT_EQ(g_bMoviePlaying, 0u);
    g_Shell.SetSeVolume(10);
}

TEST_F(SoundFront, ChildAMovieMissingBesideTheProgramPlaysFromTheDisc) {
    if (!InChild()) GTEST_SKIP() << "runs in a program folder of its own";
    Start();
    const uint64_t before = Now();
    EXPECT_EQ(g_GameSound.PlayMovie(2, 0, 0, 0, 0), 1);
    EXPECT_TRUE(plat::headless::MessageBoxLog().empty());
    EXPECT_GE(Now() - before, 3900u);
}

// ---- the runs

TEST(SoundProgramFolder, AMusicFileMissing) {
    ProgramFolder folder({"VSF/05_shounin.qvz"});
    EXPECT_TRUE(folder.RunTest("SoundFront.ChildSwitchToAMissingMusicFileLeavesSilenceAndTheNewNumber"))
        << folder.Log();
}

TEST(SoundProgramFolder, MoviesMissingWithoutADisc) {
    ProgramFolder folder({"MOVIE"});
    EXPECT_TRUE(folder.RunTest("SoundFront.ChildAMissingMovieShowsItsBoxAndTheSettingsComeBack")) << folder.Log();
}

TEST(SoundProgramFolder, MoviesOnTheDisc) {
    ProgramFolder folder({"MOVIE"});
    // A mounted disc linked as the program folder's "DISC".
    progdir::fs::create_directories(folder.Dir() / "DISC");
    progdir::fs::create_directory_symlink(progdir::fs::path(TESSALY_BIN_DIR) / "MOVIE", folder.Dir() / "DISC/MOVIE");
    EXPECT_TRUE(folder.RunTest("SoundFront.ChildAMovieMissingBesideTheProgramPlaysFromTheDisc")) << folder.Log();
}

}  // namespace
