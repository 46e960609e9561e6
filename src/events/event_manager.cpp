#include "events/event_manager.h"

#include "shell/save_file.h"

#include <cstring>

EventManager g_EventManager;
CFile g_EventTraceFile;

EventManager* GetEventManager() { return &g_EventManager; }

namespace {

constexpr uint32_t kBlockMarker = 19;
constexpr uint32_t kBlockSize = 16;

}  // namespace

int EventManager::bSave(CSaveFile* file) {
    uint8_t block[kBlockSize] = {};
    std::memcpy(block, &kBlockMarker, sizeof kBlockMarker);
    return file ? file->bWrite(block, kBlockSize) : 0;
}

int EventManager::bLoad(CSaveFile* file) {
    uint8_t block[kBlockSize];
    if (!file || !file->bRead(block, kBlockSize)) return 0;
    uint32_t marker;
    std::memcpy(&marker, block, sizeof marker);
    return marker == kBlockMarker ? 1 : 0;
}
