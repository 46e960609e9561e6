#include "engine/lz.h"

#include "engine/file.h"

#include <cstring>

namespace {

// The largest prefix length of a number that still fits 32 bits.
constexpr uint32_t kMaxPrefixOnes = 30;

inline uint32_t CountLeadingZeros(uint64_t v) { return v ? static_cast<uint32_t>(__builtin_clzll(v)) : 64; }

inline uint64_t LoadBigEndian64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return __builtin_bswap64(v);
}

// Takes the next chunk of input; false when the input has ended.
bool NextChunk(CLzBitReader& r) {
    if (r.file) {
        uint32_t n = 0;
        if (!r.file->Read(r.buffer, kLzChunkSize, &n)) n = 0;
        r.chunk = r.buffer;
        r.chunkLeft = n;
    } else {
        // The block is in memory already: it is one chunk.
        r.chunk = r.input;
        r.chunkLeft = r.inputLeft;
        r.input += r.inputLeft;
        r.inputLeft = 0;
    }
    return r.chunkLeft != 0;
}

// Tops the bit reservoir up to at least 57 valid bits unless the input ends.
// The fast form loads eight bytes at once; the bits it leaves beyond the valid
// count are the input's own next bits, which a later load ORs in again.
inline void Refill(CLzBitReader& r) {
    if (r.bitsLeft >= 57) return;
    if (r.chunkLeft >= 8) {
        r.bits |= LoadBigEndian64(r.chunk) >> r.bitsLeft;
        uint32_t take = (63 - r.bitsLeft) >> 3;
        r.chunk += take;
        r.chunkLeft -= take;
        r.bitsLeft += take * 8;
        return;
    }
    while (r.bitsLeft <= 56) {
        if (r.chunkLeft == 0 && !NextChunk(r)) return;
        if (r.chunkLeft >= 8 && r.bitsLeft < 57) {
            Refill(r);
            return;
        }
        r.bits |= static_cast<uint64_t>(*r.chunk++) << (56 - r.bitsLeft);
        --r.chunkLeft;
        r.bitsLeft += 8;
    }
}

inline void Consume(CLzBitReader& r, uint32_t n) {
    r.bits <<= n;
    r.bitsLeft -= n;
}

// A number whose code is longer than the reservoir holds, or that meets the end
// of the input.
bool ReadNumberSlow(CLzBitReader& r, uint32_t& value) {
    Refill(r);
    uint32_t k = CountLeadingZeros(~r.bits);
    if (k >= r.bitsLeft || k > kMaxPrefixOnes) return false;
    Consume(r, k + 1);
    Refill(r);
    if (r.bitsLeft < k + 1) return false;
    uint64_t b = r.bits >> (63 - k);
    Consume(r, k + 1);
    value = static_cast<uint32_t>(b + (uint64_t{2} << k) - 2);
    return true;
}

inline bool ReadNumber(CLzBitReader& r, uint32_t& value) {
    uint32_t k = CountLeadingZeros(~r.bits);
    uint32_t need = 2 * k + 2;
    if (need > r.bitsLeft || k > kMaxPrefixOnes) return ReadNumberSlow(r, value);
    uint64_t b = (r.bits << (k + 1)) >> (63 - k);
    Consume(r, need);
    value = static_cast<uint32_t>(b + (uint64_t{2} << k) - 2);
    return true;
}

// Copies len bytes from dist back, forward, as the byte-by-byte copy would.
inline void CopyBack(uint8_t* out, uint32_t pos, uint32_t dist, uint32_t len, uint32_t size) {
    uint8_t* d = out + pos;
    const uint8_t* s = d - dist;
    if (dist >= 8 && size - pos >= len + 8) {
        // Eight at a time: each load lies wholly before the bytes it writes.
        // Up to seven bytes beyond the copy are written; later items overwrite
        // them (or a failure zeroes them).
        for (uint32_t i = 0; i < len; i += 8) std::memcpy(d + i, s + i, 8);
        return;
    }
    if (dist == 1) {
        std::memset(d, *s, len);
        return;
    }
    for (uint32_t i = 0; i < len; ++i) d[i] = s[i];
}

bool Decode(CLzBitReader& r, const uint8_t* table, uint8_t* out, uint32_t size) {
    uint32_t pos = 0;
    while (pos < size) {
        Refill(r);
        uint32_t n;
        if (!ReadNumber(r, n)) break;
        if (n < 256) {
            out[pos++] = table[n];
            continue;
        }
        uint32_t m;
        if (!ReadNumber(r, m)) break;
        uint32_t dist = n - 256;
        uint64_t len = uint64_t{m} + 3;
        if (dist == 0 || dist > pos || len > size - pos) break;
        CopyBack(out, pos, dist, static_cast<uint32_t>(len), size);
        pos += static_cast<uint32_t>(len);
    }
    if (pos == size) return true;
    std::memset(out + pos, 0, size - pos);
    return false;
}

}  // namespace

void LzResetFromMemory(CLzBitReader& r, const uint8_t* packed, uint32_t packedSize) {
    r.file = nullptr;
    r.input = packed;
    r.inputLeft = packed ? packedSize : 0;
    r.bits = 0;
    r.bitsLeft = 0;
    r.chunk = nullptr;
    r.chunkLeft = 0;
}

void LzResetFromFile(CLzBitReader& r, CFile& file) {
    LzResetFromMemory(r, nullptr, 0);
    r.file = &file;
}

int32_t LzReadByte(CLzBitReader& r) {
    if (r.chunkLeft == 0 && !NextChunk(r)) return -1;
    --r.chunkLeft;
    return *r.chunk++;
}

int64_t LzReadBits(CLzBitReader& r, uint32_t n) {
    if (n > 32) return -1;
    uint64_t result = 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (r.bitsLeft == 0) {
            int32_t byte = LzReadByte(r);
            if (byte < 0) return -1;
            r.bits = static_cast<uint64_t>(byte) << 56;
            r.bitsLeft = 8;
        }
        result = (result << 1) | (r.bits >> 63);
        Consume(r, 1);
    }
    return static_cast<int64_t>(result);
}

bool LzDecodeFromMemory(CLzBitReader& r, const uint8_t* packed, uint32_t packedSize, const uint8_t table[256],
                        uint8_t* out, uint32_t unpackedSize) {
    LzResetFromMemory(r, packed, packedSize);
    return Decode(r, table, out, unpackedSize);
}

bool LzDecodeFromFile(CLzBitReader& r, CFile& file, const uint8_t table[256], uint8_t* out, uint32_t unpackedSize) {
    LzResetFromFile(r, file);
    if (!file.IsOpen()) {
        std::memset(out, 0, unpackedSize);
        return unpackedSize == 0;
    }
    return Decode(r, table, out, unpackedSize);
}
