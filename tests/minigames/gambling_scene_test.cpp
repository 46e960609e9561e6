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
// "開始" lies 40 pixels lower, on the first of the two points the clicks then
// take in turn (the first cards of boxes 0 and 4 of the card table, both
// beside the number prompt). A popup opens under the last click and the next
// click there takes its first item.
constexpr CPoint kFirst{236, 268};
constexpr CPoint kPoints[2] = {{236, 308}, {588, 308}};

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
        g_Shell.SetProtagonistId(m_protagonist);
        SampleScreenTest::TearDown();
    }
    int m_protagonist = 0;
    // From `from` for `span` ms: every `every` ms a click at the pointer,
    // then a digit and, once a number prompt's error for a digit too
    // many is over, the Enter key.
    static std::string Stream(uint64_t from, uint64_t span, uint64_t every, int digitKey) {
        std::string lines;
        for (uint64_t t = from; t < from + span; t += every) {
            const CPoint& p = kPoints[(t - from) / every % 2];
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
    static std::string Captures(const std::string& prefix, uint64_t from, uint64_t span, uint64_t every) {
        std::string lines;
        for (uint64_t t = from; t < from + span; t += every) lines += At(t) + "capture " + prefix + std::to_string(t) + "\n";
        return lines;
    }
};

TEST_F(GamblingScene, ThreeDiceDump) {
    SetRandomSeed(11);
    // The start menu's second item, then the stream.
    Script(Start() + Stream(1400, 60000, 1200, 57) + Captures("dice-", 500, 30000, 500) +
           At(60000) + "close\n" + Stream(61000, 20000, 1200, 57));
    PlayDiceGame(205, 1);
}

TEST_F(GamblingScene, CardsDump) {
    SetRandomSeed(11);
    Script(Start() + Stream(1400, 60000, 1200, 57) +
           Captures("cards-", 500, 40000, 500));
    PlayCardGame(205, 1);
}

TEST_F(GamblingScene, TwoDiceDump) {
    SetRandomSeed(11);
    Script(Start() + Stream(1400, 60000, 1200, 57) +
           Captures("twodice-", 500, 30000, 500));
    PlayTwoDiceGame(205, 1);
}

}  // namespace
