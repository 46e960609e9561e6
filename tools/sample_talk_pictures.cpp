// The pictures of the talk window, the speech bubbles, the scroll bars, the
// portraits and the weather, drawn for the sample archives:
//   scrollbar FIRST COLOUR           the 16 pieces of one scroll-bar skin
//   bubble FIRST COLOUR              the 13 parts of a speech-bubble skin
//   marker ID FRAMES COLOUR          the click marker, 24 x 24 frames side by side
//   talkframe FIRST WOOD PAPER       the speaker frame and the nine-piece atlas
//   portraits BASE A-B ...           304 x 400 portraits of the face numbers
//   weather RAIN SNOW                a rain streak and a snow flake with alpha
#include "tools/sample_pictures.h"
#include "tools/world_sources.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kit {

std::map<std::string, ManifestDirective>& ManifestDirectives() {
    static std::map<std::string, ManifestDirective> directives;
    return directives;
}

namespace {


Rgba Mix(Rgba a, Rgba b, double t) {
    auto ch = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(x + (y - x) * t)); };
    return Rgba{ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
}

// Paper of the colour with a faint grain, opaque.
Rgba Paper(Rgba base, int x, int y, uint32_t seed) {
    double n = Noise(x * 0.9, y * 0.9, seed, 0, 2);
    Rgba p = Shade(base, 0.94 + 0.08 * n);
    p.a = 255;
    return p;
}

// ---------------------------------------------------------------- scroll bars

// A triangle pointing `dir` (0 up, 1 down, 2 left, 3 right) in a 16 x 16 cell at x0.
void Arrow(Canvas& c, int x0, int dir, Rgba body, Rgba mark, bool pressed) {
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            bool edge = x == 0 || y == 0 || x == 15 || y == 15;
            Rgba p = edge ? Shade(body, pressed ? 0.6 : 1.3) : Shade(body, pressed ? 0.8 : 1.0);
            if (x == 15 || y == 15) p = Shade(body, pressed ? 1.2 : 0.55);
            c.At(x0 + x, y) = p;
        }
    const int off = pressed ? 1 : 0;
    for (int i = 0; i < 5; ++i) {
        for (int j = -i; j <= i; ++j) {
            int a = 5 + i + off, b = 8 + j + off;  // rows grow from the tip
            int x = 0, y = 0;
            switch (dir) {
            case 0:
                x = b;
                y = a;
                break;
            case 1:
                x = b;
                y = 15 - a;
                break;
            case 2:
                x = a;
                y = b;
                break;
            default:
                x = 15 - a;
                y = b;
                break;
            }
            if (x >= 0 && x < 16 && y >= 0 && y < 16) c.At(x0 + x, y) = mark;
        }
    }
}

// A bar piece: `along` pixels long, 16 across; caps round their outer end.
void BarPiece(Canvas& c, bool vertical, int capAt, Rgba colour, bool track) {
    for (uint32_t y = 0; y < c.h; ++y)
        for (uint32_t x = 0; x < c.w; ++x) {
            int across = vertical ? static_cast<int>(x) : static_cast<int>(y);
            int along = vertical ? static_cast<int>(y) : static_cast<int>(x);
            int length = vertical ? static_cast<int>(c.h) : static_cast<int>(c.w);
            double light =
                track ? 0.7 + 0.15 * std::abs(across - 7.5) / 7.5 : 1.25 - 0.5 * std::abs(across - 7.5) / 7.5;
            Rgba p = Shade(colour, light);
            p.a = 255;
            if (!track && (across == 0 || across == 15)) p = Shade(colour, 0.45);
            // The cap's outer pixel rows are rounded off.
            if (capAt >= 0) {
                int fromEnd = capAt == 0 ? along : length - 1 - along;
                if (fromEnd == 0 && (across < 3 || across > 12)) p.a = 0;
                if (fromEnd == 0 && !track && p.a) p = Shade(colour, 0.45);
            }
            c.At(x, y) = p;
        }
}

