// The pictures of the skill mini-games, one manifest line each:
//   tilepairgame    the study's backdrop (0x890A5), the link's palette
//                   (0x890A7, index 255 the link's colour), the try markers
//                   (0x890A8, linked and not-linked faces, 72 x 48 each), the
//                   sixteen books (0x890A9..0x890B8, 68 x 44: subject and
//                   volume on the cover) and the legend sheet (0x890B9, 24 x 16
//                   icons per subject, in play on the left and out of play
//                   on the right);
//   arithmeticgame  the arithmetic desk (0x890BF), the operator plate
//                   (0x890BA), the result's box (0x890BB), the judge's stamp
//                   (0x890BC, 128 x 24), the operand box (0x89063, 40 x 40)
//                   and the keypad's four faces (0x89061, 40 x 40 each);
//   rangegame       the shooting range's target bar strips (0x8909A standing,
//                   0x8909B hit; 16 wide: top cap rows 0..15, middle 16..23,
//                   bottom cap 24..39, post 40..47).
// All 8-bit with index 0 clear.
#include "tools/sample_pictures.h"

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

constexpr Rgba kSampleSkillGamePicturesClear{0, 0, 0, 0};
constexpr Rgba kSampleSkillGamePicturesInk{48, 36, 28, 255};

// The covers of the four subjects: infantry, riding, crossbow, cart-cannon.
constexpr Rgba kSubjectColour[4] = {{150, 40, 36, 255}, {40, 90, 150, 255}, {40, 120, 60, 255}, {120, 80, 30, 255}};
const char* const kSubjectGlyph[4] = {"步", "騎", "弩", "車"};
const char* const kVolumeGlyph[4] = {"一", "二", "三", "四"};

void Book(Canvas& c, int subject, int volume) {
    const Rgba cover = kSubjectColour[subject];
    for (uint32_t y = 0; y < 44; ++y)
        for (uint32_t x = 0; x < 68; ++x) {
            const int edge = std::min({int(x), int(y), 67 - int(x), 43 - int(y)});
            Rgba p = Tint(cover, 1.0 + 0.05 * std::sin(x * 0.7 + y * 0.3));
            if (x < 10) p = Tint(cover, 0.6);  // the sewn spine
            if (x < 10 && y % 8 == 3) p = Rgba{230, 220, 190, 255};
            if (x >= 16 && x < 44 && y >= 4 && y < 40) p = Rgba{240, 230, 204, 255};  // the title slip
            if (edge < 2) p = kSampleSkillGamePicturesInk;
            c.At(x, y) = p;
        }
    DrawBrushText(c, kSubjectGlyph[subject], 18, 6, 24, kSampleSkillGamePicturesInk, false);
    DrawBrushText(c, kVolumeGlyph[volume], 46, 12, 18, Rgba{250, 236, 170, 255}, false);
}

