/*
 * Checks that the world saves to a fixed byte layout and loads back whole or not at all. The tests
 * set g_World through its accessors, turn it into bytes with SaveWorld, alter or cut those bytes
 * and hand them to LoadWorld, which gives 1 on success and 0 on refusal. The tests share g_World,
 * so the WorldSave fixture clears it before each of its own. Two scenario tests show that a world
 * played earlier leaves no trace and that standings are derived from the factions.
 */
#include "engine/base.h"
#include "shell/save_file.h"
#include "shell/scenario_file.h"
#include "tools/scenario_writer.h"
#include "world/force.h"
#include "world/person.h"
#include "world/person_records.h"
#include "world/world_data.h"
#include "tests/world/sample_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

namespace {

using worldtest::LoadWorld;
using worldtest::SaveWorld;

class WorldSave : public ::testing::Test {
protected:
    void SetUp() override {
        // The person rows are overwritten with zeros before Reset, so what an earlier test left in
        // them cannot reach this one.
        std::vector<uint8_t> zeros(PERSON_TABLE_SAVED_SIZE, 0);
        g_World.CPersonTable::CopyRowsFrom(zeros.data());
        g_World.Reset();
    }
};

TEST_F(WorldSave, ResetWorldSavesTheWholeBodyWithEachTableAtItsOffset) {
    // The differences give the room of each table: 64 bytes for the header, 956 - 64 = 892 for
    // table 1. The last table starts at 370776 and holds 19800 bytes, so it ends at 390576.
    const uint32_t expected[20] = {0,      64,     956,    178576, 212172, 213572, 283772, 283796, 284096, 298496,
                                   298556, 317760, 317840, 322000, 322180, 322360, 366280, 366520, 366596, 370776};
    std::vector<uint32_t> offsets = g_World.SavedOffsets();
    ASSERT_EQ(offsets.size(), 20u);
    std::vector<CGameTable*> tables = g_World.Tables();
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(offsets[i], expected[i]) << "table " << i;
        EXPECT_EQ(tables[i]->nGetTableId(), i);
    }
    EXPECT_EQ(tables[19]->nGetSavedSize(), 19800u);
    EXPECT_EQ(SaveWorld().size(), WORLD_SAVED_SIZE);
}

TEST_F(WorldSave, ResetFillsTheReservedAndSpareBytesAtTheirPlaces) {
    std::vector<uint8_t> body = SaveWorld();
    for (int i = 38; i < 64; ++i) EXPECT_EQ(body[i], 205) << "header byte " << i;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(body[64 + 888 + i], 205);
    const size_t persons = 956;
    EXPECT_EQ(body[persons + 10], 205);             // officer 0 spare
    // Officer rows are 12 bytes, and 839 x 12 + 11 = 10079 is the last byte of the 10080 in this
    // block.
    EXPECT_EQ(body[persons + 839 * 12 + 11], 205);  // officer 839 spare
    const size_t status = persons + 10080 + 16480;
    EXPECT_EQ(body[status + 32], 205);  // status row 0 spare
    const size_t core = status + 36000 + 16000 + 8000;
    EXPECT_EQ(body[core + 1059 * 44 + 39], 205);  // a townsperson's core spare
    const size_t timed = 283772;
    EXPECT_EQ(body[timed], 255);  // timed entries idle
    const size_t visitors = 298556 + 30 * 638;
    EXPECT_EQ(body[visitors + 3], 205);
    EXPECT_EQ(body[visitors + 14], 205);
    EXPECT_EQ(body[visitors + 15], 0);
}

TEST_F(WorldSave, SaveLoadSaveIsByteIdenticalAndCountsEveryByte) {
    GetPerson(12).SetFame(77);
    GetWorld().CWorldHeader::SetDate(3, 4, 5);
    CSaveMemoryStream stream;
    stream.OpenForWrite();
    ASSERT_EQ(g_World.bSave(&stream), 1);
    std::vector<uint8_t> first = stream.Bytes();
    EXPECT_EQ(stream.nGetByteCount(), WORLD_SAVED_SIZE);
    EXPECT_EQ(stream.nGetByteSum(), std::accumulate(first.begin(), first.end(), 0u));

    // Other values go in before the load, so the old ones can come back from the saved bytes
    // alone.
    GetPerson(12).SetFame(1);
    GetWorld().CWorldHeader::SetDate(9, 9, 9);
    ASSERT_EQ(LoadWorld(first), 1);
    EXPECT_EQ(GetPerson(12).GetFame(), 77);
    EXPECT_EQ(SaveWorld(), first);
}

