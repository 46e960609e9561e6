// The army window: counters and their follow-ups, its buttons, the officer
// card, and captures in edit and read-only mode.
#include "worldmap/army_window.h"

#include "engine/big5.h"
#include "shell/game_shell.h"
#include "siege/panel_drawing.h"
#include "tests/ui/sample_screen_fixture.h"
#include "tests/worldmap/army_fixture.h"
#include "ui/message_text.h"
#include "world/army_table.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "worldmap/army_raising.h"
#include "engine/surface.h"
#include "siege/war_table.h"
#include "ui/fading_caption.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {

// The fixture finds a castle held by a force and stocks it with known amounts, which the tests use
// as upper bounds for the counters. Raised() then gives a troop record under the castle's holder,
// and a test passes that record to the counter functions directly or to a window. The window keeps
// a pointer to the record, so the record must outlive it, and a change made from outside shows
// after Redraw().
class ArmyWindowTest : public SampleScreenTest {
protected:
    void SetUp() override {
        SampleScreenTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so the failure has to be
        // asked for here before the world is used.
        if (HasFatalFailure()) return;
        m_castle = armytest::FindHeldForceCastle();
        ASSERT_NE(m_castle, PLACE_NONE);
        m_holder = GetCastleById(m_castle).GetHolderId();
        CCastle& c = GetCastleById(m_castle);
        c.SetSoldiers(9000);
        c.SetProvisions(50000);
        c.SetWarFunds(20000);
        c.SetWarHorses(2000);
        c.SetCrossbows(2500);
        c.SetSiegeEngines(150);
    }
    void TearDown() override {
        // The protagonist is set in the global shell, so it is reset before the base class takes
        // the sample world down, or it would carry over into the next test.
        g_Shell.SetProtagonistId(PERSON_NONE);
        SampleScreenTest::TearDown();
    }
    ArmyOrder AttackOrder() const {
        // The target must not be the army's own castle: it is castle 0, or castle 1 when the army
        // comes from castle 0.
        return ArmyOrder{ORDER_ATTACK_PLACE, ARMY_NONE, static_cast<uint16_t>(m_castle == 0 ? 1 : 0)};
    }
    ArmyTroopRecord Raised() {
        ArmyTroopRecord t{};
        // Empty officer slots hold the narrator's id 1084, not PERSON_NONE; the holder then
        // replaces the first one as commander.
        for (uint16_t& o : t.officers) o = 1084;
        t.officers[0] = static_cast<uint16_t>(m_holder);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(bTakeCastleShare(m_castle, t, AttackOrder()), 1);
        return t;
    }

    int m_castle = PLACE_NONE;
    int m_holder = PERSON_NONE;
};

TEST_F(ArmyWindowTest, FewerSoldiersCutHorsesCrossbowsAndEngines) {
    ArmyTroopRecord t = Raised();
    // The amounts are written straight into the record, past the counters' ranges, so that
    // lowering the soldiers has something to cut.
    t.soldiers = 3000, t.horses = 3000, t.guns = 3000, t.cannons = 300;
    const uint32_t provisions = t.provisions;
    SetArmyCounter(t, AttackOrder(), m_castle, ARMY_BUTTON_SOLDIERS, 800);
    EXPECT_EQ(t.soldiers, 800u);
    EXPECT_EQ(t.horses, 800);
    EXPECT_EQ(t.guns, 800);
    // One engine goes with ten soldiers, so 800 soldiers keep 80 of the 300.
    EXPECT_EQ(t.cannons, 80);
    // The larger of the old and the re-planned provisions stays.
    EXPECT_EQ(t.provisions, provisions);
    uint32_t minimum = 0, maximum = 0;
    GetArmyCounterRange(t, m_castle, ARMY_BUTTON_SIEGE_ENGINES, minimum, maximum);
    // The range follows the army and not only the stock: the castle has 150 engines, but 800
    // soldiers can use only 80.
    EXPECT_EQ(maximum, 80u);
    GetArmyCounterRange(t, m_castle, ARMY_BUTTON_SOLDIERS, minimum, maximum);
    EXPECT_EQ(minimum, 500u);
    // Two bounds meet here, what the officers may lead together and the 9000 soldiers the castle
    // was given in SetUp.
    EXPECT_EQ(maximum, static_cast<uint32_t>(std::min(nSumOfficerLimits(t), 9000)));
    GetArmyCounterRange(t, FIRST_TOWN, ARMY_BUTTON_PROVISIONS, minimum, maximum);
    EXPECT_EQ(maximum, 0u);
}

