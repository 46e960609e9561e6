// The header of a PCM WAV file: enough to know how long the sound plays.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

struct WavInfo {
    uint16_t formatTag = 0;  // 1 PCM
    uint16_t channels = 0;
    uint32_t samplesPerSecond = 0;
    uint32_t bytesPerSecond = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint32_t dataOffset = 0;  // where the samples start
    uint32_t dataBytes = 0;   // their size as the data chunk states it
};

// Reads the RIFF chunks of the bytes (the start of a file, or all of it).
// False when they are not a WAV file with a format chunk before its data.
bool ParseWavHeader(const uint8_t* data, size_t size, WavInfo& out);

// The play length in milliseconds, 0 when the format gives no rate.
uint64_t WavLengthMs(const WavInfo& info);

}  // namespace plat
