// The new game's pictures, one manifest line each:
//   newgame            the backdrop (529671), the scenario preview's frame
//                      (529695, 560 x 560, a clear window), its description
//                      plate (529692), the buttons (529674 back, 529693
//                      recommended, 529694 scenario; four faces side by side)
//                      and the five story panels (529686..529690, 672 x 92)
//   scenarioscenes FIRST COUNT   the scenarios' pictures (464 x 290)
#include "tools/sample_pictures.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kit {
namespace {

// A wooden frame band of `band` pixels around a clear window (or a filled
// paper centre).
void PaintBoard(Canvas& c, int band, Rgba wood, bool paperCentre, uint32_t seed) {
    for (uint32_t y = 0; y < c.h; ++y)
        for (uint32_t x = 0; x < c.w; ++x) {
            const int edge = std::min({static_cast<int>(x), static_cast<int>(y), static_cast<int>(c.w - 1 - x),
                                       static_cast<int>(c.h - 1 - y)});
            const double n = Noise(x / 7.0, y / 7.0, seed, 0, 3);
            if (edge < band) {
                // Bevel: light on the outer rim, dark on the inner one.
                const double f = edge < 2 ? 1.25 : edge >= band - 2 ? 0.6 : 0.85 + 0.3 * n;
                c.At(x, y) = Tint(wood, f);
            } else if (paperCentre) {
                c.At(x, y) = Tint(Rgba{70, 58, 44, 255}, 0.85 + 0.3 * n);
            }
        }
}

// Four faces (normal, pressed, hover, disabled) of a rounded plate side by side.
void PaintButtonFaces(Canvas& c, uint32_t faceW, Rgba colour) {
    for (int state = 0; state < 4; ++state) PaintPlatePiece(c, faceW * state, faceW, true, true, colour, state);
}

// A scene for a scenario: sky, far hills, a castle roof and the sea, in the
// scenario's own light.
void PaintScene(Canvas& c, int k, uint32_t seed) {
    static const Rgba kSky[6] = {{200, 170, 120, 255}, {150, 180, 210, 255}, {220, 150, 110, 255},
                                 {120, 140, 170, 255}, {190, 200, 170, 255}, {170, 120, 140, 255}};
    const Rgba sky = kSky[k % 6];
    const double hill1 = 0.45 + 0.05 * (k % 3), hill2 = 0.62;
    for (uint32_t y = 0; y < c.h; ++y)
        for (uint32_t x = 0; x < c.w; ++x) {
            const double u = x / static_cast<double>(c.w), v = y / static_cast<double>(c.h);
            const double n = Noise(x / 23.0, y / 23.0, seed, 0, 4);
            const double far = hill1 + 0.08 * std::sin(u * 7 + k) + 0.05 * n;
            const double near = hill2 + 0.06 * std::sin(u * 4 + 2 * k + 1) + 0.04 * n;
            Rgba p;
            if (v > 0.82) p = Tint(Rgba{60, 90, 120, 255}, 0.8 + 0.3 * Noise(x / 6.0, y / 3.0, seed + 7, 0, 2));
            else if (v > near) p = Tint(Rgba{70, 96, 60, 255}, 0.7 + 0.4 * n);
            else if (v > far) p = Tint(Rgba{110, 120, 120, 255}, 0.8 + 0.3 * n);
            else p = Tint(sky, 0.9 + 0.2 * v + 0.1 * n);
            c.At(x, y) = p;
        }
    // A castle keep on the near hills.
    const int cx = static_cast<int>(c.w) * (2 + k % 3) / 6, base = static_cast<int>(c.h * hill2);
    for (int tier = 0; tier < 3; ++tier) {
        const int half = 34 - tier * 9, top = base - 22 * (tier + 1);
        for (int y = top; y < top + 22; ++y)
            for (int x = cx - half; x <= cx + half; ++x) {
                if (x < 0 || y < 0 || x >= static_cast<int>(c.w) || y >= static_cast<int>(c.h)) continue;
                const bool roof = y < top + 7;
                c.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) =
                    roof ? Rgba{50, 50, 60, 255} : Rgba{230, 226, 210, 255};
            }
    }
}

