// Writers of the scrambled forms that the descrambler and the XOR codec read:
// the inverse of DecodeDataHeader / DecodeDataBody, and XorScramble itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// Stores the two texts (each at most 20 bytes; the rest of a field is NULs) as
// a 42-byte header window. False when a text is too long.
bool ScrambleDataHeader(const std::string& firstText, const std::string& secondText, uint8_t* window);

// Stores `buffer` through body table (key & 3), leaving the bytes from
// `windowOffset` through `windowOffset` + 42 as they are.
void ScrambleDataBody(uint32_t key, uint8_t* buffer, size_t length, uint32_t windowOffset = 0);

// Scrambles the block data[from..end) the way a data file stores it: the header
// window with the two texts at the block's start (its 42 bytes are overwritten)
// and the rest through the body table that the first text selects. False when
// a text is too long or the block has no room for the window.
bool ScrambleDataBlock(std::vector<uint8_t>& data, size_t from, const std::string& firstText,
                       const std::string& secondText);

// XOR-scrambles (and, applied again, restores) data[from..from+length).
void XorScrambleRange(std::vector<uint8_t>& data, uint32_t seed, size_t from, size_t length);

}  // namespace kit
