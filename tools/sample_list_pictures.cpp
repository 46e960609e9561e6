// Directives of the sample manifest for the lists, the number pad, the
// caption bar and the person buttons:
//   listmarker ID COLOUR          hover, marked and pressed tiles of 8 x 20
//   stripe ID COLOUR              one row stripe, 8 x 20
//   separator ID COLOUR           the 2 x 20 line between columns
//   numpad ID WxH COLOUR          the number dialog's board
//   beads ID COLOUR               a bead at rest and a counted one, 16 x 8 each
//   pips ID COLOUR                a lit pip and a spent one, 16 x 16 each
//   captionbar ID WxH COLOUR      the fading caption's bar
//   portraitframe ID FACES COLOUR frames of 96 x 94 with an 80 x 80 window
//   faces BASE A-B ...            80 x 80 faces of the face numbers
#include "tools/sample_pictures.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kit {
namespace {


// One 24 x 20 sheet holds the three tiles side by side, so x / 8 picks the tile. COLOUR reaches
// only the first and third; the marked tile keeps its own fixed colour.
void PaintListMarker(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 3, "listmarker ID COLOUR");
    const Rgba base = ParseColour(w[2]);
    Canvas c(24, 20);
    for (uint32_t y = 0; y < 20; ++y)
        for (uint32_t x = 0; x < 24; ++x) {
            const uint32_t tile = x / 8;
            // A soft bar, lighter in the middle rows; the marked band is blue-grey.
            const double glow = 0.86 + 0.2 * std::sin(3.14159 * (y + 0.5) / 20.0);
            Rgba p = tile == 1 ? Rgba{150, 170, 200, 255} : base;
            if (tile == 2) p = Shade(base, 0.78);
            p = Shade(p, glow);
            // The first and last rows are shaded a second time, to about 0.70 in all, so that
            // stacked rows stay distinct.
            if (y == 0 || y == 19) p = Shade(p, 0.8);
            p.a = 255;
            c.At(x, y) = p;
        }
    add(Id(w[1]), c, 2, true);
}

// A faint grain over the base colour. The picture's ID goes into the noise call along with the
// position.
void PaintStripe(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 3, "stripe ID COLOUR");
    const Rgba base = ParseColour(w[2]);
    Canvas c(8, 20);
    for (uint32_t y = 0; y < 20; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            Rgba p = Shade(base, 0.97 + 0.05 * Noise(x / 4.0, y / 4.0, Id(w[1]), 2, 2));
            // The last row drops the grain for a flat darker line, which parts one list row from
            // the next.
            if (y == 19) p = Shade(base, 0.9);
            p.a = 255;
            c.At(x, y) = p;
        }
    add(Id(w[1]), c, 2, false);
}

// A dark column beside a light one reads as an engraved groove.
void PaintSeparator(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 3, "separator ID COLOUR");
    const Rgba base = ParseColour(w[2]);
    Canvas c(2, 20);
    for (uint32_t y = 0; y < 20; ++y) {
        c.At(0, y) = Shade(base, 0.6);
        c.At(1, y) = Shade(base, 1.3);
        c.At(0, y).a = c.At(1, y).a = 255;
    }
    add(Id(w[1]), c, 2, false);
}

// Fills the part of the rectangle that lies on the canvas. Only the start is clamped; the end
// still counts from the unclamped x0 and y0, so x0 = -2 with w = 5 paints columns 0 to 2. The
// canvas size is cast to int to keep the comparisons signed.
void FillRect(Canvas& c, int x0, int y0, int w, int h, Rgba p) {
    for (int y = std::max(0, y0); y < y0 + h && y < static_cast<int>(c.h); ++y)
        for (int x = std::max(0, x0); x < x0 + w && x < static_cast<int>(c.w); ++x) c.At(x, y) = p;
}

// A sunken panel made of three overlapping fills, whose order matters: the dark one survives as
// two pixels above and to the left, the light one as two pixels below and to the right. The border
// lies outside the given rectangle, so leave two pixels free around it.
void Inset(Canvas& c, int x, int y, int w, int h, Rgba fill) {
    FillRect(c, x - 2, y - 2, w + 4, h + 4, Shade(fill, 0.5));
    FillRect(c, x, y, w + 2, h + 2, Shade(fill, 1.25));
    FillRect(c, x, y, w, h, fill);
}

