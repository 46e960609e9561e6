// The sound output device and the music streaming player under the sound
// engine. Results are HRESULT-style codes: negative values are failures.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

using HResult = int32_t;

constexpr HResult kHrOk = 0;
constexpr HResult kHrNothingToDo = 1;
constexpr HResult kHrFail = static_cast<HResult>(0x80004005u);
constexpr HResult kHrInvalidArg = static_cast<HResult>(0x80070057u);
constexpr HResult kHrOutOfMemory = static_cast<HResult>(0x8007000Eu);
constexpr HResult kHrNotInitialized = static_cast<HResult>(0x800401F0u);
constexpr HResult kHrUnexpected = static_cast<HResult>(0x8000FFFFu);
constexpr HResult kHrBufferLost = static_cast<HResult>(0x88780096u);

// The output device, kept running on a looping quarter-second of silence so
// that it plays without a gap between sounds.
class CPrimarySoundBuffer {
public:
    // A lost device is tried again every 10 ms, but not for ever: after this
    // many retries the device counts as unavailable and the game plays silent.
    static constexpr int kLostRetries = 50;

    CPrimarySoundBuffer() = default;
    CPrimarySoundBuffer(const CPrimarySoundBuffer&) = delete;
    CPrimarySoundBuffer& operator=(const CPrimarySoundBuffer&) = delete;
    virtual ~CPrimarySoundBuffer();

    HResult bCreate(uint32_t samplesPerSecond, uint16_t channels, uint16_t bitsPerSample);
    // Release(100), bCreate, and Release(100) again on failure.
    HResult bCreateFresh(uint32_t samplesPerSecond, uint16_t channels, uint16_t bitsPerSample);
    HResult FillSilence();
    // Waits ms (unless 0 or all ones) before stopping a running device.
    HResult Release(uint32_t ms);

    bool IsOpen() const { return device_; }
    uint8_t SilenceByte() const { return silenceByte_; }
    // The looping buffer's size: a quarter second, in whole sample blocks.
    uint32_t BufferBytes() const { return bufferBytes_; }

private:
    bool device_ = false;
    bool buffer_ = false;
    uint8_t silenceByte_ = 0;
    uint32_t bufferBytes_ = 0;
};

// The music stream: plays one music file at a time on the open device.
class CSndStrPlayer {
public:
    CSndStrPlayer() = default;
    CSndStrPlayer(const CSndStrPlayer&) = delete;
    CSndStrPlayer& operator=(const CSndStrPlayer&) = delete;
    virtual ~CSndStrPlayer();

    HResult Init(CPrimarySoundBuffer* device);
    HResult ReleaseHandle();
    // Bit 0 while the stream plays, bit 3 while it is paused. The two outs
    // carry nothing that this program reads; they are zeroed.
    uint32_t GetStatus(uint32_t* a, uint32_t* b);
    // `file` is a data path (relative to the program folder, '\' or '/');
    // loop all ones repeats the music; a volume below 0 keeps the current one.
    HResult Play(const std::string& file, uint32_t p2, uint32_t p3, uint32_t p4, uint32_t loop, float volume,
                 uint32_t p7, uint32_t p8);
    HResult Stop(uint32_t fadeMs);
    HResult SetPause(uint32_t pause);
    HResult SetVolume(float volume, uint32_t p2);
    HResult GetVolume(float* volume);
    void Terminate();

    bool IsInitialised() const { return handle_ != nullptr; }

private:
    // What the stream keeps while it is initialised.
    struct Handle {
        CPrimarySoundBuffer* device = nullptr;
    };
    std::unique_ptr<Handle> handle_;
};
