// The pictures of the mini-game scenes, two manifest lines:
//   minigameframe   the frame's panel tiles (0x89000, 0x89005..0x89007, 24 x 24
//                   in 8 x 8 pieces), the speech-balloon strip (0x89001, 16
//                   high), the start and end banners (0x89008, 0x89009), the
//                   time gauge's bar and frame (0x8900A, 0x8900B) and the
//                   frame button's marker (0x890A6);
//   memorygame      the memory game's backdrop (0x8907F), its six instruments
//                   (0x89080, 64 x 64 each), the card's back and face
//                   (0x89081), the grade bar (0x89082) and the slot tray
//                   (0x89083).
// All 8-bit with index 0 clear.
#include "tools/sample_pictures.h"

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

constexpr Rgba kSampleMinigamePicturesClear{0, 0, 0, 0};
constexpr Rgba kSampleMinigamePicturesInk{48, 36, 28, 255};
constexpr Rgba kPaper{248, 240, 220, 255};

// A 24 x 24 tile whose 8 x 8 pieces make a frame: a rim of `band` pixels in
// the colour (lighter inside), the centre clear or filled.
void PanelTile(Canvas& c, Rgba colour, int band, bool filled) {
    for (uint32_t y = 0; y < 24; ++y)
        for (uint32_t x = 0; x < 24; ++x) {
            const int edge = std::min({int(x), int(y), 23 - int(x), 23 - int(y)});
            if (edge < band) c.At(x, y) = Tint(colour, edge == 0 ? 0.6 : 1.0 + 0.1 * edge);
            else c.At(x, y) = filled ? Tint(colour, 1.6) : kSampleMinigamePicturesClear;
        }
}

// The balloon's rounded corner: (x, y) in a 16 x 16 piece, the corner's
// outside at the piece's (0, 0).
Rgba BalloonCorner(int x, int y) {
    const double d = std::hypot(std::max(0, 12 - x), std::max(0, 12 - y));
    if (d > 12.5) return kSampleMinigamePicturesClear;
    if (d > 10.5) return kSampleMinigamePicturesInk;
    return kPaper;
}

void PaintBalloonStrip(Canvas& c) {
    Fill(c, 0, 0, 8, 16, kPaper);  // the centre piece (0, 0, 8 x 8)
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            c.At(8 + x, y) = BalloonCorner(x, y);              // top left
            c.At(32 + x, y) = BalloonCorner(15 - x, y);        // top right
            c.At(96 + x, y) = BalloonCorner(x, 15 - y);        // bottom left
            c.At(120 + x, y) = BalloonCorner(15 - x, 15 - y);  // bottom right
        }
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
            c.At(24 + x, y) = y < 2 ? kSampleMinigamePicturesInk : kPaper;    // top edge
            c.At(112 + x, y) = y > 13 ? kSampleMinigamePicturesInk : kPaper;  // bottom edge
        }
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            c.At(64 + x, y) = x > 13 ? kSampleMinigamePicturesInk : kPaper;  // right edge
            c.At(80 + x, y) = x < 2 ? kSampleMinigamePicturesInk : kPaper;   // left edge
        }
    // The tail: a wedge from its tip at the left into the balloon's left edge.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const double half = 1.0 + x * 0.45;
            const double off = std::abs(y - 7.5);
            Rgba p = kSampleMinigamePicturesClear;
            if (off <= half) p = off > half - 1.6 && x < 10 ? kSampleMinigamePicturesInk : kPaper;
            if (x >= 8 && x < 10 && off > half) p = kSampleMinigamePicturesInk;
            if (x >= 10) p = off <= half ? kPaper : kSampleMinigamePicturesClear;
            c.At(48 + x, y) = p;
        }
}

void Plaque(Canvas& c, Rgba base, uint32_t seed) {
    PaintTexture(c, "lacquer", base, seed, 0);
    for (uint32_t y = 0; y < c.h; ++y)
        for (uint32_t x = 0; x < c.w; ++x) {
            const int edge = std::min({int(x), int(y), int(c.w) - 1 - int(x), int(c.h) - 1 - int(y)});
            if (edge < 3) c.At(x, y) = Rgba{220, 180, 90, 255};
            else if (edge < 6) c.At(x, y) = Tint(base, 0.6);
            else if (x > 30 && x + 30 < c.w && y > 10 && y + 10 < c.h) c.At(x, y) = Rgba{236, 226, 196, 255};
        }
}