void PaintNewGame(const std::vector<std::string>& w, const AddPicture& add) {
    {
        Canvas c(800, 600);
        PaintPanel(c, Rgba{184, 160, 120, 255}, 529671, "立志");
        add(529671, c, 1, false);
    }
    {
        Canvas c(560, 560);
        PaintBoard(c, 18, Rgba{120, 80, 44, 255}, false, 529695);
        // A clear window for the scenario's picture, a lower one for its text.
        for (uint32_t y = 0; y < c.h; ++y)
            for (uint32_t x = 0; x < c.w; ++x) {
                const bool scene = x >= 48 && x < 512 && y >= 19 && y < 309;
                const bool text = x >= 14 && x < 546 && y >= 320 && y < 472;
                if (scene || text) c.At(x, y) = Rgba{};
                else if (x >= 18 && x < 542 && y >= 18 && y < 542)
                    c.At(x, y) = Tint(Rgba{150, 112, 70, 255}, 0.85 + 0.3 * Noise(x / 9.0, y / 9.0, 5, 0, 3));
            }
        DitherToPalette(c);
        add(529695, c, 2, false);
    }
    {
        Canvas c(532, 152);
        // A thin rim: the text is written from its second row down.
        PaintBoard(c, 2, Rgba{100, 70, 40, 255}, true, 529692);
        add(529692, c, 1, false);
    }
    const struct {
        uint32_t id, w, h;
        Rgba colour;
    } kButtons[] = {{529674, 96, 40, {190, 150, 100, 255}},
                    {529693, 308, 52, {200, 120, 90, 255}},
                    {529694, 308, 52, {214, 190, 140, 255}}};
    for (const auto& b : kButtons) {
        Canvas c(b.w * 4, b.h);
        PaintButtonFaces(c, b.w, b.colour);
        DitherToPalette(c);
        add(b.id, c, 2, false);
    }
    static const Rgba kPanels[5] = {
        {196, 150, 110, 255}, {150, 150, 170, 255}, {170, 140, 150, 255}, {140, 170, 180, 255}, {200, 180, 120, 255}};
    for (uint32_t k = 0; k < 5; ++k) {
        Canvas c(672, 92);
        PaintBoard(c, 4, Tint(kPanels[k], 0.6), false, 529686 + k);
        for (uint32_t y = 4; y < 88; ++y)
            for (uint32_t x = 4; x < 668; ++x)
                c.At(x, y) = Tint(kPanels[k], 0.9 + 0.2 * Noise(x / 11.0, y / 11.0, 529686 + k, 0, 3));
        // The portrait's sunken square.
        for (uint32_t y = 5; y < 87; ++y)
            for (uint32_t x = 29; x < 111; ++x) c.At(x, y) = Tint(kPanels[k], 0.55);
        DitherToPalette(c);
        add(529686 + k, c, 2, false);
    }
    (void)w;
}

void PaintScenarioScenes(const std::vector<std::string>& w, const AddPicture& add) {
    if (w.size() < 3) throw std::runtime_error("scenarioscenes FIRST COUNT");
    const uint32_t first = static_cast<uint32_t>(std::stoul(w[1], nullptr, 0));
    const uint32_t count = static_cast<uint32_t>(std::stoul(w[2], nullptr, 0));
    for (uint32_t k = 0; k < count; ++k) {
        Canvas c(464, 290);
        PaintScene(c, static_cast<int>(k), first + k);
        add(first + k, c, 1, false);
    }
}

RegisterDirective newgame("newgame", PaintNewGame);
RegisterDirective scenarioscenes("scenarioscenes", PaintScenarioScenes);

}  // namespace
}  // namespace kit