// One or two overwrites in a good body. A value up to 255 changes a single byte and leaves its
// neighbour as saved; 1100 is written as 76 and 4. The second change writes both bytes whatever
// its value.
struct Damage {
    const char* what;
    size_t offset;
    uint16_t value;      // stored little-endian over two bytes when above 255
    size_t offset2 = 0;  // a second change, when not 0
    uint16_t value2 = 0;
};

TEST_F(WorldSave, DamagedBodyIsRefusedAndTheWorldIsUnchanged) {
    GetPerson(5).SetLoyalty(40);
    std::vector<uint8_t> good = SaveWorld();
    const size_t status = 956 + 10080 + 16480;
    const size_t armies = 213572, travellers = 298556;
    // An offset is the table's start, plus row times row size, plus the place in the row: army
    // rows are 702 bytes, traveller rows 638. The case of route 489 sets both an entry at 82 and
    // the chain length at 628.
    const Damage cases[] = {
        {"month 12", 1, 12},
        {"quarter 4", 3, 4},
        {"present person 1100", 16, 1100},
        {"faction byte 122", status + 7 * 36 + 19, 122},
        {"job type 150", status + 36000 + 3 * 16 + 12, 150},
        {"post holder 4000", 283796, 4000},
        {"army step list of 252", armies + 5 * 702 + 4, 252},
        {"army route chain of 274", armies + 99 * 702 + 628, 274},
        {"army chain through route 489", armies + 82, 489, armies + 628, 1},
        {"traveller step list of 255", travellers + 4, 255},
        {"traveller route chain of 300", travellers + 29 * 638 + 628, 300},
        {"traveller person 1100", travellers + 3 * 638 + 630, 1100},
        {"traveller bound for place 276", travellers + 632, 276},
    };
    for (const Damage& d : cases) {
        std::vector<uint8_t> bad = good;
        bad[d.offset] = static_cast<uint8_t>(d.value);
        if (d.value > 255) bad[d.offset + 1] = static_cast<uint8_t>(d.value >> 8);
        if (d.offset2) {
            bad[d.offset2] = static_cast<uint8_t>(d.value2);
            bad[d.offset2 + 1] = static_cast<uint8_t>(d.value2 >> 8);
        }
        // 90 differs from the 40 in the body, so a load that copied rows before refusing would
        // show here.
        GetPerson(5).SetLoyalty(90);
        EXPECT_EQ(LoadWorld(bad), 0) << d.what;
        EXPECT_EQ(GetPerson(5).GetLoyalty(), 90) << d.what;
        GetPerson(5).SetLoyalty(40);
        EXPECT_EQ(SaveWorld(), good) << d.what;
    }
}

TEST_F(WorldSave, FullStepListsAndRouteChainsLoad) {
    std::vector<uint8_t> body = SaveWorld();
    const size_t mover = 213572 + 7 * 702;
    // These are the longest lists that load: 251 steps against the 252 refused above, and 273
    // route entries against 274.
    body[mover + 4] = 251;
    // Entries are two bytes wide from 82, so 273 of them end at 82 + 546 = 628, where the length
    // is stored. The loop sets the low bytes alone, and the value wraps to 0 at entry 256.
    for (int i = 0; i < 273; ++i) body[mover + 82 + 2 * i] = static_cast<uint8_t>(i);
    body[mover + 628] = 273 & 0xFF;
    body[mover + 629] = 273 >> 8;
    ASSERT_EQ(LoadWorld(body), 1);
    EXPECT_EQ(SaveWorld(), body);
}

TEST_F(WorldSave, TruncatedBodyIsRefusedAndTheWorldIsUnchanged) {
    std::vector<uint8_t> good = SaveWorld();
    // Cut to nothing, to one byte short of the header, inside table 3 (178576 to 212172), and to
    // one byte short of the end.
    for (size_t keep : {size_t{0}, size_t{63}, size_t{200000}, size_t{WORLD_SAVED_SIZE - 1}}) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(keep));
        GetPerson(1).SetFame(33);
        std::vector<uint8_t> before = SaveWorld();
        EXPECT_EQ(LoadWorld(cut), 0) << keep;
        EXPECT_EQ(SaveWorld(), before) << keep;
    }
}