void PaintTilePairs(const std::vector<std::string>&, const AddPicture& add) {
    {
        Canvas c(800, 600);
        PaintTexture(c, "silk", Rgba{150, 130, 96, 255}, 0x890A5, 0);
        Fill(c, 14, 104, 128, 486, Rgba{110, 80, 52, 255});  // the legend's shelf
        Fill(c, 18, 108, 120, 478, Rgba{226, 208, 168, 255});
        Fill(c, 150, 128, 566, 400, Rgba{70, 52, 36, 255});  // the board's table
        Fill(c, 154, 132, 558, 392, Rgba{190, 160, 116, 255});
        Fill(c, 560, 14, 176, 110, Rgba{60, 44, 30, 255});  // the example's frame
        Fill(c, 564, 44, 168, 76, Rgba{236, 224, 196, 255});
        // The example: two books joined by a link with two bends.
        const Rgba line{210, 40, 30, 255};
        Fill(c, 580, 90, 24, 16, kSubjectColour[0]);
        Fill(c, 690, 90, 24, 16, kSubjectColour[0]);
        Fill(c, 640, 70, 24, 36, kSubjectColour[2]);
        Fill(c, 590, 56, 4, 34, line);
        Fill(c, 590, 56, 112, 4, line);
        Fill(c, 700, 56, 4, 34, line);
        DrawBrushText(c, "軍學", 650, 540, 40, Rgba{80, 46, 28, 255}, false);
        DitherToPalette(c);
        add(0x890A5, c, 2, false);
    }
    {
        // 254 other colours first, so the link's colour lands on index 255.
        Canvas c(255, 1);
        for (uint32_t i = 0; i < 254; ++i)
            c.At(i, 0) = Rgba{static_cast<uint8_t>((i % 32) * 8), static_cast<uint8_t>((i / 32) * 8 + 8), 0, 255};
        c.At(254, 0) = Rgba{248, 48, 24, 255};
        add(0x890A7, c, 2, false);
    }
    {
        Canvas c(144, 48);
        for (int face = 0; face < 2; ++face)
            for (uint32_t y = 0; y < 48; ++y)
                for (uint32_t x = 0; x < 72; ++x) {
                    const int edge = std::min({int(x), int(y), 71 - int(x), 47 - int(y)});
                    const Rgba rim = face ? Rgba{220, 40, 40, 255} : Rgba{250, 210, 60, 255};
                    c.At(72 * face + x, y) =
                        edge < 4 ? (edge == 0 ? kSampleSkillGamePicturesInk : rim) : kSampleSkillGamePicturesClear;
                }
        // The not-linked face crosses its corners.
        for (int k = 0; k < 12; ++k)
            for (int t = 0; t < 3; ++t) {
                c.At(72 + 4 + k + t, 4 + k) = Rgba{220, 40, 40, 255};
                c.At(72 + 67 - k - t, 4 + k) = Rgba{220, 40, 40, 255};
                c.At(72 + 4 + k + t, 43 - k) = Rgba{220, 40, 40, 255};
                c.At(72 + 67 - k - t, 43 - k) = Rgba{220, 40, 40, 255};
            }
        add(0x890A8, c, 2, false);
    }
    for (int kind = 1; kind <= 16; ++kind) {
        Canvas c(68, 44);
        Book(c, (kind - 1) / 4, (kind - 1) % 4);
        add(0x890A8 + static_cast<uint32_t>(kind), c, 2, false);
    }
    {
        Canvas c(48, 64);
        for (int subject = 0; subject < 4; ++subject)
            for (int inPlay = 0; inPlay < 2; ++inPlay)
                for (uint32_t y = 0; y < 16; ++y)
                    for (uint32_t x = 0; x < 24; ++x) {
                        const int edge = std::min({int(x), int(y), 23 - int(x), 15 - int(y)});
                        Rgba p = inPlay == 0 ? kSubjectColour[subject] : Rgba{150, 146, 140, 255};
                        if (x < 5) p = Tint(p, 0.6);
                        if (edge < 1) p = kSampleSkillGamePicturesInk;
                        c.At(24 * inPlay + x, 16 * subject + y) = p;
                    }
        add(0x890B9, c, 2, false);
    }
}

// A framed block: rim `band` pixels wide in the rim colour, the inside filled.
void Block(Canvas& c, int x0, int w, int h, Rgba rim, Rgba inside, int band) {
    const int middle = h / 2;  // the row the inside's shading turns on
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int edge = std::min({x, y, w - 1 - x, h - 1 - y});
            c.At(static_cast<uint32_t>(x0 + x), static_cast<uint32_t>(y)) =
                edge == 0     ? kSampleSkillGamePicturesInk
                : edge < band ? rim
                              : Tint(inside, 1.0 + 0.004 * (middle - y));
        }
}

