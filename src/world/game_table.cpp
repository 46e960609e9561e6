/*
 * Saves, loads and measures a table through the block list that the table itself supplies, so all
 * three follow the same order and sizes. A failed block makes the result 0, but the remaining
 * blocks are still processed, so a failed load can leave rows partly replaced.
 */
#include "world/game_table.h"

#include "shell/save_file.h"
#include "shell/scenario_file.h"

int CGameTable::bSave(CSaveFile* file) {
    if (!file) return 0;
    SavedBlockList blocks;
    AppendSavedBlocks(blocks);
    int ok = 1;
    for (const SavedBlock& b : blocks)
        if (!file->bWrite(b.data, static_cast<uint32_t>(b.size))) ok = 0;
    return ok;
}

int CGameTable::bLoad(CSaveFile* file) {
    if (!file) return 0;
    SavedBlockList blocks;
    AppendSavedBlocks(blocks);
    int ok = 1;
    for (const SavedBlock& b : blocks)
        if (!file->bRead(b.data, static_cast<uint32_t>(b.size))) ok = 0;
    return ok;
}

size_t CGameTable::nGetSavedSize() {
    SavedBlockList blocks;
    AppendSavedBlocks(blocks);
    size_t n = 0;
    for (const SavedBlock& b : blocks) n += b.size;
    return n;
}

int bReadScenarioChunk(CScenarioFile* file, void* destination, size_t size, int chunk) {
    return file && file->bReadChunk(destination, static_cast<uint32_t>(size), chunk) ? 1 : 0;
}
