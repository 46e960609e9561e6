/*
 * Reads one battlefield layout out of the attribute file and answers questions about its cells.
 * LoadFieldMapAttributes brings in the whole file and lets nReadFieldMapRecord cut out and decode
 * the record, accepting nothing but a full one. The other functions take a loaded record and go
 * through Cell, which turns coordinates off the map into an empty word, so they need no bounds
 * checks of their own.
 */
#include "fieldbattle/field_map.h"

#include "engine/file.h"
#include "fieldbattle/hex_grid.h"
#include "platform/platform.h"
#include "shell/file_reports.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

size_t nReadFieldMapRecord(const uint8_t* file, size_t size, int layout, FieldMapAttrRecord& out) {
    out = FieldMapAttrRecord{};
    if (!file || layout < 0 || layout >= FIELD_LAYOUT_COUNT) return 0;
    // Layout 2, for example, starts at byte 3600. A start at or past the end of the image yields 0
    // bytes.
    const size_t start = static_cast<size_t>(layout) * FIELD_MAP_RECORD_SIZE;
    if (start >= size) return 0;
    const size_t n = std::min(size - start, FIELD_MAP_RECORD_SIZE);
    // Works in byte pairs: a record cut to 5 bytes fills two cells, and the return value is
    // rounded down to 4 to match.
    for (size_t i = 0; i + 1 < n; i += 2)
        out.cells[i / 2] = static_cast<uint16_t>(file[start + i] | (file[start + i + 1] << 8));
    return n & ~size_t{1};
}

namespace {
constexpr const char* kFieldMapFile = "FWarAttr.qzr";

uint16_t Cell(const FieldMapAttrRecord& record, int x, int y) {
    return IsOnMap(x, y) ? record.cells[HEX_MAP_SIZE * x + y] : 0;
}
}  // namespace

int FieldCellTerrain(const FieldMapAttrRecord& record, int x, int y) {
    const int t = Cell(record, x, y) & 0xF;
    return t <= 7 ? t : 0;
}

int IsFieldWaterHex(const FieldMapAttrRecord& record, int x, int y) {
    const int t = FieldCellTerrain(record, x, y);
    return t == 1 || t == 7 ? 1 : 0;
}

int FieldCellZone(const FieldMapAttrRecord& record, int x, int y) {
    const uint16_t c = Cell(record, x, y);
    // Zone z sits in bit 4 + z, so a word with bits 6 and 9 set belongs to zone 2, the lower one.
    for (int z = 0; z < FIELD_LAYOUT_COUNT; ++z)
        if (c & (1u << (4 + z))) return z;
    return 12;
}

int IsFieldCastleHex(const FieldMapAttrRecord& record, int x, int y) {
    return (Cell(record, x, y) & FIELD_CELL_CASTLE) ? 1 : 0;
}

int LoadFieldMapAttributes(int layout, FieldMapAttrRecord& out) {
    out = FieldMapAttrRecord{};
    // A battlefield that cannot be read whole is refused (every hex is high
    // ground, no zone, no castle) and the player is told, once in the run.
    auto refuse = [&](const char* what, const std::string& line) {
        out = FieldMapAttrRecord{};
        plat::DebugLog(line);
        ReportUnreadableFileOnce("戰場檔案", kFieldMapFile, what, "戰場沒有地形與佈陣");
        return 0;
    };
    CFile file;
    if (!file.bOpen(kFieldMapFile, 0, FOLDER_PROGRAM))
        return refuse(bFileIsPresent(kFieldMapFile, FOLDER_PROGRAM) ? "無法開啟" : "檔案遺失",
                      "FWarAttr.qzr: cannot be opened; the battlefield is empty");
    std::vector<uint8_t> bytes(file.GetSize());
    uint32_t done = 0;
    // A failed read counts as zero bytes and so ends in the refusal for an incomplete file below.
    if (!bytes.empty() && !file.Read(bytes.data(), static_cast<uint32_t>(bytes.size()), &done)) done = 0;
    file.Close();
    const size_t got = nReadFieldMapRecord(bytes.data(), done, layout, out);
    if (got < FIELD_MAP_RECORD_SIZE) {
        char line[96];
        std::snprintf(line, sizeof line, "FWarAttr.qzr: layout %d has %zu of 1800 bytes", layout, got);
        return refuse("檔案不完整", line);
    }
    return 1;
}
