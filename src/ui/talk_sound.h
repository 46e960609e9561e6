// The effects of the talk window and its popups.
#pragma once

#include <cstdint>

void PlayTalkEffect(int32_t id, int32_t channel);
