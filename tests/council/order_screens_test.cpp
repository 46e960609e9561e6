#include "council/command/order_screens.h"
#include "engine/screen_buffer.h"
#include "tests/council/command_room_fixture.h"
#include "ui/modal_loop.h"
#include "ui/text_button.h"
#include "world/person.h"
#include "world/item_table.h"
#include "world/place.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using commandtest::CommandRoomTest;

class OrderScreens : public CommandRoomTest {
protected:
    void SetUp() override {
        CommandRoomTest::SetUp();
        uint32_t ids[1000];
        const int n = ListFreeSubordinates(castle, ids);
        ASSERT_GE(n, 3);
        board.Open(ids, n);
        board.advisor = static_cast<int>(ids[0]);
        GetPlaceById(castle).SetWarFunds(25000);
        board.resources = ReadOrderResources();
    }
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
        const int xs[3] = {222, 318, 462}, ws[3] = {96, 144, 72};
        for (int k = 0; k < 3; ++k) {
            CTextButton* b = window.GetRowButton(i, k);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->GetRect(), CRect(xs[k], 98 + 20 * i, ws[k], 20)) << i << " " << k;
        }
    }
    EXPECT_EQ(window.GetRowButton(shown, 0), nullptr);
    // Two budget orders and a training, the panel showing what is left.
    ASSERT_EQ(ApplyChosenOrder(board, 0, 2), 1);
    ASSERT_EQ(ApplyChosenOrder(board, 1, 6), 1);
    ASSERT_EQ(ApplyChosenOrder(board, 2, 0), 1);
    board.rows[2].target = 2;
    window.DrawResources();
    window.RedrawRows();
    EXPECT_EQ(board.resources[RES_WAR_FUNDS], 19000);
    Capture("command_room_order_window");
    window.Teardown();
}

TEST_F(OrderScreens, TheHeadersSortByNameAndClassInCycles) {
    COrderAssignmentWindow window(board);
    window.Setup();
    std::vector<int> classes = Classes();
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
    board.rows[0].jobType = 0;
    board.items.items = {{0, 7}};
    GetItemById(0).SetCount(3);
    CTalkRecorder talk;
    talk.answers = {0, 1};
    EXPECT_EQ(window.RequestClose(), 0);
    EXPECT_EQ(GetItemById(0).GetCount(), 3);
    EXPECT_EQ(window.RequestClose(), 1);
    EXPECT_EQ(GetItemById(0).GetCount(), 7);
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"Q15059", "Q15059"}));
    g_ModalClose = 0;
    window.Teardown();
}

}  // namespace
