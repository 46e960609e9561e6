// The sabotage, crossbow, archery, riding and arithmetic games played from the title
// menu's practice on seeded runs: each through to its end, with captures in
// the middle of play and the score in the run log.
#include "tests/e2e/run_fixture.h"

#include <regex>
#include <set>

namespace {

using e2e::Picture;

struct Game {
    const char* name;
    int icon;   // the practice menu's entry
    int skill;  // the game's number in the run log
    // The player's part after "開始": lines of the headless script, times in
    // ms from the start of the run.
    std::string (*play)();
    std::vector<std::pair<int, const char*>> captures;
};

std::string Line(int at, const std::string& what) { return std::to_string(at) + " " + what + "\n"; }
std::string ClickAt(int at, int x, int y) { return e2e::ClickAt(at, x, y); }

std::string Sabotage() {
    std::string s;
    // The paddle in the middle; the button held for two seconds launches all
    // four balls, then the balls are left to the paddle.
    s += Line(19000, "move 420 450");
    s += Line(20000, "ldown 420 450");
    s += Line(22000, "lup 420 450");
    for (int t = 40000; t < 140000; t += 2000) s += ClickAt(t, 20, 590);
    return s;
}

std::string Shots(int fireX, int fireY) {
    std::string s;
    for (int t = 17000; t < 120000; t += 3000) s += ClickAt(t, fireX, fireY);
    return s;
}
std::string Crossbow() { return Shots(92, 468); }
std::string Archery() { return Shots(56, 484); }

std::string Riding() {
    std::string s;
    // Two rides off the right edge of the track, then on to the end.
    for (int start : {16000, 24000}) {
        s += Line(start, "move 456 556");
        s += Line(start + 50, "ldown 456 556");
        s += Line(start + 2500, "lup 456 556");
    }
    for (int t : {20500, 21500, 28500, 29500}) s += ClickAt(t, 20, 590);
    for (int t = 60000; t < 140000; t += 2000) s += ClickAt(t, 20, 590);
    return s;
}

std::string Arithmetic() {
    std::string s;
    // The first question's talk, then nothing until its time runs out; from
    // then on "決定" with the boxes as they stand, which also ends the talks.
    for (int t = 18000; t < 24000; t += 600) s += ClickAt(t, 20, 590);
    for (int t = 100000; t < 108000; t += 400) s += ClickAt(t, 490, 356);
    for (int t = 108200; t < 125000; t += 600) s += ClickAt(t, 20, 590);
    return s;
}

// Title, "迷你遊戲", the first person of the list, the game's icon, "開始".
std::string PracticeScript(const Game& g) {
    const int x = 17 + 128 * (g.icon % 6) + 63, y = 72 + 128 * (g.icon / 6) + 59;
    std::string s = ClickAt(4000, 400, 300) + ClickAt(6500, 352, 506) + ClickAt(9500, 340, 135);
    s += Line(12200, "move " + std::to_string(x) + " " + std::to_string(y));
    s += ClickAt(12400, x, y);
    s += ClickAt(14500, x - 8, y + 6);
    s += g.play();
    for (const auto& [at, name] : g.captures) s += Line(at, std::string("capture ") + name);
    // Back to the title and "結束", long after the game has ended.
    s += Line(158000, "capture after-the-game");
    s += ClickAt(160000, 740, 570);
    s += Line(163000, "rclick 400 500");
    s += ClickAt(166000, 724, 533);
    s += Line(0, "answer yes");
    return s;
}

size_t Colours(const Picture& p, int x0, int y0, int w, int h) {
    std::set<uint32_t> seen;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) seen.insert(p.At(x, y));
    return seen.size();
}

const Game kGames[] = {
    {"sabotage", 1, 0, Sabotage, {{20600, "ball-in-flight"}}},
    {"crossbow", 10, 9, Crossbow, {{23150, "bolt-in-flight"}}},
    {"archery", 11, 10, Archery, {{23250, "arrow-in-flight"}}},
    {"riding", 14, 13, Riding, {{34000, "rider-among-arrows"}}},
    {"arithmetic", 12, 11, Arithmetic, {{40000, "question"}, {104000, "answering"}, {108000, "answered"}}},
};

class PracticeRun : public e2e::HeadlessRun {
protected:
    static std::string Captures(const Game& g) {
        return std::string(TESSALY_BIN_DIR) + "/../captures/practice-" + g.name;
    }
    void Play(const Game& g) {
        const e2e::fs::path save = dir_ / "home/Documents/VOLN/Orvane Tessaly/SAVEDATA/savedata.qzr";
        e2e::fs::create_directories(save.parent_path());
        std::ofstream(save, std::ios::binary) << e2e::SeenEveryoneSystemFile();
        e2e::fs::remove_all(Captures(g));
        e2e::fs::create_directories(Captures(g));
        Run(PracticeScript(g), "--seed 1 --max-ms 200000 --capture-dir '" + Captures(g) + "'");
        const std::regex score("minigame " + std::to_string(g.skill) + " mode 10 level [0-5] score ([0-9]+)");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(errors_, m, score)) << errors_;
        const int value = std::stoi(m[1]);
        EXPECT_GE(value, 0);
        EXPECT_LE(value, 100);
        for (const auto& [at, name] : g.captures) {
            Picture p;
            ASSERT_TRUE(e2e::ReadPng(Captures(g) + "/" + name + ".png", p)) << name;
            EXPECT_GT(Colours(p, 0, 0, 800, 600), 100u) << name;
            EXPECT_GT(Colours(p, 21, 19, 80, 80), 20u) << name;  // the portrait
        }
    }
};

TEST_F(PracticeRun, SabotageLaunchesItsBallsAndEndsWithTheScore) { Play(kGames[0]); }
TEST_F(PracticeRun, CrossbowShootsItsLastBolt) { Play(kGames[1]); }
TEST_F(PracticeRun, ArcheryShootsItsLastArrow) { Play(kGames[2]); }
TEST_F(PracticeRun, RidingFailsTwiceAndRidesToTheEnd) { Play(kGames[3]); }
TEST_F(PracticeRun, ArithmeticTimesOutOnceAndAnswersTheOtherFive) {
    Play(kGames[4]);
    EXPECT_NE(errors_.find("minigame 11 mode 10 level"), std::string::npos);
}

}  // namespace
