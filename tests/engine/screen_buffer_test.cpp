// The screen buffer: update brackets, the dirty rectangle, presenting through
// the platform, layers with snapshots; and captures of composed screens.
#include "engine/screen_buffer.h"
#include "engine/window.h"
#include "tests/engine/ui_fixture.h"

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

using plat::headless::LastPresentedRect;
using plat::headless::PresentCount;

class ScreenBufferTest : public UiTest {
protected:
    static std::unique_ptr<CSurface> Make(int format, int w, int h, bool alpha = false) {
        return MakeSurface(format, w, h, alpha);
    }
    // A vertical gradient from `top` to `bottom` colours with a chequer of
    // lighter squares, so that blending over it shows.
    std::unique_ptr<CSurface> Backdrop() {
        // v runs from 0 in the top row to 255 in the bottom one, and the squares are 40 pixels
        // wide. The square at (0, 0) is light because 0 + 0 is even, and the one at (40, 0) is
        // dark because 1 + 0 is odd.
        auto s = Make(kFormat555, 800, 600);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                int v = y * 255 / 599;
                bool light = ((x / 40) + (y / 40)) % 2 == 0;
                s->SetPixel(x, y, Rgb(light ? 255 - v / 2 : 40, light ? 200 : 60 + v / 3, light ? v : 120));
            }
        return s;
    }
    // The key colour fills the square first, so the corners outside the disc stay holes. The pie
    // starts and ends at the same point, (d, d / 2), which gives the whole disc. The white bar
    // through the middle runs from d / 4 to 3 * d / 4; for d = 160 that is x 40 to 120 at y 80.
    std::unique_ptr<CSurface> Disc(int d, uint16_t colour, uint16_t keyColour) {
        auto s = Make(kFormat555, d, d);
        s->FillRect(nullptr, keyColour);
        s->DrawPie(0, 0, d, d, d, d / 2, d, d / 2, colour);
        s->DrawLineXY(d / 4, d / 2, 3 * d / 4, d / 2, 0x7FFF, 5);
        s->SetColourKey16(keyColour);
        return s;
    }
    // The window gets a plain pointer while the test keeps the surface. The tests declare a
    // picture before the windows that show it, so that the windows are destroyed first.
    void ShowWindow(CWindow& win, uint32_t z, CRect rect, CSurface* surface, uint8_t opacity) {
        win.Init(z, rect, nullptr, opacity);
        win.SetSurface(surface, nullptr);
        win.Attach();
    }
};

TEST_F(ScreenBufferTest, NestedUpdatesPresentOnceOnlyTheDirtyRect) {
    auto red = Make(kFormat555, 50, 40);
    red->FillRect(nullptr, 0x7C00);
    CWindow a, b;
    uint32_t before = PresentCount();
    sb->BeginUpdate();
    ShowWindow(a, 1, {100, 100, 50, 40}, red.get(), 255);
    sb->BeginUpdate();
    ShowWindow(b, 2, {300, 200, 50, 40}, red.get(), 255);
    sb->EndUpdate();
    EXPECT_EQ(PresentCount(), before) << "an inner EndUpdate presents nothing";
    sb->EndUpdate();
    EXPECT_EQ(PresentCount(), before + 1);
    // The dirty rectangle is the one box around both windows, the gap between them included: from
    // (100, 100) to 300 + 50 = 350 and 200 + 40 = 240.
    plat::Rect r = LastPresentedRect();
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 100);
    EXPECT_EQ(r.right, 350);
    EXPECT_EQ(r.bottom, 240);
    // The right and bottom edges are exclusive, so this is the last pixel of the second window.
    EXPECT_EQ(Shown(349, 239), 0x7C00);
    // A width of 0 stands for an empty dirty rectangle; the present has used it up.
    EXPECT_EQ(sb->dirtyRect.w, 0);
    // Without a bracket EndUpdate presents at once.
    a.SetPosXY(0, 0);
    sb->EndUpdate();
    EXPECT_EQ(PresentCount(), before + 2);
    // The depth is unsigned, so an EndUpdate without its BeginUpdate must leave it at 0 and not
    // count down past it.
    EXPECT_EQ(sb->updateDepth, 0u);
}

