// The battle roster: soldiers shared among up to five officers by their troop
// limits, and each unit's kind by the equipment left and the owner's kind.
#include "worldmap/army_roster.h"

#include "tests/world/sample_world.h"
#include "world/army_table.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"

#include <gtest/gtest.h>

namespace {

// Classes whose troop limits are 3000, 2000, 1500 and 1000.
constexpr int CLASS_3000 = 4, CLASS_2000 = 2, CLASS_1500 = 1, CLASS_1000 = 9;

// Each test here builds a roster with Officers(), fills the pools by hand, runs SplitArmyIntoUnits
// and reads back units and pools. The split works on the roster in place: what it gives to a unit
// leaves the pool, so the checks on a pool show what no unit could take. The officers are persons
// of the sample world whose records are overwritten, so a test sets whatever skill or tactic it
// depends on after calling Officers().
class ArmyRoster : public worldtest::SampleWorldTest {
protected:
    // Persons 0.. as officers of the classes given, with no skills or tactics.
    CArmyRoster Officers(std::initializer_list<int> classes) {
        // The list may hold at most five classes, one for each officer slot; slots past its end
        // keep what a new roster holds.
        CArmyRoster r;
        int slot = 0;
        for (int cls : classes) {
            CPerson& p = GetPerson(slot);
            p.SetClassBits(cls);
            // Skills and the tactic steer which unit gets which equipment, so the sample world's
            // own values are wiped and only those a test sets can decide.
            for (int s = 0; s < 8; ++s) p.SetSkillLevel(s, 0);
            p.SetTactic(2, 0);
            // Slot and person id are the same number, which lets a test reach the officer of unit
            // n as GetPerson(n).
            r.Officer(slot) = static_cast<uint32_t>(slot);
            ++slot;
        }
        return r;
    }
};

TEST_F(ArmyRoster, ClearedRosterHasNoOfficersAndNoUnits) {
    CArmyRoster r;
    // A pool is made non-zero first, so that the check on the pools below would notice a Clear
    // that skipped them.
    r.Pool(POOL_SOLDIERS) = 5;
    r.Clear();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(r.Officer(i), uint32_t{PERSON_NONE});
        EXPECT_EQ(r.Kind(i), uint32_t{UNIT_NONE});
        EXPECT_EQ(r.Soldiers(i), 0u);
    }
    for (int p = 0; p < POOL_COUNT; ++p) EXPECT_EQ(r.Pool(p), 0u);
}

TEST_F(ArmyRoster, SoldiersAreSharedByHundredsOfTheLimits) {
    struct Case {
        uint32_t soldiers;
        uint32_t units[5];
        uint32_t left;
    };
    // Limits 3000, 2000, 1500, 1000, 1000: 85 hundreds in all.
    const Case cases[] = {
        {4250, {1500, 1000, 750, 500, 500}, 0},
        {8500, {3000, 2000, 1500, 1000, 1000}, 0},
        {10000, {3000, 2000, 1500, 1000, 1000}, 1500},
        {86, {31, 20, 15, 10, 10}, 0},
    };
    // 4250 over 85 hundreds is 50 for each hundred, so a limit of 3000 gets 30 * 50 = 1500. With
    // 86 the share is 1, giving 30, 20, 15, 10 and 10, and the one soldier left goes to the first
    // unit. With 10000 the units stop at their limits, 8500 together, and 1500 stay in the pool.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.soldiers);
        CArmyRoster r = Officers({CLASS_3000, CLASS_2000, CLASS_1500, CLASS_1000, CLASS_1000});
        r.Pool(POOL_SOLDIERS) = k.soldiers;
        // The second argument is the owner's faction, the third asks for mounted crossbows ahead
        // of engines and the fourth forbids cavalry.
        SplitArmyIntoUnits(r, 0, 0, 0);
        for (int u = 0; u < 5; ++u) EXPECT_EQ(r.Soldiers(u), k.units[u]) << u;
        EXPECT_EQ(r.Pool(POOL_SOLDIERS), k.left);
    }
}

TEST_F(ArmyRoster, TheRestFillsUnitsInOrderUpToTheirLimits) {
    // 3 / 5 of 1000 is 600 for each: the 800 left top up the first unit to
    // 1000 and the second by the rest.
    CArmyRoster r = Officers({CLASS_1000, CLASS_1000});
    // Shared by hundreds, 1999 / 20 is 99, or 990 for each unit; of the 19 left, 10 bring the
    // first to 1000 and 9 bring the second to 999.
    r.Pool(POOL_SOLDIERS) = 1999;
    SplitArmyIntoUnits(r, 0, 0, 0);
    EXPECT_EQ(r.Soldiers(0), 1000u);
    EXPECT_EQ(r.Soldiers(1), 999u);
    EXPECT_EQ(r.Pool(POOL_SOLDIERS), 0u);
}

