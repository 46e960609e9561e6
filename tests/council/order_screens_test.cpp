/*
 * Exercises the order-giving screens against a board of a castle's free subordinates: the
 * assignment window, the order list, the person panel beside it, the skill choice and the policy
 * menu. The windows work on the fixture's one board, so a test can change a row or a resource
 * directly and read back what a sort, an order or a menu did to it. Screens that run their own
 * modal loop are answered from a tick hook, which has to be installed before the call that opens
 * them. The others are set up, checked for geometry and pixels, and torn down by hand.
 */
#include "council/command/order_screens.h"
#include "info/panel_frame.h"
#include "engine/screen_buffer.h"
#include "engine/ui_manager.h"
#include "platform/headless/headless.h"
#include "tests/council/command_room_fixture.h"
#include "ui/modal_loop.h"
#include "ui/text_button.h"
#include "world/person.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/place.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using commandtest::CommandRoomTest;

class OrderScreens : public CommandRoomTest {
protected:
    // The base fixture runs first because the castle used here comes from it. The war funds must
    // be set before the resources are read, since the board works from the figures taken at that
    // moment; the other way round, the 25000 that later sums start from would be missing.
    void SetUp() override {
        CommandRoomTest::SetUp();
        uint32_t ids[1000];
        const int n = ListFreeSubordinates(castle, ids);
        // Tests address rows 0 to 2 without checking the size again, so fewer than three free
        // subordinates has to stop the test here.
        ASSERT_GE(n, 3);
        board.Open(ids, n);
        board.advisor = static_cast<int>(ids[0]);
        GetPlaceById(castle).SetWarFunds(25000);
        board.resources = ReadOrderResources();
    }
    // Lists the classes in the board's present row order, looked up afresh at each call, so a copy
    // taken before a sort has to be fetched again afterwards.
    std::vector<int> Classes() const {
        std::vector<int> out;
        for (const OrderAssignmentRecord& r : board.rows)
            out.push_back(GetAnyPersonById(static_cast<int>(r.person)).GetClass());
        return out;
    }
    OrderBoard board;
};

TEST_F(OrderScreens, TheWindowItsRowsAndTheButtonTriples) {
    COrderAssignmentWindow window(board);
    window.Setup();
    EXPECT_EQ(window.GetRect(), CRect(10, 59, 780, 482));
    EXPECT_EQ(window.rowRect, CRect(14, 98, 736, 300));
    const int shown = std::min(15, static_cast<int>(board.rows.size()));
    for (int i = 0; i < shown; ++i) {
        // Each column starts where the one before it ends: 222 + 96 = 318 and 318 + 144 = 462.
        // Rows are 20 high, so row 3 sits at y = 98 + 60 = 158, and fifteen rows fill the 300
        // pixels of the row area exactly.
        const int xs[3] = {222, 318, 462}, ws[3] = {96, 144, 72};
        for (int k = 0; k < 3; ++k) {
            CTextButton* b = window.GetRowButton(i, k);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->GetRect(), CRect(xs[k], 98 + 20 * i, ws[k], 20)) << i << " " << k;
        }
    }
    // The first index past the filled rows has no button, also when the board holds fewer than
    // fifteen people.
    EXPECT_EQ(window.GetRowButton(shown, 0), nullptr);
    // Two budget orders and a training, the panel showing what is left.
    ASSERT_EQ(ApplyChosenOrder(board, 0, 2), 1);
    ASSERT_EQ(ApplyChosenOrder(board, 1, 6), 1);
    ASSERT_EQ(ApplyChosenOrder(board, 2, 0), 1);
    board.rows[2].target = 2;
    window.DrawResources();
    window.RedrawRows();
    // The orders above take 25000 - 19000 = 6000 in total from the board's own copy of the funds.
    EXPECT_EQ(board.resources[RES_WAR_FUNDS], 19000);
    Capture("command_room_order_window");
    window.Teardown();
}

