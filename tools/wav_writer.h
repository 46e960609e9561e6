// PCM WAV files (the sound effects and the music stream play them).
#pragma once

#include <cstdint>
#include <vector>

namespace kit {

// A 16-bit PCM WAV file of the given samples (interleaved by channel).
std::vector<uint8_t> MakeWav16(uint32_t samplesPerSecond, uint16_t channels, const std::vector<int16_t>& samples);

// `ms` milliseconds of a quiet tone, for fixtures that need some music.
std::vector<uint8_t> MakeToneWav(uint32_t samplesPerSecond, uint16_t channels, uint32_t ms);

}  // namespace kit
