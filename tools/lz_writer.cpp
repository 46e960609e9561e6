/*
 * Packs bytes into a bit stream of variable-length numbers and also generates pictures to pack.
 * LzEncode turns each byte into its index in the literal table and asks Matcher for earlier copies
 * of the bytes ahead. It then sends LzBitWriter either a number up to 255 for a literal, or a
 * larger one for a copy's distance followed by its length. LzNumberBits prices the candidates, so
 * a copy is taken only when it looks cheaper than its literals. Matcher fills its chains as the
 * position moves forward, so it has to be asked about rising positions.
 */
#include "tools/lz_writer.h"

#include <algorithm>
#include <numeric>

namespace kit {

namespace {

// Zero is handled apart because __builtin_clzll is undefined for it.
uint32_t BitLength(uint64_t v) { return v ? 64 - static_cast<uint32_t>(__builtin_clzll(v)) : 0; }

// A copy needs at least the three bytes that Hash3 covers, so shorter repeats are never found and
// lengths are stored less 3.
constexpr uint32_t kMinMatch = 3;
constexpr uint32_t kMaxMatch = 65536;
constexpr uint32_t kWindow = 1u << 17;
// Caps the candidates tried for each position. It bounds the time on repetitive data, at the price
// of sometimes missing a longer copy further back.
constexpr uint32_t kMaxChain = 48;
constexpr uint32_t kHashBits = 16;

// Reads three bytes, so p must have that many left. Different triples can share a hash, which is
// why Find still compares the bytes themselves.
uint32_t Hash3(const uint8_t* p) {
    uint32_t v = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
    return (v * 2654435761u) >> (32 - kHashBits);
}

struct Match {
    uint32_t len = 0;
    uint32_t dist = 0;
};

// Hash chains over the input: m_head holds the newest position entered for each hash and m_prev
// links each position to the one before it with the same hash, -1 ending a chain. The data is only
// pointed to and must outlive the object.
class Matcher {
public:
    Matcher(const uint8_t* data, size_t size)
        : m_data(data), m_size(size), m_head(1u << kHashBits, -1), m_prev(size, -1) {}

    // Enters every position below `upTo` into the chains.
    void InsertUpTo(size_t upTo) {
        for (; m_inserted < upTo && m_inserted + kMinMatch <= m_size; ++m_inserted) {
            uint32_t h = Hash3(m_data + m_inserted);
            // The old head has to be saved as the link before the next line replaces it, or the
            // rest of the chain would be lost.
            m_prev[m_inserted] = m_head[h];
            m_head[h] = static_cast<int64_t>(m_inserted);
        }
        // The last two positions cannot start a triple and enter no chain, but the counter still
        // moves past them.
        if (m_inserted < upTo) m_inserted = upTo;
    }

