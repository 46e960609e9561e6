// The base library: bit fields, saturating arithmetic, the shared random
// generator, integer and Big5 string helpers, memory and the private-heap
// buffer. Everything else of the program is written with these.
#pragma once

#include <cstddef>
#include <cstdint>

// ------------------------------------------------------------- bit fields
//
// A field is a contiguous mask over a u8, u16 or u32 word; its value is kept
// shifted so that the value's bit 0 sits at the mask's lowest set bit.
// The setters always mask the shifted value, so a value wider than its field
// never spills into the neighbouring fields of a packed record.

constexpr uint32_t LowBit(uint32_t mask) { return mask & (0u - mask); }

constexpr uint8_t GetBits8(uint8_t value, uint8_t mask) {
    return mask ? static_cast<uint8_t>((value & mask) / LowBit(mask)) : 0;
}
constexpr uint16_t GetBits16(uint16_t value, uint16_t mask) {
    return mask ? static_cast<uint16_t>((value & mask) / LowBit(mask)) : 0;
}
constexpr uint32_t GetBits32(uint32_t value, uint32_t mask) { return mask ? (value & mask) / LowBit(mask) : 0; }

constexpr void SetBits8(uint8_t& field, uint32_t value, uint8_t mask) {
    field = static_cast<uint8_t>(((LowBit(mask) * value) & mask) | (field & ~mask));
}
constexpr void SetBits16(uint16_t& field, uint32_t value, uint16_t mask) {
    field = static_cast<uint16_t>(((LowBit(mask) * value) & mask) | (field & ~mask));
}
constexpr void SetBits32(uint32_t& field, uint32_t value, uint32_t mask) {
    field = ((LowBit(mask) * value) & mask) | (field & ~mask);
}

// ------------------------------------------------------------- arithmetic
//
// All operands and results are u32. Intermediate sums and products are taken
// wide, and a result above 0xFFFFFFFF saturates there instead of wrapping.

uint32_t MulDivOrAllOnes(uint32_t a, uint32_t b, uint32_t c);                // 0xFFFFFFFF when c is 0
uint32_t MulDivOrZero(uint32_t a, uint32_t b, uint32_t c);                   // 0 when c is 0
uint32_t Percent(uint32_t a, uint32_t p);                                    // a * p / 100
uint32_t AddCapped(uint32_t a, uint32_t b, uint32_t max);                    // min(a + b, max)
uint32_t SubFloored(uint32_t a, uint32_t b, uint32_t floor);                 // floor when a <= b + floor
uint32_t SubSaturate(uint32_t a, uint32_t b);                                // a - b, or 0
uint32_t SharePercent(uint32_t a, uint32_t b);                               // a * 100 / (a + b); 50 when 0
uint32_t WeightedAverage(uint32_t a, uint32_t wa, uint32_t b, uint32_t wb);  // 0 when wa + wb is 0
// ((n - t) * a + t * b) / n; b when n is 0. A t beyond n extrapolates and the
// result is held within 0..0xFFFFFFFF.
uint32_t Interpolate(uint32_t a, uint32_t b, uint32_t t, uint32_t n);
uint32_t ISqrt(uint32_t x);  // rounded down

// --------------------------------------------------------- random numbers
//
// One generator for the whole program: seed = seed * 1812433253 + 12345
// (mod 2^32), 1 at start, never saved. Callers that need a repeatable draw
// save the seed, reseed, draw and put it back.

extern uint32_t g_RandomSeed;

uint32_t NextRandom();                  // one step; the seed's upper 16 bits, 0..65535
int32_t NextRandomAlt();                // one step; the same bits sign-extended, -32768..32767
uint16_t Rand(uint16_t n);              // 0 without a step for n < 2; else NextRandom() % n
bool Chance(uint32_t p);                // one step; NextRandom() % 100 < p
bool ChanceOf(uint16_t k, uint16_t n);  // n < 2: k > 0 without a step; else NextRandom() % n < k
uint32_t GetRandomSeed();
void SetRandomSeed(uint32_t seed);
// Whether every input poll draws (and throws away) one number: always on, so
// the sequence also advances with the time spent waiting for input.
bool IsRandomPerPoll();

// ------------------------------------------------------ integers and text
//
// Texts are Big5 bytes: 0xA1..0xF9 lead a two-byte character.

// Decimal, "0" octal or "0x" hexadecimal, with an optional leading sign;
// every following byte counts as a digit (no byte stops the scan).
int32_t StrToInt(const char* text);
// Writes the digits of value in base (2..36, lower-case letters) and a NUL into
// out (33 bytes are always enough); returns a pointer to that NUL.
char* UIntToStrDigits(uint32_t value, char* out, uint32_t base);

constexpr bool IsBig5LeadByte(uint8_t c) { return c >= 0xA1 && c <= 0xF9; }
// The longest prefix of text[0..len) of at most max bytes that does not split a
// double-byte character.
size_t Big5CutLength(const char* text, size_t len, size_t max);

size_t StrLen(const char* text);  // 0 for null
// Copy and append within a destination of `capacity` bytes (the NUL included):
// a text that does not fit is cut on a character boundary. Both return dest.
char* StrCopy(char* dest, size_t capacity, const char* src);
char* StrCat(char* dest, size_t capacity, const char* src);
template <size_t N>
char* StrCopy(char (&dest)[N], const char* src) {
    return StrCopy(dest, N, src);
}
template <size_t N>
char* StrCat(char (&dest)[N], const char* src) {
    return StrCat(dest, N, src);
}
// At most n bytes without splitting a double-byte character, then a NUL (dest
// needs n + 1 bytes); returns dest.
char* StrCopyN(char* dest, const char* src, size_t n);
// -1, 0 or 1 comparing bytes as signed 8-bit values; the text that ends first
// is the smaller.
int StrCmp(const char* a, const char* b);
// The byte length of the longest line of text wrapped at `width` bytes (0: no
// wrapping); lines receives the line count. LF, CR and CR LF end a line; a
// colour escape (ESC and two bytes) counts nothing.
uint32_t MeasureText(uint32_t* lines, const char* text, uint32_t width);

void MemCopy(void* dest, const void* src, size_t n);
void MemFill(void* dest, size_t n, uint8_t byte);

// ----------------------------------------------------------------- memory

void* MemAlloc(size_t n);
// Frees a non-null block and returns null: p = MemFree(p).
void* MemFree(void* p);

// A block taken from the private heap of the large image pools. The heap comes
// into being with the first buffer and goes with the last one.
class CHeapBuffer {
public:
    CHeapBuffer();
    ~CHeapBuffer();
    CHeapBuffer(const CHeapBuffer&) = delete;
    CHeapBuffer& operator=(const CHeapBuffer&) = delete;

    // false when a block is already held or the allocation fails.
    bool bAlloc(uint32_t size);
    void Free();
    // pointer + min(offset, size); null while empty.
    uint8_t* GetPtrAt(uint32_t offset) const;
    // Copies as much of n bytes as fits from offset on; returns the count.
    uint32_t Write(uint32_t offset, const void* source, uint32_t n);
    uint32_t GetSize() const { return m_size; }

    // The heap's bookkeeping, for tests.
    static uint32_t LiveCount();
    static bool HeapExists();

private:
    uint8_t* m_ptr = nullptr;
    uint32_t m_size = 0;
};
