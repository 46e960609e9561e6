#include "info/tactic_list.h"
#include "engine/big5.h"
#include "tests/info/info_fixture.h"
#include "ui/message_window.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using TacticList = InfoTest;

constexpr uint32_t kIds[] = {7, 27, 36};
constexpr uint8_t kUsable[] = {1, 0, 1};
// The dialog is 700 wide and 466 high, centred; its rows start at (14, 82).
constexpr int kRowX = 50 + 14 + 60, kRowTop = 67 + 82;
int RowY(int row) { return kRowTop + 20 * row + 10; }

// The tutorial battle's list (mode 4) never answers a tactic, and an empty
// list answers none at once.
TEST_F(TacticList, TheTutorialModeAndAnEmptyListAnswerNone) {
    EXPECT_EQ(nChooseTactic(4, kIds, kUsable, 3, 0, 0, 7, 400), 61);
    EXPECT_EQ(nChooseTactic(1, kIds, kUsable, 0, 0, 0, 7, 400), 61);
}

// A click on a tactic that cannot be used now says so (12744 in the field,
// 12743 in the siege, whose list describes the tactics for a siege) and
// leaves the list open; a usable one is then chosen.
TEST_F(TacticList, AnUnusableRowSaysSoAndTheListStaysOpen) {
    for (int mode : {1, 3}) {
        const std::string name = mode == 1 ? "tactic-list" : "tactic-list-siege";
        ForgetCaptured(name);
        ForgetCaptured(name + "-unusable");
        Script(At(300) + "capture " + name + "\n" + Click(500, kRowX, RowY(1)) + At(900) + "capture " + name +
               "-unusable\n" + Click(1100, 400, 300) + Click(1500, kRowX, RowY(2)));
        EXPECT_EQ(nChooseTactic(mode, kIds, kUsable, 3, 3, 2, 61, 400), 36) << mode;
        EXPECT_TRUE(plat::headless::ScriptDone()) << mode;
        // The words came over the list, which still stands.
        EXPECT_GT(e2e::Differing(Captured(name), Captured(name + "-unusable"), {0, 0, 800, 600}), 500) << mode;
        EXPECT_GT(e2e::Colours(Captured(name + "-unusable"), {50, 67, 700, 466}), 60) << mode;
        const std::string said = g_MessageWindow.GetLastText();
        EXPECT_NE(said.find(Big5("此刻無法")), std::string::npos) << mode;
        EXPECT_EQ(said.find(Big5("城戰")) != std::string::npos, mode == 3) << mode;
    }
}

// For information a click on a row opens the tactic's card over the list,
// also when the list stands high (the army deployment window's 0x600);
// closing it leaves the list, which then answers no tactic.
TEST_F(TacticList, ForInformationARowOpensTheTacticsCard) {
    for (uint32_t z : {400u, 0x600u}) {
        ForgetCaptured("tactic-list-card");
        ForgetCaptured("tactic-list-after-card");
        Script(Click(300, kRowX, RowY(0)) + At(700) + "capture tactic-list-card\n" + Click(800, 400, 300, "r") +
               At(1000) + "capture tactic-list-after-card\n" + Click(1100, 400, 300, "r"));
        EXPECT_EQ(nChooseTactic(0, kIds, kUsable, 3, 0, 0, 27, z), 61) << z;
        EXPECT_TRUE(plat::headless::ScriptDone()) << z;
        // The card stood over the list that stays after it.
        EXPECT_GT(e2e::Differing(Captured("tactic-list-after-card"), Captured("tactic-list-card"), {0, 0, 800, 600}),
                  5000)
            << z;
    }
}

// The footer shows one pip per use, lit for each use left; without uses
// there is no footer.
TEST_F(TacticList, TheFooterShowsOnePipPerUseLitForTheUsesLeft) {
    TacticListData data;
    data.mode = 1;
    data.ids = {7, 27, 36};
    data.usable = {1, 0, 1};
    data.usesTotal = 3;
    data.usesLeft = 2;
    CTacticColumnModel columns(data);
    CTacticListWindow window(data, columns);
    window.Create(400, 0);
    ASSERT_NE(window.background, nullptr);
    const int y = 466 - 56 + 4 + 8;
    auto pip = [&](int i) { return window.background->GetPixel16(CPoint{160 + 16 * i + 8, y}); };
    EXPECT_EQ(pip(0), pip(1));
    EXPECT_NE(pip(1), pip(2));  // the spent use
    EXPECT_NE(pip(2), pip(3));  // past the last use: the plate
    EXPECT_NE(pip(0), pip(3));
    const uint16_t lit = pip(0);
    window.Destroy();

    data.usesTotal = 0;
    CTacticListWindow bare(data, columns);
    bare.Create(400, 0);
    ASSERT_NE(bare.background, nullptr);
    EXPECT_NE(bare.background->GetPixel16(CPoint{160 + 8, y}), lit);
    bare.Destroy();
}

}  // namespace
