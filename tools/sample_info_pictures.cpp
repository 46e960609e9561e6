// Directives of the sample manifest for the information screens:
//   skillpips FIRST COUNT         strips of 112 x 16: four lit pips, the
//                                 level-5 pip, an unlit one and an ill one
//   abilitybar ID                 104 x 112: the bar's frame, then the rows of
//                                 the base and bonus parts (up to 100, above
//                                 100, while ill)
//   renown ID COLOUR              16 x 16: an unlit and a lit segment
//   intimacy FIRST                five 16 x 16 icons: not met, met, and the
//                                 empty, half and full hearts
//   seal ID SIZE COLOUR           a round seal mark (illness, certificate)
//   emblems FIRST COUNT           16 x 16 faction crests: a ring around one of
//                                 six carved figures, each in its own colour
//   popupsheet ID FRAMES WxH COLOUR  the frames of the waiting popup side by
//                                 side: a wooden frame round paper on which a
//                                 brush circle is drawn stroke by stroke
#include "tools/sample_pictures.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kit {
namespace {


// A round gem of radius r at (cx, cy), lit from the upper left.
void Gem(Canvas& c, double cx, double cy, double r, Rgba colour) {
    for (uint32_t y = 0; y < c.h; ++y)
        for (uint32_t x = 0; x < c.w; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d > r) continue;
            const double light = 1.25 - 0.5 * (d / r) - 0.15 * (dx + dy) / r;
            c.At(x, y) = d > r - 1.2 ? Tint(colour, 0.45) : Tint(colour, light);
        }
}

Rgba Hue(double h) {
    const double r = 0.5 + 0.5 * std::cos(h), g = 0.5 + 0.5 * std::cos(h - 2.1), b = 0.5 + 0.5 * std::cos(h + 2.1);
    return Rgba{static_cast<uint8_t>(70 + 150 * r), static_cast<uint8_t>(70 + 150 * g),
                static_cast<uint8_t>(70 + 150 * b), 255};
}

void PaintSkillPips(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 3, "skillpips FIRST COUNT");
    const uint32_t first = Id(w[1]), count = Id(w[2]);
    for (uint32_t k = 0; k < count; ++k) {
        const Rgba colour = Hue(k * 0.39);
        Canvas c(112, 16);
        for (int cell = 0; cell < 7; ++cell) {
            Canvas pip(16, 16);
            Rgba p = colour;
            if (cell < 4) p = Tint(colour, 0.8 + 0.1 * cell);
            if (cell == 4) p = Rgba{236, 190, 60, 255};
            if (cell == 5) p = Rgba{150, 140, 128, 255};
            if (cell == 6) p = Rgba{128, 96, 150, 255};
            Gem(pip, 8, 8, cell == 5 ? 4.5 : 6.5, p);
            for (uint32_t y = 0; y < 16; ++y)
                for (uint32_t x = 0; x < 16; ++x) c.At(16 * cell + x, y) = pip.At(x, y);
        }
        add(first + k, c, 2, false);
    }
}

void PaintAbilityBar(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 2, "abilitybar ID");
    Canvas c(104, 112);
    // Row 0: a dark groove with a light rim, open where the bar goes.
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 104; ++x) {
            const bool rim = y == 0 || y == 15 || x == 0 || x >= 102;
            if (rim) c.At(x, y) = Rgba{96, 72, 48, 255};
            else if (y == 1 || y == 14) c.At(x, y) = Rgba{160, 136, 104, 255};
        }
    const Rgba rows[6] = {{60, 110, 190, 255}, {80, 170, 90, 255},   {200, 150, 40, 255},
                          {220, 200, 80, 255}, {130, 120, 130, 255}, {170, 150, 170, 255}};
    for (int r = 0; r < 6; ++r)
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 104; ++x) {
                if (y < 3 || y > 12) continue;
                const double light = 1.2 - 0.06 * std::abs(static_cast<int>(y) - 6);
                c.At(x, 16 * (r + 1) + y) = Tint(rows[r], light);
            }
    add(Id(w[1]), c, 2, false);
}

