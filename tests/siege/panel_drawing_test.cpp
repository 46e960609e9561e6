// The shared drawing of the siege windows: title bars by width, framed
// panels of each style, the attackers' sides and the picture sets' bounds.
#include "siege/panel_drawing.h"

#include "engine/surface.h"
#include "tests/ui/sample_screen_fixture.h"

#include <gtest/gtest.h>

namespace {

class PanelDrawingTest : public SampleScreenTest {
protected:
    static bool bPainted(const CSurface& s, int x, int y) { return s.GetPixel16(CPoint{x, y}) != kBlank; }
    static constexpr uint16_t kBlank = 0x7C1F;
    static void Blank(CSurface& s, int w, int h) {
        ASSERT_EQ(s.bCreate(kFormat555, CSize{w, h}, nullptr, nullptr, 1, nullptr, 0), 1);
        s.FillRect(nullptr, kBlank);
    }
};

TEST_F(PanelDrawingTest, TitleBarsDrawCapsAndMiddlesByWidth) {
    struct Case {
        int w;
        bool painted[4];  // columns 8, 24, 40, 56 of the bar
    };
    // 32: the two caps only; 48: one 16-pixel middle; 20: caps overlapping.
    const Case cases[] = {{32, {true, true, false, false}},
                          {48, {true, true, true, false}},
                          {20, {true, false, false, false}},
                          {64, {true, true, true, true}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.w);
        CSurface s;
        Blank(s, 100, 24);
        DrawSiegeTitleBar(&s, {0, 0, k.w});
        for (int c = 0; c < 4; ++c) EXPECT_EQ(bPainted(s, 8 + 16 * c, 12), k.painted[c]) << c;
    }
}

TEST_F(PanelDrawingTest, FramedPanelsCoverTheirRectInEveryStyle) {
    for (int style = 0; style < 3; ++style) {
        SCOPED_TRACE(style);
        CSurface s;
        Blank(s, 200, 120);
        DrawFramedPanel(&s, {10, 10, 150, 90, style});
        for (const CPoint p : {CPoint{10, 10}, CPoint{85, 55}, CPoint{159, 99}, CPoint{159, 10}, CPoint{10, 99}})
            EXPECT_TRUE(bPainted(s, p.x, p.y)) << p.x << "," << p.y;
        EXPECT_FALSE(bPainted(s, 161, 55));
        EXPECT_FALSE(bPainted(s, 85, 101));
    }
}

// A panel narrower than its corners draws the corners only, overlapping,
// and an unknown style draws nothing.
TEST_F(PanelDrawingTest, ASmallPanelDrawsItsCornersOnly) {
    CSurface s;
    Blank(s, 80, 80);
    DrawFramedPanel(&s, {0, 0, 20, 20, 0});
    EXPECT_TRUE(bPainted(s, 0, 0));
    EXPECT_TRUE(bPainted(s, 15, 15));
    EXPECT_TRUE(bPainted(s, 19, 19));
    EXPECT_FALSE(bPainted(s, 40, 40));
    CSurface t;
    Blank(t, 40, 40);
    DrawFramedPanel(&t, {0, 0, 40, 40, 3});
    EXPECT_FALSE(bPainted(t, 0, 0));
}

TEST(SiegeSides, OnlySidesOneToFourAttack) {
    const struct { int side, attacker; } cases[] = {{-1, 0}, {0, 0}, {1, 1}, {4, 1}, {5, 0}};
    for (const auto& k : cases) EXPECT_EQ(IsSiegeAttackerSide(k.side), k.attacker) << k.side;
}

TEST_F(PanelDrawingTest, APictureSetAnswersNullBeyondItsSize) {
    CSiegePictureSet set(22);
    EXPECT_EQ(set.bLoad(0x2100010E), 1);  // the three nine-part sets and more
    EXPECT_NE(set.GetSiegePicture(0), nullptr);
    EXPECT_NE(set.GetSiegePicture(21), nullptr);
    EXPECT_EQ(set.GetSiegePicture(22), nullptr);
    EXPECT_EQ(set.GetSiegePicture(-1), nullptr);
    EXPECT_EQ(CSiegePictureSet(60).nGetSize(), 39);
}

}  // namespace
