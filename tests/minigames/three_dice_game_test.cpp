// The three-dice game: the hands' ranks and what they pay, the settling of
// the banker's and the others' throws, the bank passing, the bets and the
// throws of a turn.
#include "minigames/three_dice_game.h"

#include "engine/base.h"
#include "platform/headless/headless.h"
#include "tests/minigames/gambling_fixture.h"
#include "tests/ui/sample_screen_fixture.h"
#include "ui/game_sound.h"
#include "ui/sound_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

namespace {

// Replaces the table's prompts, speech, sounds and throw animation: each override notes what the
// table asked for and hands back a prepared answer, so a turn runs without waiting for input.
// Tests set bets, leave and luck before the call and read the notes after it. The notes pile up
// over the object's life, so a test that reuses one table has to clear what it counts.
class RecordingDice : public CDiceTable {
public:
    std::vector<int> said;
    std::vector<int> speakers;  // the seat of each line said
    std::vector<int> sounds;
    std::vector<std::array<uint32_t, 3>> thrown;  // faces 1..6
    // "seat S" for each seat drawn, "throw" for each throw animated, in order.
    std::vector<std::string> steps;
    int rolls = 0;
    std::vector<int> bets;  // answers to the bet prompt, −1 cancels
    int asked = 0;          // bet prompts shown
    int askedMax = -1;
    // The answer to every yes/no question; 1 says yes, which together with an empty bets list
    // takes the player away from the table.
    int leave = 1;
    int luck = 1;

