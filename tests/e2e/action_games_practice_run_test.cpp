// The sabotage, crossbow, archery, riding, tile-pair and arithmetic games
// played from the title menu's practice on seeded runs: each through to its
// end, with captures in the middle of play and the score in the run log.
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
    int lowestScore = 0, highestScore = 100;
    // When set: the practice menu is back by then (the game ended before its
    // time was up).
    int menuBy = 0;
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

// A seeded run that clears the field: where the paddle goes and when (each
// move made while the ball climbs, under the point where it will come down);
// a launch is a click that sends the next ball up.
struct PaddleMove {
    int at;
    int x;
    bool launch = false;
};
const PaddleMove kClearingMoves[] = {
    {20980, 606}, {22089, 380}, {23127, 252}, {24077, 555}, {25063, 260}, {27053, 491}, {29376, 376},
    {41592, 624}, {42701, 373}, {43723, 253}, {50077, 624}, {60375, 292}, {65586, 505}, {66586, 505, true},
    {68745, 581}, {69995, 295}, {70506, 520}, {70893, 380}, {71280, 602}, {71966, 252}, {72477, 599},
    {73181, 442}, {74202, 602}, {74730, 291}, {75224, 505}, {75734, 624}, {76244, 252},
};

std::string SabotageCleared() {
    std::string s;
    s += Line(19000, "move 420 450");
    s += ClickAt(20000, 420, 450);
    for (const PaddleMove& m : kClearingMoves)
        s += m.launch ? ClickAt(m.at, m.x, 450) : Line(m.at, "move " + std::to_string(m.x) + " 450");
    s += ClickAt(100000, 20, 590);
    return s;
}

