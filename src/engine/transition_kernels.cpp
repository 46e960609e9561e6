/*
 * Copies, fills, blends and pixelates parts of 800x600 pages, and works out in integers which
 * columns a transition frame reaches. The rectangle functions go through Clip and the row
 * functions clip their own ends, so callers may pass shapes that hang over the page. Nothing is
 * remembered between calls; the dissolve's seed belongs to the caller.
 */
#include "engine/transition_kernels.h"

#include "engine/base.h"

#include <algorithm>
#include <cstring>

namespace trans {

namespace {

// The rect clipped to the page; false when nothing is left.
bool Clip(const CRect& r, int& x0, int& y0, int& x1, int& y1) {
    // The right and bottom bounds are exclusive: a rect at x = -5 with width 20 gives columns 0 to
    // 14, x1 = 15.
    x0 = std::max(r.x, 0);
    y0 = std::max(r.y, 0);
    x1 = std::min(r.x + r.w, kW);
    y1 = std::min(r.y + r.h, kH);
    return x0 < x1 && y0 < y1;
}

constexpr uint32_t R(uint16_t c) { return (c >> 10) & 31; }
constexpr uint32_t G(uint16_t c) { return (c >> 5) & 31; }
constexpr uint32_t B(uint16_t c) { return c & 31; }
// Nothing is masked, so a channel above 31 would spill into its neighbour.
constexpr uint16_t Pack(uint32_t r, uint32_t g, uint32_t b) { return static_cast<uint16_t>(r << 10 | g << 5 | b); }

}  // namespace

void CopyRect(uint16_t* dst, const uint16_t* src, const CRect& r) {
    int x0, y0, x1, y1;
    if (!Clip(r, x0, y0, x1, y1)) return;
    // Rows are copied with memcpy, so dst and src must not overlap.
    for (int y = y0; y < y1; ++y)
        std::memcpy(dst + static_cast<ptrdiff_t>(y) * kW + x0, src + static_cast<ptrdiff_t>(y) * kW + x0,
                    static_cast<size_t>(x1 - x0) * 2);
}

void FillRect(uint16_t* dst, const CRect& r, uint16_t colour) {
    int x0, y0, x1, y1;
    if (!Clip(r, x0, y0, x1, y1)) return;
    for (int y = y0; y < y1; ++y)
        std::fill(dst + static_cast<ptrdiff_t>(y) * kW + x0, dst + static_cast<ptrdiff_t>(y) * kW + x1, colour);
}

void CopyRowSpan(uint16_t* dst, const uint16_t* src, int y, int x0, int x1) {
    x0 = std::max(x0, 0);
    x1 = std::min(x1, kW);
    // An empty or reversed span does nothing, so callers need not test for it.
    if (y < 0 || y >= kH || x0 >= x1) return;
    std::memcpy(dst + static_cast<ptrdiff_t>(y) * kW + x0, src + static_cast<ptrdiff_t>(y) * kW + x0,
                static_cast<size_t>(x1 - x0) * 2);
}

void FillRowSpan(uint16_t* dst, int y, int x0, int x1, uint16_t colour) {
    x0 = std::max(x0, 0);
    x1 = std::min(x1, kW);
    if (y < 0 || y >= kH || x0 >= x1) return;
    std::fill(dst + static_cast<ptrdiff_t>(y) * kW + x0, dst + static_cast<ptrdiff_t>(y) * kW + x1, colour);
}

void BlendRectToColour(uint32_t level, uint16_t* dst, const uint16_t* src, const CRect& r, uint16_t colour) {
    int x0, y0, x1, y1;
    if (!Clip(r, x0, y0, x1, y1)) return;
    // A level above 255 would make ws wrap round to a huge weight.
    level = std::min<uint32_t>(level, 255);
    const uint32_t ws = 255 - level;
    // The weights add up to 256. Level 255 gives exactly the colour, but level 0 is not quite a
    // copy: a channel of 31 towards 0 becomes 31 * 255 >> 8 = 30.
    const uint32_t cr = R(colour) * (level + 1), cg = G(colour) * (level + 1), cb = B(colour) * (level + 1);
    for (int y = y0; y < y1; ++y) {
        const uint16_t* s = src + static_cast<ptrdiff_t>(y) * kW;
        uint16_t* d = dst + static_cast<ptrdiff_t>(y) * kW;
        for (int x = x0; x < x1; ++x) {
            const uint16_t p = s[x];
            d[x] = Pack((R(p) * ws + cr) >> 8, (G(p) * ws + cg) >> 8, (B(p) * ws + cb) >> 8);
        }
    }
}

void Pixelate(uint16_t* dst, const uint16_t* src, uint32_t level) {
    // Above 31 the shift below would leave the range of an int. For a refused level dst stays as
    // it was.
    if (level < 2 || level > 31) return;
    const int s = 1 << (level - 1);
    const int h = s / 2;
    for (int by = 0; by < kH; by += s) {
        for (int bx = 0; bx < kW; bx += s) {
            const uint16_t tl = src[by * kW + bx];
            const bool right = bx + h < kW, below = by + h < kH;
            const uint16_t a = right ? src[by * kW + bx + h] : tl;
            const uint16_t b = below ? src[(by + h) * kW + bx] : tl;
            const uint16_t c = right && below ? src[(by + h) * kW + bx + h] : tl;
            const uint16_t avg = Pack((R(tl) + R(a) + R(b) + R(c)) / 4, (G(tl) + G(a) + G(b) + G(c)) / 4,
                                      (B(tl) + B(a) + B(b) + B(c)) / 4);
            // The four samples lie in this block and are read before it is filled, which is why
            // dst may be src.
            FillRect(dst, CRect{bx, by, s, s}, avg);
        }
    }
}

uint32_t NextDissolveBlock(uint32_t& seed) {
    do {
        // These constants step through all 16,384 values before repeating, and values from 7,500
        // up are skipped, so no block repeats within a round. From seed 1 come 3534, then 1015.
        seed = (seed * 3533 + 1) & 0x3FFF;
    } while (seed >= kDissolveBlocks);
    return seed;
}

int IrisHalfWidth(int r, int dy) {
    // -1 sets a row outside apart from one that just touches the circle, which gives 0. Radius 5
    // at distance 3 gives 4.
    if (dy < -r || dy > r) return -1;
    return static_cast<int>(ISqrt(static_cast<uint32_t>(r * r - dy * dy)));
}

namespace {

// A line is 10y = a * x / 100 + b, so a is about 1000 times the slope.
struct SweepLine {
    int a, b;
};
// Lines through the centre in 10-degree steps: b = 3000 - 4a.
constexpr SweepLine kSweep[17] = {
    {-177, 3708},   {-364, 4456},   {-577, 5308}, {-839, 6356},   {-1191, 7764}, {-1732, 9928},
    {-2749, 13996}, {-5663, 25652}, {0, 0},       {5663, -19652}, {2749, -7996}, {1732, -3928},
    {1191, -1764},  {839, -356},    {577, 692},   {364, 1544},    {177, 2292},
};

}  // namespace

int SweepColumn(int k, int y) {
    // The table's entry 8 has a = 0 and would divide by zero below.
    if (k == 8) return kCentreX;
    const SweepLine& l = kSweep[k];
    // For k = 0, row 300 gives (3000 - 3708) * 100 / -177 = 400, the centre. The result can be
    // 800, one past the last column, so it serves as a span bound rather than a pixel index.
    return std::clamp((10 * y - l.b) * 100 / l.a, 0, kW);
}

int DiagonalHalfWidth(int y, int d) {
    if (d < 0) return 0;
    int h = 0;
    // Even rows open from the bottom of the page upwards, odd rows from the top downwards. At d =
    // 300, row 450 has 150 * 800 / 600 = 200 and row 151 has 198. Row 0 is the last to reach 400,
    // at d = 900.
    if ((y & 1) == 0) {
        if (y + d > 600) h = (y + d - 600) * 800 / 600;
    } else if (d > y) {
        h = (d - y) * 800 / 600;
    }
    return std::clamp(h, 0, 400);
}

}  // namespace trans
