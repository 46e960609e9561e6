/*
 * Checks the reach and movement rules of a fight, first as plain shapes between two points and
 * then through slots placed on a ground. Angles are in degrees: 0 points right, and larger y lies
 * further down the screen. The later tests need a fight record, which the fixture creates, gives a
 * wall and frees again, and they take their weapons from the sample world's items.
 */
#include "engine/surface.h"
#include "melee/fight_queries.h"
#include "melee/fight_record.h"
#include "melee/hit_geometry.h"
#include "tests/world/sample_world.h"
#include "world/item_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Both ends belong to the reach: 20 and 80 hit, 19 and 81 miss.
TEST(HitGeometry, ASwordReachesFrom20To80Pixels) {
    const CPoint a{100, 100};
    struct Case {
        int dx, reach;
    };
    for (const Case c : {Case{19, 0}, Case{20, 1}, Case{80, 1}, Case{81, 0}}) {
        SCOPED_TRACE(c.dx);
        EXPECT_EQ(InSwordReach(a, {a.x + c.dx, a.y}, 0), c.reach);
    }
}

// The width is the whole arc, half to each side, with both edges inside. Width 60 around 5 runs
// from 335 through 0 to 35, so 334 is out.
TEST(HitGeometry, ArcsWrapPastZero) {
    struct Case {
        int width, centre, angle, in;
    };
    const Case cases[] = {
        {60, 10, 340, 1},  {60, 10, 30, 1},  {60, 10, 45, 0},  {60, 5, 335, 1},   {60, 5, 334, 0},   {60, 5, 35, 1},
        {60, 350, 320, 1}, {60, 350, 20, 1}, {60, 350, 21, 0}, {60, 180, 150, 1}, {60, 180, 211, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.centre << " " << c.angle);
        EXPECT_EQ(IsAngleInArc(c.width, c.centre, c.angle), c.in);
    }
}

TEST(HitGeometry, AKnifeReachesFarWithinTenDegrees) {
    const CPoint a{0, 0};
    // 1000 px along 0 and along about 9.6 degrees.
    EXPECT_EQ(InKnifeReach(a, {1000, 0}, 0), 1);
    // 167 / 986 is a slope of about 0.169, just inside the ten degrees; 196 / 980 is 0.2 and falls
    // outside.
    EXPECT_EQ(InKnifeReach(a, {986, 167}, 0), 1);
    // About 11.3 degrees off.
    EXPECT_EQ(InKnifeReach(a, {980, 196}, 0), 0);
    // The knife also has a near limit, so a target 19 px away is missed even straight ahead.
    EXPECT_EQ(InKnifeReach(a, {19, 0}, 0), 0);
}

TEST(HitGeometry, BandFanAndCross) {
    const CPoint a{400, 300};
    // Straight beside the attacker: t = 0.
    EXPECT_EQ(InBand(a, {400, 330}, 0), 1);
    // Starting at -1, which is no valid side or distance, shows that a hit really fills both in.
    int side = -1, distance = -1;
    EXPECT_EQ(InFan(a, {400, 330}, 0, &side, &distance), 0);
    // The band reaches 30 px sideways but not 33, and the next line shows that it does not extend
    // behind the attacker.
    EXPECT_EQ(InBand(a, {400, 333}, 0), 0);
    EXPECT_EQ(InBand(a, {300, 300}, 0), 0);
    EXPECT_EQ(InFan(a, {500, 300}, 0, &side, &distance), 1);
    EXPECT_EQ(side, 0);
    EXPECT_EQ(distance, 100);
    // 45 degrees on (down the screen) is side 3, 45 degrees back side 2.
    EXPECT_EQ(InFan(a, {470, 370}, 0, &side, &distance), 1);
    EXPECT_EQ(side, 3);
    EXPECT_EQ(InFan(a, {470, 230}, 0, &side, &distance), 1);
    EXPECT_EQ(side, 2);
    // Behind on the line is side 1; the cross line gives 2 and 3.
    EXPECT_EQ(InCross(a, {300, 300}, 0, &side, &distance), 1);
    EXPECT_EQ(side, 1);
    EXPECT_EQ(distance, 100);
    EXPECT_EQ(InCross(a, {400, 200}, 0, &side, &distance), 1);
    EXPECT_EQ(side, 2);
    EXPECT_EQ(InCross(a, {400, 420}, 0, &side, &distance), 1);
    EXPECT_EQ(side, 3);
    EXPECT_EQ(distance, 120);
    // A diagonal point lies on neither line of the cross, though the fan accepted the same point.
    EXPECT_EQ(InCross(a, {470, 370}, 0, &side, &distance), 0);
}