TEST_F(ArmyRoster, ForceUnitsTakeEquipmentByTheirOfficersSkills) {
    struct Case {
        const char* what;
        uint32_t horses, crossbows, engines;
        int tacticOfFirst;
        int mountedFirst, noCavalry;
        uint32_t kinds[2];
        uint32_t horsesLeft, crossbowsLeft, enginesLeft;
    };
    // Officer 1 is the better crossbow officer, officer 0 the better rider.
    const Case cases[] = {
        {"crossbows to the better crossbow officer", 0, 1500, 0, 0, 0, 0, {UNIT_FOOT, UNIT_CROSSBOW}, 0, 0, 0},
        {"and horses to the other", 1500, 1500, 0, 0, 0, 0, {UNIT_CAVALRY, UNIT_CROSSBOW}, 0, 0, 0},
        {"no cavalry when asked", 1500, 1500, 0, 0, 0, 1, {UNIT_FOOT, UNIT_CROSSBOW}, 1500, 0, 0},
        {"engines before crossbows", 0, 1500, 150, 0, 0, 0, {UNIT_CROSSBOW, UNIT_SIEGE_ENGINE}, 0, 0, 0},
        {"the tactic rides with crossbows after engines",
         1500,
         1500,
         150,
         1,
         0,
         0,
         {UNIT_MOUNTED_CROSSBOW, UNIT_SIEGE_ENGINE},
         0,
         0,
         0},
        {"or before them when asked first",
         1500,
         1500,
         150,
         1,
         1,
         0,
         {UNIT_MOUNTED_CROSSBOW, UNIT_SIEGE_ENGINE},
         0,
         0,
         0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CArmyRoster r = Officers({CLASS_1500, CLASS_1500});
        // Skill 1 counts for riding and skill 2 for crossbows, so the two officers compete for
        // different equipment.
        GetPerson(0).SetSkillLevel(1, 3);
        GetPerson(1).SetSkillLevel(2, 3);
        GetPerson(0).SetTactic(2, k.tacticOfFirst);
        // If the tactic did not take, the case stops here instead of showing up as a wrong unit
        // kind after the split.
        ASSERT_EQ(GetPerson(0).HasTactic(2), k.tacticOfFirst);
        // 3000 soldiers fill both limits of 1500, so 1500 horses, 1500 crossbows or 150 engines
        // equip exactly one unit. A mounted crossbow unit draws on horses and crossbows alike,
        // which is why both pools end at 0 in the last two cases.
        r.Pool(POOL_SOLDIERS) = 3000;
        r.Pool(POOL_HORSES) = k.horses;
        r.Pool(POOL_CROSSBOWS) = k.crossbows;
        r.Pool(POOL_SIEGE_ENGINES) = k.engines;
        SplitArmyIntoUnits(r, 0, k.mountedFirst, k.noCavalry);
        EXPECT_EQ(r.Kind(0), k.kinds[0]);
        EXPECT_EQ(r.Kind(1), k.kinds[1]);
        EXPECT_EQ(r.Pool(POOL_HORSES), k.horsesLeft);
        EXPECT_EQ(r.Pool(POOL_CROSSBOWS), k.crossbowsLeft);
        EXPECT_EQ(r.Pool(POOL_SIEGE_ENGINES), k.enginesLeft);
    }
}

// One engine serves ten soldiers and a part of ten needs a whole engine: 95 soldiers take 10, and
// 2 of the 12 stay in the pool.
TEST_F(ArmyRoster, ASiegeEngineUnitOf95UsesTenEngines) {
    CArmyRoster r = Officers({CLASS_1500});
    r.Pool(POOL_SOLDIERS) = 95;
    r.Pool(POOL_SIEGE_ENGINES) = 12;
    SplitArmyIntoUnits(r, 0, 0, 0);
    EXPECT_EQ(r.Kind(0), uint32_t{UNIT_SIEGE_ENGINE});
    EXPECT_EQ(r.Pool(POOL_SIEGE_ENGINES), 2u);
    EXPECT_EQ(nUnitShipsOrEngines(UNIT_SIEGE_ENGINE, 95), 10u);
}

TEST_F(ArmyRoster, WaterBandUnitsManTheShipsThereAre) {
    struct Case {
        const char* what;
        uint32_t small, large, ironclads;
        uint32_t kind, soldiers, soldiersLeft, shipsLeft[3];
    };
    // A large ship carries 100 and a small one 10, so 250 soldiers need 3 large or 25 small ships.
    // Two large ships would carry only 200, so the unit takes the small ones. With 20 small ships
    // it keeps 200 men and 50 return to the pool; with no ships it still has the small ship kind,
    // but no soldiers.
    const Case cases[] = {
        {"3 large ships carry 250", 0, 3, 0, UNIT_LARGE_SHIP, 250, 0, {0, 0, 0}},
        {"ironclads first", 0, 3, 3, UNIT_IRONCLAD, 250, 0, {0, 3, 0}},
        {"small ships when large ones are too few", 25, 2, 0, UNIT_SMALL_SHIP, 250, 0, {0, 2, 0}},
        {"too few ships: as many as they carry", 20, 0, 0, UNIT_SMALL_SHIP, 200, 50, {0, 0, 0}},
        {"no ships: no soldiers", 0, 0, 0, UNIT_SMALL_SHIP, 0, 250, {0, 0, 0}},
    };
    const int band = FIRST_WATER_BAND_FACTION;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CArmyRoster r = Officers({CLASS_1500});
        r.Pool(POOL_SOLDIERS) = 250;
        r.Pool(POOL_SMALL_SHIPS) = k.small;
        r.Pool(POOL_LARGE_SHIPS) = k.large;
        r.Pool(POOL_IRONCLADS) = k.ironclads;
        SplitArmyIntoUnits(r, band, 0, 0);
        EXPECT_EQ(r.Kind(0), k.kind);
        EXPECT_EQ(r.Soldiers(0), k.soldiers);
        EXPECT_EQ(r.Pool(POOL_SOLDIERS), k.soldiersLeft);
        EXPECT_EQ(r.Pool(POOL_SMALL_SHIPS), k.shipsLeft[0]);
        EXPECT_EQ(r.Pool(POOL_LARGE_SHIPS), k.shipsLeft[1]);
        EXPECT_EQ(r.Pool(POOL_IRONCLADS), k.shipsLeft[2]);
    }
}