void PaintRenown(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 3, "renown ID COLOUR");
    const Rgba lit = ParseColour(w[2]);
    Canvas c(16, 16);
    for (uint32_t y = 2; y < 14; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            if (x % 8 == 7) continue;
            const bool edge = y == 2 || y == 13 || x % 8 == 0 || x % 8 == 6;
            const Rgba body = x < 8 ? Rgba{200, 190, 170, 255} : lit;
            c.At(x, y) = edge ? Tint(body, 0.55) : body;
        }
    add(Id(w[1]), c, 2, false);
}

void PaintIntimacy(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 2, "intimacy FIRST");
    const uint32_t first = Id(w[1]);
    // Not met and met: a closed and an open eye-like ring.
    for (int met = 0; met < 2; ++met) {
        Canvas c(16, 16);
        Gem(c, 8, 8, 6.5, met ? Rgba{70, 150, 120, 255} : Rgba{150, 150, 150, 255});
        if (!met)
            for (uint32_t x = 4; x < 12; ++x) c.At(x, 8) = Rgba{80, 80, 80, 255};
        add(first + met, c, 2, false);
    }
    // Hearts: empty, half and full.
    for (int fill = 0; fill < 3; ++fill) {
        Canvas c(16, 16);
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 16; ++x) {
                const double u = (x + 0.5 - 8) / 6.5, v = (7 - (y + 0.5)) / 6.5;
                const double a = u * u + v * v - 1;
                const double f = a * a * a - u * u * v * v * v;
                if (f > 0) continue;
                const bool rim = f > -0.06;
                const bool filled = fill == 2 || (fill == 1 && x < 8);
                if (rim) c.At(x, y) = Rgba{120, 30, 40, 255};
                else c.At(x, y) = filled ? Rgba{214, 52, 70, 255} : Rgba{236, 224, 214, 255};
            }
        add(first + 2 + fill, c, 2, false);
    }
}

void PaintSeal(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 4, "seal ID SIZE COLOUR");
    const uint32_t size = Id(w[2]);
    const Rgba colour = ParseColour(w[3]);
    Canvas c(size, size);
    const double r = size / 2.0 - 0.5;
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const double dx = x + 0.5 - size / 2.0, dy = y + 0.5 - size / 2.0;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d > r) continue;
            // A ring and a cross of the seal's carving.
            const bool cut = (d < r - 2.5 && d > r - 4) || std::abs(dx) < size / 12.0 || std::abs(dy) < size / 12.0;
            c.At(x, y) = cut ? Rgba{246, 236, 220, 255} : colour;
        }
    add(Id(w[1]), c, 2, false);
}

// The friendship bar's two pictures: an 80 x 16 groove lit in one colour
// that deepens to the right, so that a part of it reads as a gauge.
void PaintFriendshipBar(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 3, "friendshipbar ID COLOUR");
    const Rgba lit = ParseColour(w[2]);
    Canvas c(80, 16);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 80; ++x) {
            const bool rim = y == 1 || y == 14;
            if (y == 0 || y == 15) continue;
            const double light = (1.25 - 0.05 * std::abs(static_cast<int>(y) - 5)) * (1.0 - 0.004 * x);
            c.At(x, y) = rim ? Tint(lit, 0.5) : (x % 4 == 3 ? Tint(lit, 0.8 * light) : Tint(lit, light));
        }
    add(Id(w[1]), c, 2, false);
}

// The bar's legend: a dark and a light 13 x 13 chip at x 0 and x 16.
void PaintFriendshipLegend(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 4, "friendshiplegend ID BAD GOOD");
    const Rgba chips[2] = {ParseColour(w[2]), ParseColour(w[3])};
    Canvas c(29, 13);
    for (int i = 0; i < 2; ++i)
        for (uint32_t y = 0; y < 13; ++y)
            for (uint32_t x = 0; x < 13; ++x) {
                const bool edge = x == 0 || y == 0 || x == 12 || y == 12;
                c.At(16 * static_cast<uint32_t>(i) + x, y) = edge ? Tint(chips[i], 0.5) : chips[i];
            }
    add(Id(w[1]), c, 2, false);
}

