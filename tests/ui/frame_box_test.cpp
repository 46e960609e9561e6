#include "engine/surface.h"
#include "tests/engine/ui_fixture.h"
#include "ui/frame_box.h"
#include "ui/popup_place.h"

#include <gtest/gtest.h>

namespace {

// The anchor as the program starts, before any test of this process has
// hidden a popup (which leaves its place there).
const CPoint kFrameBoxTestStartAnchor = GetPopupAnchor();

TEST(PopupPlace, PlaceSpan) {
    const struct {
        int32_t start, size, limit;
        int centre;
        int32_t expected;
    } cases[] = {
        {-1, 100, 800, 1, 350},  {-1, 100, 800, 0, 0},  {-20, 100, 800, 1, 0},
        {750, 100, 800, 0, 700}, {10, 100, 800, 0, 10},
    };
    for (const auto& c : cases) EXPECT_EQ(PlaceSpan(c.start, c.size, c.limit, c.centre), c.expected) << c.start;
    EXPECT_EQ(kFrameBoxTestStartAnchor, (CPoint{-1, -1}));
    SetPopupAnchor(10, 20);
    EXPECT_EQ(GetPopupAnchor(), (CPoint{10, 20}));
    SetPopupAnchor(-1, -1);
}

class FrameBoxTest : public UiTest {};

TEST_F(FrameBoxTest, Placement) {
    const struct {
        CRect target;
        int direction;
        int finalDirection;
        CPoint pos;
    } cases[] = {
        {CRect(760, 300, 30, 20), BOX_RIGHT, BOX_LEFT, CPoint{760 - 64, 300 + (20 - 66) / 2}},
        {CRect(300, 300, 30, 20), BOX_RIGHT, BOX_RIGHT, CPoint{330, 300 + (20 - 66) / 2}},
        {CRect(300, 10, 40, 20), BOX_ABOVE, BOX_BELOW, CPoint{300 + (40 - 64) / 2, 30}},
        {CRect(300, 560, 40, 20), BOX_BELOW, BOX_ABOVE, CPoint{300 + (40 - 64) / 2, 560 - 66}},
        {CRect(5, 300, 20, 20), BOX_LEFT, BOX_RIGHT, CPoint{25, 300 + (20 - 66) / 2}},
    };
    for (const auto& c : cases) {
        CFrameBox box;
        ASSERT_EQ(box.CreateTooltip("ab", c.target, c.direction, 0x1084, 0xFFFFFFFCu, nullptr), 1);
        EXPECT_EQ(box.GetDirection(), c.finalDirection) << c.target.x << "," << c.target.y;
        EXPECT_EQ((CPoint{box.x, box.y}), c.pos) << c.target.x << "," << c.target.y;
        EXPECT_EQ((CSize{box.w, box.h}), (CSize{2 * 8 + 48, 18 + 48}));
        box.Destroy();
    }
}

TEST_F(FrameBoxTest, AClampedBoxKeepsItsTailTowardsTheTarget) {
    CFrameBox box;
    CPoint shift;
    int direction = BOX_RIGHT;
    CPoint pos = box.PlaceBox(CSize{100, 200}, CRect(300, 0, 10, 10), direction, nullptr, shift);
    EXPECT_EQ(pos, (CPoint{310, 0}));
    EXPECT_EQ(shift, (CPoint{0, -95}));  // the unclamped box stood 95 pixels higher
}

TEST_F(FrameBoxTest, AnEmptyTextGivesOneCellAndPartsAreKept) {
    CFrameBox box;
    ASSERT_EQ(box.CreateTooltip("", CRect(300, 300, 10, 10), BOX_BELOW, 0x1084, 100, nullptr), 1);
    EXPECT_EQ((CSize{box.w, box.h}), (CSize{8 + 48, 18 + 48}));
    CSurface* first = box.OwnSurface();
    ASSERT_EQ(box.CreateTooltip("again", CRect(300, 300, 10, 10), BOX_BELOW, 0x1084, 100, nullptr), 1);
    EXPECT_NE(box.OwnSurface(), nullptr);
    EXPECT_EQ(box.surface, box.OwnSurface());
    (void)first;
    box.Destroy();
    EXPECT_EQ(box.OwnSurface(), nullptr);
}

}  // namespace
