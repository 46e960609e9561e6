/*
 * Drives the transport window without a player: most tests build it directly, call its row,
 * direction or event methods, and read back the stocks, the recorded talk or the modal result. The
 * direction decides which place is the source, and with it what a row may move and whether a turn
 * is allowed. Some tests show the window and check its captured screen or its position. The last
 * one replaces the window with a stub, to follow the loop that asks for the two places.
 */
#include "council/command/transport.h"
#include "council/command/transport_window.h"
#include "engine/controls.h"
#include "engine/geometry.h"
#include "engine/ui_manager.h"
#include "info/info_panel.h"
#include "platform/headless/headless.h"
#include "tests/council/command_room_fixture.h"
#include "ui/modal_loop.h"
#include "world/ids.h"
#include "world/place.h"
#include "world/player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using commandtest::CommandRoomTest;

// The lord's window between his castle (left) and another castle of his
// (right); the direction 0 sends from the right to the left.
class TransportWindow : public CommandRoomTest {
protected:
    void SetUp() override {
        CommandRoomTest::SetUp();
        // Picks the first castle of faction 0 other than the lord's own. The search stops on the
        // first hit, which is why other must start as PLACE_NONE.
        for (int c = 0; c < CASTLE_COUNT && other == PLACE_NONE; ++c)
            if (c != castle && GetPlaceById(c).GetOwnerFactionId() == 0) other = c;
        ASSERT_NE(other, PLACE_NONE);
        // He holds both ends, so a turn is allowed in either direction until a test takes one
        // away.
        GetPlaceById(castle).SetHolderId(lord);
        GetPlaceById(other).SetHolderId(lord);
    }
    int other = PLACE_NONE;
};

TEST_F(TransportWindow, ASourceKeepsAThousandProvisionsAndSoldiers) {
    CTransportWindow w(castle, other, lord, FACTION_KIND_FORCE, 0);
    ASSERT_EQ(w.Source(), other);
    struct Case {
        // The row is a position in the window and the resource a transport number: soldiers stand
        // in row 2.
        int resource, row, stock, expected;
    };
    const Case cases[] = {
        {TRANSPORT_PROVISIONS, 0, 1000, 0},
        {TRANSPORT_PROVISIONS, 0, 1001, 1},
        {TRANSPORT_SOLDIERS, 2, 1000, 0},
        {TRANSPORT_SOLDIERS, 2, 1001, 1},
    };
    // With the destination empty, its room cannot be what limits the row, and the source's
    // thousand is tested alone.
    GetPlaceById(castle).SetProvisions(0);
    GetPlaceById(castle).SetSoldiers(0);
    for (const Case& c : cases) {
        // The window already exists when the stock changes, so RowMaximum has to read the place
        // anew. 1001 leaves 1 to send and 1000 leaves 0, which also disables the row.
        AddPlaceStock(other, c.resource, c.stock - GetPlaceStock(other, c.resource));
        ASSERT_EQ(GetPlaceStock(other, c.resource), c.stock);
        EXPECT_EQ(w.RowMaximum(c.row), c.expected) << c.resource << " " << c.stock;
        EXPECT_EQ(w.IsRowEnabled(c.row), c.expected > 0 ? 1 : 0);
    }
}

TEST_F(TransportWindow, TheAmountNeverPassesTheDestinationsRoom) {
    // The source could spare 19000, but the destination has room for 10 below 50000. The smaller
    // number wins and exactly 10 men move.
    GetPlaceById(castle).SetSoldiers(49990);
    GetPlaceById(other).SetSoldiers(20000);
    CTransportWindow w(castle, other, lord, FACTION_KIND_FORCE, 0);
    CTalkRecorder talk;
    w.TransportRow(2);
    ASSERT_EQ(talk.Ids(), (std::vector<std::string>{"A10"}));
    EXPECT_EQ(GetPlaceById(castle).GetSoldiers(), 50000);
    EXPECT_EQ(GetPlaceById(other).GetSoldiers(), 19990);
}

