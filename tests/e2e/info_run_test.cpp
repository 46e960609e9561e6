// A new sample game: the status panel's "情報" opens the information menu,
// whose "人物情報" shows the protagonist's sheet over the place view.
#include "tests/e2e/run_fixture.h"

namespace {

using e2e::HeadlessRun;

// Title, "新遊戲", the opening's narration, question (yes) and greeting: the
// place view from 16500 on the script's clock.
struct PlaceViewScript {
    PlaceViewScript() {
        int at = 0;
        text = e2e::NewGameScript(at, false);
        shift = at - 2500 - 5000;
        for (const auto& [t, what] : e2e::kOpeningToTheFirstTown) Line(t, what);
    }
    void Line(int t, const std::string& what) { text += std::to_string(t + shift) + " " + what + "\n"; }
    // "情報" of the status panel, the menu's "主角" and its "人物情報": the
    // protagonist's sheet stands from 20000 on.
    void OpenTheSheet() {
        Line(17100, "move 659 28");
        Line(17200, "ldown 659 28");
        Line(17300, "lup 659 28");
        Line(18000, "move 580 117");
        Line(18300, "move 590 117");
        Line(19000, "move 700 117");
        Line(19400, "ldown 700 117");
        Line(19500, "lup 700 117");
    }
    std::string text;
    int shift = 0;
};

TEST_F(HeadlessRun, TheInformationMenuShowsTheProtagonistsSheet) {
    const std::string captures = std::string(TESSALY_BIN_DIR) + "/../captures";
    std::filesystem::create_directories(captures);
    // Then "情報" of the status panel, the menu's "主角" and its "人物情報";
    // a right click closes the sheet.
    PlaceViewScript script;
    auto Line = [&](int t, const std::string& what) { script.Line(t, what); };
    script.OpenTheSheet();
    Line(20000, "capture e2e_info_person");
    Line(20100, "rdown 300 300");
    Line(20200, "rup 300 300");
    Line(21000, "capture e2e_info_closed");
    Run(script.text, "--capture-dir '" + captures + "'");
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
    // talk box and its name plate stood, the town's grass shows (the box's
    // paper is warm, its red at least its green), between the facility
    // buttons' houses and above their strip.
    for (const auto& p : {std::pair{695, 472}, std::pair{688, 495}, std::pair{584, 495}}) {
        const uint32_t c = closed.At(p.first, p.second);
        EXPECT_GT(c >> 8 & 0xff, c >> 16 & 0xff) << p.first << "," << p.second;
    }
}

// The portrait of the status panel opens the protagonist's person window
// over the place view; a right click closes it again.
TEST_F(HeadlessRun, ThePanelsPortraitOpensThePersonWindow) {
    const std::string captures = std::string(TESSALY_BIN_DIR) + "/../captures";
    std::filesystem::create_directories(captures);
    PlaceViewScript script;
    auto Line = [&](int t, const std::string& what) { script.Line(t, what); };
    Line(16800, "capture e2e_panel_place_view");
    Line(17100, "move 50 50");
    Line(17200, "ldown 50 50");
    Line(17300, "lup 50 50");
    Line(19000, "capture e2e_panel_person");
    Line(19100, "rdown 300 300");
    Line(19200, "rup 300 300");
    Line(20500, "capture e2e_panel_person_closed");
    Run(script.text, "--capture-dir '" + captures + "'");
    e2e::Picture view, shown, closed;
    ASSERT_TRUE(e2e::ReadPng(captures + "/e2e_panel_place_view.png", view)) << errors_;
    ASSERT_TRUE(e2e::ReadPng(captures + "/e2e_panel_person.png", shown)) << errors_;
    ASSERT_TRUE(e2e::ReadPng(captures + "/e2e_panel_person_closed.png", closed)) << errors_;
    int differ = 0, back = 0;
    for (const auto& p : {std::pair{100, 30}, std::pair{200, 200}, std::pair{200, 450}, std::pair{480, 150}}) {
        differ += shown.At(p.first, p.second) != view.At(p.first, p.second);
        back += closed.At(p.first, p.second) == view.At(p.first, p.second);
    }
    EXPECT_EQ(differ, 4);
    EXPECT_EQ(back, 4);
}

// The sheet closed with its "關閉", the information menu shows again; a click
// on "出去" outside it closes the menu and goes on to the button at once,
// also a quick click whose press and release come before the game looks.
TEST_F(HeadlessRun, AQuickClickAfterTheSheetClosedGoesOnToTheButtonBelowTheMenu) {
    const std::string captures = std::string(TESSALY_BIN_DIR) + "/../captures";
    std::filesystem::create_directories(captures);
    PlaceViewScript script;
    auto Line = [&](int t, const std::string& what) { script.Line(t, what); };
    script.OpenTheSheet();
    Line(20100, "click 750 557");  // the sheet's "關閉"
    Line(20300, "capture e2e_info_menu_again");
    Line(20400, "click 756 402");  // "出去", press and release at once
    Line(22500, "capture e2e_info_went_out");
    Run(script.text, "--capture-dir '" + captures + "'");
    e2e::Picture again, out;
    ASSERT_TRUE(e2e::ReadPng(captures + "/e2e_info_menu_again.png", again)) << errors_;
    ASSERT_TRUE(e2e::ReadPng(captures + "/e2e_info_went_out.png", out)) << errors_;
    // Before the click the facility buttons' houses stand at the bottom;
    // after it the talk box of his leaving covers them (its paper is warm,
    // its red at least its green, and one colour all over).
    const uint32_t paper = out.At(450, 560);
    EXPECT_GE(paper >> 16 & 0xff, paper >> 8 & 0xff);
    for (const auto& p : {std::pair{450, 560}, std::pair{600, 560}, std::pair{750, 560}}) {
        EXPECT_NE(again.At(p.first, p.second), out.At(p.first, p.second)) << p.first << "," << p.second;
        EXPECT_EQ(out.At(p.first, p.second), paper) << p.first << "," << p.second;
    }
}

}  // namespace
