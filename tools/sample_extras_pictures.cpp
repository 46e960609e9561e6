// The pictures of the title menu's extras, four manifest lines:
//   extraspieces       the card back (529664), the page arrows (529675,
//                      529676), the music room's track face, marker and
//                      controls (529745..529750), the page background
//                      pieces and the rate plate (529751..529776), the
//                      catalogue's tabs and overview pictures (529777..529788),
//                      the viewer's cell frame (529789) and the practice's bar
//                      and button face (529790..529793);
//   cardhighlight ID   the hover frames ID (2 x 130 x 202) and ID+1 (2 x 146 x 218);
//   extrapictures      the 80 full pictures (98305.., 800 x 600) and their
//                      thumbnails (98560.., 216 x 162);
//   practiceicons      the mini-game icons (120 x 90) 536584..536604.
// All 8-bit with index 0 clear.
#include "tools/sample_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace kit {
namespace {

// Paints each picture on a canvas in memory and passes the finished canvas with its id to the add
// callback. Four painters, each bound to its own manifest word at the end, share the drawing
// helpers but no mutable state, so they can run alone or in any order. A button's frames lie side
// by side in one canvas, and the face number 0 to 3 that sets a frame's offset also picks its
// shading. Where a canvas is dithered to a palette, that comes after all drawing and before add.
Rgba Mix(Rgba a, Rgba b, double t) {
    return Rgba{Clamp8(a.r + (b.r - a.r) * t), Clamp8(a.g + (b.g - a.g) * t), Clamp8(a.b + (b.b - a.b) * t), 255};
}

// A lacquered plate with a rim; `face` 0 normal, 1 pressed, 2 hover, 3 greyed.
void Plate(Canvas& c, int x0, int y0, int w, int h, Rgba base, int face, int round) {
    // Pressed dims the body and hover lifts it. Greyed keeps 1.0 and swaps the base instead, so
    // greyed plates look alike whatever colour the caller passes.
    const double light = face == 1 ? 0.8 : face == 2 ? 1.2 : 1.0;
    if (face == 3) base = Rgba{128, 124, 118, 255};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int dx = std::min(x, w - 1 - x), dy = std::min(y, h - 1 - y);
            // Pixels beyond the corner's arc are skipped, not cleared, so they keep what the
            // canvas held. With round 4, (1, 1) is hypot(3, 3) = 4.24 from the arc's centre and is
            // left out, while (0, 4) is past the corner square and is drawn.
            if (dx < round && dy < round && std::hypot(round - dx, round - dy) > round) continue;
            Rgba p = Tint(base, light * (0.9 + 0.2 * (1.0 - double(y) / h)));
            // The rim ignores light, so it is the same in the normal, pressed and hover frames.
            if (dx < 2 || dy < 2) p = Tint(base, 0.5);
            c.At(x0 + x, y0 + y) = p;
        }
}

void Triangle(Canvas& c, int x0, int y0, int w, int h, bool right, Rgba colour) {
    for (int y = 0; y < h; ++y) {
        // The row length grows to the middle row and shrinks again: for w 18 and h 20, row 0 gives
        // 0, row 10 gives 10 * 18 * 2 / 20 = 18 and row 19 gives 1. Dividing last keeps the
        // integer division from cutting the slope to nothing.
        const int span = (h / 2 - std::abs(y - h / 2)) * w * 2 / h;
        for (int i = 0; i < span && i < w; ++i) c.At(right ? x0 + i : x0 + w - 1 - i, y0 + y) = colour;
    }
}

void Square(Canvas& c, int x0, int y0, int s, Rgba colour) { Fill(c, x0, y0, s, s, colour); }

void Arrow(Canvas& c, bool right, int faceW, int faceH, Rgba base) {
    for (int f = 0; f < 4; ++f) {
        Plate(c, f * faceW, 0, faceW, faceH, base, f, 4);
        // The pressed frame's triangle moves one pixel right and down, while its plate stays in
        // place.
        const int d = f == 1 ? 1 : 0;
        const Rgba gold = f == 3 ? Rgba{190, 186, 178, 255} : Rgba{240, 204, 110, 255};
        Triangle(c, f * faceW + faceW / 4 + d, faceH / 4 + d, faceW / 2, faceH / 2, right, gold);
    }
}

