/*
 * Picks the opponent's cards and works out starting totals, turn order, time and scores for a card
 * game played towards 21, as plain calculation with no drawing or input. ChooseDebateCard bounds
 * the count and hands each round to its own rule; the rules filter or sort the values, and many
 * finish with a random pick through the shared shuffle helpers. The last-round rules count a card
 * as added to its player's total and taken from the other's. The extra-card table is the only
 * state kept between calls, and each row build shuffles it further.
 */
#include "minigames/debate_rules.h"

#include "engine/base.h"
#include "minigames/mini_game_frame.h"

#include <algorithm>
#include <functional>

namespace {

int g_extra[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};

// Each pass makes two draws even when both land on the same entry, so the number of draws depends
// on `swaps` alone.
void Swaps(int* list, int n, int swaps) {
    for (int i = 0; i < swaps; ++i) {
        const int a = Rand(static_cast<uint16_t>(n));
        const int b = Rand(static_cast<uint16_t>(n));
        std::swap(list[a], list[b]);
    }
}

// A shuffled list's first entry (as many swaps as entries); -1 when empty.
int FirstShuffled(int* list, int n) {
    if (n <= 0) return -1;
    Swaps(list, n, n);
    return list[0];
}

struct Cards {
    int v[kDebateMaxCards];
    int n;
};

// Sorts a copy, so the caller's row order survives. The clamp keeps the copy inside the fixed
// array and turns a negative count into an empty result.
Cards Sorted(const int* values, int count, bool largestFirst) {
    Cards c{};
    c.n = std::clamp(count, 0, kDebateMaxCards);
    std::copy(values, values + c.n, c.v);
    if (largestFirst) std::stable_sort(c.v, c.v + c.n, std::greater<int>());
    else std::stable_sort(c.v, c.v + c.n);
    return c;
}

// The k-th entry of the sorted values (0 the extreme), or the last there is.
int Ranked(const int* values, int count, bool largestFirst, int k) {
    const Cards c = Sorted(values, count, largestFirst);
    return c.n == 0 ? -1 : c.v[std::min(k, c.n - 1)];
}

int RandomWithin(const int* values, int count, int lo, int hi) {
    int list[kDebateMaxCards];
    int n = 0;
    for (int i = 0; i < count && i < kDebateMaxCards; ++i)
        if (values[i] >= lo && values[i] <= hi) list[n++] = values[i];
    // With nothing in the range no draws are made, as FirstShuffled returns before it shuffles.
    const int v = FirstShuffled(list, n);
    // Nothing in the range: the first card there is.
    return v >= 0 ? v : (count > 0 ? values[0] : -1);
}

// Three swaps are made however few cards are left, so even a single card costs six draws. From 2,
// 5, 7 and 9 with the largest first, the pick is among 9, 7 and 5.
int SomeOfThree(const int* values, int count, bool largestFirst) {
    Cards c = Sorted(values, count, largestFirst);
    if (c.n == 0) return -1;
    const int k = std::min(c.n, 3);
    Swaps(c.v, k, 3);
    return c.v[0];
}

bool Has(const int* values, int count, int v) { return std::find(values, values + count, v) != values + count; }

int FirstRound(int t2, const int* values, int count) {
    if (t2 <= 14) return Rand(100) < 90 ? RandomWithin(values, count, 7, 9) : RandomWithin(values, count, 1, 9);
    if (t2 <= 20) return Rand(100) < 70 ? RandomWithin(values, count, 4, 6) : RandomWithin(values, count, 1, 9);
    if (t2 == 21) return values[0];
    return RandomWithin(values, count, 1, 3);
}

// The rolls run in order, and && skips a roll whose total test fails, so reordering lines changes
// both odds and draws. With t1 = 10 and t2 = 19 the lowest card has 50%, the second lowest a
// quarter of the rest, 12.5%, and a random card the remaining 37.5%.
int FourthRound(int t1, int t2, const int* values, int count) {
    if (t1 >= 18 && Rand(100) < 50) return Ranked(values, count, false, 0);
    if (t2 >= 21) return Ranked(values, count, false, 0);
    if (t2 >= 18 && Rand(100) < 50) return Ranked(values, count, false, 0);
    if (t2 >= 18 && Rand(100) < 25) return Ranked(values, count, false, 1);
    if (t2 < 10 && Rand(100) < 50) return Ranked(values, count, true, 0);
    if (t2 < 10 && Rand(100) < 25) return Ranked(values, count, true, 1);
    return RandomWithin(values, count, 1, 9);
}

int LastRoundAnswering(int t1, int t2, const int* values, int count, int p) {
    if (count == 1) return values[0];
    // Solves t2 + x - p = 21 for x: a total of 18 against a 5 needs an 8.
    if (Has(values, count, 21 - t2 + p)) return 21 - t2 + p;
    int best = -1;
    for (int i = 0; i < count; ++i) {
        const int x = values[i];
        if (t2 + x - p <= 21 && t1 + p - x >= 22) best = std::max(best, x);
    }
    if (best >= 0) return best;
    for (int i = 0; i < count; ++i) {
        const int x = values[i];
        if (t2 + x - p <= 21 && (best < 0 || x < best)) best = x;
    }
    return best >= 0 ? best : Ranked(values, count, false, 0);
}

// With two cards left, the one not taken counts for the other side, so each choice fixes both
// totals. The loops run from the best result to the worst, and `a` wins when both cards qualify.
int LastRoundOfTwo(int t1, int t2, int a, int b) {
    const int xs[2] = {a, b}, ys[2] = {b, a};
    for (int i = 0; i < 2; ++i)
        if (t2 + xs[i] - ys[i] == 21) return xs[i];
    for (int i = 0; i < 2; ++i)
        if (t2 + xs[i] - ys[i] <= 21 && t1 + ys[i] - xs[i] >= 22) return xs[i];
    bool some = false;
    for (int i = 0; i < 2; ++i) some = some || t2 + xs[i] - ys[i] <= 21;
    if (some) {
        for (int i = 0; i < 2; ++i)
            if (t2 + xs[i] - ys[i] <= 21 && t2 + xs[i] - ys[i] > t1 + ys[i] - xs[i]) return xs[i];
        for (int i = 0; i < 2; ++i)
            if (t2 + xs[i] - ys[i] <= 21) return xs[i];
    }
    // Reached only when both choices put t2 above 21. The larger card is taken, as it lowers t1:
    // with 4 and 7, playing the 7 takes 3 off.
    return t1 + b - a < t1 + a - b ? a : b;
}

// The reply is still unknown, so a card must pass against each card left. Tier 0 wants the other
// side above 21, tier 1 wants to be ahead, tier 2 only to stay within 21; the first tier with a
// passing card decides.
int LastRoundLeading(int t1, int t2, const int* values, int count) {
    // Tier k: the test every other card y must pass when x is played.
    const auto passes = [&](int tier, int i) {
        const int x = values[i];
        for (int j = 0; j < count; ++j) {
            // Skips by index, not value, so a second card of the same value still counts as a
            // reply.
            if (j == i) continue;
            const int y = values[j];
            const int mine = t2 + x - y, theirs = t1 + y - x;
            if (mine > 21) return false;
            if (tier == 0 && theirs < 22) return false;
            if (tier == 1 && mine <= theirs) return false;
        }
        return true;
    };
    for (int tier = 0; tier < 3; ++tier) {
        int list[kDebateMaxCards];
        int n = 0;
        for (int i = 0; i < count; ++i)
            if (passes(tier, i)) list[n++] = values[i];
        if (n > 0) return FirstShuffled(list, n);
    }
    if (t2 >= 22) return Ranked(values, count, false, 0);
    if (t2 <= 10) return Ranked(values, count, true, 0);
    return RandomWithin(values, count, 1, 9);
}

}  // namespace