TEST_F(ArmyWindowTest, ShipsMakeTheSoldiersOfASeaFortArmy) {
    const int fort = FIRST_SEA_FORT;
    CSeaFort& f = GetSeaFortById(fort);
    f.SetShips(80);
    f.SetLargeShips(5);
    f.SetIronclads(2);
    ArmyTroopRecord t{};
    for (uint16_t& o : t.officers) o = 1098;
    SetArmyCounter(t, AttackOrder(), fort, ARMY_BUTTON_SMALL_SHIPS, 50);
    // The record began with no soldiers: setting 50 small ships puts ten men on each, 500 in all.
    EXPECT_EQ(t.soldiers, 500u);
    uint32_t minimum = 0, maximum = 0;
    // Five sea-fort narrators lead 5000: (5000 - 500) / 100 = 45 large ships,
    // but the fort has 5.
    GetArmyCounterRange(t, fort, ARMY_BUTTON_LARGE_SHIPS, minimum, maximum);
    EXPECT_EQ(maximum, 5u);
    GetArmyCounterRange(t, fort, ARMY_BUTTON_SMALL_SHIPS, minimum, maximum);
    // Here too the fort's stock decides: its 80 small ships would carry 800, far below what the
    // five officers may lead.
    EXPECT_EQ(maximum, 80u);
}

TEST_F(ArmyWindowTest, ProvisionDays) {
    struct Case {
        uint32_t soldiers, provisions, days;
    };
    // Thirty soldiers eat one unit of provisions a day: 3000 eat 100, so 1000 last 10 days. For 29
    // the daily need rounds down to 0, which gives 9999 instead of a division by zero, and 30
    // soldiers with 20000 are capped at the same 9999.
    const Case cases[] = {{29, 5000, 9999}, {0, 5000, 9999}, {3000, 1000, 10}, {30, 20000, 9999}};
    for (const Case& k : cases) {
        ArmyTroopRecord t{};
        t.soldiers = k.soldiers;
        t.provisions = k.provisions;
        EXPECT_EQ(nArmyProvisionDays(t), k.days) << k.soldiers;
    }
}

// The question is passed as a plain function, which cannot carry state of its own, so its answer
// and the count of calls live in globals that must be set again before each use.
int g_asked = 0, g_answer = 0;
int CountingAnswer() {
    ++g_asked;
    return g_answer;
}

TEST_F(ArmyWindowTest, ACommanderOfLowerClassAsksOnce) {
    ArmyTroopRecord t = Raised();
    // The two ids are picked so that neither is the holder and they differ from each other;
    // otherwise one person would stand in two slots.
    const int low = m_holder == 1 ? 2 : 1, high = m_holder == 3 ? 4 : 3;
    GetPerson(low).SetClassBits(2);
    GetPerson(high).SetClassBits(5);
    t.officers[1] = static_cast<uint16_t>(high);
    t.officers[2] = static_cast<uint16_t>(low);
    const ArmyTroopRecord before = t;
    g_asked = 0, g_answer = 0;
    EXPECT_EQ(bApplyArmyCommander(t, AttackOrder(), m_castle, low, 0, CountingAnswer), 0);
    EXPECT_EQ(g_asked, 1);
    // A refusal must leave the record as it was, byte for byte, not only its commander.
    EXPECT_EQ(memcmp(&t, &before, sizeof t), 0);
    g_asked = 0, g_answer = 1;
    EXPECT_EQ(bApplyArmyCommander(t, AttackOrder(), m_castle, low, 0, CountingAnswer), 1);
    EXPECT_EQ(g_asked, 1);
    EXPECT_EQ(t.officers[0], low);
    // Both his old slot and the higher general's get the narrator.
    for (int i = 1; i < 5; ++i) EXPECT_EQ(t.officers[i], 1084) << i;
}

