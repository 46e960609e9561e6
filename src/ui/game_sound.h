// The sound front: effect channels, music and movies.
//
// Only the channel queries exist so far; until the sound device is opened no
// channel plays.
#pragma once

#include <cstdint>

class CGameSound {
public:
    // 1 while the channel still plays.
    int IsSEPlaying(int32_t channel) const;
    // Stops the effect on the channel and marks the channel free.
    void StopSE(int32_t channel, int32_t fade);
    // The effect id last started on the channel, -1 when none.
    int32_t GetChannelSE(int32_t channel) const;
};

extern CGameSound g_GameSound;
