/*
 * Opens the platform's audio device and controls its music, turning the outcomes into result
 * codes. The device object has to be open before a player's Init accepts it. Until then the
 * player's playback calls return kHrNotInitialized. A player stops the music when it lets go of
 * its handle but leaves the device open.
 */
#include "engine/sound_device.h"

#include "platform/platform.h"

#include <new>

namespace {

HResult FromAudio(plat::AudioResult r) {
    switch (r) {
    case plat::AudioResult::Ok: return kHrOk;
    case plat::AudioResult::Lost: return kHrBufferLost;
    default: return kHrFail;
    }
}

}  // namespace

// ------------------------------------------------------ CPrimarySoundBuffer

CPrimarySoundBuffer::~CPrimarySoundBuffer() { Release(100); }

HResult CPrimarySoundBuffer::bCreate(uint32_t samplesPerSecond, uint16_t channels, uint16_t bitsPerSample) {
    if (samplesPerSecond == 0 || channels == 0 || bitsPerSample == 0) return kHrInvalidArg;
    HResult hr = FromAudio(plat::OpenAudioDevice(static_cast<int>(samplesPerSecond), channels, bitsPerSample));
    if (hr < 0) return hr;
    device_ = true;
    const uint32_t blockAlign = (bitsPerSample / 8u) * channels;
    // Fewer than 8 bits per sample give a zero block size, which must not reach the division
    // below. The device is already marked open, so Release still closes it.
    if (blockAlign == 0) return kHrInvalidArg;
    // A quarter of a second, rounded down to whole blocks: 22050 Hz, 2 channels and 16 bits make
    // 4-byte blocks, and 22050 bytes become 22048.
    bufferBytes_ = blockAlign * samplesPerSecond / 4 / blockAlign * blockAlign;
    buffer_ = true;
    silenceByte_ = bitsPerSample == 8 ? 128 : 0;
    for (int retries = 0;; ++retries) {
        hr = FillSilence();
        if (hr >= 0) hr = FromAudio(plat::StartAudioDevice());
        // Only a lost buffer is tried again, up to kLostRetries times with 10 ms between tries.
        // Success and other errors return at once.
        if (hr != kHrBufferLost || retries == kLostRetries) return hr;
        plat::Sleep(10);
    }
}

// Unlike bCreate, which can fail with the device still open, this closes it again on failure.
HResult CPrimarySoundBuffer::bCreateFresh(uint32_t samplesPerSecond, uint16_t channels, uint16_t bitsPerSample) {
    Release(100);
    HResult hr = bCreate(samplesPerSecond, channels, bitsPerSample);
    if (hr < 0) Release(100);
    return hr;
}

HResult CPrimarySoundBuffer::FillSilence() {
    // The platform's device mixes silence by itself whenever nothing plays; all
    // that is left to check is that the buffer is there.
    return buffer_ && plat::IsAudioDeviceOpen() ? kHrOk : kHrUnexpected;
}

HResult CPrimarySoundBuffer::Release(uint32_t ms) {
    if (buffer_) {
        // The wait applies only while a buffer exists, so releasing twice does not wait twice.
        // Both 0 and 0xFFFFFFFF skip it.
        if (ms != 0 && ms != 0xFFFFFFFFu) plat::Sleep(ms);
        buffer_ = false;
    }
    if (device_) {
        plat::CloseAudioDevice();
        device_ = false;
    }
    return kHrOk;
}

// ------------------------------------------------------------ CSndStrPlayer

CSndStrPlayer::~CSndStrPlayer() { Terminate(); }

HResult CSndStrPlayer::Init(CPrimarySoundBuffer* device) {
    if (!device) return kHrInvalidArg;
    // A second Init keeps the first device; ReleaseHandle has to come before a change.
    if (handle_) return kHrNothingToDo;
    handle_.reset(new (std::nothrow) Handle);
    if (!handle_) return kHrOutOfMemory;
    if (!device->IsOpen()) {
        handle_.reset();
        return kHrFail;
    }
    handle_->device = device;
    return kHrOk;
}

HResult CSndStrPlayer::ReleaseHandle() {
    if (!handle_) return kHrNothingToDo;
    plat::StopMusic(0);
    handle_.reset();
    return kHrOk;
}

uint32_t CSndStrPlayer::GetStatus(uint32_t* a, uint32_t* b) {
    if (a) *a = 0;
    if (b) *b = 0;
    if (!handle_) return 0;
    return plat::MusicStatus();
}

HResult CSndStrPlayer::Play(const std::string& file, uint32_t, uint32_t, uint32_t, uint32_t loop, float volume,
                            uint32_t, uint32_t) {
    if (!handle_) return kHrNotInitialized;
    // A name starting with a slash is used as it stands; others are resolved against the
    // executable's directory, not the working directory.
    const std::string path = !file.empty() && file[0] == '/' ? file : plat::ResolvePath(plat::ExecutableDir(), file);
    return plat::PlayMusic(path, loop != 0, volume) ? kHrOk : kHrFail;
}

HResult CSndStrPlayer::Stop(uint32_t fadeMs) {
    if (!handle_) return kHrNotInitialized;
    plat::StopMusic(fadeMs);
    return kHrOk;
}

HResult CSndStrPlayer::SetPause(uint32_t pause) {
    if (!handle_) return kHrNotInitialized;
    plat::PauseMusic(pause != 0);
    return kHrOk;
}

HResult CSndStrPlayer::SetVolume(float volume, uint32_t) {
    if (!handle_) return kHrNotInitialized;
    plat::SetMusicVolume(volume);
    return kHrOk;
}

HResult CSndStrPlayer::GetVolume(float* volume) {
    if (!handle_) return kHrNotInitialized;
    if (!volume) return kHrInvalidArg;
    *volume = plat::GetMusicVolume();
    return kHrOk;
}

void CSndStrPlayer::Terminate() { ReleaseHandle(); }
