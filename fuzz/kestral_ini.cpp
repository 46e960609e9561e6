// Feeds arbitrary text to the reader of the movie settings file's numbers.
#include "ui/movie_player.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)nReadIniNumber(text.c_str(), "MOVIE_MODE=");
    if (size > 0) {
        const std::string key(text.c_str(), std::min<size_t>(std::char_traits<char>::length(text.c_str()), 16));
        (void)nReadIniNumber(text.c_str(), key.c_str());
    }
    return 0;
}