    int Said(int message) const { return static_cast<int>(std::count(said.begin(), said.end(), message)); }

protected:
    // Answers come off the front of bets, one per prompt, and an empty list cancels. With bets =
    // {3} the first prompt gets 3 and a second would get -1.
    int AskBet(int max, int) override {
        ++asked;
        askedMax = max;
        if (bets.empty()) return -1;
        const int n = bets.front();
        bets.erase(bets.begin());
        return n;
    }
    void SeatSays(int seat, int message, int, uint16_t) override {
        said.push_back(message);
        speakers.push_back(seat);
    }
    void AnimateThrow(const uint32_t* dice) override {
        // The table numbers the faces 0..5; adding 1 notes them as the tests write them, so 0, 1,
        // 2 becomes 1-2-3.
        thrown.push_back({dice[0] + 1, dice[1] + 1, dice[2] + 1});
        steps.push_back("throw");
    }
    void DrawSeatInfo(int seat) override {
        steps.push_back("seat " + std::to_string(seat));
        CDiceTable::DrawSeatInfo(seat);
    }
    // Shares one list with PlaySound, so a test sees the order of the sounds but not which of the
    // two calls made them.
    void SoundOnChannelTwo(int se) override { sounds.push_back(se); }
    int SeatAsksYesNo(int, int message) override {
        // The question goes into said but not into speakers, so the two lists match index by index
        // only in a run that asks nothing.
        said.push_back(message);
        return leave;
    }
    int AskRollPopup(int) override {
        ++rolls;
        return 1;
    }
    int nPlayerLuck() override { return luck; }
    int bHasShellRequest() override { return 0; }
    void PlaySound(int se) override { sounds.push_back(se); }
};

class ThreeDice : public minigametest::GamblingWorldTest {
protected:
    // A table with the banker, the bets and the player's chips.
    static void Seat(RecordingDice& t, int banker, std::initializer_list<int> bets, int chips) {
        t.SetBankerSeat(static_cast<uint32_t>(banker));
        int s = 0;
        // Bets fill the seats in order from seat 0. The banker's own seat gets no special
        // treatment, so the caller passes 0 for it or zeroes it afterwards.
        for (int b : bets) t.SetSeatWord(s++, static_cast<uint32_t>(b));
        t.SetChips(chips);
    }
};

// The ranks form one scale: 0 is 1-2-3, 1 is no point, 2..7 are a pair with the odd die showing
// 1..6, 8 is 4-5-6, 9..13 are three 2s to three 6s, and 14 is three 1s. So 2-4-2 has point 4 and
// rank 5. The order in which the dice lie must not matter.
TEST_F(ThreeDice, HandsRankAndPay) {
    struct Case {
        uint32_t a, b, c;  // faces 1..6
        int rank, multiplier;
    };
    const Case cases[] = {
        {1, 1, 1, 14, 10}, {2, 2, 2, 9, 2}, {6, 6, 6, 13, 6}, {5, 5, 5, 12, 5}, {4, 5, 6, 8, 2},
        {6, 4, 5, 8, 2},   {1, 2, 3, 0, 2}, {3, 1, 2, 0, 2},  {2, 2, 1, 2, 1},  {1, 1, 6, 7, 1},
        {6, 3, 3, 7, 1},   {2, 4, 2, 5, 1}, {1, 3, 5, 1, 1},  {6, 5, 3, 1, 1},
    };
    for (const Case& c : cases) {
        const uint32_t dice[3] = {c.a - 1, c.b - 1, c.c - 1};
        EXPECT_EQ(GetDiceRank(dice), c.rank) << c.a << c.b << c.c;
        EXPECT_EQ(nDiceRankMultiplier(c.rank), c.multiplier) << c.a << c.b << c.c;
    }
    // The values 3, 4 and 5 lie out of order, so the first check passes only if the run is found
    // without sorted dice.
    const uint32_t run[3] = {5, 3, 4};
    EXPECT_EQ(HasDiceRun(3, run, 3), 1);
    EXPECT_EQ(HasDiceRun(2, run, 2), 0);
}

// A banker's special hand settles every bet at once, while a point only sets the mark for the
// others and moves no chips. As banker the player faces 7 + 11 + 13 = 31: 1-2-3 costs him 2 x 31
// and leaves 38, three 6s bring 6 x 31 and leave 286. Only the 1-2-3 passes the bank.
TEST_F(ThreeDice, TheBankersThrowDecidesOrStands) {
    struct Case {
        const char* what;
        int banker;
        uint32_t rank;
        int chipsAfter, passes, decided, sound;
    };
    // Bets 5 (the player), 7, 11 and 13 (seats 1..3); the banker's is 0.
    const Case cases[] = {
        {"a banker's 1-2-3 pays the player double", 2, 0, 100 + 10, 1, 1, 140},
        {"a banker's three 1s take ten times", 2, 14, 100 - 50, 0, 1, 141},
        {"a banker's point stands", 2, 5, 100, 0, 0, 0},
        {"the player's bank loses to everybody", 0, 0, 100 - 2 * 31, 1, 1, 141},
        {"the player's bank with three 6s", 0, 13, 100 + 6 * 31, 0, 1, 140},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingDice t;
        Seat(t, c.banker, {c.banker == 0 ? 0 : 5, 7, c.banker == 2 ? 0 : 11, 13}, 100);
        if (c.banker == 0) t.SetSeatWord(2, 11);
        t.SetRank(c.banker, c.rank);
        EXPECT_EQ(t.SettleThrow(c.banker), c.decided);
        EXPECT_EQ(t.GetChips(), c.chipsAfter);
        EXPECT_EQ(t.bBankPasses(), c.passes);
        // An empty list reads as 0, so 0 in the table demands that no sound was made at all.
        EXPECT_EQ(t.sounds.empty() ? 0 : t.sounds.back(), c.sound);
    }
}

// The thrower's rank is set against the banker's, and the stake is multiplied by what the hand
// pays: 4-5-6 turns a bet of 5 into 10. The player's chips move only if he throws or holds the
// bank, so seat 1 beating banker 2 leaves 100. The bank passes when the thrower wins.
TEST_F(ThreeDice, TheOthersThrowsAgainstTheBankersPoint) {
    struct Case {
        const char* what;
        int banker, seat;
        uint32_t bankerRank, rank;
        int chipsAfter, passes;
    };
    // Bets: the player 5, seats 1..3 7, 11, 13; the banker's rank 5 (point 4).
    const Case cases[] = {
        {"an equal point changes nothing", 2, 0, 5, 5, 100, 0},
        {"a higher point wins and passes the bank", 2, 0, 5, 6, 105, 1},
        {"a lower point loses", 2, 0, 5, 3, 95, 0},
        {"no point after three throws loses", 2, 0, 5, 1, 95, 0},
        {"4-5-6 wins double", 2, 0, 5, 8, 110, 1},
        {"1-2-3 loses double", 2, 0, 5, 0, 90, 0},
        {"an opponent beats an opponent banker", 2, 1, 5, 7, 100, 1},
        {"an opponent beats the player's bank", 0, 3, 5, 6, 87, 1},
        {"the player's bank beats an opponent", 0, 1, 5, 4, 107, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingDice t;
        Seat(t, c.banker, {5, 7, 11, 13}, 100);
        t.SetSeatWord(c.banker, 0);
        t.SetRank(c.banker, c.bankerRank);
        t.SetRank(c.seat, c.rank);
        t.SettleThrow(c.seat);
        EXPECT_EQ(t.GetChips(), c.chipsAfter);
        EXPECT_EQ(t.bBankPasses(), c.passes);
    }
}

// The most the player may bet is 30 or his chips if he has fewer, so 12 chips give 12. With the
// bank he is not asked, and askedMax keeps its initial -1.
TEST_F(ThreeDice, TheBetPrompt) {
    struct Case {
        int banker, chips;
        int asked, max;
    };
    for (const Case& c : {Case{1, 100, 1, 30}, Case{2, 12, 1, 12}, Case{0, 100, 0, -1}}) {
        RecordingDice t;
        Seat(t, c.banker, {0, 0, 0, 0}, c.chips);
        // Starts away from the bet, so the 3 read back below can only have come from collecting
        // the bets.
        t.SetCounter(40);
        t.bets = {3};
        SetRandomSeed(4);
        EXPECT_EQ(t.CollectBets(), 1);
        EXPECT_EQ(t.asked, c.asked) << c.banker;
        EXPECT_EQ(t.askedMax, c.max) << c.banker;
        for (int s = 1; s < 4; ++s) {
            if (s == c.banker) {
                EXPECT_EQ(t.GetBet(s), 0);
            } else {
                EXPECT_GE(t.GetBet(s), 1);
                EXPECT_LE(t.GetBet(s), 30);
            }
        }
        if (c.asked) {
            EXPECT_EQ(t.GetBet(0), 3);
            EXPECT_EQ(t.GetCounter(), 3u);
        }
    }
    // Cancelled and confirmed: the player leaves the table.
    RecordingDice t;
    // No answers are prepared here, so the prompt returns -1 and leave confirms; CollectBets
    // reports the departure with 0.
    Seat(t, 1, {0, 0, 0, 0}, 100);
    EXPECT_EQ(t.CollectBets(), 0);
    EXPECT_EQ(t.Said(1263), 1);
}

TEST_F(ThreeDice, ASeatThrowsAgainWithoutAPointAtMostThreeTimes) {
    RecordingDice t;
    t.SetBankerSeat(1);
    t.SetRank(1, 5);
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        SetRandomSeed(seed);
        t.said.clear();
        t.TakeTurn(2);
        const int rank = static_cast<int>(t.GetRank(2));
        EXPECT_EQ(GetDiceRank(t.GetDice(2)), rank);
        const int throws = t.Said(1270) + t.Said(1271) + 1;
        EXPECT_LE(throws, 3);
        // A hand that ends the turn adds one closing line: two throws give one repeat line plus
        // that one, two in all. A turn may end without a point only after the third throw.
        if (rank != 1) {
            EXPECT_EQ(t.said.size(), static_cast<size_t>(throws));
        } else {
            EXPECT_EQ(throws, 3);
        }
    }
    // An ordinary day deals the player the same dice as anybody.
    uint32_t mine[3], theirs[3];
    // Seeding alike before each draw makes the seat the only difference between the two.
    SetRandomSeed(9);
    t.DrawDice(mine, 0);
    SetRandomSeed(9);
    t.DrawDice(theirs, 3);
    EXPECT_TRUE(std::equal(mine, mine + 3, theirs));
}

TEST_F(ThreeDice, ASeatIsRedrawnBeforeItsFirstThrow) {
    RecordingDice t;
    t.SetBankerSeat(1);
    t.SetRank(1, 5);
    SetRandomSeed(5);
    t.TakeTurn(2);
    ASSERT_FALSE(t.thrown.empty());
    const auto firstThrow = std::find(t.steps.begin(), t.steps.end(), "throw");
    // Without this check a throw as the very first step would leave an empty range below, and the
    // search would pass having found nothing.
    ASSERT_NE(firstThrow, t.steps.begin());
    EXPECT_EQ(std::find(t.steps.begin(), firstThrow, "seat 2"), t.steps.begin());
}

// On an ill-starred day a draw in 20..49 throws plain dice until they make
// no point, and each attempt lets one message through (on the headless
// platform an empty poll moves the clock by 1 ms).
TEST_F(ThreeDice, AnIllDayDrawsUntilNoPointPumpingOnceAnAttempt) {
    plat::headless::Reset();
    RecordingDice t;
    t.luck = 0;
    int mostAttempts = 0;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        // The first number drawn picks the path, so the test draws it itself and skips seeds
        // outside 20..49.
        SetRandomSeed(seed);
        const int r = Rand(100);
        if (r < 20 || r >= 50) continue;
        uint32_t expected[3];
        int attempts = 0;
        // Repeats the expected draws in the same order, three Rand(6) per attempt; another order
        // would use up the random numbers differently and give other dice.
        do {
            ++attempts;
            for (uint32_t& d : expected) d = static_cast<uint32_t>(Rand(6));
        } while (GetDiceRank(expected) != 1);
        mostAttempts = std::max(mostAttempts, attempts);
        // Goes back to the start of the sequence, so DrawDice sees the same first number and the
        // same dice as the loop above.
        SetRandomSeed(seed);
        uint32_t dice[3];
        const uint64_t before = plat::headless::Now();
        t.DrawDice(dice, 0);
        EXPECT_EQ(plat::headless::Now() - before, static_cast<uint64_t>(attempts)) << seed;
        EXPECT_TRUE(std::equal(dice, dice + 3, expected)) << seed;
    }
    ASSERT_GT(mostAttempts, 1);  // some seed needed more than one attempt
}

}  // namespace

