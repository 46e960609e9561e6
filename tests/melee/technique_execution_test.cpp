// Technique execution and the plain attack on a small record: what each kind
// changes (health, points, statuses, side, retirement, modifiers, gold), the
// stances' reactions, clones, the crossbow's and bow's reloading, and the
// order of the technique phase.
#include "melee/fight_operations.h"
#include "melee/fight_queries.h"
#include "tests/melee/fight_test_fixture.h"
#include "world/player.h"

#include <string>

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
        int attackerHealth;    // -1: less than full (countered)
        int defenderHealth;    // -1: less than full (hit)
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
    for (const Blessing b : {Blessing{49, 30}, Blessing{50, 160}, Blessing{51, 255}, Blessing{52, 30}, Blessing{53, 255},
                             Blessing{66, 100}}) {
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
    // still costs the points and, for technique 67, 100 gold.
    struct Case {
        const char* what;
        int target, person;
        bool clone;
    };
    const Case cases[] = {
        {"the leader", 2, 13, false},
        {"person 1090", 3, 1090, false},
        {"person 1097", 3, 1097, false},
        {"a clone", 10, 13, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Small();
        const int t = 67;
        ASSERT_EQ(GetTechniqueKind(t), TECHNIQUE_CONVERSION);
        Arm(0, t);
        R().SetPerson(2, 13);
        R().SetPerson(3, c.person);
        if (c.clone) {
            R().MakeClones(3, 1);
            ASSERT_TRUE(R().IsClone(10));
        }
        Use(0, t, c.target);
        SetProtagonistGold(500);
        const int points = R().GetPoints(0);
        C().ExecuteTechnique(0);
        EXPECT_EQ(R().GetSide(c.target), 3);
        EXPECT_EQ(R().GetPoints(0), points - GetTechniqueCost(t));
        EXPECT_EQ(GetProtagonistGold(), 400);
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

}  // namespace
