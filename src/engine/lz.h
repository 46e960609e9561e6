// The LZ decoder of the image archives.
//
// The packed stream is a bit string, read from each byte's most significant
// bit down, of variable-length numbers: k one-bits, a zero bit, then k + 1 bits
// b; the number is b + 2^(k+1) - 2. Each item starts with a number n:
//   n < 256   a literal: the output byte is entry n of the archive's 256-byte
//             literal table;
//   n >= 256  a copy: a length number m follows; m + 3 bytes are copied one at
//             a time, forward, from n - 256 bytes before the output position
//             (so a distance smaller than the length repeats the last bytes).
// Decoding ends when exactly the unpacked size has been written; there is no
// header, alignment or end marker.
//
// Packed data is outside input: a stream that ends early, copies from distance
// 0 or from before the start of the output, or would write past the unpacked
// size makes the decode fail. It never reads or writes outside its input, table
// and output, and on failure the rest of the output is zeroed.
#pragma once

#include <cstdint>

class CFile;

constexpr uint32_t kLzChunkSize = 4096;

// The decoder's state. Each reader owns its chunk buffer, so decodes started
// from inside the pumps of a file decode cannot disturb it.
struct CLzBitReader {
    CFile* file = nullptr;           // input file, or null for input from memory
    const uint8_t* input = nullptr;  // next unread byte of the memory block
    uint32_t inputLeft = 0;          // bytes of the memory block not yet taken
    uint64_t bits = 0;               // bits not yet taken, most significant first
    uint32_t bitsLeft = 0;           // how many of them are valid (0..64)
    const uint8_t* chunk = nullptr;  // next byte of the current chunk
    uint32_t chunkLeft = 0;          // bytes left in the current chunk
    uint8_t buffer[kLzChunkSize];    // the file decoder's chunk
};

// Resets the reader for input from memory or from an open file at its position.
void LzResetFromMemory(CLzBitReader& r, const uint8_t* packed, uint32_t packedSize);
void LzResetFromFile(CLzBitReader& r, CFile& file);

// The next input byte 0..255, or -1 at the end of the input.
int32_t LzReadByte(CLzBitReader& r);
// The next n (0..32) bits as a number, most significant first; 0 for n = 0;
// -1 when the input ends first.
int64_t LzReadBits(CLzBitReader& r, uint32_t n);

// Decode until `unpackedSize` bytes are written to `out`. True on success; on
// failure the bytes not decoded are zero.
bool LzDecodeFromMemory(CLzBitReader& r, const uint8_t* packed, uint32_t packedSize, const uint8_t table[256],
                        uint8_t* out, uint32_t unpackedSize);
// The file must be open and positioned at the packed data; it is read in
// chunks of 4,096 bytes, each read pumping messages.
bool LzDecodeFromFile(CLzBitReader& r, CFile& file, const uint8_t table[256], uint8_t* out, uint32_t unpackedSize);