std::string SabotageOnTime() {
    std::string s;
    // One press launches one ball; with the button left alone no other ball
    // leaves the paddle, so the game cannot lose its four balls and ends when
    // its time is up. The one later click answers the closing talk.
    s += Line(19000, "move 420 450");
    s += ClickAt(20000, 420, 450);
    s += ClickAt(150000, 20, 590);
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

// Tile pairs on the seeded deal of the practice run: the two cells (column,
// row from the bottom left) of each pair taken, in the board as it stands
// after the pairs before it have gone and the tiles above them have dropped.
struct TilePair {
    int c1, r1, c2, r2;
};
const TilePair kPairsToTheEmptyBoard[] = {
    {1, 1, 5, 1}, {1, 2, 2, 7}, {1, 3, 2, 3}, {2, 1, 4, 1}, {1, 2, 3, 5}, {2, 1, 8, 1}, {2, 1, 5, 1},
    {1, 1, 5, 1}, {2, 1, 3, 1}, {1, 1, 3, 1}, {2, 1, 5, 1}, {3, 2, 6, 7}, {3, 3, 4, 3}, {4, 5, 7, 7},
    {4, 4, 8, 6}, {1, 1, 8, 5}, {6, 5, 6, 6}, {7, 4, 8, 4}, {7, 4, 8, 3}, {6, 4, 8, 2}, {5, 3, 8, 1},
    {4, 3, 5, 2}, {5, 1, 7, 4}, {4, 2, 6, 1}, {3, 1, 7, 3}, {3, 1, 4, 1}, {6, 1, 7, 1}, {6, 1, 7, 1},
};
// The same deal taken in an order that leaves tiles no link can join.
const TilePair kPairsToNoMove[] = {
    {1, 1, 5, 1}, {1, 2, 2, 7}, {1, 3, 2, 3}, {2, 1, 4, 1}, {1, 2, 3, 5}, {2, 1, 8, 1},
    {2, 1, 5, 1}, {1, 1, 5, 1}, {2, 1, 3, 1}, {1, 1, 3, 1}, {2, 1, 5, 1}, {3, 2, 6, 7},
    {1, 1, 4, 4}, {3, 3, 4, 3}, {4, 4, 7, 7}, {4, 3, 8, 6}, {6, 5, 6, 6}, {7, 4, 8, 4},
};

template <size_t N>
std::string TakePairs(const TilePair (&pairs)[N]) {
    const auto cell = [](int at, int c, int r) {
        return ClickAt(at, 160 + 68 * (c - 1) + 34, 426 - 44 * (r - 1) + 22);
    };
    // "是" keeps the deal; each pair is two clicks, then a click ends the
    // comment on it while the tiles fade and fall.
    std::string s = ClickAt(17000, 455, 265);
    int at = 20500;
    for (const TilePair& p : pairs) {
        s += cell(at, p.c1, p.r1) + cell(at + 500, p.c2, p.r2) + ClickAt(at + 1100, 20, 590);
        at += 2200;
    }
    for (at += 2000; at < 150000; at += 2000) s += ClickAt(at, 20, 590);
    return s;
}
std::string TilePairsToTheEmptyBoard() { return TakePairs(kPairsToTheEmptyBoard); }
std::string TilePairsToNoMove() { return TakePairs(kPairsToNoMove); }

// Title, "迷你遊戲", the first person of the list, the game's icon, "開始".
std::string PracticeScript(const Game& g) {
    const int x = 17 + 128 * (g.icon % 6) + 63, y = 72 + 128 * (g.icon / 6) + 59;
    std::string s = ClickAt(4000, 400, 300) + ClickAt(6500, 352, 506) + ClickAt(9500, 340, 135);
    s += Line(12200, "move " + std::to_string(x) + " " + std::to_string(y));
    s += ClickAt(12400, x, y);
    s += ClickAt(14500, x - 8, y + 6);
    s += g.play();
    for (const auto& [at, name] : g.captures) s += Line(at, std::string("capture ") + name);
    if (g.menuBy) s += Line(g.menuBy, "capture menu-again");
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
    {"arithmetic",
     12,
     11,
     Arithmetic,
     {{40000, "question"}, {100150, "stamp-sweep"}, {104000, "answering"}, {108000, "answered"}}},
    {"sabotage-cleared", 1, 0, SabotageCleared, {{76000, "last-blocks"}, {81000, "cleared"}}, 100, 100},
    // One ball lost, three left on the paddle, the time up.
    {"sabotage-on-time", 1, 0, SabotageOnTime, {{20600, "ball-in-flight"}, {120000, "time-up"}}, 0, 99},
    // The first pair is joined by a link with two bends under the board.
    {"tiles-empty",
     9,
     8,
     TilePairsToTheEmptyBoard,
     {{21300, "two-bend-link"}, {82000, "empty-board"}},
     100,
     100,
     90000},
    {"tiles-no-move", 9, 8, TilePairsToNoMove, {{40000, "taking-pairs"}, {60000, "no-move-left"}}, 1, 99, 66000},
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
        EXPECT_GE(value, g.lowestScore);
        EXPECT_LE(value, g.highestScore);
        for (const auto& [at, name] : g.captures) {
            Picture p;
            ASSERT_TRUE(e2e::ReadPng(Captures(g) + "/" + name + ".png", p)) << name;
            EXPECT_GT(Colours(p, 0, 0, 800, 600), 100u) << name;
            EXPECT_GT(Colours(p, 21, 19, 80, 80), 20u) << name;  // the portrait
        }
        if (g.menuBy) {
            Picture again, after;
            ASSERT_TRUE(e2e::ReadPng(Captures(g) + "/menu-again.png", again));
            ASSERT_TRUE(e2e::ReadPng(Captures(g) + "/after-the-game.png", after));
            // The menu's first row of games (the frame around it moves).
            for (int y = 70; y < 190; y += 3)
                for (int x = 16; x < 784; x += 3) ASSERT_EQ(again.At(x, y), after.At(x, y)) << x << "," << y;
        }
    }
};

TEST_F(PracticeRun, SabotageLaunchesItsBallsAndEndsWithTheScore) { Play(kGames[0]); }
TEST_F(PracticeRun, CrossbowShootsItsLastBolt) { Play(kGames[1]); }
TEST_F(PracticeRun, ArcheryShootsItsLastArrow) { Play(kGames[2]); }
TEST_F(PracticeRun, RidingFailsTwiceAndRidesToTheEnd) { Play(kGames[3]); }
TEST_F(PracticeRun, SabotageClearsTheField) { Play(kGames[5]); }
TEST_F(PracticeRun, SabotageEndsWhenTheTimeIsUp) { Play(kGames[6]); }
TEST_F(PracticeRun, TilePairsTakenToTheEmptyBoard) { Play(kGames[7]); }
TEST_F(PracticeRun, TilePairsTakenUntilNoLinkIsLeft) { Play(kGames[8]); }
TEST_F(PracticeRun, ArithmeticTimesOutOnceAndAnswersTheOtherFive) {
    Play(kGames[4]);
    EXPECT_NE(errors_.find("minigame 11 mode 10 level"), std::string::npos);
}

}  // namespace
