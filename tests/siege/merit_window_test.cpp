// The merit result window: a capture after the count-up with a revealed
// row's stamp, bonus and highlighted bar.
#include "siege/merit_result.h"

#include "tests/ui/sample_screen_fixture.h"
#include "world/person_table.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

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
