/*
 * Checks how picture and canvas windows manage the surface they own when it is loaded, replaced,
 * fails to load or is dropped. The rule running through the tests is that the drawn pointer,
 * surface, equals OwnedSurface() after each change, since Present draws attached windows from it.
 * Attached windows must also keep their place on the layer when the surface changes, and leave the
 * screen clean when they are reset.
 */
#include "ui/picture_window.h"

#include "tests/engine/ui_fixture.h"
#include "ui/image_library.h"

#include <vector>

namespace {

class PictureWindow : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_EQ(g_ImageLibrary.Initialize(), 1);  // the sample set
    }
    void TearDown() override {
        g_ImageLibrary.CloseAll();
        UiTest::TearDown();
    }
};

TEST_F(PictureWindow, LoadingAgainReplacesAndResizes) {
    CPictureWindow w;
    ASSERT_EQ(w.LoadImage(CPoint{10, 20}, 3, 0x10030, nullptr, 0), 1);
    // The window takes its size from the loaded picture, so the second load changes 120 x 56 to 64
    // x 66.
    EXPECT_EQ(w.w, 120);
    EXPECT_EQ(w.h, 56);
    EXPECT_EQ(w.surface, w.OwnedSurface());
    ASSERT_EQ(w.LoadImage(CPoint{0, 0}, 4, 0x10031, nullptr, 0), 1);
    EXPECT_EQ(w.w, 64);
    EXPECT_EQ(w.h, 66);
    EXPECT_EQ(w.zOrder, 4u);
}

// The window never keeps showing a freed picture.
TEST_F(PictureWindow, AFailedLoadShowsTheNewEmptySurface) {
    CPictureWindow w;
    ASSERT_EQ(w.LoadImage(CPoint{10, 20}, 3, 0x10030, nullptr, 0), 1);
    // Attached, so that the Present below has this window to draw after the failed load.
    w.Attach();
    EXPECT_EQ(w.LoadImage(CPoint{0, 0}, 9, 0x7FFFFFF0, nullptr, 0), 0);
    // The failed call asked for x 0 and order 9, but the old place and order stay. The old picture
    // does not: the window now owns a surface without pixels.
    EXPECT_EQ(w.x, 10);
    EXPECT_EQ(w.zOrder, 3u);
    ASSERT_NE(w.OwnedSurface(), nullptr);
    EXPECT_EQ(w.surface, w.OwnedSurface());
    EXPECT_EQ(w.OwnedSurface()->pixels, nullptr);
    sb->Present();  // draws nothing from the freed picture
    w.Reset();
    EXPECT_EQ(w.OwnedSurface(), nullptr);
}

TEST_F(PictureWindow, BlankSurfacesAndCanvases) {
    CPictureWindow w;
    // A missing format or an empty side is refused with 0.
    EXPECT_EQ(w.CreateSurface(CPoint{0, 0}, 1, kFormatNone, CSize{10, 10}, nullptr, nullptr, nullptr, nullptr, 0, 0),
              0);
    EXPECT_EQ(w.CreateSurface(CPoint{0, 0}, 1, kFormat555, CSize{0, 10}, nullptr, nullptr, nullptr, nullptr, 0, 0), 0);
    ASSERT_EQ(w.CreateSurface(CPoint{5, 6}, 1, kFormat8, CSize{10, 4}, nullptr, nullptr, nullptr, nullptr, 1, 1), 1);
    EXPECT_TRUE(w.OwnedSurface()->HasAlpha());
    EXPECT_EQ(w.OwnedSurface()->Format(), kFormat8);
    CCanvasWindow canvas;
    // CreateCanvas returns 0 here although the surface exists afterwards, so success is judged by
    // OwnedSurface().
    EXPECT_EQ(canvas.CreateCanvas(CPoint{100, 100}, 2, CSize{50, 40}, nullptr), 0);
    CSurface* s = canvas.OwnedSurface();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Format(), kFormat555);
    EXPECT_TRUE(s->HasAlpha());
    // The first and last pixel, (49, 39) in a 50 x 40 canvas, hold the key colour: a new canvas
    // starts out clear.
    EXPECT_TRUE(s->bIsKeyPixel(CPoint{0, 0}));
    EXPECT_TRUE(s->bIsKeyPixel(CPoint{49, 39}));
    EXPECT_EQ(canvas.w, 50);
}

