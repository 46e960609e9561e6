// The trigger conditions of an event header: 0, 1 or 2 words behind its fixed
// part, tested against the context copy of the script player.
#pragma once

#include <cstdint>

class EventScriptPlayer;

// The number of condition words of a trigger.
int GetTriggerConditionWordCount(int trigger);
// The address of the header's occurrence-condition commands when its trigger
// conditions hold, else null. `size` is the header's length in bytes; a header
// too short for its words fails. The sides test of the battle triggers may
// swap the context's two armies (kept for the rest of the event).
const uint8_t* TestTriggerConditions(EventScriptPlayer& player, const uint8_t* header, uint32_t size);
