// Decoding of a movie clip through FFmpeg: the frames converted to RGB555 at
// the size they are shown, the sound converted to the output's format. Both
// backends play movies through it; the benchmark measures it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

class MovieDecoder {
public:
    MovieDecoder();
    ~MovieDecoder();
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;

    // Opens the clip and its first video stream; false when there is none.
    bool Open(const std::string& path);
    int Width() const;
    int Height() const;
    // The clip's length as its container states it, 0 when unknown.
    uint32_t LengthMs() const;
    // One frame's time, from the stream's frame rate (40 ms when unknown).
    uint32_t FrameMs() const;

    // The size frames are converted to (the clip's own until set).
    void SetOutputSize(int width, int height);
    // Decodes the sound too, as 16-bit samples at this rate and channel count,
    // handed to `sink` (interleaved samples, frame count) as it is read.
    using AudioSink = std::function<void(const int16_t* samples, size_t frames)>;
    bool EnableAudio(int rate, int channels, AudioSink sink);

    enum class Result : uint8_t { Frame, End, Error };
    // Reads on to the next video frame: Frame with its RGB555 pixels (output
    // width x height, row-major) and its time from the clip's start.
    Result NextFrame(std::vector<uint16_t>& pixels, uint32_t& timeMs);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace plat
