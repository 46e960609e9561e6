// What the tactics do to the units, the side's funds and the hex marks.
#include "tests/fieldbattle/battle_fixture.h"

#include "fieldbattle/hex_grid.h"
#include "world/army_table.h"
#include "world/person_table.h"

#include <gtest/gtest.h>

namespace {

using fieldtest::BattleMapTest;

// Runs tactic handlers directly, without the steps by which a player or the computer would choose
// them, and checks what they leave in unit status, morale, funds and hex marks. The handlers take
// no arguments: they read the acting side, unit, tactic and target from the map, so Act fills
// those fields before it calls the handler found in the tactic table. Anything else a tactic
// reads, such as the sum offered, must be set before Act.
class TacticEffectTest : public BattleMapTest {
protected:
    void Act(int side, int unit, int tactic, HexPoint target) {
        map->actingSide = static_cast<uint32_t>(side);
        map->actingUnit = static_cast<uint32_t>(unit);
        map->tactic = static_cast<uint32_t>(tactic);
        map->targetHex = target;
        (map.get()->*g_FieldTactics[FindFieldTacticRow(tactic)].perform)();
    }
    // A sample person whose skill 6 is at most the level.
    static int OfficerWithSkill6AtMost(int level) {
        // Level 0 is passed over because such an officer would give the same two rounds as a
        // generic one, and the test could not tell them apart.
        for (int p = 1; p < 800; ++p)
            if (GetPerson(p).GetSkillLevel(6) >= 1 && GetPerson(p).GetSkillLevel(6) <= level) return p;
        return -1;
    }
};

TEST_F(TacticEffectTest, StatusRoundsAreTwoPlusTheOfficersSkillSix) {
    Start(1, 4);
    const int officer = OfficerWithSkill6AtMost(5);
    ASSERT_GE(officer, 0);
    FieldBattleUnitRecord& me = Put(0, 1, 0, 500, 10, 10);
    me.officer = static_cast<uint32_t>(officer);
    Act(0, 1, 40, HexPoint{});
    EXPECT_EQ(me.GetStatusIndex(), FindStatusIndex(40));
    // An officer with skill 6 at level 3, for example, gives 2 + 3 = 5 rounds.
    EXPECT_EQ(me.GetRoundsLeft(), 2 + GetPerson(officer).GetSkillLevel(6));
    // A generic officer gives two rounds; a unit with a status keeps it.
    FieldBattleUnitRecord& other = Put(0, 2, 0, 500, 12, 12);
    Act(0, 2, 40, HexPoint{});
    EXPECT_EQ(other.GetRoundsLeft(), 2);
    Act(0, 1, 4, HexPoint{});
    EXPECT_EQ(me.GetStatusIndex(), FindStatusIndex(40));
}

TEST_F(TacticEffectTest, IntimidationTakesMoraleTenToNothing) {
    Start(1, 4);
    Put(0, 1, 0, 500, 10, 10);
    FieldBattleUnitRecord& enemy = Put(1, 1, 0, 500, 10, 11);
    // The loss must be at least 10 and must stop at zero instead of going below it.
    enemy.morale = 10;
    Act(0, 1, 53, HexPoint{10, 10});  // the targets around the hex chosen
    EXPECT_EQ(enemy.morale, 0);
    EXPECT_EQ(battle->Side(0).units[1].morale, 100);
}

TEST_F(TacticEffectTest, EncouragementRaisesEverySlotOfTheSide) {
    Start(1, 4);
    Put(0, 0, 0, 500, 10, 10).morale = 40;
    ASSERT_TRUE(battle->Side(0).units[3].IsOut());
    // Slot 3 is out of the field but is raised as well. A rise of 10 or more would take 190 to at
    // least 200, where the cap holds it.
    battle->Side(0).units[3].morale = 190;
    Act(0, 0, 54, HexPoint{});
    EXPECT_GE(battle->Side(0).units[0].morale, 50);
    EXPECT_EQ(battle->Side(0).units[3].morale, 200);  // capped at 200
}

TEST_F(TacticEffectTest, AnOfferAboveTheFundsEmptiesThem) {
    Start(1, 4);
    int officer = -1;
    // The officer must be able to lead all the soldiers who might come over; 500 + 600 = 1100 fits
    // well within 2000.
    for (int p = 1; p < 800 && officer < 0; ++p)
        if (GetPersonTroopLimit(p) >= 2000) officer = p;
    ASSERT_GE(officer, 0);
    FieldBattleUnitRecord& me = Put(0, 1, 0, 500, 10, 10);
    me.officer = static_cast<uint32_t>(officer);
    FieldBattleUnitRecord& enemy = Put(1, 1, 0, 600, 10, 11);
    battle->Side(0).warFunds = 800;
    map->targetExtra = 3000;
    Act(0, 1, 32, HexPoint{10, 11});
    // Only the 800 at hand can be spent of the 3000 offered, so the funds end at zero and not
    // below.
    EXPECT_EQ(battle->Side(0).warFunds, 0u);
    // Soldiers change sides but none are lost or created: the two units still add up to 500 + 600.
    EXPECT_EQ(me.GetSoldiers() + enemy.GetSoldiers(), 1100);
}

TEST_F(TacticEffectTest, ForesightOfTheComputerClearsOnlyThePlayersTraps) {
    Start(1, 4);
    battle->SetPlayerSide(1);
    ASSERT_FALSE(battle->IsAlliedWithPlayer(0));
    Put(0, 1, 0, 500, 10, 10);
    // Marks 7 and 9 are traps of the player's camp, 3 and 5 those of the other camp. Side 0 is
    // played by the computer here, so it clears the first pair and leaves its own.
    const uint32_t marks[] = {3, 5, 7, 9, 2};
    const uint32_t after[] = {3, 5, 0, 0, 2};  // a palisade is no trap
    HexPoint at[5];
    for (int d = 0; d < 5; ++d) {
        at[d] = HexNeighbour(10, 10, d);
        map->SetHexMark(at[d].x, at[d].y, marks[d]);
    }
    // Confirms that the far trap really lies five hexes away, since the check at the end depends
    // on it being out of sight.
    ASSERT_EQ(HexDistance(10, 10, 10, 15), 5u);
    map->SetHexMark(10, 15, 7);  // five rings off: unseen
    Act(0, 1, 17, HexPoint{});
    for (int d = 0; d < 5; ++d) EXPECT_EQ(map->GetHexMark(at[d].x, at[d].y), after[d]) << d;
    EXPECT_EQ(map->GetHexMark(10, 15), 7u);
}

}  // namespace