void PaintScrollBar(const std::vector<std::string>& w, const AddPicture& add) {
    if (w.size() < 3) throw std::runtime_error("scrollbar FIRST COLOUR");
    const uint32_t first = Id(w[1]);
    const Rgba colour = ParseColour(w[2]);
    const Rgba mark{40, 28, 16, 255};
    // Ids in order: down arrow (vertical), left arrow, right arrow, up arrow,
    // horizontal thumb start, middle, end, vertical thumb end, middle, start,
    // horizontal track start, middle, end, vertical track end, middle, start.
    const int arrowDirs[4] = {1, 2, 3, 0};
    for (int i = 0; i < 4; ++i) {
        Canvas c(32, 16);
        Arrow(c, 0, arrowDirs[i], colour, mark, false);
        Arrow(c, 16, arrowDirs[i], colour, mark, true);
        add(first + i, c, 2, false);
    }
    for (int group = 0; group < 2; ++group) {
        const bool track = group == 1;
        const Rgba base = track ? Shade(colour, 0.8) : colour;
        const uint32_t at = first + 4 + 6 * group;
        // Horizontal start, middle, end.
        for (int k = 0; k < 3; ++k) {
            Canvas c(k == 1 ? 8 : 4, 16);
            BarPiece(c, false, k == 0 ? 0 : k == 2 ? 1 : -1, base, track);
            add(at + k, c, 2, false);
        }
        // Vertical end, middle, start.
        for (int k = 0; k < 3; ++k) {
            Canvas c(16, k == 1 ? 8 : 4);
            BarPiece(c, true, k == 0 ? 1 : k == 2 ? 0 : -1, base, track);
            add(at + 3 + k, c, 2, false);
        }
    }
}

// ------------------------------------------------------------ speech bubbles

void PaintBubble(const std::vector<std::string>& w, const AddPicture& add) {
    if (w.size() < 3) throw std::runtime_error("bubble FIRST COLOUR");
    const uint32_t first = Id(w[1]);
    const Rgba paper = ParseColour(w[2]);
    const Rgba ink = Shade(paper, 0.35);
    // The body parts: a two-pixel ink border round a paper field with rounded corners.
    for (int part = 0; part < 9; ++part) {
        const bool top = part<3, bottom = part> 5, left = part % 3 == 0, right = part % 3 == 2;
        Canvas c(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                Rgba p = Paper(paper, x + 16 * (part % 3), y + 16 * (part / 3), first);
                int dx = left ? 15 - x : right ? x : -1;  // distance towards the outer side
                int dy = top ? 15 - y : bottom ? y : -1;
                if ((left || right) && dx >= 14) p = ink;
                if ((top || bottom) && dy >= 14) p = ink;
                if ((left || right) && (top || bottom)) {
                    // A corner of radius 8 round (8, 8) of the corner cell.
                    double cx = left ? 15.5 - x : x + 0.5, cy = top ? 15.5 - y : y + 0.5;
                    double ox = std::max(0.0, cx - 8), oy = std::max(0.0, cy - 8);
                    double r = std::sqrt(ox * ox + oy * oy);
                    if (r > 8) p.a = 0;
                    else if (r > 6) p = ink;
                    else p = Paper(paper, x, y, first);
                }
                c.At(x, y) = p;
            }
        add(first + part, c, 2, false);
    }
    // The tails: bottom, left, right, top; the base row is paper over the border.
    const int dirs[4] = {1, 2, 3, 0};
    for (int t = 0; t < 4; ++t) {
        Canvas c(16, 16);
        for (int a = 0; a < 16; ++a) {  // from the body outwards
            int half = std::max(0, 7 - a / 2);
            for (int b = -half; b <= half; ++b) {
                int along = 8 + b;
                Rgba p = (std::abs(b) >= half - 1 && a > 1) || a == 15 ? ink : Paper(paper, along, a, first);
                int x = 0, y = 0;
                switch (dirs[t]) {
                case 1:
                    x = along;
                    y = a;
                    break;  // pointing down
                case 0:
                    x = along;
                    y = 15 - a;
                    break;  // up
                case 2:
                    x = 15 - a;
                    y = along;
                    break;  // left
                default:
                    x = a;
                    y = along;
                    break;  // right
                }
                if (x >= 0 && x < 16 && y >= 0 && y < 16) c.At(x, y) = p;
            }
        }
        add(first + 9 + t, c, 2, false);
    }
}

// ------------------------------------------------------------ the click marker

