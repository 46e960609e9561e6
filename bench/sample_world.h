// The sample world every world benchmark starts from: the data coder set up,
// the world's constants read and scenario 1 loaded into a fresh world.
#pragma once

#include "engine/descrambler.h"
#include "world/world_constants.h"
#include "world/world_data.h"

inline bool LoadSampleScenario() {
    DataCoderConfig config{kDataCoderConfigTag, 0};
    DataCoderConfigure(&config);
    if (!LoadWorldConstants()) return false;
    g_World.Reset();
    return g_World.LoadScenario(1) == 1;
}
