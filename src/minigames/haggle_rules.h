// The haggling machine's rules: its three reels of symbol kinds (0 the prize
// symbol, 1..5 ordinary symbols, 6 the blank) shaped by the player's
// arithmetic and eloquence, the result code of the three symbols under the
// line, the score of a result, and the price a score moves.
#pragma once

#include <cstdint>

constexpr int HAGGLE_REELS = 3;
constexpr int HAGGLE_STRIP_LENGTH = 21;
constexpr int HAGGLE_PRIZE_KIND = 0;
constexpr int HAGGLE_BLANK_KIND = 6;
// Three blanks: the machine spins again.
constexpr int HAGGLE_RESULT_BLANKS = 7;

extern const uint8_t HAGGLE_BASE_STRIPS[HAGGLE_REELS][HAGGLE_STRIP_LENGTH];

// The base strips with s symbols of kinds 2..5 turned, from position 0 on:
// the first s / 3 of them into prize symbols, the next ones into kind 1.
void ShapeHaggleStrips(int s, uint8_t strips[HAGGLE_REELS][HAGGLE_STRIP_LENGTH]);
// The picture offset of the facility kind the haggle is played at.
int nHaggleFacilityOffset(int facilityKind);
// The symbol picture 0..9 of a kind at the offset.
int nHaggleSymbolPicture(int offset, int kind);
// The result code 0..7 of the symbols under the line.
int nHaggleResult(int a, int b, int c);
// The sound effect that greets a result (0: none), and whether the three
// symbols stay highlighted (three prize symbols or three equal ones).
int nHaggleResultSound(int result);
int bHaggleResultHighlighted(int result);
// The score of a result at the arithmetic level (5 in modes 3..5), bold or
// careful, and the message that says it.
int nHaggleScore(int result, int level, int bold, int mode, int* message);
// The price after the haggle: lower by score / 500 when buying, higher when
// selling.
int nHaggledPrice(int price, int score, int selling);
