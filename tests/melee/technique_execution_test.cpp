// Technique execution and the plain attack on a small record: what each kind
// changes (health, points, statuses, side, retirement, modifiers, gold), the
// stances' reactions, clones, the crossbow's and bow's reloading, and the
// order of the technique phase.
#include "melee/area_techniques.h"
#include "melee/fight_effects.h"
#include "melee/fight_operations.h"
#include "melee/fight_queries.h"
#include "platform/platform.h"
#include "tests/melee/fight_test_fixture.h"
#include "ui/animation_timers.h"
#include "world/player.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

class Executors : public FightTest {
protected:
    // The player (slot 0) against two ronin, all of level 5 with full points
    // and health, standing close together.
    void Small() {
        Bare({1090, 1090}, 0x28);
        for (int s : {0, 2, 3}) {
            R().SetLevel(s, 5);
            R().SetPoints(s, R().nGetMaxPoints(s));
            R().SetHealth(s, 10000);
            R().SetAction(s, ACTION_GUARD);
        }
        Place(0, 400, 300, 0);
        Place(2, 440, 300, 180);
        Place(3, 400, 360, 270);
        // Words that wait for a click get one.
        for (uint32_t at = 1000; at <= 60000; at += 1000) ClickAt(100, 580, at);
    }
    // The user's technique t aimed at the target.
    void Use(int user, int t, int target) {
        Teach(user, {t});
        R().SetTechnique(user, t);
        R().SetTechniqueTarget(user, target);
        R().SetAction(user, ACTION_TECHNIQUE);
    }
    // The fight's effect sprites (each slot's effect, its status icons and
    // the two camp markers) on a running animation timer, as the scene
    // makes them.
    void WithEffects() {
        effectsTimer = AddAnimationTimer();
        CAnimationTimer* timer = FindAnimationTimer(effectsTimer);
        ASSERT_NE(timer, nullptr);
        {
            CUpdateScope update;
            CreateFightEffects();
            g_EffectSprites.CreateWindows(timer);
            g_EffectSprites.Attach();
        }
        timer->Start(60);
    }
    void FreeEffects() {
        if (effectsTimer == 0) return;
        {
            CUpdateScope update;
            if (CAnimationTimer* timer = FindAnimationTimer(effectsTimer)) timer->Stop();
            FreeFightEffects();
        }
        RemoveAnimationTimer(effectsTimer);
        effectsTimer = 0;
    }
    void TearDown() override {
        FreeEffects();
        FightTest::TearDown();
    }
    uint32_t effectsTimer = 0;
    // A weapon the technique suits.
    void Arm(int slot, int t) {
        const int wanted = GetTechniqueWeaponKind(t);
        for (int item = 0; item < FIGHT_NO_ITEM; ++item) {
            R().SetWeaponItem(slot, item);
            if (wanted == TECHNIQUE_ANY_WEAPON || GetSlotWeaponKind(slot) == wanted) return;
        }
    }
};

