// Betting on double one: the dice by luck, the pool and the gains, the turns
// with their second throws, the gold a player needs and the time that passes.
#include "minigames/two_dice_game.h"

#include "engine/base.h"
#include "tests/minigames/gambling_fixture.h"
#include "world/player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

class RecordingTwoDice : public CTwoDiceTable {
public:
    std::vector<int> said;
    std::vector<int> loops;  // loop sounds started, −1 for a stop
    int luck = 1;
    int start = 1;           // the start menu's answer
    int stop = 1;            // the answer to "stop playing?"
    std::vector<int> rolls;  // answers to the roll popup (1 when none are left)
    int quarterDays = 0;
    int turnsShown = 0;
    int requestAfterTurns = 1 << 30;
    int explainedBy = -1;                    // the seat that explained the game
    std::vector<std::pair<int, int>> asked;  // (seat, message), seat −1 for a house speaker drawn anew
    std::vector<int> speakers;               // the seat of each message said

    int Said(int message) const { return static_cast<int>(std::count(said.begin(), said.end(), message)); }

protected:
    int nPlayerLuck() override { return luck; }
    int AskRollPopup(int) override {
        if (rolls.empty()) return 1;
        const int r = rolls.front();
        rolls.erase(rolls.begin());
        return r;
    }
    int AskStartMenu() override { return start; }
    void SeatSays(int seat, int message, int, uint16_t) override {
        said.push_back(message);
        speakers.push_back(seat);
    }
    void HouseSays(int message, int) override {
        said.push_back(message);
        speakers.push_back(-1);
    }
    int HouseAsksYesNo(int message) override {
        said.push_back(message);
        speakers.push_back(-1);
        asked.emplace_back(-1, message);
        return stop;
    }
    int SeatAsksYesNo(int seat, int message) override {
        said.push_back(message);
        speakers.push_back(seat);
        asked.emplace_back(seat, message);
        return stop;
    }
    void Explain(int seat) override { explainedBy = seat; }
    void PlayLoop(int se) override { loops.push_back(se); }
    void StopLoop() override { loops.push_back(-1); }
    void PassQuarterDay() override { ++quarterDays; }
    void MoveTurnMarker() override { ++turnsShown; }
    int bHasShellRequest() override { return turnsShown >= requestAfterTurns ? 1 : 0; }
    void PlaySound(int) override {}
};

class TwoDice : public minigametest::GamblingWorldTest {
protected:
    void SetUp() override {
        minigametest::GamblingWorldTest::SetUp();
        if (HasFatalFailure()) return;
        SetProtagonistGold(100000);
    }
    // The first seed whose first draw passes a chance of one in a hundred.
    static uint32_t SeedForFirstPercent() {
        for (uint32_t seed = 1;; ++seed) {
            SetRandomSeed(seed);
            if (Rand(100) == 0) return seed;
        }
    }
    // The first seed from which two fair throws come out as asked.
    static uint32_t SeedForThrows(bool firstDouble, bool secondDouble) {
        for (uint32_t seed = 1;; ++seed) {
            SetRandomSeed(seed);
            const int a = Rand(6), b = Rand(6), c = Rand(6), d = Rand(6);
            if ((a == b && a != 0) == firstDouble && (c == d) == secondDouble && !(a == 0 && b == 0) &&
                !(c == 0 && d == 0))
                return seed;
        }
    }
};

TEST_F(TwoDice, TheDiceFollowTheLuck) {
    RecordingTwoDice table;
    // A fair throw is two draws of six.
    SetRandomSeed(77);
    const uint32_t a = Rand(6), b = Rand(6);
    SetRandomSeed(77);
    table.RollDice(1);
    EXPECT_EQ(table.GetDie(0), a);
    EXPECT_EQ(table.GetDie(1), b);
    // A bad day still gives double one at one in a hundred while the pool
    // is below 11 points; from 11 the same draw gives a double of 2..6.
    const uint32_t seed = SeedForFirstPercent();
    table.SetPool(10);
    SetRandomSeed(seed);
    table.RollDice(0);
    EXPECT_EQ(table.GetDie(0) + table.GetDie(1), 0u);
    table.SetPool(11);
    SetRandomSeed(seed);
    table.RollDice(0);
    EXPECT_EQ(table.GetDie(0), table.GetDie(1));
    EXPECT_GE(table.GetDie(0), 1u);
    // A good day mostly keeps the sum at nine or less.
    int low = 0;
    for (uint32_t s = 1; s <= 200; ++s) {
        SetRandomSeed(s);
        table.RollDice(2);
        low += table.GetDie(0) + table.GetDie(1) + 2 <= 9 ? 1 : 0;
    }
    EXPECT_GE(low, 160);
}

