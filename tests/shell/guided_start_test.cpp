// The title menu's war guide on the headless screen: its menu under the
// guide's question, the adviser's yes/no question, and the guided start's
// fixed save loaded on yes.
#include "shell/guided_start.h"

#include "shell/background_layer.h"
#include "engine/waits.h"
#include "shell/game_shell.h"
#include "tests/shell/guide_menu_entry.h"
#include "tests/ui/sample_screen_fixture.h"
#include "ui/popup_menu.h"
#include "world/person.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/army_table.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int kEnter = 13, kEscape = 27;

class GuidedStartTest : public SampleScreenTest {
protected:
    void SetUp() override {
        SampleScreenTest::SetUp();
        if (HasFatalFailure()) return;
        g_Shell.SetProtagonistId(PERSON_NONE);
    }
    void TearDown() override {
        g_Shell.SetProtagonistId(PERSON_NONE);
        SampleScreenTest::TearDown();
    }
    // Keys after the wipe: the menu's, the question's, then Enter for each
    // line that follows.
    void Keys(const std::string& menu, const std::string& answer, const char* capture = nullptr) {
        std::string lines = menu;
        if (capture) lines = At(700) + "capture " + capture + "\n" + lines;
        lines += answer;
        for (int i = 0; i < 6; ++i) lines += At(1800 + 300 * i) + "key 13\n";
        Script(lines);
    }
    static std::string Key(uint64_t ms, int vk) { return At(ms) + "key " + std::to_string(vk) + "\n"; }
    // A click on entry `row` of the war guide's menu.
    static std::string Entry(uint64_t ms, int row) {
        const CPoint at = GuideMenuEntryPoint(row);
        return Click(ms, at.x, at.y);
    }
};

TEST_F(GuidedStartTest, YesLoadsTheGuidedStartAndPlayBegins) {
    Keys(Entry(1000, 1), Key(1400, kEnter));
    EXPECT_EQ(RunGuidedStartMenu(), 1);
    // The fixed save is the world now: a game of scenario 1 as person 517,
    // no longer the guide's scenario 2.
    EXPECT_EQ(g_Shell.nGetProtagonistId(), 517);
    EXPECT_EQ(g_Shell.nGetScenario(), 1);
    EXPECT_FALSE(g_MessageWindow.bIsOpen());
}

TEST_F(GuidedStartTest, NoOrACancelGoesBackToTheTitleOnTheGuidesScenario) {
    struct Case {
        const char* what;
        std::string menu, answer;
        uint64_t lines;  // the talk lines read after the menu, one Enter each
    } cases[] = {
        {"no to the question", Entry(1000, 1), Key(1400, kEscape), 2},
        {"the menu cancelled", Click(1000, 400, 300, "r"), "", 0},
    };
    for (const Case& c : cases) {
        g_Shell.SetProtagonistId(PERSON_NONE);
        Keys(c.menu, c.answer);
        const uint64_t start = plat::headless::Now();
        EXPECT_EQ(RunGuidedStartMenu(), 0) << c.what;
        // Each line waited for its Enter (at 1800, 2100, ... ms); none waited
        // past the last line.
        const uint64_t took = plat::headless::Now() - start;
        if (c.lines == 0) EXPECT_LT(took, 1800u) << c.what;
        else EXPECT_GE(took, 1800 + 300 * (c.lines - 1)) << c.what;
        EXPECT_LT(took, 1800 + 300 * c.lines) << c.what;
        // The guide plays on scenario 2 as person 517.
        EXPECT_EQ(g_Shell.nGetProtagonistId(), 517) << c.what;
        EXPECT_EQ(g_Shell.nGetScenario(), 2) << c.what;
        EXPECT_FALSE(g_MessageWindow.bIsOpen()) << c.what;
        // The Enters left over run out before the next case.
        WaitTenths(400);
        ui->FlushInput();
    }
}

}  // namespace

namespace {

// The field-battle entry runs the tutorial battle; declined, it comes back
// to the title on the guide's scenario without an army.
TEST_F(GuidedStartTest, TheDeclinedTutorialBattleGoesBackToTheTitle) {
    Script(Entry(1000, 0) + Key(1500, kEnter) + Key(2000, kEnter) + Key(2500, kEscape) + Key(3000, kEnter) +
           Key(3500, kEnter));
    EXPECT_EQ(RunGuidedStartMenu(), 0);
    EXPECT_EQ(g_MessageWindow.GetLastText(), g_MessageText.GetText(12011));
    EXPECT_EQ(g_Shell.nGetScenario(), 2);
    EXPECT_EQ(g_Shell.nGetProtagonistId(), 517);
    EXPECT_FALSE(g_MessageWindow.bIsOpen());
    for (int i = 5; i < 25; ++i) EXPECT_FALSE(GetArmyByIndex(i).IsActive()) << i;
}

// Accepted, the tutorial battle runs to its end; its armies are gone and the
// guide's scenario is loaded again.
TEST_F(GuidedStartTest, TheTutorialBattleRunsAndTheGuidesScenarioComesBack) {
    std::string lines = Entry(1000, 0);
    for (int i = 0; i < 800; ++i) lines += Key(1500 + 250 * static_cast<uint64_t>(i), kEnter);
    Script(lines);
    EXPECT_EQ(RunGuidedStartMenu(), 0);
    EXPECT_EQ(g_MessageWindow.GetLastText(), g_MessageText.GetText(12136));
    EXPECT_EQ(g_Shell.nGetScenario(), 2);
    EXPECT_FALSE(g_MessageWindow.bIsOpen());
    for (int i = 5; i < 25; ++i) EXPECT_FALSE(GetArmyByIndex(i).IsActive()) << i;
    WaitTenths(400);
    ui->FlushInput();
}

TEST_F(GuidedStartTest, TheGuidesMenuStandsOverTheBackdrop) {
    Script(At(1200) + "capture guided_start_menu\n" + Click(1500, 400, 300, "r"));
    EXPECT_EQ(RunGuidedStartMenu(), 0);
    // The adviser's question.
    Keys(Entry(1000, 1) + At(1300) + "capture guided_start_question\n", Key(1400, kEscape));
    EXPECT_EQ(RunGuidedStartMenu(), 0);
}

}  // namespace
