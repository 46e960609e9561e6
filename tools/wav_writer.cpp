/*
 * Builds complete 16-bit PCM WAV files in memory, a 44-byte header followed by the samples. The
 * tone maker computes a 440 Hz sine and hands it to the general writer.
 */
#include "tools/wav_writer.h"

#include "tools/kit.h"

#include <cmath>

namespace kit {


std::vector<uint8_t> MakeWav16(uint32_t samplesPerSecond, uint16_t channels, const std::vector<int16_t>& samples) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    const uint32_t blockAlign = 2u * channels;
    std::vector<uint8_t> v;
    v.reserve(44 + dataBytes);
    PutTag(v, "RIFF");
    // 36 is the 44-byte header less the 8 bytes of the RIFF tag and this size field.
    Put32(v, 36 + dataBytes);
    PutTag(v, "WAVE");
    PutTag(v, "fmt ");
    Put32(v, 16);
    Put16(v, 1);  // PCM
    Put16(v, channels);
    Put32(v, samplesPerSecond);
    Put32(v, samplesPerSecond * blockAlign);
    Put16(v, blockAlign);
    Put16(v, 16);
    PutTag(v, "data");
    Put32(v, dataBytes);
    for (int16_t s : samples) Put16(v, static_cast<uint16_t>(s));
    return v;
}

std::vector<uint8_t> MakeToneWav(uint32_t samplesPerSecond, uint16_t channels, uint32_t ms) {
    // A partial last frame is dropped: 11025 samples per second for 50 ms give 551 frames.
    const size_t frames = static_cast<size_t>(samplesPerSecond) * ms / 1000;
    std::vector<int16_t> samples;
    samples.reserve(frames * channels);
    for (size_t i = 0; i < frames; ++i) {
        const auto s = static_cast<int16_t>(
            2000 * std::sin(2 * 3.14159265358979 * 440.0 * static_cast<double>(i) / samplesPerSecond));
        for (uint16_t c = 0; c < channels; ++c) samples.push_back(s);
    }
    return MakeWav16(samplesPerSecond, channels, samples);
}

}  // namespace kit
