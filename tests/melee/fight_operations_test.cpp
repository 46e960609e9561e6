// The shared fight operations and the movement: damage, resistances, the hit
// effect by damage, the walk's first frame and detours, turning, and the
// approach by weapon.
#include "melee/fight_effects.h"
#include "melee/fight_operations.h"
#include "melee/fight_queries.h"
#include "melee/fighter_movement.h"
#include "tests/melee/fight_test_fixture.h"

#include <vector>

namespace {

// The first item of the weapon kind, or 600.
int WeaponOfKind(int slot, int kind) {
    // The search equips each item in turn and asks GetSlotWeaponKind about the slot, so the slot's
    // earlier weapon is lost.
    for (int item = 0; item < FIGHT_NO_ITEM; ++item) {
        GetFightRecord()->SetWeaponItem(slot, item);
        // The found item stays equipped on return; callers rely on this and need not set it again.
        if (GetSlotWeaponKind(slot) == kind) return item;
    }
    GetFightRecord()->SetWeaponItem(slot, FIGHT_NO_ITEM);
    return FIGHT_NO_ITEM;
}

// A fully walkable ground less the listed points.
std::vector<uint8_t> GroundWithout(std::initializer_list<CPoint> blocked) {
    std::vector<uint8_t> bits(100 * 600, 0xFF);
    // A row takes 100 bytes, one bit a pixel, with the leftmost pixel in the highest bit. For
    // (415, 300) that is byte 30051 and mask 0x80 >> 7 = 0x01, which is cleared.
    for (CPoint p : blocked)
        bits[static_cast<size_t>(p.y * 100 + p.x / 8)] &= static_cast<uint8_t>(~(0x80 >> (p.x % 8)));
    return bits;
}

TEST_F(FightTest, PlainHitGradesAndTheirFloor) {
    struct Case {
        int roll, grade, factor;
    };
    // The rolls sit on both sides of each threshold: 29 and 30, 59 and 60, 99 and 100.
    for (const Case c : {Case{0, 0, 0}, Case{29, 0, 0}, Case{30, 1, 3}, Case{59, 1, 3}, Case{60, 2, 4}, Case{99, 2, 4},
                         Case{100, 3, 6}, Case{500, 3, 6}}) {
        SCOPED_TRACE(c.roll);
        EXPECT_EQ(PlainHitGrade(c.roll), c.grade);
        EXPECT_EQ(PlainHitFactor(c.grade), c.factor);
    }
    Bare({1090});
    // Level -4 and precision 0: n = 0, never a hit.
    R().SetLevel(0, 0);
    R().SetLevel(2, 4);
    R().SetPrecision(0, 0);
    R().SetPrecisionMod(0, 0);
    // Damage is drawn at random, so one zero would prove little; fifty in a row must all be zero.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(nPlainHitDamage(0, 2), 0);
    // A weak attacker on a strong defender: every hit takes at least 100.
    R().SetLevel(0, 5);
    R().SetLevel(2, 0);
    R().SetPrecision(0, 100);
    R().SetAttack(0, 1);
    R().SetDefence(2, 100);
    // A miss gives 0 and is allowed here. The floor applies to hits alone, so they are counted to
    // make sure that the check inside the loop ran at least once.
    int hits = 0;
    for (int i = 0; i < 50; ++i) {
        const int d = nPlainHitDamage(0, 2);
        if (d > 0) {
            ++hits;
            EXPECT_GE(d, 100);
        }
    }
    EXPECT_GT(hits, 0);
    EXPECT_GE(nTechniqueDamage(0, 2, 0), 100);
}

TEST_F(FightTest, GuardAndThePersonsOfDividedDamage) {
    Bare({1090});
    const int t = TechniqueOfKind(TECHNIQUE_STRIKE);
    R().SetAttack(0, 80);
    R().SetAttackMod(0, 0);
    R().SetDefence(2, 10);
    R().SetDefenceMod(2, 0);
    R().SetLevel(0, 5);
    R().SetLevel(2, 0);
    R().SetPrecision(0, 100);
    const int power = GetTechniquePower(t);
    // Reseeding before the call fixes its random draws, so a difference between two results comes
    // from the person and the action, not from luck.
    auto plain = [&]() {
        SetRandomSeed(7);
        return nPlainHitDamage(0, 2);
    };
    struct Case {
        const char* what;
        int person, action, plainDivisor, techniqueDivisor;
    };
    // The divisors multiply: the last row's 6 and 4 are the 3 and 2 of the row above, each times
    // the guard's 2.
    const Case cases[] = {
        {"a generic person", 1090, ACTION_MOVE, 1, 1},
        {"guarding", 1090, ACTION_GUARD, 2, 2},
        {"person 296", 296, ACTION_MOVE, 3, 2},
        {"person 487 guarding", 487, ACTION_GUARD, 6, 4},
    };
    R().SetAction(2, ACTION_MOVE);
    R().SetPerson(2, 1090);
    const int basePlain = plain();
    // With a miss as the base, the comparison below would expect 100 where the damage is 0, so the
    // seed must give a hit.
    ASSERT_GT(basePlain, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        R().SetPerson(2, c.person);
        R().SetAction(2, c.action);
        EXPECT_EQ(nTechniqueDamage(0, 2, t), std::max(100, (80 + 120) * power * 20 / (10 * c.techniqueDivisor)));
        // The seed is set again right here, after the technique's call, so that the plain hit
        // starts from the same random state as the base did.
        SetRandomSeed(7);
        const int d = nPlainHitDamage(0, 2);
        // The base is already a whole number, so dividing it again may be one off from a division
        // made inside the damage formula.
        EXPECT_NEAR(d, std::max(100, basePlain / c.plainDivisor), 1);
    }
}

TEST_F(FightTest, ConversionResistances) {
    Bare({1090});
    struct Case {
        int person, resist;
    };
    for (const Case c : {Case{1000, 30}, Case{1090, 30}, Case{1083, 0}, Case{1093, 0}, Case{1098, 0}}) {
        SCOPED_TRACE(c.person);
        EXPECT_EQ(nResistByGreed(c.person), c.resist);
        EXPECT_EQ(nResistByTemperament(c.person), c.resist);
        EXPECT_EQ(nResistByDuty(c.person), c.resist);
    }
    // A person of the world: 15 a point of his duty and his prudence.
    CPerson& p = GetAnyPersonById(13);
    // The person is held by reference and changed in place, so his duty is kept here and put back
    // at the end.
    const int duty = p.GetDuty();
    for (const int d : {0, 2}) {
        SCOPED_TRACE(d);
        p.SetDuty(d);
        ASSERT_EQ(p.GetDuty(), d);
        // With the same prudence, duty 2 must answer 30 more than duty 0.
        EXPECT_EQ(nResistByDuty(13), (d + p.GetTrait16()) * 15);
    }
    p.SetDuty(duty);
}

TEST_F(FightTest, TheHitEffectGrowsWithTheDamage) {
    Scene({1090});
    struct Case {
        int damage, anim;
    };
    // Both limits belong to the lower effect: 3000 still shows 0 and 6000 still shows 1.
    for (const Case c : {Case{3000, 0}, Case{3001, 1}, Case{6000, 1}, Case{6001, 2}}) {
        SCOPED_TRACE(c.damage);
        C().ShowHit(0, 2, c.damage, 88);
        ASSERT_NE(g_EffectSprites.Get(2), nullptr);
        EXPECT_EQ(g_EffectSprites.Get(2)->anim, c.anim);
        // The effect is played out before the next hit, so that each case looks at its own sprite.
        WaitFightersAndEffects();
    }
}

TEST_F(FightTest, AWalkerAStepAwayArrivesInTheFirstFrame) {
    Bare({1090});
    R().SetGroundBits(GroundWithout({}));
    R().SetSpeed(0, 96);
    R().SetSpeedMod(0, 0);
    struct Case {
        int dx;
        bool arrives;
    };
    // At speed 96 a gap of 4 pixels is closed exactly, while one of 5 is not.
    for (const Case c : {Case{4, true}, Case{5, false}}) {
        SCOPED_TRACE(c.dx);
        const CPoint from{300, 300}, to{300 + c.dx, 300};
        EXPECT_EQ(NextWalkPoint(0, from, to) == to, c.arrives);
    }
    // In the walk itself: the first frame reaches the destination.
    Place(0, 300, 300);
    R().SetDest(0, 304, 300);
    EXPECT_EQ(bWalkFrame(0), 1);
    EXPECT_EQ(R().GetPos(0), (CPoint{304, 300}));
    // Once at the destination, a further frame reports 0: nothing is left to walk.
    EXPECT_EQ(bWalkFrame(0), 0);
}

TEST_F(FightTest, ABlockedWalkerTriesTheRightHandSideFirst) {
    Bare({1090});
    // Fighter 2 stands far off the route, which leaves the blocked ground points as the obstacles.
    Place(2, 700, 500);
    // Speed 355: a frame's step of 15 pixels. Along 0 degrees the +3 degree
    // probe lands on (415, 300), +6 on (415, 301), -3 on (415, 299).
    R().SetSpeed(0, 100);
    R().SetSpeedMod(0, 255);
    ASSERT_EQ(R().nGetSpeed(0), 355);
    R().SetGroundBits(GroundWithout({{415, 300}}));
    Place(0, 400, 300);
    CPoint out{};
    EXPECT_EQ(bProbeWalkPoint(355, 0, {400, 300}, 3, &out), 0);
    // The +3 probe fails, so the detour takes +6, although -3 is free too.
    EXPECT_EQ(FindDetour(0, {400, 300}, {600, 300}), (CPoint{415, 301}));
    // With +6 blocked as well, +9 still comes before -3 at (415, 299).
    R().SetGroundBits(GroundWithout({{415, 300}, {415, 301}}));
    EXPECT_EQ(FindDetour(0, {400, 300}, {600, 300}), (CPoint{415, 302}));
}

TEST_F(FightTest, HalfTurnsGoByTheirOwnWay) {
    struct Case {
        int from, to, k, angle;
    };
    // k counts eighths of the turn. From 90 to 270 at k = 2 it has gone 180 * 2 / 8 = 45 degrees,
    // to 135; from 270 back to 90 it has come down to 225. Both half turns therefore pass through
    // 180. The turns between 350 and 10 take the short way across 0.
    const Case cases[] = {
        {90, 270, 2, 135}, {90, 270, 8, 270}, {270, 90, 2, 225}, {270, 90, 8, 90},
        {350, 10, 4, 0},   {10, 350, 4, 0},   {0, 90, 8, 90},    {45, 45, 3, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to << " at " << c.k);
        EXPECT_EQ(TurnAngleAt(c.from, c.to, c.k), c.angle);
    }
}

TEST_F(FightTest, ASpearFighterStopsAtItsReach) {
    Bare({1090});
    R().SetGroundBits(GroundWithout({}));
    ASSERT_LT(WeaponOfKind(0, 1), FIGHT_NO_ITEM);
    struct Case {
        int speed, walked;
    };
    // The target is 150 pixels away. Speed 100 would allow more, but the spear fighter stops after
    // 60, at 90 pixels from the target; speed 30 runs out first, after 30.
    for (const Case c : {Case{100, 60}, Case{30, 30}}) {
        SCOPED_TRACE(c.speed);
        R().SetSpeed(0, c.speed);
        R().SetSpeedMod(0, 0);
        Place(0, 200, 300);
        Place(2, 350, 300);
        R().SetTargetSlot(0, 2);
        MoveToAttack(0);
        EXPECT_EQ(R().GetDest(0), (CPoint{200 + c.walked, 300}));
        EXPECT_EQ(R().GetDestFacing(0), 0);
    }
    // Standing on the target's point, it does not move.
    Place(0, 350, 300);
    // The target slot and the target's place are still those set in the loop.
    MoveToAttack(0);
    EXPECT_EQ(R().GetDest(0), (CPoint{350, 300}));
}

TEST_F(FightTest, AClearSpotIsFoundOrTheFighterStays) {
    Bare({1090});
    Place(0, 400, 300);
    Place(2, 700, 500);
    R().SetGroundBits(GroundWithout({}));
    const CPoint p = FindClearSpotNear(0);
    // The found point is not fixed by the test; it only has to pass the same check that the game
    // uses.
    EXPECT_EQ(IsClearSpot(p.x, p.y), 1);
    // Nowhere walkable: the fighter's own position.
    R().SetGroundBits(std::vector<uint8_t>(100 * 600, 0));
    EXPECT_EQ(FindClearSpotNear(0), (CPoint{400, 300}));
}

}  // namespace