void PaintMarker(const std::vector<std::string>& w, const AddPicture& add) {
    if (w.size() < 4) throw std::runtime_error("marker ID FRAMES COLOUR");
    const uint32_t id = Id(w[1]);
    const int frames = std::stoi(w[2]);
    const Rgba colour = ParseColour(w[3]);
    Canvas c(24 * frames, 24);
    for (int f = 0; f < frames; ++f) {
        int bob = static_cast<int>(std::lround(3 * std::sin(f * 2 * M_PI / frames)));
        for (int row = 0; row < 10; ++row) {
            int half = 9 - row;
            for (int b = -half; b <= half; ++b) {
                int x = 24 * f + 12 + b, y = 6 + bob + row;
                bool edge = std::abs(b) == half || row == 0;
                c.At(x, y) = edge ? Shade(colour, 0.45) : Shade(colour, 1.0 + 0.02 * (5 - row));
            }
        }
    }
    add(id, c, 2, false);
}

// ------------------------------------------------------- the talk window

// A lacquered frame with a paper field: `inset` pixels of wood all round.
Rgba FramePixel(int x, int y, int width, int height, int inset, Rgba wood, Rgba paper, uint32_t seed) {
    int d = std::min(std::min(x, y), std::min(width - 1 - x, height - 1 - y));
    // Rounded outer corners.
    int cx = std::min(x, width - 1 - x), cy = std::min(y, height - 1 - y);
    if (cx < 4 && cy < 4 && (4 - cx) * (4 - cx) + (4 - cy) * (4 - cy) > 16) return Rgba{};
    if (d < inset) {
        double grain = Noise(x * 0.15, y * 1.2, seed, 0, 2);
        double bevel = d == 0 ? 0.5 : d == inset - 1 ? 0.6 : d == 1 ? 1.35 : 1.0;
        Rgba p = Shade(wood, (0.85 + 0.3 * grain) * bevel);
        p.a = 255;
        return p;
    }
    return Paper(paper, x, y, seed);
}

void PaintTalkFrame(const std::vector<std::string>& w, const AddPicture& add) {
    if (w.size() < 4) throw std::runtime_error("talkframe FIRST WOOD PAPER");
    const uint32_t first = Id(w[1]);
    const Rgba wood = ParseColour(w[2]);
    const Rgba paper = ParseColour(w[3]);
    // Speaker frame: left 20, middle 30, right 20, 208 high: the box of another
    // speaker above, the protagonist's below.
    {
        Canvas whole(70, 208);
        for (int half = 0; half < 2; ++half) {
            Rgba tint = half ? Mix(paper, Rgba{200, 220, 230, 255}, 0.25) : paper;
            for (int y = 0; y < 104; ++y)
                for (int x = 0; x < 70; ++x)
                    whole.At(x, 104 * half + y) = FramePixel(x, y, 70, 104, 8, wood, tint, first + 3);
        }
        const int xs[3] = {0, 20, 40}, ws[3] = {20, 30, 20};
        for (int k = 0; k < 3; ++k) {
            Canvas c(ws[k], 208);
            for (int y = 0; y < 208; ++y)
                for (int x = 0; x < ws[k]; ++x) c.At(x, y) = whole.At(xs[k] + x, y);
            add(first + k, c, 2, false);
        }
    }
    // The nine-piece atlas of text boxes: columns 40, 16, 40 and rows 16, 24, 16.
    {
        Canvas whole(96, 56);
        for (int y = 0; y < 56; ++y)
            for (int x = 0; x < 96; ++x) whole.At(x, y) = FramePixel(x, y, 96, 56, 6, wood, paper, first + 6);
        const int xs[3] = {0, 40, 56}, ws[3] = {40, 16, 40}, ys[3] = {0, 16, 40}, hs[3] = {16, 24, 16};
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) {
                Canvas c(ws[k], hs[r]);
                for (int y = 0; y < hs[r]; ++y)
                    for (int x = 0; x < ws[k]; ++x) c.At(x, y) = whole.At(xs[k] + x, ys[r] + y);
                add(first + 3 + 3 * r + k, c, 2, false);
            }
    }
}

// ------------------------------------------------------------------ portraits

uint32_t Hash(uint32_t v) {
    v ^= v >> 16;
    v *= 0x7feb352dU;
    v ^= v >> 15;
    v *= 0x846ca68bU;
    return v ^ (v >> 16);
}

bool InEllipse(double x, double y, double cx, double cy, double rx, double ry) {
    double dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

}  // namespace

