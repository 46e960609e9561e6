/*
 * Drives scenario loading from the container to the world: CScenarioFile opens a scenario by
 * number or from an image in memory and hands out its chunks by exact size, and g_World takes its
 * tables from it. Broken inputs are made by altering the chunks of an empty world, and a refusal
 * is proved by comparing the world's saved bytes before and after. The later tests read the sample
 * scenarios for the new game's list, their dates and the persons' texts. The descrambler must be
 * configured before a file opens, which the fixture does ahead of each test.
 */
#include "engine/descrambler.h"
#include "shell/save_file.h"
#include "shell/new_game.h"
#include "shell/scenario_file.h"
#include "shell/system_file.h"
#include "tools/scenario_writer.h"
#include "tools/scramble_writer.h"
#include "world/calendar.h"
#include "world/world_constants.h"
#include "world/world_data.h"

#include "platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Serialises the global world into bytes, so that two states can be compared whole: a refused load
// that changed even one saved byte shows up as a difference.
std::vector<uint8_t> WorldBody() {
    CSaveMemoryStream stream;
    stream.OpenForWrite();
    g_World.bSave(&stream);
    return stream.Bytes();
}

class ScenarioFile : public ::testing::Test {
protected:
    // The descrambler's configuration and g_World are global, so both are set afresh here; a test
    // may reset or overwrite them without undoing it.
    void SetUp() override {
        DataCoderConfig config{kDataCoderConfigTag, 0};
        DataCoderConfigure(&config);
        g_World.Reset();
    }
};

TEST_F(ScenarioFile, TheSampleScenarioLoadsThroughTheContainer) {
    CScenarioFile file;
    ASSERT_EQ(file.bOpenScenario(1), 1);
    EXPECT_EQ(file.nGetScenario(), 1);
    EXPECT_EQ(file.nGetChunkCount(), 24u);
    EXPECT_EQ(file.GetChunkSize(16), 26400u);
    file.Close();
    EXPECT_EQ(file.nGetChunkCount(), 0u);
    EXPECT_EQ(file.GetChunkSize(16), 0u);

    ASSERT_EQ(g_World.LoadScenario(1), 1);
    EXPECT_EQ(GetYear(), 135);
    EXPECT_EQ(GetMonth(), 0);
    EXPECT_EQ(g_World.CWorldHeader::Record().warBanEndDay, 60);
    EXPECT_EQ(g_World.CWorldHeader::Record().councilCountdown, 5);
    EXPECT_EQ(g_World.CWorldHeader::GetPresentPerson(0), PERSON_NONE);
    EXPECT_EQ(plat::Big5ToUtf8(GetPerson(0).GetFullName()), "林子龍");
    EXPECT_EQ(plat::Big5ToUtf8(GetPersonOrTownspersonById(1001).GetFullName()), "秦二娘");
    EXPECT_EQ(GetPerson(0).GetClass(), 8);
    EXPECT_EQ(GetPerson(0).GetFactionId(), 0);
    // Ages count the birth year as one: born in 113, he is 135 - 113 + 1 = 23 in the year 135.
    EXPECT_EQ(GetPerson(3).GetAge(), 135 - 113 + 1);
    // Start codes: tactics from "SbCdInit.qzr", techniques from "SpCdInit.qzr".
    EXPECT_EQ(GetPerson(1).HasTactic(3), 1);
    EXPECT_EQ(GetPerson(1).KnowsTechnique(5), 1);
    EXPECT_EQ(GetPerson(1).GetJobType(), JOB_NONE);
    EXPECT_EQ(GetPersonOrTownspersonById(1002).KnowsTechnique(14), 1);
    EXPECT_EQ(GetPersonOrTownspersonById(1003).bHasDebuted(), 1);
    EXPECT_EQ(GetPersonOrTownspersonById(1005).bHasDebuted(), 0);  // debuts in year index 3
    int home = GetPersonOrTownspersonById(1054).GetHomePlaceId();
    EXPECT_TRUE(home >= 229 && home <= 232) << home;
    EXPECT_EQ(WorldBody().size(), WORLD_SAVED_SIZE);
}

