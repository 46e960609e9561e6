// The encoder of the image archives' LZ code (the inverse of LzDecodeFromMemory).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kit {

using LzTable = std::array<uint8_t, 256>;

// Packs data with the literal table: each literal is stored as the index of its
// byte in the table (the first index when a byte appears more than once).
// A lazy matcher over a hash chain chooses the copies. False when data holds a
// byte that the table lacks.
bool LzEncode(const uint8_t* data, size_t size, const LzTable& table, std::vector<uint8_t>& packed);

// A literal table for data: its bytes by falling frequency (so the common ones
// get the short codes), then the bytes it does not use.
LzTable LzFrequencyTable(const uint8_t* data, size_t size);

// Bits the number code spends on value v.
uint32_t LzNumberBits(uint32_t v);

// Writes single numbers in the number code, for hand-made streams.
class LzBitWriter {
public:
    void PutBit(uint32_t bit);
    void PutNumber(uint32_t v);
    // The bytes, the last one padded with zero bits.
    std::vector<uint8_t> Finish();

private:
    std::vector<uint8_t> m_out;
    uint32_t m_acc = 0;
    uint32_t m_count = 0;
};

}  // namespace kit

namespace kit {

// A picture-like test image: width x height RGB555 pixels (little-endian
// words) with gradients, flat shapes, outlines and a little noise, the kind of
// content the image archives hold. The same seed gives the same picture.
std::vector<uint8_t> PictureLikeBytes(uint32_t width, uint32_t height, uint32_t seed);

}  // namespace kit