// A check box of 16 x 16: unticked, then ticked, side by side.
void PaintCheckBox(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 3, "checkbox ID COLOUR");
    const Rgba ink = ParseColour(w[2]), paper{244, 234, 210, 255};
    Canvas c(32, 16);
    for (uint32_t face = 0; face < 2; ++face)
        for (uint32_t y = 1; y < 15; ++y)
            for (uint32_t x = 1; x < 15; ++x) {
                const bool rim = x == 1 || y == 1 || x == 14 || y == 14;
                // The tick: a short stroke down and a long one up.
                const int tx = static_cast<int>(x), ty = static_cast<int>(y);
                const bool tick = face == 1 && ((tx >= 4 && tx <= 7 && std::abs(ty - (tx + 4)) <= 1) ||
                                                (tx >= 7 && tx <= 12 && std::abs(ty - (18 - tx)) <= 1));
                c.At(16 * face + x, y) = rim ? ink : tick ? Tint(ink, 0.8) : paper;
            }
    add(Id(w[1]), c, 2, false);
}

// A hollow frame of a size: a two-pixel rim, the inside left clear.
void PaintViewFrame(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 4, "viewframe ID WxH COLOUR");
    const size_t cross = w[2].find('x');
    if (cross == std::string::npos) throw std::runtime_error("viewframe: WxH");
    const uint32_t fw = Id(w[2].substr(0, cross)), fh = Id(w[2].substr(cross + 1));
    const Rgba ink = ParseColour(w[3]);
    Canvas c(fw, fh);
    for (uint32_t y = 0; y < fh; ++y)
        for (uint32_t x = 0; x < fw; ++x)
            if (x < 2 || y < 2 || x + 2 >= fw || y + 2 >= fh) c.At(x, y) = (x + y) % 4 < 2 ? ink : Tint(ink, 0.6);
    add(Id(w[1]), c, 2, false);
}

void PaintPopupSheet(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 5, "popupsheet ID FRAMES WxH COLOUR");
    const uint32_t frames = Id(w[2]);
    const size_t cross = w[3].find('x');
    if (frames == 0 || cross == std::string::npos) throw std::runtime_error("popupsheet: FRAMES and WxH");
    const uint32_t fw = Id(w[3].substr(0, cross)), fh = Id(w[3].substr(cross + 1));
    const Rgba ink = ParseColour(w[4]), wood{122, 80, 42, 255}, paper{238, 226, 200, 255};
    Canvas c(fw * frames, fh);
    const double pi = 3.14159265358979;
    for (uint32_t f = 0; f < frames; ++f) {
        const double reach = 2 * pi * (f + 1) / frames;
        for (uint32_t y = 0; y < fh; ++y)
            for (uint32_t x = 0; x < fw; ++x) {
                const uint32_t edge = std::min(std::min(x, y), std::min(fw - 1 - x, fh - 1 - y));
                Rgba p = edge < 4 ? Shade(wood, edge == 0   ? 0.6
                                                : edge == 3 ? 0.7
                                                            : 1.1)
                                  : Shade(paper, 0.94 + 0.1 * Noise(x * 0.2, y * 0.2, 11, 0, 2));
                const double dx = x + 0.5 - fw / 2.0, dy = y + 0.5 - fh / 2.0;
                const double d = std::sqrt(dx * dx + dy * dy), r = std::min(fw, fh) * 0.3;
                double angle = std::atan2(dx, -dy);
                if (angle < 0) angle += 2 * pi;
                // The stroke thins towards its end, as a brush runs dry.
                const double width = 2.5 + 2.5 * (1 - angle / (2 * pi));
                if (edge >= 4 && angle <= reach && std::abs(d - r) < width)
                    p = Shade(ink, 0.8 + 0.4 * std::abs(d - r) / width);
                c.At(f * fw + x, y) = p;
            }
    }
    add(Id(w[1]), c, 2, false);
}

