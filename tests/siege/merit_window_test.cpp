// The merit result window: ranks and bonuses of the five rows, and a capture
// after the count-up with the best row's stamp.
#include "siege/merit_result.h"

#include "tests/ui/sample_screen_fixture.h"
#include "world/person_table.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(MeritRanks, TiesShareARankAndLowAchievementsRankNone) {
    struct Case {
        uint32_t achievements[5];
        uint32_t ranks[5];
        uint32_t bonuses[5];
    };
    const Case cases[] = {
        {{500, 500, 300, 200, 100}, {0, 0, 2, 3, 4}, {50, 50, 15, 0, 0}},
        {{100, 300, 500, 200, 500}, {4, 2, 0, 3, 0}, {0, 15, 50, 0, 50}},
        {{99, 50, 0, 10, 99}, {4, 4, 4, 4, 4}, {0, 0, 0, 0, 0}},
    };
    for (const Case& k : cases) {
        MeritRow rows[5];
        for (int i = 0; i < 5; ++i) rows[i].achievement = k.achievements[i];
        RankMeritRows(rows);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(rows[i].rank, k.ranks[i]) << k.achievements[0] << " row " << i;
            EXPECT_EQ(rows[i].bonus, k.bonuses[i]) << k.achievements[0] << " row " << i;
        }
    }
}

class MeritWindowTest : public SampleScreenTest {};

TEST_F(MeritWindowTest, CountedUpWithTheBestRowsStamp) {
    MeritRow rows[5];
    const uint32_t achievements[5] = {500, 500, 300, 200, 40};
    for (int i = 0; i < 5; ++i) {
        rows[i].person = static_cast<uint32_t>(i);
        rows[i].achievement = achievements[i];
        rows[i].merit = 3 * achievements[i] / 100 + 10;
    }
    rows[4].person = 1084;  // not an officer: "-" as merit
    RankMeritRows(rows);
    CMeritResultWindow w(rows);
    w.Build(0x500, MERIT_KIND_SIEGE_ATTACK);
    w.CountUp();
    EXPECT_EQ(w.step, 20);
    w.RevealRow(1);
    EXPECT_TRUE(w.revealed[1]);
    w.EnableOkButton(1);
    sb->Present();
    Capture("merit_result_window");
    EXPECT_TRUE(std::filesystem::exists(CaptureDir() + "/merit_result_window.png"));
    w.Hide();
}

}  // namespace