void PaintArithmetic(const std::vector<std::string>&, const AddPicture& add) {
    {
        Canvas c(800, 600);
        PaintTexture(c, "silk", Rgba{120, 140, 150, 255}, 0x890BF, 0);
        Fill(c, 56, 160, 136, 236, Rgba{70, 60, 50, 255});  // the tally's board
        Fill(c, 60, 164, 128, 228, Rgba{232, 220, 190, 255});
        Fill(c, 244, 170, 336, 80, Rgba{80, 64, 48, 255});  // the expression's bar
        Fill(c, 248, 174, 328, 72, Rgba{214, 196, 160, 255});
        Fill(c, 274, 240, 300, 146, Rgba{90, 70, 52, 255});    // the keypad's tray
        Fill(c, 220, 456, 420, 80, Rgba{226, 214, 186, 255});  // the notes' slip
        DrawBrushText(c, "算學", 650, 520, 48, Rgba{60, 50, 40, 255}, false);
        DitherToPalette(c);
        add(0x890BF, c, 2, false);
    }
    {
        Canvas c(30, 40);
        Block(c, 0, 30, 40, Rgba{150, 110, 60, 255}, Rgba{236, 210, 150, 255}, 3);
        add(0x890BA, c, 2, false);
    }
    {
        Canvas c(56, 72);
        Block(c, 0, 56, 72, Rgba{170, 40, 36, 255}, Rgba{250, 236, 200, 255}, 5);
        add(0x890BB, c, 2, false);
    }
    {
        Canvas c(128, 24);
        for (uint32_t y = 0; y < 24; ++y)
            for (uint32_t x = 0; x < 128; ++x)
                c.At(x, y) = (x + y) % 9 < 2 ? Rgba{250, 120, 110, 255} : Rgba{200, 40, 40, 255};
        DrawBrushText(c, "閱", 52, 0, 24, Rgba{250, 236, 200, 255}, false);
        add(0x890BC, c, 2, false);
    }
    {
        Canvas c(40, 40);
        Block(c, 0, 40, 40, Rgba{60, 80, 120, 255}, Rgba{250, 250, 240, 255}, 3);
        add(0x89063, c, 2, false);
    }
    {
        Canvas c(160, 40);
        const Rgba faces[4] = {{200, 180, 140, 255}, {240, 220, 160, 255}, {150, 130, 100, 255}, {170, 170, 170, 255}};
        for (int f = 0; f < 4; ++f) Block(c, 40 * f, 40, 40, Tint(faces[f], 0.7), faces[f], 3);
        add(0x89061, c, 2, false);
    }
}

void PaintRange(const std::vector<std::string>&, const AddPicture& add) {
    for (int hit = 0; hit < 2; ++hit) {
        Canvas c(16, 48);
        const Rgba face = hit ? Rgba{150, 140, 130, 255} : Rgba{220, 60, 40, 255};
        const Rgba ring = hit ? Rgba{90, 86, 80, 255} : Rgba{250, 240, 220, 255};
        for (uint32_t y = 0; y < 40; ++y)
            for (uint32_t x = 0; x < 16; ++x) {
                const int edge = std::min(int(x), 15 - int(x));
                Rgba p = (y / 4) % 2 ? face : ring;
                if (y < 16) p = std::hypot(x - 7.5, y - 15.5) > 8.5 ? kSampleSkillGamePicturesClear : p;  // rounded top
                if (y >= 24)
                    p = std::hypot(x - 7.5, y - 24.0) > 8.5 ? kSampleSkillGamePicturesClear : p;  // rounded bottom
                if (p.a && edge == 0) p = kSampleSkillGamePicturesInk;
                c.At(x, y) = p;
            }
        for (uint32_t y = 40; y < 48; ++y)
            for (uint32_t x = 6; x < 10; ++x) c.At(x, y) = Rgba{110, 76, 40, 255};
        add(0x8909A + static_cast<uint32_t>(hit), c, 2, false);
    }
}

RegisterDirective tilepairgame("tilepairgame", PaintTilePairs);
RegisterDirective arithmeticgame("arithmeticgame", PaintArithmetic);
RegisterDirective rangegame("rangegame", PaintRange);

}  // namespace
}  // namespace kit