    // Returns the longest copy found for pos, or length 0 when there is none or fewer than three
    // bytes remain. Only positions below pos may be in the chains, otherwise pos could match
    // itself at distance 0, so calls must come with rising positions.
    Match Find(size_t pos) {
        Match best;
        if (pos + kMinMatch > m_size) return best;
        InsertUpTo(pos);
        size_t maxLen = std::min<size_t>(kMaxMatch, m_size - pos);
        int64_t cand = m_head[Hash3(m_data + pos)];
        uint32_t chain = 0;
        uint32_t bestCost = 0;
        while (cand >= 0 && chain++ < kMaxChain) {
            size_t dist = pos - static_cast<size_t>(cand);
            // A chain runs from newest to oldest, so every further candidate would be even more
            // distant.
            if (dist > kWindow) break;
            const uint8_t* a = m_data + pos;
            const uint8_t* b = m_data + cand;
            // A copy may run on past pos into the bytes it produces itself: in "aaaa", position 1
            // matches position 0 for three bytes at distance 1.
            size_t len = 0;
            while (len < maxLen && a[len] == b[len]) ++len;
            if (len >= kMinMatch) {
                // Longer first; a nearer copy of the same length is cheaper.
                uint32_t cost = LzNumberBits(static_cast<uint32_t>(dist + 255)) +
                                LzNumberBits(static_cast<uint32_t>(len - kMinMatch));
                if (len > best.len || (len == best.len && cost < bestCost)) {
                    best = {static_cast<uint32_t>(len), static_cast<uint32_t>(dist)};
                    bestCost = cost;
                    if (len == maxLen) break;
                }
            }
            cand = m_prev[static_cast<size_t>(cand)];
        }
        return best;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    std::vector<int64_t> m_head;
    std::vector<int64_t> m_prev;
    size_t m_inserted = 0;
};

}  // namespace

// Must agree with PutNumber, which spends k ones, a zero and k + 1 value bits. Values 0 and 1 take
// 2 bits, 2 to 5 take 4, and 6 to 13 take 6.
uint32_t LzNumberBits(uint32_t v) { return 2 * (BitLength(uint64_t{v} + 2) - 1); }

// Bits fill a byte from the top down, so the first bit put ends up as its highest.
void LzBitWriter::PutBit(uint32_t bit) {
    m_acc = (m_acc << 1) | (bit & 1);
    if (++m_count == 8) {
        m_out.push_back(static_cast<uint8_t>(m_acc));
        m_acc = 0;
        m_count = 0;
    }
}

// Writes v + 2 without its top bit, which the count of leading ones implies. For v = 5 the sum is
// 7, binary 111, so k is 1 and the output is 1, 0, then 11. The sum is taken in 64 bits so that
// the largest v cannot overflow.
void LzBitWriter::PutNumber(uint32_t v) {
    uint64_t w = uint64_t{v} + 2;
    uint32_t len = BitLength(w);  // k + 2
    uint32_t k = len - 2;
    for (uint32_t i = 0; i < k; ++i) PutBit(1);
    PutBit(0);
    for (int i = static_cast<int>(k); i >= 0; --i) PutBit(static_cast<uint32_t>(w >> i) & 1);
}

// Builds the result from a copy and leaves the writer's pending bits alone. Four pending bits 1011
// become the byte 0xB0.
std::vector<uint8_t> LzBitWriter::Finish() {
    std::vector<uint8_t> out = m_out;
    if (m_count) out.push_back(static_cast<uint8_t>(m_acc << (8 - m_count)));
    return out;
}

// The stream carries neither the size nor an end mark, so the reader has to know the unpacked
// size. Empty input gives an empty stream, and packed is left alone when the function returns
// false.
bool LzEncode(const uint8_t* data, size_t size, const LzTable& table, std::vector<uint8_t>& packed) {
    int index[256];
    std::fill(std::begin(index), std::end(index), -1);
    // Counting down lets the lowest index overwrite the others when a byte occurs more than once
    // in the table.
    for (int n = 255; n >= 0; --n) index[table[static_cast<size_t>(n)]] = n;
    for (size_t i = 0; i < size; ++i)
        if (index[data[i]] < 0) return false;

    auto literalBits = [&](size_t from, size_t len) {
        uint32_t bits = 0;
        for (size_t i = 0; i < len; ++i) bits += LzNumberBits(static_cast<uint32_t>(index[data[from + i]]));
        return bits;
    };
    auto matchBits = [](const Match& m) { return LzNumberBits(m.dist + 255) + LzNumberBits(m.len - kMinMatch); };
    // Length alone does not decide: three bytes of table index 0 cost 6 bits as literals, less
    // than even the nearest copy.
    auto worthIt = [&](size_t pos, const Match& m) {
        return m.len >= kMinMatch && matchBits(m) < literalBits(pos, m.len);
    };

    LzBitWriter w;
    Matcher matcher(data, size);
    size_t pos = 0;
    Match cur = matcher.Find(0);
    while (pos < size) {
        if (!worthIt(pos, cur)) {
            w.PutNumber(static_cast<uint32_t>(index[data[pos]]));
            ++pos;
            cur = matcher.Find(pos);
            continue;
        }
        // Lazy step: a longer copy starting one byte later wins over this one.
        Match next = pos + 1 < size ? matcher.Find(pos + 1) : Match{};
        // Sends one literal and keeps next for the following turn, where it may in turn lose to a
        // copy one byte later. Reusing it also avoids asking Matcher twice about the same
        // position.
        if (next.len > cur.len && worthIt(pos + 1, next)) {
            w.PutNumber(static_cast<uint32_t>(index[data[pos]]));
            ++pos;
            cur = next;
            continue;
        }
        w.PutNumber(cur.dist + 256);
        w.PutNumber(cur.len - kMinMatch);
        pos += cur.len;
        cur = matcher.Find(pos);
    }
    packed = w.Finish();
    return true;
}

// The table holds all 256 byte values once, so LzEncode cannot reject data with it. The stable
// sort keeps equal counts in byte order: for "aab" it starts with a, b, 0, 1.
LzTable LzFrequencyTable(const uint8_t* data, size_t size) {
    uint64_t count[256] = {};
    for (size_t i = 0; i < size; ++i) ++count[data[i]];
    std::array<int, 256> order;
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return count[a] > count[b]; });
    LzTable table{};
    for (size_t i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(order[i]);
    return table;
}

}  // namespace kit