TEST_F(TransportWindow, AFullDestinationDisablesTheRow) {
    // The source has plenty above its thousand; the row is off only because the destination has no
    // room.
    GetPlaceById(castle).SetProvisions(9999999);
    GetPlaceById(other).SetProvisions(9999999);
    CTransportWindow w(castle, other, lord, FACTION_KIND_FORCE, 0);
    EXPECT_EQ(w.IsRowEnabled(0), 0);
}

TEST_F(TransportWindow, TurningTowardsAPlaceAnotherHoldsIsRefused) {
    // Under direction 0 the castle receives. A turn would make it the source, and as nobody holds
    // it now, the turn is refused and the direction stays.
    GetPlaceById(castle).SetHolderId(PERSON_NONE);
    CTransportWindow w(castle, other, lord, FACTION_KIND_FORCE, 0);
    {
        CTalkRecorder talk;
        EXPECT_EQ(w.TurnDirection(), 0);
        EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S15016"}));
        EXPECT_EQ(w.direction, 0);
    }
    // Set by hand, since the refused turn left it at 0. Turning back makes the other castle the
    // source, which the lord does hold, so this turn goes through without a word.
    w.direction = 1;
    CTalkRecorder talk;
    EXPECT_EQ(w.TurnDirection(), 1);
    EXPECT_TRUE(talk.lines.empty());
    EXPECT_EQ(w.direction, 0);
}

TEST_F(TransportWindow, EachKindHasItsRows) {
    // Six, two, three and five are also the lengths of the resource lists that the transport rules
    // tests expect for the four faction kinds.
    const int counts[4] = {6, 2, 3, 5};
    for (int kind = 0; kind < 4; ++kind)
        EXPECT_EQ(CTransportWindow(castle, other, lord, kind, 0).rowCount, counts[kind]);
}

TEST_F(TransportWindow, TheWindowShowsBothPanels) {
    GetPlaceById(castle).SetProvisions(5000);
    GetPlaceById(other).SetProvisions(30000);
    CTransportWindow w(castle, other, lord, FACTION_KIND_FORCE, 0);
    w.Show();
    EXPECT_EQ(w.GetRect(), CRect(12, 64, 776, 464));
    EXPECT_NE(w.panels[0], nullptr);
    EXPECT_NE(w.panels[1], nullptr);
    Shoot("transport_window");
    w.Hide();
}

// The panels reach under the direction button and the "變更" buttons, which
// must still show: taking one away changes the screen where it stood.
TEST_F(TransportWindow, TheButtonsOverThePanelsShow) {
    CTransportWindow w(castle, other, lord, FACTION_KIND_FORCE, 0);
    w.Show();
    struct Case {
        CControl* button;
        int panel;
        const char* name;
    };
    for (const Case& c : {Case{w.directionButton, 0, "transport_window_direction"},
                          Case{w.changeLeftButton, 0, "transport_window_change_left"},
                          Case{w.changeRightButton, 1, "transport_window_change_right"}}) {
        ASSERT_NE(c.button, nullptr);
        ASSERT_NE(w.panels[c.panel], nullptr);
        // This rectangle is relative to the window, so the window's x and y are added before the
        // screen is compared.
        const CRect r = c.button->GetRect();
        const CPoint centre{r.x + r.w / 2, r.y + r.h / 2};
        // Without this overlap the case would prove nothing about a button drawn over a panel.
        ASSERT_TRUE(RectContainsPoint(w.panels[c.panel]->Back()->GetRect(), centre)) << c.name;
        // The first capture needs the button visible and the second needs it hidden. It is shown
        // again afterwards so that the next button is tested on a complete window.
        ShootBefore(c.name);
        c.button->SetVisible(0);
        Shoot(c.name);
        c.button->SetVisible(1);
        // Most sampled pixels of the button's area were the button's own.
        const int sampled = (r.w / 2) * (r.h / 2);
        EXPECT_GT(ChangedFromBefore(c.name, {w.x + r.x, w.y + r.y, r.w, r.h}), sampled / 2) << c.name;
    }
    w.Hide();
}

