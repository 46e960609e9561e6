// A new sample game plays the fight tutorial from its event: the first time
// the protagonist enters the starting town's rice dealer, the keeper offers a
// lesson in fighting; taken, the ten lessons play (the town keeps no hall, so
// its stand-in master 1090 teaches against 1090) and the dealer's screen
// comes back. Each talk is clicked on after a second and a half; the screen
// is captured just before each click. Under the fixed seed the lessons fall
// on fixed captures: walking (lesson 0), the technique window (lesson 2), the
// great sword's reach (lesson 5) and the last fight (lesson 9).
#include "tests/e2e/run_fixture.h"

#include <set>

namespace {

class FightTutorialRun : public e2e::HeadlessRun {
protected:
    e2e::Picture Shot(const std::string& name) const {
        const e2e::fs::path from = dir_ / "shots" / (name + ".png");
        // Kept in the build tree for a look after the run.
        const e2e::fs::path keep = e2e::fs::path(TESSALY_BIN_DIR) / ".." / "captures";
        e2e::fs::create_directories(keep);
        std::error_code ec;
        e2e::fs::copy_file(from, keep / ("tutorial-run-" + name + ".png"), e2e::fs::copy_options::overwrite_existing,
                           ec);
        e2e::Picture p;
        EXPECT_TRUE(e2e::ReadPng(from, p)) << name << " was not taken";
        return p;
    }
    static size_t Colours(const e2e::Picture& p) {
        std::set<uint32_t> seen;
        for (int y = 0; y < p.height; y += 4)
            for (int x = 0; x < p.width; x += 4) seen.insert(p.At(x, y));
        return seen.size();
    }
};

bool Paper(uint32_t c) { return (c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) > 190 && (c & 0xFF) > 150; }
bool Ink(uint32_t c) { return (c >> 16 & 0xFF) < 90 && (c >> 8 & 0xFF) < 90 && (c & 0xFF) < 90; }
// The fight ground's earth.
bool Earth(uint32_t c) {
    const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    return r >= 90 && g >= 60 && g <= 140 && b >= 30 && b <= 110 && r > g && g > b;
}
// The reach drawn over the earth: its yellow lifts the green.
bool Reach(uint32_t c) {
    const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    return r >= 140 && g >= 110 && b <= 60;
}

constexpr e2e::Area kTalk{400, 500, 390, 90};
constexpr e2e::Area kTalkText{420, 505, 330, 45};

TEST_F(FightTutorialRun, TheRiceDealersEventPlaysTheTenLessons) {
    int at = 0;
    std::string s = e2e::NewGameScript(at, false);
    const int shift = at - 7500;
    auto T = [shift](int t) { return t + shift; };
    // The opening's narration, its question and the greeting, as a new game
    // has them; then the rice dealer, the thought at home, the greeting and
    // the keeper's offer (yes).
    s += e2e::ClickAt(T(7500), 300, 300) + std::to_string(T(9500)) + " key 13\n";
    s += e2e::ClickAt(T(11000), 300, 300) + e2e::ClickAt(T(13000), 300, 300) + e2e::ClickAt(T(15500), 300, 300);
    s += e2e::ClickAt(T(17500), 738, 540);
    for (int t : {19000, 20500, 22000, 23500}) s += std::to_string(T(t)) + " key 13\n";
    constexpr int kSteps = 168;
    for (int i = 0; i < kSteps; ++i) {
        const int t = T(25000 + 1500 * i);
        std::string name = std::to_string(i);
        s += std::to_string(t - 100) + " capture t" + std::string(3 - name.size(), '0') + name + "\n";
        s += e2e::ClickAt(t, 60, 300);
    }
    s += std::to_string(T(25000 + 1500 * kSteps + 1000)) + " close\n0 answer yes\n";
    EXPECT_EQ(Run(s, "--seed 1 --capture-dir '" + (dir_ / "shots").string() + "'"), 1) << errors_;

    constexpr e2e::Area kGround{20, 130, 300, 300};
    // Lesson 0: the master's words over the walk range.
    const e2e::Picture walking = Shot("t001");
    ASSERT_GT(walking.width, 0) << errors_;
    EXPECT_GT(Colours(walking), 60u);
    EXPECT_GT(e2e::Count(walking, kGround, Earth), 15000);
    EXPECT_GT(e2e::Count(walking, kTalk, Paper), 5000);
    EXPECT_GT(e2e::Count(walking, kTalkText, Ink), 30);
    // Lesson 2: the technique window's list over the ground, the words below.
    const e2e::Picture window = Shot("t121");
    EXPECT_GT(e2e::Count(window, {84, 180, 120, 230}, Paper), 5000);
    EXPECT_GT(e2e::Count(window, kTalk, Paper), 5000);
    EXPECT_GT(e2e::Count(window, kTalkText, Ink), 30);
    // Lesson 5: the great sword's cone swept round the fighter, no words.
    const e2e::Picture reach = Shot("t134");
    EXPECT_GT(e2e::Count(reach, kGround, Earth), 15000);
    EXPECT_GT(e2e::Count(reach, {250, 250, 160, 230}, Reach), 400);
    EXPECT_LT(e2e::Count(reach, kTalk, Paper), 500);
    // Lesson 9: the last fight's words; no reach shown.
    const e2e::Picture last = Shot("t145");
    EXPECT_GT(e2e::Count(last, kGround, Earth), 15000);
    EXPECT_GT(e2e::Count(last, kTalk, Paper), 5000);
    EXPECT_GT(e2e::Count(last, kTalkText, Ink), 30);
    EXPECT_LT(e2e::Count(last, {250, 250, 160, 230}, Reach), 100);
    // Then the dealer's own screen again: the fight ground is gone.
    const e2e::Picture after = Shot("t167");
    ASSERT_GT(after.width, 0);
    EXPECT_LT(e2e::Count(after, kGround, Earth), 10000);
}

}  // namespace
