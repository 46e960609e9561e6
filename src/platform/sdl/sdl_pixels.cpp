#include "platform/sdl/sdl_pixels.h"

#include <SDL.h>

#include <cstring>

namespace plat::sdl {

namespace {

// Four pixels at a time in vector registers: the build does not ask the
// compiler to vectorise plain loops, and a whole page widened one pixel at a
// time costs more than the rest of a present.
typedef uint16_t U16x4 __attribute__((vector_size(8)));
typedef uint32_t U32x4 __attribute__((vector_size(16)));

template <class V>
inline V Widen(V p, const Rgb32Layout& l) {
    V r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
    // c * 255 / 31 rounded down, without a division.
    r = (r * 1053) >> 7;
    g = (g * 1053) >> 7;
    b = (b * 1053) >> 7;
    return (r << l.redShift) | (g << l.greenShift) | (b << l.blueShift) | l.fill;
}

bool ByteShift(uint32_t mask, int& shift) {
    for (int s = 0; s < 32; s += 8)
        if (mask == 0xFFu << s) {
            shift = s;
            return true;
        }
    return false;
}

}  // namespace

bool Rgb32LayoutOf(uint32_t sdlFormat, Rgb32Layout& layout) {
    int bpp = 0;
    Uint32 r = 0, g = 0, b = 0, a = 0;
    if (SDL_ISPIXELFORMAT_FOURCC(sdlFormat) || SDL_BYTESPERPIXEL(sdlFormat) != 4 ||
        !SDL_PixelFormatEnumToMasks(sdlFormat, &bpp, &r, &g, &b, &a))
        return false;
    Rgb32Layout l;
    if (!ByteShift(r, l.redShift) || !ByteShift(g, l.greenShift) || !ByteShift(b, l.blueShift)) return false;
    l.fill = ~(r | g | b);
    layout = l;
    return true;
}

void WidenRgb555(const uint16_t* src, int srcPitchPixels, void* dst, int dstPitchBytes, int width, int height,
                 const Rgb32Layout& layout) {
    for (int y = 0; y < height; ++y) {
        const uint16_t* in = src + static_cast<ptrdiff_t>(y) * srcPitchPixels;
        auto* out = static_cast<uint8_t*>(dst) + static_cast<ptrdiff_t>(y) * dstPitchBytes;
        int x = 0;
        for (; x + 4 <= width; x += 4) {
            U16x4 p;
            std::memcpy(&p, in + x, sizeof p);
            U32x4 q = Widen(__builtin_convertvector(p, U32x4), layout);
            std::memcpy(out + x * 4, &q, sizeof q);
        }
        for (; x < width; ++x) {
            uint32_t q = Widen<uint32_t>(in[x], layout);
            std::memcpy(out + x * 4, &q, 4);
        }
    }
}

}  // namespace plat::sdl
