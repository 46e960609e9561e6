// Save games on disc: the header, the write that never spoils the old file,
// and the load that takes nothing from a damaged file.
#include "app/settings.h"
#include "world/world_data.h"
#include "world/place.h"
#include "world/army_table.h"
#include "shell/save_file.h"
#include "engine/big5.h"
#include "events/event_manager.h"
#include "platform/headless/headless.h"
#include "shell/save_slots.h"
#include "shell/scene_navigator.h"
#include "shell/system_file.h"
#include "siege/war_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "worldmap/relief_requests.h"
#include "world/route_search.h"
#include "tests/platform/temp_dir.h"
#include "tests/world/sample_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> SaveGameReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

class SaveGame : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        worldtest::SampleWorldTest::SetUp();
        plat::headless::Reset();
        root_ = testdir::Fresh("savegame");
        setenv("HOME", (root_ / "home").c_str(), 1);
        unsetenv("XDG_DOCUMENTS_DIR");
        fs::create_directories(root_ / "home/Documents");
        ASSERT_TRUE(bCreateUserFolders());
        saveDir_ = ResolveFolderPath("", FOLDER_SAVE);
        shell_ = g_Shell;
        // A game loaded by an earlier test (the guided start on the world map)
        // leaves nothing behind.
        g_Shell = CGameShell{};
        g_Navigator.Reset();
        g_Shell.SetProtagonistId(0);
        g_Shell.SetCurrentPlace(180);
        g_Navigator.GoToPlace(180);
    }
    void TearDown() override {
        // A loaded game brings its events along: they would run in whatever
        // the next test starts.
        g_EventManager.Shutdown();
        g_Shell = shell_;
        g_Navigator.Reset();
        fs::remove_all(root_);
        worldtest::SampleWorldTest::TearDown();
    }
    fs::path Slot(int i) const { return fs::path(saveDir_) / SaveSlotFileName(i); }

    fs::path root_;
    std::string saveDir_;
    CGameShell shell_;
};

uint32_t EventBlockSize() {
    CSaveMemoryStream s;
    s.OpenForWrite();
    GetEventManager()->bSave(&s);
    return static_cast<uint32_t>(s.Bytes().size());
}

TEST_F(SaveGame, TheHeaderCarriesSignatureVersionSizeAndTheSumOfTheBody) {
    ASSERT_EQ(bWriteSaveGame("SaveDat0.QZR"), 1);
    const std::vector<uint8_t> file = SaveGameReadAll(Slot(0));
    const uint8_t signature[16] = {'K', 'E', 'S', 'T', 'R', 'A', 'L', 'W', 'I', 'N', ' ', ' ', ' ', ' ', ' ', 0};
    ASSERT_GE(file.size(), 512u);
    EXPECT_EQ(std::memcmp(file.data(), signature, 16), 0);
    EXPECT_EQ(Le32(file, 16), 4u);
    EXPECT_EQ(file.size(), 512u + 390576u + 15u + EventBlockSize() + 72u);
    EXPECT_EQ(Le32(file, 20), file.size());
    uint32_t sum = 0;
    for (size_t i = 512; i < file.size(); ++i) sum += file[i];
    EXPECT_EQ(Le32(file, 24), sum);
    // Not a registered officer: no face parts in the header.
    for (size_t i = 36; i < 180; ++i) EXPECT_EQ(file[i], 0) << i;
    EXPECT_FALSE(fs::exists(Slot(0).string() + ".tmp"));
}

TEST_F(SaveGame, ASavedGameLoadsBackAndSavesTheSameBytes) {
    ASSERT_EQ(bWriteSaveGame("SaveDat0.QZR"), 1);
    g_Navigator.GoToFacility(3);
    g_Shell.SetCurrentPlace(181);
    ASSERT_EQ(bReadSaveGame("SaveDat0.QZR", 1), 1);
    EXPECT_EQ(g_Shell.nGetStoredPlace(), 180u);
    EXPECT_EQ(g_Navigator.destination, static_cast<uint32_t>(DEST_PLACE_VIEW));
    ASSERT_EQ(bWriteSaveGame("SaveDat1.QZR"), 1);
    std::vector<uint8_t> a = SaveGameReadAll(Slot(0)), b = SaveGameReadAll(Slot(1));
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        const bool clock = (i >= 24 && i < 32) || (i >= a.size() - 72 && i < a.size() - 68);
        if (!clock) {
            EXPECT_EQ(a[i], b[i]) << "offset " << i;
        }
    }
}

