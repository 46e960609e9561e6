// The window object model: the node tree, z-ordered layer lists, invalidation
// of the dirty rectangle and drawing through the screen buffer.
#include "engine/window.h"
#include "tests/engine/ui_fixture.h"

#include <memory>
#include <vector>

namespace {

// Windows live within the test body, so they are gone before TearDown destroys the UI manager.
// Surfaces stay owned by the test's unique_ptrs; a window is handed a plain pointer.
class WindowTest : public UiTest {
protected:
    std::unique_ptr<CSurface> Solid(int w, int h, uint16_t colour) {
        auto s = MakeSurface(kFormat555, w, h);
        s->FillRect(nullptr, colour);
        return s;
    }
    // A shown window over `surface`, attached to the current layer.
    void Show(CWindow& win, uint32_t z, CRect rect, CSurface* surface, uint8_t opacity = 255, CNode* parent = nullptr) {
        // Init comes before Attach because Attach sorts the window into the layer's list by the
        // z-order given here. With a parent, `rect` is relative to the parent's corner.
        win.Init(z, rect, parent, opacity);
        win.SetSurface(surface, nullptr);
        win.Attach();
    }
    // Empties the dirty rectangle, so that what a test reads from it next stems from its own call.
    // A failing ASSERT leaves this helper but not the test that called it.
    void Settle() {
        sb->Present();
        ASSERT_EQ(sb->dirtyRect.w, 0);
    }
    // Runs from the bottom of the layer to the top, so the layer's own background window comes
    // first.
    std::vector<CWindow*> Order() {
        std::vector<CWindow*> out;
        for (CListElement* e = sb->CurrentLayer()->first; e; e = e->next) out.push_back(CWindowList::WindowOf(e));
        return out;
    }
};

TEST_F(WindowTest, EqualZOrdersStackInOrderOfAttaching) {
    auto red = Solid(10, 10, 0x7C00), blue = Solid(10, 10, 0x001F);
    CWindow a, b, low, high;
    Show(a, 5, {0, 0, 10, 10}, red.get());
    Show(b, 5, {0, 0, 10, 10}, blue.get());
    Show(high, 9, {0, 0, 1, 1}, nullptr);
    Show(low, 1, {0, 0, 1, 1}, nullptr);
    CWindow* base = sb->CurrentLayer()->backgroundWindow;
    EXPECT_EQ(Order(), (std::vector<CWindow*>{base, &low, &a, &b, &high}));
    sb->Present();
    EXPECT_EQ(Shown(5, 5), 0x001F) << "the later window lies above";
    // 7 lies between b's 5 and high's 9, so a moves from below b to above it.
    a.SetZOrder(7);
    EXPECT_EQ(Order(), (std::vector<CWindow*>{base, &low, &b, &a, &high}));
    sb->Present();
    EXPECT_EQ(Shown(5, 5), 0x7C00);
}

TEST_F(WindowTest, UnchangedRectAndZOrderInvalidateNothing) {
    auto red = Solid(10, 10, 0x7C00);
    CWindow a;
    Show(a, 3, {10, 10, 10, 10}, red.get());
    Settle();
    EXPECT_EQ(a.SetRect({10, 10, 10, 10}), 0);
    a.SetZOrder(3);
    EXPECT_EQ(sb->dirtyRect.w, 0);
    CWindow detached;
    // Init without Attach: the window is in no layer list, so SetZOrder must leave both its number
    // and the screen alone.
    detached.Init(4, {0, 0, 5, 5}, nullptr, 255);
    Settle();
    detached.SetZOrder(8);
    EXPECT_EQ(detached.zOrder, 4u) << "a detached window keeps its z-order";
    EXPECT_EQ(sb->dirtyRect.w, 0);
}

TEST_F(WindowTest, MovingAParentRepaintsOldAndNewAreasOfItsChildren) {
    auto grey = Solid(100, 100, 0x4210), red = Solid(10, 10, 0x7C00);
    CWindow parent, c1, c2, hidden;
    Show(parent, 1, {100, 100, 20, 20}, grey.get());
    Show(c1, 2, {50, 0, 10, 10}, red.get(), 255, &parent);
    Show(c2, 2, {0, 60, 10, 10}, red.get(), 255, &parent);
    hidden.Init(2, {300, 300, 10, 10}, &parent, 255);  // a child that is not attached
    Settle();
    // The unattached child would go from 400,400 to 500,420. Were it counted, the dirty rectangle
    // would grow to 410 by 330.
    EXPECT_EQ(parent.SetPosXY(200, 120), 1);
    // Old: parent at 100,100, children at 150,100 and 100,160; new: +100, +20.
    EXPECT_EQ(sb->dirtyRect, CRect(100, 100, 160, 90));
    sb->Present();
    EXPECT_EQ(Shown(255, 125), 0x7C00);
    EXPECT_EQ(Shown(155, 105), 0) << "the old place of a child is repainted";
}

TEST_F(WindowTest, WindowsWithoutPictureStillInvalidate) {
    CWindow bare, clear;
    auto red = Solid(10, 10, 0x7C00);
    Show(bare, 1, {0, 0, 10, 10}, nullptr);
    Show(clear, 2, {20, 0, 10, 10}, red.get(), 0);
    Settle();
    // The dirty rectangle is the union of old and new place: 0..9 and 5..14 give 0..14 on both
    // axes.
    bare.SetPosXY(5, 5);
    EXPECT_EQ(sb->dirtyRect, CRect(0, 0, 15, 15));
    Settle();
    clear.SetVisible(1);
    EXPECT_EQ(sb->dirtyRect, CRect(20, 0, 10, 10));
    sb->Present();
    EXPECT_EQ(Shown(25, 5), 0) << "opacity 0 draws nothing";
}

TEST_F(WindowTest, ClipAndSourceRectLimitWhatIsDrawn) {
    auto pic = Solid(40, 40, 0x7C00);
    CRect lower(0, 20, 40, 20);
    pic->FillRect(&lower, 0x001F);
    CWindow owner, win;
    Show(owner, 1, {100, 100, 1, 1}, nullptr);
    Show(win, 2, {100, 100, 40, 20}, pic.get());
    // Rows 10 to 29 of the picture: the window's first ten rows show red, the last ten blue.
    CRect src(0, 10, 40, 20);
    win.SetSurface(pic.get(), &src);
    // The clip counts from the owner's corner at 100,100, and the owner's size of 1 by 1 does not
    // narrow it.
    win.SetClip({5, 5, 10, 10}, &owner);  // 105..114 on the screen
    sb->Present();
    EXPECT_EQ(Shown(104, 104), 0);
    EXPECT_EQ(Shown(105, 105), 0x7C00);  // source row 15
    EXPECT_EQ(Shown(114, 114), 0x001F);  // source row 24
    EXPECT_EQ(Shown(115, 115), 0);
    EXPECT_EQ(win.GetAbsoluteClipRect(), CRect(105, 105, 10, 10));
    win.ClearClip();
    sb->Present();
    EXPECT_EQ(Shown(130, 100), 0x7C00);
}

TEST_F(WindowTest, PaletteOverrideDrawsTheOtherColours) {
    auto s = std::make_unique<CSurface>();
    ASSERT_EQ(s->bCreate(kFormat8, CSize{4, 4}, nullptr, nullptr, 0, nullptr, 0), 1);
    uint16_t own[256] = {}, other[256] = {};
    own[0] = 0x7C00;
    other[0] = 0x03E0;
    s->SetPalette(own);
    CWindow win;
    Show(win, 1, {0, 0, 4, 4}, s.get());
    sb->Present();
    EXPECT_EQ(Shown(1, 1), 0x7C00);
    // Nothing else is called between the two presents, so the override itself has to bring about
    // the repaint.
    win.SetPaletteOverride(other);
    sb->Present();
    EXPECT_EQ(Shown(1, 1), 0x03E0);
    EXPECT_EQ(s->palette[0], 0x7C00) << "the surface keeps its own palette";
}

TEST_F(WindowTest, DeletingThroughTheListElementDetaches) {
    auto red = Solid(10, 10, 0x7C00);
    auto* win = new CWindow;
    CWindow child;
    Show(*win, 1, {0, 0, 10, 10}, red.get());
    Show(child, 2, {2, 2, 2, 2}, red.get(), 255, win);
    sb->Present();
    EXPECT_EQ(Shown(5, 5), 0x7C00);
    // Deleting by the base pointer relies on a virtual destructor, which must also take the window
    // out of the layer's list.
    delete static_cast<CListElement*>(win);
    EXPECT_EQ(child.parent, nullptr) << "children are orphaned, not deleted";
    // The background window and the child, which stays attached without its parent.
    EXPECT_EQ(Order().size(), 2u);
    sb->Present();
    EXPECT_EQ(Shown(5, 5), 0);
}

TEST_F(WindowTest, SuspendAndHitTests) {
    auto pic = Solid(10, 10, 0x7C00);
    pic->SetPixel(3, 3, 0x03E0);
    pic->SetColourKey16(0x03E0);
    CWindow win;
    Show(win, 1, {10, 10, 10, 10}, pic.get());
    win.SuspendVisible(0);
    EXPECT_FALSE(win.bIsVisible());
    EXPECT_TRUE(win.flags & kWinSuspended);
    win.SuspendVisible(1);
    EXPECT_TRUE(win.bIsVisible());
    // Screen 13,13 is pixel 3,3 of the window, the one in the key colour. It counts as a hit until
    // kWinSolidHit makes the test look at the pixels.
    EXPECT_EQ(win.bHitTestAbsolute({13, 13}), 1);
    win.flags |= kWinSolidHit;
    EXPECT_EQ(win.bHitTestAbsolute({13, 13}), 0);
    EXPECT_EQ(win.bHitTestAbsolute({14, 13}), 1);
    EXPECT_EQ(win.bHitTestAbsolute({20, 13}), 0);
    EXPECT_EQ(win.bIsTransparentAt(3, 3), 1);
    EXPECT_EQ(win.bIsTransparentAt(4, 3), 0);
}

}  // namespace