// A scenario image of the empty world with one chunk changed.
std::vector<uint8_t> Image(int taggedAs, int changedChunk = -1, int sizeChange = 0) {
    kit::CompiledWorld world = kit::EmptyWorld();
    // sizeChange is counted in bytes: -1 drops the chunk's last byte, 4 appends four zero bytes.
    // The default changedChunk of -1 leaves the chunks as they are.
    if (changedChunk >= 0) world.chunks[changedChunk].resize(world.chunks[changedChunk].size() + sizeChange);
    return kit::BuildScenarioFile(taggedAs, world.chunks);
}

TEST_F(ScenarioFile, AWrongTagOrAShortChunkIsRefusedAndTheWorldKept) {
    ASSERT_EQ(g_World.LoadScenario(1), 1);
    std::vector<uint8_t> before = WorldBody();
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
        // False where bOpenImage itself must refuse. A wrong chunk size still passes the opening
        // and is refused later, by LoadScenarioFrom.
        bool opens;
    } cases[] = {
        {"another scenario's tag", Image(2), false},
        {"a short person chunk", Image(1, 14, -1), true},
        {"a long item chunk", Image(1, 18, 4), true},
        {"a header chunk of 4 bytes", Image(1, 0, -1), true},
        {"a header chunk beyond the work area", Image(1, 0, 600), true},
        {"too many emblems", Image(1, 7, 1), true},
    };
    for (auto& c : cases) {
        CScenarioFile file;
        ASSERT_EQ(file.bOpenImage(1, c.image), c.opens ? 1 : 0) << c.what;
        if (!c.opens) {
            EXPECT_EQ(file.nGetScenario(), CScenarioFile::NO_SCENARIO);
            continue;
        }
        EXPECT_EQ(g_World.LoadScenarioFrom(file), 0) << c.what;
        // The world of scenario 1 must survive byte for byte, although the image's other chunks
        // would fit.
        EXPECT_EQ(WorldBody(), before) << c.what;
    }
    // The same image without a change loads, so the refusals above come from the altered chunk and
    // not from the world being empty.
    CScenarioFile good;
    ASSERT_EQ(good.bOpenImage(1, Image(1)), 1);
    EXPECT_EQ(g_World.LoadScenarioFrom(good), 1);
}

TEST_F(ScenarioFile, OnlyThePersonsOfAFittingFileAreLoadedAlone) {
    ASSERT_EQ(g_World.LoadScenario(1), 1);
    std::vector<uint8_t> before = WorldBody();
    for (int chunk : {13, 14, 15, 16}) {
        CScenarioFile file;
        ASSERT_EQ(file.bOpenImage(1, Image(1, chunk, 2)), 1);
        EXPECT_EQ(g_World.LoadScenarioPersonsFrom(file), 0) << chunk;
        EXPECT_EQ(WorldBody(), before) << chunk;
    }
    // Chunks of other tables do not matter here.
    CScenarioFile other;
    ASSERT_EQ(other.bOpenImage(1, Image(1, 18, 4)), 1);
    EXPECT_EQ(g_World.LoadScenarioPersonsFrom(other), 1);
    // Person 0 of the empty world has no name, which shows that he replaced the one loaded from
    // scenario 1.
    EXPECT_EQ(GetPerson(0).GetFamilyName(), "");
}

