/*
 * Undoes the byte substitution of data files and, separately, applies an XOR stream to buffers.
 * DataCoderConfigure must supply the window offset first; DecodeDataHeader then reads two texts
 * from that window, and the first text yields the key that picks the body's table. The offset and
 * the latest status are shared in g_DataCoder, so read the status before the next decoding call.
 * XorScramble uses none of this state.
 */
#include "engine/descrambler.h"

#include "engine/codec_tables.h"

#include <cstring>

DataCoderState g_DataCoder;

namespace {

// The tables lead from plain byte to stored byte, so decoding needs the reverse: if table[65] is
// 200, inverse[200] becomes 65. A table must hold each value once, or entries of inverse stay
// unset.
void Invert(const uint8_t (&table)[256], uint8_t (&inverse)[256]) {
    for (int i = 0; i < 256; ++i) inverse[table[i]] = static_cast<uint8_t>(i);
}

bool IsTerminated(const char* text) { return std::memchr(text, 0, kDataHeaderTextSize) != nullptr; }

}  // namespace

uint32_t DataCoderConfigure(const DataCoderConfig* config) {
    if (!config || config->tag != kDataCoderConfigTag) {
        g_DataCoder.status = kDataCoderBadArgument;
        return g_DataCoder.status;
    }
    g_DataCoder.windowOffset = config->windowOffset;
    g_DataCoder.status = kDataCoderDone;
    return g_DataCoder.status;
}

void DataCoderReset() { g_DataCoder = DataCoderState{}; }

void DataCoderSetStatus(uint32_t status) { g_DataCoder.status = status; }

uint32_t DecodeDataHeader(const uint8_t* data, size_t length, DataHeaderRecord* record) {
    if (!record || record->tag != kDataHeaderTag) {
        g_DataCoder.status = kDataCoderBadArgument;
        return kDataCoderBadArgument;
    }
    if (g_DataCoder.windowOffset == kDataCoderUnconfigured) {
        g_DataCoder.status = kDataCoderNotConfigured;
        return g_DataCoder.status;
    }
    // Summed in 64 bits so that an offset near the 32-bit limit cannot wrap and pass the length
    // test.
    const uint64_t end = uint64_t{g_DataCoder.windowOffset} + kDataHeaderWindowSize;
    if (!data || end > length) {
        g_DataCoder.status = kDataCoderBadArgument;
        return g_DataCoder.status;
    }
    uint8_t inverse[256];
    Invert(codec::kHeaderTable, inverse);
    const uint8_t* window = data + g_DataCoder.windowOffset;
    char first[kDataHeaderTextSize], second[kDataHeaderTextSize];
    for (size_t i = 0; i < kDataHeaderTextSize; ++i) {
        first[i] = static_cast<char>(inverse[window[i]]);
        second[i] = static_cast<char>(inverse[window[kDataHeaderTextSize + i]]);
    }
    g_DataCoder.status = IsTerminated(first) && IsTerminated(second) ? kDataCoderDone : kDataCoderTextUnterminated;
    // Both texts are handed over even when one lacks its terminator; only the status tells.
    std::memcpy(record->firstText, first, sizeof first);
    std::memcpy(record->secondText, second, sizeof second);
    return g_DataCoder.status;
}

// Bytes count as signed on every platform: 0xFF adds -1, modulo 2^32. The text "AB" gives 65 + 66
// = 131, whose low two bits select table 3.
uint32_t DataBodyKey(const char* firstText) {
    uint32_t key = 0;
    for (size_t i = 0; i < kDataHeaderTextSize && firstText[i] != 0; ++i)
        key += static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(firstText[i])));
    return key;
}

void DecodeDataBody(const DataHeaderRecord* record, uint8_t* buffer, size_t length) {
    if (!record) {
        g_DataCoder.status = kDataCoderBadArgument;
        return;
    }
    DecodeDataBodyWithKey(DataBodyKey(record->firstText), buffer, length);
}

void DecodeDataBodyWithKey(uint32_t key, uint8_t* buffer, size_t length) {
    if (g_DataCoder.windowOffset == kDataCoderUnconfigured) {
        g_DataCoder.status = kDataCoderNotConfigured;
        return;
    }
    if (!buffer && length > 0) {
        g_DataCoder.status = kDataCoderBadArgument;
        return;
    }
    g_DataCoder.status = kDataCoderDone;
    uint8_t inverse[256];
    Invert(codec::kBodyTables[key & 3], inverse);
    // Positions count from the start of the buffer, which must therefore begin where the header's
    // data did. Bytes in the skipped range keep their values.
    const uint64_t skipFrom = g_DataCoder.windowOffset;
    const uint64_t skipTo = skipFrom + kDataBodySkippedBytes;  // exclusive
    for (size_t p = 0; p < length; ++p)
        if (p < skipFrom || p >= skipTo) buffer[p] = inverse[buffer[p]];
}

// The draws depend on seed and length, not on the data, so a second run with the same two restores
// the buffer. With seed 1 and at least two bytes, the first draw, 0x6C07, is odd and picks a pair;
// the next, 0x7CB3, puts 0xB3 on the first byte and 0x7C on the second.
void XorScramble(uint32_t seed, uint8_t* buffer, size_t length) {
    // Steps like the shared generator, on a seed word of its own.
    auto draw = [&seed]() -> uint32_t {
        seed = seed * 1812433253u + 12345u;
        return seed >> 16;
    };
    size_t p = 0;
    while (p < length) {
        // The length is tested first, so a lone last byte costs no choosing draw; swapping the
        // tests would change its mask.
        if (length - p >= 2 && (draw() & 1) != 0) {
            const uint32_t r = draw();
            buffer[p] ^= static_cast<uint8_t>(r);
            buffer[p + 1] ^= static_cast<uint8_t>(r >> 8);
            p += 2;
        } else {
            const uint32_t r = draw();
            buffer[p] ^= static_cast<uint8_t>((r >> 8) ^ (r & 0xFF));
            ++p;
        }
    }
}
