/*
 * Checks the status panel from its plain text rules up to the live windows. The first tests call
 * functions that turn a countdown, a sum of money or a health value into text, colour, bar width
 * or picture number. The rest drive the one global panel: a test sets world data, shows the panel
 * with a mask of parts and a base z order, and reads the windows it built. A later change of world
 * data needs a refresh or a redraw before the panel is checked again. Since panel and world data
 * are global, the fixture clears the order state before a test and hides the panel after it.
 */
#include "worldmap/status_panel.h"

#include "engine/big5.h"
#include "engine/format.h"
#include "engine/surface.h"
#include "engine/waits.h"
#include "platform/platform.h"
#include "siege/panel_drawing.h"
#include "tests/info/info_fixture.h"
#include "ui/text_button.h"
#include "world/person.h"
#include "world/person_records.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Days(int n) {
    // Expected texts go through the same %y conversion, so the tables below check which number a
    // plate shows and not how %y spells it.
    char text[64];
    SPrintf(text, Big5C("剩下%y天"), n);
    return text;
}

TEST(StatusOrdersTexts, CountdownPlatesAndDeadlines) {
    // With k 0 or 3 the plate counts to a day five before v runs out: 20 gives 15 days, 6 gives 1,
    // and 5 down to 1 is the council day itself. With k 2 the label changes and v is shown as it
    // stands. The colour goes by the days shown: 15 shows 10 and keeps 0x1084, 14 shows 9 and
    // turns to 0x5C80.
    const struct {
        int v, k;
        const char* label;
        std::string value;
        uint16_t colour;
    } plates[] = {
        {20, 0, "到評定召開", Days(15), 0x1084},
        {15, 0, "到評定召開", Days(10), 0x1084},
        {14, 0, "到評定召開", Days(9), 0x5C80},
        {6, 3, "到評定召開", Days(1), 0x5C80},
        {5, 0, "到評定召開", Big5("評定召開日"), 0x1084},
        {1, 1, "到評定召開", Big5("評定召開日"), 0x1084},
        {0, 0, "到評定召開", Big5("結束評定"), 0x1084},
        {7, 2, "召集期限", Days(7), 0x5C80},
        {12, 2, "召集期限", Days(12), 0x1084},
        {0, 2, "召集期限", Big5("結束評定"), 0x1084},
    };
    for (const auto& c : plates) {
        const CountdownLines lines = CouncilPlateLines(c.v, c.k);
        EXPECT_EQ(lines.label, Big5(c.label)) << c.v << " " << c.k;
        EXPECT_EQ(lines.value, c.value) << c.v << " " << c.k;
        EXPECT_EQ(lines.valueColour, c.colour) << c.v << " " << c.k;
    }
    // The value 255 is where the two lines part: an order then has no time limit, while a work
    // still counts 255 days. At 0 both have run out.
    const struct {
        int d;
        std::string order, work;
        uint16_t colour;
    } deadlines[] = {
        {0, Big5("到期"), Big5("到期"), 0x5C80},  {3, Days(3), Days(3), 0x5C80},
        {10, Days(10), Days(10), 0x1084},         {254, Days(254), Days(254), 0x1084},
        {255, Big5("無限期"), Days(255), 0x1084},
    };
    for (const auto& c : deadlines) {
        EXPECT_EQ(OrderValueLine(c.d).value, c.order) << c.d;
        EXPECT_EQ(OrderValueLine(c.d).valueColour, c.colour) << c.d;
        EXPECT_EQ(WorkValueLine(c.d).value, c.work) << c.d;
    }
    // The bodyguard plate follows the same colour rule, so 9 days already stand in 0x5C80.
    EXPECT_EQ(BodyguardPlateLines(9).valueColour, 0x5C80);
    EXPECT_EQ(BodyguardPlateLines(30).value, Days(30));
}