// A ground open everywhere except a wall from x = 400 on.
class FightGround : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        // The record must exist before R() is used, since R() dereferences it.
        ASSERT_NE(CreateFightRecord(), nullptr);
        // One bit per pixel, 100 bytes per row of 800, highest bit first; a set bit is walkable. x
        // = 400 is byte 50 with mask 0x80, and x = 401 the same byte with mask 0x40.
        std::vector<uint8_t> bits(100 * 600, 0xFF);
        for (int y = 0; y < 600; ++y)
            for (int x = 400; x < 800; ++x)
                bits[static_cast<size_t>(y * 100 + x / 8)] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
        R().SetGroundBits(bits);
    }
    void TearDown() override {
        FreeFightRecord();
        SampleWorldTest::TearDown();
    }
    static CFightRecord& R() { return *GetFightRecord(); }
    static void Place(int slot, int side, int x, int y) {
        R().SetSide(slot, side);
        R().SetHealth(slot, 10000);
        R().SetPos(slot, x, y);
    }
    // Returns 600, one past the ids searched, when no item has the kind; callers compare against
    // it before using the id.
    static int WeaponOfKind(int kind) {
        for (int id = 0; id < 600; ++id)
            if (GetItemById(id).GetKind() == kind) return id;
        return 600;
    }
};

TEST_F(FightGround, TheBorderIsNeverWalkable) {
    EXPECT_EQ(IsWalkable(1, 1), 1);
    // The bits at x = 0 and y = 0 are set, so it is the border rule that blocks these points, not
    // the ground.
    for (const CPoint p : {CPoint{0, 300}, CPoint{200, 0}, CPoint{0, 0}, CPoint{200, 600}, CPoint{-1, 5}})
        EXPECT_EQ(IsWalkable(p.x, p.y), 0) << p.x << "," << p.y;
    EXPECT_EQ(IsWalkable(399, 300), 1);
    EXPECT_EQ(IsWalkable(400, 300), 0);
}

TEST_F(FightGround, AStepTowardTheWallEndsAtTheLastWalkableSample) {
    Place(0, 1, 300, 300);
    R().SetSpeed(0, 100);
    const CPoint end = NextStepPoint(0, {500, 300});
    // The full step of 100 would end on 400, inside the wall. The result is 396 although 399 is
    // walkable, because the path is tested at intervals and not at each pixel.
    EXPECT_EQ(end, (CPoint{396, 300}));
    // A short step stops where it was aimed.
    EXPECT_EQ(NextStepPoint(0, {350, 310}), (CPoint{350, 310}));
    // Standing on a blocked point, the step goes the full way.
    R().SetPos(0, 450, 300);
    EXPECT_EQ(NextStepPoint(0, {600, 300}), (CPoint{550, 300}));
    EXPECT_EQ(ClipTarget({300, 300}, {500, 300}), (CPoint{400, 300}));
}

