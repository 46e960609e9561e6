// The choices of the guild seat bid; a test may answer them.
#pragma once

#include <cstdint>

// Region 0..14, or 20 when the player gives up.
using GuildRegionChooser = int (*)();
// The number of persons picked into picked[0..2] from ids.
using GuildAgentChooser = int (*)(uint32_t* ids, int count, uint32_t* picked);
// Null goes back to the region map and the person list.
void SetGuildRegionChooser(GuildRegionChooser chooser);
void SetGuildAgentChooser(GuildAgentChooser chooser);
