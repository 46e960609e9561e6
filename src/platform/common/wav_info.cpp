/*
 * Walks the RIFF chunks of a sound's opening bytes once, front to back, and takes the format and
 * the place and size of the samples. The walk ends at the data chunk, so a format chunk must come
 * before it. WavLengthMs then turns the filled WavInfo into a play length without touching the
 * bytes again.
 */
#include "platform/common/wav_info.h"

#include <cstring>

namespace plat {

namespace {

// The top byte is widened to unsigned first, since shifting it by 24 as an int could reach the
// sign bit.
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

bool ParseWavHeader(const uint8_t* data, size_t size, WavInfo& out) {
    out = WavInfo{};
    if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return false;
    bool haveFormat = false;
    size_t p = 12;
    while (p + 8 <= size) {
        // The stated size is not yet checked against the buffer; the format branch checks only the
        // 16 bytes it reads.
        const uint32_t chunk = Le32(data + p + 4);
        const size_t body = p + 8;
        if (std::memcmp(data + p, "fmt ", 4) == 0) {
            if (chunk < 16 || body + 16 > size) return false;
            out.formatTag = Le16(data + body);
            out.channels = Le16(data + body + 2);
            out.samplesPerSecond = Le32(data + body + 4);
            out.bytesPerSecond = Le32(data + body + 8);
            out.blockAlign = Le16(data + body + 12);
            out.bitsPerSample = Le16(data + body + 14);
            haveFormat = out.channels != 0 && out.samplesPerSecond != 0;
            if (!haveFormat) return false;
        } else if (std::memcmp(data + p, "data", 4) == 0) {
            if (!haveFormat) return false;
            out.dataOffset = static_cast<uint32_t>(body);
            // The stated size may exceed the bytes given, so the start of a file is enough to time
            // all of it.
            out.dataBytes = chunk;
            return true;
        }
        // Chunks are padded to an even size; a size that runs past the end
        // ends the walk.
        const uint64_t next = uint64_t{body} + chunk + (chunk & 1u);
        if (next > size) break;
        p = static_cast<size_t>(next);
    }
    return false;
}

uint64_t WavLengthMs(const WavInfo& info) {
    uint32_t rate = info.bytesPerSecond;
    // Without a byte rate it is derived: blocks of 4 bytes at 44100 per second give 176400.
    if (rate == 0 && info.blockAlign != 0) rate = info.blockAlign * info.samplesPerSecond;
    // Widened before the multiplication, which would pass 32 bits from about 4.3 MB on. At 176400
    // bytes per second, 352800 bytes give 2000 ms.
    return rate ? uint64_t{info.dataBytes} * 1000 / rate : 0;
}

}  // namespace plat
