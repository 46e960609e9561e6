// Constant tables of the world that the program carries as data: they are
// read from one data file of our own format, "TW\WorldCon.qzr", written by the
// data kit from the sample sources.
//
// Layout (little-endian):
//   0   8 bytes  tag "TSWCONST"
//   8   u32      section count S
//   12  S x 16   section table: u32 section id, u32 row size, u32 row count,
//                u32 offset of the first row from the start of the file
//   ... the rows of each section, end to end
// A section whose row size differs from the reader's, or whose rows run past
// the end of the file, is ignored: its table keeps zero rows.
//
// Sections:
//   1  static person records: 800 rows of 20 bytes (PersonStaticRecord)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr const char* WORLD_CONSTANTS_FILE = "TW\\WorldCon.qzr";
constexpr uint32_t WORLD_CONSTANTS_SECTION_PERSONS = 1;

#pragma pack(push, 1)
struct PersonStaticRecord {
    char name[17];          // Big5, NUL-terminated
    uint8_t unused;
    uint16_t readingOrder;  // the person's place in the order of readings
};
#pragma pack(pop)
static_assert(sizeof(PersonStaticRecord) == 20);

// Reads the file of the program folder; false when it does not open or its tag
// is wrong (the tables then hold zero rows).
bool LoadWorldConstants();
// Takes a file image already in memory, with the same checks.
bool LoadWorldConstantsImage(const std::vector<uint8_t>& image);

// Ids outside 0..799 read record 0.
const PersonStaticRecord& GetStaticPersonRecord(int person);
int GetPersonReadingOrder(int person);