// A cut or damaged file is refused before anything is taken.
TEST_F(SaveGame, ACutOrChangedFileIsRefusedAndTheGameStaysAsItWas) {
    ASSERT_EQ(bWriteSaveGame("SaveDat0.QZR"), 1);
    const std::vector<uint8_t> good = SaveGameReadAll(Slot(0));
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> cut(good.begin(), good.begin() + 100000);
    std::vector<uint8_t> changed = good;
    changed[512 + 5000] ^= 0x01;
    std::vector<uint8_t> version = good;
    version[16] = 3;
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    const Case cases[] = {{"cut to 100,000 bytes", cut},
                          {"one body byte changed", changed},
                          {"version 3", version},
                          {"a byte more", longer}};
    g_Navigator.GoToFacility(5);
    const std::vector<uint8_t> world = worldtest::SaveWorld();
    for (const Case& c : cases) {
        WriteAll(Slot(2), c.bytes);
        EXPECT_EQ(bReadSaveGame("SaveDat2.QZR", 1), 0) << c.what;
        EXPECT_EQ(bIsSaveFileLoadable("SaveDat2.QZR", 1), 0) << c.what;
        EXPECT_EQ(g_Navigator.destination, 5u) << c.what;
        EXPECT_EQ(worldtest::SaveWorld(), world) << c.what;
    }
}

// Bytes of the navigator's and the shell's blocks that the game cannot run
// from: the file is refused although its sum is right.
TEST_F(SaveGame, NavigatorAndShellValuesOutOfRangeAreRefused) {
    ASSERT_EQ(bWriteSaveGame("SaveDat0.QZR"), 1);
    const std::vector<uint8_t> good = SaveGameReadAll(Slot(0));
    const size_t nav = 512 + 390576, shell = good.size() - 72;
    const struct {
        size_t offset;
        uint8_t value;
        bool loads;
    } cases[] = {
        {nav + 0, 4, false},    {nav + 0, 5, true},      {nav + 1, 6, false},    {nav + 3, 42, false},
        {nav + 3, 47, true},    {nav + 4, 41, true},     {nav + 9, 39, false},   {nav + 10, 0x12, true},
        {nav + 11, 2, false},   {nav + 14, 3, false},    {nav + 14, 2, true},    {shell + 58, 20, true},
        {shell + 59, 1, false}, {shell + 60, 46, false}, {shell + 60, 45, true}, {shell + 61, 9, false},
        {shell + 44, 20, true}, {shell + 45, 2, false},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = good;
        const uint8_t old = bytes[c.offset];
        bytes[c.offset] = c.value;
        uint32_t sum = Le32(bytes, 24) - old + c.value;
        std::memcpy(bytes.data() + 24, &sum, 4);
        EXPECT_EQ(bIsSaveGameLoadable(bytes.data(), bytes.size()), c.loads ? 1 : 0) << c.offset << "=" << int(c.value);
    }
}

// A write that cannot finish keeps the old save game.
TEST_F(SaveGame, AFailedWriteKeepsTheOldFile) {
    ASSERT_EQ(bWriteSaveGame("SaveDat0.QZR"), 1);
    const std::vector<uint8_t> before = SaveGameReadAll(Slot(0));
    // The temporary file's name is taken by a folder: nothing can be written.
    fs::create_directories(Slot(0).string() + ".tmp");
    g_Shell.SetCurrentPlace(181);
    EXPECT_EQ(bWriteSaveGame("SaveDat0.QZR"), 0);
    EXPECT_EQ(SaveGameReadAll(Slot(0)), before);
}

