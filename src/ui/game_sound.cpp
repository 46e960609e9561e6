#include "ui/game_sound.h"

CGameSound g_GameSound;

int CGameSound::IsSEPlaying(int32_t) const { return 0; }

void CGameSound::StopSE(int32_t, int32_t) {}

int32_t CGameSound::GetChannelSE(int32_t) const { return -1; }
