// The mini-games' plain screens: each entry shows its icon and label until a
// click and ends with the score 50; the talk panel's time-up flag.
#include "minigames/mini_game_frame.h"
#include "minigames/mini_game_screen.h"
#include "minigames/mini_games.h"
#include "minigames/skill_games.h"
#include "tests/ui/sample_screen_fixture.h"

#include <gtest/gtest.h>

namespace {

class MiniGameScreens : public SampleScreenTest {};

TEST_F(MiniGameScreens, EachEntryShowsItsScreenUntilAClick) {
    struct Case {
        int (*play)();
        int entry;
    };
    const Case cases[] = {
        {[] { return PlayDebateGame(635, 10, 1101, 144); }, 5},
    };
    for (const Case& c : cases) {
        Script(At(300) + "capture minigame-entry-" + std::to_string(c.entry) + "\n" + Click(500, 400, 300));
        EXPECT_EQ(c.play(), 50) << c.entry;
        EXPECT_EQ(GetLastMiniGameEntryShown(), c.entry);
        EXPECT_TRUE(plat::headless::ScriptDone()) << c.entry;
    }
    EXPECT_EQ(GetMiniGameIconId(14), 536598u);
    EXPECT_EQ(GetMiniGameIconId(15), 536602u);
    EXPECT_EQ(GetMiniGameIconId(18), 0u);
}

TEST(MiniGameTimeUp, FollowsThePanelsFlagBitZero) {
    CMiniGameTalkPanel panel;
    EXPECT_EQ(bIsMiniGameTimeUp(&panel), 0);
    panel.flags = CMiniGameTalkPanel::kWaiting;
    EXPECT_EQ(bIsMiniGameTimeUp(&panel), 0);
    panel.flags |= CMiniGameTalkPanel::kEndWait;
    EXPECT_EQ(bIsMiniGameTimeUp(&panel), 1);
    EXPECT_EQ(bIsMiniGameTimeUp(nullptr), 0);
}

}  // namespace
