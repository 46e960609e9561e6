/*
 * Plays scripted clicks against the commission menu and checks its answer: a chosen row gives its
 * index, while stopping or a right click gives the row count, which no index can equal.
 */
#include "info/commission_menu.h"
#include "tests/info/info_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using CommissionMenu = InfoTest;

constexpr CommissionEntry kEntries[] = {
    {0, {3, 10, 500, 1200}},  // goods 3, ten of them, budget 500, reward 120
    {4, {1, 300, 0, 800}},    // collect 300 from person 1
    {19, {0, 0, 0, 0}},       // an empty row
};

TEST_F(CommissionMenu, StoppingAnswersTheRowCountAndARowItsIndex) {
    // The menu is 536 x 128, centred on 800 x 600, so it starts at (132, 236).
    const int top = (600 - 128) / 2;
    const int left = (800 - 536) / 2;
    struct Case {
        std::string script;
        int answer;
    };
    const Case cases[] = {
        {At(300) + "capture commission-menu\n" + Click(400, left + 448 + 36, top + 72 + 20), 3},  // stop
        {Click(300, 400, 300, "r"), 3},                                                           // right click
        {Click(300, left + 200, top + 42 + 24 + 12), 1},                                          // second row
    };
    ShootBefore("commission-menu");
    for (const Case& c : cases) {
        Script(c.script);
        EXPECT_EQ(nChooseCommission(kEntries, 3), c.answer);
        EXPECT_TRUE(plat::headless::ScriptDone());
    }
    EXPECT_GT(ChangedFromBefore("commission-menu"), 5000);
    // With no rows the count, and so the answer, is 0.
    EXPECT_EQ(nChooseCommission(kEntries, 0), 0);
}

}  // namespace