TEST_F(ArmyWindowTest, TheOfficerCardFlipsNearTheScreensEdges) {
    struct Case {
        CPoint portrait, card;
    };
    // The first point passed is the portrait's corner at +80, where the card normally opens, the
    // second its point at +16, where the card ends when flipped. The card is 260 by 140: for a
    // portrait at x 700, 780 + 260 passes 800, so x becomes 716 - 260 = 456. Each axis flips by
    // itself, as the third case shows.
    const Case cases[] = {{{151, 79}, {231, 159}}, {{700, 500}, {456, 376}}, {{700, 79}, {456, 159}}};
    for (const Case& k : cases) {
        const CPoint at = PlaceOfficerCard(CPoint{k.portrait.x + 80, k.portrait.y + 80},
                                           CPoint{k.portrait.x + 16, k.portrait.y + 16}, CSize{800, 600});
        EXPECT_EQ(at.x, k.card.x) << k.portrait.x;
        EXPECT_EQ(at.y, k.card.y) << k.portrait.y;
    }
}

TEST_F(ArmyWindowTest, ATownOpensNothing) {
    ArmyTroopRecord t{};
    // No input is scripted, so a window that did open would have nobody to close it.
    EXPECT_EQ(bShowArmyTargetWindow(FIRST_TOWN, t, AttackOrder(), 1), 0);
    EXPECT_EQ(ShowDefenceArmyWindow(FIRST_TOWN, t, AttackOrder()), 0);
}

TEST_F(ArmyWindowTest, EditModeWithTheOfficerCard) {
    g_Shell.SetProtagonistId(m_holder);
    GetAnyPersonById(m_holder).InitProtagonistFaces();
    ArmyTroopRecord t = Raised();
    CArmyWindow w(&t, AttackOrder(), m_castle, 1, 1, 0);
    w.Show();
    EXPECT_EQ(w.bIsButtonEnabled(ARMY_BUTTON_DECIDE), 1);
    EXPECT_EQ(w.bIsButtonEnabled(ARMY_BUTTON_STOP), 1);
    // A castle has neither ships nor fort soldiers to send, so those buttons are hidden, not
    // merely disabled.
    EXPECT_EQ(w.bIsButtonVisible(ARMY_BUTTON_FORT_SOLDIERS), 0);
    EXPECT_EQ(w.bIsButtonVisible(ARMY_BUTTON_SMALL_SHIPS), 0);
    EXPECT_EQ(w.bIsButtonEnabled(ARMY_BUTTON_HORSES), 1);
    // Twenty ticks let the caption finish fading in, so the capture shows its full text.
    for (int i = 0; i < 20; ++i) w.OnTimer();
    Shoot("army_window_edit");
    // A portrait near the lower right corner opens its card above and left.
    w.Card()->ShowPerson(m_holder, CPoint{640 + 80, 480 + 80}, CPoint{640 + 16, 480 + 16});
    EXPECT_EQ(w.Card()->shownAt.x, 640 + 16 - OFFICER_CARD_WIDTH);
    EXPECT_EQ(w.Card()->shownAt.y, 480 + 16 - OFFICER_CARD_HEIGHT);
    Shoot("army_window_card");
    // 499 is one below the least number of soldiers an army may have, so it can no longer be
    // decided on. The window sees the new number only because it reads the record again in
    // Redraw().
    t.soldiers = 499;
    w.Redraw();
    EXPECT_EQ(w.bIsButtonEnabled(ARMY_BUTTON_DECIDE), 0);
    w.Hide();
}

TEST_F(ArmyWindowTest, ReadOnlyDefenceArmy) {
    g_Shell.SetProtagonistId(m_holder);
    GetAnyPersonById(m_holder).InitProtagonistFaces();
    ArmyTroopRecord t{};
    ArmyOrder order{};
    // Forming the army fills the order as well as the troops, and the window is given that order
    // and not an attack.
    ASSERT_EQ(bFormDefenceArmy(m_castle, t, order), 1);
    CArmyWindow w(&t, order, m_castle, 0, 0, 0);
    EXPECT_EQ(w.readOnly, 1);
    w.Show();
    // There is nothing to call off in a read-only window, so only Decide stays to close it.
    EXPECT_EQ(w.bIsButtonVisible(ARMY_BUTTON_STOP), 0);
    EXPECT_EQ(w.bIsButtonVisible(ARMY_BUTTON_PROVISIONS), 0);
    EXPECT_EQ(w.bIsButtonEnabled(ARMY_BUTTON_DECIDE), 1);
    w.Card()->ShowPerson(m_holder, CPoint{151 + 80, 79 + 80}, CPoint{151 + 16, 79 + 16});
    for (int i = 0; i < 20; ++i) w.OnTimer();
    Shoot("army_window_defence");
    w.Hide();
}

