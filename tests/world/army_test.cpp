#include "engine/big5.h"
#include "fieldbattle/field_battle.h"
#include "sample_world.h"
#include "world/army_table.h"
#include "world/place.h"
#include "world/traveller_table.h"

namespace {

// The sample world with its grids and no army in the field; castle 0 belongs
// to force 0, castle 6 to force 2 (no relation between the two).
class Armies : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        ASSERT_EQ(g_LandMap.LoadMainMap(), 1);
        CFieldBattle::SetFixedOutcome(0);
    }
    void TearDown() override {
        g_World.CArmyTable::InitFromScenario(nullptr);
        g_World.CTravellerTable::InitFromScenario(nullptr);
        CFieldBattle::SetFixedOutcome(0);
        g_LandMap.FreeCells();
        SampleWorldTest::TearDown();
    }
    // An army of the faction in the field at a cell, holding there.
    static CArmy& Field(int index, int owner, int place, MapPoint at, int soldiers = 1000) {
        CArmy& a = GetArmyByIndex(index);
        a.Clear();
        ArmyRecord& r = a.Record();
        r.state.word |= ARMY_ACTIVE;
        r.state.owner = static_cast<uint8_t>(owner);
        r.state.place = static_cast<uint16_t>(place);
        r.troops.soldiers = static_cast<uint32_t>(soldiers);
        r.troops.morale = 100;
        r.order = {ORDER_HOLD, ARMY_NONE, 65535};
        a.ResetAt(at, 0);
        return a;
    }
};

TEST_F(Armies, AttritionLowersMoraleByItsCountAndNeverToZero) {
    struct Case {
        int morale, already, add, expected;
    };
    const Case cases[] = {{200, 0, 1, 180}, {200, 2, 1, 160}, {100, 0, 7, 50}, {1, 0, 7, 1}, {100, 7, 3, 50}};
    for (const Case& c : cases) {
        CArmy& a = Field(5, 0, 0, {20, 34});
        a.SetMorale(c.morale);
        a.Record().state.flags = static_cast<uint8_t>(c.already);
        EXPECT_EQ(a.nAddAttrition(c.add), c.expected) << c.morale << " " << c.already << " " << c.add;
        EXPECT_LE(a.GetAttrition(), 7);
    }
}

TEST_F(Armies, AnArmyEatsAThirtiethOfItsSoldiersADayAndStarvingTurnsHomeOnce) {
    CArmy& a = Field(5, 0, 0, {20, 34}, 30000);
    a.SetProvisions(5000);
    a.DailySupply();
    EXPECT_EQ(a.GetProvisions(), 4000);
    a.SetProvisions(0);
    a.Record().order = {ORDER_ATTACK_PLACE, ARMY_NONE, 6};
    a.DailySupply();
    EXPECT_EQ(a.GetMorale(), 98);
    EXPECT_EQ(a.GetOrderKind(), ORDER_GO_HOME);
    EXPECT_EQ(a.Record().order.target, 0);
    // On the way home it keeps starving, but is not turned again.
    a.Record().order.target = 7;
    a.DailySupply();
    EXPECT_EQ(a.GetMorale(), 96);
    EXPECT_EQ(a.Record().order.target, 7);
}

TEST_F(Armies, UnrelatedArmiesOfOneKindFightOnTheirCellAForceAndABandDoNot) {
    const MapPoint cell{100, 100};
    CArmy& first = Field(1, 0, 0, cell);
    CArmy& second = Field(2, 2, 6, cell);
    CArmy& band = Field(3, 95, 0, cell);
    EXPECT_EQ(first.bCanAttackArmy(3), 0);
    EXPECT_EQ(first.bCanAttackArmy(2), 1);
    EXPECT_EQ(first.MeetEnemyOnCell(), 1);
    EXPECT_TRUE(first.IsActive());
    EXPECT_FALSE(second.IsActive());
    EXPECT_EQ(first.GetResult(), ARMY_RESULT_WON);
    // The force and the band share the cell without a battle.
    EXPECT_EQ(first.MeetEnemyOnCell(), 0);
    EXPECT_TRUE(band.IsActive());
}