TEST_F(OrderScreens, TheResourcePanelShowsTheEntriesOfItsBaseKind) {
    COrderAssignmentWindow window(board);
    window.Setup();
    ASSERT_NE(window.GetResourcePanel(), nullptr);
    EXPECT_TRUE(window.GetResourcePanel()->bIsCreated());
    EXPECT_EQ(COrderAssignmentWindow::ResourcePanelRect(), CRect(14, 18, 404, 48));
    window.Teardown();
    const struct {
        int baseKind;
        std::vector<int> entries;
    } cases[] = {
        {0, {RES_WAR_FUNDS, RES_RICE, RES_SOLDIERS, RES_HORSES, RES_CROSSBOWS, RES_ENGINES}},
        {1, {RES_WAR_FUNDS, RES_CROSSBOWS}},
        {2, {RES_WAR_FUNDS, RES_RICE, RES_SOLDIERS}},
        {3, {RES_WAR_FUNDS, RES_RICE, RES_SMALL_SHIPS, RES_LARGE_SHIPS, RES_IRONCLADS}},
    };
    for (const auto& c : cases) EXPECT_EQ(COrderAssignmentWindow::ResourceEntries(c.baseKind), c.entries) << c.baseKind;
    // Two entries per column, 24 pixels apart, inside the 48-pixel panel.
    for (int i = 0; i < 6; i += 2) {
        const CPoint top = COrderAssignmentWindow::ResourceEntryAt(i);
        const CPoint below = COrderAssignmentWindow::ResourceEntryAt(i + 1);
        EXPECT_EQ(below.x, top.x) << i;
        EXPECT_EQ(below.y - top.y, 24) << i;
        EXPECT_LE(below.y + 16, 48) << i;
    }
}

TEST_F(OrderScreens, TheHeadersSortByNameAndClassInCycles) {
    COrderAssignmentWindow window(board);
    window.Setup();
    std::vector<int> classes = Classes();
    // A board opens with the highest class first; sorted through reverse iterators means
    // descending. The first header click therefore turns it to ascending and the second back
    // again.
    ASSERT_TRUE(std::is_sorted(classes.rbegin(), classes.rend()));
    window.SortByClass();
    classes = Classes();
    EXPECT_TRUE(std::is_sorted(classes.begin(), classes.end()));
    window.SortByClass();
    classes = Classes();
    EXPECT_TRUE(std::is_sorted(classes.rbegin(), classes.rend()));
    // Equal classes keep their order through two reversals.
    std::vector<uint32_t> before;
    for (const auto& r : board.rows) before.push_back(r.person);
    window.SortByClass();
    window.SortByClass();
    std::vector<uint32_t> after;
    for (const auto& r : board.rows) after.push_back(r.person);
    EXPECT_EQ(before, after);
    // The name cycle starts afresh: descending first.
    window.SortByName();
    // Only the names at the two ends are compared, not the persons, so people sharing a name
    // cannot upset the check when the direction flips.
    const std::string first = GetAnyPersonById(static_cast<int>(board.rows.front().person)).GetFullName();
    const std::string last = GetAnyPersonById(static_cast<int>(board.rows.back().person)).GetFullName();
    window.SortByName();
    EXPECT_EQ(GetAnyPersonById(static_cast<int>(board.rows.back().person)).GetFullName(), first);
    EXPECT_EQ(GetAnyPersonById(static_cast<int>(board.rows.front().person)).GetFullName(), last);
    window.Teardown();
}

TEST_F(OrderScreens, ClosingWithOrdersAsksAndRestoresTheItems) {
    COrderAssignmentWindow window(board);
    window.Setup();
    // One row with an order is enough to make closing ask first; type 0 is a real order, not the
    // mark of an empty row.
    board.rows[0].jobType = 0;
    // The board remembers 7 of item 0 while the world holds 3. Refusing the question must leave
    // the 3, and agreeing must bring back the 7.
    board.items.items = {{0, 7}};
    GetItemById(0).SetCount(3);
    CTalkRecorder talk;
    // Answers are used up in order: the first request is refused and returns 0, the second is
    // accepted and returns 1.
    talk.answers = {0, 1};
    EXPECT_EQ(window.RequestClose(), 0);
    EXPECT_EQ(GetItemById(0).GetCount(), 3);
    EXPECT_EQ(window.RequestClose(), 1);
    EXPECT_EQ(GetItemById(0).GetCount(), 7);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"Q15059", "Q15059"}));
    // The close flag is global, so it is cleared here to keep it from ending a modal loop opened
    // later.
    g_ModalClose = 0;
    window.Teardown();
}

}  // namespace

