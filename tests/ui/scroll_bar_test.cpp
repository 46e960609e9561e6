/*
 * Drives a vertical scroll bar inside a recording owner on the headless screen and checks what it
 * reports, how far it moves and where it puts its thumb. The fixture attaches a 16 x 200 bar with
 * the range 0 to 100 and a page of 10. Press loads a timed mouse script, waits for the button to
 * go down and then hands the owner a click; the bar's reports come back through the owner's
 * OnEvent while the button is held. The last tests skip the mouse and check the geometry and the
 * pixel arithmetic directly.
 */
#include "tests/engine/ui_fixture.h"
#include "ui/scroll_bar.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The owner of a bar: it records what the bar reports and when.
class CRecordingOwner : public CContainer {
public:
    void OnEvent(UiEventRecord& ev) override {
        if (ev.code != kEventLeftClick) return;
        reports.push_back(static_cast<uint32_t>(ev.result));
        times.push_back(plat::GetTicks());
        // Reads the position at the moment of the report, which shows that the bar has already
        // moved when its owner hears of it.
        positions.push_back(bar ? bar->position : 0);
    }
    CScrollBar* bar = nullptr;
    std::vector<uint32_t> reports, times, positions;
};

class ScrollBarTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        owner.Create(1, 100, CRect(100, 50, 200, 300), nullptr, 0);
        owner.Attach();
        owner.Show();
        // The bar's rectangle is relative to the owner at (100, 50), so script point (292, 242) is
        // owner point (192, 192), in the lowest 16 pixels of the bar.
        bar.CreateStyleA(0, 110, CRect(184, 0, 16, 200), &owner);
        owner.AddChild(&bar);
        owner.bar = &bar;
        bar.minimum = 0;
        bar.maximum = 100;
        bar.page = 10;
        bar.Attach();
        bar.Refresh();
    }
    void TearDown() override {
        bar.Detach();
        owner.Detach();
        UiTest::TearDown();
    }
    // Runs a script, waits for the button to go down, and clicks the owner at
    // the point (owner coordinates).
    void Press(const std::string& script, CPoint at) {
        plat::headless::ScriptError error;
        ASSERT_TRUE(plat::headless::LoadScript(script, &error)) << error.reason;
        // The loop has no body: it relies on the query itself to let the script reach its ldown.
        while (!ui->bIsLeftButtonDown()) {}
        start = plat::GetTicks();
        UiEventRecord ev;
        ev.code = kEventLeftClick;
        ev.x = at.x + owner.x;
        ev.y = at.y + owner.y;
        owner.OnLeftClick(ev);
        result = static_cast<uint32_t>(ev.result);
    }
    CRecordingOwner owner;
    CVerticalScrollBar bar;
    uint32_t start = 0, result = 0;
};

// Released at 620 ms, the button is up before a fifth report would fall due at 650. The end of the
// press arrives in the click's own result and not as another report.
TEST_F(ScrollBarTest, AnArrowHeldStepsAtThePressThenAfterHalfASecondThenEvery50Ms) {
    Press("0 move 292 242\n0 ldown 292 242\n620 lup 292 242\n", CPoint{192, 192});
    ASSERT_EQ(owner.times.size(), 4u);
    const uint32_t expected[] = {0, 500, 550, 600};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(owner.times[i] - owner.times[0], expected[i]) << i;
        EXPECT_EQ(owner.reports[i], SCROLL_DOWN);
        EXPECT_EQ(owner.positions[i], i + 1);
    }
    EXPECT_EQ(result, SCROLL_PRESS_END);
}

// Reports fall at 0, 500 and 550 ms before the release at 560, though the position cannot go below
// 0.
TEST_F(ScrollBarTest, HoldingAnArrowAtTheEndStillReportsEverySteps) {
    bar.position = 0;
    Press("0 move 292 58\n0 ldown 292 58\n560 lup 292 58\n", CPoint{192, 8});
    ASSERT_EQ(owner.reports.size(), 3u);
    for (uint32_t r : owner.reports) EXPECT_EQ(r, SCROLL_UP);
    EXPECT_EQ(bar.position, 0u);
}