namespace kit {

std::vector<uint8_t> PictureLikeBytes(uint32_t width, uint32_t height, uint32_t seed) {
    uint32_t state = seed * 2654435761u + 1;
    auto next = [&] {
        // Unsigned wrap-around is part of the generator. The low 8 bits are dropped because they
        // repeat after short periods.
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    auto rgb = [](uint32_t r, uint32_t g, uint32_t b) {
        // Keeps the top 5 bits of each channel, so white (255, 255, 255) becomes 0x7FFF.
        return static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
    };
    std::vector<uint16_t> px(size_t{width} * height);
    // A sky-like vertical gradient with a textured ground below.
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint16_t c;
            if (y < height * 2 / 3) {
                c = rgb(60 + y * 120 / height, 90 + y * 100 / height, 200);
            } else {
                uint32_t n = next();
                c = rgb(90 + (n & 15), 70 + ((n >> 4) & 7), 40);
            }
            px[size_t{y} * width + x] = c;
        }
    // Flat shapes with dark outlines, like buildings and panels: 20 pixels
    // and up to a quarter of the picture more each way, so a picture of fewer
    // than 26 pixels a side has none (and one without pixels no round shapes).
    if (width == 0 || height == 0) return std::vector<uint8_t>();
    // At 26 pixels the largest side is 20 + 5 = 25, which leaves at least 1 for the modulo that
    // places the shape. At 25 pixels a side could also reach 25 and the modulo would be by zero.
    const bool shapesFit = width >= 26 && height >= 26;
    for (int i = 0; i < (shapesFit ? 40 : 0); ++i) {
        uint32_t w = 20 + next() % (width / 4), h = 20 + next() % (height / 4);
        if (w >= width || h >= height) continue;  // never with shapes that fit
        uint32_t x0 = next() % (width - w), y0 = next() % (height - h);
        uint16_t fill = rgb(next() & 255, next() & 255, next() & 255);
        for (uint32_t y = y0; y < y0 + h; ++y)
            for (uint32_t x = x0; x < x0 + w; ++x) {
                bool edge = y == y0 || y == y0 + h - 1 || x == x0 || x == x0 + w - 1;
                px[size_t{y} * width + x] = edge ? rgb(16, 16, 16) : fill;
            }
    }
    // Round shapes with a shaded rim.
    for (int i = 0; i < 20; ++i) {
        int r = 8 + static_cast<int>(next() % 40);
        int cx = static_cast<int>(next() % width), cy = static_cast<int>(next() % height);
        uint32_t base = next();
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x) {
                // Centres lie inside the picture but the radius, 8 to 47, can reach beyond it, so
                // outside pixels are skipped.
                if (x < 0 || y < 0 || x >= static_cast<int>(width) || y >= static_cast<int>(height)) continue;
                int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                if (d2 > r * r) continue;
                // Falls from 255 at the centre to 95 at the rim, where d2 equals r * r.
                uint32_t shade = 255 - static_cast<uint32_t>(d2 * 160 / (r * r));
                px[static_cast<size_t>(y) * width + static_cast<size_t>(x)] =
                    rgb(shade * (base & 255) / 255, shade * ((base >> 8) & 255) / 255, shade / 2);
            }
    }
    std::vector<uint8_t> bytes(px.size() * 2);
    for (size_t i = 0; i < px.size(); ++i) {
        bytes[2 * i] = static_cast<uint8_t>(px[i]);
        bytes[2 * i + 1] = static_cast<uint8_t>(px[i] >> 8);
    }
    return bytes;
}

}  // namespace kit
