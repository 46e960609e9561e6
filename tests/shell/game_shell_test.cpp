// The game shell's state: its reset, its 72 bytes of a save game, the recent
// places, the current place by scene kind and the play clock.
#include "platform/headless/headless.h"
#include "shell/game_shell.h"
#include "shell/save_file.h"
#include "shell/scene_navigator.h"
#include "ui/game_sound.h"
#include "ui/sound_manager.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks the shell's state through the global g_Shell, with the headless platform standing in for
// window and clock. Since the tests change globals, SetUp copies the whole shell by value and
// TearDown puts it back, resets the navigator, ends the sound and resets the platform, so no test
// inherits another's state. The tests set values through the shell's setters or load them from a
// memory stream, then read them back through getters or as raw bytes of the saved block, which
// pins the save layout. The scene navigator comes in because the current place depends on its
// scene kind.
class GameShell : public testing::Test {
protected:
    void SetUp() override {
        plat::headless::Reset();
        saved_ = g_Shell;
    }
    void TearDown() override {
        g_Shell = saved_;
        g_Navigator.Reset();
        g_GameSound.Terminate();
        plat::headless::Reset();
    }
    CGameShell saved_;
};

TEST_F(GameShell, ResetGivesNoProtagonistNoPlaceAndTheDefaultSettings) {
    // The sound must be running first, because the reset is also checked on the engine's music
    // volume and on the effect volume offset.
    ASSERT_EQ(g_GameSound.Initialize(kFrameWindow), 1);
    g_Shell.SetOptions(0xFF);
    g_Shell.SetMiniGamePlayed(3, 0);
    g_Shell.SetStoredPlayTime(500);
    // Moving the clock on makes a stale clock start show: the play time would then read 7 seconds
    // or more instead of 0.
    plat::headless::Advance(7000);
    g_Shell.Reset();
    EXPECT_EQ(g_Shell.nGetProtagonistId(), 1101);
    EXPECT_EQ(g_Shell.nGetStoredPlace(), 275u);
    EXPECT_EQ(g_Shell.nGetOptions(), 2);
    EXPECT_EQ(g_Shell.GetBgmVolume(), 8u);
    EXPECT_EQ(g_Shell.GetSeVolume(), 10u);
    EXPECT_EQ(g_GameSound.IsBGMEnabled(), 1);
    EXPECT_EQ(g_GameSound.Engine()->MusicVolume(), 8);
    EXPECT_EQ(g_GameSound.GetSEVolumeOffset(), 0);
    EXPECT_EQ(g_Shell.nGetMiniGameSkipMask(), 0u);
    EXPECT_EQ(g_Shell.nGetPlayTime(), 0u);
    EXPECT_EQ(g_Shell.nGetClockStart(), plat::GetTicks());
    // The block is read as raw bytes because its filler counts too: bytes 62 to 71 must hold 0xCD
    // and bytes 4 to 23 zero, so that a saved game has the same content there each time.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&g_Shell.SavedBlock());
    for (int i = 62; i < 72; ++i) EXPECT_EQ(bytes[i], 0xCD) << i;
    for (int i = 4; i < 24; ++i) EXPECT_EQ(bytes[i], 0) << i;
}

