/*
 * Supplies the number, random, text and memory helpers that other code builds on. The arithmetic
 * widens its operands before adding or multiplying and narrows the result at the end. Random draws
 * step one shared seed, so the order of calls decides which values a caller gets. The bounded text
 * copies avoid splitting a two-byte Big5 character, and the buffer class keeps two file-level
 * variables in step with its allocations and releases.
 */
#include "engine/base.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kAllOnes = 0xFFFFFFFFu;

uint32_t Saturate(uint64_t v) { return v > kAllOnes ? kAllOnes : static_cast<uint32_t>(v); }

}  // namespace

// ------------------------------------------------------------- arithmetic

uint32_t MulDivOrAllOnes(uint32_t a, uint32_t b, uint32_t c) {
    if (c == 0) return kAllOnes;
    return Saturate(uint64_t{a} * b / c);
}

uint32_t MulDivOrZero(uint32_t a, uint32_t b, uint32_t c) {
    if (c == 0) return 0;
    return Saturate(uint64_t{a} * b / c);
}

uint32_t Percent(uint32_t a, uint32_t p) { return Saturate(uint64_t{a} * p / 100); }

uint32_t AddCapped(uint32_t a, uint32_t b, uint32_t max) {
    // A 32-bit sum could wrap and slip under max: 0xFFFFFFFF + 2 would read as 1.
    uint64_t sum = uint64_t{a} + b;
    return sum < max ? static_cast<uint32_t>(sum) : max;
}

uint32_t SubFloored(uint32_t a, uint32_t b, uint32_t floor) {
    // The floor is added to b in 64 bits, so that sum cannot wrap. With b = 4 and floor = 3, a =
    // 10 gives 6, while a = 6 gives 3.
    if (uint64_t{a} <= uint64_t{b} + floor) return floor;
    return a - b;
}

uint32_t SubSaturate(uint32_t a, uint32_t b) { return a > b ? a - b : 0; }

uint32_t SharePercent(uint32_t a, uint32_t b) {
    uint64_t sum = uint64_t{a} + b;
    if (sum == 0) return 50;
    return static_cast<uint32_t>(uint64_t{a} * 100 / sum);
}

uint32_t WeightedAverage(uint32_t a, uint32_t wa, uint32_t b, uint32_t wb) {
    uint64_t weights = uint64_t{wa} + wb;
    if (weights == 0) return 0;
    // Each product can come close to 2^64, so their sum may need a 65th bit.
    unsigned __int128 total =
        static_cast<unsigned __int128>(uint64_t{a}) * wa + static_cast<unsigned __int128>(uint64_t{b}) * wb;
    // An average lies between a and b, so it always fits.
    return static_cast<uint32_t>(total / weights);
}

uint32_t Interpolate(uint32_t a, uint32_t b, uint32_t t, uint32_t n) {
    if (n == 0) return b;
    // Signed, because n - t goes negative once t passes n: a = 10, b = 20, t = 15, n = 10 gives
    // (-50 + 300) / 10 = 25.
    __int128 v = (static_cast<__int128>(n) - t) * a + static_cast<__int128>(t) * b;
    v /= n;
    if (v < 0) return 0;
    return v > kAllOnes ? kAllOnes : static_cast<uint32_t>(v);
}

uint32_t ISqrt(uint32_t x) {
    if (x == 0) return 0;
    // Doubling c while halving t finds a power of two no smaller than the rounded-down root. For x
    // = 10 it stops at c = 4, t = 2.
    uint32_t c = 1, t = x;
    if (x > 1)
        while (c < t) {
            c <<= 1;
            t >>= 1;
        }
    uint32_t p;
    // Newton steps descend from there until one no longer gets smaller. For x = 10 they run 4, 3,
    // 3, so the result is 3.
    do {
        p = c;
        c = (x / c + c) / 2;  // NOLINT(clang-analyzer-core.DivideZero) c stays >= 1 for x >= 1
    } while (c < p);
    return p;
}

// --------------------------------------------------------- random numbers

uint32_t g_RandomSeed = 1;

