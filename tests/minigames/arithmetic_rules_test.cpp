// The arithmetic game's rules: the exact evaluation with multiplication and
// division first, the questions, the level table, the keypad's next box, the
// verdict and the score.
#include "engine/base.h"
#include "minigames/arithmetic_game.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The order of the codes matters: a level's operatorKinds is an upper bound on them, so 2 allows
// only plus and minus, and codes from kTimes up are the products.
constexpr uint8_t kPlus = 0, kMinus = 1, kTimes = 2, kDivide = 3, kE = kEmptyBox;

TEST(ArithmeticRules, EvaluatesExactlyWithProductsFirstAndADivisionBeforeAProductSwapped) {
    // Unused operators are filled with 0, which is kPlus, so n alone tells where an expression
    // ends. A division followed by a product is swapped: 7 ÷ 2 × 4 becomes 7 × 4 ÷ 2 = 14, where 7
    // ÷ 2 first would not be whole.
    struct Case {
        const char* what;
        int n;
        uint8_t operands[4];
        uint8_t operators[3];
        int32_t value;
    } const cases[] = {
        {"8 ÷ 4 × 3", 3, {8, 4, 3}, {kDivide, kTimes}, 6},
        {"2 + 3 × 4", 3, {2, 3, 4}, {kPlus, kTimes}, 14},
        {"9 - 6 ÷ 3", 3, {9, 6, 3}, {kMinus, kDivide}, 7},
        {"1 - 9", 2, {1, 9}, {kMinus}, -8},
        {"1 ÷ 3 is not whole", 2, {1, 3}, {kDivide}, kNotWholeValue},
        {"7 ÷ 2 × 4 = 14 after the swap", 3, {7, 2, 4}, {kDivide, kTimes}, 14},
        {"5 + 1 - 2 + 3", 4, {5, 1, 2, 3}, {kPlus, kMinus, kPlus}, 7},
        {"9 × 2 ÷ 6 - 1", 4, {9, 2, 6, 1}, {kTimes, kDivide, kMinus}, 2},
        {"an empty box", 3, {4, kE, 2}, {kPlus, kPlus}, kBoxEmptyValue},
    };
    for (const Case& c : cases) EXPECT_EQ(EvaluateExpression(c.operands, c.operators, c.n), c.value) << c.what;
}

TEST(ArithmeticRules, QuestionsHaveAResultOneToNineThatDifferentDigitsReach) {
    // The fixed seed makes the 240 questions, 40 for each of six levels, the same on each run.
    SetRandomSeed(5);
    for (int level = 0; level < 6; ++level) {
        const ArithmeticSetting s = GetArithmeticSetting(level, 0);
        for (int k = 0; k < 40; ++k) {
            const ArithmeticQuestion q = MakeQuestion(s.operands, s.operatorKinds);
            EXPECT_GE(q.result, 1);
            EXPECT_LE(q.result, 9);
            // Holds only multiplications and divisions; a question may have one of each but not
            // two alike.
            std::multiset<int> products;
            for (int i = 0; i + 1 < s.operands; ++i) {
                EXPECT_LT(q.operators[i], s.operatorKinds) << level;
                if (q.operators[i] >= kTimes) products.insert(q.operators[i]);
            }
            EXPECT_LE(products.count(kTimes), 1u);
            EXPECT_LE(products.count(kDivide), 1u);
            // n operands have n - 1 operators and the slots left over must say so: with two
            // operands, slots 1 to 3 are kNoOperator.
            for (int i = s.operands - 1; i < 4; ++i) EXPECT_EQ(q.operators[i], kNoOperator) << level;
        }
    }
}

TEST(ArithmeticRules, TheLevelSetsTheOperandsAndOperatorsAndTheAbilitiesTheTime) {
    struct Case {
        int level, sum, operands, kinds;
        uint32_t ticks;
    } const cases[] = {{0, 0, 2, 2, 200},  {1, 150, 3, 2, 420}, {2, 60, 3, 4, 320},
                       {3, 30, 4, 2, 300}, {4, 90, 4, 4, 400},  {5, 60, 4, 4, 360}};
    for (const Case& c : cases) {
        const ArithmeticSetting s = GetArithmeticSetting(c.level, c.sum);
        EXPECT_EQ(s.operands, c.operands) << c.level;
        EXPECT_EQ(s.operatorKinds, c.kinds) << c.level;
        EXPECT_EQ(s.timeLimit, c.ticks) << c.level;
    }
}

TEST(ArithmeticRules, TheNextBoxIsTheNextEmptyOneInACircleOrStays) {
    struct Case {
        uint8_t boxes[4];
        int n, current, next;
    } const cases[] = {
        {{3, kE, kE, kE}, 4, 0, 1}, {{3, 4, kE, 6}, 4, 3, 2}, {{kE, 4, 5, 6}, 4, 3, 0}, {{1, 2, 3, 4}, 4, 2, 2}};
    // The search starts after the current box and wraps: from box 3 of {3, 4, empty, 6} it passes
    // 0 and 1 and stops at 2. A full row leaves the box as it was.
    for (const Case& c : cases) EXPECT_EQ(NextArithmeticBox(c.boxes, c.n, c.current), c.next) << c.current;
}

TEST(ArithmeticRules, VerdictAndScore) {
    EXPECT_EQ(ArithmeticVerdict(6, 6), 1619);
    EXPECT_EQ(ArithmeticVerdict(kBoxEmptyValue, 6), 1620);
    // A value that is not whole gets the same verdict as a wrong one; only an empty box has its
    // own.
    EXPECT_EQ(ArithmeticVerdict(kNotWholeValue, 6), 1621);
    EXPECT_EQ(ArithmeticVerdict(5, 6), 1621);
    EXPECT_EQ(ArithmeticScore(6), 100);
    // The score is not a plain share of six, as 5 * 100 / 6 would be 83.
    EXPECT_EQ(ArithmeticScore(5), 80);
    EXPECT_EQ(ArithmeticScore(0), 0);
}

}  // namespace