// A save killed before its rename leaves "SaveDatN.QZR.tmp"; the next save or
// load of that slot clears it, and the slot's own file is untouched by it.
TEST_F(SaveGame, AStaleTemporaryFileGoesAtTheNextSaveOrLoadOfItsSlot) {
    ASSERT_EQ(bWriteSaveGame("SaveDat0.QZR"), 1);
    const std::vector<uint8_t> saved = SaveGameReadAll(Slot(0));
    const fs::path stale = Slot(0).string() + ".tmp";
    const std::vector<uint8_t> halfWritten(200 * 1024, 0x5A);
    const std::vector<uint8_t> longer(saved.size() + 4096, 0x11);
    struct Case {
        const char* what;
        bool load;
        std::vector<uint8_t> leftover;
    };
    const Case cases[] = {{"load after a cut save", true, halfWritten},
                          {"save after a cut save", false, halfWritten},
                          {"save over a longer leftover", false, longer}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(stale, c.leftover);
        ASSERT_TRUE(fs::exists(stale));
        if (c.load) {
            EXPECT_EQ(bReadSaveGame("SaveDat0.QZR", 1), 1);
        } else {
            EXPECT_EQ(bWriteSaveGame("SaveDat0.QZR"), 1);
        }
        EXPECT_FALSE(fs::exists(stale));
        EXPECT_EQ(SaveGameReadAll(Slot(0)).size(), saved.size());
        EXPECT_EQ(bReadSaveGame("SaveDat0.QZR", 1), 1);
    }
    // Another slot's leftover is not this slot's business.
    const fs::path other = Slot(1).string() + ".tmp";
    WriteAll(other, halfWritten);
    EXPECT_EQ(bReadSaveGame("SaveDat0.QZR", 1), 1);
    EXPECT_TRUE(fs::exists(other));
}

// The army line of the header follows army 0: set against a place it names
// the place and whether it attacks or holds; otherwise it is empty.
TEST_F(SaveGame, TheArmyLineNamesThePlaceArmyZeroAttacksOrHolds) {
    CArmy& army = GetArmyByIndex(0);
    const ArmyRecord kept = army.Record();
    const std::string place = GetPlaceById(180).GetName();
    const struct {
        uint16_t word;
        uint16_t targetPlace;
        std::string line;
    } cases[] = {
        {ARMY_ACTIVE | 2 << 6 | ARMY_ATTACKING, 180, place + Big5("攻略中")},
        {ARMY_ACTIVE | 2 << 6, 180, place + Big5("守備中")},
        {2 << 6 | ARMY_ATTACKING, 180, ""},                // not in use
        {ARMY_ACTIVE | 1 << 6 | ARMY_ATTACKING, 180, ""},  // aimed at an army
        {ARMY_ACTIVE | 2 << 6, 275, ""},                   // no place
    };
    for (const auto& c : cases) {
        army.Record().state.word = c.word;
        army.Record().state.targetPlace = c.targetPlace;
        EXPECT_EQ(SaveArmyLine(), c.line) << c.word;
        ASSERT_EQ(bWriteSaveGame("SaveDat0.QZR"), 1);
        const std::vector<uint8_t> file = SaveGameReadAll(Slot(0));
        EXPECT_EQ(HeaderText(reinterpret_cast<const char*>(file.data()) + 238, 274), c.line) << c.word;
    }
    army.Record() = kept;
}