void PaintFrame(const std::vector<std::string>&, const AddPicture& add) {
    const struct {
        uint32_t id;
        Rgba colour;
        bool filled;
    } tiles[] = {{0x89000, Rgba{180, 60, 40, 255}, false},
                 {0x89005, Rgba{60, 120, 200, 255}, false},
                 {0x89006, Rgba{150, 110, 50, 255}, false},
                 {0x89007, Rgba{250, 220, 120, 255}, false}};
    for (const auto& t : tiles) {
        Canvas c(24, 24);
        PanelTile(c, t.colour, 4, t.filled);
        add(t.id, c, 2, false);
    }
    {
        Canvas c(136, 16);
        PaintBalloonStrip(c);
        add(0x89001, c, 2, false);
    }
    for (int end = 0; end < 2; ++end) {
        Canvas c(224, 56);
        Plaque(c, end ? Rgba{60, 60, 120, 255} : Rgba{150, 40, 36, 255}, 0x89008 + end);
        DitherToPalette(c);
        add(0x89008 + end, c, 2, false);
    }
    {
        Canvas bar(16, 360);
        for (uint32_t y = 0; y < 360; ++y)
            for (uint32_t x = 0; x < 16; ++x) {
                const double t = y / 359.0;
                const Rgba p{Clamp8(220 - 160 * t), Clamp8(80 + 120 * t), 60, 255};
                bar.At(x, y) = Tint(p, x < 3 || x > 12 ? 0.75 : 1.0);
            }
        add(0x8900A, bar, 2, false);
        Canvas frame(24, 368);
        for (uint32_t y = 0; y < 368; ++y)
            for (uint32_t x = 0; x < 24; ++x) {
                const bool inside = x >= 4 && x < 20 && y >= 4 && y < 364;
                frame.At(x, y) = inside ? Rgba{40, 30, 24, 255} : Rgba{120, 84, 44, 255};
                if (!inside && (x == 0 || y == 0 || x == 23 || y == 367)) frame.At(x, y) = kSampleMinigamePicturesInk;
            }
        add(0x8900B, frame, 2, false);
    }
    {
        Canvas c(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (x + y < 14) c.At(x, y) = x + y > 11 ? kSampleMinigamePicturesInk : Rgba{250, 210, 80, 255};
        add(0x890A6, c, 2, false);
    }
}

// Instrument k drawn in a 64 x 64 cell at x0: a coloured disc with its shape.
void Instrument(Canvas& c, int k, int x0) {
    const Rgba grounds[6] = {{200, 70, 50, 255},  {70, 150, 80, 255},  {80, 110, 200, 255},
                             {210, 170, 50, 255}, {150, 80, 170, 255}, {60, 160, 170, 255}};
    const Rgba g = grounds[k];
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const double d = std::hypot(x - 31.5, y - 31.5);
            if (d < 31) c.At(x0 + x, y) = d > 28 ? Tint(g, 0.6) : Tint(g, 1.35);
        }
    auto dot = [&](int x, int y, Rgba p) {
        if (x >= 0 && x < 64 && y >= 0 && y < 64) c.At(x0 + x, y) = p;
    };
    const Rgba dark = Tint(g, 0.45);
    switch (k) {
    case 0:  // drum
        for (int y = 20; y < 46; ++y)
            for (int x = 16; x < 48; ++x) dot(x, y, y < 24 || y > 41 ? Rgba{240, 230, 210, 255} : dark);
        break;
    case 1:  // flute
        for (int i = 0; i < 44; ++i)
            for (int t = -2; t <= 2; ++t) dot(10 + i, 44 - i * 24 / 44 + t, dark);
        for (int h = 0; h < 5; ++h) dot(22 + 6 * h, 44 - (12 + 6 * h) * 24 / 44, Rgba{250, 240, 200, 255});
        break;
    case 2:  // pipa
        for (int y = 8; y < 56; ++y)
            for (int x = 12; x < 52; ++x) {
                const bool body = std::hypot(x - 32, (y - 40) * 1.2) < 16;
                const bool neck = std::abs(x - 32) < 3 && y < 30;
                if (body || neck) dot(x, y, dark);
            }
        break;
    case 3:  // bell
        for (int y = 14; y < 50; ++y) {
            const int half = 6 + (y - 14) / 3;
            for (int x = 32 - half; x < 32 + half; ++x) dot(x, y, dark);
        }
        break;
    case 4:  // zither
        for (int y = 24; y < 40; ++y)
            for (int x = 6; x < 58; ++x) dot(x, y, (y - 24) % 4 == 0 ? Rgba{250, 240, 200, 255} : dark);
        break;
    default:  // gong
        for (int y = 10; y < 56; ++y)
            for (int x = 10; x < 56; ++x) {
                const double d = std::hypot(x - 32.5, y - 32.5);
                if (d < 20) dot(x, y, d < 5 ? Rgba{250, 230, 150, 255} : dark);
            }
        break;
    }
}

