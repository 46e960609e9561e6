// The system file on disc, its milestones and the registered officers.
#include "app/settings.h"
#include "shell/system_file.h"
#include "tests/platform/temp_dir.h"
#include "tests/world/sample_world.h"
#include "world/calendar.h"
#include "world/player.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Tests the system file through the global g_SystemFile and a real file in a temporary home: first
// start, rejected files, failed saves, settings, milestones and registered officers. ReadAll
// fetches the raw bytes, so tests can compare exact offsets and whole contents; a file that can't
// be opened gives an empty vector. The fixture redirects HOME before it creates folders or
// resolves the path. Because the tests change g_SystemFile and g_Shell, TearDown resets the one to
// its defaults and puts back a copy of the other. Milestone messages arrive through Told and
// collect in g_told.
std::vector<uint8_t> ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Outlives a single test, so SetUp empties it before Told is registered.
std::vector<uint32_t> g_told;
void Told(uint32_t message) { g_told.push_back(message); }

class SystemFile : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        worldtest::SampleWorldTest::SetUp();
        root_ = testdir::Fresh("systemfile");
        setenv("HOME", (root_ / "home").c_str(), 1);
        unsetenv("XDG_DOCUMENTS_DIR");
        fs::create_directories(root_ / "home/Documents");
        ASSERT_TRUE(bCreateUserFolders());
        // Resolved after HOME has changed and the folders exist, so that it names the file inside
        // root_.
        file_ = fs::path(ResolveFolderPath("savedata.qzr", FOLDER_SAVE));
        shell_ = g_Shell;
        g_told.clear();
        SetMilestoneNotice(Told);
    }
    void TearDown() override {
        // The notice goes first, so resetting the globals below can't reach Told; the base class
        // is torn down last, in the reverse of SetUp.
        SetMilestoneNotice(nullptr);
        g_SystemFile.MakeDefaults();
        g_Shell = shell_;
        fs::remove_all(root_);
        worldtest::SampleWorldTest::TearDown();
    }
    fs::path root_, file_;
    CGameShell shell_;
};

TEST_F(SystemFile, AFirstStartWritesTheDefaults) {
    // 0 means no file was taken in and the defaults are in force; the second load below returns 1
    // because this one wrote the file.
    EXPECT_EQ(g_SystemFile.bLoad(), 0);
    const std::vector<uint8_t> bytes = ReadAll(file_);
    ASSERT_EQ(bytes.size(), 24576u);
    EXPECT_EQ(std::memcmp(bytes.data(), "KESTRALWIN     \0", 16), 0);
    EXPECT_EQ(bytes[20], 2);
    EXPECT_EQ(bytes[21], 8);
    EXPECT_EQ(bytes[22], 10);
    for (int id : {517, 279, 740, 587, 549}) EXPECT_EQ(g_SystemFile.bIsPersonSeen(id), 1) << id;
    // With the five ids checked above, a count of 5 shows that no other person starts as seen.
    EXPECT_EQ(CountSeenPersons(), 5);
    // Read back on the next start.
    EXPECT_EQ(g_SystemFile.bLoad(), 1);
    EXPECT_FALSE(fs::exists(file_.string() + ".tmp"));
}

TEST_F(SystemFile, AShortOrForeignFileIsIgnoredAndLeftAlone) {
    // One byte too short, one byte too long, and the right size without the signature.
    const struct {
        size_t size;
        bool signature;
    } cases[] = {{24575, true}, {24577, true}, {24576, false}};
    for (const auto& c : cases) {
        // The filler 7 differs from the default 8 at byte 21, so a file wrongly accepted would
        // show in Image().
        std::vector<uint8_t> bytes(c.size, 7);
        if (c.signature) std::memcpy(bytes.data(), "KESTRALWIN     \0", 16);
        std::ofstream(file_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), c.size);
        EXPECT_EQ(g_SystemFile.bLoad(), 0) << c.size;
        EXPECT_EQ(g_SystemFile.Image()[21], 8) << c.size;  // the defaults stay
        EXPECT_EQ(ReadAll(file_), bytes) << c.size;
    }
}

TEST_F(SystemFile, AFailedWriteKeepsTheOldFile) {
    g_SystemFile.MakeDefaults();
    ASSERT_EQ(g_SystemFile.bSave(), 1);
    const std::vector<uint8_t> before = ReadAll(file_);
    // Makes the image differ from the file, so a write that got through would be noticed.
    g_SystemFile.SetEndingSeen(1);
    // A directory under the temporary name can't be opened as a file, so the save fails before it
    // replaces the old one.
    fs::create_directories(file_.string() + ".tmp");
    EXPECT_EQ(g_SystemFile.bSave(), 0);
    EXPECT_EQ(ReadAll(file_), before);
}

