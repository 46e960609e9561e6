/*
 * Checks the limits kept by the setters that scripts use on towns, persons, the world header and
 * the protagonist. Most tests store a value beyond the limit and read back what was kept, through
 * the getter or straight from the row. The last one needs the land map, because it places an army
 * on it.
 */
#include "sample_world.h"
#include "world/army_table.h"
#include "world/land_map.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/place_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/script_accessors.h"

#include <gtest/gtest.h>

namespace {

using worldtest::SampleWorldTest;
using ScriptAccessors = SampleWorldTest;

TEST(ClampToRange, KeepsTheValueWithinItsBounds) {
    struct Case {
        // The bounds are inclusive: 0 stays 0 in the range 0 to 3, and a negative range works
        // alike.
        int low, value, high, expect;
    } cases[] = {{0, -5, 3, 0}, {0, 7, 3, 3}, {0, 2, 3, 2}, {0, 0, 3, 0}, {-4, -2, 3, -2}};
    for (const Case& c : cases) EXPECT_EQ(ClampToRange(c.low, c.value, c.high), c.expect) << c.value;
}

TEST_F(ScriptAccessors, StoresKeepTheirCaps) {
    CTown& town = static_cast<CTown&>(GetPlaceById(FIRST_TOWN));
    town.SetHorseStock(300);
    EXPECT_EQ(town.Row()->horseStock, 250);
    town.SetCasinoFunds(70000);
    EXPECT_EQ(town.Row()->casinoFunds, 60000);
    town.ResetHorsePriceCounter();
    EXPECT_EQ(town.GetHorsePriceCounter(), 3);
    town.ResetRicePriceCounter();
    EXPECT_EQ(town.GetRicePriceCounter(), 3);

    CPerson& p = GetPerson(1);
    p.SetLoyalty(100);
    EXPECT_EQ(p.GetLoyalty(), 100);
    p.SetGreed(7);
    EXPECT_EQ(p.GetGreed(), 3);
    p.SetKind(9);
    EXPECT_EQ(p.GetKind(), 1);
    p.SetPrinciple(2);
    EXPECT_EQ(p.GetPrinciple(), 2);
    // Greed is read again after the principle was stored: writing one must leave the other as it
    // was.
    EXPECT_EQ(p.GetGreed(), 3);
    p.SetDrinking(1);
    EXPECT_EQ(p.GetDrinking(), 1);

    // 65,000 + 1,000 is 66,000, more than 16 bits hold. The end day must stop at 65,535; wrapped
    // round it would be 464, a ban long over.
    GetWorld().CWorldHeader::Record().daysElapsed = 65000;
    GetWorld().SetWarBanEndDay(1000);
    EXPECT_EQ(GetWorld().CWorldHeader::Record().warBanEndDay, 65535);
}

TEST_F(ScriptAccessors, TheScriptsGoldStoreCapsAndBooksNothing) {
    g_Shell.SetProtagonistId(1);
    CProtagonist& me = GetProtagonistTable();
    // Adding nothing returns the present balance, so the same call serves as a reading before and
    // after the gold is set.
    int balance = me.nAddJobBalance(0);
    me.SetGold(2000000);
    EXPECT_EQ(GetProtagonistGold(), 1000000);
    // A negative amount is refused, not raised to zero: the million stored before stays.
    me.SetGold(-1);
    EXPECT_EQ(GetProtagonistGold(), 1000000);
    EXPECT_EQ(me.nAddJobBalance(0), balance);
    me.SetDeposit(10000000);
    EXPECT_EQ(GetProtagonistDeposit(), 9999999);
    me.SetJobResult(59990);
    // 59,990 + 20 would be 60,010, so the sum is cut to 60,000.
    EXPECT_EQ(me.nAddJobResult(20), 60000);
    me.SetGunpowderExperience(1500);
    EXPECT_EQ(me.GetCraftExperience(0), 1000);
    me.SetJobStatus(6);
    EXPECT_EQ(me.GetJobStatus(), 2);
}

TEST_F(ScriptAccessors, AnArmyStaysOnThePlaceUnderItsPoint) {
    // The map's cells must be loaded before the army is placed and are freed again at the end of
    // the test.
    ASSERT_EQ(g_LandMap.LoadMainMap(), 1);
    CArmy& army = GetArmyByIndex(1);
    army.PlaceAtPlace(3, 0);
    EXPECT_EQ(army.GetStayCoordinates(), 3);
    g_LandMap.FreeCells();
}

}  // namespace
