// The debate game's rules (mini-game 4): a shared row of numbered argument
// cards, the level's starting totals, the opponent's choice of card in each
// of the five rounds, who plays first, the time per round and the scores.
// Every function draws from the shared generator exactly as the game does.
#pragma once

#include <cstdint>

constexpr int kDebateMaxCards = 13;
constexpr int kDebateRounds = 5;

// The row of cards of a game: values 1..9, then the first n - 9 entries of
// the extra-card table.
struct DebateRow {
    int count = 0;
    int value[kDebateMaxCards] = {};
    int available[kDebateMaxCards] = {};

    // The values still available, in row order; their count.
    int AvailableValues(int* out) const;
    // Uses up the first available card of the value; its index or -1.
    int Use(int v);
};

// The level's row length and starting totals (the picks draw, the
// protagonist's first).
struct DebateStart {
    int level = 0;
    int cards = 10;
    int playerTotal = 10;
    int opponentTotal = 10;
};
DebateStart DealDebateStart(int level);
// lo..hi without `except` (a value outside the range leaves none out),
// shuffled with as many swaps as entries; the first.
int PickDebateNumber(int lo, int hi, int except);
// Shuffles the extra-card table (it keeps its order between games) and
// builds the row of n cards, all available.
void BuildDebateRow(int n, DebateRow* row);
// The extra-card table's order, for tests.
void GetDebateExtraTable(int out[9]);
void SetDebateExtraTable(const int table[9]);

// The opponent's card in `round` (0..4) for the protagonist's total t1 and
// his own t2, among the available values (row order). `playerCard` is the
// protagonist's card of the round when he has played first, else -1.
int ChooseDebateCard(int round, int t1, int t2, const int* values, int count, int playerCard);

// Whether the protagonist plays first in the next round: when the opponent
// is ahead.
int bDebatePlayerFirst(int t1, int t2);

// The time per round in gauge units of 20 ms for the player's intellect and
// charm.
int DebateTimeLimit(int intellect, int charm);

// The end of a game: score, number argument 1 of the closing lines and the
// sound effect.
struct DebateOutcome {
    int score = 0;
    int argument = 0;
    int sound = 0;
};
DebateOutcome ScoreDebate(int t1, int t2, int timedOut);

// The automatic result for the player's intellect and charm.
int DebateAutomaticScore(int intellect, int charm);
