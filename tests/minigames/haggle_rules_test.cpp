// The haggling machine's rules: the reels by arithmetic and eloquence, the
// result of three symbols, the scores and the price a score moves.
#include "minigames/haggle_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// Checks the haggling rules as plain functions, with no screen or world set up. Reel strips are
// shaped from one ability value, three stopped symbols give a result code, that code with level,
// boldness and mode gives a score and a message, and the score shifts a price. Each stage is
// tested with literal inputs, so a failure points to one rule.
int CountKind(const uint8_t* strip, int kind) {
    return static_cast<int>(std::count(strip, strip + HAGGLE_STRIP_LENGTH, static_cast<uint8_t>(kind)));
}

TEST(HaggleRules, ArithmeticAndEloquenceShapeTheReels) {
    uint8_t strips[HAGGLE_REELS][HAGGLE_STRIP_LENGTH];
    ShapeHaggleStrips(0, strips);
    EXPECT_EQ(std::memcmp(strips, HAGGLE_BASE_STRIPS, sizeof strips), 0);
    for (int r = 0; r < HAGGLE_REELS; ++r)
        for (int k = 0; k <= 6; ++k) EXPECT_EQ(CountKind(HAGGLE_BASE_STRIPS[r], k), 3) << r << " " << k;
    struct Case {
        int s, prizes, ones, blanks;
    };
    // Order matters: 3 follows 15 in the same buffer, so prizes left from the earlier shaping
    // would break the count of 4. At 15 the counts fill 21 places (8 + 10 + 3); at 30 prizes grow
    // to 13 and ones drop to 5.
    for (const Case& c : {Case{15, 8, 10, 3}, Case{3, 4, 5, 3}, Case{7, 5, 8, 3}, Case{30, 13, 5, 3}}) {
        ShapeHaggleStrips(c.s, strips);
        for (int r = 0; r < HAGGLE_REELS; ++r) {
            SCOPED_TRACE(c.s);
            EXPECT_EQ(CountKind(strips[r], HAGGLE_PRIZE_KIND), c.prizes) << r;
            EXPECT_EQ(CountKind(strips[r], 1), c.ones) << r;
            EXPECT_EQ(CountKind(strips[r], HAGGLE_BLANK_KIND), c.blanks) << r;
        }
    }
    // The first turned symbols become prizes: reel 0's first kinds 5, 4, 3.
    ShapeHaggleStrips(15, strips);
    EXPECT_EQ(strips[0][1], 0);
    EXPECT_EQ(strips[0][6], 0);
    EXPECT_EQ(strips[0][12], 1);
}

TEST(HaggleRules, ThreeSymbolsGiveTheirResult) {
    struct Case {
        int a, b, c, result;
    };
    // Symbol 0 completes a pair, so 2, 2, 0 gives 2 where 2, 2, 6 gives 1. A pair of 6 counts for
    // nothing: 6, 6, 3 gives 0.
    const Case cases[] = {
        {0, 0, 0, 6}, {3, 3, 3, 3}, {6, 6, 6, 7}, {0, 0, 4, 5}, {6, 0, 0, 5}, {2, 2, 0, 2}, {0, 5, 5, 2},
        {2, 2, 6, 1}, {1, 4, 1, 1}, {0, 3, 4, 4}, {6, 6, 0, 4}, {1, 2, 3, 0}, {6, 6, 3, 0}, {6, 1, 2, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(nHaggleResult(c.a, c.b, c.c), c.result) << c.a << c.b << c.c;
}

TEST(HaggleRules, ScoresByResultPlayAndMode) {
    struct Case {
        int result, level, bold, mode, score, message;
    };
    // Modes 3 and 4 lift 95 to 100 and 85 to 90 without boldness, yet keep the message of the
    // timid play.
    const Case cases[] = {
        {6, 5, 1, 0, 100, 1382}, {3, 5, 1, 0, 90, 1384}, {6, 5, 0, 0, 95, 1383}, {3, 5, 0, 0, 85, 1385},
        {6, 5, 0, 3, 100, 1383}, {3, 5, 0, 4, 90, 1385}, {5, 2, 1, 1, 40, 1386}, {2, 0, 0, 2, 25, 1387},
        {1, 1, 0, 0, 25, 1388},  {4, 3, 1, 0, 25, 1389}, {0, 5, 1, 0, 0, 1390},
    };
    for (const Case& c : cases) {
        // Reset for each case, so a message left by the previous one cannot pass.
        int message = 0;
        EXPECT_EQ(nHaggleScore(c.result, c.level, c.bold, c.mode, &message), c.score) << c.result << " " << c.mode;
        EXPECT_EQ(message, c.message) << c.result << " " << c.mode;
    }
}

TEST(HaggleRules, PicturesAndPrices) {
    struct Picture {
        int facility, kind, picture;
    };
    for (const Picture& p : {Picture{3, 0, 0}, Picture{4, 6, 8}, Picture{8, 5, 0}, Picture{12, 3, 0}, Picture{15, 1, 6},
                             Picture{10, 0, 6}, Picture{99, 4, 0}})
        EXPECT_EQ(nHaggleSymbolPicture(nHaggleFacilityOffset(p.facility), p.kind), p.picture) << p.facility;
    // Score 40 moves the price by 8 per cent, 80 of 1000: down with a last argument of 0, up with
    // 1.
    EXPECT_EQ(nHaggledPrice(1000, 40, 0), 920);
    EXPECT_EQ(nHaggledPrice(1000, 40, 1), 1080);
    EXPECT_EQ(nHaggledPrice(1000, 0, 0), 1000);
}

}  // namespace
