// Feeds arbitrary bytes to the save-game checks as a whole file image; an
// image they accept has its navigator, event and shell blocks read through
// the save stream, and its header's names read back bounded. Also offers the
// bytes to the system file's check.
#include "events/event_manager.h"
#include "shell/game_shell.h"
#include "shell/save_slots.h"
#include "shell/scene_navigator.h"
#include "shell/system_file.h"
#include "world/world_data.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bIsSystemFileImageSound(data, size);
    if (size >= sizeof(SaveHeader)) {
        SaveHeader header;
        std::memcpy(&header, data, sizeof header);
        IsSaveHeaderValid(header, 1);
        volatile size_t n = HeaderText(header.familyName, sizeof header.familyName).size() +
                            HeaderText(header.armyLine, sizeof header.armyLine).size();
        (void)n;
    }
    if (!bIsSaveGameLoadable(data, size)) return 0;
    const size_t body = CSaveFile::HEADER_SIZE + WORLD_SAVED_SIZE;
    CSaveMemoryStream stream;
    stream.OpenForRead(std::vector<uint8_t>(data + body, data + size));
    CSceneNavigator navigator;
    if (!navigator.Load(&stream)) __builtin_trap();  // the checks passed it
    GetEventManager()->bLoad(&stream);
    ShellSaveRecord shell;
    stream.bRead(&shell, sizeof shell);
    return 0;
}
