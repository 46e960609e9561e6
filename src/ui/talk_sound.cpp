#include "ui/talk_sound.h"

// The sound front has no effect channels yet: the talk window's effects (the
// notice's 126 on channel 6, the popups' 118 to 120 on channel 1) are silent
// until it does.
void PlayTalkEffect(int32_t, int32_t) {}
