// The pixel loops are specialised by source format, colour key and
// destination so that no per-pixel test remains but the key comparison.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O3")
#endif

#include "engine/blit.h"

#include "engine/surface.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TESSALY_WIDE_X86 1
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif
#endif

// Trims both rectangles by the same amounts, so that each destination pixel keeps its source
// pixel. The sizes must be equal on entry; d and s are changed only when the result is true, which
// also promises a non-empty area inside both surfaces.
bool CutBlitRects(const CSurface& dst, CRect& d, const CSurface& src, CRect& s) {
    if (d.w != s.w || d.h != s.h || d.w <= 0 || d.h <= 0 || !dst.pixels || !src.pixels) return false;
    // The larger overhang on the left of either surface decides the cut. With d.x = -5 and s.x = 0
    // it is 5, so d.x becomes 0 and s.x becomes 5.
    int left = std::max({0, -d.x, -s.x});
    int top = std::max({0, -d.y, -s.y});
    // The room to the right is measured from the uncut left edge, then the left cut is taken off:
    // a width of 20 at d.x = -5 on a surface 100 wide gives min(20, 105) - 5 = 15 if the source
    // has room.
    int w = std::min({d.w, dst.width - d.x, src.width - s.x}) - left;
    int h = std::min({d.h, dst.height - d.y, src.height - s.y}) - top;
    if (w <= 0 || h <= 0) return false;
    d = CRect(d.x + left, d.y + top, w, h);
    s = CRect(s.x + left, s.y + top, w, h);
    return true;
}

