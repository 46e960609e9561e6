/*
 * Scrambles buffers in place. For a block, two texts become the header window through one table,
 * then the first text's key picks the table that substitutes the bytes after it. XOR scrambling is
 * a separate path, driven by a seed.
 */
#include "tools/scramble_writer.h"

#include "engine/codec_tables.h"
#include "engine/descrambler.h"

#include <algorithm>

namespace kit {

bool ScrambleDataHeader(const std::string& firstText, const std::string& secondText, uint8_t* window) {
    if (firstText.size() >= kDataHeaderTextSize || secondText.size() >= kDataHeaderTextSize) return false;
    for (size_t i = 0; i < kDataHeaderTextSize; ++i) {
        // Padding NULs go through the table too, so unused bytes are stored as its entry 0.
        auto at = [i](const std::string& s) { return i < s.size() ? static_cast<uint8_t>(s[i]) : uint8_t{0}; };
        window[i] = codec::kHeaderTable[at(firstText)];
        window[kDataHeaderTextSize + i] = codec::kHeaderTable[at(secondText)];
    }
    return true;
}

void ScrambleDataBody(uint32_t key, uint8_t* buffer, size_t length, uint32_t windowOffset) {
    const uint8_t* table = codec::kBodyTables[key & 3];
    // Summed in 64 bits: near the 32-bit limit the end would wrap below the offset and the window
    // would be substituted.
    const uint64_t skipTo = uint64_t{windowOffset} + kDataBodySkippedBytes;
    for (size_t p = 0; p < length; ++p)
        if (p < windowOffset || p >= skipTo) buffer[p] = table[buffer[p]];
}

bool ScrambleDataBlock(std::vector<uint8_t>& data, size_t from, const std::string& firstText,
                       const std::string& secondText) {
    // Testing `from` first keeps the unsigned subtraction from wrapping.
    if (from > data.size() || data.size() - from < kDataHeaderWindowSize) return false;
    if (!ScrambleDataHeader(firstText, secondText, data.data() + from)) return false;
    ScrambleDataBody(DataBodyKey(firstText.c_str()), data.data() + from, data.size() - from);
    return true;
}

void XorScrambleRange(std::vector<uint8_t>& data, uint32_t seed, size_t from, size_t length) {
    if (from >= data.size()) return;
    // An overlong length is cut at the data's end.
    XorScramble(seed, data.data() + from, std::min(length, data.size() - from));
}

}  // namespace kit
