// The mini-games' practice icons by entry; the talk panel's time-up flag.
#include "minigames/mini_game_frame.h"
#include "minigames/mini_game_screen.h"
#include "minigames/mini_games.h"
#include "minigames/skill_games.h"
#include "tests/ui/sample_screen_fixture.h"

#include <gtest/gtest.h>

namespace {

// Checks two lookups by value: the practice icon for an entry, where entry 18 has none and gives
// 0, and whether a talk panel reports time up.
class MiniGameScreens : public SampleScreenTest {};

TEST_F(MiniGameScreens, PracticeIconsByEntry) {
    EXPECT_EQ(GetMiniGameIconId(14), 536598u);
    EXPECT_EQ(GetMiniGameIconId(15), 536602u);
    EXPECT_EQ(GetMiniGameIconId(18), 0u);
}

TEST(MiniGameTimeUp, FollowsThePanelsFlagBitZero) {
    CMiniGameTalkPanel panel;
    EXPECT_EQ(bIsMiniGameTimeUp(&panel), 0);
    panel.flags = CMiniGameTalkPanel::kWaiting;
    EXPECT_EQ(bIsMiniGameTimeUp(&panel), 0);
    // The waiting flag alone gives 0; adding kEndWait beside it turns the answer to 1.
    panel.flags |= CMiniGameTalkPanel::kEndWait;
    EXPECT_EQ(bIsMiniGameTimeUp(&panel), 1);
    EXPECT_EQ(bIsMiniGameTimeUp(nullptr), 0);
}

}  // namespace
