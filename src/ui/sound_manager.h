// The sound engine under the sound front: sound effects on 17 channels and a
// looping background sound through the platform's sound voices, and the
// streamed music through the stream player on the output device. It knows no
// file names of its own: the front tells it, through three callbacks, what an
// effect's file is and whether the effect is kept in memory.
#pragma once

#include "engine/app.h"
#include "engine/sound_device.h"

#include <cstdint>
#include <string>
#include <vector>

namespace plat {
struct Sound;
}

using SoundEffectNameFn = const char* (*)(int32_t id);
using SoundEffectPreloadFn = int (*)(int32_t id);
using SoundEffectClearFn = void (*)(int32_t id);

class CSoundManager {
public:
    static constexpr int kChannels = 17;
    static constexpr int kEffects = 191;
    // The version of the sound voices this engine was written against.
    static constexpr int kLibraryVersion = 130;

    CSoundManager();
    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;
    virtual ~CSoundManager();

    // The front's three callbacks; each may be null.
    static void SetCallbacks(SoundEffectNameFn name, SoundEffectPreloadFn preload, SoundEffectClearFn clear);

    // Start, in this order (any failure fails the start).
    int bInitializeSystem(WindowHandle window);
    int InitDirectSound();
    virtual int InitBGMStream();
    int bSetBGMNum(int count);
    int LoadSoundEffects();
    // Starts effect `loopSound` looping on a voice of its own (nothing for -1).
    int StartLoopBuffer(int32_t loopSound);
    // End.
    void StopLoopBuffer();
    virtual void TerminateBGMStream();
    int Shutdown();
    int FreeSoundEffects();
    void CloseAll();

    virtual int IsBGMActive() const;
    virtual int IsDirectSoundOpen() const;

    // Effects on channels 0..16; any other channel does nothing and gives 0.
    int PlaySE(int channel, int32_t id, int loop, int32_t volume, int32_t pan);
    void StopChannel(int channel, uint32_t fade);
    void StopAllChannels(uint32_t fade);
    int IsChannelPlaying(int channel);
    int SetSEVolume(int32_t volume);
    int32_t GetChannelVolume(int channel);
    int SetChannelVolume(int channel, int32_t volume);
    int32_t GetChannelPan(int channel);
    int SetChannelPan(int channel, int32_t pan);
    int PauseChannel(int channel);
    int ResumeChannel(int channel);
    int IsChannelPausing(int channel);
    int IsChannelLooping(int channel);
    // How long one pass of the channel's effect plays (0 without one).
    uint32_t ChannelLengthMs(int channel);
    int32_t ChannelEffect(int channel) const;
    int AreEffectsLoaded() const { return m_effectsLoaded; }
    int LoopBufferPlaying() const;

    // Music.
    int bPlayBGM(const char* name, int loop);
    void StopBGM(uint32_t fade);
    int bPauseBGM();
    int bResumeBGM();
    int IsBGMPlaying();
    int IsBGMPausing();
    int bSetBGMVolume(int volume);
    int bGetBGMVolume(int* volume);
    int bGetBGMMinMaxVolume(int* minimum, int* maximum);
    int bGetBGMSystemMinMaxVolume(int* minimum, int* maximum);
    const std::string& CurrentTrack() const { return m_trackName; }
    int TrackLoops() const { return m_trackLoop; }
    int TrackStarted() const { return m_trackStarted; }
    int MusicVolume() const { return m_volume; }

    // The longest a stop waits beyond its fade for the stream to go quiet.
    static constexpr uint32_t kStopGraceMs = 2000;

private:
    plat::Sound* OpenEffect(int32_t id);
    plat::Sound* Buffer(int channel) const;

    WindowHandle m_window = kNoWindow;
    CPrimarySoundBuffer m_device;
    int m_trackCount = 0;
    int m_streamState = -1;
    int m_minVolume = 0, m_maxVolume = 10;
    std::string m_trackName;
    int m_trackLoop = 0, m_trackStarted = 0, m_trackPaused = 0;
    int m_volume = 10;
    CSndStrPlayer m_stream;
    plat::Sound* m_buffers[kChannels] = {};
    int32_t m_effectIds[kChannels];
    struct Preloaded {
        std::vector<uint8_t> data;
    };
    Preloaded m_preloaded[kEffects];
    int m_effectsLoaded = 0;
};
