/*
 * Checks where popups and framed text boxes land on the 800 x 600 screen, how large they are, and
 * what a box keeps when it is made again. The placement tests compare positions worked out by
 * hand, including boxes that change sides or are pushed back onto the screen. The last test
 * compares two renderings of one box pixel by pixel. The popup anchor and the image library are
 * shared by the whole process, so tests that change them put them back.
 */
#include "engine/surface.h"
#include "tests/engine/ui_fixture.h"
#include "ui/frame_box.h"
#include "ui/image_library.h"
#include "ui/popup_place.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The anchor as the program starts, before any test of this process has
// hidden a popup (which leaves its place there).
const CPoint kFrameBoxTestStartAnchor = GetPopupAnchor();

// A start of -1 means no place was chosen: centred it gives (800 - 100) / 2 = 350, otherwise 0.
// Other starts are clamped so that the span fits: -20 becomes 0, and 750 becomes 800 - 100 = 700.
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
    // Puts the starting value back for the tests that run later in this process.
    SetPopupAnchor(-1, -1);
}

class FrameBoxTest : public UiTest {};

TEST_F(FrameBoxTest, Placement) {
    // The box for "ab" is 64 x 66. Right of the first target it would end at 760 + 30 + 64 = 854,
    // past 800, so it goes to the left at 760 - 64 = 696. Above the third it would start at 10 -
    // 66 = -56, so it goes below at 10 + 20 = 30.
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
    // Centred on the target the box would start at y = 0 + (10 - 200) / 2 = -95. It is moved to 0,
    // and `shift` gives the way back to the unclamped place.
    CPoint pos = box.PlaceBox(CSize{100, 200}, CRect(300, 0, 10, 10), direction, nullptr, shift);
    EXPECT_EQ(pos, (CPoint{310, 0}));
    EXPECT_EQ(shift, (CPoint{0, -95}));  // the unclamped box stood 95 pixels higher
}

// A second box made without Destroy keeps the skin parts loaded for the
// first, whatever skin it asks for: it draws the same frame.
TEST_F(FrameBoxTest, AnEmptyTextGivesOneCellAndPartsAreKept) {
    ASSERT_EQ(g_ImageLibrary.Initialize(), 1);
    CFrameBox box;
    const CRect target(300, 300, 10, 10);
    ASSERT_EQ(box.CreateTooltip("", target, BOX_BELOW, 0x1084, 100, nullptr), 1);
    EXPECT_EQ((CSize{box.w, box.h}), (CSize{8 + 48, 18 + 48}));
    CSize sizes[kFrameBoxParts];
    for (int i = 0; i < kFrameBoxParts; ++i) sizes[i] = box.PartSize(i);
    // Guards the comparison below: if no part had loaded, equal sizes would prove nothing.
    ASSERT_GT(sizes[0].w, 0);
    auto pixels = [&box] {
        std::vector<uint16_t> all;
        for (int y = 0; y < box.h; ++y)
            for (int x = 0; x < box.w; ++x) all.push_back(box.OwnSurface()->GetPixel16(CPoint{x, y}));
        return all;
    };
    const std::vector<uint16_t> first = pixels();
    constexpr uint32_t kNoSkin = 0x7FFF0000;
    // The second skin must not exist, or the box could have loaded parts from it instead of
    // keeping the first ones.
    ASSERT_FALSE(g_ImageLibrary.HasImage(kNoSkin));
    ASSERT_EQ(box.CreateForText("", target, CSize{8, 16}, CSize{24, 24}, kNoSkin, BOX_BELOW, 0x1084, 100, nullptr), 1);
    for (int i = 0; i < kFrameBoxParts; ++i) EXPECT_EQ(box.PartSize(i), sizes[i]) << i;
    ASSERT_NE(box.OwnSurface(), nullptr);
    // The inherited surface pointer has to follow the box's own surface when the box is made
    // again.
    EXPECT_EQ(box.surface, box.OwnSurface());
    const std::vector<uint16_t> second = pixels();
    ASSERT_EQ(second.size(), first.size());
    // Differences are counted, so a failure prints one number and not two whole pictures.
    size_t differ = 0;
    for (size_t i = 0; i < first.size(); ++i) differ += second[i] != first[i];
    EXPECT_EQ(differ, 0u);
    box.Destroy();
    EXPECT_EQ(box.OwnSurface(), nullptr);
    g_ImageLibrary.CloseAll();
}

}  // namespace
