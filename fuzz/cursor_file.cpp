// Feeds arbitrary bytes to the reader of the cursor files (".cur" and the
// RIFF "ACON" of ".ani"): every frame it accepts must hold exactly its
// width x height pixels with the hotspot inside.
#include "ui/cursor_file.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::CursorImage image;
    if (!DecodeCursorFile(data, size, image)) return 0;
    if (image.frames.empty()) std::abort();
    for (const plat::CursorFrame& f : image.frames) {
        if (f.width <= 0 || f.height <= 0 || f.width > kMaxCursorSide || f.height > kMaxCursorSide) std::abort();
        if (f.rgba.size() != static_cast<size_t>(f.width) * f.height * 4) std::abort();
        if (f.hotX < 0 || f.hotY < 0 || f.hotX >= f.width || f.hotY >= f.height) std::abort();
    }
    return 0;
}