void PaintPortrait(Canvas& c, uint32_t face) {
    // An older face is its portrait's, with hair greying, the brow lined and
    // a beard grown stage by stage.
    int age = 0;
    face = static_cast<uint32_t>(AgedFacePortrait(static_cast<int>(face), age));
    const uint32_t h = Hash(face * 2654435761u + 17);
    const bool woman = IsWomansFace(static_cast<int>(face));
    const Rgba robes[6] = {{120, 40, 40, 255}, {40, 70, 120, 255}, {50, 100, 60, 255},
                           {110, 80, 40, 255}, {80, 50, 100, 255}, {60, 60, 60, 255}};
    const Rgba robe = robes[h % 6];
    const Rgba skin = woman ? Mix(Rgba{242, 212, 186, 255}, Rgba{222, 184, 150, 255}, (h >> 3) % 100 / 100.0)
                            : Mix(Rgba{232, 196, 160, 255}, Rgba{196, 150, 110, 255}, (h >> 3) % 100 / 100.0);
    const Rgba hair = Mix(Mix(Rgba{30, 24, 20, 255}, Rgba{120, 110, 100, 255}, ((h >> 9) % 4 == 0) ? 0.7 : 0.0),
                          Rgba{200, 198, 194, 255}, 0.3 * age);
    // A man may wear a beard and a hat; a woman wears her hair long, put up
    // in a bun with a hairpin.
    const bool beard = !woman && ((h >> 12) % 3 == 0 || age >= 2);
    const bool hat = !woman && (h >> 14) % 2 == 0;
    const double faceW = (woman ? 56 : 62) + (h >> 16) % 12, faceH = (woman ? 78 : 82) + (h >> 20) % 10;
    const double mouthW = woman ? 12 : 18;
    const Rgba lips = woman ? Rgba{196, 52, 64, 255} : Rgba{150, 60, 60, 255};
    const double cx = 152, cy = 190;
    for (uint32_t y = 0; y < c.h; ++y)
        for (uint32_t x = 0; x < c.w; ++x) {
            Rgba p{};  // transparent: the backdrop shows through
            double fx = x, fy = y;
            // Robes: shoulders from y 280 widening to the bottom, with a collar.
            double spread = 60 + (fy - 280) * 0.9;
            if (fy >= 280 && std::abs(fx - cx) < spread) {
                p = Shade(robe, 0.85 + 0.25 * Noise(fx * 0.05, fy * 0.05, face, 0, 2));
                double collar = std::abs(std::abs(fx - cx) - (fy - 270) * 0.55);
                if (collar < 7 && fy < 400) p = Rgba{235, 228, 210, 255};
            }
            // Neck.
            if (fy > 240 && fy < 300 && std::abs(fx - cx) < (woman ? 22 : 26)) p = Shade(skin, 0.9);
            // Hair behind the head; a woman's falls to her shoulders.
            if (InEllipse(fx, fy, cx, cy - 18, faceW + 8, faceH + 6) && fy < cy + 10) p = hair;
            if (woman && InEllipse(fx, fy, cx, cy + 20, faceW + 16, faceH + 44) && fy > cy - 20 && fy < cy + 118)
                p = hair;
            // Face.
            if (InEllipse(fx, fy, cx, cy, faceW, faceH)) {
                double lightness = 1.05 - 0.15 * (fx - cx + faceW) / (2 * faceW);
                p = Shade(skin, lightness);
                if (fy < cy - faceH * 0.45) p = hair;  // hairline
            }
            // Topknot, hat, or a woman's bun and hairpin.
            if (hat) {
                if (InEllipse(fx, fy, cx, cy - faceH - 12, faceW * 0.75, 26) ||
                    (fy > cy - faceH - 14 && fy < cy - faceH + 8 && std::abs(fx - cx) < faceW + 14))
                    p = Shade(Rgba{30, 30, 36, 255}, 1.0 + 0.2 * Noise(fx * 0.1, fy * 0.1, face + 5, 0, 1));
            } else if (woman) {
                if (InEllipse(fx, fy, cx, cy - faceH - 6, 34, 24)) p = hair;
                if (std::abs(fy - (cy - faceH - 10 + (fx - cx) * 0.25)) < 2.5 && std::abs(fx - cx) < 46)
                    p = Rgba{214, 176, 64, 255};
            } else if (InEllipse(fx, fy, cx, cy - faceH - 10, 20, 18)) {
                p = hair;
            }
            // Brows, eyes, nose, mouth.
            for (int side = -1; side <= 1; side += 2) {
                double ex = cx + side * faceW * 0.42, ey = cy - 8;
                if (std::abs(fy - (ey - 18 + std::abs(fx - ex) * 0.15)) < (woman ? 1.8 : 3) && std::abs(fx - ex) < 18)
                    p = hair;
                if (InEllipse(fx, fy, ex, ey, 13, 6)) p = Rgba{245, 240, 232, 255};
                if (InEllipse(fx, fy, ex + side, ey, 5, 5)) p = Rgba{30, 22, 18, 255};
            }
            // The lines of age: folds from the nose to the mouth, then under
            // the eyes, then at their corners.
            for (int side = -1; side <= 1 && age > 0; side += 2) {
                const double ex = cx + side * faceW * 0.42, ey = cy - 8, t = (fy - cy - 18) / 26;
                if (t >= 0 && t <= 1 && std::abs(fx - (cx + side * (16 + 10 * t))) < 1.3) p = Shade(skin, 0.74);
                if (age >= 2 && std::abs(fy - (ey + 10 + std::abs(fx - ex) * 0.1)) < 1.1 && std::abs(fx - ex) < 10)
                    p = Shade(skin, 0.78);
                const double out = side * (fx - ex) - 15;
                if (age >= 3 && out > 0 && out < 9 && std::abs(std::abs(fy - ey) - out * 0.5) < 1.1)
                    p = Shade(skin, 0.76);
            }
            if (std::abs(fx - cx - 2) < 2 && fy > cy && fy < cy + 26) p = Shade(skin, 0.8);
            if (std::abs(fy - (cy + 46 - std::abs(fx - cx) * 0.1)) < 2.5 && std::abs(fx - cx) < mouthW) p = lips;
            if (beard && InEllipse(fx, fy, cx, cy + faceH * 0.85, faceW * 0.55, faceH * 0.4) && fy > cy + 52) p = hair;
            if (beard && std::abs(fy - (cy + 38)) < 3 && std::abs(fx - cx) < 26 && std::abs(fx - cx) > 6) p = hair;
            c.At(x, y) = p;
        }
}

