// The sound front: the one object through which the game makes sound. Sound
// effects on numbered channels, one music track at a time chosen by number,
// and the three movies. While the sound is off every call returns at once
// with a neutral answer: a play reports success, a query that nothing plays.
#pragma once

#include "engine/app.h"

#include <cstdint>
#include <memory>

class CSoundManager;

constexpr int32_t SOUND_EFFECT_COUNT = 191;
constexpr int32_t BGM_COUNT = 33;
constexpr int32_t MOVIE_COUNT = 3;

class CGameSound {
public:
    static constexpr int kChannelSlots = 16;

    CGameSound();
    ~CGameSound();

    // Starts the sound engine; 1 on success, 0 when the sound system cannot
    // start (then everything is off again and play goes on silent).
    int Initialize(WindowHandle window);
    // Stops the loop sound, shuts the engine down and switches everything off.
    void Terminate();
    bool IsSoundOn() const { return m_soundOn != 0; }
    int IsBGMEnabled() const { return static_cast<int>(m_musicOn); }
    int IsSEEnabled() const { return static_cast<int>(m_effectsOn); }
    CSoundManager* Engine() const { return m_engine.get(); }

    // ---- effects
    // Plays the effect on the channel at the volume delta + the offset
    // (hundredths of a decibel, limited to -10000..0), looping when asked.
    int PlaySE(int32_t id, int32_t volumeDelta, int32_t channel, int32_t loop);
    void StopSE(int32_t channel, int32_t fade);
    // Stops channels 0..7 and marks all 16 channel slots free.
    void StopAllSE(int32_t fade);
    int IsSEPlaying(int32_t channel) const;
    // Waits for the channel's effect to end; with `stopOnButton` a mouse
    // button ends the wait. The effect is stopped afterwards.
    void WaitSE(int32_t channel, int32_t stopOnButton);
    // The effect id last started on the channel (0..15), -1 when free.
    int32_t GetChannelSE(int32_t channel) const;
    int SetSEVolumeOffset(int32_t offset);
    int32_t GetSEVolumeOffset() const { return m_effectOffset; }
    void SetSEEnabled(int32_t on);
    void SetBGMEnabled(int32_t on);
    int SetChannelVolume(int32_t channel, int32_t volume);
    int SetChannelPan(int32_t channel, int32_t pan);
    int32_t GetChannelVolume(int32_t channel) const;
    int32_t GetChannelPan(int32_t channel) const;
    int LoadSoundEffects();
    int FreeSoundEffects();
    int GetSoundEffectsLoaded() const;
    // Plays the effect once on the next of channels 0..4 in turn.
    void PlaySERotating(int32_t id, int32_t wait);

    // ---- music
    int PlayBGM(int32_t number, int32_t loop);
    // Switches to another track; returns the previous number.
    int32_t SwitchBGM(int32_t number, int32_t loop, int32_t fade);
    void StopBGM(int32_t fade);
    int32_t GetBGMNum() const;
    int PauseBGM();
    int ResumeBGM();
    int IsBGMPlaying() const;
    int SetBGMVolume(int32_t volume);
    int GetBGMVolume() const;

    // ---- movies
    // Plays movie 0..2 when movies are allowed; the four options are the
    // player's (repeat, skippable, placement, late skip). 1 when it played.
    int PlayMovie(uint32_t movie, uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    int PlayMovieFile(uint32_t movie, uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    // Movies allowed: 1 after Initialize, then from the "MovieMode" setting.
    uint32_t movieSwitch = 1;

    // The effect played looping for the whole run (-1 none).
    int32_t loopSound = -1;

private:
    std::unique_ptr<CSoundManager> m_engine;
    uint32_t m_soundOn = 0, m_musicOn = 0, m_effectsOn = 0;
    int32_t m_currentBgm = -1;
    int32_t m_effectOffset = 0;
    int32_t m_channels[kChannelSlots];
    int32_t m_rotation = 0;
};

extern CGameSound g_GameSound;

// The file name of an effect, a music number or a movie; null outside.
const char* GetSoundEffectFileName(int32_t id);
const char* GetBgmFileName(int32_t number);
const char* GetMovieFileName(int32_t movie);
int IsSoundEffectPreloaded(int32_t id);
void ClearSoundEffectPreload(int32_t id);
