// The fight grounds, one manifest line:
//   fightgrounds   for each ground g = 0..8 one drawing gives the backdrop
//                  (0x04000000 + g, 800 x 600) and the walk mask
//                  (0x04000009 + g, 800 x 600, index 0 blocked): an open
//                  field with a blocked border and a few rocks and pools
//                  that keep 40 pixels clear of every start point.
// All 8-bit.
#include "melee/fight_grounds.h"
#include "tools/sample_pictures.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kit {
namespace {

constexpr Rgba kSampleFightPicturesClear{0, 0, 0, 0};
constexpr int kBorder = 20;

struct Obstacle {
    int x, y, r;
    bool water;
};

struct GroundLook {
    const char* texture;
    Rgba soil;
    Rgba rim;
};

const GroundLook kLooks[FIGHT_GROUND_COUNT] = {
    {"paper", {168, 150, 104, 255}, {92, 84, 60, 255}},    {"wood", {150, 112, 72, 255}, {86, 60, 40, 255}},
    {"paper", {120, 140, 88, 255}, {60, 82, 48, 255}},     {"silk", {176, 164, 140, 255}, {104, 96, 84, 255}},
    {"paper", {140, 120, 96, 255}, {70, 58, 46, 255}},     {"lacquer", {160, 132, 92, 255}, {96, 70, 44, 255}},
    {"paper", {200, 196, 186, 255}, {130, 126, 120, 255}}, {"silk", {156, 150, 128, 255}, {90, 86, 70, 255}},
    {"wood", {132, 104, 80, 255}, {70, 50, 36, 255}},
};

bool ClearOfStarts(int g, int x, int y, int r) {
    const FightGroundPoints& points = kFightGrounds[g];
    auto far = [&](CPoint p) { return std::hypot(double(p.x - x), double(p.y - y)) > r + 44.0; };
    if (!far(points.player) || !far(points.ally)) return false;
    for (const CPoint& p : points.enemies)
        if (!far(p)) return false;
    return true;
}

// A few obstacles drawn from the ground's number, each kept only where it
// leaves every start point 40 pixels clear.
std::vector<Obstacle> Obstacles(int g) {
    std::vector<Obstacle> out;
    uint32_t s = 0x9E3779B9u * static_cast<uint32_t>(g + 1);
    auto next = [&s] {
        s = s * 1664525u + 1013904223u;
        return s >> 8;
    };
    for (int tries = 0; tries < 60 && out.size() < 5; ++tries) {
        const int r = 18 + static_cast<int>(next() % 30);
        const int x = kBorder + r + static_cast<int>(next() % (800 - 2 * (kBorder + r)));
        const int y = kBorder + r + static_cast<int>(next() % (600 - 2 * (kBorder + r)));
        if (ClearOfStarts(g, x, y, r)) out.push_back({x, y, r, next() % 3 == 0});
    }
    return out;
}

bool Blocked(const std::vector<Obstacle>& obstacles, int x, int y) {
    if (x < kBorder || y < kBorder || x >= 800 - kBorder || y >= 600 - kBorder) return true;
    for (const Obstacle& o : obstacles)
        if ((x - o.x) * (x - o.x) + (y - o.y) * (y - o.y) <= o.r * o.r) return true;
    return false;
}

void PaintGrounds(const std::vector<std::string>&, const AddPicture& add) {
    // The archive holds the nine backdrops and then the nine masks.
    std::vector<Canvas> masks;
    for (int g = 0; g < FIGHT_GROUND_COUNT; ++g) {
        const GroundLook& look = kLooks[g];
        const std::vector<Obstacle> obstacles = Obstacles(g);
        Canvas back(800, 600);
        PaintTexture(back, look.texture, look.soil, 0x4000000u + static_cast<uint32_t>(g), 0);
        Canvas mask(800, 600);
        for (uint32_t y = 0; y < 600; ++y)
            for (uint32_t x = 0; x < 800; ++x) {
                const bool blocked = Blocked(obstacles, int(x), int(y));
                mask.At(x, y) = blocked ? kSampleFightPicturesClear : Rgba{255, 255, 255, 255};
                if (!blocked) continue;
                const int edge = std::min({int(x), int(y), 799 - int(x), 599 - int(y)});
                Rgba p = edge < kBorder ? Tint(look.rim, 0.8 + 0.02 * edge) : Tint(look.rim, 1.1);
                for (const Obstacle& o : obstacles) {
                    const double d = std::hypot(double(int(x) - o.x), double(int(y) - o.y));
                    if (d <= o.r) p = o.water ? Rgba{70, 110, 150, 255} : Tint(look.rim, 1.3 - 0.5 * d / o.r);
                }
                back.At(x, y) = p;
            }
        DitherToPalette(back);
        add(FIGHT_BACKDROP_IMAGE_BASE + static_cast<uint32_t>(g), back, 2, false);
        masks.push_back(std::move(mask));
    }
    for (int g = 0; g < FIGHT_GROUND_COUNT; ++g)
        add(FIGHT_WALK_MASK_IMAGE_BASE + static_cast<uint32_t>(g), masks[static_cast<size_t>(g)], 2, false);
}

RegisterDirective fightgrounds("fightgrounds", PaintGrounds);

}  // namespace
}  // namespace kit
