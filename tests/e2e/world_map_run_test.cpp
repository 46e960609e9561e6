// A walk on the world map in one run: a new game in its first town, "出城"
// to the map, a click on the castle to the east, yes to going there, the
// walk captured while it goes on, yes to entering, and the castle's place
// view. The captures show the map under the status panel with the command
// buttons, the protagonist moving from capture to capture under the caption
// of the walk, the question of entering, and the castle's own view.
#include "tests/e2e/run_fixture.h"

namespace {

using e2e::Picture;

class WorldMapRun : public e2e::HeadlessRun {
protected:
    std::string Captures() const { return std::string(TESSALY_BIN_DIR) + "/../captures/world-map"; }
    Picture Shot(const std::string& name) const {
        Picture p;
        EXPECT_TRUE(e2e::ReadPng(Captures() + "/" + name + ".png", p)) << name << "\n" << errors_;
        return p;
    }
};

using e2e::Area;
using e2e::Count;
using e2e::Differing;

// The painted land of the map, and the place view's purple backdrop.
bool Land(uint32_t c) {
    const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    return g > r + 10 && g > b + 30;
}
bool Purple(uint32_t c) {
    const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    return b > g + 15 && r > g;
}
// The sky over a place's own picture (its town, its castle).
bool Sky(uint32_t c) {
    const int r = c >> 16 & 0xFF, b = c & 0xFF;
    return b > r + 20 && b > 180;
}
bool Paper(uint32_t c) { return (c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) > 200 && (c & 0xFF) > 170; }

std::string WorldMapClick(int at, int x, int y) { return e2e::ClickAt(at, x, y); }
std::string Line(int at, const std::string& what) { return std::to_string(at) + " " + what + "\n"; }


TEST_F(WorldMapRun, WalkFromTheTownToTheCastleAndEnterIt) {
    e2e::fs::create_directories(Captures());
    int at = 0;
    std::string s = e2e::ToTheFirstTown(at);
    s += Line(at, "capture town");
    // "出去", yes; the map's own talk advanced by Enter.
    at += 500;
    s += WorldMapClick(at, 756, 402);
    for (int i = 0; i < 5; ++i) s += Line(at + 3500 + 1200 * i, "key 13");
    at += 10000;
    s += Line(at, "capture map") + Line(at + 200, "move 688 252") + Line(at + 1500, "capture hover");
    // The castle 月霞 east of the town: yes to going there.
    s += WorldMapClick(at + 2000, 688, 252) + Line(at + 3500, "capture ask-go") + Line(at + 3800, "key 13");
    at += 4000;
    for (int i = 0; i < 3; ++i) s += Line(at + 500 * i, "capture walk-" + std::to_string(i));
    at += 6000;
    s += Line(at, "capture ask-enter") + Line(at + 300, "key 13") + Line(at + 3000, "capture castle");
    s += Line(at + 4000, "close") + Line(at + 4000, "answer yes");
    EXPECT_EQ(Run(s, "--capture-dir '" + Captures() + "'"), 1) << errors_;

    // The map: painted land around, the panel above it, the command buttons
    // at the bottom right, none of the town's picture.
    const Picture town = Shot("town"), map = Shot("map");
    EXPECT_GT(Count(town, Area{0, 120, 500, 130}, Sky), 2500);
    EXPECT_GT(Count(map, Area{0, 120, 500, 400}, Land), 20000);
    EXPECT_EQ(Count(map, Area{0, 120, 500, 400}, Purple), 0);
    EXPECT_EQ(Count(map, Area{0, 120, 500, 130}, Sky), 0);
    EXPECT_EQ(Differing(town, map, Area{20, 20, 80, 70}), 0);        // the portrait stays
    EXPECT_GT(Differing(town, map, Area{100, 60, 100, 20}), 50);     // the whereabouts change
    EXPECT_GT(Differing(map, town, Area{626, 510, 160, 80}), 1000);  // the commands
    // The castle's tooltip beside it: right of the icon where the screen
    // has room, so here on its left, by the screen's edge.
    // (A drifting cloud may lighten the ground there before the hover.)
    const int tipBefore = Count(map, Area{550, 212, 100, 80}, Paper);
    EXPECT_GT(Count(Shot("hover"), Area{550, 212, 100, 80}, Paper), tipBefore + 500);
    // The question of going there; the walk moves the map under the walker.
    EXPECT_GT(Count(Shot("ask-go"), Area{300, 430, 200, 40}, Paper), 500);
    const Picture w0 = Shot("walk-0"), w1 = Shot("walk-1");
    EXPECT_GT(Differing(w0, w1, Area{0, 120, 600, 420}), 2000);
    // The caption of the walk stands in the bottom bar.
    EXPECT_GT(Differing(w0, map, Area{300, 578, 200, 18}), 40);
    // Arrived: the question of entering, then the castle's view.
    EXPECT_GT(Count(Shot("ask-enter"), Area{300, 430, 200, 40}, Paper), 500);
    const Picture castle = Shot("castle");
    EXPECT_GT(Count(castle, Area{0, 120, 500, 130}, Sky), 2500);
    EXPECT_GT(Differing(castle, town, Area{100, 60, 100, 20}), 50);
}

// The sea's blues of the map pictures.
bool Water(uint32_t c) {
    const int r = c >> 16 & 0xFF, b = c & 0xFF;
    return b > r + 20;
}

// The boat's sail.
bool Sail(uint32_t c) { return (c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) > 190 && (c & 0xFF) > 150; }

TEST_F(WorldMapRun, TheWalkWestToTheCastleByTheSeaLanesSailsOnWater) {
    // From the first town to 峰光, the castle west of it: the way leads over
    // the sea lanes of the port 安石, whose channels run between the places.
    // Wherever the walker has taken to his boat, the map under him is water,
    // and the panel names the zone of the lanes.
    e2e::fs::create_directories(Captures());
    int at = 0;
    std::string s = e2e::ToTheFirstTown(at);
    at += 500;
    s += WorldMapClick(at, 756, 402);
    for (int i = 0; i < 5; ++i) s += Line(at + 3500 + 1200 * i, "key 13");
    at += 10000;
    // 峰光 lies eleven cells west of the town and one below it.
    e2e::ForgetCapture(Captures() + "/west-map.png");
    s += Line(at, "capture west-map") + WorldMapClick(at + 500, 48, 348) + Line(at + 2300, "key 13");
    at += 2500;
    const int kShots = 16;
    for (int i = 0; i < kShots; ++i) {
        const std::string name = "west-walk-" + std::to_string(i);
        e2e::ForgetCapture(Captures() + "/" + name + ".png");
        s += Line(at + 400 * i, "capture " + name);
    }
    at += 400 * kShots + 3000;
    s += Line(at, "close") + Line(at, "answer yes");
    EXPECT_EQ(Run(s, "--capture-dir '" + Captures() + "'"), 1) << errors_;
    // While the panel names another area than the town's commandery, the
    // walker sails (the sail above his cell) on the water under his cell.
    const Picture before = Shot("west-map");
    int sailing = 0;
    for (int i = 0; i < kShots; ++i) {
        const Picture p = Shot("west-walk-" + std::to_string(i));
        if (Differing(p, before, Area{100, 62, 90, 20}) < 20) continue;
        ++sailing;
        EXPECT_GT(Count(p, Area{384, 250, 48, 50}, Sail), 50) << i;
        EXPECT_GT(Count(p, Area{384, 318, 32, 14}, Water), 60) << i;  // of 112
    }
    EXPECT_GE(sailing, 3);
}

}  // namespace
