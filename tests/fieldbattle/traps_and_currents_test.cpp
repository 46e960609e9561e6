// Traps and ambushes met on a hex, the hidden unit's discovery, the advance
// after a charge and the river's current.
#include "tests/fieldbattle/battle_fixture.h"

#include "engine/base.h"
#include "fieldbattle/hex_grid.h"
#include "world/person_table.h"

#include <gtest/gtest.h>

namespace {

using fieldtest::BattleMapTest;

// Checks what interrupts or prolongs a move on the battle map by setting up small positions and
// reading back hexes, soldiers, marks and visibility. The battle tests start a map, place units,
// then hide them or mark hexes, and only then call the map method under test. Chance is controlled
// through the shared random generator, so a seeding helper has to run directly before the call
// whose draws it fixes. The officer helper writes to the shared person table. The river tests
// inherit these helpers and add a column of river terrain.
class TrapTest : public BattleMapTest {
protected:
    // An officer of the sample set to the ability 0 and skill 6 given (no
    // bonus of a title or an item may change the ability).
    int OfficerWith(int ability0, int skill6) {
        // Takes the first person whose ability really ends up at the wanted value. People passed
        // over keep the base ability written to them here. With no match the result is -1, so a
        // caller must check it before storing it as an unsigned officer id.
        for (int p = 1; p < 800; ++p) {
            CPerson& person = GetPerson(p);
            person.SetBaseAbility(0, ability0);
            if (person.nGetAbility(0) != ability0) continue;
            person.SetSkillLevel(6, skill6);
            return p;
        }
        return -1;
    }
    // Reseeds so that the next `draws` chance draws below `percent` pass.
    static void SeedPassing(int draws, uint32_t percent) {
        // Tries seeds in turn and gives up on one at its first draw that fails. A draw passes when
        // its remainder by 100 is below the percentage, so 15 accepts 0 to 14.
        for (uint32_t seed = 1; seed < 100000; ++seed) {
            SetRandomSeed(seed);
            bool ok = true;
            for (int i = 0; i < draws && ok; ++i) ok = NextRandom() % 100 < percent;
            if (ok) {
                // The trial used up the draws, so the same seed is set again to let the tested
                // code receive them from the start.
                SetRandomSeed(seed);
                return;
            }
        }
        // FAIL returns from this helper only, which is why the helper is void; the calling test
        // goes on with the failure recorded.
        FAIL() << "no seed";
    }
    // Fixes only the first draw, at or above the percentage; later draws are left to chance.
    static void SeedFailing(uint32_t percent) {
        for (uint32_t seed = 1; seed < 100000; ++seed) {
            SetRandomSeed(seed);
            if (NextRandom() % 100 >= percent) {
                SetRandomSeed(seed);
                return;
            }
        }
    }
};

TEST_F(TrapTest, TheLossFollowsAbilityAndSkillAndDoublesForTheSecondKind) {
    // Ability 100 with skill 4 costs 6 in the hundred, ability 30 with no skill 11. Kind 1 doubles
    // that, so 1000 soldiers lose 110 or 220, and an empty unit loses nothing.
    struct Case {
        int soldiers, ability, skill, kind, loss;
    } cases[] = {
        {1000, 100, 4, 0, 60}, {1000, 100, 4, 1, 120}, {1000, 30, 0, 0, 110}, {1000, 30, 0, 1, 220}, {0, 30, 0, 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(FieldTrapLoss(c.soldiers, c.ability, c.skill, c.kind), c.loss) << c.ability << " " << c.kind;
    // The two kinds alternate in pairs of marks from 3 to 10. Marks outside that range give -1,
    // which means no trap.
    for (uint32_t m : {3u, 4u, 7u, 8u}) EXPECT_EQ(FieldTrapKind(m), 0) << m;
    for (uint32_t m : {5u, 6u, 9u, 10u}) EXPECT_EQ(FieldTrapKind(m), 1) << m;
    for (uint32_t m : {0u, 1u, 2u, 11u}) EXPECT_EQ(FieldTrapKind(m), -1) << m;
}

TEST_F(TrapTest, TheOfficerLosesSixOrTwelveHundredthsOfHisTroops) {
    Start(1, 4);
    const int officer = OfficerWith(100, 4);
    ASSERT_GE(officer, 0);
    FieldBattleUnitRecord& me = Put(1, 0, 0, 1000, 10, 10);
    // Replaces the officer so that the losses are 6 and 12 in the hundred instead of a generic
    // officer's 11 and 22.
    me.officer = static_cast<uint32_t>(officer);
    map->SetHexMark(10, 11, 3);
    map->SetHexMark(10, 12, 9);
    EXPECT_EQ(map->TriggerTrap(HexPoint{10, 11}, 1, 0), 1);
    EXPECT_EQ(me.GetSoldiers(), 940);
    EXPECT_EQ(map->TriggerTrap(HexPoint{10, 12}, 1, 0), 1);
    // The second loss is taken from the 940 left and rounds down: 940 * 12 / 100 is 112, leaving
    // 828.
    EXPECT_EQ(me.GetSoldiers(), 940 - 940 * 12 / 100);
    EXPECT_EQ(map->GetHexMark(10, 11), 0u);
    EXPECT_EQ(map->GetHexMark(10, 12), 0u);
    // Nothing on a plain hex, a palisade or off the map.
    map->SetHexMark(10, 13, 2);
    EXPECT_EQ(map->TriggerTrap(HexPoint{10, 13}, 1, 0), 0);
    EXPECT_EQ(map->TriggerTrap(HexPoint{10, 14}, 1, 0), 0);
    EXPECT_EQ(map->TriggerTrap(HexPoint{-1, 3}, 1, 0), 0);
    EXPECT_EQ(me.GetSoldiers(), 940 - 940 * 12 / 100);
}

// A hidden unit that springs a trap is shown (a routed one too: it is still
// on the field) and the trap is gone.
TEST_F(TrapTest, AHiddenUnitThatSpringsATrapIsShownAndTheTrapGoes) {
    for (const int morale : {100, 0}) {
        SCOPED_TRACE(morale);
        Start(1, 4);
        FieldBattleUnitRecord& me = Put(1, 0, 0, 1000, 10, 10);
        me.morale = static_cast<uint8_t>(morale);
        me.SetStatus(38, 0);
        // Confirms that status 38 really hides the unit; otherwise the checks after the trap would
        // prove nothing.
        ASSERT_FALSE(me.IsAbleToAct());
        ASSERT_NE(me.GetStatusIndex(), 0);
        map->SetHexMark(10, 11, 7);
        EXPECT_EQ(map->TriggerTrap(HexPoint{10, 11}, 1, 0), 1);
        EXPECT_EQ(me.GetStatusIndex(), 0);
        EXPECT_TRUE(me.IsAbleToAct());
        EXPECT_EQ(me.GetSoldiers(), 890);  // a generic officer: 11 in the hundred
        EXPECT_EQ(map->GetHexMark(10, 11), 0u);
    }
}

TEST_F(TrapTest, AnAmbushStopsWhenTheFirstAmbusherRoutsTheUnit) {
    Start(1, 4);
    // Five soldiers at morale 1 cannot outlast one blow from 2000, so the first ambusher settles
    // the fight.
    FieldBattleUnitRecord& me = Put(0, 0, 0, 5, 10, 10);
    me.morale = 1;
    FieldBattleUnitRecord& first = Put(1, 0, 0, 2000, 10, 9);
    FieldBattleUnitRecord& second = Put(1, 1, 0, 2000, 10, 11);
    first.SetStatus(38, 0);
    second.SetStatus(22, 0);
    // Looking only finds them.
    EXPECT_EQ(map->SpringAmbush(HexPoint{10, 10}, 0, 0, 1, 0), 1);
    EXPECT_FALSE(first.IsAbleToAct());
    // The same hidden neighbours are not reported when the fourth argument is 0.
    EXPECT_EQ(map->SpringAmbush(HexPoint{10, 10}, 0, 0, 0, 0), 0);
    // A last argument of 1 carries out the attack, where 0 only reports it.
    EXPECT_EQ(map->SpringAmbush(HexPoint{10, 10}, 0, 0, 1, 1), 1);
    ASSERT_TRUE(me.IsDefeated(0));
    EXPECT_TRUE(first.IsAbleToAct());
    // The second ambusher is still hidden because the unit was beaten before its blow came; it
    // keeps its ambush for later.
    EXPECT_FALSE(second.IsAbleToAct());
}

TEST_F(TrapTest, AnAmbusherOnTheFirstStepStrikesAndTheMarcherGoesBack) {
    Start(1, 4);
    FieldBattleUnitRecord& me = Put(0, 0, 0, 3000, 10, 10);
    me.SetMovePoints(10);
    FieldBattleUnitRecord& hidden = Put(1, 0, 0, 800, 10, 11);
    hidden.SetStatus(38, 0);
    // The move range has to be computed first, since the path is traced through it.
    map->nComputeMoveRange(0, 0);
    HexPoint path[16];
    // The path counts its starting hex, so three steps give 4 entries and path[1] is the first
    // step. It runs through the hidden unit's hex, so the marcher gets no warning from the range.
    ASSERT_EQ(map->nTracePath(10, 10, 10, 13, path), 4);
    ASSERT_EQ(path[1], (HexPoint{10, 11}));
    // The order takes its destination from targetHex, which must therefore be set before DoOrder.
    map->targetHex = HexPoint{10, 13};
    map->DoOrder(0, 0, 0);
    // The ambush comes on the first step, so the last free hex is the one he started from. His
    // turn is spent all the same.
    EXPECT_EQ(map->GetUnitHex(0, 0), (HexPoint{10, 10}));
    EXPECT_TRUE(hidden.IsAbleToAct());
    EXPECT_LT(me.GetSoldiers(), 3000);
    EXPECT_TRUE(me.HasActed());
}

TEST_F(TrapTest, BothAmbushersStrikeAStrongUnitAndShowThemselves) {
    Start(1, 4);
    FieldBattleUnitRecord& me = Put(0, 0, 0, 4000, 10, 10);
    FieldBattleUnitRecord& first = Put(1, 0, 0, 300, 10, 9);
    FieldBattleUnitRecord& second = Put(1, 1, 0, 300, 10, 11);
    first.SetStatus(38, 0);
    second.SetStatus(22, 0);
    EXPECT_EQ(map->SpringAmbush(HexPoint{10, 10}, 0, 0, 1, 1), 1);
    ASSERT_FALSE(me.IsDefeated(0));
    EXPECT_LT(me.GetSoldiers(), 4000);
    // An ambusher of 300 may be wiped out in the exchange with 4000, so either outcome shows that
    // it came out of hiding.
    EXPECT_TRUE(first.IsAbleToAct() || first.IsDefeated(0));
    EXPECT_TRUE(second.IsAbleToAct() || second.IsDefeated(0));
    // The ambush leaves targetHex on the second ambusher, so a caller cannot count on its own
    // target surviving the call.
    EXPECT_EQ(map->targetHex, (HexPoint{10, 11}));
}

TEST_F(TrapTest, AHiddenUnitBesideVisibleEnemiesStrikesAndShowsItself) {
    Start(1, 4);
    FieldBattleUnitRecord& me = Put(0, 0, 0, 2000, 10, 10);
    me.SetStatus(22, 0);
    FieldBattleUnitRecord& enemy = Put(1, 0, 0, 500, 10, 11);
    Put(0, 1, 0, 500, 10, 9);  // a fellow is no find
    EXPECT_EQ(map->DiscoverHiddenUnit(HexPoint{10, 10}, 0, 0, 0, 0), 0);
    EXPECT_EQ(map->DiscoverHiddenUnit(HexPoint{10, 10}, 0, 0, 1, 0), 1);
    // Looking alone must not give the unit away; only the call that strikes does.
    EXPECT_FALSE(me.IsAbleToAct());
    EXPECT_EQ(map->DiscoverHiddenUnit(HexPoint{10, 10}, 0, 0, 1, 1), 1);
    EXPECT_TRUE(me.IsAbleToAct());
    EXPECT_LT(enemy.GetSoldiers(), 500);
}

TEST_F(TrapTest, AChargeAdvancesOneHexAfterARoutAndTwoPastASurvivor) {
    Start(1, 4);
    Put(0, 0, 1, 1000, 10, 10);
    FieldBattleUnitRecord& target = Put(1, 0, 0, 1000, 10, 11);
    // With no troops the target no longer holds its hex, so the charge ends there instead of going
    // past it.
    target.SetTroops(0, 0);
    map->AdvanceAfterCharge(0, 0, HexPoint{10, 10}, 1, 0, HexPoint{10, 11});
    EXPECT_EQ(map->GetUnitHex(0, 0), (HexPoint{10, 11}));
    map->SetUnitHex(0, 0, HexPoint{10, 10});
    target.SetTroops(1000, 0);
    map->AdvanceAfterCharge(0, 0, HexPoint{10, 10}, 1, 0, HexPoint{10, 11});
    // The survivor still fills (10, 11), so the unit passes through to (10, 12), the next hex in
    // the same direction.
    EXPECT_EQ(map->GetUnitHex(0, 0), (HexPoint{10, 12}));
    // A palisade beyond holds the unit where it is.
    map->SetUnitHex(0, 0, HexPoint{10, 10});
    map->SetHexMark(10, 12, 2);
    map->AdvanceAfterCharge(0, 0, HexPoint{10, 10}, 1, 0, HexPoint{10, 11});
    EXPECT_EQ(map->GetUnitHex(0, 0), (HexPoint{10, 10}));
}

TEST_F(TrapTest, AChargeStopsBeforeAHiddenEnemyAndShowsIt) {
    Start(1, 4);
    Put(0, 0, 1, 1000, 10, 10);
    Put(1, 0, 0, 1000, 10, 11);
    FieldBattleUnitRecord& hidden = Put(1, 1, 0, 500, 10, 12);
    hidden.SetStatus(38, 0);
    map->AdvanceAfterCharge(0, 0, HexPoint{10, 10}, 1, 0, HexPoint{10, 11});
    // The hidden unit stands on the landing hex behind the survivor. The charger cannot stop on
    // the defender's hex either, so it stays at its start.
    EXPECT_EQ(map->GetUnitHex(0, 0), (HexPoint{10, 10}));
    EXPECT_TRUE(hidden.IsAbleToAct());
}

TEST_F(TrapTest, AChargeEndingOnATrapSpringsIt) {
    Start(1, 4);
    battle->SetPlayerSide(0);  // the computer's trap does not bar the player's unit
    FieldBattleUnitRecord& me = Put(0, 0, 1, 1000, 10, 10);
    Put(1, 0, 0, 1000, 10, 11);
    map->SetHexMark(10, 12, 5);
    ASSERT_EQ(map->IsHexBlockedByMark(10, 12, 0, 0), 0);
    map->AdvanceAfterCharge(0, 0, HexPoint{10, 10}, 1, 0, HexPoint{10, 11});
    EXPECT_EQ(map->GetUnitHex(0, 0), (HexPoint{10, 12}));
    // Mark 5 is of the doubled kind: a generic officer loses 22 in the hundred, 220 of 1000.
    EXPECT_EQ(me.GetSoldiers(), 780);
    EXPECT_EQ(map->GetHexMark(10, 12), 0u);
}

// The river: terrain 1 down column 10.
class RiverTest : public TrapTest {
protected:
    void StartRiver() {
        Start(1, 4);
        for (int y = 0; y < 30; ++y) SetTerrain(10, y, 1);
    }
};

TEST_F(RiverTest, TheUnitFurtherDownstreamMovesFirstSoTheOtherFollows) {
    StartRiver();
    FieldBattleUnitRecord& upper = Put(0, 0, 6, 50, 10, 10);
    // This unit fills the hex the upper one would drift into, so handling the upper one first
    // would leave it blocked.
    FieldBattleUnitRecord& lower = Put(0, 1, 6, 50, 10, 11);
    // Ships: a chance of 20 less luck 5 for each (generic officers).
    SeedPassing(2, 15);
    // Direction 3 raises y by one. Both units must be moved in this single call, each passing one
    // of the two prepared draws.
    map->ApplyRiverCurrent(3);
    EXPECT_EQ(map->GetUnitHex(0, 1), (HexPoint{10, 12}));
    EXPECT_EQ(map->GetUnitHex(0, 0), (HexPoint{10, 11}));
    // Fewer than 100 troops: no loss.
    EXPECT_EQ(upper.GetSoldiers(), 50);
    EXPECT_EQ(lower.GetSoldiers(), 50);
}

TEST_F(RiverTest, ABlockedUnitLosesTroopsAndStays) {
    StartRiver();
    FieldBattleUnitRecord& me = Put(0, 0, 0, 1000, 10, 10);
    Put(0, 1, 0, 1000, 10, 11);
    // This draw decides the loss of a blocked unit, not whether the current takes it. When it
    // passes, a tenth goes: 100 of 1000.
    SeedPassing(1, 40);
    map->SweepUnitDownstream(0, 0, HexPoint{10, 10}, 3);
    EXPECT_EQ(map->GetUnitHex(0, 0), (HexPoint{10, 10}));
    EXPECT_EQ(me.GetSoldiers(), 900);
    // Without the loss's draw a blocked unit neither loses nor moves.
    SeedFailing(40);
    map->SweepUnitDownstream(0, 0, HexPoint{10, 10}, 3);
    EXPECT_EQ(me.GetSoldiers(), 900);
}

TEST_F(RiverTest, TheCurrentTakesNoUnitOffTheRiverNorPastAHiddenEnemy) {
    StartRiver();
    Put(0, 0, 0, 1000, 9, 10);   // on land
    Put(0, 1, 6, 1000, 10, 29);  // the next hex is off the map
    // The next hex, (10, 6), is free; the hidden enemy two hexes down is what holds this unit
    // back.
    Put(0, 2, 6, 1000, 10, 5);
    FieldBattleUnitRecord& hidden = Put(1, 0, 0, 500, 10, 7);
    hidden.SetStatus(38, 0);
    for (int u = 0; u < 3; ++u) {
        // Reseeding for each unit makes the chance pass, so a result of 0 comes from the unit's
        // position and not from the draw.
        SeedPassing(1, 15);
        EXPECT_EQ(map->IsSweptByCurrent(0, u, 3), 0) << u;
    }
    // Once it shows itself the way is open.
    hidden.ClearStatusAndTarget();
    SeedPassing(1, 15);
    EXPECT_EQ(map->IsSweptByCurrent(0, 2, 3), 1);
}

}  // namespace
