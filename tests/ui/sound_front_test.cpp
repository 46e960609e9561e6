// The sound front and the sound engine on the headless backend's silent
// voices and music stream, on its virtual clock.
#include "tests/ui/sound_test_support.h"
#include "world/script_accessors.h"

namespace {

using soundtest::SoundFront;

// The play calls still answer 1 without an engine, so a caller cannot learn from them that nothing
// sounds. The music number is -1 and the playing queries give 0.
TEST_F(SoundFront, WithoutAnAudioDeviceEveryCallAnswersAsSilence) {
    plat::headless::SetAudioFails(true);
    EXPECT_EQ(g_GameSound.Initialize(kFrameWindow), 0);
    EXPECT_FALSE(g_GameSound.IsSoundOn());
    EXPECT_EQ(g_GameSound.Engine(), nullptr);
    EXPECT_EQ(g_GameSound.PlaySE(118, 0, 1, 0), 1);
    EXPECT_EQ(g_GameSound.PlayBGM(5, 1), 1);
    EXPECT_EQ(g_GameSound.SwitchBGM(7, 1, 1000), -1);
    EXPECT_EQ(g_GameSound.GetBGMNum(), -1);
    EXPECT_EQ(g_GameSound.IsSEPlaying(1), 0);
    EXPECT_EQ(g_GameSound.IsBGMPlaying(), 0);
    // A wait on a silent front has to return at once, without moving the virtual clock.
    const uint64_t before = Now();
    g_GameSound.WaitSE(1, 0);
    EXPECT_EQ(Now(), before);
}

// The loop runs from Initialize on and takes none of the front's channel slots, so each of them
// still reads -1 after a minute of play.
TEST_F(SoundFront, EffectZeroLoopsOnAVoiceOfItsOwnAllRunLong) {
    Start();
    CSoundManager* e = g_GameSound.Engine();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->AreEffectsLoaded(), 1);
    EXPECT_EQ(IsSoundEffectPreloaded(0), 1);  // the file was there to keep in memory
    plat::headless::Advance(60000);
    EXPECT_EQ(e->LoopBufferPlaying(), 1);
    for (int c = 0; c < CGameSound::kChannelSlots; ++c) EXPECT_EQ(g_GameSound.GetChannelSE(c), -1) << c;
}

// The sum is held between -10000 and 0: -4500 - 1000 gives -5500, 0 + 500 is cut to 0, and -9800 -
// 500 = -10300 is raised to -10000.
TEST_F(SoundFront, EffectVolumeIsTheOffsetPlusTheDeltaWithinSilenceAndFull) {
    Start();
    struct Case {
        int32_t offset, delta, played;
    } const cases[] = {{-4500, -1000, -5500}, {0, 500, 0}, {-9800, -500, -10000}, {-2500, 0, -2500}};
    for (const Case& c : cases) {
        g_GameSound.SetSEVolumeOffset(c.offset);
        ASSERT_EQ(g_GameSound.PlaySE(120, c.delta, 2, 0), 1);
        EXPECT_EQ(g_GameSound.GetChannelVolume(2), c.played) << c.offset << " " << c.delta;
        EXPECT_EQ(g_GameSound.GetChannelSE(2), 120);
    }
}

TEST_F(SoundFront, AnEffectPlaysForItsLengthAndAPlayCutsTheChannelsOldOneOff) {
    Start();
    ASSERT_EQ(g_GameSound.PlaySE(126, 0, 3, 0), 1);
    const uint32_t length = g_GameSound.Engine()->ChannelLengthMs(3);
    // The effect must outlast the 100 ms that are let pass after the restart below, or the check
    // there would fail for a short file.
    ASSERT_GT(length, 100u);
    plat::headless::Advance(length - 50);
    EXPECT_EQ(g_GameSound.IsSEPlaying(3), 1);
    ASSERT_EQ(g_GameSound.PlaySE(126, 0, 3, 0), 1);  // starts over
    // The first play had 50 ms left, so a sound still heard after 100 ms can only be the second
    // one.
    plat::headless::Advance(100);
    EXPECT_EQ(g_GameSound.IsSEPlaying(3), 1);
    plat::headless::Advance(length);
    EXPECT_EQ(g_GameSound.IsSEPlaying(3), 0);
}

