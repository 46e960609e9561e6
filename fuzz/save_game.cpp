// Feeds arbitrary bytes to the save-game checks as a whole file image; an
// image they accept has its navigator, event and shell blocks read through
// the save stream, and its header's names read back bounded. Also offers the
// bytes to the system file's check. The header's file size and byte sum
// are set to those of the bytes before the checks run (a mutation would
// otherwise fail the sum and stop there), so the checks of the blocks and
// the blocks' readers see every input.
#include "events/event_manager.h"
#include "fuzz/fuzz_options.h"
#include "shell/game_shell.h"
#include "shell/save_slots.h"
#include "shell/scene_navigator.h"
#include "shell/system_file.h"
#include "world/world_data.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A whole save is the header, the world and the blocks after it; the seeds
// are whole saves.
constexpr size_t kLargestSave = 512 * 1024;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    UseDefaultMaxLen(argc, argv, kLargestSave);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* raw, size_t size) {
    bIsSystemFileImageSound(raw, size);
    std::vector<uint8_t> image(raw, raw + size);
    if (size >= CSaveFile::HEADER_SIZE) {
        SaveHeader fixed;
        std::memcpy(&fixed, image.data(), sizeof fixed);
        fixed.fileSize = static_cast<uint32_t>(size);
        fixed.byteSum = 0;
        for (size_t i = CSaveFile::HEADER_SIZE; i < size; ++i) fixed.byteSum += image[i];
        std::memcpy(image.data(), &fixed, sizeof fixed);
    }
    const uint8_t* data = image.data();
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
