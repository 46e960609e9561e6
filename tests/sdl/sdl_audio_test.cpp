// The real backend's audio through SDL2 and SDL2_mixer (CTest runs it with
// SDL's dummy audio driver).
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"
#include "tests/platform/temp_dir.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A second of 16-bit stereo PCM as a WAV file: silence, or a steady hum.
std::vector<uint8_t> Wav(uint8_t level = 0) {
    const uint32_t rate = 22050, bytes = rate * 4;
    std::vector<uint8_t> v;
    auto put = [&v](uint32_t x, int n) {
        for (int i = 0; i < n; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
    };
    auto tag = [&v](const char* t) {
        for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(t[i]));
    };
    tag("RIFF");
    put(36 + bytes, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);
    put(2, 2);
    put(rate, 4);
    put(rate * 4, 4);
    put(4, 2);
    put(16, 2);
    tag("data");
    put(bytes, 4);
    v.resize(v.size() + bytes, level);
    return v;
}

class SdlAudio : public testing::Test {
protected:
    void SetUp() override { dir_ = testdir::Fresh("sdl-audio"); }
    void TearDown() override {
        plat::CloseAudioDevice();
        fs::remove_all(dir_);
    }
    std::string Write(const char* name, const std::vector<uint8_t>& bytes) {
        const std::string path = (dir_ / name).string();
        FILE* fp = std::fopen(path.c_str(), "wb");
        EXPECT_NE(fp, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), fp);
        std::fclose(fp);
        return path;
    }
    fs::path dir_;
};

TEST_F(SdlAudio, OpensTheDeviceAndStreamsMusicRecognisedByContent) {
    ASSERT_EQ(plat::OpenAudioDevice(44100, 2, 16), plat::AudioResult::Ok);
    EXPECT_TRUE(plat::IsAudioDeviceOpen());
    EXPECT_EQ(plat::StartAudioDevice(), plat::AudioResult::Ok);

    EXPECT_FALSE(plat::PlayMusic(Write("junk.ogg", std::vector<uint8_t>(300, 'x')), false, -1.0f));
    EXPECT_EQ(plat::MusicStatus(), 0u);

    ASSERT_TRUE(plat::PlayMusic(Write("title.qvz", Wav()), true, 0.5f));
    EXPECT_EQ(plat::MusicStatus(), plat::MusicStatusPlaying);
    EXPECT_FLOAT_EQ(plat::GetMusicVolume(), 0.5f);
    plat::PauseMusic(true);
    EXPECT_EQ(plat::MusicStatus(), plat::MusicStatusPlaying | plat::MusicStatusPaused);
    plat::PauseMusic(false);
    EXPECT_EQ(plat::MusicStatus(), plat::MusicStatusPlaying);
    plat::SetMusicVolume(2.0f);
    EXPECT_FLOAT_EQ(plat::GetMusicVolume(), 1.0f);
    plat::StopMusic(0);
    EXPECT_EQ(plat::MusicStatus(), 0u);

    plat::CloseAudioDevice();
    EXPECT_FALSE(plat::IsAudioDeviceOpen());
    EXPECT_FALSE(plat::PlayMusic((dir_ / "title.qvz").string(), false, -1.0f));
}