// The slot's effect number and the voice are separate: after StopAllSE channel 9 reads -1 while
// its loop goes on. GetChannelSE alone therefore does not prove a channel silent; IsSEPlaying
// does.
TEST_F(SoundFront, StopAllLeavesChannelsEightToFifteenPlayingButMarksThemFree) {
    Start();
    ASSERT_EQ(g_GameSound.PlaySE(5, 0, 2, 1), 1);
    ASSERT_EQ(g_GameSound.PlaySE(6, 0, 9, 1), 1);
    g_GameSound.StopAllSE(0);
    EXPECT_EQ(g_GameSound.IsSEPlaying(2), 0);
    EXPECT_EQ(g_GameSound.IsSEPlaying(9), 1);
    EXPECT_EQ(g_GameSound.GetChannelSE(2), -1);
    EXPECT_EQ(g_GameSound.GetChannelSE(9), -1);
}

// A looping effect would never end by itself, so the wait is bounded by the length of one pass. It
// then stops the effect and frees the slot, and returns less than 100 ms after that pass.
TEST_F(SoundFront, WaitWithoutTheButtonStopEndsAfterOnePassOfALoopingEffect) {
    Start();
    ASSERT_EQ(g_GameSound.PlaySE(7, 0, 4, 1), 1);
    const uint32_t pass = g_GameSound.Engine()->ChannelLengthMs(4);
    const uint64_t before = Now();
    g_GameSound.WaitSE(4, 0);
    EXPECT_GE(Now() - before, pass);
    EXPECT_LT(Now() - before, pass + 100);
    EXPECT_EQ(g_GameSound.IsSEPlaying(4), 0);
    EXPECT_EQ(g_GameSound.GetChannelSE(4), -1);
}

// Setting the pan needs a sound on the channel: with none the call returns 0, and the same call
// returns 1 once effect 120 has been started there.
TEST_F(SoundFront, ChannelQueriesWithoutASoundAnswerZero) {
    Start();
    EXPECT_EQ(g_GameSound.GetChannelVolume(6), 0);
    EXPECT_EQ(g_GameSound.GetChannelPan(6), 0);
    EXPECT_EQ(g_GameSound.SetChannelPan(6, 300), 0);
    ASSERT_EQ(g_GameSound.PlaySE(120, 0, 6, 0), 1);
    EXPECT_EQ(g_GameSound.SetChannelPan(6, 300), 1);
    EXPECT_EQ(g_GameSound.GetChannelPan(6), 300);
}

// The engine has 17 channels, 0 to 16, and answers 0 for others. Its PlaySE takes the channel
// first and the effect second, whereas the front's PlaySE starts with the effect and has the
// channel third.
TEST_F(SoundFront, TheEngineRefusesChannelsOutsideZeroToSixteen) {
    Start();
    CSoundManager* e = g_GameSound.Engine();
    for (int channel : {-1, 17, 100}) {
        EXPECT_EQ(e->PlaySE(channel, 120, 0, 0, 0), 0) << channel;
        EXPECT_EQ(e->IsChannelPlaying(channel), 0);
    }
    ASSERT_EQ(e->PlaySE(16, 126, 0, 0, 0), 1);
    e->StopChannel(16, 0);
    EXPECT_EQ(e->IsChannelPlaying(16), 0);
    EXPECT_EQ(e->ChannelEffect(16), -1);
    EXPECT_EQ(e->PlaySE(16, 126, 0, 0, 0), 1);  // the channel's sound stayed usable
}

// Asking again for the looping track that already plays costs no time on the clock. Asking for it
// unlooped blocks the caller for the 1000 ms fade before the track starts again.
TEST_F(SoundFront, MusicOfTheSameNumberLoopingStartsOnceAndUnloopedRestartsAfterAFade) {
    Start();
    ASSERT_EQ(g_GameSound.PlayBGM(5, 1), 1);
    EXPECT_EQ(g_GameSound.IsBGMPlaying(), 1);
    EXPECT_EQ(g_GameSound.GetBGMNum(), 5);
    plat::headless::Advance(300);
    uint64_t before = Now();
    ASSERT_EQ(g_GameSound.PlayBGM(5, 1), 1);
    EXPECT_EQ(Now(), before);  // untouched
    before = Now();
    ASSERT_EQ(g_GameSound.PlayBGM(5, 0), 1);
    EXPECT_GE(Now() - before, 1000u);  // the playing track faded out first
    EXPECT_LT(Now() - before, 1100u);
    EXPECT_EQ(g_GameSound.IsBGMPlaying(), 1);
    EXPECT_EQ(g_GameSound.Engine()->TrackLoops(), 0);
}