uint32_t NextRandom() {
    g_RandomSeed = g_RandomSeed * 1812433253u + 12345u;
    // The low bits of such a generator repeat with short periods, so the upper half is used. From
    // seed 1 the first draw is 27655.
    return g_RandomSeed >> 16;
}

int32_t NextRandomAlt() { return static_cast<int16_t>(NextRandom()); }

uint16_t Rand(uint16_t n) {
    if (n < 2) return 0;
    return static_cast<uint16_t>(NextRandom() % n);
}

bool Chance(uint32_t p) { return NextRandom() % 100 < p; }

bool ChanceOf(uint16_t k, uint16_t n) {
    if (n < 2) return k > 0;
    return NextRandom() % n < k;
}

uint32_t GetRandomSeed() { return g_RandomSeed; }
void SetRandomSeed(uint32_t seed) { g_RandomSeed = seed; }
bool IsRandomPerPoll() { return true; }

// ------------------------------------------------------ integers and text

int32_t StrToInt(const char* text) {
    if (!text) return 0;
    uint32_t base = 10;
    bool negative = false;
    if (*text == '+') {
        ++text;
    } else if (*text == '-') {
        negative = true;
        ++text;
    } else if (*text == '0') {
        base = 8;
        ++text;
        if (*text == 'x' || *text == 'X') {
            base = 16;
            ++text;
        }
    }
    uint32_t result = 0;
    for (; *text; ++text) {
        // Signed: a byte below '0' gives a negative digit and is added as such.
        int32_t c = static_cast<uint8_t>(*text);
        // 'A' first gives 17 and is redone as 10; 'a' gives 49, then 42, then 10.
        int32_t d = c - '0';
        if (d > 9) d = c - 'A' + 10;
        if (d >= 16) d = c - 'a' + 10;
        result = result * base + static_cast<uint32_t>(d);  // wraps like the 32-bit original
    }
    return static_cast<int32_t>(negative ? 0u - result : result);
}

char* UIntToStrDigits(uint32_t value, char* out, uint32_t base) {
    if (base < 2 || base > 36) base = 10;
    char digits[33];
    int n = 0;
    do {
        uint32_t d = value % base;
        digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
        value /= base;
    } while (value);
    while (n) *out++ = digits[--n];
    *out = 0;
    return out;
}

size_t Big5CutLength(const char* text, size_t len, size_t max) {
    size_t i = 0;
    while (i < len) {
        // A lead byte that is the last byte of the text counts as a single byte. For the bytes A4
        // A4 41, max = 1 yields 0 and max = 2 yields 2.
        size_t size = IsBig5LeadByte(static_cast<uint8_t>(text[i])) && i + 1 < len ? 2 : 1;
        if (i + size > max) break;
        i += size;
    }
    return i;
}

size_t StrLen(const char* text) { return text ? std::strlen(text) : 0; }

char* StrCopy(char* dest, size_t capacity, const char* src) {
    if (capacity == 0) return dest;
    size_t len = StrLen(src);
    size_t n = Big5CutLength(src, len, capacity - 1);
    // memmove allows src to overlap dest, as when a text is shifted within its own buffer; the
    // length was taken beforehand.
    std::memmove(dest, src, n);
    dest[n] = 0;
    return dest;
}

char* StrCat(char* dest, size_t capacity, const char* src) {
    const void* nul = std::memchr(dest, 0, capacity);
    if (!nul) return dest;  // no terminator inside: nothing can be appended
    size_t used = static_cast<size_t>(static_cast<const char*>(nul) - dest);
    StrCopy(dest + used, capacity - used, src);
    return dest;
}

char* StrCopyN(char* dest, const char* src, size_t n) {
    size_t i = 0;
    while (i < n && src[i]) {
        if (IsBig5LeadByte(static_cast<uint8_t>(src[i]))) {
            if (n - i < 2) break;
            dest[i] = src[i];
            // A lead byte at the very end of the text is copied alone.
            if (!src[i + 1]) {
                ++i;
                break;
            }
            dest[i + 1] = src[i + 1];
            i += 2;
        } else {
            dest[i] = src[i];
            ++i;
        }
    }
    dest[i] = 0;
    return dest;
}

