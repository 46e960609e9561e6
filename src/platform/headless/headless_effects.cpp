// The headless backend's effect channels: silent sounds that play for their
// file's length on the virtual clock, so that waits on them end as they would.
#include "platform/common/wav_info.h"
#include "platform/headless/headless.h"

#include <algorithm>
#include <vector>

namespace plat {

struct Sound {
    uint64_t lengthMs = 0;
    bool playing = false;
    bool loop = false;
    bool paused = false;
    uint64_t startedAt = 0;  // virtual time of the start, moved on by pauses
    uint64_t pausedAt = 0;
    uint64_t fadeEnd = 0;  // 0: not fading out
    int32_t volume = 0;
    int32_t pan = 0;
    std::string name;  // the file's name; empty for a sound in memory
};

namespace {

std::vector<std::string>& Played() {
    static std::vector<std::string> played;
    return played;
}

Sound* FromBytes(const uint8_t* data, size_t size) {
    WavInfo info;
    if (!ParseWavHeader(data, size, info) || info.formatTag != 1) return nullptr;
    info.dataBytes = static_cast<uint32_t>(std::min<uint64_t>(info.dataBytes, size - info.dataOffset));
    auto* s = new Sound;
    s->lengthMs = WavLengthMs(info);
    return s;
}

// Ends a sound whose time is up.
void Update(Sound* s) {
    if (!s->playing) return;
    const uint64_t now = s->paused ? s->pausedAt : headless::Now();
    // A fade ends the sound at its end, a sound that does not loop at its length.
    const bool faded = s->fadeEnd && headless::Now() >= s->fadeEnd;
    const bool over = !s->loop && now - s->startedAt >= s->lengthMs;
    if (faded || over) s->playing = false;
    if (!s->playing) s->paused = false;
}

}  // namespace

Sound* OpenSound(const std::string& path) {
    File* f = OpenFile(path, OpenMode::Read);
    if (!f) return nullptr;
    const int64_t size = FileSize(f);
    std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(std::min<int64_t>(size, 64 << 20)) : 0);
    bytes.resize(ReadFile(f, bytes.data(), bytes.size()));
    CloseFile(f);
    Sound* s = FromBytes(bytes.data(), bytes.size());
    if (s) s->name = path.substr(path.find_last_of("/\\") + 1);
    return s;
}

Sound* OpenSoundMemory(const void* data, size_t bytes) { return FromBytes(static_cast<const uint8_t*>(data), bytes); }

void CloseSound(Sound* s) { delete s; }

bool PlaySound(Sound* s, bool loop) {
    if (!s || !IsAudioDeviceOpen()) return false;
    s->playing = true;
    s->loop = loop;
    s->paused = false;
    s->fadeEnd = 0;
    s->startedAt = headless::Now();
    // A long run keeps the latest starts only.
    std::vector<std::string>& played = Played();
    if (played.size() >= 65536) played.erase(played.begin(), played.begin() + 32768);
    played.push_back(s->name);
    return true;
}

void StopSound(Sound* s, uint32_t fadeMs) {
    if (!s) return;
    Update(s);
    if (!s->playing) return;
    if (fadeMs == 0 || s->paused) {
        s->playing = s->paused = false;
    } else if (!s->fadeEnd) {
        s->fadeEnd = headless::Now() + fadeMs;
    }
}

void PauseSound(Sound* s, bool pause) {
    if (!s) return;
    Update(s);
    if (!s->playing || s->paused == pause) return;
    if (pause) {
        s->pausedAt = headless::Now();
    } else {
        s->startedAt += headless::Now() - s->pausedAt;
        if (s->fadeEnd) s->fadeEnd += headless::Now() - s->pausedAt;
    }
    s->paused = pause;
}

void SetSoundVolume(Sound* s, int32_t centiDb) {
    if (s) s->volume = std::clamp(centiDb, -10000, 0);
}
int32_t GetSoundVolume(const Sound* s) { return s ? s->volume : 0; }
void SetSoundPan(Sound* s, int32_t pan) {
    if (s) s->pan = std::clamp(pan, -10000, 10000);
}
int32_t GetSoundPan(const Sound* s) { return s ? s->pan : 0; }

bool IsSoundPlaying(Sound* s) {
    if (!s) return false;
    Update(s);
    return s->playing;
}

bool IsSoundPaused(Sound* s) { return IsSoundPlaying(s) && s->paused; }
bool IsSoundLooping(const Sound* s) { return s && s->loop; }
uint32_t SoundLengthMs(const Sound* s) { return s ? static_cast<uint32_t>(s->lengthMs) : 0; }

namespace headless {
const std::vector<std::string>& PlayedSounds() { return Played(); }
void ClearPlayedSounds() { Played().clear(); }
}  // namespace headless

}  // namespace plat
