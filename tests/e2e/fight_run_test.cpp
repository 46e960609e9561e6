// A new sample game reaches a melee fight: the first time the protagonist
// enters the starting town's inn two ronin pick a fight. One run plays its
// screens (the introduction, the walk with its ghost and range, the facing
// with the sword's cone, the command menu, the conditions, the technique
// question and the announcement); a second flees (the flight banner); a third
// leaves through the system menu (no banner, back to the title).
#include "tests/e2e/run_fixture.h"

#include <functional>
#include <set>

namespace {

class FightRun : public e2e::HeadlessRun {
protected:
    std::string Shots() const {
        return "--seed " + std::to_string(seed_) + " --capture-dir '" + (dir_ / "shots").string() + "'";
    }
    int seed_ = 1;
    e2e::Picture Shot(const std::string& name) const {
        e2e::Picture p;
        EXPECT_TRUE(e2e::ReadPng(dir_ / "shots" / (name + ".png"), p)) << name << " was not taken";
        return p;
    }
    // Distinct colours over every fourth pixel: a drawn scene, not a flat page.
    static size_t Colours(const e2e::Picture& p) {
        std::set<uint32_t> seen;
        for (int y = 0; y < p.height; y += 4)
            for (int x = 0; x < p.width; x += 4) seen.insert(p.At(x, y));
        return seen.size();
    }
    // From a new game into the inn, the talk before the fight passed by keys.
    // `T` maps the times of the run below onto the script.
    std::string ToTheFight(std::function<int(int)>& T) {
        int at = 0;
        std::string s = e2e::NewGameScript(at, false);
        const int shift = at - 7500;
        T = [shift](int t) { return t + shift; };
        s += e2e::ClickAt(T(7500), 300, 300) + std::to_string(T(9500)) + " key 13\n";
        s += e2e::ClickAt(T(11000), 300, 300) + e2e::ClickAt(T(13000), 300, 300) + e2e::ClickAt(T(15500), 300, 300);
        s += e2e::ClickAt(T(17500), 426, 540);  // the inn
        for (int t : {19000, 20500, 22000}) s += std::to_string(T(t)) + " key 13\n";
        return s;
    }
    static std::string Capture(int at, const std::string& name) {
        return std::to_string(at) + " capture " + name + "\n";
    }
    static std::string RightClick(int at, int x, int y) {
        const std::string p = " " + std::to_string(x) + " " + std::to_string(y) + "\n";
        return std::to_string(at) + " move" + p + std::to_string(at + 50) + " rdown" + p + std::to_string(at + 150) +
               " rup" + p;
    }
};

bool Dark(uint32_t c) { return (c >> 16 & 0xFF) < 110 && (c >> 8 & 0xFF) < 100 && (c & 0xFF) < 90; }
bool Bright(uint32_t c) { return (c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) > 200 && (c & 0xFF) > 170; }

TEST_F(FightRun, TheInnsFightShowsItsScreens) {
    std::function<int(int)> T;
    std::string s = ToTheFight(T);
    s += Capture(T(24100), "intro");
    s += std::to_string(T(27000)) + " move 470 400\n" + Capture(T(27400), "walk");
    s += e2e::ClickAt(T(27600), 470, 380);
    s += std::to_string(T(28200)) + " move 640 520\n" + Capture(T(28600), "facing");
    s += e2e::ClickAt(T(28800), 640, 520);
    // The round plays out; then the command menu, the conditions, and a
    // technique picked from the window by a row, with its question; after the
    // ronin's decisions and their markers' two seconds, the announcement. How
    // long the decisions take on the virtual clock depends on what the draws
    // make the ronin search for (a flank's search pumps some fourteen
    // thousand times), so the screens after the answer are taken every half
    // second and the first showing the talk window is the announcement.
    s += RightClick(T(37600), 400, 300) + Capture(T(38600), "menu");
    s += e2e::ClickAt(T(39000), 400, 382) + Capture(T(40000), "conditions");
    s += RightClick(T(40500), 400, 300);
    s += e2e::ClickAt(T(41500), 400, 302) + e2e::ClickAt(T(42500), 140, 227);  // "硬氣功"
    s += Capture(T(45000), "question");
    // Under the sanitizers the ronin's decisions after the answer take
    // minutes: that run stops at the question, and the normal build's run
    // plays on to the announcement.
    const bool toTheAnnouncement = !e2e::kUnderSanitizers;
    constexpr int kAfter = 40;
    if (toTheAnnouncement) {
        s += std::to_string(T(47000)) + " key 13\n";
        for (int i = 0; i < kAfter; ++i) s += Capture(T(48000 + 500 * i), "after-" + std::to_string(i));
        s += std::to_string(T(48000 + 500 * kAfter)) + " close\n";
    } else {
        s += std::to_string(T(45500)) + " close\n";
    }
    Run(s, Shots());
    for (const char* name : {"intro", "walk", "facing", "menu", "conditions", "question"}) {
        SCOPED_TRACE(name);
        const e2e::Picture p = Shot(name);
        ASSERT_GT(p.width, 0) << errors_;
        EXPECT_GT(Colours(p), 60u);
    }
    // The introduction's dark band across the middle with the tallies on it.
    EXPECT_GT(e2e::Count(Shot("intro"), {200, 300, 400, 40}, Dark), 1000);
    // The walk shows the ghost and the step range: the ground around the
    // fighter differs from the facing's, which shows the sword's cone.
    EXPECT_GT(e2e::Differing(Shot("walk"), Shot("facing"), {320, 270, 240, 200}), 500);
    // The menu, the conditions and the question stand over the ground.
    EXPECT_GT(e2e::Differing(Shot("menu"), Shot("conditions"), {230, 230, 330, 140}), 500);
    EXPECT_GT(e2e::Count(Shot("question"), {300, 430, 200, 40}, Bright), 300);
    if (!toTheAnnouncement) return;
    // The announcement's talk window and the technique's card.
    int shown = -1;
    for (int i = 0; i < kAfter && shown < 0; ++i)
        if (e2e::Count(Shot("after-" + std::to_string(i)), {420, 500, 300, 80}, Bright) > 1000) shown = i;
    ASSERT_GE(shown, 0) << "no announcement within " << kAfter / 2 << " s of the answer";
    const e2e::Picture announcement = Shot("after-" + std::to_string(shown));
    EXPECT_GT(Colours(announcement), 60u);
    EXPECT_GT(e2e::Differing(announcement, Shot("question"), {120, 160, 120, 190}), 1000);
}

TEST_F(FightRun, AFighterWhoFleesSeesTheFlightBanner) {
    // A flight succeeds only by the draw (speed + Rand(100) at least 140, no
    // ronin within reach; the ronin's decisions draw first): under this seed
    // it does on the first try for the sample's man of no class, the words
    // following the markers' two seconds.
    seed_ = 6;
    std::function<int(int)> T;
    std::string s = ToTheFight(T);
    s += RightClick(T(27600), 400, 300);
    s += e2e::ClickAt(T(28600), 400, 342);  // "逃亡"
    s += Capture(T(35000), "words");
    s += e2e::ClickAt(T(35500), 400, 450);
    s += Capture(T(37850), "banner");
    s += std::to_string(T(44000)) + " close\n";
    Run(s, Shots());
    const e2e::Picture words = Shot("words"), banner = Shot("banner");
    ASSERT_GT(banner.width, 0) << errors_;
    EXPECT_GT(Colours(banner), 60u);
    // The words of the one who leaves, then the banner across the middle.
    EXPECT_GT(e2e::Count(words, {290, 430, 220, 40}, Bright), 300);
    EXPECT_GT(e2e::Differing(words, banner, {200, 230, 400, 140}), 2000);
}

TEST_F(FightRun, LeavingThroughTheSystemMenuShowsNoBanner) {
    std::function<int(int)> T;
    std::string s = ToTheFight(T);
    s += e2e::ClickAt(T(27600), 741, 28) + e2e::ClickAt(T(28600), 664, 195) + e2e::ClickAt(T(29600), 676, 267);
    s += Capture(T(30400), "asked") + std::to_string(T(30500)) + " key 13\n";
    for (int i = 0; i < 10; ++i) s += Capture(T(31000 + 500 * i), "after-" + std::to_string(i));
    s += std::to_string(T(36500)) + " close\n";
    Run(s, Shots());
    ASSERT_GT(Shot("asked").width, 0) << errors_;
    // No banner: the screens after the answer are the inn, then the title;
    // none shows the victory, defeat or flight banner in the middle.
    const e2e::Picture title = Shot("after-9");
    ASSERT_GT(title.width, 0);
    EXPECT_GT(Colours(title), 60u);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const e2e::Picture p = Shot("after-" + std::to_string(i));
        ASSERT_GT(p.width, 0);
        EXPECT_LT(e2e::Count(p, {300, 260, 200, 80},
                             [](uint32_t c) {
                                 // The flight banner's slate blue.
                                 return (c >> 16 & 0xFF) < 90 && (c >> 8 & 0xFF) > 70 && (c >> 8 & 0xFF) < 110 &&
                                        (c & 0xFF) > 90;
                             }),
                  500);
    }
}

}  // namespace
