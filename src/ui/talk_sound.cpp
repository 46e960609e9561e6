#include "ui/talk_sound.h"

#include "ui/game_sound.h"

// The talk window's effects (the notice's 126 on channel 6, the popups' 118
// to 120 on channel 1) play once at the channel's own volume.
void PlayTalkEffect(int32_t id, int32_t channel) { g_GameSound.PlaySE(id, 0, channel, 0); }

void PlayInterfaceEffect(int32_t id) { g_GameSound.PlaySE(id, 0, 1, 0); }
