// The siege screen's model: who holds the areas, where the buttons, works
// and markers stand, and what a marker and the bars show.
#include "siege/siege_screen.h"

#include "shell/game_shell.h"
#include "tests/siege/siege_fixture.h"

#include <gtest/gtest.h>

namespace {

using siegetest::SiegeTest;

// Fixture for the functions that turn a war record into what the siege screen draws; no screen is
// opened, so positions, picture choices and limits are compared as plain numbers. The player's
// army is number 0, and the side it stands on decides who counts as the enemy. The protagonist is
// kept in the global shell, hence the reset on the way out.
class SiegeScreenModelTest : public SiegeTest {
protected:
    void TearDown() override {
        g_Shell.SetProtagonistId(PERSON_NONE);
        SiegeTest::TearDown();
    }
};

TEST_F(SiegeScreenModelTest, AreaButtonsStandByScaleClass) {
    struct Case {
        int scale, area, x, y;
    } cases[] = {
        {0, AREA_MAIN_GATE, 366, 456},     {0, AREA_BACK_GATE, 366, 506},    {0, AREA_RING, 282, 456},
        {3, AREA_MAIN_GATE, 240, 456},     {3, AREA_BACK_GATE, 240, 506},    {3, AREA_RING, 156, 456},
        {2, AREA_FOURTH_BAILEY, 324, 456}, {1, AREA_THIRD_BAILEY, 324, 456}, {1, AREA_MAIN_KEEP, 492, 456},
    };
    // For the gates and the ring, one scale class moves the buttons 42 to the left: 366 - 3 × 42
    // is 240 and 282 - 3 × 42 is 156.
    for (const Case& c : cases) {
        const CPoint p = GetSiegeAreaButtonPoint(c.scale, c.area);
        EXPECT_EQ(p.x, c.x) << c.scale << " " << c.area;
        EXPECT_EQ(p.y, c.y) << c.scale << " " << c.area;
    }
}

TEST_F(SiegeScreenModelTest, WorkPointsAndVariants) {
    EXPECT_EQ(GetSiegeWorkPoint(0, 0, 0).x, 343);
    EXPECT_EQ(GetSiegeWorkPoint(0, 0, 0).y, 442);
    // An x of 800, just past the screen's right edge, means that there is no such point: category
    // 0 gives its first work a point under 0 but none under 1.
    EXPECT_EQ(GetSiegeWorkPoint(0, 0, 1).x, 800);
    EXPECT_EQ(GetSiegeWorkPoint(22, 0, 1).x, 471);
    EXPECT_EQ(GetSiegeWorkPoint(22, 4, 1).y, 188);
    // A category outside the table gives no work a point.
    EXPECT_EQ(GetSiegeWorkPoint(23, 0, 0).x, 800);
    EXPECT_EQ(GetSiegeWorkPoint(31, 5, 0).x, 800);
    // The arguments are kind, scale class and area. The variant is multiplied by 3 to reach a
    // picture id, so a value off by one here would load a different picture.
    EXPECT_EQ(GetSiegeCastleVariant(0, 0, 0), 48);
    EXPECT_EQ(GetSiegeCastleVariant(2, 3, 4), 18);
    EXPECT_EQ(GetSiegeCastleVariant(1, 1, 1), 35);
}

TEST_F(SiegeScreenModelTest, HoldersFirstAreaAndCommand) {
    CWarRecord& r = Record(6);
    Side(r, 0, 1, 2);
    Side(r, 1, 0, 0);
    r.Header().SetWork(AREA_MAIN_GATE, 1, 100);
    r.Header().SetWork(AREA_BACK_GATE, 1, 0);
    // A standing work belongs to the defenders, camp 0, and a broken one to the attackers, camp 1;
    // the ring, which was given no work here, is the attackers'.
    EXPECT_EQ(GetSiegeAreaHolder(r, AREA_MAIN_GATE), 0);
    EXPECT_EQ(GetSiegeAreaHolder(r, AREA_BACK_GATE), 1);
    EXPECT_EQ(GetSiegeAreaHolder(r, AREA_RING), 1);
    // The player attacks: the standing gate is the enemy's, the broken one his.
    EXPECT_EQ(bIsSiegeAreaEnemyHeld(r, AREA_MAIN_GATE), 1);
    EXPECT_EQ(bIsSiegeAreaEnemyHeld(r, AREA_BACK_GATE), 0);
    // No fit protagonist unit: the keep.
    Unit(r, 5, 0, 300, 0, 80, AREA_THIRD_BAILEY, 5);
    EXPECT_EQ(GetSiegeFirstArea(r), AREA_MAIN_KEEP);
    g_Shell.SetProtagonistId(5);
    ASSERT_EQ(r.FindProtagonistUnit(), &r.Unit(5));
    EXPECT_EQ(GetSiegeFirstArea(r), AREA_THIRD_BAILEY);
    EXPECT_EQ(CanPlayerCommandSiegeUnit(5, r), 1);
    Unit(r, 6, 0, 300, 0, 80, AREA_THIRD_BAILEY, 6);
    EXPECT_EQ(CanPlayerCommandSiegeUnit(6, r), 1);  // he leads the side
    Unit(r, 0, 1, 300, 0, 80, AREA_MAIN_KEEP, 7);
    EXPECT_EQ(CanPlayerCommandSiegeUnit(0, r), 0);  // the enemy's
    r.Unit(5).morale = 0;
    EXPECT_EQ(GetSiegeFirstArea(r), AREA_MAIN_KEEP);
    EXPECT_EQ(CanPlayerCommandSiegeUnit(5, r), 0);
}

TEST_F(SiegeScreenModelTest, MarkerLooks) {
    CWarRecord& r = Record(6);
    Side(r, 0, 1, 2);
    Side(r, 1, 0, 0);
    Side(r, 2, 2, 0);
    Unit(r, 0, 1, 300, 2, 80, AREA_MAIN_KEEP).stanceByte = 4;
    Unit(r, 6, 0, 300, 5, 80, AREA_MAIN_KEEP).stanceByte = 2;
    Unit(r, 10, 2, 300, 1, 80, AREA_MAIN_KEEP);
    SiegeMarkerLook look;
    ASSERT_EQ(GetSiegeMarkerLook(r, 0, look), 1);
    // Relation is 0 for the player's army, 1 for an ally and 2 for the enemy, and the banner rows
    // run the other way, 6, 3 and 0. The icon is not the stance number: stance 4 gives 3, while
    // stance 2 gives 2.
    EXPECT_EQ(look.relation, 2);
    EXPECT_EQ(look.troopType, 2);
    EXPECT_EQ(look.bannerRow, 0);
    EXPECT_EQ(look.stanceIcon, 3);
    ASSERT_EQ(GetSiegeMarkerLook(r, 6, look), 1);
    EXPECT_EQ(look.relation, 0);
    EXPECT_EQ(look.bannerRow, 6);
    EXPECT_EQ(look.stanceIcon, 2);
    ASSERT_EQ(GetSiegeMarkerLook(r, 10, look), 1);
    EXPECT_EQ(look.relation, 1);
    EXPECT_EQ(look.bannerRow, 3);
    EXPECT_EQ(look.stanceIcon, 0);
    EXPECT_EQ(GetSiegeMarkerLook(r, 15, look), 0);  // side 3 holds no army
}

TEST_F(SiegeScreenModelTest, TwelveAttackersInOneAreaMakeTwoRows) {
    CWarRecord& r = Record(6);
    Side(r, 0, 1, 2);
    for (int side = 1; side <= 3; ++side) Side(r, side, side + 1, 0);
    int n = 0;
    for (int slot = 5; slot < 20 && n < 12; ++slot, ++n) Unit(r, slot, slot / 5 + 1, 300, 0, 80, AREA_MAIN_GATE);
    Unit(r, 0, 1, 300, 0, 80, AREA_MAIN_GATE);
    // A holding unit (action 2) stands 16 lower and behind.
    r.Unit(16).order = 2 << 8;
    CPoint points[WAR_UNIT_COUNT];
    uint32_t z[WAR_UNIT_COUNT];
    ComputeSiegeMarkerLayout(r, AREA_MAIN_GATE, points, z);
    EXPECT_EQ(points[0].x, 400 - 23);
    EXPECT_EQ(points[0].y, 169);
    for (int i = 0; i < 10; ++i) {
        // Ten markers of 46 make 460, centred on 400, so the row starts at 400 - 230 = 170. The
        // two left over start at 400 - 46 = 354, one row lower.
        EXPECT_EQ(points[5 + i].x, 170 + 46 * i);
        EXPECT_EQ(points[5 + i].y, 310);
    }
    EXPECT_EQ(points[15].x, 400 - 92 / 2);
    EXPECT_EQ(points[15].y, 382);
    EXPECT_EQ(points[16].x, 400);
    EXPECT_EQ(points[16].y, 382 + 16);
    // Depth is a base plus the slot, 271 for a holder and 311 for the rest, so unit 16 at 287 lies
    // behind unit 5 at 316.
    EXPECT_EQ(z[16], 271u + 16);
    EXPECT_EQ(z[5], 311u + 5);
    EXPECT_EQ(points[20].x, 800);
    EXPECT_EQ(points[20].y, 600);
}

TEST_F(SiegeScreenModelTest, RingRowsSplitShipsBelow) {
    CWarRecord& r = Record(6);
    Side(r, 0, 1, 2);
    Side(r, 1, 0, 0);
    Unit(r, 5, 0, 300, 0, 80, AREA_RING);
    Unit(r, 6, 0, 300, 7, 80, AREA_RING);
    CPoint points[WAR_UNIT_COUNT];
    uint32_t z[WAR_UNIT_COUNT];
    ComputeSiegeMarkerLayout(r, AREA_RING, points, z);
    EXPECT_EQ(points[5].y, 222);
    EXPECT_EQ(points[6].y, 310);
    // The row of troop type 7 is laid out apart, so the one unit left in the upper row is centred
    // as if alone.
    EXPECT_EQ(points[5].x, 400 - 23);
}

TEST_F(SiegeScreenModelTest, DigitsAndBars) {
    int d[4];
    ASSERT_EQ(GetSiegeTroopDigits(1005, d), 4);
    EXPECT_EQ(d[0], 1);
    EXPECT_EQ(d[1], 0);
    EXPECT_EQ(d[2], 0);
    EXPECT_EQ(d[3], 5);
    ASSERT_EQ(GetSiegeTroopDigits(7, d), 1);
    EXPECT_EQ(d[0], 7);
    ASSERT_EQ(GetSiegeTroopDigits(0, d), 1);
    EXPECT_EQ(d[0], 0);
    // Values out of range are held at the bar's ends. The situation bar fits (value + 1500) × 116
    // / 3000, so 0 lands at 58, and morale fits value × 27 / 100, where 50 gives 13.5, cut to 13.
    struct Bar {
        int (*f)(int);
        int value, width;
    } bars[] = {
        {GetSiegeMoraleFill, 150, 27},      {GetSiegeMoraleFill, 50, 13},       {GetSiegeMoraleFill, 0, 0},
        {GetSiegeSituationFill, -1500, 0},  {GetSiegeSituationFill, -4000, 0},  {GetSiegeSituationFill, 0, 58},
        {GetSiegeSituationFill, 1500, 116}, {GetSiegeSituationFill, 9000, 116}, {GetSiegeTroopBarFill, 20000, 106},
        {GetSiegeTroopBarFill, 90000, 106}, {GetSiegeTroopBarFill, 10000, 53},
    };
    for (const Bar& b : bars) EXPECT_EQ(b.f(b.value), b.width) << b.value;
}

TEST_F(SiegeScreenModelTest, DeploymentLimitsByCamp) {
    CWarRecord& r = Record(6);
    Side(r, 0, 1, 2);
    Side(r, 1, 0, 0);
    Unit(r, 5, 0, 300, 0, 80, AREA_BACK_GATE);
    Unit(r, 6, 0, 300, 0, 80, AREA_BACK_GATE);
    Unit(r, 0, 1, 300, 0, 80, AREA_BACK_GATE);
    ASSERT_EQ(r.GetPlayerCamp(), 1);
    struct Case {
        int area, count, limit;
    } attacking[] = {{AREA_BACK_GATE, 2, 5}, {AREA_RING, 0, 20}, {AREA_MAIN_GATE, 0, 20}};
    for (const Case& c : attacking) {
        int limit = -1;
        EXPECT_EQ(GetSiegeAreaDeployment(r, c.area, limit), c.count) << c.area;
        EXPECT_EQ(limit, c.limit) << c.area;
    }
    // The player's army on the defenders' side: the ring holds none of his.
    r.ClearSide(1);
    r.SetSideFromArmy(0, 0);
    ASSERT_EQ(r.GetPlayerCamp(), 0);
    Unit(r, 0, 0, 300, 0, 80, AREA_BACK_GATE);
    Case defending[] = {{AREA_BACK_GATE, 1, 5}, {AREA_RING, 0, 0}, {AREA_MAIN_KEEP, 0, 5}};
    for (const Case& c : defending) {
        int limit = -1;
        EXPECT_EQ(GetSiegeAreaDeployment(r, c.area, limit), c.count) << c.area;
        EXPECT_EQ(limit, c.limit) << c.area;
    }
}

TEST_F(SiegeScreenModelTest, ProvisionDaysAndThePanelsStanceShift) {
    // Even 1 for 300000 soldiers lasts a day, the count stops at 9999, and 0 soldiers must not
    // lead to a division by zero.
    struct Days {
        uint32_t provisions, soldiers, days;
    } days[] = {{0, 3000, 0}, {1, 300000, 1}, {3750, 2900, 39}, {1000000, 10, 9999}, {600, 0, 600}};
    for (const Days& d : days) EXPECT_EQ(GetSiegeProvisionDays(d.provisions, d.soldiers), d.days) << d.provisions;
    struct Shift {
        uint8_t stanceByte;
        int shift;
    } shifts[] = {{0, 0}, {(2 << 3) | 1, 20}, {1, 0}, {2 << 3, 0}, {0x80 | (1 << 3) | 4, 20}};
    WarUnitRecord u{};
    // The panel shifts by 20 when a stance and its rounds are both set: stance 1 with 0 rounds, or
    // 2 rounds with stance 0, leaves it in place. Bit 0x80 does not prevent the shift.
    for (const Shift& s : shifts) {
        u.stanceByte = s.stanceByte;
        EXPECT_EQ(GetSiegeUnitPanelShift(u), s.shift) << int(s.stanceByte);
    }
}

}  // namespace
