// Constant tables of the data-file descrambler and the XOR codec.
#pragma once

#include <cstdint>

namespace codec {

// The bytes of a header window are stored as kHeaderTable[byte].
extern const uint8_t kHeaderTable[256];
// The bytes of a body are stored as kBodyTables[key & 3][byte].
extern const uint8_t kBodyTables[4][256];
// The bytes of a message file are stored as kMessageTable[byte].
extern const uint8_t kMessageTable[256];
// The seed of the officer editor's files.
extern const uint32_t kOfficerFileSeed;

}  // namespace codec
