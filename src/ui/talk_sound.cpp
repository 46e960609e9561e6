#include "ui/talk_sound.h"

void PlayTalkEffect(int32_t, int32_t) {}
