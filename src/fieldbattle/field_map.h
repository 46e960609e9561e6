// The eleven battlefields of "FWarAttr.qzr" (program folder, no header):
// records of 900 little-endian cell words, cell (x, y) at byte 2 × (30x + y).
// A cell word holds the terrain (bits 0..3), the deployment zones (bit 4 + z
// for zone z = 0..10) and the castle mark (bit 15).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int FIELD_LAYOUT_COUNT = 11;
constexpr int FIELD_MAP_CELLS = 900;
constexpr size_t FIELD_MAP_RECORD_SIZE = 1800;
constexpr uint16_t FIELD_CELL_CASTLE = 0x8000;

struct FieldMapAttrRecord {
    uint16_t cells[FIELD_MAP_CELLS] = {};
};
static_assert(sizeof(FieldMapAttrRecord) == FIELD_MAP_RECORD_SIZE);

// Reads the layout's record out of the whole file image into the cells
// (zeroed first). Returns the number of cell bytes that came; a missing or
// short record leaves the rest of the cells zero.
size_t nReadFieldMapRecord(const uint8_t* file, size_t size, int layout, FieldMapAttrRecord& out);

// Terrain 0..7 of the cell; the unused values 8..15 and hexes off the map read 0.
int FieldCellTerrain(const FieldMapAttrRecord& record, int x, int y);
int IsFieldWaterHex(const FieldMapAttrRecord& record, int x, int y);
// The lowest zone whose bit is set; 12 when none or off the map.
int FieldCellZone(const FieldMapAttrRecord& record, int x, int y);
int IsFieldCastleHex(const FieldMapAttrRecord& record, int x, int y);

// Loads the layout's record from "FWarAttr.qzr" in the program folder; a
// missing, unreadable or short file is refused: logged, told to the player
// (once in the run) and every cell left zero. Answers 1 when the whole record
// came.
int LoadFieldMapAttributes(int layout, FieldMapAttrRecord& out);