TEST_F(ScenarioFile, DamagedContainersAreRefused) {
    std::vector<uint8_t> image = Image(1);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"cut inside the chunk table", std::vector<uint8_t>(image.begin(), image.begin() + 80)},
        {"cut before the window ends", std::vector<uint8_t>(image.begin(), image.begin() + 40)},
        {"empty", {}},
    };
    for (auto& c : cases) {
        CScenarioFile file;
        EXPECT_EQ(file.bOpenImage(1, c.bytes), 0) << c.what;
    }
    // A chunk table that promises more chunks than the file holds.
    std::vector<uint8_t> plain = kit::BuildPlainScenarioFile(1, kit::EmptyWorld().chunks);
    // The table is patched in the plain image and scrambled afterwards, so that descrambling gives
    // back these very bytes; patching the scrambled image would yield some other count.
    plain[62] = 0xFF;
    plain[63] = 0xFF;
    plain[64] = 0xFF;
    CScenarioFile file;
    std::vector<uint8_t> scrambled = plain;
    kit::ScrambleDataBlock(scrambled, 16, kit::kScenarioFirstText, kit::kScenarioSecondText);
    EXPECT_EQ(file.bOpenImage(1, scrambled), 0);
}

TEST_F(ScenarioFile, ChunksAreCopiedOnlyAtTheirExactSize) {
    CScenarioFile file;
    ASSERT_EQ(file.bOpenImage(1, Image(1)), 1);
    // Chunk 23 is the last of 24 and holds 13 bytes. The 0xAA filling tells copied zeros from a
    // buffer left alone: asked for 14 bytes, the read is refused and big[0] keeps its 0xAA.
    std::vector<uint8_t> last(13, 0xAA);
    EXPECT_EQ(file.bReadChunk(last.data(), 13, 23), 1);
    EXPECT_TRUE(std::all_of(last.begin(), last.end(), [](uint8_t b) { return b == 0; }));
    std::vector<uint8_t> big(14, 0xAA);
    EXPECT_EQ(file.bReadChunk(big.data(), 14, 23), 0);
    EXPECT_EQ(big[0], 0xAA);
    EXPECT_EQ(file.bReadChunk(big.data(), 13, 24), 0);
    EXPECT_EQ(file.bReadChunk(big.data(), 13, -1), 0);
}

TEST_F(ScenarioFile, AnUnconfiguredDescramblerRefusesTheFile) {
    DataCoderReset();
    CScenarioFile file;
    EXPECT_EQ(file.bOpenScenario(1), 0);
    EXPECT_EQ(file.nGetScenario(), CScenarioFile::NO_SCENARIO);
    EXPECT_EQ(g_World.LoadScenario(1), 0);
}

TEST_F(ScenarioFile, AMissingFileIsRefused) {
    CScenarioFile file;
    EXPECT_EQ(file.bOpenScenario(7), 0);
    EXPECT_EQ(file.nGetScenario(), CScenarioFile::NO_SCENARIO);
    uint8_t header[528];
    EXPECT_EQ(ReadScenarioHeader(7, header, sizeof header), 0);
    EXPECT_EQ(ReadScenarioHeader(1, header, sizeof header), 1);
    // Byte 2 of the header is the year index of the start; scenario 1 begins at index 0, the year
    // 135.
    EXPECT_EQ(header[2], 0);
}

