// The debate game's rules: the level's row and totals, the extra-card table
// kept between games, who plays first, the opponent's choices, the time per
// round and the scores.
#include "minigames/debate_rules.h"

#include "engine/base.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

// Calls the debate's rule functions directly, with no scene, and compares the results with fixed
// tables or ranges. Chance comes from one shared generator, so the tests seed it before the calls
// they check, and a seed read back unchanged proves that a call drew nothing. The extra-card table
// is shared state as well: building a row shuffles it, and tests that depend on its order set it
// first. One test joins deal, row, card choice and turn order over four rounds.
TEST(DebateRules, LevelsGiveTheirRowsAndStartingTotals) {
    // Both bounds are allowed values; equal ones pin the total, as for levels 0 and 1. Level 7
    // must deal from the same ranges as level 4.
    struct Case {
        int level, cards, playerLo, playerHi, opponentLo, opponentHi;
    } const cases[] = {{0, 10, 10, 10, 10, 10}, {1, 11, 10, 10, 10, 10}, {2, 11, 10, 15, 22, 26},
                       {3, 12, 10, 15, 22, 26}, {4, 13, 22, 26, 10, 15}, {7, 13, 22, 26, 10, 15}};
    for (const Case& c : cases)
        for (uint32_t seed = 1; seed < 40; ++seed) {
            SetRandomSeed(seed);
            const DebateStart s = DealDebateStart(c.level);
            EXPECT_EQ(s.cards, c.cards) << c.level;
            EXPECT_GE(s.playerTotal, c.playerLo);
            EXPECT_LE(s.playerTotal, c.playerHi);
            EXPECT_GE(s.opponentTotal, c.opponentLo);
            EXPECT_LE(s.opponentTotal, c.opponentHi);
        }
    // Levels 0 and 1 draw nothing.
    SetRandomSeed(5);
    DealDebateStart(1);
    // GetRandomSeed gives the generator's current state, so an added draw in the deal would show
    // here as a changed seed.
    EXPECT_EQ(GetRandomSeed(), 5u);
}

TEST(DebateRules, PickLeavesOutItsExceptionAndReachesEveryOther) {
    std::set<int> seen;
    for (uint32_t seed = 1; seed < 200; ++seed) {
        SetRandomSeed(seed);
        seen.insert(PickDebateNumber(10, 15, 12));
    }
    // Both ends of the range must turn up. Comparing the whole set checks at once that 12 stays
    // out and that no other number is lost with it.
    EXPECT_EQ(seen, (std::set<int>{10, 11, 13, 14, 15}));
}

