/*
 * Checks the pure layout arithmetic of the fight's status display: bar widths, the frames of a
 * health change, and where cards and markers go. The functions take plain numbers, so no fight
 * record or screen is needed.
 */
#include "melee/fight_status_layout.h"

#include <gtest/gtest.h>

namespace {

TEST(FightStatusLayout, BarWidths) {
    struct Case {
        int full, health, width;
    };
    // Widths are in proportion to 10000, but the last point of health still shows: 2 pixels of
    // 128, or 1 of 42.
    const Case cases[] = {{128, 10000, 128}, {128, 5000, 64}, {128, 1, 2},   {128, 0, 0},
                          {42, 10000, 42},   {42, 1, 1},      {42, 5000, 21}};
    for (const Case& c : cases) EXPECT_EQ(HealthBarWidth(c.full, c.health), c.width) << c.full << "/" << c.health;
    EXPECT_EQ(HealthChangeWidth(128, 0), 0);
    EXPECT_EQ(HealthChangeWidth(128, -1), 1);
    EXPECT_EQ(HealthChangeWidth(42, 5000), 21);
}

TEST(FightStatusLayout, ALossShrinksInEightFramesAndAGainGrows) {
    // 10000 -> 6000: the bar shows 6000 at once, the lost part shrinks.
    int last = 1 << 30;
    for (int c = 7; c >= 0; --c) {
        const HealthFrame f = HealthAnimationFrame(10000, 6000, c);
        EXPECT_EQ(f.bar, 6000);
        EXPECT_LT(f.change, last);
        last = f.change;
    }
    // c counts down from 7: 4000 * 7 / 8 = 3500 is still to go.
    EXPECT_EQ(HealthAnimationFrame(10000, 6000, 7).change, 3500);
    EXPECT_EQ(last, 0);
    // A gain moves the bar itself: 2000 plus an eighth of 4000.
    EXPECT_EQ(HealthAnimationFrame(2000, 6000, 7).bar, 2500);
    EXPECT_EQ(HealthAnimationFrame(2000, 6000, 0).bar, 6000);
    EXPECT_EQ(HealthAnimationFrame(2000, 6000, 0).change, 0);
}

TEST(FightStatusLayout, TheCardGoesLeftOrFlipsRightNearTheEdge) {
    struct Case {
        int x, y, cardX, cardY;
    };
    // Left is x - 320, the flipped side x + 20; y - 68 is held between 8 and 468.
    const Case cases[] = {{500, 300, 180, 232}, {200, 300, 220, 232}, {500, 20, 180, 8}, {500, 590, 180, 468}};
    for (const Case& c : cases) {
        const CPoint p = FighterCardPosition(c.x, c.y);
        EXPECT_EQ(p, (CPoint{c.cardX, c.cardY})) << c.x << "," << c.y;
    }
}

TEST(FightStatusLayout, MarkersAndTheVictoryCondition) {
    EXPECT_EQ(ActionMarkerSide(0), 0);
    EXPECT_EQ(ActionMarkerSide(180), 1);
    EXPECT_EQ(ActionMarkerSide(270), 0);
    // 50 - 80 would be negative, so y stops at 0.
    EXPECT_EQ(ActionMarkerPosition(300, 50, 1), (CPoint{252, 0}));
    EXPECT_EQ(ActionMarkerPosition(300, 300, 0), (CPoint{300, 220}));
    EXPECT_EQ(VictoryConditionMessage(1, 0x08), 3405);
    EXPECT_EQ(VictoryConditionMessage(3, 0x40), 3405);
    EXPECT_EQ(VictoryConditionMessage(3, 0x08), 3406);
}

}  // namespace