TEST(StatusPanelTexts, MoneyAndStamina) {
    // The sum is held in tenths of a 貫: 12345 is 1234 貫 and a rest of 5, shown as 500 文. Padding
    // with blanks keeps the columns in place for small sums.
    EXPECT_EQ(StatusMoneyText(12345), Big5("  1234貫500文"));
    EXPECT_EQ(StatusMoneyText(0), Big5("     0貫  0文"));
    // The bar is 128 pixels wide for 100 points, rounded down: 50 * 128 / 100 is 64, and 1 * 128 /
    // 100 is 1, so a single point still shows.
    EXPECT_EQ(StaminaFill(100), 128);
    EXPECT_EQ(StaminaFill(1), 1);
    EXPECT_EQ(StaminaFill(50), 64);
}

TEST(StatusPanelTexts, FramesByFactionKindAndRank) {
    const struct {
        int kind, cls;
        // Kinds 0 to 3 have two frames each, one for the lower and one for the higher class; for
        // kind 0 the change lies between 4 and 5. Kind 4 has the same frame for classes 1 and 9.
        uint32_t image;
    } cases[] = {{0, 4, 0x1106B}, {0, 5, 0x1106C}, {1, 0, 0x11073}, {1, 7, 0x11074}, {2, 1, 0x1106F},
                 {2, 6, 0x11070}, {3, 2, 0x1106D}, {3, 8, 0x1106E}, {4, 1, 0x11071}, {4, 9, 0x11071}};
    for (const auto& c : cases) EXPECT_EQ(CStatusPanel::FrameImageFor(c.kind, c.cls), c.image) << c.kind << c.cls;
}

// Fixture for the tests on the live panel. It starts them with no job, work, bodyguard or council,
// so whatever the orders box holds was put there by the test.
class StatusPanelTest : public InfoTest {
protected:
    void SetUp() override {
        InfoTest::SetUp();
        if (HasFatalFailure()) return;
        GetProtagonist().SetJobStatus(0);
        GetProtagonistTable().SetWorkStatus(0);
        // 255 stands for "none" in both counters; 0 would be a countdown that has run out and
        // would still have a text.
        GetProtagonistTable().SetEncounterCounter(3, 255);
        Header().councilCountdown = 255;
    }
    void TearDown() override {
        HideStatusPanel();
        // The illness test ends on its ill case, so the flag is taken back here for the tests that
        // follow.
        GetProtagonist().SetIll(0);
        InfoTest::TearDown();
    }
    static WorldHeaderRecord& Header() { return GetWorld().CWorldHeader::Record(); }
    static void GiveOrder(int type, int days) { GiveProtagonistOrder(type, 0, days); }
    static CStatusOrdersBox& Box() { return g_StatusPanel.ordersBox; }
};

TEST_F(StatusPanelTest, RequestIsRememberedAndCleared) {
    ShowStatusPanel(0x707, 768);
    uint32_t shown = 0, parts = 0, z = 0;
    GetStatusPanelRequest(shown, parts, z);
    EXPECT_EQ(shown, 1u);
    EXPECT_EQ(parts, 0x707u);
    EXPECT_EQ(z, 768u);
    // The panel adds 2 to the base it was given: 768 becomes 770, while the request keeps the 768.
    EXPECT_EQ(g_StatusPanel.zOrder, 770u);  // the text plate
    HideStatusPanel();
    GetStatusPanelRequest(shown, parts, z);
    // One sum checks all three values, since the request must read as zero throughout after a
    // hide.
    EXPECT_EQ(shown + parts + z, 0u);
    EXPECT_EQ(IsStatusPanelVisible(), 0);

    // 0x701: the status box and both buttons, but no orders box.
    Header().councilCountdown = 20;
    // The council countdown of 20 would give the orders box something to show, so its absence
    // comes from the mask: 0x701 lacks the bits 0x006 of 0x707.
    ShowStatusPanel(0x701, 2);
    EXPECT_FALSE(Box().bIsAttached());
    EXPECT_NE(g_StatusPanel.commandBar.info, nullptr);
    EXPECT_NE(g_StatusPanel.commandBar.system, nullptr);
    // A second show replaces the first completely.
    ShowStatusPanel(1, 2);
    EXPECT_FALSE(g_StatusPanel.commandBar.Exists());
    // The pointer must be null as well, or code that tests it would reach a button that is gone.
    EXPECT_EQ(g_StatusPanel.commandBar.info, nullptr);
    EXPECT_TRUE(g_StatusPanel.bIsAttached());
}