namespace {

// ------------------------------------------------------------------ wide spans
// The commonest loops (RGB555 onto RGB555) several pixels at a time in vector
// registers: on x86-64 32 with AVX-512BW, 16 with AVX2 and 8 with the SSE2
// that every x86-64 has; the widest the processor offers is chosen on first
// use. The loops themselves are in blit_wide.inc; each returns how many
// pixels it did and the caller's per-pixel loop does the rest, with the same
// results.

struct WideSpans {
    // Pixels per vector. It also identifies a set: Supported tests it and UseWideSpanWidth selects
    // by it, with 1 standing for the per-pixel set.
    int lanes;
    int (*keyed)(uint16_t* out, const uint16_t* in, int n, uint16_t key);
    int (*blend)(uint16_t* out, const uint16_t* in, int n, uint16_t a, bool keyed, uint16_t key);
    int (*alpha)(uint16_t* out, const uint16_t* in, const uint8_t* alpha, int n, uint16_t a);
};

#if TESSALY_WIDE_X86
namespace wide512 {
// The target attribute lets these functions use AVX-512BW without building the whole file for it.
// The helpers are forced inline so that no call remains inside the pixel loops.
#define WIDE_TARGET __attribute__((target("avx512bw"), always_inline)) inline
using Vec = __m512i;
constexpr int kLanes = 32;
// Unaligned access, since a span may start at any pixel of a row.
WIDE_TARGET Vec Load(const uint16_t* p) { return _mm512_loadu_si512(p); }
WIDE_TARGET void Store(uint16_t* p, Vec v) { _mm512_storeu_si512(p, v); }
WIDE_TARGET Vec Splat(int16_t v) { return _mm512_set1_epi16(v); }
// Zero-extends 32 bytes to 32 words, one alpha value beside each pixel; it reads all 32 bytes, so
// that many must remain.
WIDE_TARGET Vec WidenBytes(const uint8_t* p) {
    return _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
}
WIDE_TARGET Vec And(Vec a, Vec b) { return _mm512_and_si512(a, b); }
WIDE_TARGET Vec Or(Vec a, Vec b) { return _mm512_or_si512(a, b); }
WIDE_TARGET Vec Add(Vec a, Vec b) { return _mm512_add_epi16(a, b); }
WIDE_TARGET Vec Sub(Vec a, Vec b) { return _mm512_sub_epi16(a, b); }
WIDE_TARGET Vec MulLo(Vec a, Vec b) { return _mm512_mullo_epi16(a, b); }
// The upper 16 bits of the signed 32-bit product; MulLo gives the lower 16.
WIDE_TARGET Vec MulHi(Vec a, Vec b) { return _mm512_mulhi_epi16(a, b); }
WIDE_TARGET Vec MinSigned(Vec a, Vec b) { return _mm512_min_epi16(a, b); }
// The shift count is a template argument because the instruction takes it as an immediate.
template <int N>
WIDE_TARGET Vec Shl(Vec a) {
    return _mm512_slli_epi16(a, N);
}
// Fills with the sign bit, where ShrLogical fills with zeros: 0x8000 shifted by 4 gives 0xF800
// here and 0x0800 there.
template <int N>
WIDE_TARGET Vec ShrArith(Vec a) {
    return _mm512_srai_epi16(a, N);
}
template <int N>
WIDE_TARGET Vec ShrLogical(Vec a) {
    return _mm512_srli_epi16(a, N);
}
// Keeps a lane of v where the same lane of test is non-zero and clears it elsewhere.
WIDE_TARGET Vec ZeroWhereZero(Vec v, Vec test) { return _mm512_maskz_mov_epi16(_mm512_test_epi16_mask(test, test), v); }
// The mask blend takes its last operand where the mask bit is set, hence ifEqual comes after
// otherwise.
WIDE_TARGET Vec KeepWhereEqual(Vec a, Vec b, Vec ifEqual, Vec otherwise) {
    return _mm512_mask_blend_epi16(_mm512_cmpeq_epi16_mask(a, b), otherwise, ifEqual);
}
// Lanes equal to the key are not written at all; the narrower versions load the old pixels and
// store them back instead, with the same final contents.
WIDE_TARGET void StoreUnlessEqual(uint16_t* p, Vec v, Vec key) {
    _mm512_mask_storeu_epi16(p, _mm512_cmpneq_epi16_mask(v, key), v);
}
#undef WIDE_TARGET
// The attribute is redefined without the forced inlining for the loops themselves, whose addresses
// go into kWide. The include comes last because it is compiled against the Vec, kLanes and helpers
// of the surrounding namespace.
#define WIDE_TARGET __attribute__((target("avx512bw")))
#include "engine/blit_wide.inc"
#undef WIDE_TARGET
}  // namespace wide512

namespace wide256 {
// The same set of helper names as in wide512, so that the one include file builds for 16 lanes
// too. A helper added to one namespace for the loops is needed in all three.
#define WIDE_TARGET __attribute__((target("avx2"), always_inline)) inline
using Vec = __m256i;
constexpr int kLanes = 16;
WIDE_TARGET Vec Load(const uint16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
WIDE_TARGET void Store(uint16_t* p, Vec v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
WIDE_TARGET Vec Splat(int16_t v) { return _mm256_set1_epi16(v); }
WIDE_TARGET Vec WidenBytes(const uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}
WIDE_TARGET Vec And(Vec a, Vec b) { return _mm256_and_si256(a, b); }
WIDE_TARGET Vec Or(Vec a, Vec b) { return _mm256_or_si256(a, b); }
WIDE_TARGET Vec Add(Vec a, Vec b) { return _mm256_add_epi16(a, b); }
WIDE_TARGET Vec Sub(Vec a, Vec b) { return _mm256_sub_epi16(a, b); }
WIDE_TARGET Vec MulLo(Vec a, Vec b) { return _mm256_mullo_epi16(a, b); }
WIDE_TARGET Vec MulHi(Vec a, Vec b) { return _mm256_mulhi_epi16(a, b); }
WIDE_TARGET Vec MinSigned(Vec a, Vec b) { return _mm256_min_epi16(a, b); }
template <int N>
WIDE_TARGET Vec Shl(Vec a) {
    return _mm256_slli_epi16(a, N);
}
template <int N>
WIDE_TARGET Vec ShrArith(Vec a) {
    return _mm256_srai_epi16(a, N);
}
template <int N>
WIDE_TARGET Vec ShrLogical(Vec a) {
    return _mm256_srli_epi16(a, N);
}
// andnot inverts its first operand, so the lanes where test is zero are the ones cleared.
WIDE_TARGET Vec ZeroWhereZero(Vec v, Vec test) {
    return _mm256_andnot_si256(_mm256_cmpeq_epi16(test, _mm256_setzero_si256()), v);
}
// The blend selects byte by byte, which still moves whole pixels because the 16-bit comparison
// sets both bytes of a lane alike.
WIDE_TARGET Vec KeepWhereEqual(Vec a, Vec b, Vec ifEqual, Vec otherwise) {
    return _mm256_blendv_epi8(otherwise, ifEqual, _mm256_cmpeq_epi16(a, b));
}
// Key lanes are read from p and stored back, so the destination must be readable over the full
// vector.
WIDE_TARGET void StoreUnlessEqual(uint16_t* p, Vec v, Vec key) { Store(p, KeepWhereEqual(v, key, Load(p), v)); }
#undef WIDE_TARGET
#define WIDE_TARGET __attribute__((target("avx2")))
#include "engine/blit_wide.inc"
#undef WIDE_TARGET
}  // namespace wide256

namespace wide128 {
// No target attribute is needed, since SSE2 belongs to the x86-64 baseline.
#define WIDE_TARGET __attribute__((always_inline)) inline
using Vec = __m128i;
constexpr int kLanes = 8;
WIDE_TARGET Vec Load(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
WIDE_TARGET void Store(uint16_t* p, Vec v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
WIDE_TARGET Vec Splat(int16_t v) { return _mm_set1_epi16(v); }
// Loads just 8 bytes and interleaves them with zeros, which widens them without the later
// conversion instructions.
WIDE_TARGET Vec WidenBytes(const uint8_t* p) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
}
WIDE_TARGET Vec And(Vec a, Vec b) { return _mm_and_si128(a, b); }
WIDE_TARGET Vec Or(Vec a, Vec b) { return _mm_or_si128(a, b); }
WIDE_TARGET Vec Add(Vec a, Vec b) { return _mm_add_epi16(a, b); }
WIDE_TARGET Vec Sub(Vec a, Vec b) { return _mm_sub_epi16(a, b); }
WIDE_TARGET Vec MulLo(Vec a, Vec b) { return _mm_mullo_epi16(a, b); }
WIDE_TARGET Vec MulHi(Vec a, Vec b) { return _mm_mulhi_epi16(a, b); }
WIDE_TARGET Vec MinSigned(Vec a, Vec b) { return _mm_min_epi16(a, b); }
template <int N>
WIDE_TARGET Vec Shl(Vec a) {
    return _mm_slli_epi16(a, N);
}
template <int N>
WIDE_TARGET Vec ShrArith(Vec a) {
    return _mm_srai_epi16(a, N);
}
template <int N>
WIDE_TARGET Vec ShrLogical(Vec a) {
    return _mm_srli_epi16(a, N);
}
WIDE_TARGET Vec ZeroWhereZero(Vec v, Vec test) {
    return _mm_andnot_si128(_mm_cmpeq_epi16(test, _mm_setzero_si128()), v);
}
// SSE2 has no blend instruction, so the choice is made with masks: m keeps ifEqual and its inverse
// keeps otherwise.
WIDE_TARGET Vec KeepWhereEqual(Vec a, Vec b, Vec ifEqual, Vec otherwise) {
    const Vec m = _mm_cmpeq_epi16(a, b);
    return _mm_or_si128(_mm_and_si128(m, ifEqual), _mm_andnot_si128(m, otherwise));
}
WIDE_TARGET void StoreUnlessEqual(uint16_t* p, Vec v, Vec key) { Store(p, KeepWhereEqual(v, key, Load(p), v)); }
#undef WIDE_TARGET
#define WIDE_TARGET
#include "engine/blit_wide.inc"
#undef WIDE_TARGET
}  // namespace wide128

// Widest first: WidestSpans and UseWideSpanWidth both stop at the first entry that qualifies, so
// the order is part of their result.
constexpr WideSpans kWide[] = {
    {32, wide512::KeyedSpan, wide512::BlendSpan, wide512::AlphaSpan},
    {16, wide256::KeyedSpan, wide256::BlendSpan, wide256::AlphaSpan},
    {8, wide128::KeyedSpan, wide128::BlendSpan, wide128::AlphaSpan},
};

bool Supported(const WideSpans& spans) {
    // Sets up the processor data that the tests below read, since a blit may run during static
    // initialisation, before that has been done.
    __builtin_cpu_init();
    if (spans.lanes == 32) return __builtin_cpu_supports("avx512bw");
    if (spans.lanes == 16) return __builtin_cpu_supports("avx2");
    return true;
}
#endif

// The fallbacks report 0 pixels done, so the caller's per-pixel loop starts at x = 0 and handles
// the whole row.
int NoKeyedSpan(uint16_t*, const uint16_t*, int, uint16_t) { return 0; }
int NoBlendSpan(uint16_t*, const uint16_t*, int, uint16_t, bool, uint16_t) { return 0; }
int NoAlphaSpan(uint16_t*, const uint16_t*, const uint8_t*, int, uint16_t) { return 0; }
constexpr WideSpans kPerPixel = {1, NoKeyedSpan, NoBlendSpan, NoAlphaSpan};

// The widest loops the processor runs.
const WideSpans* WidestSpans() {
#if TESSALY_WIDE_X86
    for (const WideSpans& spans : kWide)
        if (Supported(spans)) return &spans;
#endif
    return &kPerPixel;
}

// Chosen on first use (a blit during another file's start-up finds it too).
const WideSpans* g_Spans = nullptr;

// g_Spans starts as a constant null, set before any constructor runs, so the lazy choice works
// however early the first blit comes.
const WideSpans& Spans() {
    if (!g_Spans) g_Spans = WidestSpans();
    return *g_Spans;
}

int KeyedSpan(uint16_t* out, const uint16_t* in, int n, uint16_t key) { return Spans().keyed(out, in, n, key); }
int BlendSpan(uint16_t* out, const uint16_t* in, int n, uint16_t a, bool keyed, uint16_t key) {
    return Spans().blend(out, in, n, a, keyed, key);
}
int AlphaSpan(uint16_t* out, const uint16_t* in, const uint8_t* alpha, int n, uint16_t a) {
    return Spans().alpha(out, in, alpha, n, a);
}

}  // namespace

// The widths this processor can run, widest first. The per-pixel fallback is not listed, so the
// result is empty where no vector set was built.
std::vector<int> WideSpanWidths() {
    std::vector<int> widths;
#if TESSALY_WIDE_X86
    for (const WideSpans& spans : kWide)
        if (Supported(spans)) widths.push_back(spans.lanes);
#endif
    return widths;
}

// Switches later blits to the widest supported set of at most `pixels` lanes: 20 on a processor
// with AVX2 selects 16, and anything below 8 selects the per-pixel loops. The returned width can
// be passed back to restore the earlier choice.
int UseWideSpanWidth(int pixels) {
    const WideSpans* chosen = &kPerPixel;
#if TESSALY_WIDE_X86
    for (const WideSpans& spans : kWide)
        if (spans.lanes <= pixels && Supported(spans)) {
            chosen = &spans;
            break;
        }
#endif
    // Read through Spans() before the overwrite, so that the default set is resolved and reported
    // even if nothing has been drawn yet.
    int previous = Spans().lanes;
    g_Spans = chosen;
    return previous;
}

namespace {

// ------------------------------------------------------------ source readers
// Each gives the RGB555 colour of a pixel and the value its colour key is
// compared with.

struct Read555 {
    using Key = uint16_t;
    // Already advanced to the left edge of the cut rectangle by RowReader, so x counts from that
    // edge in each reader.
    const uint16_t* row;
    uint16_t Colour(int x) const { return row[x]; }
    Key KeyValue(int x) const { return row[x]; }
};

// The key is compared with the palette index, not the colour: two indices may share a colour and
// only one of them be transparent.
struct Read8 {
    using Key = uint8_t;
    const uint8_t* row;
    // Must not be null; the blit functions test it before they choose this reader.
    const uint16_t* palette;
    uint16_t Colour(int x) const { return palette[row[x]]; }
    Key KeyValue(int x) const { return row[x]; }
};

struct Read24 {
    using Key = uint32_t;
    const uint8_t* row;
    uint16_t Colour(int x) const { return Pixel24To555(row + 3 * static_cast<ptrdiff_t>(x)); }
    Key KeyValue(int x) const {
        const uint8_t* p = row + 3 * static_cast<ptrdiff_t>(x);
        // The lowest address becomes the lowest byte: 01 02 03 reads as 0x030201, the form a
        // 24-bit key must have to match.
        return p[0] | (p[1] << 8) | (p[2] << 16);
    }
};

template <class Reader>
Reader RowReader(const CSurface& s, int y, int x);
template <>
Read555 RowReader<Read555>(const CSurface& s, int y, int x) {
    return {s.Row16(y) + x};
}
template <>
Read8 RowReader<Read8>(const CSurface& s, int y, int x) {
    return {s.Row8(y) + x, s.palette};
}
template <>
Read24 RowReader<Read24>(const CSurface& s, int y, int x) {
    return {s.Row8(y) + 3 * static_cast<ptrdiff_t>(x)};
}

// Runs `op(out, reader)` for each row of an equal-sized pair onto RGB555.
template <class Reader, class Op>
void ForRows555(CSurface& dst, const CRect& d, const CSurface& src, const CRect& s, Op op) {
    // y is passed on as an offset within the rectangle, which MaskRows and AlphaRows need to find
    // the matching mask or alpha row.
    for (int y = 0; y < d.h; ++y) op(dst.Row16(d.y + y) + d.x, RowReader<Reader>(src, s.y + y, s.x), y);
}

// ------------------------------------------------------------- keyed copies

template <class Reader, bool Keyed>
void Copy555(CSurface& dst, const CRect& d, const CSurface& src, const CRect& s) {
    // The key is narrowed to the width of the pixel value, so that the comparison sees no stray
    // upper bits.
    const auto key = static_cast<typename Reader::Key>(src.colourKey);
    const int w = d.w;
    ForRows555<Reader>(dst, d, src, s, [&](uint16_t* out, const Reader& in, int) {
        int x = 0;
        // The vector loop does the front of the row and returns where it stopped; the loop below
        // continues from that x. Formats without a vector version begin at 0.
        if constexpr (Keyed && std::is_same_v<Reader, Read555>) x = KeyedSpan(out, in.row, w, key);
        for (; x < w; ++x) {
            if constexpr (Keyed) {
                uint16_t c = in.Colour(x);
                // The old pixel is written back for a key match, which keeps the loop body free of
                // a branch.
                out[x] = in.KeyValue(x) == key ? out[x] : c;
            } else {
                out[x] = in.Colour(x);
            }
        }
    });
}

// A plain byte copy, so both surfaces must have the same format: the destination's pixel size is
// used for both. The callers choose it only for equal formats without a source key.
void CopyRows(CSurface& dst, const CRect& d, const CSurface& src, const CRect& s) {
    size_t bpp = static_cast<size_t>(dst.BytesPerPixel());
    if (d.x == 0 && s.x == 0 && d.w == dst.width && s.w == src.width && dst.width == src.width) {
        // Whole rows of equal width lie back to back: one copy.
        std::memcpy(dst.Row8(d.y), src.Row8(s.y), static_cast<size_t>(d.h) * d.w * bpp);
        return;
    }
    for (int y = 0; y < d.h; ++y) std::memcpy(dst.Row8(d.y + y) + d.x * bpp, src.Row8(s.y + y) + s.x * bpp, d.w * bpp);
}

// Compares and copies indices without looking at either palette.
void Copy8Keyed(CSurface& dst, const CRect& d, const CSurface& src, const CRect& s) {
    const uint8_t key = static_cast<uint8_t>(src.colourKey);
    for (int y = 0; y < d.h; ++y) {
        const uint8_t* in = src.Row8(s.y + y) + s.x;
        uint8_t* out = dst.Row8(d.y + y) + d.x;
        for (int x = 0; x < d.w; ++x) out[x] = in[x] == key ? out[x] : in[x];
    }
}

// The source span [first, end) that destination offset `i` of `n` covers in
// a source span of `m` from `origin`, cut to 0..limit.
void SourceSpan(int64_t i, int n, int origin, int m, int limit, bool smooth, int& first, int& end) {
    if (smooth) {
        // Offsets are scaled in 64 bits to avoid overflow. Shrinking 10 pixels to 4, offset 1
        // covers from 10 / 4 = 2 up to 20 / 4 = 5, that is pixels 2, 3 and 4.
        first = origin + static_cast<int>(i * m / n);
        // When enlarging, start and end can fall on the same pixel, so the span is held to at
        // least one. Growing 2 to 6, offset 1 gives 0 to 0, which becomes 0 to 1.
        end = std::max(first + 1, origin + static_cast<int>((i + 1) * m / n));
    } else {
        // The pixel under the centre, (i + 1/2) * m / n, kept in integers by doubling both sides.
        // For 10 to 4, offset 1 gives 30 / 8 = 3.
        first = origin + static_cast<int>((2 * i + 1) * m / (2 * int64_t{n}));
        end = first + 1;
    }
    // The limits may leave first at or beyond end. The caller's loops then do nothing, which marks
    // the pixel as having no source.
    first = std::max(first, 0);
    end = std::min(end, limit);
}

// A scaled copy onto RGB555: each destination pixel takes the average of the
// source pixels its area covers (`smooth`), or the one at its centre. Source
// pixels outside the source surface take no part.
void Stretch(CSurface& dst, const CRect& d, const CSurface& src, const CRect& s, bool smooth) {
    if (d.w <= 0 || d.h <= 0 || s.w <= 0 || s.h <= 0 || !dst.pixels || !src.pixels) return;
    if (src.Format() == kFormat8 && !src.palette) return;
    // Only the loop bounds are clipped. The spans are still worked out from the uncut d, so a
    // partly hidden picture keeps its scale and position.
    CRect cut = IntersectRects(d, dst.GetBounds());
    for (int y = cut.y; y < cut.y + cut.h; ++y) {
        int y0, y1;
        SourceSpan(y - d.y, d.h, s.y, s.h, src.height, smooth, y0, y1);
        uint16_t* out = dst.Row16(y);
        for (int x = cut.x; x < cut.x + cut.w; ++x) {
            int x0, x1;
            SourceSpan(x - d.x, d.w, s.x, s.w, src.width, smooth, x0, x1);
            // The channels are summed apart, because averaging packed words would carry one colour
            // into the next.
            uint32_t r = 0, g = 0, b = 0, n = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    CPoint p{sx, sy};
                    uint16_t c = src.GetPixel16(p);
                    r += (c >> 10) & 0x1F;
                    g += (c >> 5) & 0x1F;
                    b += c & 0x1F;
                    ++n;
                }
            // Without any source pixel the destination keeps its colour, and the division by zero
            // is avoided. Averages round down and stay within 5 bits.
            if (n) out[x] = static_cast<uint16_t>(((r / n) << 10) | ((g / n) << 5) | (b / n));
        }
    }
}

// ------------------------------------------------------------ opacity blends

template <class Reader, bool Keyed>
void Blend555Rows(CSurface& dst, const CRect& d, const CSurface& src, const CRect& s, uint32_t weight) {
    const auto key = static_cast<typename Reader::Key>(src.colourKey);
    const auto a = static_cast<uint16_t>(weight);
    const int w = d.w;
    ForRows555<Reader>(dst, d, src, s, [&](uint16_t* out, const Reader& in, int) {
        int x = 0;
        // The vector loop takes the key handling as a run-time flag, so keyed and unkeyed rows
        // both use it, unlike in Copy555.
        if constexpr (std::is_same_v<Reader, Read555>) x = BlendSpan(out, in.row, w, a, Keyed, key);
        for (; x < w; ++x) {
            uint16_t b = Blend555(out[x], in.Colour(x), a);
            if constexpr (Keyed) out[x] = in.KeyValue(x) == key ? out[x] : b;
            else out[x] = b;
        }
    });
}

// ---------------------------------------------------------------- mask blends

template <class Reader, bool Keyed>
void MaskRows(CSurface& dst, const CRect& d, const CSurface& src, const CRect& s, const CSurface& mask, const CRect& m,
              uint32_t a) {
    const auto key = static_cast<typename Reader::Key>(src.colourKey);
    const int w = d.w;
    ForRows555<Reader>(dst, d, src, s, [&](uint16_t* out, const Reader& in, int y) {
        // The mask lines up with the destination by offset, as its rectangle has been cut to the
        // same size as d.
        const uint8_t* weights = mask.Row8(m.y + y) + m.x;
        for (int x = 0; x < w; ++x) {
            if (Keyed && in.KeyValue(x) == key) continue;
            // Both weights are on a scale where 256 is full, so the product is brought back by 8
            // bits: 128 with 128 gives 64, a quarter.
            uint32_t wt = (a * OpacityWeight(weights[x])) >> 8;
            out[x] = Blend555(out[x], in.Colour(x), wt);
        }
    });
}

// ---------------------------------------------------------------- alpha blits

enum class DstKeyMode { None, Empty, TakeSource };

// Adds w/256 of colour c to d, channel by channel without unpacking. The mask after the shift
// drops fractions that would run into the next lower channel, and the cap stops a channel at its
// maximum. A red of 20 plus 16 at w = 128 gives 28; at w = 256 the sum 36 is held at 31.
inline uint16_t AddLight(uint32_t d, uint32_t c, uint32_t w) {
    uint32_t r = std::min<uint32_t>((d & 0x7C00) + ((((c & 0x7C00) * w) >> 8) & 0x7C00), 0x7C00);
    uint32_t g = std::min<uint32_t>((d & 0x03E0) + ((((c & 0x03E0) * w) >> 8) & 0x03E0), 0x03E0);
    uint32_t b = std::min<uint32_t>((d & 0x001F) + ((((c & 0x001F) * w) >> 8) & 0x001F), 0x001F);
    return static_cast<uint16_t>(r | g | b);
}

// The weight of a pixel of alpha `al` at opacity weight a: (a x (al + 1)) >> 8,
// 0 for al = 0. At full opacity (a = 256) it is al + 1; below it the product
// fits 16 bits.
template <bool Full>
inline uint16_t AlphaWeight(uint16_t a, uint16_t al) {
    // Separate because 256 * 256 would wrap to 0 in 16 bits, making opaque pixels vanish. Here 255
    // becomes 256, 1 becomes 2 and 0 stays 0.
    if constexpr (Full) return static_cast<uint16_t>(al + (al != 0));
    // For a = 128 and al = 127 this is 128 * 128 >> 8 = 64.
    uint16_t wt = static_cast<uint16_t>(static_cast<uint16_t>(a * static_cast<uint16_t>(al + 1)) >> 8);
    return al ? wt : 0;
}

// One alpha loop: `Reader` gives colours, `alphaOf(x, y)` the source alpha;
// the template flags pick the key handling, the destination alpha update, the
// additive mode and whether the opacity is full.
template <class Reader, bool SrcKey, DstKeyMode DstKey, bool AddAlpha, bool Additive, bool Full, class AlphaOf>
void AlphaRows(CSurface& dst, const CRect& d, const CSurface& src, const CRect& s, uint32_t weight, AlphaOf alphaOf) {
    const auto srcKey = static_cast<typename Reader::Key>(src.colourKey);
    const auto dstKey = static_cast<uint16_t>(dst.colourKey);
    const auto a = static_cast<uint16_t>(weight);
    const int w = d.w;
    ForRows555<Reader>(dst, d, src, s, [&](uint16_t* out, const Reader& in, int y) {
        // The alpha plane holds one byte per pixel with rows exactly `width` apart. Without
        // AddAlpha the pointer is null and the code that uses it is compiled out.
        uint8_t* dstAlpha = AddAlpha ? dst.alphaPlane + static_cast<size_t>(d.y + y) * dst.width + d.x : nullptr;
        int x = 0;
        // Only the plain case has a vector loop. It reads one alpha byte per pixel straight from
        // the source plane, which matches what alphaOf returns for this reader.
        if constexpr (std::is_same_v<Reader, Read555> && !SrcKey && DstKey == DstKeyMode::None && !AddAlpha &&
                      !Additive)
            x = AlphaSpan(out, in.row, src.alphaPlane + static_cast<size_t>(s.y + y) * src.width + s.x, w, a);
        for (; x < w; ++x) {
            const bool skip = SrcKey && in.KeyValue(x) == srcKey;
            const uint16_t al = alphaOf(in, x, y);
            const uint16_t wt = AlphaWeight<Full>(a, al);
            const uint16_t c = in.Colour(x);
            const uint16_t old = out[x];
            uint16_t v;
            // Additive mode pays no heed to the destination key. TakeSource puts the bare source
            // colour on a key pixel whatever its alpha, even 0, while Empty blends over black
            // there.
            if constexpr (Additive) v = AddLight(old, c, wt);
            else if constexpr (DstKey == DstKeyMode::None) v = Blend555(old, c, wt);
            else if constexpr (DstKey == DstKeyMode::TakeSource) v = old == dstKey ? c : Blend555(old, c, wt);
            else v = Blend555(old == dstKey ? 0 : old, c, wt);
            out[x] = skip ? old : v;
            if constexpr (AddAlpha) {
                // The source's own alpha is added, not the weight, so the opacity has no effect on
                // the destination plane. The sum is held at 255: 200 + 100 stores 255.
                uint16_t sum = static_cast<uint16_t>(dstAlpha[x] + al);
                dstAlpha[x] = skip ? dstAlpha[x] : static_cast<uint8_t>(sum > 255 ? 255 : sum);
            }
        }
    });
}

template <class Reader, bool SrcKey, DstKeyMode DstKey, bool AddAlpha, class AlphaOf>
void AlphaMode(CSurface& dst, const CRect& d, const CSurface& src, const CRect& s, uint32_t a, AlphaOf alphaOf) {
    // Decides once per blit which form of AlphaWeight is compiled into the loop; 256 must not
    // reach the 16-bit product.
    const bool full = a == 256;
    if (src.flags & kSurfaceAdditive) {
        // The destination key mode is replaced by None here, since the additive loop would not
        // look at it; this also avoids building identical loops.
        full ? AlphaRows<Reader, SrcKey, DstKeyMode::None, AddAlpha, true, true>(dst, d, src, s, a, alphaOf)
             : AlphaRows<Reader, SrcKey, DstKeyMode::None, AddAlpha, true, false>(dst, d, src, s, a, alphaOf);
    } else {
        full ? AlphaRows<Reader, SrcKey, DstKey, AddAlpha, false, true>(dst, d, src, s, a, alphaOf)
             : AlphaRows<Reader, SrcKey, DstKey, AddAlpha, false, false>(dst, d, src, s, a, alphaOf);
    }
}

// Turns the run-time properties of the two surfaces into template arguments, so the tests are made
// once per blit and not per pixel. `paletted` selects between two sets of rules for the
// destination key and the alpha plane.
template <class Reader, class AlphaOf>
void AlphaDispatch(CSurface& dst, const CRect& d, const CSurface& src, const CRect& s, uint32_t a, bool paletted,
                   AlphaOf alphaOf) {
    bool srcKey = src.HasKey(), dstKey = dst.HasKey(), dstAlpha = dst.HasAlpha();
    if (paletted) {
        // 8-bit sources: destination key pixels count as empty; alpha is added
        // whenever the destination has a plane.
        constexpr auto E = DstKeyMode::Empty;
        constexpr auto N = DstKeyMode::None;
        if (dstKey && srcKey) {
            dstAlpha ? AlphaMode<Reader, true, E, true>(dst, d, src, s, a, alphaOf)
                     : AlphaMode<Reader, true, E, false>(dst, d, src, s, a, alphaOf);
        } else if (dstKey) {
            dstAlpha ? AlphaMode<Reader, false, E, true>(dst, d, src, s, a, alphaOf)
                     : AlphaMode<Reader, false, E, false>(dst, d, src, s, a, alphaOf);
        } else if (srcKey) {
            dstAlpha ? AlphaMode<Reader, true, N, true>(dst, d, src, s, a, alphaOf)
                     : AlphaMode<Reader, true, N, false>(dst, d, src, s, a, alphaOf);
        } else {
            dstAlpha ? AlphaMode<Reader, false, N, true>(dst, d, src, s, a, alphaOf)
                     : AlphaMode<Reader, false, N, false>(dst, d, src, s, a, alphaOf);
        }
        return;
    }
    // Word sources: destination key pixels take the source colour; with a
    // source key the destination's alpha plane is left alone.
    constexpr auto T = DstKeyMode::TakeSource;
    constexpr auto N = DstKeyMode::None;
    if (dstKey && srcKey) AlphaMode<Reader, true, T, false>(dst, d, src, s, a, alphaOf);
    else if (dstKey)
        dstAlpha ? AlphaMode<Reader, false, T, true>(dst, d, src, s, a, alphaOf)
                 : AlphaMode<Reader, false, T, false>(dst, d, src, s, a, alphaOf);
    else if (srcKey) AlphaMode<Reader, true, N, false>(dst, d, src, s, a, alphaOf);
    else
        dstAlpha ? AlphaMode<Reader, false, N, true>(dst, d, src, s, a, alphaOf)
                 : AlphaMode<Reader, false, N, false>(dst, d, src, s, a, alphaOf);
}

}  // namespace

// Copies pixels, leaving out those that match the source key. Rectangles of unequal size go to
// Stretch, and `smooth` matters only there. Equal ones are cut and sent to the loop for the pair
// of formats; a pair without a loop leaves the destination unchanged.
void BlitKeyedCopy(CSurface* dst, const CRect& destRect, const CSurface* src, const CRect& sourceRect, bool smooth) {
    if (!dst || !src || !dst->pixels || !src->pixels) return;
    int df = dst->Format(), sf = src->Format();
    if (destRect.w != sourceRect.w || destRect.h != sourceRect.h) {
        // Takes the uncut rectangles, because CutBlitRects refuses unequal sizes and Stretch does
        // its own clipping.
        if (df == kFormat555) Stretch(*dst, destRect, *src, sourceRect, smooth);
        return;
    }
    CRect d = destRect, s = sourceRect;
    if (!CutBlitRects(*dst, d, *src, s)) return;
    bool key = src->HasKey();
    if (df == kFormat555) {
        switch (sf) {
        // Without a key the words are the same on both sides, so whole rows can be copied as
        // bytes.
        case kFormat555: key ? Copy555<Read555, true>(*dst, d, *src, s) : CopyRows(*dst, d, *src, s); break;
        case kFormat8:
            // Indices need a palette to become colours; the copy from 8-bit to 8-bit below works
            // without one.
            if (!src->palette) break;
            key ? Copy555<Read8, true>(*dst, d, *src, s) : Copy555<Read8, false>(*dst, d, *src, s);
            break;
        case kFormat24: key ? Copy555<Read24, true>(*dst, d, *src, s) : Copy555<Read24, false>(*dst, d, *src, s); break;
        default: break;
        }
    } else if (df == kFormat8 && sf == kFormat8) {
        key ? Copy8Keyed(*dst, d, *src, s) : CopyRows(*dst, d, *src, s);
    }
}

// Follows the same choice of loops as BlitKeyedCopy but has no scaling: rectangles of unequal size
// are turned away by CutBlitRects and nothing is drawn.
void BlitBlendCopy(CSurface* dst, const CRect& destRect, const CSurface* src, const CRect& sourceRect,
                   uint8_t opacity) {
    if (!dst || !src) return;
    CRect d = destRect, s = sourceRect;
    if (!CutBlitRects(*dst, d, *src, s)) return;
    int df = dst->Format(), sf = src->Format();
    bool key = src->HasKey();
    uint32_t a = OpacityWeight(opacity);
    if (df == kFormat555) {
        switch (sf) {
        case kFormat555:
            key ? Blend555Rows<Read555, true>(*dst, d, *src, s, a) : Blend555Rows<Read555, false>(*dst, d, *src, s, a);
            break;
        case kFormat8:
            if (!src->palette) break;
            key ? Blend555Rows<Read8, true>(*dst, d, *src, s, a) : Blend555Rows<Read8, false>(*dst, d, *src, s, a);
            break;
        case kFormat24:
            key ? Blend555Rows<Read24, true>(*dst, d, *src, s, a) : Blend555Rows<Read24, false>(*dst, d, *src, s, a);
            break;
        default: break;
        }
    } else if (df == kFormat8 && sf == kFormat8) {
        // No blending on 8-bit destinations: the indices are copied.
        key ? Copy8Keyed(*dst, d, *src, s) : CopyRows(*dst, d, *src, s);
    }
}

// Blends with a weight for each pixel, the mask's value scaled by `level`. All three rectangles
// must have the same size, the mask must be 8-bit and the destination RGB555; otherwise nothing is
// drawn.
void BlitMaskBlend(CSurface* dst, const CRect& destRect, const CSurface* src, const CRect& sourceRect,
                   const CSurface* mask, const CRect& maskRect, uint8_t level) {
    if (!dst || !src || !mask || !mask->pixels || mask->Format() != kFormat8) return;
    if (dst->Format() != kFormat555) return;
    if (destRect.w != maskRect.w || destRect.h != maskRect.h) return;
    CRect d = destRect, s = sourceRect, m = maskRect;
    if (!CutBlitRects(*dst, d, *src, s)) return;
    // Cut the mask too, and the other two with it.
    m = CRect(m.x + d.x - destRect.x, m.y + d.y - destRect.y, d.w, d.h);
    // The second cut works on a copy, since the old d is still needed to tell how far the source
    // has to move with it.
    CRect d2 = d;
    // The mask stands in the place of the destination here. This cut can only shrink d2 further,
    // so the area stays inside the target surface.
    if (!CutBlitRects(*mask, m, *dst, d2)) return;
    // The source moves by what the mask took off the left and top: if d.x went from 10 to 13, s.x
    // grows by 3.
    s = CRect(s.x + d2.x - d.x, s.y + d2.y - d.y, d2.w, d2.h);
    d = d2;
    bool key = src->HasKey();
    uint32_t a = OpacityWeight(level);
    switch (src->Format()) {
    case kFormat555:
        key ? MaskRows<Read555, true>(*dst, d, *src, s, *mask, m, a)
            : MaskRows<Read555, false>(*dst, d, *src, s, *mask, m, a);
        break;
    case kFormat8:
        if (!src->palette) break;
        key ? MaskRows<Read8, true>(*dst, d, *src, s, *mask, m, a)
            : MaskRows<Read8, false>(*dst, d, *src, s, *mask, m, a);
        break;
    case kFormat24:
        key ? MaskRows<Read24, true>(*dst, d, *src, s, *mask, m, a)
            : MaskRows<Read24, false>(*dst, d, *src, s, *mask, m, a);
        break;
    default: break;
    }
}

// Blends by the source's alpha plane, scaled by `opacity`, onto RGB555 only. A source without
// alpha draws nothing at all, rather than being copied as opaque.
void BlitAlpha(CSurface* dst, const CRect& destRect, const CSurface* src, const CRect& sourceRect, uint8_t opacity) {
    if (!dst || !src || !src->HasAlpha() || dst->Format() != kFormat555) return;
    CRect d = destRect, s = sourceRect;
    if (!CutBlitRects(*dst, d, *src, s)) return;
    uint32_t a = OpacityWeight(opacity);
    const uint8_t* plane = src->alphaPlane;
    const int sw = src->width;
    switch (src->Format()) {
    case kFormat8:
        if (!src->palette) break;
        // For 8-bit sources the plane is indexed by palette index, so all pixels of one index
        // share an alpha value.
        AlphaDispatch<Read8>(*dst, d, *src, s, a, true,
                             [plane](const Read8& in, int x, int) -> uint32_t { return plane[in.row[x]]; });
        break;
    case kFormat555:
        AlphaDispatch<Read555>(*dst, d, *src, s, a, false, [plane, sw, s](const Read555&, int x, int y) -> uint32_t {
            // Here the plane has one byte per pixel. x and y are offsets in the cut rectangle, so
            // s, captured after the cut, supplies the origin.
            return plane[static_cast<size_t>(s.y + y) * sw + s.x + x];
        });
        break;
    case kFormat24:
        // Read by its three bytes like every other 24-bit path, not as words.
        AlphaDispatch<Read24>(*dst, d, *src, s, a, false, [plane, sw, s](const Read24&, int x, int y) -> uint32_t {
            return plane[static_cast<size_t>(s.y + y) * sw + s.x + x];
        });
        break;
    default: break;
    }
}