TEST(DebateRules, RowHoldsOneToNineThenTheExtraTableWhichKeepsItsOrder) {
    const int start[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    SetDebateExtraTable(start);
    SetRandomSeed(77);
    DebateRow row;
    BuildDebateRow(13, &row);
    int extra[9];
    GetDebateExtraTable(extra);
    EXPECT_FALSE(std::equal(extra, extra + 9, start));
    ASSERT_EQ(row.count, 13);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(row.value[i], i + 1);
    // Thirteen cards are the nine fixed ones plus extra[0] to extra[3]; the other five entries of
    // the table stay out of this row.
    for (int i = 9; i < 13; ++i) EXPECT_EQ(row.value[i], extra[i - 9]);
    for (int i = 0; i < 13; ++i) EXPECT_EQ(row.available[i], 1);
    // The next game shuffles the table as it was left, not from 1..9.
    int expected[9];
    std::copy(extra, extra + 9, expected);
    // Repeats the shuffle by hand: nine swaps of two positions, each drawn with Rand(9). The seed
    // is set to 78 again before BuildDebateRow so that both see the same numbers.
    SetRandomSeed(78);
    for (int i = 0; i < 9; ++i) {
        const int a = Rand(9), b = Rand(9);
        std::swap(expected[a], expected[b]);
    }
    SetRandomSeed(78);
    BuildDebateRow(10, &row);
    GetDebateExtraTable(extra);
    EXPECT_TRUE(std::equal(extra, extra + 9, expected));
    EXPECT_EQ(row.value[9], expected[0]);
    // Swaps can't lose or double a value, so sorting gives 1 to 9 back. It changes extra in place
    // and must follow the comparison of the order.
    std::sort(extra, extra + 9);
    EXPECT_TRUE(std::equal(extra, extra + 9, start));
}

TEST(DebateRules, UsingACardTakesTheFirstAvailableOfItsValue) {
    const int table[9] = {4, 1, 2, 3, 5, 6, 7, 8, 9};
    SetDebateExtraTable(table);
    SetRandomSeed(1);
    DebateRow row;
    BuildDebateRow(10, &row);
    // Read from the row, since building it has already shuffled the table set above. A value v
    // sits at index v - 1 and again at index 9, so a duplicate of 4 gives 3, then 9, then -1.
    const int duplicate = row.value[9];
    EXPECT_EQ(row.Use(duplicate), duplicate - 1);
    EXPECT_EQ(row.Use(duplicate), 9);
    EXPECT_EQ(row.Use(duplicate), -1);
    int values[kDebateMaxCards];
    EXPECT_EQ(row.AvailableValues(values), 8);
    EXPECT_EQ(std::count(values, values + 8, duplicate), 0);
}

// Both sides take their cards from the same row, two a round, so four rounds leave 10 - 8 = 2 or
// 13 - 8 = 5.
TEST(DebateRules, TenCardsLeaveTwoForTheLastDecisionAndThirteenFive) {
    for (int level : {0, 4}) {
        SetRandomSeed(9);
        const DebateStart s = DealDebateStart(level);
        DebateRow row;
        BuildDebateRow(s.cards, &row);
        int t1 = s.playerTotal, t2 = s.opponentTotal, first = 0;
        int values[kDebateMaxCards];
        for (int round = 0; round < 4; ++round) {
            // Both play; the protagonist takes his first available card.
            int n = row.AvailableValues(values);
            int p = -1, o = -1;
            if (first) {
                p = values[0];
                row.Use(p);
                // The list must be read again after Use: the old one still holds the protagonist's
                // card, and an opponent choosing it would make the next Use return -1.
                n = row.AvailableValues(values);
                o = ChooseDebateCard(round, t1, t2, values, n, p);
                ASSERT_GE(row.Use(o), 0);
            } else {
                o = ChooseDebateCard(round, t1, t2, values, n, -1);
                ASSERT_GE(row.Use(o), 0);
                row.AvailableValues(values);
                p = values[0];
                row.Use(p);
            }
            // What one side gains the other loses, so the sum stays: 10 and 10 with cards 7 and 3
            // become 14 and 6.
            t1 += p - o;
            t2 -= p - o;
            first = bDebatePlayerFirst(t1, t2);
        }
        EXPECT_EQ(row.AvailableValues(values), level == 0 ? 2 : 5);
    }
}

// A total over 21 can't be ahead of one that is not: at 22 against 15 the opponent leads with the
// lower total. Equal totals, or both over as with 25 and 23, give 0.
TEST(DebateRules, ThePlayerGoesFirstExactlyWhenTheOpponentIsAhead) {
    struct Case {
        int t1, t2, first;
    } const cases[] = {{22, 21, 1}, {22, 15, 1}, {10, 15, 1}, {15, 10, 0}, {15, 15, 0},
                       {22, 22, 0}, {25, 23, 0}, {21, 22, 0}, {-3, 21, 1}, {21, 21, 0}};
    for (const Case& c : cases) EXPECT_EQ(bDebatePlayerFirst(c.t1, c.t2), c.first) << c.t1 << " " << c.t2;
}

// The argument follows the outcome: 20 for a win, 10 for a draw, 5 for a loss. Score and sound
// have rules of their own, so a win with both sides over scores 1. Running out of time overrides
// the totals: 21 to 21 scores 55 in time and 1 after it.
TEST(DebateRules, ScoresArgumentsAndSoundsByTheOutcome) {
    struct Case {
        int t1, t2, timedOut, score, argument, sound;
    } const cases[] = {
        {21, 21, 0, 55, 10, 150},   // draw at 21
        {21, 15, 0, 100, 20, 150},  // win at 21
        {21, 24, 0, 100, 20, 150},  // opponent over
        {18, 12, 0, 94, 20, 151},  {-2, 23, 0, 58, 20, 151}, {12, 12, 0, 46, 10, 172},
        {-1, -1, 0, 33, 10, 172},  {23, 23, 0, 1, 10, 172},  {10, 18, 0, 19, 5, 172},
        {-4, 5, 0, 8, 5, 172},     {22, 20, 0, 1, 5, 172},   {25, 23, 0, 1, 20, 172},  // both over: a win by argument
        {23, 25, 0, 1, 5, 172},    {21, 21, 1, 1, 5, 172},   {15, 15, 1, 1, 5, 172},
    };
    for (const Case& c : cases) {
        const DebateOutcome o = ScoreDebate(c.t1, c.t2, c.timedOut);
        EXPECT_EQ(o.score, c.score) << c.t1 << " " << c.t2 << " " << c.timedOut;
        EXPECT_EQ(o.argument, c.argument) << c.t1 << " " << c.t2;
        EXPECT_EQ(o.sound, c.sound) << c.t1 << " " << c.t2;
    }
}

TEST(DebateRules, TimePerRoundAndAutomaticResult) {
    EXPECT_EQ(DebateTimeLimit(0, 0), 600);
    EXPECT_EQ(DebateTimeLimit(100, 80), 900);
    EXPECT_EQ(DebateTimeLimit(29, 0), 600);
    for (uint32_t seed = 1; seed < 50; ++seed) {
        SetRandomSeed(seed);
        const int s = DebateAutomaticScore(100, 60);
        EXPECT_GE(s, 40);
        EXPECT_LE(s, 89);
    }
}

// Choices that draw nothing.
TEST(DebateRules, OpponentRulesWithoutDrawsChooseTheirCard) {
    // A playerCard of -1 means that the opponent leads. Answering a 4 at 18, his 7 makes 18 + 7 -
    // 4 = 21. With two cards left the protagonist must answer with the other one, so leading 5
    // from 2 and 5 at 18 gives 18 + 5 - 2 = 21.
    struct Case {
        const char* why;
        int round, t1, t2, playerCard;
        std::vector<int> values;
        int card;
    } const cases[] = {
        {"round 0 at 21: the first card", 0, 10, 21, -1, {3, 4, 5, 9}, 3},
        {"rounds 1-2 at 21+: a small one", 1, 10, 22, -1, {7}, 7},
        {"round 3, opponent at 21", 3, 5, 21, -1, {6, 2, 8, 4}, 2},
        {"answering: one card left", 4, 10, 10, 3, {8}, 8},
        {"answering: reaches 21", 4, 15, 18, 4, {2, 7, 9}, 7},
        {"answering: stays in, pushes over", 4, 19, 16, 6, {1, 2, 3}, 3},
        {"answering: smallest that stays in", 4, 10, 15, 1, {5, 3, 6}, 3},
        {"answering: none stays in", 4, 10, 30, 1, {6, 4, 5}, 4},
        {"two left: reaches 21", 4, 10, 18, -1, {2, 5}, 5},
        {"two left: stays in, pushes over", 4, 21, 15, -1, {3, 4}, 3},
        {"two left: stays ahead", 4, 10, 12, -1, {4, 2}, 4},
        {"two left: only one stays in", 4, 19, 25, -1, {6, 1}, 1},
        {"two left: both over, protagonist lower", 4, 10, 30, -1, {9, 2}, 9},
        {"leading: the one card that keeps him in and the protagonist over", 4, 22, 14, -1, {7, 1, 2}, 1},
        {"leading: none stays in, opponent over", 4, 5, 30, -1, {7, 3, 9}, 3},
    };
    // In the case of 22 against 14 with cards 7, 1 and 2, leading 1 leaves the protagonist at 23
    // or 28; leading 2 would let him answer 1 and get back to 21.
    for (const Case& c : cases) {
        SetRandomSeed(3);
        EXPECT_EQ(
            ChooseDebateCard(c.round, c.t1, c.t2, c.values.data(), static_cast<int>(c.values.size()), c.playerCard),
            c.card)
            << c.why;
        EXPECT_EQ(GetRandomSeed(), 3u) << c.why;
    }
}

// Choices that draw: the card is always one the rule allows, and the seeded
// choices stay as recorded.
TEST(DebateRules, OpponentRulesThatDrawStayInTheirRange) {
    const std::vector<int> all = {1, 2, 3, 4, 5, 6, 7, 8, 9, 4};
    struct Case {
        int round, t1, t2, lo, hi;
    } const cases[] = {{0, 10, 22, 1, 3}, {1, 10, 10, 7, 9}, {2, 10, 25, 1, 3}, {1, 10, 16, 1, 9}};
    for (const Case& c : cases)
        for (uint32_t seed = 1; seed < 60; ++seed) {
            SetRandomSeed(seed);
            const int v = ChooseDebateCard(c.round, c.t1, c.t2, all.data(), static_cast<int>(all.size()), -1);
            EXPECT_GE(v, c.lo) << c.round << " " << c.t2;
            EXPECT_LE(v, c.hi) << c.round << " " << c.t2;
        }
    // Round 0 mostly leads high from a low total.
    int high = 0;
    for (uint32_t seed = 1; seed < 101; ++seed) {
        SetRandomSeed(seed);
        high += ChooseDebateCard(0, 10, 10, all.data(), static_cast<int>(all.size()), -1) >= 7;
    }
    EXPECT_GE(high, 80);
    std::vector<int> golden;
    // Seeded once before the loop, so the five choices share one sequence: a draw added or dropped
    // in an early round can change the later cards too.
    SetRandomSeed(2024);
    for (int round = 0; round < 5; ++round)
        golden.push_back(ChooseDebateCard(round, 12, 12, all.data(), static_cast<int>(all.size()), -1));
    EXPECT_EQ(golden, (std::vector<int>{8, 9, 9, 1, 9}));
}

}  // namespace