TEST_F(FightGround, SlotsNearAPointAndOpponents) {
    Place(0, 1, 100, 100);
    Place(2, 3, 110, 100);
    Place(3, 3, 105, 100);
    // Slot 0 is 8 px away and slot 2 only 2 px, yet 0 is found: the lowest slot wins, not the
    // nearest. The third argument leaves a slot out of the search.
    EXPECT_EQ(SlotAtPoint(108, 100, FIGHT_NO_SLOT), 0);
    EXPECT_EQ(SlotAtPoint(108, 100, 0), 2);
    EXPECT_EQ(SlotAtPoint(300, 300, FIGHT_NO_SLOT), FIGHT_NO_SLOT);
    EXPECT_EQ(AreOpponents(0, 2), 1);
    EXPECT_EQ(AreOpponents(2, 3), 0);
    // Slot 13 was never placed; it counts as an opponent of side 3 but not of side 1.
    EXPECT_EQ(AreOpponents(2, 13), 1);
    EXPECT_EQ(AreOpponents(0, 13), 0);
    EXPECT_EQ(NoOpponentWithin100(0), 0);
    EXPECT_EQ(HasActiveFriend(0), 0);
    EXPECT_EQ(HasActiveFriend(2), 1);
    EXPECT_EQ(IsCloneSpotFree(130, 100), 0);
    EXPECT_EQ(IsPointFreeForSlot(0, 300, 300), 1);
}

TEST_F(FightGround, ASpotNearIsFreeOrTheSourceAfterTheBoundOfDraws) {
    Place(0, 1, 200, 300);
    // The spot is random, so only its being free is checked, not where it lies.
    const CPoint spot = RandomSpotNear(200, 300);
    EXPECT_EQ(IsCloneSpotFree(spot.x, spot.y), 1);
    // Deep in the wall nothing is free.
    EXPECT_EQ(RandomSpotNear(600, 300), (CPoint{600, 300}));
}

// The two queries differ for kind 2: at 50 px it can reach the slot but is not in weapon range, so
// one cannot replace the other.
TEST_F(FightGround, WeaponsReachByTheirKind) {
    Place(0, 1, 100, 300);
    Place(2, 3, 150, 300);
    R().SetFacing(0, 0);
    for (int kind = 0; kind <= 5; ++kind) {
        SCOPED_TRACE(kind);
        const int item = WeaponOfKind(kind);
        ASSERT_LT(item, 600);
        R().SetWeaponItem(0, item);
        ASSERT_EQ(GetSlotWeaponKind(0), kind);
        // At 50 px a sword and a great sword reach; a spear starts at 60.
        EXPECT_EQ(CanSlotReachSlot(0, 2), kind == 0 || kind == 2 || kind == 3 ? 1 : 0);
        EXPECT_EQ(IsSlotInWeaponRange(0, 2), kind == 0 || kind == 3 ? 1 : 0);
    }
}

TEST_F(FightGround, TheOverlayShowsTheStepRangeTheWallAndTheSwordsRing) {
    CSurface overlay;
    ASSERT_EQ(overlay.bCreate(kFormat8, CSize{800, 600}, nullptr, nullptr, 0, nullptr, 0), 1);
    // The surface is wiped to 0 before each drawing, so a pixel read as 0 was not painted by the
    // call under test.
    overlay.FillRect(nullptr, 0);
    Place(0, 1, 380, 300);
    R().SetSpeed(0, 40);
    DrawMoveRange(&overlay, 0);
    // With a speed of 40, index 1 marks ground within the step and 2 wall within it; a point 60 px
    // away stays 0.
    EXPECT_EQ(overlay.GetPixelIndex({390, 300}), 1);
    EXPECT_EQ(overlay.GetPixelIndex({410, 300}), 2);
    EXPECT_EQ(overlay.GetPixelIndex({380, 360}), 0);
    overlay.FillRect(nullptr, 0);
    R().SetWeaponItem(0, WeaponOfKind(0));
    DrawWeaponRing(0, &overlay, 200, 200);
    // The ring follows the sword's reach of 20 to 80: 50 px is painted, 5 and 90 are not.
    EXPECT_EQ(overlay.GetPixelIndex({250, 200}), 3);
    EXPECT_EQ(overlay.GetPixelIndex({205, 200}), 0);
    EXPECT_EQ(overlay.GetPixelIndex({290, 200}), 0);
    overlay.FillRect(nullptr, 0);
    DrawWeaponReach(&overlay, 0, 200, 200, 0);
    EXPECT_EQ(overlay.GetPixelIndex({250, 200}), 3);
    // Unlike the ring, the reach depends on the facing, so the point 50 px behind stays empty.
    EXPECT_EQ(overlay.GetPixelIndex({150, 200}), 0);
}

}  // namespace