// A window that goes leaves the screen under it drawn again: no picture of
// it stays behind.
TEST_F(PictureWindow, AResetWindowLeavesNothingBehind) {
    sb->Present();
    // Copied, because the later Present calls change the frame.
    const std::vector<uint16_t> before(plat::headless::Frame().begin(), plat::headless::Frame().end());
    const CRect area(80, 60, 120, 90);
    const uint16_t red = Rgb(248, 0, 0);
    // Tests every second pixel in both directions, 60 x 45 = 2700 points of the area, and counts
    // the hits.
    const auto count = [&](auto&& test) {
        int n = 0;
        for (int y = area.y; y < area.y + area.h; y += 2)
            for (int x = area.x; x < area.x + area.w; x += 2) n += test(x, y) ? 1 : 0;
        return n;
    };
    const int sampled = count([](int, int) { return true; });
    CPictureWindow w;
    ASSERT_EQ(w.CreateSurface(CPoint{area.x, area.y}, 3, kFormat555, CSize{area.w, area.h}, nullptr, nullptr, nullptr,
                              nullptr, 0, 0),
              1);
    const CRect whole(0, 0, area.w, area.h);
    w.OwnedSurface()->FillRect(&whole, red);
    ASSERT_EQ(w.Attach(), 1);
    // These two checks give the last one its meaning: the area was wholly red while the window was
    // up and held no red before, so a leftover would show as a difference.
    sb->Present();
    // The picture was on the screen, over something else.
    ASSERT_EQ(count([&](int x, int y) { return Shown(x, y) == red; }), sampled);
    ASSERT_EQ(count([&](int x, int y) { return before[static_cast<size_t>(y) * 800 + x] == red; }), 0);
    // Reset is called while the window is still attached and has to take it off the layer itself.
    w.Reset();
    EXPECT_FALSE(w.bIsAttached());
    EXPECT_EQ(w.OwnedSurface(), nullptr);
    sb->Present();
    EXPECT_EQ(count([&](int x, int y) { return Shown(x, y) != before[static_cast<size_t>(y) * 800 + x]; }), 0);
}

// Making a new picture for a window on a layer keeps the picture and the
// window's place on the layer.
TEST_F(PictureWindow, ANewPictureForAnAttachedWindowStaysShown) {
    CPictureWindow w;
    ASSERT_EQ(w.CreateSurface(CPoint{10, 20}, 3, kFormat555, CSize{40, 30}, nullptr, nullptr, nullptr, nullptr, 0, 0),
              1);
    ASSERT_EQ(w.Attach(), 1);
    // No detaching first: the new surface, size and position must reach the window while the layer
    // holds it.
    ASSERT_EQ(w.CreateSurface(CPoint{50, 60}, 3, kFormat555, CSize{80, 70}, nullptr, nullptr, nullptr, nullptr, 0, 0),
              1);
    EXPECT_TRUE(w.bIsAttached());
    ASSERT_NE(w.OwnedSurface(), nullptr);
    EXPECT_EQ(w.surface, w.OwnedSurface());
    EXPECT_EQ(w.OwnedSurface()->width, 80);
    EXPECT_EQ(w.OwnedSurface()->height, 70);
    EXPECT_EQ(w.x, 50);
    EXPECT_EQ(w.w, 80);

    CCanvasWindow c;
    c.CreateCanvas(CPoint{0, 0}, 5, CSize{20, 20}, nullptr);
    ASSERT_EQ(c.Attach(), 1);
    // Its result is not checked, as CreateCanvas does not report success by 1; the checks on the
    // surface below do that.
    c.CreateCanvas(CPoint{5, 5}, 5, CSize{64, 32}, nullptr);
    EXPECT_TRUE(c.bIsAttached());
    ASSERT_NE(c.OwnedSurface(), nullptr);
    EXPECT_EQ(c.surface, c.OwnedSurface());
    EXPECT_EQ(c.OwnedSurface()->width, 64);
    // The canvas stays above the picture, as it was attached after it.
    EXPECT_EQ(ui->screenBuffer.CurrentLayer()->Last(), &c);
}

}  // namespace
