// The sound front: effect channels, music and movies.
//
// The sound engine opens the output device and the music stream; the sound
// effects and the movies are not there yet: no channel plays and no movie
// starts.
#pragma once

#include "engine/app.h"

#include <cstdint>
#include <memory>

class CSoundManager;

class CGameSound {
public:
    CGameSound();
    ~CGameSound();

    // Switches sound, music and effects on and creates the sound engine on the
    // output device; 1 on success, 0 when the sound system cannot start (then
    // everything is off again).
    int Initialize(WindowHandle window);
    // Stops and deletes the sound engine and switches everything off; safe when
    // never initialised.
    void Terminate();
    bool IsSoundOn() const { return m_soundOn != 0; }
    CSoundManager* Engine() const { return m_engine.get(); }

    // Plays "MOVIE\" + the movie's file name when movies are on and none runs;
    // 1 when it played.
    int PlayMovie(uint32_t movie, uint32_t o1, uint32_t o2, uint32_t o3, uint32_t o4);
    // The movie switch (1: movies are played), from the "MovieMode" setting.
    uint32_t movieSwitch = 0;

    // Stops effect channels 0..7 and marks all 16 channel slots free.
    void StopAllSE(int32_t fade);
    // Stops the music and forgets the current music number.
    void StopBGM(int32_t fade);
    // 1 while the channel still plays.
    int IsSEPlaying(int32_t channel) const;
    // Stops the effect on the channel and marks the channel free.
    void StopSE(int32_t channel, int32_t fade);
    // The effect id last started on the channel, -1 when none.
    int32_t GetChannelSE(int32_t channel) const;

private:
    uint32_t m_soundOn = 0, m_musicOn = 0, m_effectsOn = 0;
    int32_t m_currentBgm = -1;
    std::unique_ptr<CSoundManager> m_engine;
};

extern CGameSound g_GameSound;
