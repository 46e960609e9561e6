/*
 * Holds the rules of the arithmetic quiz as plain functions without scene state. MakeQuestion
 * draws operators and digits and keeps a draw only if EvaluateExpression gives it a fitting
 * result; the scene judges the player's boxes with that same function, so both sides agree on
 * order and rounding.
 */
#include "engine/base.h"
#include "minigames/arithmetic_game.h"

#include <algorithm>
#include <utility>

int32_t EvaluateExpression(const uint8_t* operands, const uint8_t* operators, int n) {
    n = std::clamp(n, 1, 4);
    for (int i = 0; i < n; ++i)
        if (operands[i] == kEmptyBox) return kBoxEmptyValue;
    int64_t v[4] = {};
    uint8_t op[4] = {kNoOperator, kNoOperator, kNoOperator, kNoOperator};
    for (int i = 0; i < n; ++i) v[i] = operands[i];
    for (int i = 0; i + 1 < n; ++i) op[i] = operators[i];
    // a ÷ b × c is worked as a × c ÷ b.
    for (int i = 0; i + 2 < n; ++i)
        if (op[i] == 3 && op[i + 1] == 2) {
            std::swap(op[i], op[i + 1]);
            std::swap(v[i + 1], v[i + 2]);
        }
    // The first operand and those after ＋ or － are scaled, while factors and divisors are not: 7 －
    // 3 × 2 starts as 70000, 30000, 2, becomes 70000 － 60000 and ends as 1.
    v[0] *= 10000;
    for (int i = 0; i + 1 < n; ++i)
        if (op[i] == 0 || op[i] == 1) v[i + 1] *= 10000;
    int count = n;
    // Works the first operator of the given kind and closes the gap it leaves. One call for × and
    // one for ÷ are enough because MakeQuestion draws each at most once.
    auto work = [&](uint8_t which) {
        for (int i = 0; i + 1 < count; ++i) {
            if (op[i] != which) continue;
            if (which == 2) {
                v[i] *= v[i + 1];
            } else {
                if (v[i + 1] == 0) return;
                // 8 ÷ 3 gives 80000 / 3 = 26666, which the remainder test at the end turns into
                // kNotWholeValue.
                v[i] /= v[i + 1];
            }
            for (int k = i + 1; k + 1 < count; ++k) v[k] = v[k + 1];
            for (int k = i; k + 1 < 3; ++k) op[k] = op[k + 1];
            op[3] = kNoOperator;
            op[count - 2] = kNoOperator;
            --count;
            return;
        }
    };
    work(2);
    work(3);
    int64_t sum = v[0];
    for (int i = 0; i + 1 < count; ++i) {
        if (op[i] == 0) sum += v[i + 1];
        if (op[i] == 1) sum -= v[i + 1];
    }
    if (sum % 10000 != 0) return kNotWholeValue;
    return static_cast<int32_t>(sum / 10000);
}

ArithmeticSetting GetArithmeticSetting(int level, int abilitySum) {
    level = std::clamp(level, 0, 5);
    static constexpr int kOperands[6] = {2, 3, 3, 4, 4, 4};
    static constexpr int kKinds[6] = {2, 2, 4, 2, 4, 4};
    // Level 3 with a sum of 150 gives 10 + 3 + 10 = 23 seconds, or 460 ticks of 50 ms.
    const int seconds = std::max(abilitySum, 0) / 15 + std::min(level, 4) + 10;
    return {kOperands[level], kKinds[level], static_cast<uint32_t>(seconds * 20)};
}

ArithmeticQuestion MakeQuestion(int operands, int operatorKinds) {
    const int n = std::clamp(operands, 2, 4);
    const auto kinds = static_cast<uint16_t>(operatorKinds == 4 ? 4 : 2);
    for (;;) {
        ArithmeticQuestion q;
        for (int i = 0; i + 1 < n; ++i) {
            uint8_t op = 0;
            // With two kinds and three operators a repeat can't be avoided, so the Chance test
            // below is also what lets this loop end.
            for (;;) {
                op = static_cast<uint8_t>(Rand(kinds));
                const bool drawn = std::find(q.operators, q.operators + i, op) != q.operators + i;
                if (!drawn) break;
                // A second ＋ or － stays now and then; × and ÷ never come twice.
                if (op < 2 && Chance(5)) break;
            }
            q.operators[i] = op;
        }
        uint8_t digits[4] = {kEmptyBox, kEmptyBox, kEmptyBox, kEmptyBox};
        for (int i = 0; i < n; ++i) {
            uint8_t d = 0;
            do {
                d = static_cast<uint8_t>(Rand(9) + 1);
            } while (std::find(digits, digits + i, d) != digits + i);
            digits[i] = d;
        }
        const int32_t v = EvaluateExpression(digits, q.operators, n);
        if (v < 1 || v > 9) continue;
        q.result = v;
        return q;
    }
}

int NextArithmeticBox(const uint8_t* boxes, int n, int current) {
    for (int step = 1; step <= n; ++step) {
        // n must be above 0. With boxes 0 and 1 empty, 2 and 3 full and current 3, the search
        // wraps to box 0.
        const int box = (current + step) % n;
        if (boxes[box] == kEmptyBox) return box;
    }
    return current;
}

int ArithmeticScore(int right) { return right >= 6 ? 100 : right * 16; }

int ArithmeticVerdict(int32_t value, int32_t result) {
    if (value == result) return 1619;
    return value == kBoxEmptyValue ? 1620 : 1621;
}