TEST_F(StatusPanelTest, OrdersBoxItemsFollowTheWorld) {
    ASSERT_NE(StatusFactionKind(), 4) << "the sample's person 0 serves a faction";
    Header().councilCountdown = 20;
    ShowStatusPanel(0x707, 2);
    ASSERT_NE(Box().councilPlate, nullptr);
    EXPECT_EQ(Box().councilPlate->shownValue, 20);
    Shoot("status_panel_council");
    EXPECT_EQ(Box().orderButton, nullptr);
    // Countdown 255 removes the plate at the next refresh.
    Header().councilCountdown = 255;
    RefreshStatusPanelOrders();
    EXPECT_EQ(Box().councilPlate, nullptr);

    // An order replaces the council plate; the bodyguard plate stays above
    // the order button.
    Header().councilCountdown = 20;
    GetProtagonistTable().SetEncounterCounter(3, 12);
    GiveOrder(0, 3);
    RefreshStatusPanelOrders();
    EXPECT_EQ(Box().councilPlate, nullptr);
    ASSERT_NE(Box().bodyguardPlate, nullptr);
    ASSERT_NE(Box().orderButton, nullptr);
    EXPECT_LT(Box().bodyguardPlate->y, Box().orderButton->y);
    EXPECT_EQ(Box().orderButton->shownDays, 3);
    // One plate's height plus a pixel: the slot above the button is taken by the bodyguard plate.
    EXPECT_EQ(Box().orderButton->y, CStatusOrdersBox::kPlateHeight + 1);

    // A redraw after the contract ended hides the plate.
    GetProtagonistTable().SetEncounterCounter(3, 255);
    // Unlike the refresh, which set councilPlate to null above, a redraw keeps the plate's window
    // and hides it, so the pointer may still be followed.
    RedrawStatusPanel();
    EXPECT_FALSE(Box().bodyguardPlate->bIsVisible());
    Shoot("status_panel_order");
}

TEST_F(StatusPanelTest, ClicksOnEmptyPartsPassThrough) {
    GiveOrder(0, 30);
    ShowStatusPanel(0x707, 2);
    ASSERT_NE(Box().orderButton, nullptr);
    // Between and beside the command buttons, and below the order button.
    for (const CPoint& at : {CPoint{700, 20}, CPoint{698, 44}}) {
        UiEventRecord ev;
        ev.code = kEventLeftClick;
        ev.x = at.x;
        ev.y = at.y;
        // A result of 0 with position and result left untouched lets the click go on to whatever
        // lies beneath the bar.
        EXPECT_EQ(g_StatusPanel.commandBar.OnLeftClick(ev), 0) << at.x;
        EXPECT_EQ(ev.x, at.x);
        EXPECT_EQ(ev.result, kNoResult);
    }
    UiEventRecord below;
    below.code = kEventLeftClick;
    below.x = 40;
    // The event carries screen coordinates, 106 + 150 = 256 down, whereas the hit tests below take
    // a point within the box.
    below.y = 106 + 150;
    EXPECT_EQ(Box().OnLeftClick(below), 0);
    EXPECT_EQ(Box().HitTest(CPoint{20, 150}), 0);
    EXPECT_EQ(Box().HitTest(CPoint{20, 20}), 1);
    UiEventRecord right;
    right.code = kEventRightClick;
    right.x = 659;
    right.y = 28;
    EXPECT_EQ(g_StatusPanel.commandBar.OnRightClick(right), 0);
    EXPECT_EQ(g_StatusPanel.portraitButton.OnRightClick(right), 0);
    EXPECT_EQ(Box().OnRightClick(right), 0);
}

