// The gaming house's tables on the headless screen with the sample data: each
// game played through several rounds by a stream of clicks and keys (each
// popup opens under the pointer, so a click where the last one was takes its
// first item), with captures of the table, the throws, the balloons, the
// prompts and the settling.
#include "engine/base.h"
#include "minigames/mini_games.h"
#include "platform/headless/headless.h"
#include "shell/game_shell.h"
#include "tests/ui/sample_screen_fixture.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The start menu opens under the pointer's first place: its second item
// "開始" lies 40 pixels lower, on the first of the three points the clicks
// then take in turn (the first cards of boxes 0 and 4 of the card table, both
// beside the number prompt, and its banker's "再來一張"). A popup opens under the last click and the next
// click there takes its first item.
constexpr CPoint kFirst{236, 268};
constexpr CPoint kPoints[3] = {{236, 308}, {588, 308}, {140, 568}};
// When leaving, the clicks also fall 40 and 80 pixels below the first two
// points: on the second item ("取消") of a popup opened at the point above,
// and a question opened there takes its first item ("是") at the next click.
constexpr CPoint kLeavePoints[7] = {{236, 308}, {588, 308}, {140, 568}, {236, 348},
                                    {588, 348}, {236, 388}, {588, 388}};

class GamblingScene : public SampleScreenTest {
protected:
    void SetUp() override {
        SampleScreenTest::SetUp();
        g_Shell.SetOptions(0);
        m_protagonist = GetProtagonistId();
        g_Shell.SetProtagonistId(2);
        GetOfficerById(2).InitProtagonistFaces();
        GetProtagonistTable().SetGold(100000);
    }
    void TearDown() override {
        g_Shell.ClearRequest();
        g_Shell.SetProtagonistId(m_protagonist);
        SampleScreenTest::TearDown();
    }
    int m_protagonist = 0;
    // From `from` for `span` ms: every `every` ms a click at the pointer,
    // then a digit and, once a number prompt's error for a digit too
    // many is over, the Enter key.
    static std::string Stream(uint64_t from, uint64_t span, uint64_t every, int digitKey, bool leaving = false) {
        std::string lines;
        for (uint64_t t = from; t < from + span; t += every) {
            const uint64_t k = (t - from) / every;
            const CPoint p = leaving ? kLeavePoints[k % 7] : kPoints[k % 3];
            lines += Click(t, p.x, p.y);
            lines += At(t + every / 5) + "key " + std::to_string(digitKey) + "\n";
            lines += At(t + 4 * every / 5) + "key 13\n";
        }
        return lines;
    }
    static std::string Start() {
        return At(0) + "move " + std::to_string(kFirst.x) + " " + std::to_string(kFirst.y) + "\n" +
               Click(400, kPoints[0].x, kPoints[0].y);
    }
    // From `at` on the player leaves the table.
    static std::string Leave(uint64_t at) { return Stream(at, 40000, 1200, 57, true); }
    static std::string Captures(const std::string& prefix, uint64_t from, uint64_t span, uint64_t every) {
        std::string lines;
        for (uint64_t t = from; t < from + span; t += every) lines += At(t) + "capture " + prefix + std::to_string(t) + "\n";
        return lines;
    }
};

TEST_F(GamblingScene, ThreeDiceRoundsEndInTheCashOut) {
    SetRandomSeed(11);
    Script(Start() + Stream(1400, 30000, 1200, 57) + Captures("dice-", 500, 50000, 2500) + Leave(31400));
    PlayDiceGame(205, 1);
    // The chips were bought with gold and changed back: the purse moved.
    EXPECT_NE(GetProtagonistGold(), 100000);
}

TEST_F(GamblingScene, CardRoundsEndInTheCashOut) {
    SetRandomSeed(11);
    Script(Start() + Stream(1400, 40800, 1200, 57) + Captures("cards-", 500, 80000, 2500) + Leave(42200));
    PlayCardGame(205, 1);
    EXPECT_NE(GetProtagonistGold(), 100000);
}

TEST_F(GamblingScene, TwoDiceTurnsEndWhenThePlayerStops) {
    SetRandomSeed(11);
    Script(Start() + Stream(1400, 30000, 1200, 57) + Captures("twodice-", 500, 50000, 2500) + Leave(31400));
    PlayTwoDiceGame(205, 1);
    // 100 gold a point went into the pool or came out of it.
    EXPECT_NE(GetProtagonistGold(), 100000);
}

TEST_F(GamblingScene, HaggleInPracticeMode) {
    SetRandomSeed(11);
    // The start menu's first item, careful play, then the stop buttons.
    std::string lines = Click(300, 400, 306) + Captures("haggle-", 500, 20000, 1000);
    for (uint64_t t = 1000; t < 30000; t += 600) {
        lines += Click(t, 400, 306);
        lines += Click(t + 300, 240 + 88 * static_cast<int>(t / 600 % 3), 412);
    }
    Script(lines);
    const int score = PlayHaggleGame(2, 1101);
    EXPECT_GE(score, 0);
    EXPECT_LE(score, 100);
}

}  // namespace
