// The siege records of table 19: their cleared bytes, their saving and the
// refusal of rows whose codes lie outside their tables.
#include "siege_fixture.h"

#include <cstring>

namespace {

using siegetest::SiegeTest;

uint16_t Word(const uint8_t* row, size_t at) { return static_cast<uint16_t>(row[at] | (row[at + 1] << 8)); }

TEST_F(SiegeTest, AClearedRecordHoldsTheNoneValuesAtTheirOffsets) {
    CWarRecord& r = GetWarTable().GetRecordClamped(3);
    std::memset(r.Row(), 0xAB, WAR_RECORD_SAVED_SIZE);
    r.Clear();
    const uint8_t* row = r.Row();
    EXPECT_EQ(Word(row, 0), 275);
    EXPECT_EQ(row[29], 121);
    EXPECT_EQ(Word(row, 52), 121);
    EXPECT_EQ(Word(row, 46), 600);
    EXPECT_EQ(Word(row, 48), 1101);
    EXPECT_EQ(Word(row, 54), 1101);
    EXPECT_EQ(row[56], 101);
    for (int side = 0; side < WAR_SIDE_COUNT; ++side) {
        const uint8_t* s = row + 60 + 20 * side;
        EXPECT_EQ(s[16], 101) << side;
        EXPECT_EQ(s[19], 0) << side;
    }
    for (int slot = 0; slot < WAR_UNIT_COUNT; ++slot) {
        const uint8_t* u = row + 160 + 20 * slot;
        EXPECT_EQ(Word(u, 0), 1101) << slot;
        EXPECT_EQ(Word(u, 6), 983) << slot;
        EXPECT_EQ(u[13], 101) << slot;
        EXPECT_EQ(u[4], 0) << slot;
    }
    // Everything else is zero.
    EXPECT_EQ(row[2], 0);
    EXPECT_EQ(Word(row, 4), 0);
    EXPECT_EQ(row[24], 0);
    EXPECT_FALSE(r.bIsInUse());
}

TEST_F(SiegeTest, IndexGettersClampAndLookupsGiveTheirNoneValues) {
    CWarTable& t = GetWarTable();
    EXPECT_EQ(&t.GetRecordClamped(-1), &t.GetRecordClamped(29));
    EXPECT_EQ(&t.GetRecordClamped(30), &t.GetRecordClamped(29));
    EXPECT_EQ(t.GetRecordClamped(30).nGetIndex(), 29);
    EXPECT_EQ(t.FindByPlace(6), WAR_RECORD_NONE);
    EXPECT_EQ(t.FindByArmy(5), WAR_RECORD_NONE);
    EXPECT_EQ(t.GetPlayerRecord(), nullptr);
    CWarRecord& r = Record(6);
    EXPECT_EQ(r.bIsSideActive(5), 0);
    EXPECT_EQ(r.GetSideArmy(5), nullptr);
    EXPECT_EQ(r.GetPlayerSide(), WAR_SIDE_NONE);
    EXPECT_EQ(r.GetPlayerCamp(), WAR_CAMP_NONE);
    EXPECT_EQ(r.GetProtagonistSlot(), WAR_SLOT_NONE);
    EXPECT_EQ(t.FindByPlace(6), 0);
    EXPECT_EQ(t.FindFreeRecord(), &t.GetRecordClamped(1));
}

TEST_F(SiegeTest, CountersAreClampedAndAbsentWorksStay) {
    CWarRecord& r = Record(6);
    WarHeaderRecord& h = r.Header();
    h.SetWork(0, 1, 300);
    h.SubWork(0, 500);
    EXPECT_EQ(h.GetWork(0), 0);
    h.SetWork(2, 0, 0);
    h.SubWork(2, 10);
    EXPECT_EQ(h.GetWork(2), 0);
    EXPECT_EQ(h.IsWorkPresent(2), 0);
    h.AddPool(1, 999999);
    h.AddPool(1, 5);
    EXPECT_EQ(h.pools[1], 1000000u);
    h.SubPool(0, 5);
    EXPECT_EQ(h.pools[0], 0u);
    h.AddPool(2, 5);
    EXPECT_EQ(h.pools[0], 0u);
    for (int d = 0; d < 300; ++d) h.nAddDay();
    EXPECT_EQ(h.GetDays(), 255);
    h.SetReliefDelay(1, 31);
    EXPECT_EQ(h.GetReliefDelay(1), 15);
    EXPECT_EQ(h.GetReliefDelay(0), 0);
    WarUnitRecord& u = Unit(r, 7, 5, 100, 3, 190, AREA_RING);
    u.nAddMorale(50);
    EXPECT_EQ(u.morale, 200);
    u.nSubTroops(150);
    EXPECT_EQ(u.GetTroops(), 0);
    EXPECT_EQ(u.GetTroopType(), 3);
    u.nAddMerit(20000);
    EXPECT_EQ(u.merit, 9999);
    // Troops without morale make no fit unit, and count in no sum.
    Side(r, 1, 5, 0);
    Unit(r, 5, 5, 800, 0, 0, AREA_RING);
    EXPECT_EQ(r.nGetSideTroops(1), 0);
}

TEST_F(SiegeTest, SaveLoadSaveIsByteIdenticalWithASiegeUnderWay) {
    CWarRecord& r = Record(6);
    Side(r, 0, 30, 2);
    Side(r, 1, 5, 0);
    Unit(r, 0, 30, 1200, 2, 70, AREA_MAIN_KEEP).SetTacticTarget(13);
    Unit(r, 6, 5, 900, 3, 55, AREA_RING).merit = 345;
    r.Header().SetWork(5, 1, 6000);
    r.Header().flags = 0x12345678;
    const std::vector<uint8_t> first = worldtest::SaveWorld();
    ASSERT_EQ(worldtest::LoadWorld(first), 1);
    // Nothing is recomputed on load.
    EXPECT_EQ(GetWarTable().GetRecordClamped(0).Unit(6).merit, 345);
    EXPECT_EQ(GetWarTable().GetRecordClamped(0).Header().flags, 0x12345678u);
    EXPECT_EQ(worldtest::SaveWorld(), first);
}

TEST_F(SiegeTest, ALoadWithCodesOutsideTheirTablesFailsAndKeepsTheWorld) {
    struct Case {
        const char* what;
        bool inUse;
        void (*spoil)(WarRow&);
        bool loads;
    };
    const Case cases[] = {
        {"a unit in area 9", true, [](WarRow& w) { w.units[3].SetArea(9); }, false},
        {"a tactic of 62", true, [](WarRow& w) { w.units[3].SetTactic(62); }, false},
        {"a target code of 40", true, [](WarRow& w) { w.units[3].SetTacticTarget(40); }, false},
        {"layout category 23", true, [](WarRow& w) { w.header.placeWord = static_cast<uint16_t>(6 | (23 << 9)); },
         false},
        {"the codes at their limits", true,
         [](WarRow& w) {
             w.units[3].SetArea(7);
             w.units[3].SetTactic(61);
             w.units[3].SetTacticTarget(39);
             w.header.placeWord = static_cast<uint16_t>(6 | (22 << 9));
         },
         true},
        {"a unit in area 9 of a free record", false, [](WarRow& w) { w.units[3].SetArea(9); }, true},
    };
    for (const Case& c : cases) {
        CWarRecord& r = Record(6);
        if (!c.inUse) r.Clear();
        const std::vector<uint8_t> good = worldtest::SaveWorld();
        c.spoil(r.Data());
        std::vector<uint8_t> bad = worldtest::SaveWorld();
        ASSERT_EQ(worldtest::LoadWorld(good), 1) << c.what;
        EXPECT_EQ(worldtest::LoadWorld(bad), c.loads ? 1 : 0) << c.what;
        if (!c.loads) {
            EXPECT_EQ(worldtest::SaveWorld(), good) << c.what;
        }
    }
}

}  // namespace