TEST_F(ScreenBufferTest, PaintMessageShowsTheWholePageAgain) {
    uint32_t before = PresentCount();
    plat::headless::ScriptError err;
    ASSERT_TRUE(plat::headless::LoadScript("5 paint\n", &err));
    while (plat::headless::Now() < 6) g_App.bPumpMessage();
    // No window has changed, yet the paint message alone brings one present.
    EXPECT_EQ(PresentCount(), before + 1);
    plat::Rect r = LastPresentedRect();
    EXPECT_EQ(r.right - r.left, 800);
    EXPECT_EQ(r.bottom - r.top, 600);
    EXPECT_EQ(sb->dirtyRect.w, 0) << "the dirty rectangle is left alone";
}

TEST_F(ScreenBufferTest, DirtyRectGrowsAndStaysOnTheScreen) {
    sb->dirtyRect = CRect();
    // An empty rectangle must add nothing, not even its corner at (0, 0).
    sb->AddDirtyRect({0, 0, 0, 0});
    EXPECT_EQ(sb->dirtyRect, CRect());
    sb->AddDirtyRect({-20, 590, 40, 40});
    // Cut to the screen, x from -20 to 20 leaves 0 to 20, and y from 590 to 630 leaves 590 to 600.
    EXPECT_EQ(sb->dirtyRect, CRect(0, 590, 20, 10));
    sb->AddDirtyRect({790, 0, 100, 5});
    // One rectangle is kept, not a list, so two small corners make the whole screen dirty: bottom
    // left joined with top right spans 800 by 600.
    EXPECT_EQ(sb->dirtyRect, CRect(0, 0, 800, 600));
}

TEST_F(ScreenBufferTest, ChangedSurfacesAreRepaintedWhereTheirWindowsAre) {
    auto pic = Make(kFormat555, 20, 20);
    CWindow win;
    ShowWindow(win, 1, {40, 40, 20, 20}, pic.get(), 255);
    // The first present shows the window and clears what attaching it marked, so the second one
    // tells of the changed pixel alone.
    sb->Present();
    // Writing to the surface is enough to mark it; the window is not told. Present repaints the
    // whole rectangle of the window showing it, x 40 to 60, and not just the pixel at 40 + 5 = 45.
    pic->SetPixel(5, 5, 0x03E0);
    sb->Present();
    EXPECT_EQ(Shown(45, 45), 0x03E0);
    plat::Rect r = LastPresentedRect();
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.right, 60);
    // The list of changed surfaces is empty after the present, so the same change is not painted
    // twice.
    EXPECT_EQ(g_DirtySurfaces.count, 0);
}

TEST_F(ScreenBufferTest, LayersSnapshotAndPop) {
    auto white = Make(kFormat555, 800, 600);
    white->FillRect(nullptr, 0x7FFF);
    CWindow back;
    ShowWindow(back, 1, {0, 0, 800, 600}, white.get(), 255);
    sb->Present();
    ASSERT_EQ(Shown(10, 10), 0x7FFF);

    CLayerDesc dim;
    dim.snapshotOpacity = 127;
    sb->PushLayer(&dim);
    // The window stays attached to the layer beneath; it is only no longer in the layer on top.
    EXPECT_FALSE(back.bIsInCurrentLayer());
    sb->Present();
    // Opacity 127 weighs the picture with 128 of 256 over black: 31 * 128 >> 8 is 15.
    EXPECT_EQ(Red5(Shown(10, 10)), 15) << "the snapshot shows at half brightness";

    sb->PushLayer(nullptr);  // no snapshot: the page keeps its picture
    EXPECT_EQ(sb->CurrentLayer()->backgroundWindow, nullptr);
    sb->Present();
    EXPECT_EQ(Red5(Shown(10, 10)), 15);

    CLayerDesc fill;
    fill.fill = 1;
    fill.fillColour = 0x001F;
    sb->PushLayer(&fill);
    sb->Present();
    EXPECT_EQ(Shown(10, 10), 0x001F);
    // The base layer and the three pushed ones.
    EXPECT_EQ(sb->LayerCount(), 4);

    sb->PopLayer();
    sb->PopLayer();
    sb->PopLayer();
    EXPECT_EQ(sb->dirtyRect, CRect(0, 0, 800, 600)) << "popping marks the whole screen";
    EXPECT_TRUE(back.bIsInCurrentLayer());
    sb->Present();
    EXPECT_EQ(Shown(10, 10), 0x7FFF);
    // A pop with only the base layer left changes nothing, so the count stays 1 and the window
    // stays attached.
    sb->PopLayer();  // the base layer stays
    EXPECT_EQ(sb->LayerCount(), 1);
    EXPECT_TRUE(back.bIsAttached());
}