TEST_F(ArmyRoster, LeftoversTopShipsUpToTheirLastPlace) {
    // 63 and 62 soldiers; the 7 small ships carry the first unit, the second
    // goes ashore and its soldiers fill the first unit's ships to 70.
    CArmyRoster r = Officers({CLASS_1000, CLASS_1000});
    r.Pool(POOL_SOLDIERS) = 125;
    r.Pool(POOL_SMALL_SHIPS) = 7;
    SplitArmyIntoUnits(r, FIRST_WATER_BAND_FACTION, 0, 0);
    EXPECT_EQ(r.Soldiers(0), 70u);
    EXPECT_EQ(r.Soldiers(1), 0u);
    // Soldiers are conserved: 125 less the 70 aboard leaves 55, including those of the second unit
    // that found no ship.
    EXPECT_EQ(r.Pool(POOL_SOLDIERS), 55u);
    EXPECT_EQ(r.Pool(POOL_SMALL_SHIPS), 0u);
}

TEST_F(ArmyRoster, MountainBandUnitsAreAllBandFoot) {
    CArmyRoster r = Officers({CLASS_1500, CLASS_1500, CLASS_1000});
    r.Pool(POOL_SOLDIERS) = 3000;
    r.Pool(POOL_HORSES) = 3000;
    r.Pool(POOL_CROSSBOWS) = 3000;
    r.Pool(POOL_SIEGE_ENGINES) = 300;
    // The pools could equip all three units and the third argument asks for mounted crossbows
    // first, yet a mountain band's units ignore both and its horses stay untouched.
    SplitArmyIntoUnits(r, FIRST_MOUNTAIN_BAND_FACTION, 1, 0);
    for (int u = 0; u < 3; ++u) EXPECT_EQ(r.Kind(u), uint32_t{UNIT_BAND_FOOT}) << u;
    // A slot without an officer gets no unit, not even a band's own kind.
    EXPECT_EQ(r.Kind(3), uint32_t{UNIT_NONE});
    EXPECT_EQ(r.Pool(POOL_HORSES), 3000u);
}

TEST_F(ArmyRoster, SetFromArmyTakesOfficersSoldiersAndEquipment) {
    CArmy& army = GetArmyByIndex(7);
    ArmyTroopRecord& t = army.Record().troops;
    // 1084 is a narrator standing in an empty officer slot; the roster takes the id over as it is
    // and does not turn it into PERSON_NONE.
    const uint16_t officers[5] = {3, 4, 1084, 1084, 1084};
    for (int i = 0; i < 5; ++i) t.officers[i] = officers[i];
    t.soldiers = 4000, t.horses = 10, t.guns = 20, t.cannons = 30, t.smallShips = 40, t.largeShips = 50,
    t.ironclads = 60;
    CArmyRoster r;
    // A kind left from an earlier split must not survive, since the new army's units have not been
    // formed yet.
    r.Kind(0) = UNIT_FOOT;
    r.SetFromArmy(army);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(r.Officer(i), officers[i]);
    EXPECT_EQ(r.Kind(0), uint32_t{UNIT_NONE});
    // The amounts differ from each other, so two pools filled from each other's fields would fail.
    // The record's guns go to the crossbow pool and its cannons to the siege engine pool.
    const uint32_t pools[POOL_COUNT] = {4000, 10, 20, 30, 40, 50, 60};
    for (int p = 0; p < POOL_COUNT; ++p) EXPECT_EQ(r.Pool(p), pools[p]) << p;
}

}  // namespace