void PaintPieces(const std::vector<std::string>&, const AddPicture& add) {
    const Rgba lacquer{128, 44, 36, 255}, wood{150, 104, 60, 255}, paper{226, 210, 176, 255};
    {
        Canvas c(120, 192);
        Plate(c, 0, 0, 120, 192, Rgba{70, 46, 90, 255}, 0, 8);
        for (int y = 16; y < 176; y += 12)
            for (int x = 16; x < 104; ++x) c.At(x, y) = Rgba{200, 170, 90, 255};
        DrawBrushText(c, "卡", 36, 72, 48, Rgba{236, 214, 150, 255}, false);
        add(529664, c, 2, false);
    }
    for (int k = 0; k < 2; ++k) {
        Canvas c(96, 40);
        Arrow(c, k == 1, 24, 40, lacquer);
        add(529675 + k, c, 2, false);
    }
    // The music room (its ninth row's band is drawn from decoration pieces):
    // the track face, the marker's ten frames and the four controls.
    {
        Canvas face(4 * 188, 44);
        for (int f = 0; f < 4; ++f) Plate(face, 188 * f, 0, 188, 44, paper, f, 6);
        add(529745, face, 2, false);
        Canvas marker(188, 440);
        for (int f = 0; f < 10; ++f) {
            for (int i = 0; i < 188; ++i)
                for (int t = 0; t < 3; ++t) {
                    const Rgba glow = Mix(Rgba{240, 190, 60, 255}, Rgba{255, 250, 200, 255}, (f % 5) / 4.0);
                    // Dashes of 16 pixels with gaps of 8 slide 8 pixels left per frame along the
                    // top edge. The bottom edge mirrors the index, so its dashes slide right.
                    if ((i + 8 * f) % 24 < 16) {
                        marker.At(i, 44 * f + t) = glow;
                        marker.At(187 - i, 44 * f + 43 - t) = glow;
                    }
                }
            for (int y = 0; y < 44; ++y)
                for (int t = 0; t < 3; ++t) {
                    if ((y + 4 * f) % 12 < 8)
                        marker.At(t, 44 * f + y) = marker.At(187 - t, 44 * f + y) = Rgba{240, 200, 80, 255};
                }
        }
        add(529746, marker, 2, false);
        // The order fixes the ids: 529747 next, 529748 stop, 529749 play, 529750 previous.
        const char* kinds[4] = {"next", "stop", "play", "previous"};
        for (int k = 0; k < 4; ++k) {
            Canvas ctl(240, 40);
            for (int f = 0; f < 4; ++f) {
                Plate(ctl, 60 * f, 0, 60, 40, Rgba{60, 90, 120, 255}, f, 6);
                const Rgba mark = f == 3 ? Rgba{190, 186, 178, 255} : Rgba{244, 232, 190, 255};
                const int d = f == 1 ? 1 : 0, x = 60 * f + d;
                const std::string kind = kinds[k];
                if (kind == "play") Triangle(ctl, x + 22, 10 + d, 18, 20, true, mark);
                if (kind == "stop") Square(ctl, x + 21, 11 + d, 18, mark);
                if (kind == "next") {
                    Triangle(ctl, x + 16, 12 + d, 12, 16, true, mark);
                    Triangle(ctl, x + 30, 12 + d, 12, 16, true, mark);
                }
                if (kind == "previous") {
                    Triangle(ctl, x + 18, 12 + d, 12, 16, false, mark);
                    Triangle(ctl, x + 32, 12 + d, 12, 16, false, mark);
                }
            }
            add(529747 + k, ctl, 2, false);
        }
    }
    // The page background: one middle piece, then for each of the six styles
    // a left and a right piece and a bottom and a top strip.
    const Rgba styles[6] = {{150, 60, 50, 255},  {60, 100, 150, 255}, {80, 130, 80, 255},
                            {140, 110, 50, 255}, {110, 70, 130, 255}, {70, 110, 110, 255}};
    {
        Canvas middle(720, 380);
        PaintTexture(middle, "paper", paper, 529751, 0);
        DitherToPalette(middle);
        add(529751, middle, 2, false);
        Canvas plate(176, 40);
        Plate(plate, 0, 0, 176, 40, wood, 0, 8);
        DrawBrushText(plate, "蒐集", 8, 6, 28, Rgba{250, 236, 200, 255}, false);
        add(529752, plate, 2, false);
    }
    // Each style takes two side ids and, in a second block, two strip ids: style 2 gets 529757 and
    // 529758, then 529769 and 529770. Both ids of a pair receive the same canvas.
    for (int s = 0; s < 6; ++s) {
        Canvas side(40, 380), top(800, 40);
        PaintTexture(side, "wood", styles[s], 529753 + 2 * s, 0);
        PaintTexture(top, "lacquer", styles[s], 529766 + 2 * s, 0);
        for (uint32_t x = 0; x < top.w; ++x)
            for (int t = 0; t < 3; ++t) top.At(x, 36 + t) = Rgba{210, 176, 90, 255};
        DitherToPalette(side);
        DitherToPalette(top);
        add(529753 + 2 * s, side, 2, false);
        add(529754 + 2 * s, side, 2, false);
        add(529765 + 2 * s, top, 2, false);
        add(529766 + 2 * s, top, 2, false);
    }
    // Tabs (two halves: normal, raised) and the overview pictures.
    const char* glyphs[6] = {"人", "稱", "景", "武", "戰", "秘"};
    // Moves colour and glyph together, for the overview pictures alone; the tabs stay in category
    // order. Slot 2 shows category 3, so 529785 uses styles[3] while tab 529779 uses styles[2].
    const int overviewOf[6] = {0, 1, 3, 4, 2, 5};  // picture order 529783.. by category
    for (int k = 0; k < 6; ++k) {
        Canvas tab(224, 40);
        Plate(tab, 0, 0, 112, 40, Tint(styles[k], 0.8), 0, 8);
        Plate(tab, 112, 0, 112, 40, Tint(styles[k], 1.15), 2, 8);
        add(529777 + k, tab, 2, false);
        Canvas ov(120, 192);
        Plate(ov, 0, 0, 120, 192, styles[overviewOf[k]], 0, 10);
        DrawBrushText(ov, glyphs[overviewOf[k]], 50, 40, 56, Rgba{250, 236, 200, 255}, false);
        add(529783 + k, ov, 2, false);
    }
    {
        Canvas frame(4 * 232, 200);
        for (int f = 0; f < 4; ++f) {
            Plate(frame, 232 * f, 0, 232, 200, wood, f, 8);
            // The dark window has the 216 x 162 of the thumbnails from PaintExtraPictures, so the
            // two sizes must change together.
            Fill(frame, 232 * f + 8, 8, 216, 162, Rgba{50, 40, 36, 255});
        }
        add(529789, frame, 2, false);
    }
    {
        Canvas left(56, 64), middle(16, 64), right(200, 64);
        for (Canvas* c : {&left, &middle, &right}) {
            PaintTexture(*c, "paper", Rgba{222, 206, 168, 255}, 529790, 0);
            // Rows 0 and 1 are gold in all three pieces, so the line runs on unbroken when they
            // stand side by side.
            for (uint32_t x = 0; x < c->w; ++x) c->At(x, 0) = c->At(x, 1) = Rgba{210, 176, 90, 255};
        }
        add(529790, left, 2, false);
        add(529791, middle, 2, false);
        add(529792, right, 2, false);
        Canvas face(4 * 126, 118);
        for (int f = 0; f < 4; ++f) Plate(face, 126 * f, 0, 126, 118, paper, f, 8);
        add(529793, face, 2, false);
    }
}

