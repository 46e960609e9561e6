// The siege screen on a sample siege fought by the player's army: opening on
// its first area, the area buttons by scale class, the modes and the message
// line, refreshing and closing; each mode captured.
#include "siege/siege_screen.h"

#include "siege_screen_fixture.h"

#include "engine/controls.h"
#include "shell/game_shell.h"
#include "tests/fieldbattle/battle_setup.h"
#include "tests/ui/sample_screen_fixture.h"
#include "ui/message_text.h"
#include "ui/text_button.h"
#include "world/army_table.h"
#include "world/land_map.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class SiegeScreenTest : public siegetest::SiegeScreenFixture {};

TEST_F(SiegeScreenTest, OpensOnTheProtagonistsAreaWithItsButtonsAndModes) {
    CWarRecord& r = Siege(6, 0, AREA_MAIN_GATE);
    ASSERT_EQ(r.GetPlayerSide(), 1);
    OpenSiegeScreen(&r);
    ASSERT_NE(g_SiegeScreen, nullptr);
    EXPECT_EQ(IsSiegeScreenOf(&r), 1);
    EXPECT_EQ(IsSiegeScreenOf(&GetWarTable().GetRecordClamped(1)), 0);
    EXPECT_EQ(g_SiegeScreen->selectedArea, AREA_MAIN_GATE);
    const int s = GetPlaceById(6).GetScaleClass();
    const CPoint gate = GetSiegeAreaButtonPoint(s, AREA_BACK_GATE);
    ASSERT_NE(g_SiegeScreen->areaButtons[AREA_BACK_GATE], nullptr);
    EXPECT_EQ(g_SiegeScreen->areaButtons[AREA_BACK_GATE]->x, gate.x);
    EXPECT_EQ(g_SiegeScreen->areaButtons[AREA_BACK_GATE]->y, 506);
    // Mode 0: the council, with "請教意見" for the commander of the player's side.
    EXPECT_STREQ(g_SiegeScreen->message, g_MessageText.GetText(12525));
    for (CTextButton* b : g_SiegeScreen->councilButtons) EXPECT_TRUE(b && b->bIsVisible());
    EXPECT_EQ(g_SiegeScreen->councilButtons[4]->y, 360 + 160);
    EXPECT_TRUE(g_SiegeScreen->infoButton->bIsVisible());
    Shoot("siege_screen_council");
    const char* names[] = {"council", "orders", "deployment", "battle_menu", "battle", "works", "position_pick",
                           "unit_pick"};
    for (int mode = 1; mode <= 7; ++mode) {
        g_SiegeScreen->SetMode(mode);
        EXPECT_FALSE(g_SiegeScreen->councilButtons[0]->bIsVisible()) << mode;
        EXPECT_EQ(g_SiegeScreen->ordersButtons[0]->bIsVisible(), mode == SIEGE_MODE_ORDERS ? 1 : 0);
        EXPECT_EQ(g_SiegeScreen->battleButtons[0]->bIsVisible(), mode == SIEGE_MODE_BATTLE_MENU ? 1 : 0);
        EXPECT_EQ(g_SiegeScreen->backButton->bIsVisible(), mode == 2 || mode == 5 ? 1 : 0);
        Shoot(std::string("siege_screen_") + names[mode]);
        if (mode == SIEGE_MODE_DEPLOYMENT) {
            EXPECT_STREQ(g_SiegeScreen->message, g_MessageText.GetText(12526));
        }
        if (mode == SIEGE_MODE_BATTLE) {
            EXPECT_EQ(g_SiegeScreen->message[0], 0);
            // Commands are ignored in battle.
            UiEventRecord ev;
            ev.code = kEventLeftClick;
            ev.result = 51;
            g_SiegeScreen->OnEvent(ev);
            EXPECT_EQ(g_SiegeScreen->mode, SIEGE_MODE_BATTLE);
        }
    }
    g_SiegeScreen->SetMode(SIEGE_MODE_COUNCIL);
    EXPECT_STREQ(g_SiegeScreen->message, g_MessageText.GetText(12525));
    // The markers of the gate: the defenders above, the attackers below.
    EXPECT_TRUE(g_SiegeScreen->markers[0].shown);
    EXPECT_EQ(g_SiegeScreen->markers[0].window->y, 169);
    EXPECT_EQ(g_SiegeScreen->markers[5].window->y, 310);
    EXPECT_FALSE(g_SiegeScreen->markers[20].shown);
    // An area button selects its area.
    UiEventRecord ev;
    ev.code = kEventLeftClick;
    ev.result = 27 + AREA_MAIN_KEEP;
    g_SiegeScreen->OnEvent(ev);
    EXPECT_EQ(g_SiegeScreen->selectedArea, AREA_MAIN_KEEP);
    EXPECT_FALSE(g_SiegeScreen->markers[0].shown);
    RefreshSiegeScreen(&r);
    CloseSiegeScreen();
    EXPECT_EQ(g_SiegeScreen, nullptr);
    EXPECT_EQ(IsSiegeScreenOf(&r), 0);
    CloseSiegeScreen();  // nothing open: nothing happens
}

TEST_F(SiegeScreenTest, AScreenWithoutTheProtagonistsUnitOpensOnTheKeep) {
    CWarRecord& r = Siege(6, 0, AREA_RING);
    g_Shell.SetProtagonistId(PERSON_NONE);
    OpenSiegeScreen(&r);
    ASSERT_NE(g_SiegeScreen, nullptr);
    EXPECT_EQ(g_SiegeScreen->selectedArea, AREA_MAIN_KEEP);
    // No one leads the player's side: "軍團提案", and no advice asked.
    EXPECT_FALSE(g_SiegeScreen->councilButtons[3]->bIsVisible());
    EXPECT_EQ(g_SiegeScreen->councilButtons[4]->y, 360 + 120);
    // A second open changes nothing.
    CSiegeScreen* first = g_SiegeScreen;
    OpenSiegeScreen(&GetWarTable().GetRecordClamped(1));
    EXPECT_EQ(g_SiegeScreen, first);
}

TEST_F(SiegeScreenTest, FivePushesAndPopsRestoreTheFirstMessage) {
    CWarRecord& r = Siege(6, 0, AREA_MAIN_GATE);
    OpenSiegeScreen(&r);
    ASSERT_NE(g_SiegeScreen, nullptr);
    const std::string before = g_SiegeScreen->message;
    const char* texts[5] = {"a", "b", "c", "d", "e"};
    for (const char* t : texts) {
        g_SiegeScreen->PushMessage();
        g_SiegeScreen->SetMessageText(t);
    }
    EXPECT_EQ(g_SiegeScreen->messageDepth, 4u);
    for (int i = 0; i < 5; ++i) g_SiegeScreen->PopMessage();
    EXPECT_EQ(g_SiegeScreen->messageDepth, 0u);
    EXPECT_EQ(std::string(g_SiegeScreen->message), before);
}

}  // namespace