// A stream whose medium takes only so many bytes.
class ShortStream : public CSaveFile {
public:
    explicit ShortStream(uint32_t room) : m_room(room) { StartCounting(MODE_WRITE); }

protected:
    uint32_t nPut(const void*, uint32_t n) override {
        // Takes what still fits and reports that count, so the caller sees a short write once the
        // room runs out.
        uint32_t take = n < m_room ? n : m_room;
        m_room -= take;
        return take;
    }
    uint32_t nGet(void*, uint32_t) override { return 0; }

private:
    uint32_t m_room;
};

TEST_F(WorldSave, SaveFailsWhenAnyTableCouldNotWrite) {
    // 1000 bytes hold the first two tables (956) and 44 bytes of the third.
    ShortStream early(1000);
    EXPECT_EQ(g_World.bSave(&early), 0);
    ShortStream lastMissing(WORLD_SAVED_SIZE - 1);
    EXPECT_EQ(g_World.bSave(&lastMissing), 0);
    ShortStream enough(WORLD_SAVED_SIZE);
    EXPECT_EQ(g_World.bSave(&enough), 1);
}

class ScenarioAfterAPlayedWorld : public worldtest::SampleWorldTest {};

TEST_F(ScenarioAfterAPlayedWorld, StartsFromTheSameSaveAsAFreshOne) {
    // The same seed comes before both loads, so that random draws match and a difference must come
    // from the earlier world.
    SetRandomSeed(7);
    g_World.Reset();
    ASSERT_EQ(g_World.LoadScenario(1), 1);
    const std::vector<uint8_t> fresh = SaveWorld();
    // A job under way in the world played before.
    CPerson& p = GetPerson(600);
    p.SetJobTarget(251);
    p.SetJobSecondTarget(252);
    p.SetJobResult(9);
    SetRandomSeed(7);
    g_World.Reset();
    ASSERT_EQ(g_World.LoadScenario(1), 1);
    EXPECT_EQ(SaveWorld(), fresh);
}

TEST_F(ScenarioAfterAPlayedWorld, EveryStandingIsWorkedOutFromTheFactionsOnceTheScenarioIsRead) {
    kit::CompiledWorld world = kit::EmptyWorld();
    auto* forces = reinterpret_cast<ForceRecord*>(world.chunks[1].data());
    auto* status = reinterpret_cast<PersonStatusRecord*>(world.chunks[14].data());
    forces[3].lord = 5;
    // Stored standings that disagree with the factions: the head as a
    // sub-vassal, a vassal without faction, a member without superior as an
    // attached retainer, a member under another as the head.
    struct Case {
        // Expected standings: 0 for the force's lord, 4 without a faction, 1 for a member with no
        // superior, 2 for one under person 5.
        int person, faction, storedStanding, superior, expected;
    } cases[] = {
        {5, 3, 2, PERSON_NONE, 0}, {6, FACTION_NONE, 1, PERSON_NONE, 4}, {7, 3, 3, PERSON_NONE, 1}, {8, 3, 0, 5, 2}};
    for (const Case& c : cases) {
        status[c.person].faction = static_cast<uint8_t>(c.faction);
        status[c.person].status =
            (status[c.person].status & ~STATUS_STANDING_MASK) | (static_cast<uint32_t>(c.storedStanding) << 8);
        status[c.person].superior = static_cast<uint16_t>(c.superior);
    }
    CScenarioFile file;
    ASSERT_EQ(file.bOpenImage(1, kit::BuildScenarioFile(1, world.chunks)), 1);
    ASSERT_EQ(g_World.LoadScenarioFrom(file), 1);
    ASSERT_EQ(GetForceByIndex(3).GetHeadId(), 5);
    for (const Case& c : cases) {
        EXPECT_EQ(GetPerson(c.person).GetVassalStatus(), c.expected) << c.person;
        EXPECT_EQ(GetPerson(c.person).GetStoredSuperior(), c.superior) << c.person;
    }
}

}  // namespace
