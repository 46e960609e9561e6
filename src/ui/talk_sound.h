// The effects of the talk window and its popups.
#pragma once

#include <cstdint>

void PlayTalkEffect(int32_t id, int32_t channel);
// An interface effect (confirm, cancel, click, refusal) on channel 1.
void PlayInterfaceEffect(int32_t id);