TEST_F(ScreenBufferTest, PoppedLayerDetachesItsWindows) {
    sb->PushLayer(nullptr);
    auto red = Make(kFormat555, 10, 10);
    CWindow win;
    ShowWindow(win, 1, {0, 0, 10, 10}, red.get(), 255);
    // A window attached while the pushed layer is on top belongs to that layer, and goes with it
    // when it is popped.
    EXPECT_EQ(sb->FindLayerOf(&win), sb->CurrentLayer());
    sb->PopLayer();
    EXPECT_FALSE(win.bIsAttached());
    // A window that is in no layer is answered with the current layer, not with null, so this
    // result alone does not prove that a window is attached.
    EXPECT_EQ(sb->FindLayerOf(&win), sb->CurrentLayer());
}

// A window that counts its Draw calls and notes whether its picture was
// left off the page under a covering window; it draws as usual.
class CountingWindow : public CWindow {
public:
    void Draw() override {
        ++draws;
        // The question is asked during the drawing itself, while the buffer knows which cover
        // applies to this pass. The bool adds 0 or 1.
        hidden += GetScreenBuffer()->bIsHiddenByCover(this);
        CWindow::Draw();
    }
    int draws = 0, hidden = 0;
};

// A window that is opaque over the whole dirty rectangle lets the windows beneath it be left off
// the page. The test first shows this with one full cover, then spoils the cover in one way at a
// time and expects the window below to be painted again.
TEST_F(ScreenBufferTest, OpaqueCoverLeavesWhatItHidesOffThePage) {
    auto green = Make(kFormat555, 800, 600), red = Make(kFormat555, 100, 100);
    green->FillRect(nullptr, 0x03E0);
    red->FillRect(nullptr, 0x7C00);
    CLayerDesc fill;
    fill.fill = 1;
    fill.fillColour = 0x001F;
    sb->PushLayer(&fill);
    CountingWindow below;
    CWindow cover, top;
    ShowWindow(below, 1, {0, 0, 100, 100}, red.get(), 255);
    ShowWindow(cover, 2, {0, 0, 800, 600}, green.get(), 255);
    ShowWindow(top, 3, {10, 10, 20, 20}, red.get(), 255);
    sb->Present();
    EXPECT_EQ(below.draws, 1) << "the hidden window's Draw still runs";
    EXPECT_EQ(below.hidden, 1);
    // Both the red window and the green cover contain this point, and the cover is above.
    EXPECT_EQ(Shown(50, 50), 0x03E0);
    EXPECT_EQ(Shown(15, 15), 0x7C00) << "windows above the cover are drawn";
    // A keyed, blended, alpha-planed, clipped or stretched window covers nothing.
    struct Case {
        const char* name;
        std::function<void()> change, undo;
    } cases[] = {
        {"keyed", [&] { green->SetColourKey16(0x7FFF); }, [&] { green->ClearColourKey(); }},
        {"opacity", [&] { cover.SetOpacity(254); }, [&] { cover.SetOpacity(255); }},
        {"clip",
         [&] {
             // The clip stops one column short, so column 799 of the window below would show.
             cover.SetClip({0, 0, 799, 600}, nullptr);
         },
         [&] { cover.ClearClip(); }},
        {"stretch",
         [&] {
             // A 400 by 300 part of the picture is stretched over the 800 by 600 window.
             cover.SetSourceRect({0, 0, 400, 300});
         },
         [&] {
             cover.SetSourceRect({0, 0, 800, 600});
         }},
        {"past the right",
         [&] {
             // Columns 1 to 800 are asked of a picture that ends at 799, so it does not fill the
             // window's last column.
             cover.SetSourceRect({1, 0, 800, 600});
         },
         [&] {
             cover.SetSourceRect({0, 0, 800, 600});
         }},
        {"before the top",
         [&] {
             // Row -1 is above the picture, so it does not fill the window's top row.
             cover.SetSourceRect({0, -1, 800, 600});
         },
         [&] {
             cover.SetSourceRect({0, 0, 800, 600});
         }},
    };
    for (const Case& c : cases) {
        // Each change is undone at the end of its turn, so the next case differs from a full cover
        // in one respect only. The whole screen is marked by hand so that both windows are in the
        // pass whatever the change itself marks.
        c.change();
        below.hidden = 0;
        sb->AddDirtyRect({0, 0, 800, 600});
        sb->Present();
        EXPECT_EQ(below.hidden, 0) << c.name;
        c.undo();
    }
    sb->PopLayer();
}