TEST_F(StatusPanelTest, StaminaBarAndIllness) {
    const struct {
        int health;
        bool ill;
        int fill;
    } cases[] = {{100, false, 128}, {1, false, 1}, {50, true, 64}};
    for (const auto& c : cases) {
        GetProtagonist().SetIll(c.ill ? 1 : 0);
        SetProtagonistHealth(c.health);
        // Each case shows the panel anew, so health and illness are drawn from the values just
        // set.
        ShowStatusPanel(1, 2);
        const CSurface* bar = g_StatusPanel.staminaSurface;
        ASSERT_NE(bar, nullptr);
        ASSERT_GE(bar->width, 128);
        // The last filled pixel and the first empty one pin the width exactly: health 50 fills 64,
        // so x 63 is painted and x 64 has index 0.
        EXPECT_NE(bar->GetPixelIndex(CPoint{c.fill - 1, 4}), 0) << c.health;
        EXPECT_EQ(bar->GetPixelIndex(CPoint{c.fill, 4}), 0) << c.health;
        const CSurface* source = c.ill ? g_StatusPanel.illBar : g_StatusPanel.fullBar;
        EXPECT_EQ(StaminaTextColour(g_StatusPanel.illBar == source && c.ill), c.ill ? 0x6E1F : 0x7BDE);
        // The bar shows the colours of its own picture.
        EXPECT_EQ(bar->palette[bar->GetPixelIndex(CPoint{0, 4})], source->palette[source->GetPixelIndex(CPoint{0, 4})]);
    }
    Shoot("status_panel_ill");
}

TEST_F(StatusPanelTest, HealthMovesOnePointEachTenMillisecondsWhileThePanelShows) {
    SetProtagonistHealth(30);
    const uint32_t hidden = plat::GetTicks();
    // Twenty points with a wait after each would take about 200 ms, so staying under 100 shows
    // that a hidden panel makes the change at once.
    ChangeProtagonistHealth(20);
    EXPECT_EQ(GetProtagonistTable().GetHealth(), 50);
    EXPECT_LT(plat::GetTicks() - hidden, 100u);
    ShowStatusPanel(1, 2);
    ASSERT_EQ(IsStatusPanelVisible(), 1);
    const uint32_t shown = plat::GetTicks();
    ChangeProtagonistHealth(-20);
    EXPECT_EQ(GetProtagonistTable().GetHealth(), 30);
    // Nineteen points in between, each with its wait.
    EXPECT_GE(plat::GetTicks() - shown, 190u);
}

TEST_F(StatusPanelTest, FlashGlidesOutAndBackAndAKeyEndsTheBlink) {
    GiveOrder(0, 30);
    ShowStatusPanel(0x707, 2);
    CStatusOrderButton* button = Box().orderButton;
    ASSERT_NE(button, nullptr);
    const CPoint start{button->x, button->y};
    // The flash does not return until it is over, so its input is laid down first. The glide out
    // takes 18 * 16 = 288 ms: 150 falls within it, 330 in the blink, and the key at 400 ends the
    // blink.
    Script(At(150) + "capture status_flash_midway\n" + At(330) + "capture status_flash_target\n" + At(400) +
           "key 13\n");
    const uint64_t begun = plat::headless::Now();
    FlashStatusPanelOrderButton();
    const uint64_t took = plat::headless::Now() - begun;
    EXPECT_EQ(button->x, start.x);
    EXPECT_EQ(button->y, start.y);
    // Two glides of 18 steps of 16 ms and a blink cut short by the key.
    EXPECT_GE(took, 2u * 18 * 16);
    // The key's 400 ms, one glide back of 288 and 200 to spare make 888.
    EXPECT_LT(took, 400u + 18 * 16 + 200);
}

}  // namespace

namespace {

// A panel shown again after a hide takes clicks as the first showing did.
TEST_F(StatusPanelTest, ShownAgainTheButtonsTakeClicks) {
    GiveOrder(0, 30);
    // The second pass is the real check: a window left disabled by the hide would fail there.
    for (int showing = 0; showing < 2; ++showing) {
        ShowStatusPanel(0x707, 2);
        EXPECT_TRUE(g_StatusPanel.commandBar.bIsEnabled()) << showing;
        EXPECT_TRUE(Box().bIsEnabled()) << showing;
        EXPECT_TRUE(g_StatusPanel.portraitButton.bIsEnabled()) << showing;
        HideStatusPanel();
    }
}

}  // namespace