// A relation marker: a sheet of four 24 x 24 faces (normal, pressed, hover,
// disabled), a rounded square of the relation's colour with a light rim.
void PaintRelationMarker(uint32_t kind, Canvas& c) {
    static const Rgba kColours[6] = {{220, 170, 40, 255}, {110, 160, 220, 255}, {40, 80, 190, 255},
                                     {60, 160, 80, 255},  {150, 150, 140, 255}, {200, 50, 40, 255}};
    for (uint32_t face = 0; face < 4; ++face) {
        Rgba colour = kColours[kind % 6];
        if (face == 1) colour = Shade(colour, 0.7);
        if (face == 2) colour = Tint(colour, 1.3);
        if (face == 3) colour = Rgba{120, 120, 116, 255};
        for (uint32_t y = 0; y < 24; ++y)
            for (uint32_t x = 0; x < 24; ++x) {
                const int dx = std::max({3 - static_cast<int>(x), static_cast<int>(x) - 20, 0});
                const int dy = std::max({3 - static_cast<int>(y), static_cast<int>(y) - 20, 0});
                if (dx * dx + dy * dy > 9) continue;
                const bool rim = x < 2 || y < 2 || x > 21 || y > 21;
                c.At(24 * face + x, y) = rim ? Tint(colour, 1.5) : colour;
            }
    }
}

void PaintEmblems(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 3, "emblems FIRST COUNT");
    const uint32_t first = Id(w[1]), count = Id(w[2]);
    // Between the forces' crests and the bands' stand the six relation markers.
    constexpr uint32_t kMarkers = 200, kMarkerCount = 6;
    for (uint32_t k = 0; k < count; ++k) {
        if (k >= kMarkers && k < kMarkers + kMarkerCount) {
            Canvas sheet(96, 24);
            PaintRelationMarker(k - kMarkers, sheet);
            add(first + k, sheet, 2, false);
            continue;
        }
        const Rgba ink = Tint(Hue(k * 0.83), 0.75), paper{244, 236, 220, 255};
        const int figure = static_cast<int>(k % 6);
        Canvas c(16, 16);
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 16; ++x) {
                const double dx = x + 0.5 - 8, dy = y + 0.5 - 8, d = std::sqrt(dx * dx + dy * dy);
                if (d > 7.6) continue;
                bool cut = false;
                switch (figure) {
                case 0: cut = d < 3.2; break;                                             // a disc
                case 1: cut = std::abs(dx) < 1.3 || std::abs(dy) < 1.3; break;            // a cross
                case 2: cut = std::abs(dx) + std::abs(dy) < 4.5; break;                   // a lozenge
                case 3: cut = std::abs(dx - dy) < 1.4 || std::abs(dx + dy) < 1.4; break;  // a saltire
                case 4: cut = std::abs(dy) < 1.1 || std::abs(dy - 3.5) < 1.0 || std::abs(dy + 3.5) < 1.0; break;
                default: cut = (d < 4.8 && d > 3.0) || d < 1.2; break;  // rings
                }
                c.At(x, y) = d > 6.3 ? ink : (cut ? ink : paper);
            }
        add(first + k, c, 2, false);
    }
}

RegisterDirective skillpips("skillpips", PaintSkillPips);
RegisterDirective abilitybar("abilitybar", PaintAbilityBar);
RegisterDirective renown("renown", PaintRenown);
RegisterDirective intimacy("intimacy", PaintIntimacy);
RegisterDirective seal("seal", PaintSeal);
RegisterDirective friendshipbar("friendshipbar", PaintFriendshipBar);
RegisterDirective friendshiplegend("friendshiplegend", PaintFriendshipLegend);
RegisterDirective checkbox("checkbox", PaintCheckBox);
RegisterDirective viewframe("viewframe", PaintViewFrame);
RegisterDirective emblems("emblems", PaintEmblems);
RegisterDirective popupsheet("popupsheet", PaintPopupSheet);

}  // namespace
}  // namespace kit
