// The real backend's effect channels: each sound is an SDL2_mixer chunk that
// plays on a mixer channel of its own while it sounds.
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace plat {

struct Sound {
    Mix_Chunk* chunk = nullptr;
    int channel = -1;  // the mixer channel it last started on
    bool loop = false;
    int32_t volume = 0;
    int32_t pan = 0;
    bool silent = false;   // every sample is silence
    bool resting = false;  // a silent loop held over while the device rests
};

namespace {

// 17 effect channels, the loop sound and room for sounds still fading out.
constexpr int kVoices = 32;
std::array<Sound*, kVoices> g_owner{};

// The mixer's channels exist only while the device is open and awake: a
// closed mixer has freed them, and asking it about one would read freed
// memory. A sound still named owner of a channel then sounds only when it
// is held over.
bool MixerAwake() { return IsAudioDeviceOpen() && !sdl::IsAudioResting(); }

bool Owns(const Sound* s) {
    return s && s->channel >= 0 && g_owner[static_cast<size_t>(s->channel)] == s &&
           (s->resting || (MixerAwake() && Mix_Playing(s->channel)));
}

// A held-over silent loop ends without the mixer, which is closed.
bool EndResting(Sound* s) {
    if (!s || !s->resting) return false;
    s->resting = false;
    g_owner[static_cast<size_t>(s->channel)] = nullptr;
    return true;
}

bool IsSilence(const Mix_Chunk* chunk) {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (!sdl::AudioSpec(rate, format, channels)) return false;
    const Uint8 quiet = (format == AUDIO_U8) ? 0x80 : 0x00;
    if (format != AUDIO_U8 && format != AUDIO_S16SYS) return false;
    return std::all_of(chunk->abuf, chunk->abuf + chunk->alen, [quiet](Uint8 b) { return b == quiet; });
}

// Hundredths of a decibel to the mixer's 0..128.
int Gain(int32_t centiDb) {
    return static_cast<int>(std::lround(std::pow(10.0, std::clamp(centiDb, -10000, 0) / 2000.0) * MIX_MAX_VOLUME));
}

void Apply(const Sound* s) {
    Mix_Volume(s->channel, Gain(s->volume));
    // The pan lowers the other side as DirectSound does.
    const int left = s->pan > 0 ? static_cast<int>(std::lround(255 * std::pow(10.0, -s->pan / 2000.0))) : 255;
    const int right = s->pan < 0 ? static_cast<int>(std::lround(255 * std::pow(10.0, s->pan / 2000.0))) : 255;
    Mix_SetPanning(s->channel, static_cast<Uint8>(left), static_cast<Uint8>(right));
}

Sound* FromRw(SDL_RWops* rw) {
    if (!rw || !sdl::WakeAudio()) {
        if (rw) SDL_RWclose(rw);
        return nullptr;
    }
    Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
    if (!chunk) {
        DebugLog(std::string("sound: ") + Mix_GetError());
        return nullptr;
    }
    auto* s = new Sound;
    s->chunk = chunk;
    s->silent = IsSilence(chunk);
    return s;
}

}  // namespace

Sound* OpenSound(const std::string& path) { return FromRw(SDL_RWFromFile(path.c_str(), "rb")); }

Sound* OpenSoundMemory(const void* data, size_t bytes) {
    if (!data || bytes == 0 || bytes > INT32_MAX) return nullptr;
    return FromRw(SDL_RWFromConstMem(data, static_cast<int>(bytes)));
}

void CloseSound(Sound* s) {
    if (!s) return;
    if (!EndResting(s) && Owns(s)) Mix_HaltChannel(s->channel);
    if (s->channel >= 0 && g_owner[static_cast<size_t>(s->channel)] == s)
        g_owner[static_cast<size_t>(s->channel)] = nullptr;
    // Safe after the device closed too: the mixer then has no channel left.
    Mix_FreeChunk(s->chunk);
    delete s;
}

bool PlaySound(Sound* s, bool loop) {
    if (!s || !sdl::WakeAudio()) return false;
    EndResting(s);
    // A device opened again starts with the mixer's few default channels.
    if (Mix_AllocateChannels(-1) < kVoices) {
        Mix_AllocateChannels(kVoices);
        g_owner.fill(nullptr);
    }
    if (Owns(s)) Mix_HaltChannel(s->channel);
    int channel = -1;
    for (int c = 0; c < kVoices && channel < 0; ++c)
        if (!Mix_Playing(c)) channel = c;
    if (channel < 0) return false;
    s->channel = channel;
    s->loop = loop;
    g_owner[static_cast<size_t>(channel)] = s;
    Apply(s);
    if (Mix_PlayChannel(channel, s->chunk, loop ? -1 : 0) < 0) {
        g_owner[static_cast<size_t>(channel)] = nullptr;
        return false;
    }
    return true;
}

void StopSound(Sound* s, uint32_t fadeMs) {
    if (EndResting(s) || !Owns(s)) return;
    if (fadeMs == 0 || Mix_Paused(s->channel)) Mix_HaltChannel(s->channel);
    else if (Mix_FadingChannel(s->channel) != MIX_FADING_OUT)
        Mix_FadeOutChannel(s->channel, static_cast<int>(std::min<uint32_t>(fadeMs, 600000)));
}

void PauseSound(Sound* s, bool pause) {
    if (!Owns(s) || s->resting) return;
    if (pause) Mix_Pause(s->channel);
    else Mix_Resume(s->channel);
}

void SetSoundVolume(Sound* s, int32_t centiDb) {
    if (!s) return;
    s->volume = std::clamp(centiDb, -10000, 0);
    if (Owns(s) && !s->resting) Apply(s);
}
int32_t GetSoundVolume(const Sound* s) { return s ? s->volume : 0; }

void SetSoundPan(Sound* s, int32_t pan) {
    if (!s) return;
    s->pan = std::clamp(pan, -10000, 10000);
    if (Owns(s) && !s->resting) Apply(s);
}
int32_t GetSoundPan(const Sound* s) { return s ? s->pan : 0; }

bool IsSoundPlaying(Sound* s) { return Owns(s); }
bool IsSoundPaused(Sound* s) { return Owns(s) && !s->resting && Mix_Paused(s->channel); }
bool IsSoundLooping(const Sound* s) { return s && s->loop; }

uint32_t SoundLengthMs(const Sound* s) {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (!s || !sdl::AudioSpec(rate, format, channels) || rate <= 0 || channels <= 0) return 0;
    const uint32_t frameBytes = static_cast<uint32_t>(SDL_AUDIO_BITSIZE(format) / 8 * channels);
    return frameBytes
               ? static_cast<uint32_t>(uint64_t{s->chunk->alen} / frameBytes * 1000 / static_cast<uint32_t>(rate))
               : 0;
}

namespace sdl {

bool AudibleSoundPlaying() {
    for (int c = 0; c < kVoices; ++c) {
        const Sound* s = g_owner[static_cast<size_t>(c)];
        if (Mix_Playing(c) && !(s && s->channel == c && s->silent)) return true;
    }
    return false;
}

void HoldSilentLoops() {
    // A sound that is over gives up its channel with the mixer.
    for (Sound*& s : g_owner) {
        if (!s) continue;
        if (Mix_Playing(s->channel)) s->resting = true;
        else s = nullptr;
    }
}

void ResumeSilentLoops() {
    if (Mix_AllocateChannels(-1) < kVoices) Mix_AllocateChannels(kVoices);
    for (Sound* s : g_owner) {
        if (!s || !s->resting) continue;
        s->resting = false;
        Apply(s);
        if (Mix_PlayChannel(s->channel, s->chunk, s->loop ? -1 : 0) < 0)
            g_owner[static_cast<size_t>(s->channel)] = nullptr;
    }
}

}  // namespace sdl

}  // namespace plat
