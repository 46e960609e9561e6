// The battlefields of "FWarAttr.qzr": records, cell words and the sample file.
#include "fieldbattle/field_map.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// A file image whose record n holds the cell words n × 1000 + cell index.
std::vector<uint8_t> NumberedImage(size_t records) {
    std::vector<uint8_t> bytes;
    // Cell values peak at 10 × 1000 + 899 = 10899 for eleven records, so none wraps in 16 bits and
    // each word identifies its record and cell.
    for (size_t r = 0; r < records; ++r)
        for (int i = 0; i < FIELD_MAP_CELLS; ++i) {
            const uint16_t v = static_cast<uint16_t>(r * 1000 + i);
            // Low byte first, the order in which the reader is expected to find each word.
            bytes.push_back(static_cast<uint8_t>(v));
            bytes.push_back(static_cast<uint8_t>(v >> 8));
        }
    return bytes;
}

TEST(FieldMap, ALayoutReadsItsOwnRecordAndAShortFileLeavesZeros) {
    const std::vector<uint8_t> image = NumberedImage(11);
    ASSERT_EQ(image.size(), 19800u);
    struct Case {
        int layout;
        size_t size, expected;
    };
    // A record takes 900 × 2 = 1800 bytes, so layout 10 starts at byte 18000: a 19000-byte file
    // leaves 1000 bytes, or 500 cells, and an 18000-byte file leaves none.
    const Case cases[] = {{0, 19800, 1800}, {10, 19800, 1800}, {10, 19000, 1000},
                          {10, 18000, 0},   {11, 19800, 0},    {-1, 19800, 0}};
    for (const Case& c : cases) {
        FieldMapAttrRecord r;
        // A stale value shows that the reader clears the cells it cannot fill, even when the
        // layout is out of range and it returns 0.
        r.cells[5] = 77;
        EXPECT_EQ(nReadFieldMapRecord(image.data(), c.size, c.layout, r), c.expected) << c.layout << " " << c.size;
        for (size_t i = 0; i < FIELD_MAP_CELLS; ++i)
            ASSERT_EQ(r.cells[i], i * 2 < c.expected ? c.layout * 1000 + i : 0u) << c.layout << " cell " << i;
    }
}

TEST(FieldMap, CellWordsGiveTerrainZoneAndCastle) {
    struct Case {
        uint16_t word;
        int terrain, water, zone, castle;
    };
    // The low four bits hold the terrain, bit 4 + z marks zone z, and bit 15 the castle. 0x0C04
    // sets bits 10 and 11, and the lower one wins, giving zone 6; with no zone bit set the answer
    // is 12.
    const Case cases[] = {
        {0x8013, 3, 0, 0, 1},  // forest, zone 0, castle
        {0x0001, 1, 1, 12, 0}, {0x0407, 7, 1, 6, 0},  {0x4004, 4, 0, 10, 0},
        {0x0C04, 4, 0, 6, 0},  {0x000F, 0, 0, 12, 0},  // unused terrain reads as high ground
    };
    for (const Case& c : cases) {
        FieldMapAttrRecord r;
        r.cells[30 * 7 + 4] = c.word;  // column 7, row 4
        EXPECT_EQ(FieldCellTerrain(r, 7, 4), c.terrain) << std::hex << c.word;
        EXPECT_EQ(IsFieldWaterHex(r, 7, 4), c.water) << std::hex << c.word;
        EXPECT_EQ(FieldCellZone(r, 7, 4), c.zone) << std::hex << c.word;
        EXPECT_EQ(IsFieldCastleHex(r, 7, 4), c.castle) << std::hex << c.word;
        // Cells run column by column, so swapping the coordinates reads index 127 instead of 214,
        // a cell still zero.
        EXPECT_EQ(FieldCellTerrain(r, 4, 7), 0);
    }
    FieldMapAttrRecord r;
    r.cells[0] = 0xFFFF;
    // Coordinates off the map give terrain 0 and zone 12, the same answer as a cell of no zone.
    EXPECT_EQ(FieldCellTerrain(r, -1, 0), 0);
    EXPECT_EQ(FieldCellZone(r, 0, 30), 12);
}

TEST(FieldMap, TheSampleFileHoldsElevenLayoutsWithFiveSlotsPerZone) {
    const std::filesystem::path path = std::filesystem::path(TESSALY_BIN_DIR) / "FWarAttr.qzr";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 19800u);
    for (int layout = 0; layout < FIELD_LAYOUT_COUNT; ++layout) {
        FieldMapAttrRecord r;
        ASSERT_EQ(nReadFieldMapRecord(bytes.data(), bytes.size(), layout, r), 1800u);
        // Index 12 gathers the cells of no zone, hence thirteen counters.
        int slots[13] = {};
        for (int x = 0; x < 30; ++x)
            for (int y = 0; y < 30; ++y) ++slots[FieldCellZone(r, x, y)];
        for (int z = 0; z < FIELD_LAYOUT_COUNT; ++z) EXPECT_EQ(slots[z], 5) << layout << " zone " << z;
    }
    FieldMapAttrRecord r;
    nReadFieldMapRecord(bytes.data(), bytes.size(), 10, r);
    // Layout 10's goal is marked on a cell of no zone, next to zone 0.
    EXPECT_EQ(r.cells[30 * 3 + 12], 0x8004);
    // 0x8004 has the castle bit but none of bits 4 to 14.
    EXPECT_EQ(FieldCellZone(r, 3, 12), 12);
    EXPECT_EQ(r.cells[30 * 3 + 14], 0x0013);
    nReadFieldMapRecord(bytes.data(), bytes.size(), 4, r);
    EXPECT_EQ(IsFieldWaterHex(r, 0, 0), 1);
    EXPECT_EQ(IsFieldWaterHex(r, 29, 0), 0);
}

}  // namespace