TEST_F(Armies, ADrawDissolvesTheAttackersSide) {
    const MapPoint cell{100, 100};
    CArmy& attacker = Field(1, 0, 0, cell);
    CArmy& defender = Field(2, 2, 6, cell);
    CFieldBattle::SetFixedOutcome(2);
    CArmy::Battle(1, 2);
    EXPECT_FALSE(attacker.IsActive());
    EXPECT_TRUE(defender.IsActive());
    EXPECT_EQ(defender.GetResult(), ARMY_RESULT_DRAWN);
    // A result of 3 stays until the record is cleared.
    defender.SetResult(ARMY_RESULT_LOST);
    defender.SetResult(ARMY_RESULT_WON);
    defender.SetAttackTarget(3, 0);
    EXPECT_EQ(defender.GetResult(), ARMY_RESULT_LOST);
}

TEST_F(Armies, FormingTakesTroopsFromThePlaceAndDissolvingGivesThemBack) {
    CPlace& castle = GetPlaceById(6);
    const int soldiers = castle.GetSoldiers();
    ASSERT_GT(soldiers, 1000);
    ArmyTroopRecord troops{};
    for (uint16_t& o : troops.officers) o = PERSON_NONE;
    troops.officers[0] = 20;
    troops.soldiers = 1000;
    troops.morale = 80;
    troops.provisions = 0;
    CArmy* army = GetArmyTable().FindFreeArmy(1, ARMY_COUNT);
    ASSERT_NE(army, nullptr);
    EXPECT_EQ(army->Create(0, 6, troops, ArmyOrder{ORDER_MOVE_TO_PLACE, ARMY_NONE, 7}, PLACE_NONE), 1);
    EXPECT_TRUE(army->IsActive());
    EXPECT_EQ(army->GetFactionId(), 2);
    EXPECT_EQ(castle.GetSoldiers(), soldiers - 1000);
    EXPECT_EQ(GetPerson(20).IsAbsent(), 1);
    EXPECT_EQ(GetPerson(20).bIsInArmy(), 1);
    EXPECT_GT(army->GetStepCount() + army->GetChainCount(), 0);
    army->Dissolve();
    EXPECT_FALSE(army->IsActive());
    EXPECT_EQ(castle.GetSoldiers(), soldiers);
    EXPECT_EQ(GetPerson(20).IsAbsent(), 0);
    EXPECT_EQ(GetPerson(20).bIsInArmy(), 0);
    // An order that is not valid at forming leaves the record free.
    EXPECT_EQ(army->Create(0, 6, troops, ArmyOrder{ORDER_WALK_TO_POINT, ARMY_NONE, 65535}, PLACE_NONE), 0);
    EXPECT_FALSE(army->IsActive());
}

TEST_F(Armies, AMarchingArmyReachesItsPlaceAndHolds) {
    ArmyTroopRecord troops{};
    for (uint16_t& o : troops.officers) o = PERSON_NONE;
    troops.soldiers = 500;
    troops.morale = 80;
    CArmy& army = GetArmyByIndex(4);
    ASSERT_EQ(army.Create(0, 6, troops, ArmyOrder{ORDER_MOVE_TO_PLACE, ARMY_NONE, 7}, PLACE_NONE), 1);
    for (int tick = 0; tick < 5000 && army.GetOrderKind() != ORDER_HOLD; ++tick) GetArmyTable().Advance(1);
    EXPECT_EQ(army.GetOrderKind(), ORDER_HOLD);
    EXPECT_EQ(army.GetPosition(), GetPlaceMapPoint(7));
}

TEST_F(Armies, LabelsAndLimits) {
    EXPECT_STREQ(GetTroopTypeName(0, 0), Big5C("步兵"));
    EXPECT_STREQ(GetTroopTypeName(8, 1), Big5C("鬥艦隊"));
    EXPECT_STREQ(GetArmySlotLabel(0), Big5C("軍團長"));
    EXPECT_STREQ(GetArmySlotLabel(5), "");
    EXPECT_EQ(GetPersonTroopLimit(1073), 1000);
    EXPECT_EQ(GetPersonTroopLimit(1084), 1500);
    EXPECT_EQ(GetPersonTroopLimit(1100), 0);
    EXPECT_EQ(nComputeShipTotal(3, 2, 1), 330);
    EXPECT_EQ(GetArmyTable().GetArmyIndex(&GetArmyByIndex(150)), 99);
    EXPECT_EQ(GetArmyTable().GetArmyIndex(nullptr), ARMY_NONE);
}

}  // namespace
