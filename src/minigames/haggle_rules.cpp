/*
 * Holds the haggle's arithmetic without drawing or stored state: the functions work from their
 * arguments and a constant table. The scene shapes its strips and chooses its pictures when it
 * opens, then turns the three stopped symbols into a result code that selects the sound, the
 * highlight and the score. The price conversion is a separate step that takes a finished score.
 */
#include "minigames/haggle_rules.h"

#include <cstdint>

const uint8_t HAGGLE_BASE_STRIPS[HAGGLE_REELS][HAGGLE_STRIP_LENGTH] = {
    {6, 5, 4, 3, 0, 1, 2, 0, 1, 2, 3, 4, 5, 6, 0, 1, 2, 3, 4, 5, 6},
    {0, 1, 2, 3, 4, 5, 6, 6, 5, 4, 3, 2, 1, 0, 3, 2, 1, 4, 5, 6, 0},
    {0, 6, 1, 5, 2, 4, 3, 3, 4, 2, 5, 1, 6, 0, 0, 2, 4, 6, 1, 3, 5},
};

// Counts the changes anew on each reel, which has twelve cells of kinds 2..5. With s = 7, reel 0
// turns positions 1 and 2 into prizes and 3, 6, 9, 10 and 11 into kind 1. Above 12 no further
// cells change, but s / 3 still raises the share of prizes.
void ShapeHaggleStrips(int s, uint8_t strips[HAGGLE_REELS][HAGGLE_STRIP_LENGTH]) {
    const int prizes = s > 0 ? s / 3 : 0;
    for (int r = 0; r < HAGGLE_REELS; ++r) {
        int changed = 0;
        for (int p = 0; p < HAGGLE_STRIP_LENGTH; ++p) {
            uint8_t kind = HAGGLE_BASE_STRIPS[r][p];
            if (kind >= 2 && kind <= 5 && changed < s) {
                kind = changed < prizes ? HAGGLE_PRIZE_KIND : 1;
                ++changed;
            }
            strips[r][p] = kind;
        }
    }
}

int nHaggleFacilityOffset(int facilityKind) {
    switch (facilityKind) {
    case 3: return 0;   // rice shop
    case 4: return 1;   // stable
    case 8: return 2;   // shop
    case 12: return 4;  // smithy
    case 15: return 5;  // western trading house
    case 10: return 6;  // musician's house
    default: return 3;
    }
}

// Offset 5 with kind 4 gives 9 % 7 = 2.
int nHaggleSymbolPicture(int offset, int kind) { return kind == HAGGLE_BLANK_KIND ? 8 : (offset + kind) % 7; }

int nHaggleResult(int a, int b, int c) {
    const auto count = [&](int k) { return (a == k) + (b == k) + (c == k); };
    if (a == b && b == c) return a == HAGGLE_PRIZE_KIND ? 6 : a == HAGGLE_BLANK_KIND ? HAGGLE_RESULT_BLANKS : 3;
    const int prizes = count(HAGGLE_PRIZE_KIND);
    if (prizes == 2) return 5;
    // The kind of the pair, when two are equal.
    const int pair = a == b ? a : a == c ? a : b == c ? b : -1;
    // (0, 3, 3) gives 2 and (3, 3, 5) gives 1, while (6, 6, 0) falls through to 4.
    if (pair >= 1 && pair <= 5) return prizes == 1 ? 2 : 1;
    if (prizes == 1) return 4;  // no pair, or a pair of blanks
    return 0;
}

int nHaggleResultSound(int result) {
    switch (result) {
    case 6: return 150;
    case 3: return 151;
    case 1:
    case 2:
    case 4:
    case 5: return 140;
    default: return 0;
    }
}

int bHaggleResultHighlighted(int result) { return result == 6 || result == 3 ? 1 : 0; }

int nHaggleScore(int result, int level, int bold, int mode, int* message) {
    const bool bolder = mode == 3 || mode == 4 || bold;
    const bool boldWords = bold && mode != 3 && mode != 4;
    int score = 0, said = 1390;
    switch (result) {
    case 1:
        score = 5 * level + 20;
        said = 1388;
        break;
    case 2:
        score = 5 * level + 25;
        said = 1387;
        break;
    case 3:
        score = 5 * level + (bolder ? 65 : 60);
        said = boldWords ? 1384 : 1385;
        break;
    case 4:
        score = 5 * level + 10;
        said = 1389;
        break;
    case 5:
        score = 5 * level + 30;
        said = 1386;
        break;
    case 6:
        score = 5 * level + (bolder ? 75 : 70);
        said = boldWords ? 1382 : 1383;
        break;
    default: break;
    }
    if (message) *message = said;
    return score;
}

int nHaggledPrice(int price, int score, int selling) {
    const int64_t p = price;
    // The 64-bit product keeps a large price from overflowing before the division, which drops the
    // fraction. A price of 1000 at score 90 becomes 820 when buying and 1180 when selling.
    return static_cast<int>(selling ? (500 + score) * p / 500 : (500 - score) * p / 500);
}
