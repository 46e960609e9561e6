/*
 * Paints pictures pixel by pixel into a Canvas that the caller has already sized. Hash feeds
 * Lattice, Lattice feeds Noise, and the painters turn that noise into brightness factors for Shade
 * or weights for Mix, so equal seeds give equal textures. Scenes are built back to front: later
 * steps read and blend with the pixels already there, so their order matters. Canvas::At checks no
 * bounds, which leaves clipping to the painters; Fill and DrawBrushText do it, while PaintFarewell
 * counts on a large enough canvas. The small functions at the end turn manifest words into numbers
 * and throw on bad input.
 */
#include "tools/sample_pictures.h"
#include "tools/archive_writer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <stdexcept>
#include <cmath>
#include <cstring>

namespace kit {

namespace {

const char* const kBrushFont = "/usr/share/fonts/truetype/arphic/ukai.ttc";

// Unsigned arithmetic wraps by definition, so negative coordinates and large seeds are fine here.
// The shifts fold high bits down because Lattice reads just the low 16.
uint32_t Hash(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = seed * 374761393u + static_cast<uint32_t>(x) * 668265263u + static_cast<uint32_t>(y) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

double Lattice(int32_t x, int32_t y, uint32_t seed, int32_t period) {
    if (period > 0) {
        // The second modulo brings negative coordinates into range: with period 8, x = -1 gives
        // -1, then 7, then 7, the same point as x = 7.
        x = ((x % period) + period) % period;
        y = ((y % period) + period) % period;
    }
    return (Hash(x, y, seed) & 0xFFFF) / 65535.0;
}

// The slope is zero at 0 and at 1, so neighbouring lattice cells meet without a visible crease.
double Smooth(double t) { return t * t * (3 - 2 * t); }

// Alpha is blended like the colour channels. The bytes promote to int before subtracting, so a
// fall from 200 to 100 gives -100 and does not wrap.
Rgba Mix(Rgba a, Rgba b, double t) {
    return Rgba{Clamp8(a.r + (b.r - a.r) * t), Clamp8(a.g + (b.g - a.g) * t), Clamp8(a.b + (b.b - a.b) * t),
                Clamp8(a.a + (b.a - a.a) * t)};
}

std::vector<uint32_t> CodePoints(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        const uint8_t c = static_cast<uint8_t>(s[i]);
        // The lead byte sets the length and, on the next line, which of its bits count: E7 B5 82
        // has length 3 and yields 7, 35 and 02 (hex), joined to 0x7D42.
        int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        // The size test stops a sequence cut off at the end of the string from reading past it;
        // the bits gathered so far are still pushed as a code point.
        for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<uint8_t>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}

}  // namespace

std::vector<uint8_t> Canvas::Bytes() const {
    std::vector<uint8_t> out(px.size() * 4);
    for (size_t i = 0; i < px.size(); ++i) {
        out[i * 4] = px[i].r;
        out[i * 4 + 1] = px[i].g;
        out[i * 4 + 2] = px[i].b;
        out[i * 4 + 3] = px[i].a;
    }
    return out;
}

double Noise(double x, double y, uint32_t seed, uint32_t period, int octaves) {
    double sum = 0, amp = 1, norm = 0, scale = 1;
    for (int o = 0; o < octaves; ++o) {
        const double fx = x * scale, fy = y * scale;
        // Floor, not a plain cast, keeps the fraction in 0..1 left of zero: -0.25 lies in cell -1
        // at 0.75.
        const int32_t ix = static_cast<int32_t>(std::floor(fx)), iy = static_cast<int32_t>(std::floor(fy));
        const double tx = Smooth(fx - ix), ty = Smooth(fy - iy);
        // The period counts lattice cells and grows with the frequency, so all octaves repeat over
        // the same distance: 8 cells become 16, then 32.
        const int32_t p = period ? static_cast<int32_t>(period * scale) : 0;
        const uint32_t s = seed + o * 101;
        // The next lattice point wraps at the edge of the range, as the
        // lattice hash does (no signed overflow).
        const int32_t ix1 = static_cast<int32_t>(static_cast<uint32_t>(ix) + 1u);
        const int32_t iy1 = static_cast<int32_t>(static_cast<uint32_t>(iy) + 1u);
        const double a = Lattice(ix, iy, s, p), b = Lattice(ix1, iy, s, p);
        const double c = Lattice(ix, iy1, s, p), d = Lattice(ix1, iy1, s, p);
        // Blends along x on the upper and lower cell edges, then between those two results along
        // y.
        sum += amp * ((a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty);
        norm += amp;
        amp *= 0.5;
        scale *= 2;
    }
    return sum / norm;
}

Rgba ParseColour(const std::string& hex) {
    std::string h = hex[0] == '#' ? hex.substr(1) : hex;
    // Six digits are expected: "#C41E3A" gives 196, 30, 58. Text without a leading hex number, the
    // empty string included, makes stoul throw.
    const uint32_t v = static_cast<uint32_t>(std::stoul(h, nullptr, 16));
    return Rgba{static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v), 255};
}

void PaintTexture(Canvas& c, const std::string& kind, Rgba base, uint32_t seed, uint32_t period) {
    // Lattice cells of 8 pixels; a period must be a multiple of them to tile.
    const double cell = 8.0;
    // Converts pixels to cells, 64 pixels to 8. The minimum of 1 matters because Noise takes 0 as
    // "do not repeat".
    const uint32_t latticePeriod = period ? std::max<uint32_t>(1, static_cast<uint32_t>(period / cell)) : 0;
    for (uint32_t y = 0; y < c.h; ++y)
        for (uint32_t x = 0; x < c.w; ++x) {
            const double n = Noise(x / cell, y / cell, seed, latticePeriod, 4);
            double f = 1.0;
            if (kind == "wood") {
                // Bands run across the picture, and the noise shifts their phase so that they
                // waver. The factor ends up between 0.70 and 1.06.
                const double grain = std::sin((y / cell) * 2.2 + n * 9.0);
                f = 0.82 + 0.12 * grain + 0.12 * n;
            } else if (kind == "silk") {
                // Diagonal stripes two pixels wide, alternately 4 percent darker, stand for the
                // threads.
                const double weave = ((x + y) % 4 < 2) ? 1.0 : 0.96;
                f = (0.9 + 0.16 * n) * weave;
            } else if (kind == "lacquer") {
                f = 0.75 + 0.35 * n * n;
            } else {  // paper: soft blotches and fibres
                const double fibre = Noise(x / 2.0, y / 14.0, seed + 7, latticePeriod ? latticePeriod * 4 : 0, 2);
                f = 0.88 + 0.14 * n + 0.06 * (fibre - 0.5);
            }
            Rgba p = Shade(base, f);
            p.a = 255;
            c.At(x, y) = p;
        }
}

bool DrawBrushText(Canvas& c, const std::string& utf8, int x, int y, int size, Rgba colour, bool vertical) {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return false;
    if (FT_New_Face(lib, kBrushFont, 0, &face) != 0) {
        // The library handle is already open here, so this early return has to release it.
        FT_Done_FreeType(lib);
        return false;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
    int penX = x, penY = y;
    for (uint32_t cp : CodePoints(utf8)) {
        // A character that fails to load is skipped without moving the pen, so it leaves no gap.
        if (FT_Load_Char(face, cp, FT_LOAD_RENDER) != 0) continue;
        FT_GlyphSlot g = face->glyph;
        // FreeType gives the advance in 1/64 pixel, hence the shift. Vertical text is centred in
        // its column: size 96 with an advance of 80 moves the glyph 8 pixels right.
        const int gx = penX + g->bitmap_left + (vertical ? (size - static_cast<int>(g->advance.x >> 6)) / 2 : 0);
        // The baseline sits at 7/8 of the size, 84 pixels below the pen for size 96; bitmap_top
        // counts upwards from it.
        const int gy = penY + size * 7 / 8 - g->bitmap_top;
        for (unsigned r = 0; r < g->bitmap.rows; ++r)
            for (unsigned k = 0; k < g->bitmap.width; ++k) {
                const int px = gx + static_cast<int>(k), py = gy + static_cast<int>(r);
                if (px < 0 || py < 0 || px >= static_cast<int>(c.w) || py >= static_cast<int>(c.h)) continue;
                const uint8_t cov = g->bitmap.buffer[r * g->bitmap.pitch + k];
                Rgba& d = c.At(px, py);
                // Mix also changes alpha, so the old value is kept and the larger of it and the
                // coverage wins: opaque pixels stay opaque, transparent ones take the glyph's soft
                // edge.
                const uint8_t a = d.a;
                d = Mix(d, colour, cov / 255.0);
                d.a = std::max(a, cov);
            }
        if (vertical) penY += size + size / 8;
        else penX += static_cast<int>(g->advance.x >> 6);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return true;
}

// The sun and the seal use fixed positions without clipping, so the canvas must be at least 732 x
// 556. The results of DrawBrushText are ignored: without the font the picture simply has no
// lettering.
void PaintFarewell(Canvas& c, const std::string& titleUtf8) {
    const Rgba skyTop{222, 196, 160, 255}, skyLow{244, 226, 196, 255};
    for (uint32_t y = 0; y < c.h; ++y)
        for (uint32_t x = 0; x < c.w; ++x) {
            const double t = static_cast<double>(y) / c.h;
            Rgba p = Mix(skyTop, skyLow, std::min(1.0, t * 1.6));
            const double grain = Noise(x / 6.0, y / 6.0, 11, 0, 3);
            c.At(x, y) = Shade(p, 0.93 + 0.1 * grain);
        }
    // A low sun.
    for (int y = -40; y <= 40; ++y)
        for (int x = -40; x <= 40; ++x)
            if (x * x + y * y <= 1600) {
                Rgba& d = c.At(220 + x, 170 + y);
                d = Mix(d, Rgba{196, 64, 40, 255}, 0.55);
            }
    // Ranges of mountains, far and pale to near and dark, with mist between.
    const Rgba ink{52, 58, 62, 255};
    for (int layer = 0; layer < 4; ++layer) {
        const double baseLine = 250 + layer * 80;
        const double height = 150 - layer * 20;
        // Ink strength per range is 0.25, 0.47, 0.69 and 0.91. Each range covers everything below
        // its ridge, so the far ones must come first.
        const double fade = 0.25 + layer * 0.22;
        for (uint32_t x = 0; x < c.w; ++x) {
            // The second coordinate is constant within a range, so this is a one-dimensional slice
            // of noise. The ridge lies at most `height` above the base line, rows 100 to 250 for
            // the first range.
            const double ridge = baseLine - height * Noise(x / 90.0 + layer * 13, layer * 3.0, 40 + layer, 0, 5);
            for (uint32_t y = static_cast<uint32_t>(std::max(0.0, ridge)); y < c.h; ++y) {
                const double depth = (y - ridge) / 120.0;
                // The first row is the ridge rounded down, so its depth can be slightly negative;
                // the clamp makes that zero.
                const double mist = std::clamp(depth, 0.0, 1.0);
                const double texture = Noise(x / 5.0, y / 5.0, 90 + layer, 0, 3);
                Rgba& d = c.At(x, y);
                const double amount = fade * (1.0 - 0.75 * mist) * (0.85 + 0.3 * texture);
                // The nearest range can reach 0.91 * 1.15, about 1.05, so the weight must be
                // clamped.
                d = Mix(d, ink, std::clamp(amount, 0.0, 1.0));
            }
        }
    }
    // The title down the right side, the seal below it.
    DrawBrushText(c, titleUtf8, 660, 60, 96, Rgba{24, 20, 18, 255}, true);
    // Title cells step by 108 pixels from row 60, so four characters end at row 480. A fifth would
    // start at 492 and be painted over by the seal.
    for (uint32_t y = 500; y < 556; ++y)
        for (uint32_t x = 676; x < 732; ++x) c.At(x, y) = Rgba{168, 32, 28, 255};
    DrawBrushText(c, "終", 680, 502, 48, Rgba{244, 226, 196, 255}, false);
}

void PaintPanel(Canvas& c, Rgba base, uint32_t seed, const std::string& titleUtf8) {
    PaintTexture(c, "silk", base, seed, 0);
    // Faint clouds drawn into the silk.
    for (uint32_t y = 0; y < c.h; ++y)
        for (uint32_t x = 0; x < c.w; ++x) {
            const double n = Noise(x / 40.0, y / 30.0, seed + 3, 0, 3);
            // A narrow slice of the noise range marks contour lines, so the clouds appear as
            // outlines and not as filled patches.
            if (n > 0.62 && n < 0.66) c.At(x, y) = Shade(c.At(x, y), 0.8);
        }
    if (!titleUtf8.empty()) DrawBrushText(c, titleUtf8, 40, 30, 64, Shade(base, 0.45), false);
}

void PaintArrowFace(Canvas& c, Rgba base, bool left) {
    const Rgba dark = Shade(base, 0.45), light = Shade(base, 1.3);
    const int w = static_cast<int>(c.w), h = static_cast<int>(c.h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Top and left are light, bottom and right dark, which makes the face look raised.
            // Where they meet in a corner, light wins.
            const bool edge = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
            c.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) = edge ? (x < 2 || y < 2 ? light : dark) : base;
        }
    // A triangle over the middle half, its point towards the side.
    const int x0 = w / 4, x1 = w - w / 4, cy = h / 2, half = h / 3;
    for (int x = x0; x < x1; ++x) {
        // Counts columns from the tip, which is at x0 for a left arrow and at x1 - 1 for a right
        // one.
        const int along = left ? x - x0 : x1 - 1 - x;
        // On a 40 x 30 face the triangle has 20 columns and `half` is 10: the spread is 0 at the
        // tip, 4 at column 9 and 10 at column 19. The maximum avoids dividing by zero for a single
        // column.
        const int spread = half * along / std::max(x1 - x0 - 1, 1);
        for (int y = cy - spread; y <= cy + spread; ++y)
            c.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) = dark;
    }
}

void PaintFramePiece(Canvas& c, PieceSides sides, int band, Rgba colour, bool filledCentre, uint32_t seed) {
    const Rgba dark = Shade(colour, 0.45), light = Shade(colour, 1.35);
    for (uint32_t y = 0; y < c.h; ++y)
        for (uint32_t x = 0; x < c.w; ++x) {
            // Distance to the nearest outer edge. With no side flagged it stays huge, so the pixel
            // counts as centre.
            int d = 1 << 20;
            if (sides.top) d = std::min(d, static_cast<int>(y));
            if (sides.bottom) d = std::min(d, static_cast<int>(c.h - 1 - y));
            if (sides.left) d = std::min(d, static_cast<int>(x));
            if (sides.right) d = std::min(d, static_cast<int>(c.w - 1 - x));
            // The outer corner is rounded off.
            const bool corner = (sides.top || sides.bottom) && (sides.left || sides.right);
            if (corner) {
                const int cx = sides.left ? static_cast<int>(x) : static_cast<int>(c.w - 1 - x);
                const int cy = sides.top ? static_cast<int>(y) : static_cast<int>(c.h - 1 - y);
                const int r = 5;
                // With radius 5, pixel (1, 1) gives 16 + 16 = 32 > 25 and is cut, while (2, 2)
                // gives 18 and stays.
                if (cx < r && cy < r && (r - cx) * (r - cx) + (r - cy) * (r - cy) > r * r) {
                    c.At(x, y) = Rgba{};
                    continue;
                }
            }
            // Starts fully transparent, so the inside of an open frame overwrites whatever the
            // canvas held.
            Rgba p;
            if (d < band) {
                // Dark rim, a light bevel, the body, a dark inner line.
                if (d == 0 || d == band - 1) p = dark;
                else if (d == 1) p = light;
                else p = Shade(colour, 0.9 + 0.25 * std::sin(3.14159 * d / band));
                // A lozenge on the corners.
                if (corner) {
                    const int cx = sides.left ? static_cast<int>(x) : static_cast<int>(c.w - 1 - x);
                    const int cy = sides.top ? static_cast<int>(y) : static_cast<int>(c.h - 1 - y);
                    const int m = band / 2;
                    // The sum of both distances gives a diamond: a band of 16 has its centre at 8
                    // and reaches 4 pixels out along each axis.
                    if (std::abs(cx - m) + std::abs(cy - m) < m / 2 + 1) p = Shade(light, 1.1);
                }
                p.a = 255;
            } else if (filledCentre) {
                // The noise repeats after the piece's width when that is a multiple of 4, so
                // copies side by side join. The fallback to 1 avoids 0, which would switch
                // repeating off.
                const double n = Noise(x / 4.0, y / 4.0, seed, c.w / 4 ? c.w / 4 : 1, 2);
                p = Shade(Mix(colour, Rgba{236, 224, 200, 255}, 0.7), 0.92 + 0.1 * n);
                p.a = 255;
            }
            c.At(x, y) = p;
        }
}

// Touches only columns x0 to x0 + width - 1, so several pieces can share one canvas.
void PaintPlatePiece(Canvas& c, uint32_t x0, uint32_t width, bool leftEnd, bool rightEnd, Rgba colour, int state) {
    // Plates are light, so that the dark captions read on them.
    Rgba body = Mix(colour, Rgba{238, 226, 198, 255}, 0.45);
    if (state == 1) body = Shade(body, 0.8);
    if (state == 2) body = Shade(body, 1.12);
    if (state == 3) {
        const uint8_t g = static_cast<uint8_t>((body.r + body.g + body.b) / 3);
        body = Rgba{g, g, g, 255};
    }
    const Rgba dark = Shade(body, 0.45), light = Shade(body, 1.4);
    // At most a third of the height, so the top and bottom curves cannot meet.
    const int r = static_cast<int>(std::min<uint32_t>(8, c.h / 3));
    for (uint32_t y = 0; y < c.h; ++y)
        for (uint32_t x = x0; x < x0 + width && x < c.w; ++x) {
            const int lx = static_cast<int>(x - x0);
            // A side without a cap gets a huge distance, which keeps rim and rounding away from it
            // so that neighbouring pieces join flush.
            const int dl = leftEnd ? lx : 1 << 20;
            const int dr = rightEnd ? static_cast<int>(width - 1) - lx : 1 << 20;
            const int dy = static_cast<int>(std::min(y, c.h - 1 - y));
            const int dx = std::min(dl, dr);
            // The first test must come first: it stops the huge distance from being squared, which
            // would overflow an int.
            if (dx < r && dy < r && (r - dx) * (r - dx) + (r - dy) * (r - dy) > r * r) {
                c.At(x, y) = Rgba{};
                continue;
            }
            const int d = std::min(dx, dy);
            Rgba p;
            // A pressed plate also gets a dark second line in place of the highlight, so it looks
            // sunken.
            if (d == 0) p = dark;
            else if (d == 1) p = state == 1 ? dark : light;
            else {
                // A vertical sheen, lighter above the middle.
                const double t = static_cast<double>(y) / c.h;
                p = Shade(body, 1.12 - 0.3 * t);
            }
            p.a = 255;
            c.At(x, y) = p;
        }
}

// Clamping comes before the cast because converting an out-of-range double to a byte is undefined.
// Fractions are dropped, so 254.9 becomes 254.
uint8_t Clamp8(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)); }

