// Carrying out orders: a blow on a palisade, the credit for a routed unit,
// a relief army's arrival and the last hidden unit of a camp shown.
#include "tests/fieldbattle/battle_fixture.h"

#include "fieldbattle/hex_grid.h"
#include "shell/game_shell.h"
#include "siege/war_table.h"

#include <gtest/gtest.h>

namespace {

using fieldtest::BattleMapTest;

// A melee order on a palisade tears it down and fights nobody; a shot at
// it leaves it standing.
TEST_F(BattleMapTest, AMeleeOnAPalisadeRemovesIt) {
    struct Case {
        int order;
        uint32_t mark;
    } cases[] = {{1, 0}, {2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        Start(1, 4);
        FieldBattleUnitRecord& me = Put(0, 1, 0, 800, 10, 10);
        FieldBattleUnitRecord& enemy = Put(1, 0, 0, 800, 20, 20);
        map->SetHexMark(11, 10, 2);
        map->targetHex = HexPoint{11, 10};
        map->CarryOutOrder(0, 1, c.order);
        EXPECT_EQ(map->GetHexMark(11, 10), c.mark);
        EXPECT_TRUE(me.HasActed());
        EXPECT_EQ(enemy.GetSoldiers(), 800);
    }
}

// Every blow and every volley wears the unit: its fatigue rises by one, at
// most to 100, and the unit is done, whether the blow met a unit or a
// palisade. Waiting does not wear it.
TEST_F(BattleMapTest, AnAttackRaisesTheAttackersFatigue) {
    struct Case {
        int order;
        bool palisade;
        int before, after;
    } cases[] = {
        {1, false, 10, 11}, {2, false, 10, 11},   {3, false, 10, 11}, {4, false, 10, 11},
        {1, true, 10, 11},  {1, false, 100, 100}, {5, false, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order * 1000 + c.before + (c.palisade ? 100000 : 0));
        Start(1, 4);
        FieldBattleUnitRecord& me = Put(0, 1, 0, 800, 10, 10);
        FieldBattleUnitRecord& enemy = Put(1, 0, 0, 800, c.palisade ? 20 : 11, 10);
        me.morale = enemy.morale = 100;
        me.training = static_cast<uint8_t>(c.before);
        if (c.palisade) map->SetHexMark(11, 10, 2);
        map->targetHex = HexPoint{11, 10};
        map->CarryOutOrder(0, 1, c.order);
        EXPECT_EQ(me.training & 0x7F, c.after);
        EXPECT_TRUE(me.HasActed());
        if (c.order >= 1 && c.order <= 4) {
            EXPECT_EQ(enemy.GetSoldiers() < 800, !c.palisade);
        }
    }
}

// A palisade order first meets what lies on the cell: a trap there catches
// the builder (he stands on the cell, the trap is gone, no palisade), a
// hidden enemy beside it strikes (no palisade); else the palisade stands.
// Each ends the unit's turn.
TEST_F(BattleMapTest, APalisadeOrderSpringsATrapOrAnAmbushBeforeBuilding) {
    enum Lies { NOTHING, TRAP, AMBUSHER };
    struct Case {
        Lies lies;
        uint32_t mark;
        HexPoint standsOn;
    } cases[] = {
        {NOTHING, 2, {10, 10}},
        {TRAP, 0, {11, 10}},
        {AMBUSHER, 0, {10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lies);
        Start(1, 4);
        FieldBattleUnitRecord& me = Put(0, 1, 0, 3000, 10, 10);
        Put(1, 0, 0, 800, 20, 20);
        if (c.lies == TRAP) map->SetHexMark(11, 10, 3);
        FieldBattleUnitRecord* hidden = nullptr;
        if (c.lies == AMBUSHER) {
            hidden = &Put(1, 1, 0, 800, 12, 10);
            hidden->SetStatus(38, 0);
            ASSERT_FALSE(hidden->IsAbleToAct());
        }
        map->targetHex = HexPoint{11, 10};
        map->CarryOutOrder(0, 1, 7);
        EXPECT_EQ(map->GetHexMark(11, 10), c.mark);
        EXPECT_EQ(map->GetUnitHex(0, 1), c.standsOn);
        EXPECT_TRUE(me.HasActed());
        EXPECT_EQ(me.GetSoldiers() < 3000, c.lies != NOTHING);
        if (hidden) {
            EXPECT_TRUE(hidden->IsAbleToAct());
        }
    }
}

// A blow between a unit bound by a bond and the protagonist's unit is a
// challenge: noted for that order (the bonds are spent); the next order
// that is no blow leaves it unset.
TEST_F(BattleMapTest, ABondedUnitsBlowOnTheProtagonistIsAChallenge) {
    Start(1, 4);
    FieldBattleUnitRecord& me = Put(0, 1, 0, 800, 10, 10);
    FieldBattleUnitRecord& enemy = Put(1, 0, 0, 3000, 11, 10);
    me.morale = enemy.morale = 100;
    enemy.officer = 5;
    g_Shell.SetProtagonistId(5);
    me.bond = 1;
    map->targetHex = HexPoint{11, 10};
    map->CarryOutOrder(0, 1, 1);
    EXPECT_EQ(map->talkFlag, 1u);
    EXPECT_EQ(me.bond, 0u);
    map->CarryOutOrder(0, 1, 5);
    EXPECT_EQ(map->talkFlag, 0u);
    g_Shell.SetProtagonistId(PERSON_NONE);
}

// A tactic that the field battle's table does not hold is only recorded:
// used, one use fewer, the unit done, and nothing else happens.
TEST_F(BattleMapTest, ATacticOutsideTheTableIsOnlyRecorded) {
    Start(1, 4);
    FieldBattleUnitRecord& me = Put(0, 1, 0, 800, 10, 10);
    FieldBattleUnitRecord& enemy = Put(1, 0, 0, 800, 11, 10);
    ASSERT_LT(FindFieldTacticRow(55), 0);
    me.tacticState = static_cast<uint16_t>((me.tacticState & ~0xF0) | (2 << 4));
    const int morale = me.morale;
    map->tactic = 55;
    map->targetHex = HexPoint{11, 10};
    map->CarryOutOrder(0, 1, 12);
    EXPECT_TRUE(me.HasUsedTactic(55));
    EXPECT_EQ(me.GetTacticUsesLeft(), 1);
    EXPECT_TRUE(me.HasActed());
    EXPECT_EQ(me.morale, morale);
    EXPECT_EQ(enemy.GetSoldiers(), 800);
}

// The victor's credit by whom he routed: a main side's commander +20 morale
// and +600 merit, an ally's commander +10 and +500, any other unit +5 and
// +300; every unit of the victor's side then gains 3 morale. A routed
// commander takes his side with him.
TEST_F(BattleMapTest, ARoutedUnitIsCreditedToItsVictor) {
    struct Case {
        int side, unit, morale, merit;
    };
    for (const Case& c : {Case{0, 0, 20, 600}, Case{2, 0, 10, 500}, Case{0, 2, 5, 300}}) {
        SCOPED_TRACE(c.side * 10 + c.unit);
        Start(1, 4);
        if (c.side == 2) battle->Side(2) = battle->Side(0);
        FieldBattleUnitRecord& victor = Put(1, 0, 0, 800, 10, 11);
        victor.morale = 100;
        victor.merit = 0;
        Put(c.side, 0, 0, 800, 12, 12);
        Put(c.side, 1, 0, 800, 13, 12);
        FieldBattleUnitRecord& routed = Put(c.side, c.unit, 0, 800, 10, 10);
        routed.morale = 0;
        ASSERT_TRUE(routed.IsDefeated(0));
        map->ProcessRoutedUnits(1, 0, 1, c.side, c.unit);
        EXPECT_TRUE(routed.IsOut());
        EXPECT_EQ(victor.morale, 100 + c.morale + 3);
        EXPECT_EQ(victor.merit, c.merit);
        EXPECT_EQ(battle->Side(c.side).units[1].IsOut(), c.unit == 0 ? 1 : 0);
        if (c.unit == 0) {
            EXPECT_EQ(battle->Side(c.side).result, static_cast<uint32_t>(SIDE_ROUTED));
        }
    }
}

// A unit routed on its own side's move credits nobody.
TEST_F(BattleMapTest, AUnitRoutedOnItsOwnMoveCreditsNobody) {
    Start(1, 4);
    FieldBattleUnitRecord& enemy = Put(1, 0, 0, 800, 20, 20);
    enemy.merit = 0;
    FieldBattleUnitRecord& me = Put(0, 1, 0, 800, 10, 10);
    me.morale = 0;
    map->ProcessRoutedUnits(0, 1, 0, FIELD_SIDE_NONE, FIELD_UNIT_NONE);
    EXPECT_TRUE(me.IsOut());
    EXPECT_EQ(enemy.merit, 0);
}

// After an order the figure of a unit that left stands on no cell.
TEST_F(BattleMapTest, AUnitThatLeftStandsOnNoCellAfterTheOrder) {
    Start(1, 4);
    Put(1, 0, 0, 800, 20, 20);
    Put(0, 0, 0, 800, 12, 12);
    FieldBattleUnitRecord& me = Put(0, 1, 0, 800, 10, 10);
    map->CarryOutOrder(0, 1, 6);
    ASSERT_TRUE(me.IsOut());
    EXPECT_EQ(map->GetUnitHex(0, 1), (HexPoint{-1, -1}));
    EXPECT_EQ(map->GetUnitHex(0, 0), (HexPoint{12, 12}));
}

// The relief commander beside the goal hex arrives: relief state 2, +500
// merit, the army's supplies handed over.
TEST_F(BattleMapTest, TheReliefArrivesBesideTheGoal) {
    Start(0, 4);
    FieldMapAttrRecord record = map->Attributes();
    record.cells[15 * 30 + 10] |= FIELD_CELL_CASTLE;
    map->SetAttributes(record);
    ASSERT_EQ(map->GetCastleHex(), (HexPoint{15, 10}));
    battle->SetSiegeState(1);
    battle->Side(0).stance = 5;
    FieldBattleUnitRecord& commander = Put(0, 0, 0, 800, 14, 12);
    commander.merit = 0;
    Put(1, 0, 0, 800, 25, 25);
    battle->GetSideArmy(0).SetProvisions(3000);
    battle->GetSideArmy(0).Record().troops.transported = 1200;
    CWarRecord& siege = GetWarTable().GetRecordClamped(0);
    siege.Clear();
    const uint32_t pool = siege.Header().pools[0];
    battle->SetSiegeRecord(&siege);
    // Not yet beside the goal: nothing.
    EXPECT_EQ(map->CheckReliefArrival(0, 0), 0);
    EXPECT_EQ(battle->GetSiegeState(), 1);
    map->SetUnitHex(0, 0, {14, 10});
    ASSERT_EQ(HexDistance(14, 10, 15, 10), 1u);
    EXPECT_EQ(map->CheckReliefArrival(0, 0), 1);
    EXPECT_EQ(battle->GetSiegeState(), 2);
    EXPECT_EQ(commander.merit, 500);
    // The carried supplies go into the defenders' pool; the army keeps its
    // own provisions.
    EXPECT_EQ(siege.Header().pools[0], pool + 1200);
    EXPECT_EQ(battle->GetSideArmy(0).Record().troops.transported, 0);
    EXPECT_EQ(battle->GetSideArmy(0).GetProvisions(), 3000);
    battle->SetSiegeRecord(nullptr);
    siege.Clear();
}

// A camp whose last unit on the field is hidden gets it shown after an order.
TEST_F(BattleMapTest, ACampsLastHiddenUnitIsRevealed) {
    Start(1, 4);
    Put(0, 0, 0, 800, 10, 10);
    FieldBattleUnitRecord& hidden = Put(1, 1, 0, 800, 20, 20);
    Put(1, 0, 0, 800, 22, 20).MarkOut();
    hidden.SetStatusIndex(10);
    ASSERT_FALSE(hidden.IsAbleToAct());
    map->CarryOutOrder(0, 0, 5);
    EXPECT_TRUE(hidden.IsAbleToAct());
    EXPECT_EQ(hidden.GetStatusIndex(), 0);
}

}  // namespace