// Valid numbers run from 0 to 32, so -1 and 33 are the nearest ones outside. PlayBGM still returns
// 1 for them, but it stops the track without a fade and forgets its number.
TEST_F(SoundFront, MusicNumbersOutsideTheTableStopTheMusicAtOnce) {
    Start();
    for (int32_t n : {-1, 33}) {
        ASSERT_EQ(g_GameSound.PlayBGM(3, 1), 1);
        const uint64_t before = Now();
        EXPECT_EQ(g_GameSound.PlayBGM(n, 1), 1) << n;
        EXPECT_LT(Now() - before, 5u);
        EXPECT_EQ(g_GameSound.IsBGMPlaying(), 0);
        EXPECT_EQ(g_GameSound.GetBGMNum(), -1);
    }
}

// GetBGMNum tells which track was asked for, not that it sounds; IsBGMPlaying answers the second
// question.
TEST_F(SoundFront, WithMusicOffANumberIsRememberedAndNothingPlays) {
    Start();
    g_Shell.SetBgmVolume(0);
    EXPECT_EQ(g_GameSound.PlayBGM(7, 1), 1);
    EXPECT_EQ(g_GameSound.IsBGMPlaying(), 0);
    EXPECT_EQ(g_GameSound.GetBGMNum(), 7);
    // The shell is global and the fixture's SetUp and TearDown do not set its volumes, so music is
    // switched on again here for the tests that follow.
    g_Shell.SetBgmVolume(8);
}

// Switching from 2 to 2 and then from 2 to 4 returns 2 both times, since the result is the number
// before the call.
TEST_F(SoundFront, SwitchingReturnsThePreviousNumberAndLeavesTheSameOneAlone) {
    Start();
    ASSERT_EQ(g_GameSound.PlayBGM(2, 1), 1);
    EXPECT_EQ(g_GameSound.SwitchBGM(2, 1, 1000), 2);
    EXPECT_EQ(g_GameSound.SwitchBGM(4, 1, 500), 2);
    EXPECT_EQ(g_GameSound.GetBGMNum(), 4);
    EXPECT_EQ(g_GameSound.IsBGMPlaying(), 1);
}

// With a stream that never obeys, the 1000 ms fade and the 2000 ms limit add up to 3000 ms, after
// which StopBGM gives up and returns.
TEST_F(SoundFront, AStopWaitsForTheStreamAtMostItsFadeAndTwoSeconds) {
    Start();
    ASSERT_EQ(g_GameSound.PlayBGM(1, 1), 1);
    plat::headless::SetMusicIgnoresStop(true);
    const uint64_t before = Now();
    g_GameSound.StopBGM(1000);
    EXPECT_GE(Now() - before, 3000u);
    EXPECT_LT(Now() - before, 3100u);
    // TearDown calls Terminate before it resets the platform, so the flag would still hold there
    // if it were not cleared now.
    plat::headless::SetMusicIgnoresStop(false);
}

// A paused track has nothing to fade, so the 1000 ms asked for are skipped and the call returns
// within 5 ms.
TEST_F(SoundFront, APausedTrackStopsWithoutItsFade) {
    Start();
    ASSERT_EQ(g_GameSound.PlayBGM(1, 1), 1);
    ASSERT_EQ(g_GameSound.PauseBGM(), 1);
    EXPECT_EQ(g_GameSound.Engine()->IsBGMPausing(), 1);
    const uint64_t before = Now();
    g_GameSound.StopBGM(1000);
    EXPECT_LT(Now() - before, 5u);
    EXPECT_EQ(g_GameSound.IsBGMPlaying(), 0);
}

// The stored step goes to the platform as tenths: 7 becomes 0.7, while 12 is first cut to 10 and
// sent as 1.0.
TEST_F(SoundFront, MusicVolumeIsKeptWithinZeroToTen) {
    Start();
    struct Case {
        int asked, stored;
        float sent;
    } const cases[] = {{12, 10, 1.0f}, {-3, 0, 0.0f}, {7, 7, 0.7f}};
    for (const Case& c : cases) {
        EXPECT_EQ(g_GameSound.SetBGMVolume(c.asked), 1);
        EXPECT_EQ(g_GameSound.Engine()->MusicVolume(), c.stored) << c.asked;
        EXPECT_FLOAT_EQ(plat::GetMusicVolume(), c.sent);
        EXPECT_EQ(g_GameSound.GetBGMVolume(), c.stored);
    }
}