void PaintHighlight(const std::vector<std::string>& w, const AddPicture& add) {
    // Base 0 accepts decimal, hex with 0x and octal with a leading 0. A missing argument makes
    // at() throw, and a word that is no number makes stoul throw.
    const uint32_t first = static_cast<uint32_t>(std::stoul(w.at(1), nullptr, 0));
    // These exceed the 120 x 192 card back by 10 and 26 pixels each way, which leaves 5 and 13 on
    // each side when centred.
    const int sizes[2][2] = {{130, 202}, {146, 218}};
    for (int k = 0; k < 2; ++k) {
        const int cw = sizes[k][0], ch = sizes[k][1];
        Canvas c(2 * cw, ch);
        for (int half = 0; half < 2; ++half) {
            const Rgba colour = half ? Rgba{255, 120, 60, 255} : Rgba{250, 220, 110, 255};
            const int band = k == 0 ? 4 : 6;
            for (int y = 0; y < ch; ++y)
                for (int x = 0; x < cw; ++x)
                    if (x < band || y < band || x >= cw - band || y >= ch - band) c.At(half * cw + x, y) = colour;
        }
        add(first + k, c, 2, false);
    }
}

// A painted scene per picture: sky and ground of the picture's own colours,
// a sun, hills and the picture's number in brush script.
void PaintScene(Canvas& c, uint32_t i) {
    // The colours and the sun's position cycle with the coprime periods 7, 5, 9 and 4, so a
    // combination returns only after 1260 pictures, far past the 80 drawn.
    const Rgba sky = Mix(Rgba{60, 80, 140, 255}, Rgba{230, 150, 90, 255}, (i % 7) / 6.0);
    const Rgba ground = Mix(Rgba{50, 90, 50, 255}, Rgba{120, 90, 60, 255}, (i % 5) / 4.0);
    // Lengths are given for a canvas 800 wide, so the thumbnail, at 216 / 800 = 0.27, shows the
    // same scene. Picture 10 has its sun at (210, 140) in full size and at (56.7, 37.8) in the
    // thumbnail.
    const double scale = c.w / 800.0;
    const double sunX = (150 + 60 * (i % 9)) * scale, sunY = (120 + 10 * (i % 4)) * scale;
    for (uint32_t y = 0; y < c.h; ++y) {
        const double t = double(y) / c.h;
        for (uint32_t x = 0; x < c.w; ++x) {
            // The ridge stays between 0.52 and 0.68 of the height. The sun's disc reaches row 190
            // of 600 at the lowest, so painting it last never covers a hill.
            const double hill = c.h * (0.6 + 0.08 * std::sin(x / (60.0 * scale) + i));
            Rgba p = y < hill ? Mix(sky, Rgba{250, 240, 220, 255}, t * 0.6) : Tint(ground, 1.1 - 0.4 * t);
            if (std::hypot(x - sunX, y - sunY) < 40 * scale) p = Rgba{250, 230, 170, 255};
            c.At(x, y) = p;
        }
    }
}