TEST_F(ScreenBufferTest, ComposeWithCoversEqualsDrawingEveryWindow) {
    // Random stacks of windows of every kind, composed for random dirty
    // rectangles (and rectangles that windows cover exactly), must give the
    // page that drawing the fill and every window gives.
    uint32_t seed = 99;
    // A linear congruential generator with a fixed seed, so a failure comes back on the next run.
    // The low 8 bits are dropped because they repeat after short periods. n must not be 0.
    auto next = [&](uint32_t n) { return seed = seed * 1103515245u + 12345u, ((seed >> 8) & 0xFFFFFF) % n; };
    CLayerDesc fill;
    fill.fill = 1;
    fill.fillColour = 0x1234;
    fill.snapshot = 1;
    fill.snapshotOpacity = 255;
    sb->PushLayer(&fill);
    std::vector<std::unique_ptr<CSurface>> pictures;
    std::vector<std::unique_ptr<CWindow>> windows;
    uint16_t palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = static_cast<uint16_t>(i * 97);
    for (int i = 0; i < 24; ++i) {
        int kind = static_cast<int>(next(6));
        int w = 20 + static_cast<int>(next(500)), h = 20 + static_cast<int>(next(400));
        // Kinds 3, 4 and 5 are an 8-bit picture with a palette, a 24-bit one and a 555 one with an
        // alpha plane. Kinds 0, 1 and 2 are 555 pictures: plain, colour-keyed and see-through.
        auto pic = Make(kind == 3 ? kFormat8 : kind == 4 ? kFormat24 : kFormat555, w, h, kind == 5);
        for (uint32_t b = 0; b < pic->GetPixelBytes(); ++b) pic->pixels[b] = static_cast<uint8_t>(next(256));
        if (kind == 3) pic->SetPalette(palette);
        if (kind == 5)
            for (int a = 0; a < w * h; ++a) pic->alphaPlane[a] = static_cast<uint8_t>(next(256));
        // The key is the colour of the picture's own first pixel, so there is at least one hole.
        if (kind == 1) pic->SetColourKey16(pic->GetPixel16({0, 0}));
        auto win = std::make_unique<CWindow>();
        // next(255) gives 0 to 254, so a window of kind 2 is not fully opaque.
        uint8_t opacity = kind == 2 ? static_cast<uint8_t>(next(255)) : 255;
        // 24 windows share the z orders 0 to 4, so some are equal, and the order among equals must
        // come out the same both ways.
        win->Init(static_cast<uint32_t>(next(5)),
                  {static_cast<int>(next(700)) - 50, static_cast<int>(next(500)) - 50, w, h}, nullptr, opacity);
        win->SetSurface(pic.get(), nullptr);
        // The clip starts at a random point inside the window and keeps the full size, so it cuts
        // off the left and top parts and runs past the other edges.
        if (next(4) == 0) win->SetClip({static_cast<int>(next(w)), static_cast<int>(next(h)), w, h}, win.get());
        // A shift of -4 to 4 makes the source reach beyond the picture on one side or another.
        if (next(4) == 0) win->SetSourceRect({static_cast<int>(next(9)) - 4, static_cast<int>(next(9)) - 4, w, h});
        win->Attach();
        pictures.push_back(std::move(pic));
        windows.push_back(std::move(win));
    }
    std::vector<CRect> rects = {{0, 0, 800, 600}};
    // These rectangles lie exactly on a window's bounds, cut to the screen, which is where a cover
    // just reaches the edge of what is dirty.
    for (auto& win : windows) rects.push_back(IntersectRects(win->GetAbsoluteRect(), {0, 0, 800, 600}));
    for (int i = 0; i < 40; ++i) {
        int x = static_cast<int>(next(790)), y = static_cast<int>(next(590));
        rects.push_back({x, y, 1 + static_cast<int>(next(800 - x)), 1 + static_cast<int>(next(600 - y))});
    }
    CSurface* page = sb->CurrentPage();
    const size_t bytes = page->GetPixelBytes();
    // Both drawings begin from the same random page, so a pixel that one of them writes and the
    // other leaves alone shows up as a difference, outside the dirty rectangle too.
    std::vector<uint8_t> start(bytes), want(bytes);
    for (size_t b = 0; b < bytes; ++b) start[b] = static_cast<uint8_t>(next(256));
    for (const CRect& r : rects) {
        // A window wholly off the screen leaves an empty rectangle, which has nothing to compose.
        if (r.w < 1 || r.h < 1) continue;
        // Surfaces still marked as changed would add their windows' rectangles; with none marked,
        // the page is composed for r alone.
        ClearDirtySurfaces();
        std::memcpy(page->pixels, start.data(), bytes);
        sb->dirtyRect = r;
        // The reference picture is the fill and then every window of the layer, with none left
        // out.
        sb->FillPage(&r, fill.fillColour);
        sb->CurrentLayer()->DrawAll();
        std::memcpy(want.data(), page->pixels, bytes);
        std::memcpy(page->pixels, start.data(), bytes);
        // The rectangle is set again so that Compose starts from the same state as the reference
        // did.
        sb->dirtyRect = r;
        sb->Compose();
        ASSERT_EQ(std::memcmp(page->pixels, want.data(), bytes), 0) << r.x << "," << r.y << " " << r.w << "x" << r.h;
    }
    sb->dirtyRect = CRect();
    for (auto& win : windows) win->Reset();
    sb->PopLayer();
}