void PaintNumPad(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 4, "numpad ID WxH COLOUR");
    uint32_t W, H;
    Size(w[2], W, H);
    const Rgba wood = ParseColour(w[3]);
    Canvas c(W, H);
    PaintTexture(c, "wood", wood, Id(w[1]), 0);
    const int iw = static_cast<int>(W), ih = static_cast<int>(H);
    // A raised rim, rounded corners left transparent.
    for (int y = 0; y < ih; ++y)
        for (int x = 0; x < iw; ++x) {
            const int d = std::min(std::min(x, y), std::min(iw - 1 - x, ih - 1 - y));
            const int cx = std::min(x, iw - 1 - x), cy = std::min(y, ih - 1 - y);
            // A corner pixel is cleared when it lies more than 6 from the point (6, 6): at (1, 2)
            // 25 + 16 = 41 is over 36 and goes, at (2, 2) 32 stays. The texture already covers the
            // whole board, hence the explicit clearing.
            if (cx < 6 && cy < 6 && (6 - cx) * (6 - cx) + (6 - cy) * (6 - cy) > 36) {
                c.At(x, y) = Rgba{};
                continue;
            }
            if (d < 6) c.At(x, y) = Shade(wood, d == 0 ? 0.45 : d == 1 ? 1.35 : 1.05);
        }
    // The abacus frame, the value and unit displays.
    Inset(c, iw - 257, 70, 232, 56, Rgba{70, 40, 24, 255});
    // Fourteen rods, 16 pixels apart, from iw - 246 to iw - 38. The beam comes after them so that
    // it crosses in front.
    for (int col = 0; col < 14; ++col) FillRect(c, iw - 253 + col * 16 + 7, 72, 2, 52, Rgba{190, 170, 120, 255});
    FillRect(c, iw - 257, 95, 232, 3, Rgba{120, 80, 40, 255});
    Inset(c, iw - 175, 134, 120, 28, Rgba{236, 228, 204, 255});
    Inset(c, iw - 60, 134, 40, 28, Rgba{236, 228, 204, 255});
    add(Id(w[1]), c, 1, false);
}

// The resting bead is on the left and the counted one on the right; x % 16 gives both the same
// shape.
void PaintBeads(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 3, "beads ID COLOUR");
    const Rgba counted = ParseColour(w[2]);
    Canvas c(32, 8);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 32; ++x) {
            const double dx = (static_cast<double>(x % 16) - 7.5) / 7.5, dy = (y - 3.5) / 3.5;
            // The centre falls between pixels, so the outermost ones just miss: at x = 0, y = 3
            // the sum is 1.02. Each bead is thus 14 x 6, with a clear pixel all round.
            if (dx * dx + dy * dy > 1.0) continue;
            Rgba p = x < 16 ? Rgba{150, 120, 90, 255} : counted;
            p = Shade(p, 1.25 - 0.45 * (dy + 1) / 2);
            p.a = 255;
            c.At(x, y) = p;
        }
    add(Id(w[1]), c, 2, false);
}

// The order is the reverse of the beads': the lit pip in COLOUR comes first, the spent one second.
void PaintPips(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 3, "pips ID COLOUR");
    const Rgba lit = ParseColour(w[2]);
    Canvas c(32, 16);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 32; ++x) {
            const double dx = (static_cast<double>(x % 16) - 7.5) / 6.5, dy = (y - 7.5) / 6.5;
            const double r = dx * dx + dy * dy;
            if (r > 1.0) continue;
            Rgba p = x < 16 ? lit : Rgba{96, 88, 80, 255};
            // Here r is the squared distance, so 0.75 starts the dark rim at about 0.87 of the
            // radius, a ring roughly one pixel wide. Inside it the light fades from top to bottom.
            p = Shade(p, r > 0.75 ? 0.6 : 1.2 - 0.4 * (dy + 1) / 2);
            p.a = 255;
            c.At(x, y) = p;
        }
    add(Id(w[1]), c, 2, false);
}

void PaintCaptionBar(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 4, "captionbar ID WxH COLOUR");
    uint32_t W, H;
    Size(w[2], W, H);
    const Rgba base = ParseColour(w[3]);
    Canvas c(W, H);
    PaintTexture(c, "lacquer", base, Id(w[1]), 0);
    // The radius is half the height, which makes each end of the bar a half circle.
    const int iw = static_cast<int>(W), ih = static_cast<int>(H), r = ih / 2;
    for (int y = 0; y < ih; ++y)
        for (int x = 0; x < iw; ++x) {
            // The distance past the centre of the nearer end's circle, and 0 along the straight
            // middle, where the test below therefore cuts nothing.
            const int ex = x < r ? r - x : x >= iw - r ? x - (iw - 1 - r) : 0;
            const int ey = y - r;
            // With a height of 20, r is 10: the corner (0, 0) gives 200 against 100 and is cleared
            // of texture, while (0, 10) gives exactly 100 and stays.
            if (ex * ex + ey * ey > r * r) {
                c.At(x, y) = Rgba{};
                continue;
            }
            if (y == 1 || ex * ex + ey * ey > (r - 2) * (r - 2)) c.At(x, y) = Shade(base, 1.8);
        }
    add(Id(w[1]), c, 2, false);
}