void PaintExtraPictures(const std::vector<std::string>&, const AddPicture& add) {
    for (uint32_t i = 0; i < 80; ++i) {
        Canvas full(800, 600);
        PaintScene(full, i);
        char number[8];
        std::snprintf(number, sizeof number, "%u", i + 1);
        DrawBrushText(full, i < 70 ? "事" : "典", 620, 420, 120, Rgba{40, 30, 30, 255}, false);
        DitherToPalette(full);
        add(98305 + i, full, 2, false);
        // The thumbnail is painted anew, not shrunk from the full canvas, so its text has its own
        // position and size to keep in step.
        Canvas thumb(216, 162);
        PaintScene(thumb, i);
        DrawBrushText(thumb, i < 70 ? "事" : "典", 160, 110, 40, Rgba{40, 30, 30, 255}, false);
        DitherToPalette(thumb);
        add(98560 + i, thumb, 2, false);
    }
}

void PaintPracticeIcons(const std::vector<std::string>&, const AddPicture& add) {
    // The eighteen games, then the settings' two rows that have no game here.
    const char* glyphs[20] = {"商", "破", "渠", "金", "木", "計", "搜", "樂", "藥", "陣",
                              "弩", "弓", "算", "畫", "矢", "骰", "牌", "賭", "武", "戰"};
    // Paired with glyphs by index, so both arrays must be edited together. The ids jump: k 15 is
    // 536602, and the last two go back to 536599 and 536600.
    const uint32_t ids[20] = {536584, 536585, 536586, 536587, 536588, 536589, 536590, 536591, 536592, 536593,
                              536594, 536595, 536596, 536597, 536598, 536602, 536603, 536604, 536599, 536600};
    for (int k = 0; k < 20; ++k) {
        Canvas c(120, 90);
        const Rgba ground = Mix(Rgba{150, 70, 50, 255}, Rgba{60, 110, 150, 255}, (k % 6) / 5.0);
        PaintTexture(c, "silk", ground, ids[k], 0);
        for (uint32_t y = 0; y < c.h; ++y)
            for (uint32_t x = 0; x < c.w; ++x) {
                const double d = std::hypot(x + 0.5 - 60, y + 0.5 - 45);
                if (d < 34) c.At(x, y) = Rgba{240, 228, 200, 255};
                if (x < 2 || y < 2 || x + 2 >= c.w || y + 2 >= c.h) c.At(x, y) = Tint(ground, 0.5);
            }
        DrawBrushText(c, glyphs[k], 36, 20, 48, Tint(ground, 0.6), false);
        DitherToPalette(c);
        add(ids[k], c, 2, false);
    }
}

// These objects register the painters as they are constructed at static initialisation. No other
// code can name them, so a linker may drop this object file if it sits in a static library.
RegisterDirective extraspieces("extraspieces", PaintPieces);
RegisterDirective cardhighlight("cardhighlight", PaintHighlight);
RegisterDirective extrapictures("extrapictures", PaintExtraPictures);
RegisterDirective practiceicons("practiceicons", PaintPracticeIcons);

}  // namespace
}  // namespace kit