// A press on the window's own background drags it with the mouse.
TEST_F(TransportWindow, TheWindowIsDraggedByItsBackground) {
    CTransportWindow w(castle, other, lord, FACTION_KIND_FORCE, 0);
    w.Show();
    ASSERT_EQ(w.GetRect(), CRect(12, 64, 776, 464));
    const uint64_t t = plat::headless::Now();
    // Script times are absolute, so each step is an offset from the present time. The mouse is
    // pressed at 100, 100 and let go at 90, 130: 10 to the left and 30 down.
    auto line = [&](uint64_t dt, const char* what, int x, int y) {
        return std::to_string(t + dt) + " " + what + " " + std::to_string(x) + " " + std::to_string(y) + "\n";
    };
    plat::headless::ScriptError err;
    ASSERT_TRUE(plat::headless::LoadScript(
        line(5, "move", 100, 100) + line(10, "ldown", 100, 100) + line(30, "move", 90, 130) + line(50, "lup", 90, 130),
        &err))
        << err.reason;
    // Polls until the scripted press has arrived, so that the drag below starts with the button
    // held.
    while (!ui->bIsLeftButtonDown()) {}
    ui->mouse.mouseOrigin = CPoint{w.x, w.y};
    UiEventRecord ev;
    ev.code = kEventLeftClick;
    ev.result = 0;
    w.OnEvent(ev);
    // 776 wide, it can move only 24 pixels across the screen.
    EXPECT_EQ(w.x, 12 - 10);
    EXPECT_EQ(w.y, 64 + 30);
    w.Hide();
}

// The "變更" buttons end the window with (direction × 256) + their command.
TEST_F(TransportWindow, AChangeButtonEndsTheWindowWithTheDirectionAndItsCommand) {
    struct Case {
        int direction, command, expected;
    };
    for (const Case c : {Case{0, 3, 3}, Case{0, 4, 4}, Case{1, 3, 259}, Case{1, 4, 260}}) {
        CTransportWindow w(castle, other, lord, FACTION_KIND_FORCE, c.direction);
        // Both are globals shared by the modal loops. Clearing them for each case keeps one case's
        // result from passing for the next.
        g_ModalResult = 0;
        g_ModalClose = 0;
        UiEventRecord ev;
        ev.code = kEventLeftClick;
        ev.result = c.command;
        w.OnEvent(ev);
        EXPECT_EQ(g_ModalResult, c.expected) << c.direction << " " << c.command;
        EXPECT_EQ(g_ModalClose, 1);
    }
    g_ModalClose = 0;
}

// The designation loop: the window's "變更" of the left place asks for it
// again in the turned direction; leaving the place choice ends it.
int g_runs = 0;
// Stands in for the window. The first run answers direction 1 with command 3, the change of the
// left place; a further run would leave with -1.
int ChangeLeftThenLeave(int, int, int, int, int) {
    ++g_runs;
    return g_runs == 1 ? 256 + 3 : -1;
}

TEST_F(TransportWindow, AChangeAsksThePlaceAgainInTheTurnedDirection) {
    g_runs = 0;
    SetTransportWindowRunner(ChangeLeftThenLeave);
    auto room = Room();
    uint32_t places[PLACE_COUNT];
    ASSERT_GE(ListDirectPlaces(places), 2);
    CTalkRecorder talk;
    // Two places for the first round, then none when the place is asked again. That ends the loop
    // before a second window, so g_runs stays at 1.
    talk.answers = {static_cast<int>(places[0]), static_cast<int>(places[1]), PLACE_NONE};
    room->DesignateTransport();
    // The runner is set globally, so the stub is taken out again before the checks.
    SetTransportWindowRunner(nullptr);
    EXPECT_EQ(g_runs, 1);
    const std::vector<std::string> ids = talk.Ids();
    ASSERT_GE(ids.size(), 5u);
    EXPECT_EQ(ids[0], "S15014");
    EXPECT_EQ(ids[2], "S15015");
    // After the change the first place is asked with 15015 (direction 1).
    EXPECT_EQ(ids[4], "S15015");
}

}  // namespace