int DebateRow::AvailableValues(int* out) const {
    int n = 0;
    for (int i = 0; i < count; ++i)
        if (available[i]) out[n++] = value[i];
    return n;
}

int DebateRow::Use(int v) {
    for (int i = 0; i < count; ++i)
        if (available[i] && value[i] == v) {
            available[i] = 0;
            return i;
        }
    return -1;
}

int PickDebateNumber(int lo, int hi, int except) {
    int list[32];
    int n = 0;
    for (int v = lo; v <= hi && n < 32; ++v)
        if (v != except) list[n++] = v;
    return FirstShuffled(list, n);
}

DebateStart DealDebateStart(int level) {
    DebateStart s;
    s.level = std::clamp(level, 0, 4);
    static constexpr int kCards[5] = {10, 11, 11, 12, 13};
    s.cards = kCards[s.level];
    if (s.level == 2 || s.level == 3) {
        s.playerTotal = PickDebateNumber(10, 15, -1);
        s.opponentTotal = PickDebateNumber(22, 26, -1);
    } else if (s.level == 4) {
        s.playerTotal = PickDebateNumber(22, 26, -1);
        s.opponentTotal = PickDebateNumber(10, 15, 42 - s.playerTotal);
    }
    return s;
}

void BuildDebateRow(int n, DebateRow* row) {
    // Shuffled even when the row is too short to use the table, so the draws do not depend on n.
    Swaps(g_extra, 9, 9);
    *row = DebateRow{};
    row->count = std::clamp(n, 0, kDebateMaxCards);
    for (int i = 0; i < row->count; ++i) {
        row->value[i] = i < 9 ? i + 1 : g_extra[i - 9];
        row->available[i] = 1;
    }
}

