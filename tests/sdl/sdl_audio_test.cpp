// The real backend's audio through SDL2 and SDL2_mixer (CTest runs it with
// SDL's dummy audio driver).
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A second of quiet 16-bit stereo PCM as a WAV file.
std::vector<uint8_t> Wav() {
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
    v.resize(v.size() + bytes, 0);
    return v;
}

class SdlAudio : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(testing::TempDir()) / "tessaly-sdl-audio";
        fs::create_directories(dir_);
    }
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

}  // namespace
