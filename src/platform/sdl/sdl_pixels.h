// The game's RGB555 pages widened to a 32-bit texture format, for renderers
// that cannot sample RGB555 textures themselves, and the page's place and
// scaling in a window that the backend draws into itself.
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

// Where the page lies in a window of the given size: scaled to fill it with
// the aspect kept, centred on bars (as SDL's logical size places it).
struct PageView {
    int x = 0, y = 0, w = 0, h = 0;
};
PageView FitPage(int pageW, int pageH, int windowW, int windowH);

// A rectangle by its corner and size.
struct Area {
    int x = 0, y = 0, w = 0, h = 0;
};

// The pixels of a picture scaled from srcW x srcH to dstW x dstH that a change
// of the source rectangle `changed` can alter (linear filtering reaches one
// pixel beyond it), within the scaled picture.
Area ScaledArea(const Area& changed, int srcW, int srcH, int dstW, int dstH);

// Writes the pixels of `area` of the picture `src` (srcW x srcH, 32-bit, one
// byte a channel) scaled to dstW x dstH with linear filtering, sampling at
// pixel centres with the edges held, as a graphics card's linear texture
// filter does. `dst` receives the area's top-left pixel. Each pixel depends
// only on its place, so scaling a part gives what scaling the whole gives
// there. At the source's own size it is a plain copy.
void ScaleLinear(const uint32_t* src, int srcW, int srcH, uint32_t* dst, int dstPitchPixels, int dstW, int dstH,
                 const Area& area);

}  // namespace plat::sdl
