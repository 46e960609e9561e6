#include "info/order_menu.h"
#include "engine/big5.h"
#include "tests/info/info_fixture.h"
#include "world/commandery.h"
#include "world/job_types.h"
#include "world/place.h"
#include "world/world_constants.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using OrderMenu = InfoTest;

constexpr OrderEntry kEntries[] = {
    {200, 0, 0, 1},                 // no job type: skipped
    {28, 5, 0, 1},  {28, 5, 0, 1},  // the same order twice: shown once
    {30, 3, 0, 1},  {28, 7, 0, 0},
};

TEST_F(OrderMenu, DuplicatesAndInvalidTypesAreLeftOutAndAnEmptyListChoosesNothing) {
    OrderEntry rows[9];
    int taken[9];
    ASSERT_EQ(FilterOrderEntries(kEntries, 5, rows, taken), 3);
    EXPECT_EQ(taken[0], 1);
    EXPECT_EQ(taken[1], 3);
    EXPECT_EQ(taken[2], 4);
    EXPECT_EQ(nChooseOrder(kEntries, 0), kNoOrderChosen);
    EXPECT_EQ(nChooseOrder(kEntries, 1), kNoOrderChosen);  // only the invalid entry
}

// A press on one row released on another chooses nothing; a click on the
// second row answers the caller's index of that order (3, not the row 1).
TEST_F(OrderMenu, OnlyAPressAndReleaseOnOneRowChoosesItsOrder) {
    const int top = (600 - (3 * 24 + 58)) / 2 + 42;
    const int x = 400;
    auto y = [top](int row) { return std::to_string(top + 24 * row + 12); };
    ShootBefore("order-menu");
    Script(At(300) + "move 400 " + y(0) + "\n" + At(400) + "capture order-menu\n" + At(500) + "ldown 400 " + y(0) +
           "\n" + At(600) + "move 400 " + y(2) + "\n" + At(700) + "lup 400 " + y(2) + "\n" +
           Click(1000, x, top + 24 + 12));
    EXPECT_EQ(nChooseOrder(kEntries, 5), 3);
    EXPECT_TRUE(plat::headless::ScriptDone());
    EXPECT_GT(ChangedFromBefore("order-menu"), 5000);
}

// The target column names the target by the job type's target kind; a kind
// outside the menu's own list, or an order not open to him, shows "－－－".
TEST_F(OrderMenu, TheTargetColumnNamesTheTargetByItsKindOrShowsDashes) {
    auto firstOfKind = [](int kind) {
        for (uint32_t t = 0; t < 142; ++t)
            if (GetJobTypeTargetKind(GetJobTypeRecord(static_cast<int>(t))) == kind) return t;
        return 142u;
    };
    ASSERT_EQ(GetJobTypeTargetKind(GetJobTypeRecord(0)), 0);
    const uint32_t country = firstOfKind(1), place = firstOfKind(2);
    ASSERT_LT(country, 142u);
    ASSERT_LT(place, 142u);
    const std::string dashes = Big5("－－－");
    const struct {
        OrderEntry entry;
        std::string text;
    } cases[] = {
        {{0, 3, 0, 1}, dashes},
        {{country, 3, 0, 1}, GetCountryNameText(GetCountryRecord(3))},
        {{place, 5, 0, 1}, GetPlaceById(5).GetName()},
        {{place, 5, 0, 0}, dashes},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.text.empty());
        EXPECT_EQ(FormatOrderTarget(c.entry), c.text)
            << "job type " << c.entry.jobType << " available " << c.entry.available;
    }
}

}  // namespace
