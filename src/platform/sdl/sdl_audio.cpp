// Audio on the real backend: the output device through SDL2's audio with
// SDL2_mixer mixing, and the music stream through SDL2_mixer's music player.
//
// The device rests while nothing is heard: SDL's audio thread wakes for every
// buffer (some 43 times a second) even to mix silence, which alone costs more
// than a game waiting at its title should. After a stretch of silence the
// device is closed; the next sound, music or movie opens it again with the
// very format it had, so loaded sounds stay valid. The silent loop the game
// keeps playing all run long (it keeps a sound card awake) does not count:
// it is held over while the device rests and starts again when it wakes.
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

// Silence this long lets the device rest.
constexpr uint64_t kRestAfterMs = 3000;
constexpr int kBufferFrames = 1024;

struct AudioState {
    bool subsystem = false;
    bool open = false;     // open for the game (also while resting)
    bool resting = false;  // the device itself is closed
    uint64_t quietSince = 0;
    int rate = 0, channels = 0;
    Uint16 format = 0;
    float volume = 1.0f;
    Mix_Music* music = nullptr;
};

AudioState& A() {
    static AudioState a;
    return a;
}

void FreeMusic() {
    AudioState& a = A();
    if (!a.music) return;
    Mix_HaltMusic();
    Mix_FreeMusic(a.music);
    a.music = nullptr;
}

int MixerVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

}  // namespace

AudioResult OpenAudioDevice(int samplesPerSecond, int channels, int bitsPerSample) {
    AudioState& a = A();
    if (a.open) return AudioResult::Ok;
    if (samplesPerSecond <= 0 || channels <= 0 || (bitsPerSample != 8 && bitsPerSample != 16))
        return AudioResult::Failed;
    if (!a.subsystem) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            DebugLog(std::string("audio: ") + SDL_GetError());
            return AudioResult::Failed;
        }
        a.subsystem = true;
    }
    const Uint16 format = bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16SYS;
    if (Mix_OpenAudio(samplesPerSecond, format, channels, kBufferFrames) != 0) {
        DebugLog(std::string("audio: ") + Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        a.subsystem = false;
        return AudioResult::Failed;
    }
    a.open = true;
    a.resting = false;
    a.quietSince = 0;
    Mix_QuerySpec(&a.rate, &a.format, &a.channels);
    Mix_VolumeMusic(MixerVolume(a.volume));
    return AudioResult::Ok;
}

AudioResult StartAudioDevice() {
    if (!A().open) return AudioResult::Failed;
    if (A().resting) return AudioResult::Ok;
    int rate = 0, channels = 0;
    Uint16 format = 0;
    // The mixer forgets its device when the device is unplugged.
    return Mix_QuerySpec(&rate, &format, &channels) ? AudioResult::Ok : AudioResult::Lost;
}

void CloseAudioDevice() {
    AudioState& a = A();
    FreeMusic();
    if (a.open && !a.resting) Mix_CloseAudio();
    a.open = false;
    a.resting = false;
    if (a.subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    a.subsystem = false;
}

bool IsAudioDeviceOpen() { return A().open; }

bool PlayMusic(const std::string& path, bool loop, float volume) {
    AudioState& a = A();
    if (!sdl::WakeAudio()) return false;
    FreeMusic();
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) return false;
    // MUS_NONE: the format comes from the content, not the name.
    a.music = Mix_LoadMUSType_RW(rw, MUS_NONE, 1);
    if (!a.music) {
        DebugLog("music: " + path + ": " + Mix_GetError());
        return false;
    }
    if (volume >= 0) a.volume = std::min(volume, 1.0f);
    Mix_VolumeMusic(MixerVolume(a.volume));
    if (Mix_PlayMusic(a.music, loop ? -1 : 1) != 0) {
        FreeMusic();
        return false;
    }
    return true;
}

void StopMusic(uint32_t fadeMs) {
    if (!A().music || !Mix_PlayingMusic()) return;
    if (fadeMs == 0 || Mix_PausedMusic()) Mix_HaltMusic();
    else if (Mix_FadingMusic() != MIX_FADING_OUT)
        Mix_FadeOutMusic(static_cast<int>(std::min<uint32_t>(fadeMs, 600000)));
}

void PauseMusic(bool pause) {
    if (!A().music) return;
    if (pause) Mix_PauseMusic();
    else Mix_ResumeMusic();
}

void SetMusicVolume(float volume) {
    A().volume = std::clamp(volume, 0.0f, 1.0f);
    if (A().open) Mix_VolumeMusic(MixerVolume(A().volume));
}

float GetMusicVolume() { return A().volume; }

uint32_t MusicStatus() {
    if (!A().open || A().resting || !A().music || !Mix_PlayingMusic()) return 0;
    return MusicStatusPlaying | (Mix_PausedMusic() ? MusicStatusPaused : 0);
}

namespace sdl {

bool WakeAudio() {
    AudioState& a = A();
    if (!a.open) return false;
    a.quietSince = 0;
    if (!a.resting) return true;
    // The format of the first opening, taken as it is: SDL converts when the
    // device now prefers another, so the sounds loaded for it still fit.
    if (Mix_OpenAudioDevice(a.rate, a.format, a.channels, kBufferFrames, nullptr, 0) != 0) {
        DebugLog(std::string("audio: could not open the device again: ") + Mix_GetError());
        return false;
    }
    a.resting = false;
    Mix_VolumeMusic(MixerVolume(a.volume));
    ResumeSilentLoops();
    return true;
}

uint32_t RestAudioWhenQuiet(uint64_t nowMs) {
    AudioState& a = A();
    if (!a.open || a.resting) return UINT32_MAX;
    if (AudibleSoundPlaying() || Mix_PlayingMusic() || IsMovieSoundOpen()) {
        a.quietSince = 0;
        return UINT32_MAX;
    }
    if (a.quietSince == 0 || a.quietSince > nowMs) a.quietSince = nowMs;
    const uint64_t quiet = nowMs - a.quietSince;
    if (quiet < kRestAfterMs) return static_cast<uint32_t>(kRestAfterMs - quiet);
    FreeMusic();
    HoldSilentLoops();
    Mix_CloseAudio();
    a.resting = true;
    return UINT32_MAX;
}

bool IsAudioResting() { return A().open && A().resting; }

bool AudioSpec(int& rate, uint16_t& format, int& channels) {
    const AudioState& a = A();
    if (!a.open) return false;
    rate = a.rate;
    format = a.format;
    channels = a.channels;
    return true;
}

}  // namespace sdl

}  // namespace plat
