// The game's RGB555 pages widened to a 32-bit texture format, for renderers
// that cannot sample RGB555 textures themselves.
#pragma once

#include <cstdint>

namespace plat::sdl {

// Where the 8-bit channels of a 32-bit pixel lie; `fill` sets every bit that
// no channel uses (alpha, or the unused byte), so the picture stays opaque.
struct Rgb32Layout {
    int redShift = 16, greenShift = 8, blueShift = 0;
    uint32_t fill = 0xFF000000u;
};

// The layout of an SDL pixel format of four bytes with one byte per colour
// channel; false for any other format.
bool Rgb32LayoutOf(uint32_t sdlFormat, Rgb32Layout& layout);

// Widens `height` rows of `width` RGB555 pixels into 32-bit pixels. A 5-bit
// channel c becomes c * 255 / 31 rounded down (0 -> 0, 31 -> 255), exactly as
// SDL's own conversion gives it. Pitches are in pixels for the source and in
// bytes for the destination.
void WidenRgb555(const uint16_t* src, int srcPitchPixels, void* dst, int dstPitchBytes, int width, int height,
                 const Rgb32Layout& layout);

}  // namespace plat::sdl