// The settling sound heard on its channel, on the headless screen with the
// sound front running.
class ThreeDiceHeard : public SampleScreenTest {
protected:
    void SetUp() override {
        SampleScreenTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // checked before the screen is used.
        if (HasFatalFailure()) return;
        g_Shell.SetProtagonistId(0);
        ASSERT_EQ(g_GameSound.Initialize(kFrameWindow), 1);
    }
    void TearDown() override {
        // Lifted before the sound ends, because a budget callback left over from a test would use
        // the sound and that test's locals.
        plat::headless::SetBudget(UINT64_MAX, {});
        g_GameSound.Terminate();
        SampleScreenTest::TearDown();
    }
};

// Uses a plain CDiceTable, since RecordingDice would note the sound instead of playing it.
// SettleThrow returns only when the sound has ended or a key has cut it off, so the time it took
// tells the two apart.
TEST_F(ThreeDiceHeard, TheSettlingSoundPlaysOnChannelTwoAndAKeyCutsItsWaitShort) {
    const struct {
        const char* what;
        uint32_t bankerRank;
        int se;
        bool key;
    } cases[] = {
        {"the banker's 1-2-3: the player's chips go up", 0, 140, true},
        {"the banker's three 1s: they go down", 14, 141, true},
        {"without a key the sound is waited out", 0, 140, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CDiceTable t;
        t.SetBankerSeat(2);
        t.SetSeatWord(0, 5);
        t.SetChips(100);
        t.SetRank(2, c.bankerRank);
        const uint64_t start = plat::headless::Now();
        int heard = -1, playing = 0;
        uint32_t length = 0;
        // The call below blocks, so the channel is looked at from this callback 30 ms in, before
        // the key at 60.
        plat::headless::SetBudget(start + 30, [&]() {
            heard = g_GameSound.GetChannelSE(2);
            playing = g_GameSound.IsSEPlaying(2);
            if (playing) length = g_GameSound.Engine()->ChannelLengthMs(2);
        });
        if (c.key) Script(At(60) + "key 13\n");
        EXPECT_EQ(t.SettleThrow(2), 1);
        const uint64_t took = plat::headless::Now() - start;
        plat::headless::SetBudget(UINT64_MAX, {});
        EXPECT_NE(t.GetChips(), 100);
        EXPECT_EQ(heard, c.se);
        EXPECT_EQ(playing, 1);
        // Makes sure the key comes well before the sound's natural end; otherwise the comparison
        // with length would prove little.
        ASSERT_GT(length, 100u);
        EXPECT_EQ(g_GameSound.IsSEPlaying(2), 0);
        if (c.key) {
            EXPECT_GE(took, 60u);
            EXPECT_LT(took, length);
        } else {
            EXPECT_GE(took, length);
        }
        // A key or button left over would cut short the wait of the next case, above all the one
        // that must hear the sound out.
        ui->FlushInput();
        ui->ResetButtons();
    }
}

// The explanation plays through throws, sounds and bets on the live table, so the round is given
// distinct values first and compared afterwards.
TEST_F(ThreeDice, TheRulesAreToldOverFixedThrowsAndTheRoundIsKept) {
    RecordingDice t;
    Seat(t, 3, {4, 5, 6, 0}, 100);
    t.SetRank(1, 7);
    constexpr int kA = 1, kB = 2;
    t.ExplainRules(kA, kB);
    // Every line of the script once, in order; B speaks the marked ones.
    std::vector<int> expected;
    for (int m = 1179; m <= 1260; ++m) expected.push_back(m);
    EXPECT_EQ(t.said, expected);
    const std::set<int> byB = {1184, 1187, 1189, 1193, 1198, 1200, 1203, 1206, 1211, 1216, 1222, 1225, 1227, 1229,
                               1231, 1235, 1239, 1241, 1246, 1248, 1249, 1251, 1253, 1255, 1256, 1257, 1258, 1259};
    for (size_t i = 0; i < t.said.size(); ++i) EXPECT_EQ(t.speakers[i], byB.count(t.said[i]) ? kB : kA) << t.said[i];
    const std::vector<std::array<uint32_t, 3>> throws = {
        {2, 4, 2}, {2, 4, 5}, {6, 6, 5}, {4, 5, 6}, {1, 2, 3}, {6, 3, 3},
        {3, 2, 1}, {6, 2, 1}, {3, 1, 4}, {6, 6, 3}, {1, 1, 1},
    };
    EXPECT_EQ(t.thrown, throws);
    EXPECT_EQ(t.rolls, 3);  // the player's three throws wait for his press
    EXPECT_EQ(t.sounds, (std::vector<int>{140, 141, 141}));
    // The round as it was: banker, bets, ranks.
    EXPECT_EQ(t.GetBankerSeat(), 3u);
    EXPECT_EQ(t.GetBet(0), 4);
    EXPECT_EQ(t.GetBet(2), 6);
    EXPECT_EQ(t.GetRank(1), 7u);
    // Seat 0 was given no rank before the call, so a rank left behind by the demonstration would
    // show here.
    EXPECT_EQ(t.GetRank(0), DICE_RANK_NONE);
    EXPECT_EQ(t.GetChips(), 100);
}
