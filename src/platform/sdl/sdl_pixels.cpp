#include "platform/sdl/sdl_pixels.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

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
            std::memcpy(out + static_cast<ptrdiff_t>(x) * 4, &q, sizeof q);
        }
        for (; x < width; ++x) {
            uint32_t q = Widen<uint32_t>(in[x], layout);
            std::memcpy(out + static_cast<ptrdiff_t>(x) * 4, &q, 4);
        }
    }
}

PageView FitPage(int pageW, int pageH, int windowW, int windowH) {
    PageView v{0, 0, windowW, windowH};
    if (pageW <= 0 || pageH <= 0 || windowW <= 0 || windowH <= 0) return v;
    const int64_t wide = int64_t(windowW) * pageH, tall = int64_t(windowH) * pageW;
    if (wide > tall) {  // bars left and right
        v.w = static_cast<int>(int64_t(pageW) * windowH / pageH);
        v.x = (windowW - v.w) / 2;
    } else if (wide < tall) {  // bars above and below
        v.h = static_cast<int>(int64_t(pageH) * windowW / pageW);
        v.y = (windowH - v.h) / 2;
    }
    return v;
}

namespace {

// floor(a / b) for b > 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Where destination pixel d samples the source: the left (or upper) source
// pixel and the weight (0..256) of the one after it.
struct Tap {
    int at, next;
    uint32_t weight;
};

Tap TapOf(int d, int src, int dst) {
    // The centre of d, (d + 0.5) * src / dst - 0.5, in 1/65536 of a pixel.
    int64_t pos = ((2 * int64_t(d) + 1) * src * 65536) / (2 * int64_t(dst)) - 32768;
    if (pos < 0) pos = 0;
    Tap t{static_cast<int>(pos >> 16), 0, static_cast<uint32_t>((pos & 0xFFFF) >> 8)};
    if (t.at >= src - 1) {
        t.at = src - 1;
        t.weight = 0;
    }
    t.next = std::min(t.at + 1, src - 1);
    return t;
}

// Each byte of a and b mixed, b weighing w / 256 (one pixel, or four in a vector).
template <class V>
inline V Mix(V a, V b, uint32_t w) {
    const uint32_t v = 256 - w;
    const V rb = (((a & 0x00FF00FFu) * v + (b & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    const V ag = (((a >> 8) & 0x00FF00FFu) * v + ((b >> 8) & 0x00FF00FFu) * w) & 0xFF00FF00u;
    return rb | ag;
}

}  // namespace

Area ScaledArea(const Area& changed, int srcW, int srcH, int dstW, int dstH) {
    auto span = [](int from, int to, int src, int dst, int& outFrom, int& outTo) {
        outFrom = static_cast<int>(std::max<int64_t>(0, FloorDiv(int64_t(from - 1) * dst, src) - 1));
        outTo = static_cast<int>(std::min<int64_t>(dst, (int64_t(to + 1) * dst + src - 1) / src + 1));
    };
    if (changed.w <= 0 || changed.h <= 0 || srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0) return {};
    if (srcW == dstW && srcH == dstH) {
        const int x0 = std::max(changed.x, 0), y0 = std::max(changed.y, 0);
        const int x1 = std::min(changed.x + changed.w, dstW), y1 = std::min(changed.y + changed.h, dstH);
        return x1 > x0 && y1 > y0 ? Area{x0, y0, x1 - x0, y1 - y0} : Area{};
    }
    int x0, x1, y0, y1;
    span(changed.x, changed.x + changed.w, srcW, dstW, x0, x1);
    span(changed.y, changed.y + changed.h, srcH, dstH, y0, y1);
    return x1 > x0 && y1 > y0 ? Area{x0, y0, x1 - x0, y1 - y0} : Area{};
}

void ScaleLinear(const uint32_t* src, int srcW, int srcH, uint32_t* dst, int dstPitchPixels, int dstW, int dstH,
                 const Area& area) {
    if (area.w <= 0 || area.h <= 0) return;
    if (srcW == dstW && srcH == dstH) {
        for (int y = area.y; y < area.y + area.h; ++y)
            std::memcpy(dst + static_cast<ptrdiff_t>(y - area.y) * dstPitchPixels,
                        src + static_cast<ptrdiff_t>(y) * srcW + area.x, static_cast<size_t>(area.w) * 4);
        return;
    }
    const size_t width = static_cast<size_t>(area.w);
    std::vector<Tap> columns(width);
    for (size_t i = 0; i < width; ++i) columns[i] = TapOf(area.x + static_cast<int>(i), srcW, dstW);
    // Source rows scaled across, kept while the rows below still use them
    // (scaling up, each serves two or more rows of the picture).
    std::vector<uint32_t> across[2] = {std::vector<uint32_t>(width), std::vector<uint32_t>(width)};
    int held[2] = {-1, -1};
    auto scaledRow = [&](int at) -> const uint32_t* {
        for (int k = 0; k < 2; ++k)
            if (held[k] == at) return across[k].data();
        // The older of the two makes room: rows come in order.
        const int k = held[0] < held[1] ? 0 : 1;
        const uint32_t* in = src + static_cast<ptrdiff_t>(at) * srcW;
        uint32_t* out = across[k].data();
        for (size_t i = 0; i < width; ++i)
            out[i] = Mix<uint32_t>(in[columns[i].at], in[columns[i].next], columns[i].weight);
        held[k] = at;
        return out;
    };
    for (int y = area.y; y < area.y + area.h; ++y) {
        const Tap row = TapOf(y, srcH, dstH);
        const uint32_t* upper = scaledRow(row.at);
        const uint32_t* lower = scaledRow(row.next);
        uint32_t* out = dst + static_cast<ptrdiff_t>(y - area.y) * dstPitchPixels;
        if (row.weight == 0) {
            std::memcpy(out, upper, width * 4);
            continue;
        }
        size_t i = 0;
        for (; i + 4 <= width; i += 4) {
            U32x4 a, b;
            std::memcpy(&a, upper + i, sizeof a);
            std::memcpy(&b, lower + i, sizeof b);
            const U32x4 m = Mix(a, b, row.weight);
            std::memcpy(out + i, &m, sizeof m);
        }
        for (; i < width; ++i) out[i] = Mix(upper[i], lower[i], row.weight);
    }
}

}  // namespace plat::sdl