// After three seconds of silence the device rests (its thread no longer wakes
// to mix nothing); the next music or sound opens it again.
TEST_F(SdlAudio, TheDeviceRestsWhenQuietAndWakesForTheNextSound) {
    ASSERT_EQ(plat::OpenAudioDevice(44100, 2, 16), plat::AudioResult::Ok);
    plat::Sound* click = plat::OpenSound(Write("click.wav", Wav(0x20)));
    ASSERT_NE(click, nullptr);
    const uint32_t lengthMs = plat::SoundLengthMs(click);
    // The game's silent loop, playing all run long, is not heard.
    plat::Sound* keepAwake = plat::OpenSound(Write("quiet.wav", Wav()));
    ASSERT_NE(keepAwake, nullptr);
    ASSERT_TRUE(plat::PlaySound(keepAwake, true));

    EXPECT_EQ(plat::sdl::RestAudioWhenQuiet(10000), 3000u);
    EXPECT_EQ(plat::sdl::RestAudioWhenQuiet(12999), 1u);
    EXPECT_FALSE(plat::sdl::IsAudioResting());
    EXPECT_EQ(plat::sdl::RestAudioWhenQuiet(13000), UINT32_MAX);
    EXPECT_TRUE(plat::sdl::IsAudioResting());
    EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_STOPPED);
    // To the game the device is still there, with its format.
    EXPECT_TRUE(plat::IsAudioDeviceOpen());
    EXPECT_EQ(plat::StartAudioDevice(), plat::AudioResult::Ok);
    EXPECT_EQ(plat::SoundLengthMs(click), lengthMs);
    EXPECT_TRUE(plat::IsSoundPlaying(keepAwake));

    ASSERT_TRUE(plat::PlaySound(click, false));
    EXPECT_TRUE(plat::IsSoundPlaying(keepAwake));
    EXPECT_FALSE(plat::IsSoundPaused(keepAwake));
    EXPECT_FALSE(plat::sdl::IsAudioResting());
    EXPECT_TRUE(plat::IsSoundPlaying(click));
    // Nothing rests while something sounds, however long.
    EXPECT_EQ(plat::sdl::RestAudioWhenQuiet(20000), UINT32_MAX);
    EXPECT_EQ(plat::sdl::RestAudioWhenQuiet(90000), UINT32_MAX);
    EXPECT_FALSE(plat::sdl::IsAudioResting());
    plat::StopSound(click, 0);

    EXPECT_EQ(plat::sdl::RestAudioWhenQuiet(100000), 3000u);
    EXPECT_EQ(plat::sdl::RestAudioWhenQuiet(103000), UINT32_MAX);
    ASSERT_TRUE(plat::sdl::IsAudioResting());
    ASSERT_TRUE(plat::PlayMusic(Write("title.qvz", Wav()), true, 0.5f));
    EXPECT_FALSE(plat::sdl::IsAudioResting());
    EXPECT_EQ(plat::MusicStatus(), plat::MusicStatusPlaying);
    plat::StopMusic(0);
    plat::CloseSound(click);

    // Stopped while held over, it stays stopped when the device wakes.
    EXPECT_EQ(plat::sdl::RestAudioWhenQuiet(200000), 3000u);
    EXPECT_EQ(plat::sdl::RestAudioWhenQuiet(203000), UINT32_MAX);
    ASSERT_TRUE(plat::sdl::IsAudioResting());
    plat::StopSound(keepAwake, 0);
    EXPECT_FALSE(plat::IsSoundPlaying(keepAwake));
    ASSERT_TRUE(plat::PlayMusic((dir_ / "title.qvz").string(), false, -1.0f));
    EXPECT_FALSE(plat::IsSoundPlaying(keepAwake));
    plat::StopMusic(0);
    plat::CloseSound(keepAwake);
}

// A sound that was heard and is over keeps its channel's name; once the
// device rests, and once it is closed, asking about it, stopping it or
// closing it must not reach the closed mixer (the game closes its sounds
// after the farewell, when the device has long been resting).
TEST_F(SdlAudio, ASoundThatEndedBeforeTheDeviceRestedIsStillSafeToAskAndClose) {
    ASSERT_EQ(plat::OpenAudioDevice(44100, 2, 16), plat::AudioResult::Ok);
    for (const bool closeDevice : {false, true}) {
        SCOPED_TRACE(closeDevice ? "device closed" : "device resting");
        if (closeDevice) {
            ASSERT_EQ(plat::OpenAudioDevice(44100, 2, 16), plat::AudioResult::Ok);
        }
        plat::Sound* click = plat::OpenSound(Write("click.wav", Wav(0x20)));
        ASSERT_NE(click, nullptr);
        ASSERT_TRUE(plat::PlaySound(click, false));
        ASSERT_TRUE(plat::IsSoundPlaying(click));
        plat::StopSound(click, 0);
        ASSERT_FALSE(plat::IsSoundPlaying(click));
        EXPECT_EQ(plat::sdl::RestAudioWhenQuiet(100000), 3000u);
        EXPECT_EQ(plat::sdl::RestAudioWhenQuiet(103000), UINT32_MAX);
        ASSERT_TRUE(plat::sdl::IsAudioResting());
        if (closeDevice) {
            plat::CloseAudioDevice();
            ASSERT_FALSE(plat::IsAudioDeviceOpen());
        }
        EXPECT_FALSE(plat::IsSoundPlaying(click));
        EXPECT_FALSE(plat::IsSoundPaused(click));
        plat::PauseSound(click, true);
        plat::StopSound(click, 0);
        plat::CloseSound(click);
        if (!closeDevice) {
            EXPECT_TRUE(plat::sdl::IsAudioResting());
        }
    }
}

}  // namespace