void GetDebateExtraTable(int out[9]) { std::copy(g_extra, g_extra + 9, out); }
void SetDebateExtraTable(const int table[9]) { std::copy(table, table + 9, g_extra); }

int ChooseDebateCard(int round, int t1, int t2, const int* values, int count, int playerCard) {
    count = std::clamp(count, 0, kDebateMaxCards);
    if (count == 0) return -1;
    switch (round) {
    case 0: return FirstRound(t2, values, count);
    case 1:
    case 2:
        if (t2 < 14) return SomeOfThree(values, count, true);
        if (t2 >= 21) return SomeOfThree(values, count, false);
        return RandomWithin(values, count, 1, 9);
    case 3: return FourthRound(t1, t2, values, count);
    default:
        if (playerCard >= 0) return LastRoundAnswering(t1, t2, values, count, playerCard);
        if (count == 2) return LastRoundOfTwo(t1, t2, values[0], values[1]);
        return LastRoundLeading(t1, t2, values, count);
    }
}

int bDebatePlayerFirst(int t1, int t2) { return (t1 >= 22 && t2 <= 21) || (t1 <= 21 && t2 <= 21 && t2 > t1) ? 1 : 0; }

// Fifty units make a second, and the division drops its remainder: 50 and 45 give 95 / 30 = 3, so
// 15 seconds or 750 units.
int DebateTimeLimit(int intellect, int charm) { return ((intellect + charm) / 30 + 12) * 50; }

// A protagonist total of 18 scores 94 for a win, 52 for a draw and 27 for a loss. The closing
// check then overrides the score and sound for 22 or more, whoever won, but leaves the argument as
// set.
DebateOutcome ScoreDebate(int t1, int t2, int timedOut) {
    if (timedOut) return {1, 5, 172};
    const bool sameSide = (t1 <= 21) == (t2 <= 21);
    DebateOutcome o;
    if ((t2 >= 22 && t1 <= 21) || (sameSide && t1 > t2)) {
        o = {t1 < 0 ? 58 : 100 - 2 * (21 - t1), 20, 151};
    } else if (sameSide && t1 == t2) {
        o = {t1 < 0 ? 33 : t1 <= 21 ? t1 + 34 : 32, 10, 172};
    } else {
        o = {t1 < 0 ? 8 : t1 <= 21 ? t1 + 9 : 7, 5, 172};
    }
    if (t1 == 21) {
        o.sound = 150;
    } else if (t1 >= 22) {
        o.score = 1;
        o.sound = 172;
    }
    return o;
}

int DebateAutomaticScore(int intellect, int charm) { return PracticeShapeScore((intellect + charm) / 4); }
