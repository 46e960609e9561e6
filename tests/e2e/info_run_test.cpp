// A new sample game: the status panel's "情報" opens the information menu,
// whose "人物情報" shows the protagonist's sheet over the place view.
#include "tests/e2e/run_fixture.h"

namespace {

using e2e::HeadlessRun;

TEST_F(HeadlessRun, TheInformationMenuShowsTheProtagonistsSheet) {
    const std::string captures = std::string(TESSALY_BIN_DIR) + "/../captures";
    std::filesystem::create_directories(captures);
    // Title, "新遊戲", then "情報" of the status panel and the menu's "人物情報"
    // (below its stop row); a right click closes the sheet.
    const std::string script =
        "3000 ldown 400 300\n3100 lup 400 300\n"
        "3600 move 376 328\n3650 ldown 376 328\n3750 lup 376 328\n"
        "8100 move 738 44\n8200 ldown 738 44\n8300 lup 738 44\n"
        "9000 move 600 103\n9050 ldown 600 103\n9150 lup 600 103\n"
        "10000 capture e2e_info_person\n"
        "10100 rdown 300 300\n10200 rup 300 300\n"
        "11000 capture e2e_info_closed\n";
    Run(script, "--capture-dir '" + captures + "'");
    e2e::Picture shown, closed;
    ASSERT_TRUE(e2e::ReadPng(captures + "/e2e_info_person.png", shown)) << errors_;
    ASSERT_TRUE(e2e::ReadPng(captures + "/e2e_info_closed.png", closed)) << errors_;
    // The sheet covers the place view: the portrait, the details panel and
    // the close button differ from the view after it closed.
    int differ = 0;
    for (const auto& p : {std::pair{200, 200}, std::pair{600, 300}, std::pair{750, 558}, std::pair{100, 30}})
        differ += shown.At(p.first, p.second) != closed.At(p.first, p.second);
    EXPECT_EQ(differ, 4);
}

}  // namespace