TEST_F(SystemFile, SettingsGoToTheFileAndComeBack) {
    g_SystemFile.bLoad();
    g_Shell.SetMiniGamePlayed(3, 0);
    g_Shell.SetOptions(0x13);
    ASSERT_EQ(SaveSettingsToSystemFile(), 1);
    const std::vector<uint8_t> bytes = ReadAll(file_);
    // Game 3 not played is stored as bit 3 set, 1 << 3 = 0x08; a played game has its bit clear.
    EXPECT_EQ(bytes[16], 0x08);
    EXPECT_EQ(bytes[20], 0x13);
    // Both values are turned to their opposites, so the checks after loading can't pass on
    // leftovers.
    g_Shell.SetOptions(0);
    g_Shell.SetMiniGamePlayed(3, 1);
    ASSERT_EQ(LoadSettingsFromSystemFile(), 1);
    EXPECT_EQ(g_Shell.nGetOptions(), 0x13);
    EXPECT_EQ(g_Shell.bIsMiniGamePlayed(3), 0);
}

TEST_F(SystemFile, MilestonesAreToldOnceInThresholdOrder) {
    g_SystemFile.bLoad();
    // Ids 0 to 119 and the five defaults, all above 119, make 125 seen persons, enough to pass two
    // thresholds in one check.
    for (int id = 0; id < 120; ++id) g_SystemFile.SetPersonSeen(id, 1);
    EXPECT_EQ(CheckSeenMilestones(), 2);
    EXPECT_EQ(g_told, (std::vector<uint32_t>{21052, 21053}));
    EXPECT_EQ(g_SystemFile.bGetMilestone(0), 1);
    EXPECT_EQ(g_SystemFile.bGetMilestone(1), 1);
    // The bits were written with the file.
    EXPECT_EQ(ReadAll(file_)[880], 3);
    EXPECT_EQ(CheckSeenMilestones(), 0);
    EXPECT_EQ(g_told.size(), 2u);
}

// Officers are listed by slot; with the filter only those at least 11 years
// past their birth year whose lifespan (as the editor reads byte 489) has not
// run out.
TEST_F(SystemFile, RegisteredOfficersAndTheirAgeFilter) {
    g_SystemFile.MakeDefaults();
    EXPECT_EQ(ListRegisteredOfficers(nullptr, 0), 0);
    EXPECT_EQ(ImportRegisteredOfficers(), 0);
    const int year = GetYear();
    // Pairs on either side of each limit: 11 years after birth is listed and 10 is not; at 30
    // years, a lifespan of 30 has run out and 31 has not. Slot 39 is the last one.
    const struct {
        int slot;
        int born;      // birth year
        int lifespan;  // years, as the editor shows them
        bool listed;
    } cases[] = {{0, year - 11, 50, true},
                 {1, year - 10, 50, false},
                 {5, year - 30, 30, false},
                 {6, year - 30, 31, true},
                 {39, year - 20, 60, true}};
    for (const auto& c : cases) {
        RegisteredOfficerSlot& s = *GetRegisteredSlot(c.slot);
        std::memset(&s, 0, sizeof s);
        s.weaponBits = 0x80;
        // The birth year is stored less 85, and the lifespan relative to that byte, less 40. Born
        // in 189 with 50 years gives 104, then 104 + 50 - 40 = 114.
        s.core[36] = static_cast<uint8_t>(c.born - 85);
        s.lifespan = static_cast<uint8_t>(s.core[36] + c.lifespan - 40);
        EXPECT_EQ(GetRegisteredLifespan(s), c.lifespan);
    }
    int ids[40];
    EXPECT_EQ(ListRegisteredOfficers(ids, 0), 5);
    // An officer's id is 800 plus the slot, so the fifth entry, slot 39, is 839.
    EXPECT_EQ(ids[4], 839);
    const int n = ListRegisteredOfficers(ids, 1);
    // Just the first n entries belong to this call; those after them still hold ids from the
    // unfiltered one.
    std::vector<int> listed(ids, ids + n);
    EXPECT_EQ(listed, (std::vector<int>{800, 806, 839}));
    // The import takes all five, including the two the age filter leaves out.
    EXPECT_EQ(ImportRegisteredOfficers(), 5);
    EXPECT_EQ(GetPersonTable().GetOfficer(806).bHasDebuted(), 1);
}

}  // namespace
