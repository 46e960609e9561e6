// The headless backend's audio: a silent device that a test can make fail, and
// a music stream that keeps its status on the virtual clock. A stream that is
// not looped ends after the length its file states.
#include "platform/common/wav_info.h"
#include "platform/headless/headless.h"

#include <algorithm>
#include <cstring>

namespace plat {

namespace {

// The position is brought up to date only when Update runs, from the virtual time passed since
// `lastUpdate`. A default Music is the stopped state, so assigning one stops the stream.
struct Music {
    bool active = false;
    bool loop = false;
    bool paused = false;
    uint64_t lengthMs = 0;
    uint64_t positionMs = 0;
    uint64_t lastUpdate = 0;
    uint64_t fadeEnd = 0;  // 0: not fading
};

struct AudioState {
    bool open = false;
    bool musicIgnoresStop = false;
    int lostStarts = 0;
    float volume = 1.0f;
    Music music;
};

AudioState& A() {
    static AudioState a;
    return a;
}

uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// Returns fewer than `n` bytes when the file ends early and none when the seek fails, so callers
// check the size before they index.
std::vector<uint8_t> ReadRange(File* f, int64_t from, size_t n) {
    std::vector<uint8_t> buf(n);
    if (SeekFile(f, from, SeekFrom::Begin) < 0) return {};
    buf.resize(ReadFile(f, buf.data(), n));
    return buf;
}

// Length of an Ogg Vorbis file: the last page's granule position over the rate
// of the identification header.
uint64_t OggLengthMs(const std::vector<uint8_t>& head, const std::vector<uint8_t>& tail) {
    if (head.size() < 28) return 0;
    // An Ogg page header has 27 bytes and then a segment table whose length is in byte 26. With
    // one segment the first packet starts at 28.
    size_t packet = 27 + head[26];
    if (packet + 16 > head.size() || std::memcmp(&head[packet], "\x01vorbis", 7) != 0) return 0;
    // The rate follows 7 bytes of signature, 4 of version and 1 of channel count, hence offset 12;
    // the check for 16 bytes above covers its last byte.
    uint32_t rate = Le32(&head[packet + 12]);
    if (rate == 0) return 0;
    // Searches backwards, so the first match is the last page in the tail. Starting 14 bytes or
    // more before the end keeps the granule bytes, 6 to 13 of the page, inside the buffer.
    for (size_t p = tail.size() >= 14 ? tail.size() - 14 : 0; p-- > 0;) {
        if (std::memcmp(&tail[p], "OggS", 4) != 0) continue;
        uint64_t granule = 0;
        // The position is stored low byte first, so it is built from the highest byte down. At a
        // rate of 44100, a granule of 88200 gives 2000 ms.
        for (int i = 7; i >= 0; --i) granule = granule << 8 | tail[p + 6 + i];
        return granule * 1000 / rate;
    }
    return 0;
}

// Tells the format by the file's first bytes, not by its name. An unreadable or unknown file gives
// 0, which PlayMusic takes as a failure.
uint64_t MusicLengthMs(const std::string& path) {
    File* f = OpenFile(path, OpenMode::Read);
    if (!f) return 0;
    int64_t size = FileSize(f);
    auto head = ReadRange(f, 0, 65536);
    uint64_t length = 0;
    if (head.size() >= 12 && std::memcmp(&head[0], "RIFF", 4) == 0 && std::memcmp(&head[8], "WAVE", 4) == 0) {
        WavInfo info;
        // Only the first 64 KB are parsed, so the data chunk must begin within them; its stated
        // size still gives the whole length.
        if (ParseWavHeader(head.data(), head.size(), info)) length = WavLengthMs(info);
    } else if (head.size() >= 4 && std::memcmp(&head[0], "OggS", 4) == 0) {
        // An Ogg page is smaller than 64 KB, so the tail is long enough to hold the start of the
        // last one. A shorter file is read from 0.
        int64_t from = std::max<int64_t>(0, size - 65536);
        length = OggLengthMs(head, ReadRange(f, from, 65536));
    }
    CloseFile(f);
    return length;
}

// Nothing runs in the background: the calls that look at or change the stream first come here to
// count the time since the last call and to end a stream that is over.
void Update() {
    Music& m = A().music;
    uint64_t now = headless::Now();
    if (!m.active) return;
    // Paused time is not counted, yet `lastUpdate` still moves. Music started at 100, paused at
    // 400 and resumed at 900 is at position 300.
    if (!m.paused) m.positionMs += now - m.lastUpdate;
    m.lastUpdate = now;
    // A hanging stream gets past neither its fade nor its length; PlayMusic and CloseAudioDevice
    // still replace it.
    if (A().musicIgnoresStop) return;
    if ((m.fadeEnd && now >= m.fadeEnd) || (!m.loop && m.positionMs >= m.lengthMs)) m = Music{};
}

}  // namespace

AudioResult OpenAudioDevice(int samplesPerSecond, int channels, int bitsPerSample) {
    if (headless::AudioFails() || samplesPerSecond <= 0 || channels <= 0 || bitsPerSample <= 0)
        return AudioResult::Failed;
    A().open = true;
    return AudioResult::Ok;
}

// Each call uses up one of the starts set to be lost; the device stays open meanwhile, so a later
// call can succeed.
AudioResult StartAudioDevice() {
    AudioState& a = A();
    if (!a.open) return AudioResult::Failed;
    if (a.lostStarts > 0) {
        --a.lostStarts;
        return AudioResult::Lost;
    }
    return AudioResult::Ok;
}

void CloseAudioDevice() {
    AudioState& a = A();
    a.open = false;
    a.music = Music{};
}

bool IsAudioDeviceOpen() { return A().open; }

bool PlayMusic(const std::string& path, bool loop, float volume) {
    AudioState& a = A();
    if (!a.open) return false;
    // The old stream ends before the new file is looked at, so a failed call leaves silence.
    a.music = Music{};
    uint64_t length = MusicLengthMs(path);
    if (length == 0) return false;
    // A negative volume keeps the current one.
    if (volume >= 0) a.volume = std::min(volume, 1.0f);
    a.music.active = true;
    a.music.loop = loop;
    a.music.lengthMs = length;
    a.music.lastUpdate = headless::Now();
    return true;
}

// A fade only sets a deadline for Update to act on, and a second fade does not move the first. As
// `fadeMs` is not 0 there, the deadline cannot be the 0 that means no fade.
void StopMusic(uint32_t fadeMs) {
    Update();
    Music& m = A().music;
    if (!m.active || A().musicIgnoresStop) return;
    if (fadeMs == 0) m = Music{};
    else if (!m.fadeEnd) m.fadeEnd = headless::Now() + fadeMs;
}

void PauseMusic(bool pause) {
    // Counts the time up to now under the old pause state before that state changes.
    Update();
    A().music.paused = A().music.active && pause;
}

void SetMusicVolume(float volume) { A().volume = std::clamp(volume, 0.0f, 1.0f); }
float GetMusicVolume() { return A().volume; }

uint32_t MusicStatus() {
    Update();
    const Music& m = A().music;
    if (!m.active) return 0;
    return MusicStatusPlaying | (m.paused ? MusicStatusPaused : 0);
}

namespace headless {
void SetAudioLostStarts(int count) { A().lostStarts = std::max(count, 0); }
void SetMusicIgnoresStop(bool ignores) { A().musicIgnoresStop = ignores; }
// Also drops the lost starts and the hanging stream set by a test, and closes the device.
void ResetAudio() {
    A() = AudioState{};
    ClearPlayedSounds();
}
}  // namespace headless

}  // namespace plat
