// Feeds arbitrary bytes to the WAV header reader of the sound voices, and a
// sound made of them to the headless voices. An accepted header must point at
// samples inside what it was given, or say how many are missing.
#include "platform/common/wav_info.h"
#include "platform/platform.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::WavInfo info;
    if (plat::ParseWavHeader(data, size, info)) {
        if (info.dataOffset > size || info.channels == 0 || info.samplesPerSecond == 0) std::abort();
        (void)plat::WavLengthMs(info);
    }
    if (plat::Sound* s = plat::OpenSoundMemory(data, size)) {
        (void)plat::SoundLengthMs(s);
        plat::CloseSound(s);
    }
    return 0;
}