// Setting 1 lies nine steps of 500 below full, hence -4500, and 10 gives 0. Setting 0 switches
// effects off instead of only lowering them; 14 is cut to 10 and switches them on again.
TEST_F(SoundFront, TheShellsSettingsSwitchTheKindsOfSound) {
    Start();
    g_Shell.SetSeVolume(1);
    EXPECT_EQ(g_GameSound.GetSEVolumeOffset(), -4500);
    g_Shell.SetSeVolume(0);
    EXPECT_EQ(g_GameSound.IsSEEnabled(), 0);
    g_Shell.SetSeVolume(14);
    EXPECT_EQ(g_Shell.GetSeVolume(), 10u);
    EXPECT_EQ(g_GameSound.IsSEEnabled(), 1);
    EXPECT_EQ(g_GameSound.GetSEVolumeOffset(), 0);
}

// The lookups need no started sound front. A number outside its table gives nullptr, so callers
// must check before using the name. The number in a music file's name is not the track number:
// track 28 is file 31.
TEST(SoundFrontTables, NamesOfEffectsMusicAndMovies) {
    EXPECT_STREQ(GetSoundEffectFileName(0), "VSF\\SE000.sfs");
    EXPECT_STREQ(GetSoundEffectFileName(190), "VSF\\SE190.sfs");
    EXPECT_EQ(GetSoundEffectFileName(191), nullptr);
    EXPECT_EQ(GetSoundEffectFileName(-1), nullptr);
    EXPECT_STREQ(GetBgmFileName(28), "VSF\\31_shokisettei.qvz");
    EXPECT_STREQ(GetBgmFileName(32), "VSF\\35_kengou.qvz");
    EXPECT_EQ(GetBgmFileName(33), nullptr);
    EXPECT_STREQ(GetMovieFileName(1), "MOVIE\\QZROP_TW.mpg");
    EXPECT_EQ(GetMovieFileName(3), nullptr);
}


// The headless voices keep the name of every effect started, in order.
TEST_F(SoundFront, TheHeadlessVoicesLogEveryEffectStarted) {
    Start();
    // Start has already set effect 0 looping, so the log is emptied to hold only what this test
    // starts.
    plat::headless::ClearPlayedSounds();
    ASSERT_EQ(g_GameSound.PlaySE(70, 0, 0, 0), 1);
    ASSERT_EQ(g_GameSound.PlaySE(37, 0, 2, 0), 1);
    g_GameSound.StopSE(0, 0);
    ASSERT_EQ(g_GameSound.PlaySE(70, 0, 0, 0), 1);
    EXPECT_EQ(plat::headless::PlayedSounds(), (std::vector<std::string>{"SE070.sfs", "SE037.sfs", "SE070.sfs"}));
}

// The ambient loop of channel 7 falls silent around a fight and comes back
// looping; with nothing on the channel, nothing comes back.
TEST_F(SoundFront, TheAmbientEffectOfChannelSevenPausesAroundAFight) {
    Start();
    ASSERT_EQ(g_GameSound.PlaySE(6, 0, 7, 1), 1);
    ASSERT_EQ(g_GameSound.GetChannelSE(7), 6);
    SuspendChannel7Sound();
    EXPECT_EQ(g_GameSound.IsSEPlaying(7), 0);
    plat::headless::Advance(5000);
    EXPECT_EQ(g_GameSound.IsSEPlaying(7), 0);
    ResumeChannel7Sound();
    EXPECT_EQ(g_GameSound.GetChannelSE(7), 6);
    plat::headless::Advance(60000);
    EXPECT_EQ(g_GameSound.IsSEPlaying(7), 1);  // looping again
    // A silent channel: the pause remembers nothing and the resumption
    // starts nothing.
    g_GameSound.StopSE(7, 0);
    // Effect 6 was paused and resumed above, so a pause that kept a stale number would bring it
    // back here.
    SuspendChannel7Sound();
    ResumeChannel7Sound();
    EXPECT_EQ(g_GameSound.IsSEPlaying(7), 0);
    EXPECT_EQ(g_GameSound.GetChannelSE(7), -1);
}

}  // namespace