int StrCmp(const char* a, const char* b) {
    for (;; ++a, ++b) {
        // NOLINTNEXTLINE(bugprone-signed-char-misuse,cert-str34-c) the order compares signed bytes
        int ca = static_cast<int8_t>(*a), cb = static_cast<int8_t>(*b);
        if (ca != cb) {
            // The end of a text is tested before the byte order: as signed values Big5 lead bytes
            // are negative and would sort below the terminator's 0.
            if (!*a) return -1;
            if (!*b) return 1;
            return ca < cb ? -1 : 1;
        }
        if (!*a) return 0;
    }
}

uint32_t MeasureText(uint32_t* lines, const char* text, uint32_t width) {
    uint32_t cur = 0, longest = 0, count = 0;
    auto endLine = [&] {
        if (cur > longest) longest = cur;
        ++count;
        cur = 0;
    };
    const char* p = text ? text : "";
    while (*p) {
        char c = *p++;
        if (c == '\n') {
            endLine();
            continue;
        }
        if (c == '\r') {
            if (*p == '\n') ++p;
            endLine();
            continue;
        }
        if (c == 27) {
            // A colour escape cut short by the terminator ends the walk there.
            for (int i = 0; i < 2 && *p; ++i) ++p;
            continue;
        }
        ++cur;
        // The count is at least 1 here, so a width of 0 never matches. A line filled exactly is
        // closed at once, and a line break right after it ends a further, empty line.
        if (cur == width) endLine();
    }
    if (cur) endLine();
    if (lines) *lines = count;
    return longest;
}

void MemCopy(void* dest, const void* src, size_t n) {
    // A zero count may come with null pointers, which memcpy does not permit.
    if (n) std::memcpy(dest, src, n);
}

void MemFill(void* dest, size_t n, uint8_t byte) {
    if (n) std::memset(dest, byte, n);
}

// ----------------------------------------------------------------- memory

void* MemAlloc(size_t n) { return std::malloc(n ? n : 1); }

void* MemFree(void* p) {
    if (p) std::free(p);
    return nullptr;
}

// The private heap is the C heap here; what remains of it is the bookkeeping
// of its lifetime, which the image library's pools observe.
namespace {
bool g_heapExists = false;
uint32_t g_liveBuffers = 0;
}  // namespace

CHeapBuffer::CHeapBuffer() { g_heapExists = true; }

CHeapBuffer::~CHeapBuffer() {
    Free();
    if (g_liveBuffers == 0 && g_heapExists) g_heapExists = false;
}

bool CHeapBuffer::bAlloc(uint32_t size) {
    if (m_ptr) return false;
    // Another buffer's destructor may have cleared the flag while this object was still empty.
    g_heapExists = true;
    // malloc(0) may return null; asking for at least one byte makes null mean failure, and a
    // buffer of size 0 still counts as held.
    auto* p = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (!p) return false;
    m_ptr = p;
    m_size = size;
    ++g_liveBuffers;
    return true;
}

void CHeapBuffer::Free() {
    if (!m_ptr) return;
    std::free(m_ptr);
    --g_liveBuffers;
    m_ptr = nullptr;
    m_size = 0;
}

uint8_t* CHeapBuffer::GetPtrAt(uint32_t offset) const {
    if (!m_ptr) return nullptr;
    // At or past the end this is the end pointer, which must not be read or written through.
    return m_ptr + (offset < m_size ? offset : m_size);
}

uint32_t CHeapBuffer::Write(uint32_t offset, const void* source, uint32_t n) {
    if (!m_ptr) return 0;
    uint32_t at = offset < m_size ? offset : m_size;
    // Compared with the room left, since offset + n could wrap. Size 10, offset 8 and n = 5 copy 2
    // bytes.
    uint32_t count = n < m_size - at ? n : m_size - at;
    MemCopy(m_ptr + at, source, count);
    return count;
}

uint32_t CHeapBuffer::LiveCount() { return g_liveBuffers; }
bool CHeapBuffer::HeapExists() { return g_heapExists; }