TEST_F(Executors, StrikesTakeHealthAndPoisonOrStun) {
    struct Case {
        const char* what;
        int kind, status;
    };
    const Case cases[] = {{"a strike", TECHNIQUE_STRIKE, -1},
                          {"a poison strike", TECHNIQUE_POISON_STRIKE, 1},
                          {"a stun strike", TECHNIQUE_STUN_STRIKE, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Small();
        const int t = TechniqueOfKind(c.kind);
        ASSERT_LT(t, FIGHT_TECHNIQUE_COUNT);
        Arm(0, t);
        Use(0, t, 2);
        ASSERT_EQ(CanTechniqueReach(0, t, 2), 1);
        const int points = R().GetPoints(0), targetPoints = R().GetPoints(2);
        const int damage = nTechniqueDamage(0, 2, t);
        C().ExecuteTechnique(0);
        EXPECT_EQ(R().GetHealth(2), std::max(0, 10000 - damage));
        EXPECT_EQ(R().GetPoints(0), points - GetTechniqueCost(t));
        EXPECT_EQ(R().GetPoints(2), std::min(R().nGetMaxPoints(2), targetPoints + 1));
        if (c.status >= 0) {
            EXPECT_EQ(R().GetStatus(2, c.status), GetTechniqueStatusTime(t));
        }
        FreeFightRecord();
    }
}

TEST_F(Executors, StancesAbsorbCloneVanishAndTheStunnedDoNotCounter) {
    struct Case {
        const char* what;
        int defenderKind;  // -1 none
        bool clone, stunned;
        int attackerHealth;  // -1: less than full (countered)
        int defenderHealth;  // -1: less than full (hit)
        int defenderPointGain;
    };
    const Case cases[] = {
        {"a parry absorbs the attack", TECHNIQUE_PARRY, false, false, 10000, 10000, 1},
        {"an evasion absorbs it", TECHNIQUE_EVASION, false, false, 10000, 10000, 1},
        {"a counter strikes back", TECHNIQUE_COUNTER, false, false, -1, -1, 1},
        {"a stunned fighter does not counter", TECHNIQUE_COUNTER, false, true, 10000, -1, 1},
        {"an attacked clone vanishes", -1, true, false, 10000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Small();
        R().SetGroundBits(std::vector<uint8_t>(100 * 600, 0xFF));
        const int t = TechniqueOfKind(TECHNIQUE_STRIKE);
        Arm(0, t);
        // The defender holds a sword, which reaches the attacker.
        Arm(2, TechniqueOfKind(TECHNIQUE_STRIKE));
        int defender = 2;
        if (c.clone) {
            R().MakeClones(2, 1);
            defender = 10;
            Place(10, 440, 300, 180);
            ASSERT_TRUE(R().IsClone(10));
        }
        if (c.defenderKind >= 0) {
            const int d = TechniqueOfKind(c.defenderKind);
            ASSERT_LT(d, FIGHT_TECHNIQUE_COUNT);
            Use(2, d, 2);
        }
        if (c.stunned) R().SetStatus(2, 0, 2);
        Use(0, t, defender);
        const int points = R().GetPoints(0), defenderPoints = R().GetPoints(defender);
        C().ExecuteTechnique(0);
        // The attacker pays in every case; struck back, it gains a point.
        EXPECT_EQ(R().GetPoints(0), points - GetTechniqueCost(t) + (c.attackerHealth < 0 ? 1 : 0));
        if (c.attackerHealth >= 0) {
            EXPECT_EQ(R().GetHealth(0), c.attackerHealth);
        } else {
            EXPECT_LT(R().GetHealth(0), 10000);
        }
        if (c.clone) {
            EXPECT_EQ(R().GetPerson(10), FIGHT_NO_PERSON);
            EXPECT_EQ(IsFighterActive(10), 0);
        } else {
            if (c.defenderHealth >= 0) {
                EXPECT_EQ(R().GetHealth(2), c.defenderHealth);
            } else {
                EXPECT_LT(R().GetHealth(2), 10000);
            }
            EXPECT_EQ(R().GetPoints(2), std::min(R().nGetMaxPoints(2), defenderPoints + c.defenderPointGain));
        }
        FreeFightRecord();
    }
}

TEST_F(Executors, SupportKindsOnTheRecord) {
    // Blessings by row: the modifier each sets.
    struct Blessing {
        int row, value;
    };
    for (const Blessing b : {Blessing{49, 30}, Blessing{50, 160}, Blessing{51, 255}, Blessing{52, 30},
                             Blessing{53, 255}, Blessing{66, 100}}) {
        SCOPED_TRACE(b.row);
        Small();
        const int kind = GetTechniqueKind(b.row);
        ASSERT_GE(kind, TECHNIQUE_ATTACK_BUFF);
        ASSERT_LE(kind, TECHNIQUE_SPEED_BUFF);
        Arm(0, b.row);
        Use(0, b.row, 0);
        C().ExecuteTechnique(0);
        const int mods[4] = {R().GetAttackMod(0), R().GetDefenceMod(0), R().GetPrecisionMod(0), R().GetSpeedMod(0)};
        EXPECT_EQ(mods[kind - TECHNIQUE_ATTACK_BUFF], b.value);
        FreeFightRecord();
    }
    // Healing stops at 10000.
    Small();
    const int heal = TechniqueOfKind(TECHNIQUE_HEALING);
    ASSERT_LT(heal, FIGHT_TECHNIQUE_COUNT);
    Arm(0, heal);
    R().SetHealth(0, 9999);
    Use(0, heal, 0);
    C().ExecuteTechnique(0);
    EXPECT_EQ(R().GetHealth(0), 10000);
    FreeFightRecord();
}

TEST_F(Executors, EscapeBindingAndConversion) {
    // Escape: no points spent, the code by camp, the fighter out.
    for (int user : {0, 2}) {
        SCOPED_TRACE(user);
        Small();
        const int t = TechniqueOfKind(TECHNIQUE_ESCAPE);
        ASSERT_LT(t, FIGHT_TECHNIQUE_COUNT);
        Arm(user, t);
        Use(user, t, user);
        const int points = R().GetPoints(user);
        C().ExecuteTechnique(user);
        EXPECT_EQ(R().GetPoints(user), points);
        EXPECT_EQ(R().IsRetired(user), 1);
        EXPECT_EQ(C().GetResult(), user == 0 ? 2 : 3);
        FreeFightRecord();
    }
    // Binding with nobody to bind costs nothing.
    {
        Small();
        const int t = 65;
        ASSERT_EQ(GetTechniqueKind(t), TECHNIQUE_BINDING);
        Arm(0, t);
        Use(0, t, 0);
        for (int s : {2, 3}) R().SetHealth(s, 0);
        SetProtagonistGold(50);
        const int points = R().GetPoints(0);
        C().ExecuteTechnique(0);
        EXPECT_EQ(R().GetPoints(0), points);
        EXPECT_EQ(GetProtagonistGold(), 50);
        FreeFightRecord();
    }
    // Conversion refuses the leader, clones and persons 1090 and 1097; it
    // still costs the points and, for technique 67, 100 gold. Each refusal
    // is tried at a seed where the same set-up aimed instead at slot 3,
    // holding a person who resists as much (person 1081 for the two
    // generic persons), converts it: the refusal is not the draw's.
    struct Case {
        const char* what;
        int target, person, allowed;
        bool clone;
    };
    const Case cases[] = {
        {"the leader", 2, 13, 13, false},
        {"person 1090", 3, 1090, 1081, false},
        {"person 1097", 3, 1097, 1081, false},
        {"a clone", 10, 13, 13, true},
    };
    const int t = 67;
    ASSERT_EQ(GetTechniqueKind(t), TECHNIQUE_CONVERSION);
    // Slot 3 holds the person; the conversion is aimed at the target.
    const auto convert = [&](int target, int person, bool clone, uint32_t seed) {
        // The clicks left from a run before are let go, so that both runs
        // poll alike up to the draw.
        plat::headless::Advance(61000);
        for (plat::Event e; plat::PollEvent(e);) {}
        Small();
        Arm(0, t);
        R().SetPerson(2, 13);
        R().SetPerson(3, person);
        if (clone) R().MakeClones(3, 1);
        Use(0, t, target);
        SetProtagonistGold(500);
        const int points = R().GetPoints(0);
        SetRandomSeed(seed);
        C().ExecuteTechnique(0);
        return points;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t seed = 1;
        for (; seed < 40; ++seed) {
            convert(3, c.allowed, c.clone, seed);
            const bool converted = R().GetSide(3) == 2;
            FreeFightRecord();
            if (converted) break;
        }
        ASSERT_LT(seed, 40u);
        const int points = convert(c.target, c.person, c.clone, seed);
        if (c.clone) {
            ASSERT_TRUE(R().IsClone(10));
        }
        EXPECT_EQ(R().GetSide(c.target), 3);
        EXPECT_EQ(R().GetPoints(0), points - GetTechniqueCost(t));
        EXPECT_EQ(GetProtagonistGold(), 400);
        FreeFightRecord();
    }
}

// Binding raises its own camp's marker at the aimed point, 65 for the
// player's camp and 66 for the enemies'; the round's end keeps it up while
// a fighter of the other camp still walks to it, and takes it down once none
// does.
TEST_F(Executors, BindingRaisesItsCampsMarkerUntilNobodyWalksToIt) {
    struct Case {
        int user, marker, other, lured;
    };
    const Case cases[] = {{0, 65, 66, 3}, {2, 66, 65, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        Small();
        WithEffects();
        const int t = 65;
        ASSERT_EQ(GetTechniqueKind(t), TECHNIQUE_BINDING);
        Arm(c.user, t);
        Use(c.user, t, c.lured);
        R().SetAim(c.user, 420, 330);
        C().ExecuteTechnique(c.user);
        CEffectSprite* marker = g_EffectSprites.Get(c.marker);
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->anim, 3);
        EXPECT_TRUE(marker->bIsVisible());
        // The mark's anchor (80, 100) stands on the aimed point.
        EXPECT_EQ(marker->x, 420 - 80);
        EXPECT_EQ(marker->y, 330 - 100);
        EXPECT_FALSE(g_EffectSprites.Get(c.other)->bIsVisible());
        // A fighter of the other camp still walks to the mark.
        for (int s : {0, 2, 3}) R().SetStatus(s, 2, s == c.lured ? 3 : 0);
        ASSERT_EQ(C().EndRound(), 1);
        ASSERT_GT(R().GetStatus(c.lured, 2), 0);
        EXPECT_TRUE(marker->bIsVisible());
        EXPECT_EQ(marker->anim, 3);
        // Nobody does any more.
        R().SetStatus(c.lured, 2, 0);
        ASSERT_EQ(C().EndRound(), 1);
        EXPECT_FALSE(marker->bIsVisible());
        EXPECT_EQ(marker->anim, EFFECT_NONE);
        FreeEffects();
        FreeFightRecord();
    }
}

TEST_F(Executors, ANewCloneTechniqueClearsTheCloneRowsBeyondItsCount) {
    Small();
    R().SetGroundBits(std::vector<uint8_t>(100 * 600, 0xFF));
    // The ronin leader stands with three clones; his new technique makes fewer.
    int t = FIGHT_TECHNIQUE_COUNT;
    for (int k = 0; k < FIGHT_TECHNIQUE_COUNT; ++k)
        if (GetTechniqueKind(k) == TECHNIQUE_CLONES && GetTechniquePower(k) < 3) t = k;
    ASSERT_LT(t, FIGHT_TECHNIQUE_COUNT);
    const int power = GetTechniquePower(t);
    R().MakeClones(2, 3);
    for (int s = 10; s <= 12; ++s) ASSERT_TRUE(IsFighterActive(s));
    Arm(2, t);
    Use(2, t, 2);
    C().ExecuteTechnique(2);
    for (int s = 10; s <= 12; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(IsFighterActive(s), s < 10 + power ? 1 : 0);
    }
}

TEST_F(Executors, StancesActFirstInTheTechniquePhase) {
    Small();
    R().SetGroundBits(std::vector<uint8_t>(100 * 600, 0xFF));
    const int strike = TechniqueOfKind(TECHNIQUE_STRIKE);
    const int stance = TechniqueOfKind(TECHNIQUE_PARRY);
    // The player strikes and is faster; the ronin take up stances.
    Arm(0, strike);
    Use(0, strike, 2);
    R().SetSpeed(0, 100);
    Use(2, stance, 2);
    R().SetSpeed(2, 10);
    Use(3, stance, 3);
    R().SetSpeed(3, 20);
    C().nState = 11;
    C().Step();
    ASSERT_EQ(C().nTurnCount, 3u);
    EXPECT_EQ(C().turnList[0], 3u);
    EXPECT_EQ(C().turnList[1], 2u);
    EXPECT_EQ(C().turnList[2], 0u);
    // The stance stood before the strike came: absorbed.
    EXPECT_EQ(R().GetHealth(2), 10000);
    EXPECT_EQ(C().nState, 12u);
}

TEST_F(Executors, CrossbowAndBowShotsReload) {
    struct Case {
        int weaponKind, reload;
    };
    for (const Case c : {Case{4, 3}, Case{5, 2}, Case{0, 0}}) {
        SCOPED_TRACE(c.weaponKind);
        Small();
        bool armed = false;
        for (int item = 0; item < FIGHT_NO_ITEM && !armed; ++item) {
            R().SetWeaponItem(0, item);
            armed = GetSlotWeaponKind(0) == c.weaponKind;
        }
        ASSERT_TRUE(armed);
        C().PlainAttack(0, 2);
        EXPECT_EQ(R().GetStatus(0, 4), c.reload);
        FreeFightRecord();
    }
}


// ------------------------------------------------------------ area kinds

class AreaTechniques : public Executors {
protected:
    // The player (slot 0) at (400, 300) facing east against three ronin in
    // slots 2..4, all of level 5 with full points and health, guarding.
    void Three() {
        Bare({1090, 1090, 1090}, 0x28);
        for (int s : {0, 2, 3, 4}) {
            R().SetLevel(s, 5);
            R().SetPoints(s, R().nGetMaxPoints(s));
            R().SetHealth(s, 10000);
            R().SetAction(s, ACTION_GUARD);
        }
        Place(0, 400, 300, 0);
        for (uint32_t at = 1000; at <= 60000; at += 1000) ClickAt(100, 580, at);
    }
};

TEST_F(AreaTechniques, EachKindStrikesWhomItsAreaHolds) {
    struct Case {
        const char* what;
        int t;
        CPoint at[3];  // slots 2, 3, 4
        bool struck[3];
        int techniqueTarget;  // kind 9's row
    };
    const Case cases[] = {
        {"a thrust strikes everyone on its band", 30, {{440, 300}, {560, 320}, {400, 400}}, {true, true, false}, 0},
        {"the fan volley strikes the nearest on each ray",
         3,
         {{460, 300}, {560, 300}, {442, 342}},
         {true, false, true},
         0},
        {"the cross volley strikes the nearest on each ray",
         36,
         {{460, 300}, {300, 300}, {560, 300}},
         {true, true, false},
         0},
        {"the stampede strikes the row's band once each",
         58,
         {{200, 300}, {600, 310}, {500, 400}},
         {true, true, false},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Three();
        ASSERT_GE(GetTechniqueKind(c.t), TECHNIQUE_THRUST);
        ASSERT_LE(GetTechniqueKind(c.t), TECHNIQUE_STAMPEDE);
        for (int i = 0; i < 3; ++i) Place(2 + i, c.at[i].x, c.at[i].y, 180);
        Arm(0, c.t);
        Use(0, c.t, c.techniqueTarget);
        int damage[3];
        for (int i = 0; i < 3; ++i) damage[i] = nTechniqueDamage(0, 2 + i, c.t);
        const int points = R().GetPoints(0);
        C().ExecuteTechnique(0);
        EXPECT_EQ(R().GetPoints(0), points - GetTechniqueCost(c.t));
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(2 + i);
            EXPECT_EQ(R().GetHealth(2 + i), c.struck[i] ? 10000 - damage[i] : 10000);
        }
        FreeFightRecord();
    }
}

TEST_F(AreaTechniques, AbsorbedEverywhereTheUserStillPays) {
    Three();
    const int parry = TechniqueOfKind(TECHNIQUE_PARRY);
    ASSERT_LT(parry, FIGHT_TECHNIQUE_COUNT);
    Place(2, 440, 300, 180);
    Place(3, 520, 300, 180);
    Place(4, 400, 450, 180);
    for (int s : {2, 3}) {
        Arm(s, parry);
        Use(s, parry, s);
        R().SetPoints(s, R().nGetMaxPoints(s) - 5);
    }
    Arm(0, 30);
    Use(0, 30, 0);
    const int points = R().GetPoints(0);
    C().ExecuteTechnique(0);
    EXPECT_EQ(R().GetPoints(0), points - GetTechniqueCost(30));
    for (int s : {2, 3}) {
        EXPECT_EQ(R().GetHealth(s), 10000) << s;
        EXPECT_EQ(R().GetPoints(s), R().nGetMaxPoints(s) - 4) << s;
    }
}

TEST_F(AreaTechniques, ScatteredShotsLandingOnNobodyDamageNobodyButCost) {
    // Every other fighter stands off the ground, so no shot lands near
    // anyone; for an enemy user (slot 2) "nobody near" must not count as a
    // fighter to damage.
    for (int user : {0, 2}) {
        for (int t : {35, 37}) {
            SCOPED_TRACE(std::to_string(user) + " uses " + std::to_string(t));
            Three();
            for (int s : {0, 2, 3, 4})
                if (s != user) Place(s, 900 + 30 * s, 1000, 180);
            Place(user, 400, 300, 0);
            Arm(user, t);
            Use(user, t, user == 0 ? 2 : 0);
            int table[FIGHT_SLOT_COUNT];
            std::fill(std::begin(table), std::end(table), 7);
            C().ScatterShots(user, t, table);
            for (int v : table) EXPECT_EQ(v, 0);
            EXPECT_EQ(C().nCandidateCount, 0u);
            const int points = R().GetPoints(user);
            C().ExecuteTechnique(user);
            EXPECT_EQ(R().GetPoints(user), points - GetTechniqueCost(t));
            for (int s : {0, 2, 3, 4}) EXPECT_EQ(R().GetHealth(s), 10000) << s;
            FreeFightRecord();
        }
    }
}

TEST_F(AreaTechniques, ProjectilesFlyTruncatedStepsAndStrikeOnlyTheirEnemies) {
    // Truncated from the cosine and sine of the angle in radians: cos 300
    // degrees comes out a hair below one half, so 15 pixels.
    struct Velocity {
        int angle;
        CPoint v;
    };
    for (const Velocity& c : {Velocity{0, {3200, 0}}, Velocity{90, {0, 3200}}, Velocity{135, {-2200, 2200}},
                              Velocity{180, {-3200, 0}}, Velocity{300, {1500, -2700}}}) {
        EXPECT_EQ(ProjectileVelocity(c.angle), c.v) << c.angle;
    }
    // Along y = 300 from x = 100: the ally in slot 1, then enemy 2, then
    // enemy 3.
    struct Flight {
        const char* what;
        int listedOnly;
        std::vector<uint32_t> listed;
        int hit;
    };
    const Flight flights[] = {
        {"a listed enemy only", 1, {3}, 3}, {"any enemy", 0, {}, 2}, {"nobody listed: off the screen", 1, {}, 13}};
    for (const Flight& f : flights) {
        SCOPED_TRACE(f.what);
        Bare({1090, 1090}, 0x28, 1073);
        Place(0, 100, 300, 0);
        Place(1, 250, 300, 0);
        Place(2, 400, 300, 180);
        Place(3, 600, 300, 180);
        ASSERT_EQ(AreOpponents(0, 1), 0);
        C().nCandidateCount = 0;
        for (uint32_t s : f.listed) C().candidates[C().nCandidateCount++] = s;
        CProjectile shot;
        shot.effect = 0;
        shot.x = 100 * 100;
        shot.y = 300 * 100;
        shot.vx = 3200;
        shot.flying = 1;
        const uint64_t start = plat::headless::Now();
        EXPECT_EQ(FlyProjectiles(0, &shot, 1, f.listedOnly, C()), f.hit < 13 ? 1 : 0);
        EXPECT_EQ(shot.hit, f.hit);
        EXPECT_EQ(shot.flying, 0);
        EXPECT_LT(plat::headless::Now() - start, 5000u);
        FreeFightRecord();
    }
}

}  // namespace
