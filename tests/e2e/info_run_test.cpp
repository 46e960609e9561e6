// A new sample game: the status panel's "情報" opens the information menu,
// whose "人物情報" shows the protagonist's sheet over the place view.
#include "tests/e2e/run_fixture.h"

namespace {

using e2e::HeadlessRun;

TEST_F(HeadlessRun, TheInformationMenuShowsTheProtagonistsSheet) {
    const std::string captures = std::string(TESSALY_BIN_DIR) + "/../captures";
    std::filesystem::create_directories(captures);
    // Title, "新遊戲", the opening's narration, question (yes) and greeting;
    // then "情報" of the status panel and the menu's "人物情報" (below its stop
    // row); a right click closes the sheet.
    int at = 0;
    std::string script = e2e::NewGameScript(at, false);
    const int shift = at - 2500 - 5000;
    script += std::to_string(7500 + shift) + " ldown 300 300\n";
    script += std::to_string(7600 + shift) + " lup 300 300\n";
    script += std::to_string(9500 + shift) + " key 13\n";
    script += std::to_string(11000 + shift) + " ldown 300 300\n";
    script += std::to_string(11100 + shift) + " lup 300 300\n";
    script += std::to_string(13000 + shift) + " ldown 300 300\n";
    script += std::to_string(13100 + shift) + " lup 300 300\n";
    script += std::to_string(15500 + shift) + " ldown 300 300\n";
    script += std::to_string(15600 + shift) + " lup 300 300\n";
    script += std::to_string(17100 + shift) + " move 738 44\n";
    script += std::to_string(17200 + shift) + " ldown 738 44\n";
    script += std::to_string(17300 + shift) + " lup 738 44\n";
    script += std::to_string(18000 + shift) + " move 600 103\n";
    script += std::to_string(18050 + shift) + " ldown 600 103\n";
    script += std::to_string(18150 + shift) + " lup 600 103\n";
    script += std::to_string(19000 + shift) + " capture e2e_info_person\n";
    script += std::to_string(19100 + shift) + " rdown 300 300\n";
    script += std::to_string(19200 + shift) + " rup 300 300\n";
    script += std::to_string(20000 + shift) + " capture e2e_info_closed\n";
    Run(script, "--capture-dir '" + captures + "'");
    e2e::Picture shown, closed;
    ASSERT_TRUE(e2e::ReadPng(captures + "/e2e_info_person.png", shown)) << errors_;
    ASSERT_TRUE(e2e::ReadPng(captures + "/e2e_info_closed.png", closed)) << errors_;
    // The sheet covers the place view: the header, the portrait, the
    // biography and the details panel differ from the view after it closed.
    int differ = 0;
    for (const auto& p : {std::pair{100, 30}, std::pair{200, 200}, std::pair{200, 450}, std::pair{480, 150}})
        differ += shown.At(p.first, p.second) != closed.At(p.first, p.second);
    EXPECT_EQ(differ, 4);
    // The opening's last words are gone once the events ended: where the
    // talk box and its name plate stood, the place view's bluish wall shows
    // (the box's paper is warm, red above blue).
    for (const auto& p : {std::pair{450, 530}, std::pair{600, 560}, std::pair{700, 485}}) {
        const uint32_t c = closed.At(p.first, p.second);
        EXPECT_GE(c & 0xff, c >> 16 & 0xff) << p.first << "," << p.second;
    }
}

}  // namespace