namespace {

TEST_F(OrderScreens, TheOrderListWithThePersonPanel) {
    board.rows[0].jobType = 0;
    board.resources[RES_WAR_FUNDS] = 1000;
    const int person = static_cast<int>(board.rows[0].person);
    OrderChoiceContext context(board, person, OrderChoiceContext::kListing);
    COrderListModel model(context);
    COrderListWindow window(model, context);
    CPersonOrderPanel panel;
    window.Setup();
    panel.Open(person, 0);
    EXPECT_EQ(window.GetRect(), CRect(40, 76, 364, 456));
    EXPECT_EQ(window.rowRect, CRect(14, 40, 320, 380));
    EXPECT_EQ(panel.GetRect(), CRect(408, 80, 352, 444));
    // His own order is choosable and marked; a budget order that the 1000
    // left cannot pay is grey and does nothing.
    const auto at = [&](uint32_t type) {
        // Gives the row of an order type, or the list's size when the type is not offered; that is
        // why both lookups are checked against the size before being used as rows.
        return static_cast<uint32_t>(std::find(context.orders.begin(), context.orders.end(), type) -
                                     context.orders.begin());
    };
    ASSERT_LT(at(0), context.orders.size());
    ASSERT_LT(at(2), context.orders.size());
    EXPECT_EQ(window.IsRowSelectable(at(0)), 1);
    EXPECT_EQ(window.IsRowMarked(at(0)), 1);
    EXPECT_EQ(window.IsRowSelectable(at(2)), 0);
    EXPECT_EQ(window.IsRowMarked(at(2)), 0);
    EXPECT_EQ(window.IsRowSelectable(0), 1);
    ForgetCaptured("command_room_order_list");
    Shoot("command_room_order_list");
    // Every row shown is read whole: the last one shows its text on its own
    // stripe, no button over it. The list has no button of its own; the
    // panel's "返回" below the skills cancels.
    EXPECT_EQ(window.closeButton, nullptr);
    // 380 pixels of row area at 20 per row make 19 rows, and at least 19 orders are needed for the
    // last of them to carry text.
    ASSERT_EQ(window.rowsArea->visibleRows, 19);
    ASSERT_GE(context.orders.size(), 19u);
    const CSurface& rows = *window.rowsArea->rows;
    const CPoint rowsAt = window.rowsArea->GetAbsolutePos();
    int ink = 0, covered = 0;
    // Rows count from 0, so the last visible one, row 18, covers y = 360 to 379 of the rows
    // surface.
    for (int y = 18 * 20; y < 19 * 20; ++y)
        for (int x = 0; x < rows.width; ++x) {
            const uint16_t shown = Shown(rowsAt.x + x, rowsAt.y + y);
            const uint16_t stripe = window.background->GetPixel16(CPoint{window.rowRect.x + x, window.rowRect.y + y});
            // A key pixel is transparent, so the screen must show the background stripe there; any
            // difference means something else was drawn over the row. Elsewhere a difference from
            // the stripe is the text itself.
            if (rows.bIsKeyPixel(CPoint{x, y})) covered += shown != stripe;
            else ink += shown != stripe;
        }
    ASSERT_GT(ink, 200);
    EXPECT_EQ(covered, 0);
    ExpectSights({{"command_room_order_list", {672 + 12, 472 + 8, 48, 24}, e2e::Shows::Ink, 20}});
    panel.Close();
    window.Destroy();
}

TEST_F(OrderScreens, TheCurrentOrderIsScrolledIntoView) {
    const struct {
        int current;
        uint32_t count, top;
    } cases[] = {{0, 60, 0}, {18, 60, 0}, {19, 60, 19}, {50, 60, 42}, {41, 60, 41}, {42, 60, 42}};
    for (const auto& c : cases) EXPECT_EQ(COrderListWindow::FirstShownRow(c.current, c.count), c.top) << c.current;
}

TEST_F(OrderScreens, ChoosingFromTheListGivesTheJobTypeAndCancelNothing) {
    const int person = static_cast<int>(board.rows[0].person);
    uint32_t wanted = 0;
    {
        OrderChoiceContext context(board, person, OrderChoiceContext::kListing);
        ASSERT_GT(context.orders.size(), 2u);
        // The modal result is a row index while the function returns an order type, so the type at
        // row 1 is looked up beforehand in a context of its own.
        wanted = context.orders[1];
    }
    // The depth check keeps the hook from writing a result before the list's loop is running.
    facilitytest::g_onTick = [] {
        if (g_ModalDepth > 0) g_ModalResult = 1;
    };
    EXPECT_EQ(RunOrderList(board, 0), static_cast<int>(wanted));
    facilitytest::g_onTick = [] {
        if (g_ModalDepth > 0) g_ModalClose = 1;
    };
    EXPECT_EQ(RunOrderList(board, 0), -1);
}

// A press on the panel's own surface drags it in the skill choice; beside
// the order list it stays where it is.
TEST_F(OrderScreens, TheSkillChoicePanelIsDraggedByItsSurface) {
    const int person = static_cast<int>(board.rows[0].person);
    const struct {
        int skillChoice;
        // The scripted pointer goes from (300, 100) to (290, 130), hence the shift of -10 and +30
        // for the skill choice and none beside the order list.
        CPoint at, after;
    } cases[] = {{1, {224, 78}, {224 - 10, 78 + 30}}, {0, {408, 80}, {408, 80}}};
    for (const auto& c : cases) {
        CPersonOrderPanel panel;
        panel.Open(person, c.skillChoice);
        ASSERT_EQ(CPoint(panel.x, panel.y), c.at);
        const uint64_t t = plat::headless::Now();
        // Builds one script line: time, action, x and y, with the time counted from the moment the
        // case began.
        auto line = [&](uint64_t dt, const char* what, int x, int y) {
            return std::to_string(t + dt) + " " + what + " " + std::to_string(x) + " " + std::to_string(y) + "\n";
        };
        plat::headless::ScriptError err;
        ASSERT_TRUE(plat::headless::LoadScript(line(5, "move", 300, 100) + line(10, "ldown", 300, 100) +
                                                   line(30, "move", 290, 130) + line(50, "lup", 290, 130),
                                               &err))
            << err.reason;
        CUiManager* ui = GetUiManager();
        // The scripted press has to be down before the click is handed over, so that the panel
        // handles it with the button held.
        while (!ui->bIsLeftButtonDown()) {}
        ui->mouse.mouseOrigin = CPoint{panel.x, panel.y};
        UiEventRecord ev;
        ev.code = kEventLeftClick;
        ev.result = static_cast<int32_t>(panel.commandId);
        panel.OnEvent(ev);
        EXPECT_EQ(CPoint(panel.x, panel.y), c.after) << c.skillChoice;
        // Waits for the scripted release, so that the next case starts with the button up.
        while (ui->bIsLeftButtonDown()) {}
        panel.Close();
    }
}

TEST_F(OrderScreens, TheSkillChoiceOffersOnlySkillsUpToLevelThree) {
    const int person = static_cast<int>(board.rows[0].person);
    CPerson& p = GetAnyPersonById(person);
    // Even skills get level 3 and odd ones 4, putting neighbours on either side of the limit:
    // skill 4 is offered, skill 5 is not.
    for (int s = 0; s < SKILL_COUNT; ++s) p.SetSkillLevel(s, s % 2 ? 4 : 3);
    CPersonOrderPanel panel;
    panel.Open(person, 1);
    EXPECT_EQ(panel.GetRect(), CRect(224, 78, 352, 476));
    for (int s = 0; s < 16; ++s) EXPECT_EQ(panel.IsSkillEnabled(s), s % 2 == 0) << s;
    Capture("command_room_skill_choice");
    panel.Close();
    // The answers: free, a skill, a cancel.
    for (const auto& [answer, expected] : {std::pair{0, 0}, {3, 3}, {-1, 17}}) {
        // Lambdas could not capture structured bindings before C++20, so the answer is copied into
        // a plain variable first.
        const int a = answer;
        facilitytest::g_onTick = [a] {
            if (g_ModalDepth <= 0) return;
            if (a < 0) g_ModalClose = 1;
            else g_ModalResult = a;
        };
        EXPECT_EQ(RunSkillChoice(person), expected);
    }
}

}  // namespace

namespace {

TEST_F(OrderScreens, ThePolicyMenuFillsTheEmptyRows) {
    COrderAssignmentWindow window(board);
    window.Setup();
    // The command below opens the menu and returns only once it is answered, so both the picture
    // and the choice must come from this hook.
    facilitytest::g_onTick = [this] {
        if (g_ModalDepth <= 0) return;
        Capture("command_room_policy_menu");
        g_ModalResult = 0;  // "修業為先"
    };
    window.OnCommand(COrderAssignmentWindow::kPolicy);
    for (const OrderAssignmentRecord& r : board.rows) EXPECT_EQ(r.jobType, 0u);
    window.Teardown();
}

}  // namespace