TEST_F(ArmyWindowTest, FormingEndsWithDecideOrStop) {
    g_Shell.SetProtagonistId(m_holder);
    struct Case {
        int x, y;
        int result;
    };
    // "決定" and "停止", each confirmed with Enter.
    const Case cases[] = {{756, 495, 1}, {756, 543, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.result);
        ArmyTroopRecord t = Raised();
        // The script has to be in place before the call below, which returns only when the window
        // has closed: the click comes at 300 and the Enter that confirms it at 900.
        Script(Click(300, k.x, k.y) + "\n" + At(900) + "key 13\n");
        EXPECT_EQ(bShowArmyTargetWindow(m_castle, t, AttackOrder(), 1), k.result);
        EXPECT_EQ(t.officers[0], m_holder);
    }
}

TEST_F(ArmyWindowTest, ADefenceUnderNarratorsSpeaksNoWordAndDoesNotWait) {
    ArmyTroopRecord t{};
    // With narrators in all five slots there is no real commander to say a word, so the call has
    // to come back almost at once, without any input.
    for (uint16_t& o : t.officers) o = 1084;
    t.soldiers = 3000;
    const ArmyOrder order{ORDER_BESIEGE, ARMY_NONE, static_cast<uint16_t>(m_castle)};
    const uint64_t start = plat::headless::Now();
    EXPECT_EQ(ShowDefenceArmyWindow(m_castle, t, order), 0);
    EXPECT_LT(plat::headless::Now() - start, 100u);
}

}  // namespace

// The label bars lie on the window's middle layer, which has an alpha plane:
// their pixels must be opaque there, or the place name and the army's label
// stand on bare panel.
TEST_F(ArmyWindowTest, LabelBarsAreOpaqueOnALayerWithAlpha) {
    CSurface layer;
    ASSERT_EQ(layer.bCreate(kFormat555, CSize{200, 40}, nullptr, nullptr, 1, nullptr, 1), 1);
    // Without an alpha plane the pixel checks below would have nothing to read, so both assertions
    // must stop the test.
    ASSERT_TRUE(layer.HasAlpha());
    // The bar starts at x 10 and is 112 wide, so it ends near 122: the samples at 12, 60 and 118
    // lie near its left end, in the middle and near its right end.
    DrawSiegeTitleBar(&layer, {10, 8, 112});
    for (const CPoint p : {CPoint{12, 20}, CPoint{60, 20}, CPoint{118, 20}})
        EXPECT_EQ(layer.alphaPlane[static_cast<size_t>(p.y) * layer.width + p.x], 255) << p.x;
    // A pixel beyond the bar stays transparent, so the bar has not simply made the whole layer
    // opaque.
    EXPECT_EQ(layer.alphaPlane[static_cast<size_t>(20) * layer.width + 150], 0);
}

// The caption fades its idle message in one step per timer tick.
TEST_F(ArmyWindowTest, TheCaptionFadesInOnTheTimer) {
    ArmyTroopRecord t = Raised();
    CArmyWindow w(&t, AttackOrder(), m_castle, 1, 1, 0);
    w.Show();
    ASSERT_NE(w.Caption(), nullptr);
    EXPECT_EQ(w.Caption()->state, static_cast<uint32_t>(kCaptionFirstIn));
    w.OnTimer();
    EXPECT_EQ(w.Caption()->backgroundStep, 1);
    // The limit of 20 ticks makes a fade that never ends fail at the next check instead of looping
    // forever.
    for (int i = 0; i < 20 && w.Caption()->state != kCaptionShown; ++i) w.OnTimer();
    EXPECT_EQ(w.Caption()->state, static_cast<uint32_t>(kCaptionShown));
    EXPECT_STREQ(w.Caption()->shownText, g_MessageText.GetText(11004));
    // Shown: further ticks change nothing.
    w.OnTimer();
    EXPECT_EQ(w.Caption()->state, static_cast<uint32_t>(kCaptionShown));
    w.Hide();
}
