// Feeds arbitrary bytes to the officer editor's readers: as an officer file
// (a record it accepts is checked again after the restore) and as a face-part
// pack, whose entries then build the face editor's lists and compose a face.
#include "shell/face_editor.h"
#include "shell/officer_file.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RegisteredOfficerSlot record;
    if (DecodeOfficerFile(data, size, &record) == 0 && !bIsValidOfficerRecord(record)) __builtin_trap();
    const int n = FacePartPackCount(data, size);
    if (n <= 0) return 0;
    FacePartLists lists;
    lists.entries.resize(static_cast<size_t>(n));
    const int got = ReadFacePartPack(data, size, lists.entries.data(), n);
    lists.entries.resize(static_cast<size_t>(got));
    lists.Build();
    CFaceEditState state(lists);
    for (int g = 0; g < FACE_GROUP_COUNT; ++g) {
        state.SelectGroup(g, nullptr);
        for (int r = 0; r < FACE_ROWS; ++r) {
            state.StepPart(r, 1);
            state.StepPart(r, -5);
        }
        uint8_t parts[144];
        GetScratchFace(parts);
        FindFaceGroup(lists, parts);
    }
    return 0;
}