namespace {

// The siege windows' label bar: caps at both ends, middles between, over
// the whole width of the rect and nothing beside it.
TEST_F(StatusPanelTest, LabelBarCoversItsRect) {
    CSurface s;
    s.bCreate(kFormat555, CSize{200, 40}, nullptr, nullptr, 0, nullptr, 0);
    // A marker colour fills the surface first, so any pixel that differs from it was painted by
    // the bar.
    s.FillRect(nullptr, 0x7C1F);
    DrawSiegeTitleBar(&s, {10, 8, 150});
    int covered = 0;
    // The rect starts at x 10 and is 150 wide, so 10 to 159 must be painted, and 9, 160 and the
    // row above must keep the marker.
    for (int x = 10; x < 160; ++x) covered += s.GetPixel16(CPoint{x, 20}) != 0x7C1F;
    EXPECT_EQ(covered, 150);
    EXPECT_EQ(s.GetPixel16(CPoint{9, 20}), 0x7C1F);
    EXPECT_EQ(s.GetPixel16(CPoint{160, 20}), 0x7C1F);
    EXPECT_EQ(s.GetPixel16(CPoint{50, 7}), 0x7C1F);
    s.Free();
}

}  // namespace

namespace {

// A covering screen makes the panel inactive: its windows hide and come
// back; disabled buttons stay disabled across a refresh of the orders box.
TEST_F(StatusPanelTest, InactiveAndDisabledPanels) {
    GiveOrder(0, 30);
    ShowStatusPanel(0x707, 2);
    ASSERT_NE(Box().orderButton, nullptr);
    SetStatusPanelActive(0);
    EXPECT_EQ(IsStatusPanelActive(), 0);
    EXPECT_FALSE(g_StatusPanel.bIsVisible());
    EXPECT_FALSE(g_StatusPanel.frame->bIsVisible());
    EXPECT_FALSE(g_StatusPanel.commandBar.info->bIsVisible());
    EXPECT_FALSE(Box().orderButton->bIsVisible());
    SetStatusPanelActive(1);
    EXPECT_EQ(IsStatusPanelActive(), 1);
    EXPECT_TRUE(g_StatusPanel.frame->bIsVisible());
    EXPECT_TRUE(Box().orderButton->bIsVisible());

    EnableStatusPanelButtons(0);
    EXPECT_FALSE(g_StatusPanel.commandBar.system->bIsEnabled());
    // The refresh must hand the disabled state on to the order button, or a click could reach it
    // while the buttons are switched off.
    RefreshStatusPanelOrders();
    ASSERT_NE(Box().orderButton, nullptr);
    EXPECT_FALSE(Box().orderButton->bIsEnabled());
    EnableStatusPanelButtons(1);
    EXPECT_TRUE(Box().orderButton->bIsEnabled());

    // A change of money shows at the next redraw of the texts.
    const std::vector<uint16_t> before(reinterpret_cast<uint16_t*>(g_StatusPanel.OwnedSurface()->pixels),
                                       reinterpret_cast<uint16_t*>(g_StatusPanel.OwnedSurface()->pixels) + 416 * 96);
    // The pixels were copied beforehand because the redraw paints into the same surface. Rows of
    // the copy are 416 pixels long, and the area compared is the one around the sum of money.
    SetProtagonistGold(GetProtagonistGold() + 12345);
    RedrawStatusPanelText();
    int changed = 0;
    for (int y = 31; y < 48; ++y)
        for (int x = 215; x < 340; ++x)
            changed += before[static_cast<size_t>(y) * 416 + x] != g_StatusPanel.OwnedSurface()->Row16(y)[x];
    EXPECT_GT(changed, 10);
    ShowStatusPanelCommandButtons(0);
    EXPECT_FALSE(g_StatusPanel.commandBar.info->bIsVisible());
}

}  // namespace
