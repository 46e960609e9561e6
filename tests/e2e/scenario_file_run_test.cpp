// A new game from a program folder whose first scenario file is damaged: the
// player is told in the error box, the support log says which file, and the
// title menu still works.
#include "tests/e2e/run_fixture.h"

#include <algorithm>

namespace {

namespace fs = std::filesystem;

using ScenarioFileRun = e2e::HeadlessRun;

bool ScenarioFileRunTileRed(uint32_t c) {
    const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    return r > 120 && r > g + 50 && r > b + 60;
}

TEST_F(ScenarioFileRun, ADamagedScenarioIsReportedAndTheTitleMenuStaysUsable) {
    struct Case {
        const char* what;
        bool keepHead;      // the first 4096 bytes kept, the rest cut off
        const char* steps;  // after "重新開始", ending on the title menu
    } cases[] = {
        // The list still shows the scenario from its header; choosing it
        // fails, and a right click leaves the list.
        {"cut short", true, "9000 move 626 106\n9050 ldown 626 106\n9150 lup 626 106\n12000 rclick 400 300\n"},
        // Not even the header can be read: no list at all.
        {"zeroed", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_ / "program");
        fs::remove_all(dir_ / "home");
        fs::create_directories(dir_ / "home");
        SetSetting("MovieMode", 1);
        const fs::path folder = CopyProgramFolderWithout("");
        const fs::path scenario = folder / "TW/Snr1_TW.QZR";
        std::string bytes = e2e::Slurp(scenario);
        ASSERT_GT(bytes.size(), 4096u);
        if (c.keepHead) bytes.resize(4096);
        else bytes.assign(bytes.size(), '\0');
        std::ofstream(scenario, std::ios::binary | std::ios::trunc) << bytes;

        // The captures of the case before are gone: each case shows its own.
        const fs::path captures = dir_ / "captures";
        fs::remove_all(captures);
        fs::create_directories(captures);
        std::string script =
            "4000 move 400 300\n4050 ldown 400 300\n4150 lup 400 300\n"
            "6500 move 113 186\n6550 ldown 113 186\n6650 lup 113 186\n0 answer ok\n";
        script += c.steps;
        script += "14000 capture title-menu\n" TITLE_MENU_QUIT(15000, 15100);
        EXPECT_EQ(RunFrom(folder, script, "--capture-dir '" + captures.string() + "'"), 1) << errors_;

        const std::string boxes = e2e::Slurp(captures / "messagebox.log");
        EXPECT_NE(boxes.find("Snr1_TW.QZR"), std::string::npos) << boxes;
        const std::string log = e2e::Slurp(dir_ / "home/Documents/VOLN/Orvane Tessaly/SAVEDATA/SUPPORT.LOG");
        EXPECT_NE(log.find("TW\\Snr1_TW.QZR"), std::string::npos);
        // The title menu is back: the red tile of "重新開始" at its top left
        // (lit or not).
        e2e::Picture menu, box;
        ASSERT_TRUE(e2e::ReadPng(captures / "title-menu.png", menu));
        EXPECT_GT(e2e::Count(menu, e2e::Area{40, 80, 150, 200}, ScenarioFileRunTileRed), 5000);
        // The box stands over a screen of the game (the scenario list or the
        // new game's backdrop), not over a black page.
        ASSERT_TRUE(e2e::ReadPng(captures / "messagebox-1.png", box));
        int black = 0;
        for (int y = 60; y < 560; y += 20)
            for (int x = 10; x < 150; x += 20) black += box.At(x, y) == 0;
        EXPECT_LT(black, 10);
    }
}


// A scenario whose tail is zeroed from byte 44,964 on: what follows reads as
// empty records, the header and the opening still work. A new game on it
// goes out of the first town onto the world map, where the protagonist's
// belongings are looked up, and walks across it; the run ends normally (the
// sanitizer build runs the same test and reports any overrun there).
TEST_F(ScenarioFileRun, AScenarioWithAZeroedTailStillPlaysToTheWorldMapAndAcrossIt) {
    fs::create_directories(dir_ / "home");
    SetSetting("MovieMode", 1);
    const fs::path folder = CopyProgramFolderWithout("");
    const fs::path scenario = folder / "TW/Snr1_TW.QZR";
    std::string bytes = e2e::Slurp(scenario);
    constexpr size_t kZeroedFrom = 44964;
    ASSERT_GT(bytes.size(), kZeroedFrom + 1000);
    std::fill(bytes.begin() + kZeroedFrom, bytes.end(), '\0');
    std::ofstream(scenario, std::ios::binary | std::ios::trunc) << bytes;

    const fs::path captures = dir_ / "captures";
    fs::create_directories(captures);
    int at = 0;
    std::string s = e2e::NewGameScript(at, false);
    // Whatever the opening says is clicked and keyed away.
    for (int i = 0; i < 8; ++i)
        s += e2e::ClickAt(at + 1500 * i, 300, 300) + std::to_string(at + 1500 * i + 700) + " key 13\n";
    at += 12000;
    s += std::to_string(at) + " capture town\n";
    // "出去", yes; the map's own talk advanced by Enter.
    s += e2e::ClickAt(at + 500, 756, 402);
    for (int i = 0; i < 5; ++i) s += std::to_string(at + 4000 + 1200 * i) + " key 13\n";
    at += 10500;
    s += std::to_string(at) + " capture map\n";
    // Across the map to the castle east of the town, yes to going there.
    s += e2e::ClickAt(at + 2000, 688, 252) + std::to_string(at + 3800) + " key 13\n";
    at += 10000;
    s += std::to_string(at) + " capture walked\n";
    s += std::to_string(at + 1000) + " close\n" + std::to_string(at + 1000) + " answer yes\n";
    EXPECT_EQ(RunFrom(folder, s, "--capture-dir '" + captures.string() + "'"), 1) << errors_;
    EXPECT_EQ(errors_.find("ERROR"), std::string::npos) << errors_;
    EXPECT_EQ(errors_.find("runtime error"), std::string::npos) << errors_;

    e2e::Picture town, map, walked;
    ASSERT_TRUE(e2e::ReadPng(captures / "town.png", town));
    ASSERT_TRUE(e2e::ReadPng(captures / "map.png", map));
    ASSERT_TRUE(e2e::ReadPng(captures / "walked.png", walked));
    // The map is up (painted land, no town) and the walk moved it.
    const auto land = [](uint32_t c) {
        const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
        return g > r + 10 && g > b + 30;
    };
    EXPECT_GT(e2e::Count(map, e2e::Area{0, 120, 500, 400}, land), 20000);
    EXPECT_GT(e2e::Differing(town, map, e2e::Area{0, 120, 600, 420}), 2000);
    EXPECT_GT(e2e::Differing(map, walked, e2e::Area{0, 120, 600, 420}), 2000);
}

}  // namespace