TEST_F(ScrollBarTest, AThumbDraggedPastTheEndGivesMaximumLessPage) {
    int32_t thumbY = bar.thumb.y + 2;
    std::string script = "0 move 292 " + std::to_string(50 + thumbY) + "\n0 ldown 292 " + std::to_string(50 + thumbY) +
                         "\n20 move 292 590\n40 move 292 599\n60 lup 292 599\n";
    // The mouse ends far below the bar, whose bottom is at screen y 250, so the position must stop
    // at 100 - 10 = 90.
    Press(script, CPoint{192, thumbY});
    EXPECT_EQ(bar.position, 90u);
    EXPECT_EQ(bar.thumb.y + bar.thumb.h, bar.track.y + bar.track.h);
    ASSERT_FALSE(owner.reports.empty());
    EXPECT_EQ(owner.reports.back(), SCROLL_THUMB_V);
}

TEST_F(ScrollBarTest, PagingStopsWhenTheThumbReachesTheMouse) {
    Press("0 move 292 230\n0 ldown 292 230\n2000 lup 292 230\n", CPoint{192, 180});
    ASSERT_FALSE(owner.reports.empty());
    for (uint32_t r : owner.reports) EXPECT_EQ(r, SCROLL_PAGE_DOWN);
    // 180 is the mouse's height within the bar; paging ends there although the button stays down
    // for 2000 ms.
    EXPECT_GE(bar.thumb.y + bar.thumb.h, 180);
    EXPECT_LT(owner.reports.size(), 10u);
}

TEST_F(ScrollBarTest, AnInactiveBarTakesNoClick) {
    bar.SetActive(0);
    UiEventRecord ev;
    ev.code = kEventLeftClick;
    ev.x = 192;
    ev.y = 8;
    EXPECT_EQ(bar.OnLeftClick(ev), 0);
    EXPECT_FALSE(bar.first.bIsVisible());
}

struct ThumbCase {
    uint32_t minimum, maximum, page, position;
    int32_t start, length;  // along the 168-pixel track
};

TEST_F(ScrollBarTest, ThumbSpans) {
    // With a page of 10 in 100 the thumb is 168 * 10 / 100 = 16.8, so 17 pixels, and position 90
    // puts it at 168 - 17 = 151.
    const ThumbCase cases[] = {
        {0, 0, 0, 0, 0, 16},       // nothing to scroll: 16 pixels at the start
        {0, 100, 100, 0, 0, 168},  // the page is everything: the whole track
        {0, 100, 10, 0, 0, 17},   {0, 100, 10, 90, 151, 17}, {0, 10000, 1, 5000, 76, 16},  // never shorter than 16
    };
    for (const auto& c : cases) {
        bar.minimum = c.minimum;
        bar.maximum = c.maximum;
        bar.page = c.page;
        bar.position = c.position;
        bar.Refresh();
        EXPECT_EQ(bar.thumb.y - bar.track.y, c.start) << c.maximum << " " << c.position;
        EXPECT_EQ(bar.thumb.h, c.length) << c.maximum << " " << c.position;
    }
}

TEST_F(ScrollBarTest, PixelsAndValues) {
    bar.maximum = 10000;
    bar.page = 1;
    EXPECT_EQ(bar.ValueToPixels(5000, 168), 84u);
    EXPECT_EQ(bar.PixelsToValue(0, 168), 0u);
    // The usable length shrinks by the thumb's widening, so the end reaches the top.
    EXPECT_EQ(bar.PixelsToValue(153, 168), 9999u);
    // A 16-pixel thumb leaves 152 of the 168 pixels, and 76 is half of them, so the value is half
    // of 10000.
    EXPECT_EQ(bar.PixelsToValue(76, 168), 5000u);
}

}  // namespace