// Every scenario the new game's list reads is in the sample, each with a
// start date and a title of its own; what the system file has seen decides
// which of them the list shows.
TEST_F(ScenarioFile, TheListShowsTheSampleScenariosThatAreUnlocked) {
    // An ending adds scenario 0, milestone 1 adds 2 and 3, milestone 2 adds 4 and 5; scenario 6 is
    // listed only in the last row, where milestone 7 is set as well.
    const struct {
        const char* what;
        bool ending;
        std::vector<int> milestones;
        std::vector<uint32_t> listed;
    } cases[] = {
        {"a first game", false, {}, {1}},
        {"an ending seen", true, {}, {0, 1}},
        {"100 persons seen", false, {1}, {1, 2, 3}},
        {"200 persons seen", false, {1, 2}, {1, 2, 3, 4, 5}},
        {"everything seen", true, {1, 2, 7}, {0, 1, 2, 3, 4, 5, 6}},
    };
    // g_SystemFile outlives the test, so its state is copied here and put back after the loop.
    const CSystemFile saved = g_SystemFile;
    for (const auto& c : cases) {
        g_SystemFile.MakeDefaults();
        g_SystemFile.SetEndingSeen(c.ending);
        for (int m : c.milestones) g_SystemFile.SetMilestone(m, 1);
        // A wrong count ends the test here, since the loop below indexes g_ScenarioList up to the
        // expected size.
        ASSERT_EQ(EnumerateScenarios(), static_cast<int>(c.listed.size())) << c.what;
        std::vector<uint32_t> numbers;
        std::vector<std::string> titles;
        std::vector<int> dates;
        for (size_t i = 0; i < c.listed.size(); ++i) {
            const ScenarioListEntry& e = g_ScenarioList[i];
            numbers.push_back(e.scenario);
            titles.push_back(ScenarioTitle(e));
            // Packs the three date bytes into one number. With a month up to 11 and a day up to 31
            // the lower part reaches at most 11 * 32 + 31 = 383, below 400, so different dates get
            // different numbers.
            dates.push_back(e.header[2] * 400 + e.header[3] * 32 + e.header[4]);
            EXPECT_FALSE(titles.back().empty()) << c.what << " " << e.scenario;
            EXPECT_FALSE(std::string(ScenarioDescription(e)).empty()) << c.what << " " << e.scenario;
        }
        EXPECT_EQ(numbers, c.listed) << c.what;
        std::sort(titles.begin(), titles.end());
        std::sort(dates.begin(), dates.end());
        // std::unique finds only equal neighbours, hence the sorting; it returns the end when
        // nothing repeats.
        EXPECT_EQ(std::unique(titles.begin(), titles.end()), titles.end()) << c.what;
        EXPECT_EQ(std::unique(dates.begin(), dates.end()), dates.end()) << c.what;
    }
    g_SystemFile = saved;
}

// Each sample scenario loads a whole world, its date as its header says; the
// castles' stores differ from scenario 1's.
TEST_F(ScenarioFile, EverySampleScenarioLoadsWithItsOwnDateAndStores) {
    ASSERT_EQ(g_World.LoadScenario(1), 1);
    const std::vector<uint8_t> first = WorldBody();
    for (const int n : kit::kSampleScenarios) {
        SCOPED_TRACE(n);
        uint8_t header[kScenarioHeaderSize] = {};
        ASSERT_EQ(ReadScenarioHeader(n, header, sizeof header), 1);
        g_World.Reset();
        ASSERT_EQ(g_World.LoadScenario(n), 1);
        EXPECT_EQ(GetYearIndex(), header[2]);
        if (n != 1) {
            EXPECT_NE(WorldBody(), first);
        }
    }
}

// The cards' column of scenarios: who takes part in which sample scenario,
// with his words for it; a person dead by a scenario's start is not in it.
TEST_F(ScenarioFile, EveryScenarioHasItsPersonsWithTheirWords) {
    ASSERT_TRUE(LoadWorldConstants());
    for (const int n : kit::kSampleScenarios) {
        int taking = 0;
        // A null text means that the person takes no part, so the sum counts those who have words
        // for scenario n.
        for (int p = 0; p < HISTORICAL_PERSON_COUNT; ++p) taking += GetPersonScenarioText(p, n) != nullptr;
        EXPECT_GT(taking, 20) << n;
    }
    // Person 0, the lord of force 0 (born 110, his life runs out in year index
    // 40): 26 in scenario 1, gone by scenario 6.
    ASSERT_NE(GetPersonScenarioText(0, 1), nullptr);
    EXPECT_EQ(plat::Big5ToUtf8(GetPersonScenarioText(0, 1)), "26歲 林家當主");
    EXPECT_EQ(GetPersonScenarioText(0, 6), nullptr);
    EXPECT_EQ(GetPersonScenarioText(0, 7), nullptr);
    EXPECT_EQ(GetPersonScenarioText(800, 1), nullptr);
    EXPECT_EQ(GetPersonScenarioText(-1, 1), nullptr);
}

}  // namespace