// Each value is found at a fixed offset, low byte first: 3600 is 0x0E10, so byte 0 is 0x10 and
// byte 1 is 0x0E. The ten recent places take two bytes each from offset 24, and marked place 4
// lies at 52. Moving a field breaks these offsets and with them existing saves.
TEST_F(GameShell, TheSavedBlockIsSeventyTwoBytesThatComeBackAsTheyWent) {
    g_Shell.Reset();
    g_Shell.SetStoredPlayTime(3600);
    g_Shell.SetProtagonistId(517);
    g_Shell.SetCurrentPlace(190);
    g_Shell.SetDestinationCode(39);
    g_Shell.AddRecentPlace(12);
    g_Shell.SetMarkedPlace(4, 260);
    CSaveMemoryStream out;
    out.OpenForWrite();
    ASSERT_EQ(g_Shell.bSave(out), 1);
    ASSERT_EQ(out.Bytes().size(), 72u);
    const std::vector<uint8_t> bytes = out.Bytes();
    EXPECT_EQ(bytes[0] | bytes[1] << 8, 3600);
    EXPECT_EQ(bytes[24] | bytes[25] << 8, 12);
    EXPECT_EQ(bytes[52] | bytes[53] << 8, 260);
    EXPECT_EQ(bytes[54] | bytes[55] << 8, 517);
    EXPECT_EQ(bytes[58] | bytes[59] << 8, 190);
    EXPECT_EQ(bytes[60], 39);
    // The shell is changed before loading, so that a load that did nothing could not pass the
    // checks below.
    g_Shell.Reset();
    g_Shell.SetProtagonistId(1);
    CSaveMemoryStream in;
    in.OpenForRead(bytes);
    ASSERT_EQ(g_Shell.bLoad(in), 1);
    EXPECT_EQ(0, std::memcmp(&g_Shell.SavedBlock(), bytes.data(), 72));
    EXPECT_EQ(g_Shell.nGetProtagonistId(), 517);
    // A stream that ends early leaves the block as it was.
    CSaveMemoryStream shortStream;
    // The first 40 of the 72 bytes end inside the recent places, which run from 24 to 43, so the
    // read comes up short and the load must return 0.
    shortStream.OpenForRead(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 40));
    EXPECT_EQ(g_Shell.bLoad(shortStream), 0);
    EXPECT_EQ(g_Shell.nGetProtagonistId(), 517);
}