// portraits BASE A-B ...: the full figures (304 x 400).
namespace {
void PaintPortraits(const std::vector<std::string>& w, const AddPicture& add) {
    if (w.size() < 3) throw std::runtime_error("portraits BASE A-B ...");
    const uint32_t base = Id(w[1]);
    for (size_t i = 2; i < w.size(); ++i) {
        if (w[i] == "lz") continue;
        size_t dash = w[i].find('-');
        uint32_t a = Id(w[i].substr(0, dash)), b = dash == std::string::npos ? a : Id(w[i].substr(dash + 1));
        for (uint32_t face = a; face <= b; ++face) {
            Canvas c(304, 400);
            PaintPortrait(c, face);
            add(base + face, c, 1, false);
        }
    }
}

// ------------------------------------------------------------------- weather

void PaintWeather(const std::vector<std::string>& w, const AddPicture& add) {
    if (w.size() < 3) throw std::runtime_error("weather RAIN SNOW");
    // Each alpha level has its own shade, so that the palette keeps the levels apart.
    Canvas rain(2, 40);
    for (uint32_t y = 0; y < rain.h; ++y)
        for (uint32_t x = 0; x < rain.w; ++x) {
            int level = static_cast<int>(y) * 6 + (x == 1 ? 0 : 1);
            uint8_t a = static_cast<uint8_t>(std::min(230, level * 230 / 234 + (x == 1 ? 0 : -40) + 40));
            rain.At(x, y) = Rgba{static_cast<uint8_t>(150 + y), static_cast<uint8_t>(170 + y),
                                 static_cast<uint8_t>(200 + y / 2), static_cast<uint8_t>(std::max<int>(0, a))};
        }
    add(Id(w[1]), rain, 2, true);
    Canvas snow(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            double d = std::hypot(x - 3.5, y - 3.5) / 4.0;
            uint8_t a = static_cast<uint8_t>(std::clamp(1.2 - d, 0.0, 1.0) * 255);
            uint8_t shade = static_cast<uint8_t>(255 - static_cast<int>(d * 20));
            snow.At(x, y) = Rgba{shade, shade, 255, a};
        }
    add(Id(w[2]), snow, 2, true);
}

RegisterDirective scrollbar("scrollbar", PaintScrollBar);
RegisterDirective bubble("bubble", PaintBubble);
RegisterDirective marker("marker", PaintMarker);
RegisterDirective talkframe("talkframe", PaintTalkFrame);
RegisterDirective portraits("portraits", PaintPortraits);
RegisterDirective weather("weather", PaintWeather);

}  // namespace
}  // namespace kit
