// Writers of the officer editor's files: the face-part packs "M_FC??.qzr"
// and the officer files "*.qzn" (head, then the record XOR-scrambled with the
// officer files' seed), and the sample pack's parts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

struct FacePackEntry {
    uint16_t part = 0;    // image 0x1100000 + part
    uint16_t second = 0;  // the small face's part (image 0x1200000 + second)
    uint16_t category = 0;
    uint8_t groups = 0xFF;
    uint8_t key = 0;
    uint8_t piece = 0;  // 2: a second piece follows; 1: this is one
};

// "ta", two spare bytes, the count, then 16 bytes per entry.
std::vector<uint8_t> MakeFacePack(const std::vector<FacePackEntry>& entries);
// The 516 bytes of an officer file holding the 496-byte record.
std::vector<uint8_t> MakeOfficerFile(const uint8_t* record);
// The sample pack: the eight base faces first (parts 0..7), then parts of the
// eight rows, two-piece hair and a part of lock group 3 (202).
const std::vector<FacePackEntry>& SampleFacePack();
// A new officer as the editor makes him, named (UTF-8) and with group 0's face.
std::vector<uint8_t> MakeSampleOfficerRecord(const std::string& familyUtf8, const std::string& givenUtf8);

}  // namespace kit
