/*
 * Drives the primary sound buffer and the streaming player on the headless platform, whose clock
 * the tests advance by hand, so waits and stream lengths can be checked to the millisecond. A
 * device is opened first, a player is initialised on it, and only then do play, pause, volume and
 * stop calls succeed. The fixture resets the platform around each test and gives it a temporary
 * folder for generated music files.
 */
#include "engine/sound_device.h"
#include "platform/headless/headless.h"
#include "tools/kit.h"
#include "tools/wav_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>

namespace {

namespace hl = plat::headless;

class SoundDevice : public ::testing::Test {
protected:
    void SetUp() override {
        // The headless state is global, so a failing or lost device set up by one test would
        // otherwise reach the next.
        hl::Reset();
        // The random suffix keeps test processes that run at the same time out of each other's
        // folder, which TearDown deletes whole.
        dir_ = std::filesystem::temp_directory_path() / ("tessaly-sound-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        hl::Reset();
        std::filesystem::remove_all(dir_);
    }
    std::string Write(const char* name, const std::vector<uint8_t>& bytes) {
        std::string path = (dir_ / name).string();
        EXPECT_TRUE(kit::WriteWholeFile(path, bytes));
        return path;
    }
    std::filesystem::path dir_;
};

TEST_F(SoundDevice, OpensAtTheGameFormatWithAQuarterSecondBuffer) {
    CPrimarySoundBuffer dev;
    EXPECT_EQ(dev.bCreateFresh(44100, 2, 16), kHrOk);
    EXPECT_TRUE(dev.IsOpen());
    EXPECT_TRUE(plat::IsAudioDeviceOpen());
    // A quarter of a second: 44,100 samples * 2 channels * 2 bytes / 4 = 44,100 bytes.
    EXPECT_EQ(dev.BufferBytes(), 44100u);
    EXPECT_EQ(dev.SilenceByte(), 0);
    const uint64_t before = hl::Now();
    dev.Release(100);
    // Release waits the given number of milliseconds on the headless clock, so the difference is
    // exact.
    EXPECT_EQ(hl::Now() - before, 100u);
    EXPECT_FALSE(plat::IsAudioDeviceOpen());

    EXPECT_EQ(dev.bCreateFresh(22050, 1, 8), kHrOk);
    // 8-bit samples are unsigned with their middle at 128, while 16-bit samples are signed and
    // silent at 0.
    EXPECT_EQ(dev.SilenceByte(), 128);
    EXPECT_EQ(dev.BufferBytes(), 5512u);  // 22,050 / 4 rounded down to whole samples
}

TEST_F(SoundDevice, AFailingDeviceReportsAFailureAndStaysClosed) {
    hl::SetAudioFails(true);
    CPrimarySoundBuffer dev;
    EXPECT_LT(dev.bCreateFresh(44100, 2, 16), 0);
    EXPECT_FALSE(dev.IsOpen());
    EXPECT_FALSE(plat::IsAudioDeviceOpen());
}

TEST_F(SoundDevice, ALostDeviceIsRetriedEvery10Ms) {
    hl::SetAudioLostStarts(3);
    CPrimarySoundBuffer dev;
    const uint64_t before = hl::Now();
    EXPECT_EQ(dev.bCreate(44100, 2, 16), kHrOk);
    // Each of the three lost starts costs one wait of 10 ms, 3 * 10 = 30, and the next start
    // succeeds.
    EXPECT_EQ(hl::Now() - before, 30u);
    EXPECT_TRUE(dev.IsOpen());
}

TEST_F(SoundDevice, ADeviceThatStaysLostIsGivenUp) {
    // Far more lost starts than the retry limit, so the loop must end by its own count and not by
    // a recovery.
    hl::SetAudioLostStarts(1000000);
    CPrimarySoundBuffer dev;
    const uint64_t before = hl::Now();
    EXPECT_EQ(dev.bCreateFresh(44100, 2, 16), kHrBufferLost);
    EXPECT_EQ(hl::Now() - before, 10u * CPrimarySoundBuffer::kLostRetries + 100);  // + the release wait
    EXPECT_FALSE(dev.IsOpen());
    EXPECT_FALSE(plat::IsAudioDeviceOpen());
}

TEST_F(SoundDevice, PlayerWithoutHandleAnswersNotInitialised) {
    CSndStrPlayer player;
    // Nonzero start values show that GetStatus writes zeros itself even when there is no stream.
    uint32_t a = 5, b = 6;
    EXPECT_EQ(player.GetStatus(&a, &b), 0u);
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 0u);
    EXPECT_EQ(player.ReleaseHandle(), kHrNothingToDo);
    float v = 0;
    EXPECT_EQ(player.Play("VSF\\a.qvz", 0, 0, 0, 0, -1.0f, 0, 0), kHrNotInitialized);
    EXPECT_EQ(player.Stop(0), kHrNotInitialized);
    EXPECT_EQ(player.SetPause(1), kHrNotInitialized);
    EXPECT_EQ(player.SetVolume(0.5f, 0), kHrNotInitialized);
    EXPECT_EQ(player.GetVolume(&v), kHrNotInitialized);
    EXPECT_EQ(player.Init(nullptr), kHrInvalidArg);
    CPrimarySoundBuffer closed;
    // Init needs a buffer whose device is already open, so a never-opened one is refused and the
    // player stays uninitialised.
    EXPECT_LT(player.Init(&closed), 0);
    EXPECT_FALSE(player.IsInitialised());
}

TEST_F(SoundDevice, StreamsMusicRecognisedByContent) {
    CPrimarySoundBuffer dev;
    ASSERT_EQ(dev.bCreateFresh(44100, 2, 16), kHrOk);
    CSndStrPlayer player;
    ASSERT_EQ(player.Init(&dev), kHrOk);
    EXPECT_EQ(player.Init(&dev), kHrNothingToDo);

    // The data is a one-second WAV under a .qvz name, while the junk file has a .wav name and no
    // WAV header. Only the first plays, so the content decides and not the extension.
    const std::string music = Write("title.qvz", kit::MakeToneWav(22050, 2, 1000));
    const std::string junk = Write("junk.wav", std::vector<uint8_t>(200, 'x'));
    EXPECT_LT(player.Play(junk, 0, 0, 0, 0, -1.0f, 0, 0), 0);
    EXPECT_LT(player.Play((dir_ / "missing.qvz").string(), 0, 0, 0, 0, -1.0f, 0, 0), 0);

    // Played once, the stream ends by itself after its second.
    ASSERT_EQ(player.Play(music, 0, 0, 0, 0, -1.0f, 0, 0), kHrOk);
    EXPECT_EQ(player.GetStatus(nullptr, nullptr), 1u);
    hl::Advance(999);
    EXPECT_EQ(player.GetStatus(nullptr, nullptr), 1u);
    hl::Advance(1);
    EXPECT_EQ(player.GetStatus(nullptr, nullptr), 0u);

    // Looped, it plays until stopped; paused time does not count.
    ASSERT_EQ(player.Play(music, 0, 0, 0, 0xFFFFFFFFu, 0.3f, 0, 0), kHrOk);
    hl::Advance(5000);
    EXPECT_EQ(player.SetPause(1), kHrOk);
    // 9 is bit 0, still playing, plus bit 3, paused. Resuming clears bit 3 and leaves 1.
    EXPECT_EQ(player.GetStatus(nullptr, nullptr), 9u);
    EXPECT_EQ(player.SetPause(0), kHrOk);
    EXPECT_EQ(player.GetStatus(nullptr, nullptr), 1u);
    float v = 0;
    EXPECT_EQ(player.GetVolume(&v), kHrOk);
    EXPECT_FLOAT_EQ(v, 0.3f);
    EXPECT_EQ(player.SetVolume(0.7f, 0), kHrOk);
    EXPECT_EQ(player.GetVolume(&v), kHrOk);
    EXPECT_FLOAT_EQ(v, 0.7f);

    // A fading stop keeps bit 0 until the fade is over.
    EXPECT_EQ(player.Stop(1000), kHrOk);
    hl::Advance(999);
    EXPECT_EQ(player.GetStatus(nullptr, nullptr), 1u);
    hl::Advance(1);
    EXPECT_EQ(player.GetStatus(nullptr, nullptr), 0u);

    EXPECT_EQ(player.ReleaseHandle(), kHrOk);
    EXPECT_FALSE(player.IsInitialised());
}

// A bare Ogg Vorbis skeleton: the identification header and a last page whose
// granule position gives two seconds at 8,000 Hz.
std::vector<uint8_t> OggSkeleton() {
    std::vector<uint8_t> v(27, 0);
    std::memcpy(v.data(), "OggS", 4);
    // Byte 26 of an Ogg page header is the number of segments. The one segment length that follows
    // is 30, the size of the identification packet.
    v[26] = 1;
    v.push_back(30);
    // Packet type 1, "vorbis", a four-byte version, one channel, then the sample rate with its low
    // byte first: 0x1F40 = 8,000. These are 16 bytes, and the 14 zeros added below fill up the 30.
    const uint8_t id[] = {1, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, 1, 0x40, 0x1F, 0, 0};
    v.insert(v.end(), id, id + sizeof id);
    v.resize(v.size() + 14, 0);
    std::vector<uint8_t> last(27, 0);
    std::memcpy(last.data(), "OggS", 4);
    // The granule position starts at byte 6 with its low byte first, so 0x80, 0x3E reads 0x3E80 =
    // 16,000, and 16,000 / 8,000 is two seconds.
    last[6] = 0x80;  // 16,000 samples
    last[7] = 0x3E;
    v.insert(v.end(), last.begin(), last.end());
    return v;
}

TEST_F(SoundDevice, HeadlessStreamTakesTheLengthOfAnOggFile) {
    CPrimarySoundBuffer dev;
    ASSERT_EQ(dev.bCreateFresh(44100, 2, 16), kHrOk);
    CSndStrPlayer player;
    ASSERT_EQ(player.Init(&dev), kHrOk);
    ASSERT_EQ(player.Play(Write("song.qvz", OggSkeleton()), 0, 0, 0, 0, -1.0f, 0, 0), kHrOk);
    hl::Advance(1999);
    EXPECT_EQ(player.GetStatus(nullptr, nullptr), 1u);
    hl::Advance(1);
    EXPECT_EQ(player.GetStatus(nullptr, nullptr), 0u);
}

}  // namespace