void PaintMemory(const std::vector<std::string>&, const AddPicture& add) {
    {
        Canvas c(800, 600);
        PaintTexture(c, "silk", Rgba{176, 150, 110, 255}, 0x8907F, 0);
        // The tally's board on the left, the row's and the answer's bands.
        Fill(c, 8, 160, 148, 300, Rgba{120, 84, 52, 255});
        Fill(c, 12, 164, 140, 292, Rgba{232, 216, 180, 255});
        Fill(c, 150, 120, 620, 104, Rgba{96, 60, 40, 255});
        Fill(c, 150, 232, 620, 100, Rgba{140, 110, 76, 255});
        Fill(c, 170, 360, 600, 108, Rgba{110, 80, 56, 255});
        DrawBrushText(c, "記譜", 640, 500, 56, Rgba{90, 50, 30, 255}, false);
        DitherToPalette(c);
        add(0x8907F, c, 2, false);
    }
    {
        Canvas c(384, 64);
        for (int k = 0; k < 6; ++k) Instrument(c, k, 64 * k);
        add(0x89080, c, 2, false);
    }
    {
        Canvas c(176, 88);
        for (int face = 0; face < 2; ++face)
            for (uint32_t y = 0; y < 88; ++y)
                for (uint32_t x = 0; x < 88; ++x) {
                    const int edge = std::min({int(x), int(y), 87 - int(x), 87 - int(y)});
                    Rgba p = face ? Rgba{244, 236, 214, 255} : Rgba{120, 36, 32, 255};
                    if (!face && (x + y) % 12 < 2) p = Rgba{200, 150, 70, 255};
                    if (edge < 4) p = Rgba{70, 44, 30, 255};
                    if (edge < 1) p = kSampleMinigamePicturesClear;
                    c.At(88 * face + x, y) = p;
                }
        DrawBrushText(c, "樂", 20, 20, 48, Rgba{236, 200, 110, 255}, false);
        add(0x89081, c, 2, false);
    }
    {
        Canvas c(128, 24);
        for (uint32_t y = 0; y < 24; ++y)
            for (uint32_t x = 0; x < 128; ++x)
                c.At(x, y) = Tint(Rgba{250, 210, 90, 255}, 1.0 - std::abs(int(y) - 12) / 30.0);
        add(0x89082, c, 2, false);
    }
    {
        Canvas c(80, 36);
        for (uint32_t y = 0; y < 36; ++y)
            for (uint32_t x = 0; x < 80; ++x) {
                const int edge = std::min({int(x), int(y), 79 - int(x), 35 - int(y)});
                c.At(x, y) = edge < 3 ? Rgba{70, 44, 30, 255} : Rgba{170, 130, 80, 255};
            }
        add(0x89083, c, 2, false);
    }
}

RegisterDirective minigameframe("minigameframe", PaintFrame);
RegisterDirective memorygame("memorygame", PaintMemory);

}  // namespace
}  // namespace kit