TEST_F(TwoDice, ThePoolAndTheGains) {
    struct Case {
        const char* what;
        uint32_t turn, pool;
        int gain, sum;
        uint32_t poolAfter;
        int gainAfter, goldChange, glow;
    };
    const Case cases[] = {
        {"double one on an empty pool", 0, 0, 0, 2, 0, 0, 0, 0},
        {"double one takes the pool", 0, 57, -20, 2, 0, 37, 5700, 0},
        {"a house player's double one", 2, 300, 0, 2, 0, 300, 0, 0},
        {"a sum of seven paid in", 0, 10, 0, 7, 17, -7, -700, 0},
        {"the pool reaches 100 points", 1, 95, 0, 6, 101, -6, 0, 1},
        {"the pool stops at 10,000", 3, 9998, 0, 12, 10000, -12, 0, 1},
        {"the loss stops at 100,000", 3, 0, -99995, 12, 12, -100000, 0, 0},
        {"the gain stops at 100,000", 1, 60, 99990, 2, 0, 100000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingTwoDice table;
        table.SetTurn(c.turn);
        table.SetPool(c.pool);
        table.SetSeatWord(static_cast<int>(c.turn), static_cast<uint32_t>(c.gain));
        SetProtagonistGold(100000);
        table.Settle(c.sum);
        EXPECT_EQ(table.GetPool(), c.poolAfter);
        EXPECT_EQ(table.nGetGain(static_cast<int>(c.turn)), c.gainAfter);
        EXPECT_EQ(GetProtagonistGold(), 100000 + c.goldChange);
        EXPECT_EQ(table.bIsGlowShown(), c.glow);
        if (c.sum != 2) {
            EXPECT_EQ(table.GetLoopSound(), c.poolAfter >= 100 ? TWO_DICE_LOOP_BIG : TWO_DICE_LOOP_SMALL);
        }
    }
}

TEST_F(TwoDice, ADoubleThrowsAgainAndAPlainThrowEndsTheTurn) {
    RecordingTwoDice table;
    table.InitTable(205, 1);
    table.SetTurn(1);
    SetRandomSeed(SeedForThrows(true, false));
    EXPECT_EQ(table.PlayTurn(), 1);
    EXPECT_EQ(table.Said(1316), 1);
    EXPECT_EQ(table.Said(1317), 1);
    SetRandomSeed(SeedForThrows(false, false));
    const uint32_t before = table.GetPool();
    EXPECT_EQ(table.PlayTurn(), 1);
    EXPECT_EQ(table.Said(1317), 2);
    EXPECT_GT(table.GetPool(), before);
}

TEST_F(TwoDice, ThePlayerNeedsTwelveHundredGold) {
    {
        RecordingTwoDice table;
        table.InitTable(205, 1);
        SetProtagonistGold(1199);
        EXPECT_EQ(table.AskStart(), 0);
        EXPECT_EQ(table.Said(1309), 1);
    }
    {
        RecordingTwoDice table;
        table.InitTable(205, 1);
        table.SetTurn(0);
        SetProtagonistGold(1199);
        EXPECT_EQ(table.PlayTurn(), 0);
        EXPECT_EQ(table.Said(1314), 1);
        EXPECT_EQ(GetProtagonistGold(), 1199);
    }
    {
        // He stops: the roll cancelled and the question answered yes.
        RecordingTwoDice table;
        table.InitTable(205, 1);
        table.SetTurn(0);
        SetProtagonistGold(100000);
        table.rolls = {0};
        EXPECT_EQ(table.PlayTurn(), 0);
        EXPECT_EQ(table.Said(1312), 1);
    }
}

// After the explanation the seat that gave it asks whether to play, and on
// a no it takes its leave.
TEST_F(TwoDice, TheExplainerAsksWhetherToPlay) {
    for (const int yes : {1, 0}) {
        SCOPED_TRACE(yes);
        RecordingTwoDice table;
        table.InitTable(205, 1);
        table.start = 2;
        table.stop = yes;
        EXPECT_EQ(table.AskStart(), yes);
        ASSERT_GE(table.explainedBy, 1);
        const std::vector<std::pair<int, int>> asked = {{table.explainedBy, 1310}};
        EXPECT_EQ(table.asked, asked);
        if (!yes) {
            ASSERT_EQ(table.said.back(), 1313);
            EXPECT_EQ(table.speakers.back(), table.explainedBy);
        }
    }
}

TEST_F(TwoDice, AQuarterDayPassesEveryFourTurnsUnlessPractising) {
    struct Case {
        uint32_t practice;
        int quarterDays;
    };
    for (const Case& c : {Case{0, 3}, Case{1, 0}}) {
        SCOPED_TRACE(c.practice);
        RecordingTwoDice table;
        table.InitTable(205, c.practice);
        table.requestAfterTurns = 9;
        SetRandomSeed(5);
        table.Run();
        EXPECT_EQ(table.turnsShown, 9);
        EXPECT_EQ(table.quarterDays, c.quarterDays);
        EXPECT_EQ(table.Said(1311), 1);
        EXPECT_EQ(table.Said(1318), 1);
        EXPECT_EQ(table.loops.front(), TWO_DICE_LOOP_SMALL);
    }
}

}  // namespace