// Adding a place takes out its earlier entry, if there is one, and puts it in front. With {1, 2,
// 3}, adding 3 gives {3, 1, 2} and the count stays 3. Only a new place in a full list of ten drops
// the last entry: adding 20 to 0..9 loses 9, while adding 4 just shifts 0..3 back by one.
TEST_F(GameShell, RecentPlacesMoveToTheFrontWithoutDuplicatesAndTheOldestFallsOut) {
    struct Case {
        std::vector<uint16_t> before;  // leading entries; the rest empty (274)
        uint32_t added;
        std::vector<uint16_t> after;
    } const cases[] = {
        {{}, 5, {5}},
        {{1, 2, 3}, 4, {4, 1, 2, 3}},
        {{1, 2, 3}, 3, {3, 1, 2}},
        {{1, 2, 3}, 1, {1, 2, 3}},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 20, {20, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 9, {9, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 4, {4, 0, 1, 2, 3, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        // The list as a saved game brings it.
        ShellSaveRecord block{};
        // Unused entries need 274 written explicitly, since the zeroed block would otherwise list
        // place 0, which is a real entry in these cases.
        for (int i = 0; i < SHELL_RECENT_PLACES; ++i)
            block.recentPlaces[i] = i < static_cast<int>(c.before.size()) ? c.before[static_cast<size_t>(i)] : 274;
        CSaveMemoryStream in;
        const auto* raw = reinterpret_cast<const uint8_t*>(&block);
        in.OpenForRead(std::vector<uint8_t>(raw, raw + sizeof block));
        ASSERT_EQ(g_Shell.bLoad(in), 1);
        ASSERT_EQ(g_Shell.CountRecentPlaces(), static_cast<int>(c.before.size()));
        g_Shell.AddRecentPlace(c.added);
        // The count is asserted before the entries are compared, as it shows whether the add grew
        // the list or only reordered it.
        ASSERT_EQ(g_Shell.CountRecentPlaces(), static_cast<int>(c.after.size())) << c.added;
        for (size_t i = 0; i < c.after.size(); ++i) EXPECT_EQ(g_Shell.GetRecentPlace(static_cast<int>(i)), c.after[i]);
    }
}

// GetCurrentPlace answers 275, no place, in the other scene kinds, but that only masks the value:
// the stored place is still 190 at the end, after all the kinds have been tried.
TEST_F(GameShell, TheCurrentPlaceCountsOnlyInThePlaceViewAndFacilityScenes) {
    g_Shell.SetCurrentPlace(190);
    // A new game's first scene is the place view.
    EXPECT_EQ(g_Navigator.sceneKind, static_cast<uint32_t>(SCENE_PLACE_VIEW));
    const struct {
        uint32_t kind;
        int32_t place;
    } cases[] = {{SCENE_PLACE_VIEW, 190},
                 {SCENE_WORLD_MAP, 275},
                 {SCENE_ROUTE_TRAVEL, 275},
                 {SCENE_FACILITY, 190},
                 {SCENE_NONE, 275}};
    for (const auto& c : cases) {
        g_Navigator.sceneKind = c.kind;
        EXPECT_EQ(g_Shell.GetCurrentPlace(), c.place) << c.kind;
    }
    EXPECT_EQ(g_Shell.nGetStoredPlace(), 190u);
}

// Elapsed time is an unsigned 32-bit difference, so it stays right when the tick count wraps.
// 0xFFFFFC18 is 1,000 below the wrap and 0x5DC is 1,500, so 2,500 ms have passed; the half second
// is dropped and 100 stored seconds become 102. A signed or widened subtraction would break the
// wrapped cases.
TEST_F(GameShell, ThePlayClockCountsWholeSecondsAcrossTheTickCountsWrap) {
    struct Case {
        uint32_t now, clockStart, seconds;
    } const cases[] = {
        {0x000005DC, 0xFFFFFC18, 102},  // 2,500 ms ago, across the wrap
        {0x000005DC, 0x000001F4, 101},  // 1,000 ms ago
        {0x000003E8, 0xFFFFFC18, 102},  // exactly 2,000 ms ago, across the wrap
        {0x00000000, 0xFFFFFC18, 101},  // exactly 1,000 ms ago, at the wrap
    };
    for (const Case& c : cases) {
        plat::headless::Reset(c.now);
        g_Shell.SetStoredPlayTime(100);
        g_Shell.SetClockStart(c.clockStart);
        EXPECT_EQ(g_Shell.nGetPlayTime(), c.seconds) << std::hex << c.now << " " << c.clockStart;
    }
}

TEST_F(GameShell, OptionBitsRequestsAndMiniGames) {
    // From the default settings, whatever an earlier game left: every mini
    // game played.
    g_Shell.Reset();
    ASSERT_EQ(g_Shell.nGetMiniGameSkipMask(), 0u);
    g_Shell.SetOptions(0);
    // Any nonzero argument must set just bit 0. With bit 3 from the next call that makes 0x9;
    // storing the 7 as it is would give 0xF.
    g_Shell.SetWindowed(7);
    g_Shell.SetFixedYesNoPosition(1);
    EXPECT_EQ(g_Shell.nGetOptions(), 0x9);
    EXPECT_EQ(g_Shell.bIsWindowed(), 1);
    g_Shell.SetWindowed(0);
    EXPECT_EQ(g_Shell.nGetOptions(), 0x8);
    // The mask holds the games not yet played, so passing 0 sets the game's bit. Game 16 needs bit
    // 16, which would be lost if the mask were cut to 16 bits.
    g_Shell.SetMiniGamePlayed(16, 0);
    EXPECT_EQ(g_Shell.bIsMiniGamePlayed(16), 0);
    EXPECT_EQ(g_Shell.nGetMiniGameSkipMask(), 1u << 16);
    uint8_t words[8];
    g_Shell.SaveSettingsToSystemFile(words);
    // A second shell does the loading, so the options and the mask can only have come from the
    // eight bytes.
    CGameShell other;
    other.LoadSettingsFromSystemFile(words);
    EXPECT_EQ(other.nGetOptions(), 0x8);
    EXPECT_EQ(other.nGetMiniGameSkipMask(), 1u << 16);
    g_Shell.RequestLoad(3);
    EXPECT_EQ(g_Shell.nGetRequestCode(), REQUEST_LOAD);
    EXPECT_EQ(g_Shell.nGetLoadSlot(), 3u);
    g_Shell.ClearRequest();
}

// Each kind of fort has its own index table, and 0x7fffffff answers for a facility that kind does
// not list. Callers must test for it before using the result as an array index.
TEST(FacilityNames, ShortNamesAndIndexesOfTheFortFacilities) {
    EXPECT_STREQ(GetFacilityShortName(0), "\xAB\xB0");  // 城
    EXPECT_STREQ(GetFacilityShortName(31), "");
    EXPECT_EQ(GetCastleFacilityIndex(2), 2u);
    EXPECT_EQ(GetCastleFacilityIndex(3), 0x7fffffffu);
    EXPECT_EQ(GetMountainFortFacilityIndex(25), 3u);
    EXPECT_EQ(GetMountainFortFacilityIndex(21), 0x7fffffffu);
    EXPECT_EQ(GetSeaFortFacilityIndex(30), 4u);
    EXPECT_EQ(GetSeaFortFacilityIndex(31), 0x7fffffffu);
}

}  // namespace