Rgba Shade(Rgba c, double f) { return Rgba{Clamp8(c.r * f), Clamp8(c.g * f), Clamp8(c.b * f), c.a}; }

Rgba Tint(Rgba c, double f) { return Rgba{Clamp8(c.r * f), Clamp8(c.g * f), Clamp8(c.b * f), 255}; }

// The bounds are cut before the loops: x0 = -6 with w = 20 fills columns 0 to 13. A zero or
// negative size paints nothing.
void Fill(Canvas& c, int x0, int y0, int w, int h, Rgba colour) {
    for (int y = std::max(0, y0); y < std::min(static_cast<int>(c.h), y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(static_cast<int>(c.w), x0 + w); ++x) c.At(x, y) = colour;
}

// Base 0 lets the prefix decide: "0x10" is 16, but a leading zero means octal, so "010" is 8.
uint32_t Id(const std::string& s) { return static_cast<uint32_t>(std::stoul(s, nullptr, 0)); }

Canvas HighlightPalette(Rgba towards, double amount) {
    Canvas c(256, 1);
    // Entry 0 and entries 253 to 255 are left as the canvas created them, fully transparent.
    for (int i = 1; i <= 252; ++i) {
        uint8_t r = 0, g = 0, b = 0;
        FixedPaletteColour(i, r, g, b);
        c.At(static_cast<uint32_t>(i), 0) = {Clamp8(r + (towards.r - r) * amount), Clamp8(g + (towards.g - g) * amount),
                                             Clamp8(b + (towards.b - b) * amount), 255};
    }
    return c;
}

void Size(const std::string& wxh, uint32_t& w, uint32_t& h) {
    const size_t x = wxh.find('x');
    if (x == std::string::npos) throw std::runtime_error("a size is WxH");
    w = std::stoul(wxh.substr(0, x));
    h = std::stoul(wxh.substr(x + 1));
}

// The count includes the directive's own name. Call it before indexing the words, since operator[]
// does not check.
void Need(const std::vector<std::string>& w, size_t n, const char* usage) {
    if (w.size() < n) throw std::runtime_error(usage);
}

}  // namespace kit
