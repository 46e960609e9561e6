// The game's movies, made by the kit: frames it draws, encoded as MPEG-1 video
// with MP2 sound in an MPEG program stream through FFmpeg's libraries.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kit {

struct MovieSpec {
    int width = 320, height = 240;
    int fps = 25;
    int seconds = 4;
    int videoKbps = 600;
};

// Paints frame `index` as width x height RGB24 pixels, row-major.
using FramePainter = std::function<void(int index, std::vector<uint8_t>& rgb)>;

// Encodes the frames and a soft chord under them; false with a reason.
bool WriteMovie(const std::string& path, const MovieSpec& spec, const FramePainter& paint, std::string* error);

// The sample movies' picture: a painted landscape, the title (Big5) in the
// game's font from `fontFile` (left out when the file cannot be read) and a
// mark that travels across the picture.
FramePainter TitleCardPainter(const MovieSpec& spec, const std::string& titleBig5, const std::string& fontFile,
                              uint32_t seed);

}  // namespace kit