TEST_F(SaveGame, HeaderNamesAreCutToTheirFieldsAndEndWithANul) {
    char field[12];
    std::memset(field, 'x', sizeof field);
    CopyHeaderText(field, sizeof field, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(std::string(field), "ABCDEFGHIJK");
    // A double-byte character that would not fit whole is left out.
    CopyHeaderText(field, sizeof field, "ABCDEFGHIJ\xA4\x40");
    EXPECT_EQ(std::string(field), "ABCDEFGHIJ");
    char full[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(HeaderText(full, sizeof full), "abcd");
    char shorter[4] = {'a', 0, 'c', 'd'};
    EXPECT_EQ(HeaderText(shorter, sizeof shorter), "a");
}

// A slot file that cannot be used counts as well: the title's load item
// leads to its panel, which names it unusable.
TEST_F(SaveGame, CountSaveFilesCountsEverySlotFileThatIsThere) {
    EXPECT_EQ(CountSaveFiles(), 0);
    ASSERT_EQ(bWriteSaveGame("SaveDat0.QZR"), 1);
    ASSERT_EQ(bWriteSaveGame("SaveDat4.QZR"), 1);
    WriteAll(Slot(7), std::vector<uint8_t>(600, 0));
    EXPECT_EQ(CountSaveFiles(), 3);
}

TEST(SlotPanelTexts, PlayTimeAndYear) {
    EXPECT_EQ(CSlotPanel::PlayTimeText(59 * 60 + 59), std::string("59") + "\xA4\xC0");
    EXPECT_EQ(CSlotPanel::PlayTimeText(60 * 60), "       1:00");
    EXPECT_EQ(CSlotPanel::PlayTimeText(0), std::string(" 0") + "\xA4\xC0");
    // The panel's year is the year index + 129, six less than the calendar's.
    SaveHeader h{};
    for (const auto& [index, year] : {std::pair{0, 129}, std::pair{6, 135}, std::pair{255, 384}}) {
        h.yearIndex = static_cast<uint8_t>(index);
        EXPECT_EQ(CSlotPanel::PanelYear(h), year) << index;
    }
    EXPECT_EQ(CSlotScreen::PanelOrigin(0).x, 12);
    EXPECT_EQ(CSlotScreen::PanelOrigin(4).x, 272);
    EXPECT_EQ(CSlotScreen::PanelOrigin(4).y, 224);
    EXPECT_EQ(CSlotScreen::PanelOrigin(8).x, 532);
    EXPECT_EQ(CSlotScreen::PanelOrigin(8).y, 384);
}

}  // namespace

namespace {

// The guided start is written by the kit with the game's own save writer: a
// new game on the world map whose siege lesson starts at once.
TEST_F(SaveGame, TheGuidedStartBesideTheProgramHoldsTheSiegeLesson) {
    g_Shell.SetProtagonistId(7);
    g_Shell.SetCurrentPlace(3);
    ASSERT_EQ(bLoadGuidedStart(), 1);
    EXPECT_EQ(g_Shell.nGetProtagonistId(), 517);
    EXPECT_EQ(g_Navigator.sceneKind, static_cast<uint32_t>(SCENE_WORLD_MAP));
    EXPECT_TRUE(bIsSaveFileLoadable(GUIDED_START_FILE, 0));
    // Castle 128 besieged by army 0 of 517 as side 1, the council asked for.
    CWarRecord* r = GetWarTable().GetPlayerRecord();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetPlaceId(), 128);
    EXPECT_EQ(r->IsTutorial(), 1);
    EXPECT_EQ(r->GetState(), WAR_STATE_UNDER_WAY);
    EXPECT_EQ(bIsPlayerCouncilRequested(), 1);
    EXPECT_EQ(r->GetPlayerSide(), 1);
    EXPECT_EQ(r->Unit(5).person, 517);
    for (int u = 0; u < 10; ++u) EXPECT_TRUE(r->Unit(u).bIsFit()) << u;
    EXPECT_GE(GetArmyByIndex(0).GetWarFunds(), 10000);
    for (int a = 60; a < 64; ++a) EXPECT_FALSE(GetArmyByIndex(a).IsActive()) << a;
    // Army 0's officers: the protagonist and his four companions, all of
    // force 0 and with the army.
    const int officers[5] = {517, 455, 516, 585, 292};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(GetArmyByIndex(0).Record().troops.officers[i], officers[i]) << i;
        EXPECT_EQ(r->Unit(5 + i).person, officers[i]) << i;
        if (i == 0) continue;
        const CPerson& p = GetPerson(officers[i]);
        EXPECT_EQ(p.bExists(), 1) << officers[i];
        EXPECT_EQ(p.GetFactionId(), 0) << officers[i];
        EXPECT_EQ(p.bIsInArmy(), 1) << officers[i];
        EXPECT_FALSE(p.GetGivenName().empty()) << officers[i];
        EXPECT_NE(p.GetFaceNumberRaw(), 0) << officers[i];
    }
    // Both relief places are offered: castle 95 of force 0 and the allied
    // band's mountain fort 253, each within the 16 days a relief may march.
    int32_t places[PLACE_COUNT];
    const int n = nListReliefPlaces(1, GetArmyByIndex(0), places, PLACE_NONE);
    for (const int place : {95, 253}) {
        EXPECT_NE(std::find(places, places + n, place), places + n) << place;
        EXPECT_LE(nGetTravelCost(place, 128), 15u * 24u) << place;
    }
    const struct {
        int person, home;
    } homes[] = {{565, 95}, {545, 95}, {918, 253}, {122, 253}, {919, 253}, {920, 253}, {922, 253}};
    for (const auto& h : homes) {
        EXPECT_EQ(GetPerson(h.person).GetHomePlaceId(), h.home) << h.person;
        EXPECT_EQ(GetPerson(h.person).bExists(), 1) << h.person;
    }
}

}  // namespace