TEST_F(ScreenBufferTest, CaptureWindowsAtZOrdersAndOpacities) {
    auto back = Backdrop();
    CWindow bg;
    ShowWindow(bg, 0, {0, 0, 800, 600}, back.get(), 255);
    // Three panels overlapping, from the bottom: opaque, half, invisible.
    auto red = Make(kFormat555, 300, 200), green = Make(kFormat555, 300, 200), blue = Make(kFormat555, 300, 200);
    red->FillRect(nullptr, Rgb(230, 40, 40));
    green->FillRect(nullptr, Rgb(40, 220, 60));
    blue->FillRect(nullptr, Rgb(40, 60, 240));
    for (auto* s : {red.get(), green.get(), blue.get()}) s->FrameRect(nullptr, 0x7FFF, 4);
    CWindow w255, w128, w0;
    sb->BeginUpdate();
    // The windows are attached in the order 10, 30, 20; the z order decides the stack, not the
    // order of attaching.
    ShowWindow(w255, 10, {80, 80, 300, 200}, red.get(), 255);
    ShowWindow(w0, 30, {420, 160, 300, 200}, blue.get(), 0);
    ShowWindow(w128, 20, {250, 180, 300, 200}, green.get(), 128);
    sb->EndUpdate();
    // Opaque red where only it lies; green at about half over red and over the backdrop.
    EXPECT_EQ(Shown(150, 150), Rgb(230, 40, 40));
    uint16_t mixed = Shown(300, 250);
    // Here the half-opaque green lies over the red. In five bits red is 28 and 5, green 5 and 27,
    // so each mixes to about 16; the tolerance of 1 allows for rounding.
    EXPECT_NEAR(Red5(mixed), (28 + 5) / 2, 1);
    EXPECT_NEAR(Green5(mixed), (5 + 27) / 2, 1);
    // The window at opacity 0 is not drawn: the backdrop shows through.
    EXPECT_EQ(Shown(650, 300), back->GetPixel16({650, 300}));
    Capture("windows_z_opacity");
}