void PaintPortraitFrame(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 4, "portraitframe ID FACES COLOUR");
    const uint32_t faces = Id(w[2]);
    const Rgba wood = ParseColour(w[3]);
    Canvas c(96 * faces, 94);
    for (uint32_t f = 0; f < faces; ++f) {
        // Frame 0 and those from 4 on keep the plain wood; 1 is darker, 2 lighter and 3 grey.
        Rgba body = wood;
        if (f == 1) body = Shade(wood, 0.75);
        if (f == 2) body = Shade(wood, 1.3);
        if (f == 3) {
            // The channels are added as int, so the sum cannot wrap before the division.
            const uint8_t g = static_cast<uint8_t>((wood.r + wood.g + wood.b) / 3);
            body = Rgba{g, g, g, 255};
        }
        for (int y = 0; y < 94; ++y)
            for (int x = 0; x < 96; ++x) {
                // The window for the face: 80 x 80 at (6, 5), left open.
                if (x >= 6 && x < 86 && y >= 5 && y < 85) continue;
                const int d = std::min(std::min(x, y), std::min(95 - x, 93 - y));
                Rgba p = Shade(body, d == 0 ? 0.5 : d == 1 ? 1.4 : 0.95 + 0.1 * std::sin(x * 0.7 + y * 0.3));
                // A darker plate below the window, 55 x 6 pixels, clear of the two edge lines.
                if (y >= 85 && x > 20 && x < 76 && y < 91) p = Shade(body, 0.7);
                p.a = 255;
                c.At(96 * f + x, y) = p;
            }
    }
    add(Id(w[1]), c, 2, false);
}

// The ID added is BASE plus the face number itself, not a running count: BASE 1000 with 5-7 gives
// 1005, 1006 and 1007. Both ends of a range are included, and a range whose start exceeds its end
// draws nothing.
void PaintFaces(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 3, "faces BASE A-B ...");
    const uint32_t base = Id(w[1]);
    for (size_t i = 2; i < w.size(); ++i) {
        // This word is no range and must be passed over before the number parsing.
        if (w[i] == "lz") continue;
        const size_t dash = w[i].find('-');
        // Without a dash, substr takes the whole word, and the range is that single face.
        const uint32_t a = Id(w[i].substr(0, dash)), b = dash == std::string::npos ? a : Id(w[i].substr(dash + 1));
        for (uint32_t face = a; face <= b; ++face) {
            Canvas big(304, 400);
            PaintPortrait(big, face);
            // The head and shoulders: a 240 x 240 square from (32, 70), four
            // pixels averaged into one of 80 x 80 on a silk ground.
            Canvas c(80, 80);
            for (uint32_t y = 0; y < 80; ++y)
                for (uint32_t x = 0; x < 80; ++x) {
                    double r = 0, g = 0, b2 = 0;
                    for (int sy = 0; sy < 3; ++sy)
                        for (int sx = 0; sx < 3; ++sx) {
                            // Each target pixel takes a 3 x 3 block. The last one read is (271,
                            // 309), inside the 304 x 400 portrait.
                            Rgba p = big.At(32 + x * 3 + sx, 70 + y * 3 + sy);
                            // See-through pixels become silk before the averaging, so the outline
                            // blends into the ground instead of into their hidden colour.
                            if (p.a < 128) p = Rgba{196, 184, 160, 255};
                            r += p.r, g += p.g, b2 += p.b;
                        }
                    c.At(x, y) = Rgba{static_cast<uint8_t>(r / 9), static_cast<uint8_t>(g / 9),
                                      static_cast<uint8_t>(b2 / 9), 255};
                }
            add(base + face, c, 1, false);
        }
    }
}

// Each entry ties a manifest word to its painter, which reads its arguments from w[1] on.
RegisterDirective listmarker("listmarker", PaintListMarker);
RegisterDirective stripe("stripe", PaintStripe);
RegisterDirective separator("separator", PaintSeparator);
RegisterDirective numpad("numpad", PaintNumPad);
RegisterDirective beads("beads", PaintBeads);
RegisterDirective pips("pips", PaintPips);
RegisterDirective captionbar("captionbar", PaintCaptionBar);
RegisterDirective portraitframe("portraitframe", PaintPortraitFrame);
RegisterDirective faces("faces", PaintFaces);

}  // namespace
}  // namespace kit
