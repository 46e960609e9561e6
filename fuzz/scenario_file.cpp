// Feeds arbitrary bytes to the scenario file's reader as a whole file image of
// the scenario its first byte names: the tag check, the restore, the chunk
// table and every chunk read; an image it opens fills the world from it.
#include "engine/descrambler.h"
#include "shell/scenario_file.h"
#include "world/game_table.h"
#include "world/world_data.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool configured = [] {
        DataCoderConfig config{kDataCoderConfigTag, 0};
        DataCoderConfigure(&config);
        SetInvalidWorldWritesFatal(false);
        return true;
    }();
    (void)configured;
    if (size < 1) return 0;
    CScenarioFile file;
    if (!file.bOpenImage(data[0] % 8, std::vector<uint8_t>(data + 1, data + size))) return 0;
    std::vector<uint8_t> chunk;
    for (int id = 0; id < 24; ++id) {
        // A chunk's size comes from the file; only one that lies in the data
        // is read (the readers of the world test the same).
        if (!file.GetChunkData(id)) continue;
        chunk.resize(file.GetChunkSize(id));
        if (!chunk.empty() && !file.bReadChunk(chunk.data(), static_cast<uint32_t>(chunk.size()), id)) __builtin_trap();
    }
    g_World.Reset();
    g_World.LoadScenarioFrom(file);
    return 0;
}