TEST_F(ScreenBufferTest, CaptureKeyedAndAlphaPicturesOverPages) {
    auto back = Backdrop();
    CWindow bg;
    ShowWindow(bg, 0, {0, 0, 800, 600}, back.get(), 255);
    // A colour-keyed disc: the magenta corners are holes.
    auto disc = Disc(160, Rgb(250, 200, 40), 0x7C1F);
    // An RGB555 picture whose alpha plane fades from left to right.
    auto fade = Make(kFormat555, 256, 160, true);
    fade->FillRect(nullptr, Rgb(30, 30, 200));
    fade->FrameRect(nullptr, 0x7FFF, 3);
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 256; ++x) fade->alphaPlane[y * 256 + x] = static_cast<uint8_t>(x);
    // An 8-bit picture with soft edges: the alpha by palette index, index 0 keyed.
    auto soft = Make(kFormat8, 160, 160, true);
    uint16_t palette[256];
    for (int i = 0; i < 256; ++i) {
        palette[i] = Rgb(255, 255 - i / 2, 80);
        soft->alphaPlane[i] = static_cast<uint8_t>(i);
    }
    soft->SetPalette(palette);
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 160; ++x) {
            int dx = x - 80, dy = y - 80, r2 = dx * dx + dy * dy;
            // The index falls from 255 at the centre to 1 just inside the rim, and is 0, the key,
            // from radius 80 outwards. At 40 pixels from the centre it is 255 - 1600 * 255 / 6400
            // = 192, and the alpha for that index is 192 as well.
            soft->SetPixel(x, y, static_cast<uint16_t>(r2 >= 80 * 80 ? 0 : 255 - r2 * 255 / (80 * 80)));
        }
    soft->SetColourKey8(0);
    CWindow keyed, alpha, paletted;
    sb->BeginUpdate();
    ShowWindow(keyed, 1, {60, 60, 160, 160}, disc.get(), 255);
    ShowWindow(alpha, 2, {300, 60, 256, 160}, fade.get(), 255);
    ShowWindow(paletted, 3, {300, 300, 160, 160}, soft.get(), 255);
    sb->EndUpdate();
    EXPECT_EQ(Shown(61, 61), back->GetPixel16({61, 61})) << "key pixels are holes";
    // This is (80, 40) in the disc, above its white bar.
    EXPECT_EQ(Shown(140, 100), Rgb(250, 200, 40));
    EXPECT_EQ(Shown(302, 100), back->GetPixel16({302, 100})) << "alpha 2 leaves the page nearly as it was";
    EXPECT_EQ(Shown(300 + 255, 61), 0x7FFF) << "alpha 255 is exact";
    // The centre of the picture, 300 + 80, has index 255 and so alpha 255: the palette's colour
    // comes through unmixed.
    EXPECT_EQ(Shown(380, 380), palette[255]);
    EXPECT_EQ(Shown(301, 301), back->GetPixel16({301, 301}));
    Capture("keyed_and_alpha");
}

TEST_F(ScreenBufferTest, CaptureModalLayerOverDimmedSnapshot) {
    auto back = Backdrop();
    auto disc = Disc(200, Rgb(250, 200, 40), 0x7C1F);
    CWindow bg, sun;
    ShowWindow(bg, 0, {0, 0, 800, 600}, back.get(), 255);
    ShowWindow(sun, 1, {500, 60, 200, 200}, disc.get(), 255);
    // The page has to hold the finished picture before the layer is pushed, because the snapshot
    // is made from it.
    sb->Present();
    uint16_t before = Shown(600, 160);

    CLayerDesc dim;
    dim.snapshotOpacity = 96;
    // Inside the bracket, the dimmed background and the dialog reach the screen in one present,
    // without a moment when only the dimming shows.
    sb->BeginUpdate();
    sb->PushLayer(&dim);
    auto dialog = Make(kFormat555, 360, 200);
    dialog->FillRect(nullptr, Rgb(200, 190, 160));
    dialog->FrameRect(nullptr, Rgb(90, 50, 20), 6);
    // The bar fits inside the 6-pixel frame: 6 + 348 = 354 = 360 - 6.
    CRect bar(6, 6, 348, 30);
    dialog->FillRect(&bar, Rgb(120, 30, 30));
    CWindow box;
    ShowWindow(box, 100, {220, 200, 360, 200}, dialog.get(), 255);
    sb->EndUpdate();
    EXPECT_FALSE(sun.bIsInCurrentLayer());
    uint16_t dimmed = Shown(600, 160);
    // The point is on the disc's white bar and outside the dialog. Its red is 31, and opacity 96
    // weighs it with 97 of 256: 31 * 97 >> 8 = 11.
    EXPECT_EQ(Red5(dimmed), Red5(before) * 97 >> 8);
    EXPECT_EQ(Shown(300, 300), Rgb(200, 190, 160));
    Capture("modal_layer_dimmed");
    sb->PopLayer();
    sb->Present();
    // The lower layer's windows were not touched by the dimming, so the colour comes back exactly.
    EXPECT_EQ(Shown(600, 160), before);
}

}  // namespace
