// The officer editor's pictures: the face parts of the sample pack at the
// full figure's size (304 x 400) and at the small face's (80 x 80), the face
// groups' sample pictures and the face editor's arrows.
#include "tools/face_pack_writer.h"
#include "tools/sample_pictures.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kit {
namespace {


// Draws face parts from formulas: PartAt gives the colour of a part at one point of the 304 x 400
// figure, and the painters sample it at full size, as a small crop or layered into a whole face.
// The part's group mask picks a look, which sets the skin, hair and head radii that features are
// placed by. Within a category the first matching shape returns, so the order of the tests decides
// what overlaps what. In is the shared ellipse test, edge included; its radii must not be zero.
bool In(double x, double y, double cx, double cy, double rx, double ry) {
    const double dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

// A part for all groups (0xFF) and an empty mask both give 1. Otherwise the lowest bit wins: 0x24,
// groups 2 and 5, gives 2, so that part has group 2's look in both groups.
int LowestGroup(uint8_t groups) {
    for (int g = 0; g < 8; ++g)
        if (groups & (1u << g)) return groups == 0xFF ? 1 : g;
    return 1;
}

// rx and ry are the half axes of the head's ellipse around (kCx, kCy), in figure pixels.
struct Look {
    Rgba skin, hair;
    bool female;
    double rx, ry;
};

Look GroupLook(int g) {
    static const Rgba skins[8] = {{236, 204, 170, 255}, {228, 190, 150, 255}, {190, 140, 100, 255},
                                  {220, 186, 156, 255}, {242, 212, 186, 255}, {200, 150, 112, 255},
                                  {240, 208, 180, 255}, {246, 218, 194, 255}};
    Look l;
    l.skin = skins[g & 7];
    l.hair = g == 3 ? Rgba{168, 164, 160, 255} : Rgba{34, 26, 22, 255};
    l.female = g >= 4;
    l.rx = l.female ? 58 : 66;
    l.ry = g == 7 ? 74 : (l.female ? 80 : 86);
    return l;
}

constexpr double kCx = 152, kCy = 190;

// The part's colour at a point of the full figure (alpha 0 outside it).
Rgba PartAt(const FacePackEntry& e, double x, double y) {
    const int g = LowestGroup(e.groups);
    const Look l = GroupLook(g);
    // The product wraps at 32 bits and its top byte becomes a stable variant number from 0 to 255.
    // Part 1 gives 158, so its eyes get h = 4.5 + 158 % 3 = 6.5.
    const uint32_t v = e.part * 2654435761u >> 24;
    // Falls from 1.05 at the head's left edge to 0.9 at its right.
    const double light = 1.05 - 0.15 * (x - kCx + l.rx) / (2 * l.rx);
    switch (e.category) {
    case 0:
        if (In(x, y, kCx, kCy, l.rx, l.ry)) return Shade(l.skin, light);
        // The ears are centred on the head's edge; as the head is tested first, only their outer
        // halves show.
        if (In(x, y, kCx - l.rx, kCy, 10, 18) || In(x, y, kCx + l.rx, kCy, 10, 18)) return Shade(l.skin, 0.9);
        if (y > 240 && y < 300 && std::abs(x - kCx) < (l.female ? 22 : 28)) return Shade(l.skin, 0.88);
        return {};
    case 1:
        for (int side = -1; side <= 1; side += 2) {
            const double ex = kCx + side * l.rx * 0.42, ey = kCy - 6;
            const double h = 4.5 + (v % 3);
            // The pupil must come before the white, which would otherwise cover it. Its height is
            // capped by h so that it stays within a narrow eye.
            if (In(x, y, ex + side, ey, 5, std::min(5.0, h))) return {28, 22, 18, 255};
            if (In(x, y, ex, ey, 13, h)) return {248, 244, 236, 255};
            if (std::abs(y - (ey - h - 1)) < 1.2 && std::abs(x - ex) < 13) return Shade(l.hair, 1.0);
        }
        return {};
    case 2:
        for (int side = -1; side <= 1; side += 2) {
            // The sign product is -1 over both brows, since each stays on its own side of kCx, so
            // both ends of a brow rise from its middle.
            const double ex = kCx + side * l.rx * 0.42,
                         by = kCy - 26 + std::abs(x - ex) * (0.12 + (v % 3) * 0.05) * side * (x > kCx ? -1 : 1);
            if (std::abs(y - by) < 2.0 + (v % 2) && std::abs(x - ex) < 17 - (l.female ? 4 : 0)) return l.hair;
        }
        return {};
    case 3: {
        const double my = kCy + l.ry * 0.52, w = 14 + (v % 4) * 2;
        if (l.female && In(x, y, kCx, my, w * 0.8, 3.5)) return {196, 64, 72, 255};
        if (std::abs(y - (my - std::abs(x - kCx) * 0.08)) < 1.6 && std::abs(x - kCx) < w) return {150, 60, 60, 255};
        if (std::abs(x - kCx - 2) < 1.6 && y > kCy + 4 && y < kCy + 28) return Shade(l.skin, 0.75);
        return {};
    }
    case 4:
        if (e.piece == 2) {
            // The back of the hair, behind the head.
            if (In(x, y, kCx, kCy - 14, l.rx + 10, l.ry + 8) && y < kCy + 14) return l.hair;
            if (l.female && y > kCy && y < 330 && std::abs(x - kCx) < l.rx + 10 && std::abs(x - kCx) > l.rx - 14)
                return Shade(l.hair, 0.9);
            return {};
        }
        // The front: the hairline and a topknot or a bun.
        if (In(x, y, kCx, kCy, l.rx + 1, l.ry + 1) && y < kCy - l.ry * (0.42 + (v % 3) * 0.04)) return l.hair;
        if (In(x, y, kCx, kCy - l.ry - (l.female ? 14 : 10), l.female ? 34 : 20, l.female ? 24 : 18))
            return Shade(l.hair, 1.2);
        return {};
    case 5: {
        static const Rgba robes[6] = {{120, 40, 40, 255}, {40, 70, 120, 255}, {50, 100, 60, 255},
                                      {110, 80, 40, 255}, {80, 50, 100, 255}, {60, 60, 60, 255}};
        const Rgba robe = robes[(e.part + g) % 6];
        // Half the robe's width: 60 at row 280 and 150 at row 380.
        const double spread = 60 + (y - 280) * 0.9;
        if (y >= 280 && std::abs(x - kCx) < spread) {
            const double collar = std::abs(std::abs(x - kCx) - (y - 270) * 0.55);
            if (collar < 7) return {235, 228, 210, 255};
            return Shade(robe, 0.9 + 0.15 * std::sin(x * 0.07 + y * 0.03));
        }
        return {};
    }
    case 6:
        // The y limit keeps the beard's ellipse from climbing over the mouth.
        if (In(x, y, kCx, kCy + l.ry * 0.85, l.rx * (e.part == 300 ? 0.55 : 0.35), l.ry * 0.4) && y > kCy + 52)
            return l.hair;
        if (std::abs(y - (kCy + 36)) < 2.5 && std::abs(x - kCx) < 26 && std::abs(x - kCx) > 6) return l.hair;
        return {};
    case 7:
        if (In(x, y, kCx, kCy - l.ry - 12, l.rx * 0.75, 26) ||
            (y > kCy - l.ry - 14 && y < kCy - l.ry + 8 && std::abs(x - kCx) < l.rx + 14))
            return e.part == 320 ? Rgba{30, 30, 36, 255} : Rgba{120, 30, 30, 255};
        return {};
    case 8:
        if (e.part == 202) {
            if (In(x, y, kCx + 46, kCy - l.ry - 6, 9, 9)) return {220, 40, 60, 255};
            if (std::abs(y - (kCy - l.ry - 6 + (x - kCx - 46) * 0.3)) < 2 && x > kCx + 20 && x < kCx + 96)
                return {222, 180, 60, 255};
            return {};
        }
        if (In(x, y, kCx - l.rx - 2, kCy + 24, 4, 4)) return {236, 210, 120, 255};
        return {};
    default: return {};
    }
}

// Paints the part into a canvas whose origin is at (ox, oy) of the figure,
// scaled by `scale` (figure pixels per canvas pixel: 1 / scale).
void PaintPart(Canvas& c, const FacePackEntry& e, double ox, double oy, double scale) {
    // Adding 0.5 samples at the pixel's centre; dividing by scale turns canvas pixels into figure
    // pixels.
    for (uint32_t y = 0; y < c.h; ++y)
        for (uint32_t x = 0; x < c.w; ++x) c.At(x, y) = PartAt(e, ox + (x + 0.5) / scale, oy + (y + 0.5) / scale);
}

// faceparts BASE: the full-figure parts of the sample pack.
void PaintFaceParts(const std::vector<std::string>& w, const AddPicture& add) {
    if (w.size() < 2) throw std::runtime_error("faceparts BASE");
    const uint32_t base = Id(w[1]);
    std::vector<uint16_t> done;
    for (const FacePackEntry& e : SampleFacePack()) {
        // A part listed more than once is painted once, with the groups of its first entry.
        if (std::find(done.begin(), done.end(), e.part) != done.end()) continue;
        done.push_back(e.part);
        Canvas c(304, 400);
        PaintPart(c, e, 0, 0, 1.0);
        add(base + e.part, c, 1, true);
    }
}

// smallfaceparts BASE: the same parts as the small faces show them.
void PaintSmallFaceParts(const std::vector<std::string>& w, const AddPicture& add) {
    if (w.size() < 2) throw std::runtime_error("smallfaceparts BASE");
    const uint32_t base = Id(w[1]);
    std::vector<uint16_t> done;
    for (const FacePackEntry& e : SampleFacePack()) {
        if (std::find(done.begin(), done.end(), e.second) != done.end()) continue;
        done.push_back(e.second);
        Canvas c(80, 80);
        // PartAt reads part for the variant and the special cases, so a copy carries the second
        // number there.
        FacePackEntry shown = e;
        shown.part = e.second;
        // The crop covers 190 x 190 figure pixels from (57, 80), 2.375 to each canvas pixel.
        PaintPart(c, shown, kCx - 95, kCy - 110, 80.0 / 190.0);
        add(base + e.second, c, 1, true);
    }
}

// facegroups BASE: each group's sample, its default face on paper, at
// BASE + 2 * group (160 x 200).
void PaintFaceGroups(const std::vector<std::string>& w, const AddPicture& add) {
    if (w.size() < 2) throw std::runtime_error("facegroups BASE");
    const uint32_t base = Id(w[1]);
    for (int g = 0; g < 8; ++g) {
        Canvas c(160, 200);
        PaintTexture(c, "paper", Rgba{226, 214, 188, 255}, 97u + g, 0);
        // Parts for all groups and categories above 5 are left out, which leaves the group's own
        // basic face.
        std::vector<FacePackEntry> layers;
        for (const FacePackEntry& e : SampleFacePack())
            if ((e.groups & (1u << g)) && e.groups != 0xFF && e.category <= 5) layers.push_back(e);
        // Lower keys are painted first and get covered by later ones; equal keys keep the pack's
        // order.
        std::stable_sort(layers.begin(), layers.end(),
                         [](const FacePackEntry& a, const FacePackEntry& b) { return a.key < b.key; });
        for (const FacePackEntry& e : layers)
            for (uint32_t y = 0; y < c.h; ++y)
                for (uint32_t x = 0; x < c.w; ++x) {
                    // The factor 1.9 fits the figure's width of 304 into 160 pixels.
                    const Rgba p = PartAt(e, x * 1.9, y * 1.9 + 10);
                    if (p.a) c.At(x, y) = p;
                }
        add(base + 2u * static_cast<uint32_t>(g), c, 1, false);
    }
}

// facearrows FIRST: -1, -5, +1, +5 (24 x 24), single and double triangles.
void PaintFaceArrows(const std::vector<std::string>& w, const AddPicture& add) {
    if (w.size() < 2) throw std::runtime_error("facearrows FIRST");
    const uint32_t first = Id(w[1]);
    for (int i = 0; i < 4; ++i) {
        const bool right = i >= 2, twice = i % 2 == 1;
        Canvas c(24, 24);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                const double d = std::hypot(x - 11.5, y - 11.5);
                Rgba p{};
                if (d < 11.5) p = Rgba{122, 84, 46, 255};
                if (d < 10) p = Rgba{232, 214, 176, 255};
                for (int k = 0; k < (twice ? 2 : 1); ++k) {
                    // A single tip is at 16 or 7, which mirror each other since 16 + 7 = 23.
                    // Double tips are at 14 and 18, or at 9 and 5.
                    const double tip = right ? 16 + (twice ? 4 * k - 2 : 0) : 7 - (twice ? 4 * k - 2 : 0);
                    // The distance back from the tip; the triangle widens with it and ends after 6
                    // pixels.
                    const double along = right ? tip - x : x - tip;
                    if (along >= 0 && along < 7 && std::abs(y - 11.5) < along * 0.9) p = Rgba{106, 40, 30, 255};
                }
                c.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) = p;
            }
        add(first + static_cast<uint32_t>(i), c, 2, false);
    }
}

RegisterDirective faceparts("faceparts", PaintFaceParts);
RegisterDirective smallfaceparts("smallfaceparts", PaintSmallFaceParts);
RegisterDirective facegroups("facegroups", PaintFaceGroups);
RegisterDirective facearrows("facearrows", PaintFaceArrows);

}  // namespace
}  // namespace kit
