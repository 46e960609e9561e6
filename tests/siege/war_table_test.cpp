// The siege records of table 19: their cleared bytes, their saving and the
// refusal of rows whose codes lie outside their tables.
#include "siege_fixture.h"

#include "shell/game_shell.h"

#include <cstring>

namespace {

using siegetest::SiegeTest;

// Puts the low byte first, so the checks read the saved layout the same way on any host: bytes
// 0x13, 0x01 give 0x0113, which is 275.
uint16_t Word(const uint8_t* row, size_t at) { return static_cast<uint16_t>(row[at] | (row[at + 1] << 8)); }

TEST_F(SiegeTest, AClearedRecordHoldsTheNoneValuesAtTheirOffsets) {
    CWarRecord& r = GetWarTable().GetRecordClamped(3);
    // Fills the row with a value that none of the checks below expects, so a checked byte that
    // Clear() skipped would show as 0xAB instead of passing by chance.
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
        // Side rows begin at byte 60 and take 20 bytes each, so side 2 starts at byte 100. Five of
        // them end at byte 160, where the unit rows begin.
        const uint8_t* s = row + 60 + 20 * side;
        EXPECT_EQ(s[16], 101) << side;
        EXPECT_EQ(s[19], 0) << side;
    }
    for (int slot = 0; slot < WAR_UNIT_COUNT; ++slot) {
        // Unit rows are also 20 bytes long, so slot 13 starts at byte 420.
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
    // An index below the range goes to the last record, not to record 0, so a caller that passes
    // -1 gets record 29 and would change it.
    EXPECT_EQ(&t.GetRecordClamped(-1), &t.GetRecordClamped(29));
    EXPECT_EQ(&t.GetRecordClamped(30), &t.GetRecordClamped(29));
    EXPECT_EQ(t.GetRecordClamped(30).nGetIndex(), 29);
    // Asked before any siege is set up. The same call further down finds record 0, once Record(6)
    // has put a siege at place 6 there.
    EXPECT_EQ(t.FindByPlace(6), WAR_RECORD_NONE);
    EXPECT_EQ(t.FindByArmy(5), WAR_RECORD_NONE);
    EXPECT_EQ(t.GetPlayerRecord(), nullptr);
    CWarRecord& r = Record(6);
    // The row has room for sides 0 to 4 only; the side queries must answer 5 with their none
    // values and not read on into the unit rows.
    EXPECT_EQ(r.bIsSideActive(5), 0);
    EXPECT_EQ(r.GetSideArmy(5), nullptr);
    EXPECT_EQ(r.GetPlayerSide(), WAR_SIDE_NONE);
    EXPECT_EQ(r.GetPlayerCamp(), WAR_CAMP_NONE);
    EXPECT_EQ(r.GetProtagonistSlot(), WAR_SLOT_NONE);
    EXPECT_EQ(t.FindByPlace(6), 0);
    // Record 0 is now taken, so the first free one is record 1.
    EXPECT_EQ(t.FindFreeRecord(), &t.GetRecordClamped(1));
}

TEST_F(SiegeTest, EachStateTellsWhetherAndForWhichCampTheSiegeIsDecided) {
    struct Case {
        // WAR_CAMP_NONE alone does not mean that a siege is still open: states 8 and 9 are
        // decided, but for neither camp. A caller has to ask bIsDecided() as well.
        int state, started, decided, camp;
    } cases[] = {{0, 0, 0, WAR_CAMP_NONE},
                 {1, 1, 0, WAR_CAMP_NONE},
                 {2, 1, 1, 0},
                 {3, 1, 1, 0},
                 {4, 1, 1, 1},
                 {5, 1, 1, 1},
                 {6, 1, 1, 1},
                 {7, 1, 1, 1},
                 {8, 1, 1, WAR_CAMP_NONE},
                 {9, 1, 1, WAR_CAMP_NONE}};
    CWarRecord& r = Record(6);
    for (const Case& c : cases) {
        r.SetState(c.state);
        EXPECT_EQ(r.Row()[2], c.state);
        EXPECT_EQ(r.bIsStarted(), c.started) << c.state;
        EXPECT_EQ(r.bIsDecided(), c.decided) << c.state;
        EXPECT_EQ(r.GetDecidedCamp(), c.camp) << c.state;
    }
}

// Camp 0 keeps the lower bit or field of each pair of the flag word, any
// other camp the upper one; the days in bits 0..7 stay.
TEST_F(SiegeTest, EachCampsFlagsLieInTheirOwnBitsOfTheFlagWord) {
    struct Case {
        const char* what;
        void (*set)(WarHeaderRecord&);
        int (*get)(const WarHeaderRecord&);
        // The bits the setter must turn on, already shifted to their place. A wait of 9 days for
        // camp 1 is 9 << 18, since camp 0's four bits fill 14 to 17.
        uint32_t bits;
        int value;
    } cases[] = {
        {"talks held by camp 0", [](WarHeaderRecord& h) { h.SetTalksHeldToday(0, 1); },
         [](const WarHeaderRecord& h) { return h.bTalksHeldToday(0); }, 1u << 12, 1},
        {"talks held by camp 1", [](WarHeaderRecord& h) { h.SetTalksHeldToday(1, 1); },
         [](const WarHeaderRecord& h) { return h.bTalksHeldToday(1); }, 1u << 13, 1},
        {"offer wait of camp 0", [](WarHeaderRecord& h) { h.SetOfferWait(0, 9); },
         [](const WarHeaderRecord& h) { return h.GetOfferWait(0); }, 9u << 14, 9},
        {"offer wait of camp 1", [](WarHeaderRecord& h) { h.SetOfferWait(1, 9); },
         [](const WarHeaderRecord& h) { return h.GetOfferWait(1); }, 9u << 18, 9},
        {"relief asked by camp 0", [](WarHeaderRecord& h) { h.SetReliefRequested(0, 1); },
         [](const WarHeaderRecord& h) { return h.bReliefRequested(0); }, 1u << 22, 1},
        {"relief asked by camp 1", [](WarHeaderRecord& h) { h.SetReliefRequested(1, 1); },
         [](const WarHeaderRecord& h) { return h.bReliefRequested(1); }, 1u << 23, 1},
        {"relief countdown of camp 0", [](WarHeaderRecord& h) { h.SetReliefDelay(0, 12); },
         [](const WarHeaderRecord& h) { return h.GetReliefDelay(0); }, 12u << 24, 12},
        {"relief countdown of camp 1", [](WarHeaderRecord& h) { h.SetReliefDelay(1, 12); },
         [](const WarHeaderRecord& h) { return h.GetReliefDelay(1); }, 12u << 28, 12},
        {"camp 3 as camp 1", [](WarHeaderRecord& h) { h.SetOfferWait(3, 5); },
         [](const WarHeaderRecord& h) { return h.GetOfferWait(1); }, 5u << 18, 5},
    };
    for (const Case& c : cases) {
        CWarRecord& r = Record(6);
        WarHeaderRecord& h = r.Header();
        // 165 is 0xA5, a mix of set and clear bits in the day count, so a setter that disturbs the
        // days is noticed. The upper bits start at zero, which lets the expected word be a plain
        // OR.
        h.flags = 165;
        c.set(h);
        const uint32_t expected = 165u | c.bits;
        EXPECT_EQ(h.flags, expected) << c.what;
        // Reads the same word from bytes 24 to 27 of the row, tying the field to its saved place.
        // The cast comes before the shift because 12 << 28 reaches the top bit, which a signed int
        // could not hold.
        EXPECT_EQ(Word(r.Row(), 24) | static_cast<uint32_t>(Word(r.Row(), 26)) << 16, expected) << c.what;
        EXPECT_EQ(c.get(h), c.value) << c.what;
        EXPECT_EQ(h.GetDays(), 165) << c.what;
    }
}

// A side takes its army's troops as its reserve, not deployed, keeping the
// other bits of its last byte; the queries of the player's side and the sums
// of troops follow the sides that hold armies.
TEST_F(SiegeTest, ASideTakesItsArmysTroopsAndThePlayersSideIsFound) {
    CWarRecord& r = Record(6);
    CArmy& own = Side(r, 2, 0, 0, 2500);
    own.SetHorses(300);
    own.SetGuns(40);
    own.SetCannons(7);
    own.SetSmallShips(3);
    own.SetLargeShips(2);
    own.SetIronclads(1);
    own.SetMorale(88);
    // Sets every flag bit and a day count beforehand, so the call has something to clear: only bit
    // 0 may go, turning 0xFF into 0xFE, and the days must return to 0.
    r.Side(2).flags = 0xFF;
    r.Side(2).days = 9;
    r.SetSideFromArmy(2, 0);
    const WarSideRecord& s = r.Side(2);
    EXPECT_EQ(s.soldiers, 2500u);
    EXPECT_EQ(s.horses, 300);
    EXPECT_EQ(s.guns, 40);
    EXPECT_EQ(s.cannons, 7);
    EXPECT_EQ(s.smallShips, 3);
    EXPECT_EQ(s.largeShips, 2);
    EXPECT_EQ(s.ironclads, 1);
    EXPECT_EQ(s.morale, 88);
    EXPECT_EQ(s.army, 0);
    EXPECT_EQ(s.days, 0);
    EXPECT_EQ(s.flags, 0xFE);
    // The player's army on relief side 2; the protagonist leads its unit 3.
    g_Shell.SetProtagonistId(100);
    // Each side owns five slots in a row, so slot 13 is unit 3 of side 2: 2 * 5 + 3.
    Unit(r, 13, 0, 500, 0, 50, AREA_RING, 100);
    EXPECT_EQ(r.GetPlayerSide(), 2);
    EXPECT_EQ(r.GetPlayerCamp(), 1);
    EXPECT_EQ(r.GetProtagonistUnitOfPlayerSide(), 3);
    EXPECT_EQ(r.GetProtagonistSlot(), 13);
    EXPECT_EQ(r.FindProtagonistUnit(), &r.Unit(13));
    EXPECT_EQ(GetWarTable().GetPlayerRecord(), &r);
    // Side 1 holds a fit unit and one without morale; side 0 holds no army,
    // so its unit counts for nothing.
    Side(r, 1, 5, 0);
    Unit(r, 5, 5, 800, 0, 60, AREA_RING);
    Unit(r, 6, 5, 300, 0, 0, AREA_RING);
    // These 1000 men have morale and would count if the sum looked at units alone; camp 0 must
    // still come to 0.
    Unit(r, 0, 30, 1000, 0, 90, AREA_MAIN_KEEP);
    ASSERT_EQ(r.bIsSideActive(0), 0);
    EXPECT_EQ(r.nGetCampTroops(0), 0);
    // Sides 1 and 2 both belong to camp 1: 800 from slot 5 and 500 from slot 13. The 300 men in
    // slot 6 have no morale and are left out.
    EXPECT_EQ(r.nGetCampTroops(1), 1300);
    // A camp number other than 0 is taken as camp 1, as with the flags.
    EXPECT_EQ(r.nGetCampTroops(2), 1300);
    EXPECT_EQ(r.nGetSideTroops(2), 500);
    EXPECT_EQ(r.nGetSideTroops(5), 0);
    // An army index of the none value empties the side; none is found by the
    // lookups, though the empty sides hold it.
    r.SetSideFromArmy(2, ARMY_NONE);
    EXPECT_EQ(r.Side(2).army, ARMY_NONE);
    EXPECT_EQ(r.Side(2).soldiers, 0u);
    EXPECT_EQ(r.Side(2).flags, 0xFE);
    EXPECT_EQ(r.GetPlayerSide(), WAR_SIDE_NONE);
    EXPECT_EQ(r.GetProtagonistSlot(), WAR_SLOT_NONE);
    EXPECT_EQ(r.bHasArmy(ARMY_NONE), 0);
    EXPECT_EQ(GetWarTable().FindByArmy(ARMY_NONE), WAR_RECORD_NONE);
    // Emptying side 2 leaves side 1 alone, so its army 5 still leads to record 0.
    EXPECT_EQ(GetWarTable().FindByArmy(5), 0);
}

TEST_F(SiegeTest, CountersAreClampedAndAbsentWorksStay) {
    CWarRecord& r = Record(6);
    WarHeaderRecord& h = r.Header();
    h.SetWork(0, 1, 300);
    // Taking 500 from 300 must stop at 0 and not wrap around to a huge value.
    h.SubWork(0, 500);
    EXPECT_EQ(h.GetWork(0), 0);
    h.SetWork(2, 0, 0);
    // Work 2 is set as absent; subtracting from it must neither change its value nor mark it as
    // present.
    h.SubWork(2, 10);
    EXPECT_EQ(h.GetWork(2), 0);
    EXPECT_EQ(h.IsWorkPresent(2), 0);
    h.AddPool(1, 999999);
    // The sum would be 1000004, but a pool stops at 1000000.
    h.AddPool(1, 5);
    EXPECT_EQ(h.pools[1], 1000000u);
    h.SubPool(0, 5);
    EXPECT_EQ(h.pools[0], 0u);
    // An index past the two camps' pools must not end up in pool 0.
    h.AddPool(2, 5);
    EXPECT_EQ(h.pools[0], 0u);
    // The count shares its word with the flags from bit 12 up and has eight bits. It stops at 255,
    // where a wrapping count would show 44 after 300 days.
    for (int d = 0; d < 300; ++d) h.nAddDay();
    EXPECT_EQ(h.GetDays(), 255);
    // The countdown has four bits, so 31 is cut to 15. The other camp's field, just below it, must
    // stay 0.
    h.SetReliefDelay(1, 31);
    EXPECT_EQ(h.GetReliefDelay(1), 15);
    EXPECT_EQ(h.GetReliefDelay(0), 0);
    WarUnitRecord& u = Unit(r, 7, 5, 100, 3, 190, AREA_RING);
    u.nAddMorale(50);
    EXPECT_EQ(u.morale, 200);
    // Losing more men than the unit has leaves 0, and the troop type outlives the loss.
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
    // Each byte of this value differs from the others, so bytes lost or swapped in saving would
    // change it.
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
        // When false, the record is cleared before it is spoiled. Codes are checked only in
        // records that are in use, so the same area 9 then loads.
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
             // The highest codes that still load; a tactic of 62, a target of 40 and a category of
             // 23 are each one too many.
             w.units[3].SetArea(7);
             w.units[3].SetTactic(61);
             w.units[3].SetTacticTarget(39);
             // The place fills the low nine bits and the layout category starts at bit 9, so place
             // 6 with category 22 gives 11270.
             w.header.placeWord = static_cast<uint16_t>(6 | (22 << 9));
         },
         true},
        {"a unit in area 9 of a free record", false, [](WarRow& w) { w.units[3].SetArea(9); }, true},
    };
    for (const Case& c : cases) {
        CWarRecord& r = Record(6);
        if (!c.inUse) r.Clear();
        // Taken before the row is spoiled, to serve both as the state to return to and as the
        // yardstick after a refused load.
        const std::vector<uint8_t> good = worldtest::SaveWorld();
        c.spoil(r.Data());
        std::vector<uint8_t> bad = worldtest::SaveWorld();
        // Undoes the spoiling in memory. Without this the table would still hold the bad code, and
        // the comparison after the refused load would fail whatever the load did.
        ASSERT_EQ(worldtest::LoadWorld(good), 1) << c.what;
        EXPECT_EQ(worldtest::LoadWorld(bad), c.loads ? 1 : 0) << c.what;
        if (!c.loads) {
            // A refused load must leave no trace, not even from parts read before the bad row was
            // met, so the whole world is saved again and compared.
            EXPECT_EQ(worldtest::SaveWorld(), good) << c.what;
        }
    }
}

}  // namespace
