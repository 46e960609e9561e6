// The settings windows' pictures, two manifest lines:
//   volumearrows FIRST
// draws the volume arrows FIRST (down) and FIRST+1 (up), each a strip of
// four 24 x 40 faces (normal, pressed, hover, disabled);
//   minigamepreviews FIRST
// draws the sixteen mini-game previews FIRST..FIRST+15 (80 x 64): a small
// painted ground with the game's character in brush script. All 8-bit,
// index 0 clear.
#include "tools/sample_pictures.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace kit {
namespace {

// One face of an arrow: a lacquered plate with a golden triangle pointing
// left (down) or right (up); pressed sits lower and darker, hover brighter,
// disabled grey.
void PaintArrowFace(Canvas& c, int x0, bool up, int face, uint32_t seed) {
    const Rgba base = face == 3 ? Rgba{120, 116, 110, 255} : Rgba{128, 44, 36, 255};
    const double light = face == 1 ? 0.8 : face == 2 ? 1.2 : 1.0;
    const Rgba gold = face == 3 ? Rgba{180, 176, 168, 255} : Tint(Rgba{236, 196, 96, 255}, light);
    const int dy = face == 1 ? 2 : 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 24; ++x) {
            const bool corner = (x < 2 || x > 21) && (y < 2 || y > 37);
            if (corner) continue;
            const double n = Noise((x0 + x) / 5.0, y / 5.0, seed, 0, 2);
            Rgba p = Tint(base, (0.8 + 0.35 * n) * light);
            if (x == 0 || x == 23 || y == 0 || y == 39) p = Tint(base, 0.5);
            // The triangle: 12 wide, 20 high, centred.
            const int ty = y - 10 - dy, tx = up ? x - 6 : 17 - x;
            if (ty >= 0 && ty < 20 && tx >= 0 && tx < 12 && std::abs(ty - 10) <= 10 - tx * 10 / 12) p = gold;
            c.At(static_cast<uint32_t>(x0 + x), static_cast<uint32_t>(y)) = p;
        }
}

struct Preview {
    const char* glyph;
    Rgba ground;
};
const Preview kPreviews[16] = {
    {"破", {150, 70, 50, 255}},  {"渠", {70, 120, 150, 255}},  {"金", {190, 150, 60, 255}}, {"木", {130, 100, 60, 255}},
    {"計", {90, 80, 130, 255}},  {"搜", {80, 120, 90, 255}},   {"樂", {150, 90, 120, 255}}, {"藥", {90, 130, 80, 255}},
    {"陣", {120, 70, 60, 255}},  {"弩", {100, 100, 110, 255}}, {"弓", {140, 110, 70, 255}}, {"算", {60, 100, 120, 255}},
    {"畫", {160, 120, 90, 255}}, {"矢", {110, 90, 70, 255}},   {"武", {140, 50, 40, 255}},  {"戰", {90, 90, 60, 255}},
};

void PaintPreview(Canvas& c, const Preview& p, uint32_t seed) {
    PaintTexture(c, "silk", p.ground, seed, 0);
    // A pale disc behind the character, like a seal on the silk.
    const double cx = c.w / 2.0, cy = c.h / 2.0;
    for (uint32_t y = 0; y < c.h; ++y)
        for (uint32_t x = 0; x < c.w; ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (d < 26) c.At(x, y) = Tint(Rgba{240, 228, 200, 255}, 0.9 + 0.1 * Noise(x / 4.0, y / 4.0, seed, 0, 2));
            else if (d < 28) c.At(x, y) = Tint(p.ground, 0.6);
            if (x == 0 || y == 0 || x + 1 == c.w || y + 1 == c.h) c.At(x, y) = Tint(p.ground, 0.45);
        }
    DrawBrushText(c, p.glyph, static_cast<int>(cx) - 18, static_cast<int>(cy) - 20, 36, Tint(p.ground, 0.55), false);
}

uint32_t FirstId(const std::vector<std::string>& words) {
    return static_cast<uint32_t>(std::stoul(words.at(1), nullptr, 0));
}

void PaintVolumeArrows(const std::vector<std::string>& words, const AddPicture& add) {
    const uint32_t first = FirstId(words);
    for (uint32_t arrow = 0; arrow < 2; ++arrow) {
        Canvas c(96, 40);
        for (int face = 0; face < 4; ++face) PaintArrowFace(c, face * 24, arrow == 1, face, first + arrow);
        DitherToPalette(c);
        add(first + arrow, c, 2, false);
    }
}

void PaintMiniGamePreviews(const std::vector<std::string>& words, const AddPicture& add) {
    const uint32_t first = FirstId(words);
    for (uint32_t k = 0; k < 16; ++k) {
        Canvas c(80, 64);
        PaintPreview(c, kPreviews[k], first + k);
        DitherToPalette(c);
        add(first + k, c, 2, false);
    }
}

RegisterDirective volumeArrows("volumearrows", PaintVolumeArrows);
RegisterDirective miniGamePreviews("minigamepreviews", PaintMiniGamePreviews);

}  // namespace
}  // namespace kit
