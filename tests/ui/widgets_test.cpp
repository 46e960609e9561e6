// Buttons, decorations and the modal loop on a test screen of the sample set.
#include "engine/big5.h"
#include "engine/text_printer.h"
#include "tests/ui/cursor_fixture.h"
#include "ui/cursor_set.h"
#include "ui/decorations.h"
#include "ui/image_library.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "ui/text_button.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// A dialog that ends its modal level with the command of a clicked child,
// and remembers when each command came.
struct Dialog : CContainer {
    void OnEvent(UiEventRecord& ev) override {
        // A click that carries the dialog's own id is not a child's command, so it is passed over.
        if (ev.code == kEventLeftClick && ev.result != static_cast<int32_t>(commandId)) {
            commands.push_back(ev.result);
            times.push_back(plat::GetTicks());
            // Setting the modal result is what lets RunModal return with the child's id.
            if (endOnCommand) g_ModalResult = ev.result;
        }
    }
    std::vector<int32_t> commands;
    std::vector<uint32_t> times;
    // Cleared by tests that poll by themselves and count the commands, so that no modal result is
    // left behind.
    bool endOnCommand = true;
};

class Widgets : public CursorUiTest {
protected:
    // The ASSERT leaves this helper alone when the script does not parse: the failure is recorded,
    // but the calling test runs on.
    void Script(const std::string& text) {
        plat::headless::ScriptError err;
        ASSERT_TRUE(plat::headless::LoadScript(text, &err)) << err.line << ": " << err.reason;
    }
    // A script time is absolute and read from the clock as the text is built. A second script must
    // therefore be built after the first has played, or its times would already lie in the past.
    std::string At(uint64_t dt) const { return std::to_string(plat::headless::Now() + dt) + " "; }
    static bool SamePixels(const CSurface& a, const CSurface& b) {
        // Size and format come first because the length of the memcmp is taken from a alone; the
        // short circuit keeps it from reading beyond a smaller b.
        return a.width == b.width && a.height == b.height && a.Format() == b.Format() &&
               std::memcmp(a.pixels, b.pixels, a.GetPixelBytes()) == 0;
    }
};

TEST_F(Widgets, AClickOnATextButtonEndsTheModalLevelWithItsId) {
    Dialog dialog;
    dialog.Create(1, 10, CRect{200, 150, 400, 300}, nullptr, 1);
    std::unique_ptr<CTextButton> ok(
        CTextButton::CTextButtonCreate(256, 11, CRect{40, 100, 120, 40}, 0, Big5C("確定"), &dialog));
    std::unique_ptr<CTextButton> no(
        CTextButton::CTextButtonCreate(512, 11, CRect{220, 100, 120, 40}, 0, Big5C("取消"), &dialog));
    // The dialog gets a bare pointer and the unique_ptr keeps the button. Being declared after the
    // dialog, the buttons are destroyed before it, so the dialog is hidden at the end of the test
    // while they still live.
    dialog.AddChild(ok.get());
    dialog.AddChild(no.get());
    dialog.Show();
    // Child rectangles count from the dialog's corner: the first button covers x 200 + 40 = 240 to
    // 360 and y 150 + 100 = 250 to 290, so (300, 270) hits it. The second starts at x 420, and
    // (480, 270) hits that one.
    Script(At(40) + "move 300 270\n" + At(50) + "ldown 300 270\n" + At(80) + "lup 300 270\n");
    EXPECT_EQ(RunModal(), 256);
    Script(At(40) + "move 480 270\n" + At(50) + "ldown 480 270\n" + At(80) + "lup 480 270\n");
    EXPECT_EQ(RunModal(), 512);
    dialog.Hide();
}

TEST_F(Widgets, HoveringAButtonPushesTheFocusCursorAndLeavingPopsIt) {
    Dialog dialog;
    dialog.Create(1, 10, CRect{0, 0, 800, 600}, nullptr, 0);
    std::unique_ptr<CTextButton> b(CTextButton::CTextButtonCreate(7, 11, CRect{100, 100, 120, 40}, 1, "A", &dialog));
    dialog.AddChild(b.get());
    dialog.Show();
    // Hovered for 1.2 s: the pulse takes 32 ticks of 50 ms.
    const uint64_t start = plat::headless::Now();
    // The 1200 ms between the two moves are 24 ticks of the pulse, enough to pass its peak at tick
    // 16 (800 ms) but short of a whole round.
    Script(At(10) + "move 150 120\n" + At(1210) + "move 500 500\n");
    UiEventRecord ev;
    std::vector<std::string> shown;
    std::vector<uint8_t> opacity;
    // Polling goes on to 1500 ms, past the leave at 1210 ms, so the popped cursor and the hidden
    // overlay are seen as well.
    while (plat::headless::Now() < start + 1500) {
        ui->PollInputKeepOrigin(ev);
        // A cursor is noted when it differs from the last one noted, so the list holds the changes
        // in order and does not depend on how many polls ran.
        if (shown.empty() || shown.back() != plat::headless::ShownCursor())
            shown.push_back(plat::headless::ShownCursor());
        if (b->hoverOverlay->bIsVisible()) opacity.push_back(b->hoverOverlay->opacity);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{CCursorSet::kFiles[1], CCursorSet::kFiles[2], CCursorSet::kFiles[1]}));
    // The overlay pulsed while hovered: it rose above 0 and came back.
    ASSERT_FALSE(opacity.empty());
    // The peak must be met exactly: a pulse that stopped early or skipped tick 16 would stay below
    // 255.
    EXPECT_EQ(*std::max_element(opacity.begin(), opacity.end()), 255);
    EXPECT_FALSE(b->hoverOverlay->bIsVisible());
    dialog.Hide();
}

// The hover pulse of a timer pass reads the cursor as it stands: it takes no
// input and no time, so a press and its release that wait in the queue are
// still there for the poll's click, however many buttons the screen holds.
TEST_F(Widgets, ATimerPassOverButtonsTakesNoInput) {
    Dialog dialog;
    dialog.Create(1, 10, CRect{0, 0, 800, 600}, nullptr, 0);
    // The vector holds pointers, so its growth moves no button and the dialog's child pointers
    // stay valid.
    std::vector<std::unique_ptr<CTextButton>> buttons;
    // Five columns 150 apart and eight rows 48 apart keep the 120 by 40 buttons from overlapping.
    // The last ends at x 740 and y 396, inside the dialog.
    for (int i = 0; i < 40; ++i) {
        buttons.emplace_back(CTextButton::CTextButtonCreate(
            100 + i, 11, CRect{20 + 150 * (i % 5), 20 + 48 * (i / 5), 120, 40}, 1, "A", &dialog));
        dialog.AddChild(buttons.back().get());
    }
    dialog.Show();
    // Hovering the first button, its overlay shows.
    const uint64_t moved = plat::headless::Now() + 5;
    Script(At(5) + "move 60 40\n");
    UiEventRecord ev;
    while (plat::headless::Now() < moved + 20) ui->PollInputKeepOrigin(ev);
    // The pulse is still 0 at count 8 and reaches 128 at count 12, so a dozen passes carry it
    // beyond its dark start.
    for (int i = 0; i < 12; ++i) buttons[0]->OnTimer();
    EXPECT_TRUE(buttons[0]->hoverOverlay->bIsVisible());
    // Both events are due at once, so a timer pass that looked for input would find them and take
    // them.
    Script(At(0) + "ldown 60 40\n" + At(0) + "lup 60 40\n");
    const uint64_t events = g_App.EventsTaken(), now = plat::headless::Now();
    // The passes are called directly, not through the poll, which would itself take the click. The
    // three checks that follow show that no event was taken, the clock stood still and the script
    // still has events to play.
    for (auto& b : buttons) b->OnTimer();
    EXPECT_EQ(g_App.EventsTaken(), events);
    EXPECT_EQ(plat::headless::Now(), now);
    EXPECT_FALSE(plat::headless::ScriptDone());
    dialog.Hide();
}

// The opacity grows by 32 a tick after count 8: count 12 gives 4 * 32 = 128, and count 16 would
// give 256 but is held at 255. It falls the same way to 0 at count 24 and rests until 32, where
// the round begins again, so 44 equals 12.
TEST(HoverPulse, OpacityRisesAndFallsOverThirtyTwoTicks) {
    const struct {
        uint32_t count;
        uint8_t opacity;
    } cases[] = {{0, 0}, {8, 0}, {9, 32}, {12, 128}, {16, 255}, {20, 128}, {24, 0}, {31, 0}, {32 + 12, 128}};
    for (const auto& c : cases) EXPECT_EQ(HoverPulseOpacity(c.count), c.opacity) << c.count;
}

TEST_F(Widgets, AHeldAutoRepeatButtonFiresAt0And500ThenEvery100) {
    Dialog dialog;
    dialog.Create(1, 10, CRect{0, 0, 800, 600}, nullptr, 0);
    dialog.endOnCommand = false;
    std::unique_ptr<CTextButton> b(CTextButton::CTextButtonCreate(9, 11, CRect{100, 100, 120, 40}, 2, "+", &dialog));
    b->buttonFlags2 |= CSpriteButton::kAutoRepeat;
    dialog.AddChild(b.get());
    dialog.Show();
    const uint64_t t0 = plat::headless::Now() + 20;
    // The script runs on the headless clock while the dialog notes the tick count, so the moment
    // of the press is kept on both.
    const uint32_t tick0 = plat::GetTicks() + 20;  // t0 on the tick count
    // Held for 750 ms, the button fires at 0, 500, 600 and 700; the next would come at 800, after
    // the release. The release itself must add no fifth command.
    Script(std::to_string(t0 - 5) + " move 150 120\n" + std::to_string(t0) + " ldown 150 120\n" +
           std::to_string(t0 + 750) + " lup 150 120\n");
    UiEventRecord ev;
    while (plat::headless::Now() < t0 + 800) ui->PollInputKeepOrigin(ev);
    ASSERT_EQ(dialog.times.size(), 4u);
    const uint32_t first = dialog.times[0];
    std::vector<uint32_t> at;
    // Times are taken from the first command, so the intervals are checked exactly while the delay
    // of the first is judged apart.
    for (uint32_t t : dialog.times) at.push_back(t - first);
    EXPECT_EQ(at, (std::vector<uint32_t>{0, 500, 600, 700}));
    // The difference is unsigned: a command that came before the press would wrap to a huge number
    // and fail here too.
    EXPECT_LE(first - tick0, 5u);
    EXPECT_EQ(b->buttonFlags & CSpriteButton::kPressed, 0);
    dialog.Hide();
}

// A press and release that come together (a tap) command a push, a
// repeating and a toggling button once, as a slower click does.
TEST_F(Widgets, EveryPressStyleTakesATap) {
    const struct {
        const char* style;
        uint8_t flags;
    } cases[] = {{"push", 0}, {"auto-repeat", CSpriteButton::kAutoRepeat}, {"toggle", CSpriteButton::kTogglePress}};
    for (const auto& c : cases) {
        Dialog dialog;
        dialog.Create(1, 10, CRect{0, 0, 800, 600}, nullptr, 0);
        dialog.endOnCommand = false;
        std::unique_ptr<CTextButton> b(
            CTextButton::CTextButtonCreate(9, 11, CRect{100, 100, 120, 40}, 2, "+", &dialog));
        // The flag is added to those the style has set; for the plain push button the 0 changes
        // nothing.
        b->buttonFlags2 |= c.flags;
        dialog.AddChild(b.get());
        dialog.Show();
        const uint64_t t0 = plat::headless::Now() + 20;
        // Press and release share one time, so both can be waiting when the poll looks. The move
        // comes 5 ms earlier to put the cursor on the button first.
        Script(std::to_string(t0 - 5) + " move 150 120\n" + std::to_string(t0) + " ldown 150 120\n" +
               std::to_string(t0) + " lup 150 120\n");
        UiEventRecord ev;
        while (plat::headless::Now() < t0 + 300) ui->PollInputKeepOrigin(ev);
        EXPECT_TRUE(plat::headless::ScriptDone()) << c.style;
        // The whole list is compared, so a tap that is lost and a tap that commands twice both
        // fail.
        EXPECT_EQ(dialog.commands, std::vector<int32_t>{9}) << c.style;
        dialog.Hide();
    }
}

TEST_F(Widgets, StylesLayTheirFacesOut) {
    for (uint32_t style = 0; style < kTextButtonStyles; ++style) {
        CTextButton b;
        // Style 19 is made 24 high and the others 40, which is why the pixel count below goes by
        // b.h.
        b.Create(1, 1, CRect{0, 0, 100, style == 19 ? 24 : 40}, style, Big5C("字"), nullptr);
        const int faces = TextButtonFaceCount(style);
        ASSERT_NE(b.faceSurface, nullptr) << style;
        // The faces lie side by side in one surface, each as wide as the button: four faces of a
        // 100 wide button make 400.
        EXPECT_EQ(b.faceSurface->width, 100 * faces) << style;
        EXPECT_EQ(b.HasFace(kFaceHover), faces == 4) << style;
        EXPECT_NE(b.hoverOverlay, nullptr) << style;
        // The plate is drawn: most of the normal face is opaque.
        int solid = 0;
        // The row step is the width of the whole strip, while x stops at 100 to stay within the
        // first face.
        for (int y = 0; y < b.h; ++y)
            for (int x = 0; x < 100; ++x) solid += b.faceSurface->alphaPlane[y * b.faceSurface->width + x] != 0;
        EXPECT_GT(solid, 100 * b.h / 2) << style;
    }
}

// Style 19's pressed face shows its caption where the normal face does.
// The first column of face `face` where the caption changed the plate.
int CaptionColumn(const CTextButton& b, int face) {
    // Columns are the outer loop, so the first difference found is the leftmost one. The column
    // returned counts from the left edge of the face, which makes different faces comparable.
    for (int x = 0; x < b.w; ++x)
        for (int y = 0; y < b.h; ++y) {
            // plainSkin holds the same strip of plates without the caption, so one point serves
            // both surfaces.
            const CPoint p{face * b.w + x, y};
            if (b.faceSurface->GetPixel16(p) != b.plainSkin->GetPixel16(p)) return x;
        }
    return -1;
}

TEST_F(Widgets, Style19HasTwoFacesAndItsPressedCaptionStays) {
    CTextButton b;
    b.Create(1, 1, CRect{0, 0, 80, 24}, 19, Big5C("一"), nullptr);
    EXPECT_EQ(b.faceSurface->width, 160);
    // Without this check two faces lacking a caption would both give -1 and the comparison would
    // pass.
    ASSERT_GE(CaptionColumn(b, 0), 0);
    EXPECT_EQ(CaptionColumn(b, 1), CaptionColumn(b, 0));
    CTextButton shifted;
    shifted.Create(1, 1, CRect{0, 0, 80, 32}, 12, Big5C("一"), nullptr);
    ASSERT_GE(CaptionColumn(shifted, 0), 0);
    // In style 12 the pressed caption moves two columns to the right, in contrast to style 19.
    EXPECT_EQ(CaptionColumn(shifted, 1), CaptionColumn(shifted, 0) + 2);
    shifted.Redraw(nullptr);  // only the plates
    EXPECT_EQ(CaptionColumn(shifted, 0), -1);
}

TEST_F(Widgets, AMissingFacePictureLeavesEmptyFacesAndNoOverlay) {
    Dialog dialog;
    dialog.Create(1, 10, CRect{0, 0, 800, 600}, nullptr, 0);
    CSpriteButton b;
    // No picture has this number, so the button is created without any faces.
    b.Create(3, 11, CRect{10, 10, 40, 40}, 0x7FFFFFF0, 15, &dialog);
    dialog.AddChild(&b);
    dialog.Show();
    EXPECT_EQ(b.faceSurface, nullptr);
    EXPECT_EQ(b.hoverOverlay, nullptr);
    const uint64_t start = plat::headless::Now();
    // The cursor enters the button, which covers 10 to 50 both ways, and leaves it again, so
    // hovering runs without a face or an overlay to show.
    Script(At(10) + "move 20 20\n" + At(100) + "move 300 300\n");
    UiEventRecord ev;
    while (plat::headless::Now() < start + 300) ui->PollInputKeepOrigin(ev);
    // Disabling and redrawing must also get by without a face surface.
    b.SetEnabled(0);
    b.Refresh();
    // The cursor is back at its ordinary kind, so whatever the hover pushed has been popped.
    EXPECT_EQ(g_CursorSet.CurrentKind(), 1u);
    dialog.Hide();
}

TEST_F(Widgets, ADisabledLabelIsCheckeredAndIgnoresClicks) {
    std::unique_ptr<CTextLabel> label(CTextLabel::CTextLabelCreate(5, 1, CRect{0, 0, 60, 24}, "OK", nullptr, 1, 0));
    label->Refresh();
    EXPECT_EQ(label->labelSurface->GetPixel16(CPoint{10, 4}), 0x0DA4);
    EXPECT_EQ(label->labelSurface->GetPixel16(CPoint{1, 1}), 0x7FFF);
    label->enabled = 0;
    label->Refresh();
    // The checker blacks out every other pixel: (10, 4) turns to 0 while its neighbour (11, 4)
    // keeps the colour seen before.
    EXPECT_EQ(label->labelSurface->GetPixel16(CPoint{10, 4}), 0x0000);
    EXPECT_EQ(label->labelSurface->GetPixel16(CPoint{11, 4}), 0x0DA4);
    UiEventRecord ev;
    // The point lies inside the 60 by 24 label, so the click is refused because the label is
    // disabled and not because it missed.
    ev.x = 10;
    ev.y = 10;
    EXPECT_EQ(label->OnLeftClick(ev), 0);
}

// ---------------------------------------------------------------- frames

TEST_F(Widgets, Skin0Over120By56DrawsEachPieceOnce) {
    auto target = MakeSurface(kFormat555, 120, 56);
    // At this size no piece has to repeat, so the assembled frame must equal the skin picture
    // drawn whole. A piece tiled twice or laid one pixel off would break the match.
    PaintSkinnedFrame(target.get(), 0, 0, 120, 56, 3, 0);
    auto expected = MakeSurface(kFormat555, 120, 56);
    CSurface skin;
    ASSERT_EQ(LoadArchiveImage(&skin, 65584, 0), 1);
    // Index 0 is left out of the drawing, as it is in the frame, so those pixels stay as the fresh
    // surface had them.
    skin.SetColourKey8(0);
    expected->Draw(&skin, nullptr, nullptr, 0);
    EXPECT_TRUE(SamePixels(*target, *expected));
    skin.Free();
}

TEST_F(Widgets, Kind5IsTheSkinnedFrameAloneAndKind3HasTheFrameOverIt) {
    auto five = MakeSurface(kFormat555, 200, 120), skinned = MakeSurface(kFormat555, 200, 120);
    DrawDecoration(five.get(), 5, nullptr, 0);
    PaintSkinnedFrame(skinned.get(), 0, 0, 200, 120, 5, 0);
    EXPECT_TRUE(SamePixels(*five, *skinned));
    auto three = MakeSurface(kFormat555, 200, 120), skin0 = MakeSurface(kFormat555, 200, 120);
    DrawDecoration(three.get(), 3, nullptr, 0);
    PaintSkinnedFrame(skin0.get(), 0, 0, 200, 120, 3, 0);
    // The difference shows that kind 3 draws something more over its skinned frame.
    EXPECT_FALSE(SamePixels(*three, *skin0));
}

TEST_F(Widgets, KindsOutsideTheTableAndStyledKindsOutsideTwoToEightDrawNothing) {
    auto blank = MakeSurface(kFormat555, 100, 60);
    // The kinds run from 0 to 27, so 28 is the first one past the end.
    for (int kind : {28, 99, -1}) {
        auto s = MakeSurface(kFormat555, 100, 60);
        DrawDecoration(s.get(), kind, nullptr, 0);
        EXPECT_TRUE(SamePixels(*s, *blank)) << kind;
    }
    CSurface* parts[8] = {};
    PartSize sizes[8] = {};
    // 1 and 9 are the neighbours of the styled range 2 to 8 on either side.
    for (int kind : {0, 1, 9}) {
        auto s = MakeSurface(kFormat555, 100, 60);
        PaintStyledFrame(s.get(), parts, sizes, 0, 0, 100, 60, kind, 0);
        EXPECT_TRUE(SamePixels(*s, *blank)) << kind;
    }
}

TEST_F(Widgets, Kind0OnAnEightBitSurfaceTakesTheFirstPartsPalette) {
    auto s = MakeSurface(kFormat8, 64, 64);
    DrawDecoration(s.get(), 0, nullptr, 0);
    CSurface first;
    ASSERT_EQ(LoadArchiveImage(&first, 0x10024, 0), 1);
    // 512 bytes are the 256 palette entries of two bytes each.
    EXPECT_EQ(std::memcmp(s->palette, first.palette, 512), 0);
    first.Free();
}

// Pieces of no size (missing pictures) are skipped, never tiled forever.
TEST_F(Widgets, MissingPiecesAreSkipped) {
    auto s = MakeSurface(kFormat555, 100, 60);
    // A fill that is neither blank nor black shows up any stray painting, even in black.
    s->FillRect(nullptr, 0x1234);
    auto before = MakeSurface(kFormat555, 100, 60);
    before->FillRect(nullptr, 0x1234);
    CSurface* parts[9] = {};
    PartSize sizes[9] = {};
    PaintNineSlice(s.get(), parts, sizes, 0, 0, 100, 60, 0, 0);
    PaintThreeSliceH(s.get(), parts, sizes, 0, 0, 100, 60, 9, 0);
    PaintThreeSliceV(s.get(), parts, sizes, 0, 0, 100, 60, 24, 0);
    // Nothing to paint with: the surface is as it was.
    EXPECT_TRUE(SamePixels(*s, *before));
    // The styled frames draw from the archive's own pictures, pieces or not.
    for (int kind = 2; kind <= 8; ++kind) PaintStyledFrame(s.get(), parts, sizes, 0, 0, 100, 60, kind, 0);
    EXPECT_FALSE(SamePixels(*s, *before));
}

// The gallery: the 23 button styles and the 28 decoration kinds of the
// sample set over a panel; every one shows something.
TEST_F(Widgets, GalleryOfStylesAndKinds) {
    sb->BeginUpdate();
    CPictureWindow backdrop;
    ASSERT_EQ(backdrop.LoadImage(CPoint{0, 0}, 1, 69735, nullptr, 0), 1);
    backdrop.Attach();
    CContainer screen;
    screen.Create(1, 5, CRect{0, 0, 800, 600}, nullptr, 0);
    std::vector<std::unique_ptr<CTextButton>> buttons;
    for (uint32_t style = 0; style < kTextButtonStyles; ++style) {
        // 23 styles in six columns make four rows; the lowest button ends at y 194, above the
        // decorations that start at 210.
        const int col = style % 6, row = style / 6;
        const int h = style == 19 ? 24 : style >= 20 ? 22 : (style >= 12 && style <= 14) ? 32 : 40;
        buttons.emplace_back(CTextButton::CTextButtonCreate(
            100 + style, 6, CRect{10 + col * 130, 10 + row * 48, 120, h}, style, Big5C("確定"), &screen));
        screen.AddChild(buttons.back().get());
    }
    buttons[3]->SetEnabled(0);
    // Each decoration on a copy of the panel behind it.
    std::vector<std::unique_ptr<CPictureWindow>> boxes;
    // 28 kinds in seven columns make four rows. The last starts at 210 + 3 * 96 = 498, and its 90
    // high columns end at 588, still on the screen.
    for (int kind = 0; kind < kDecorationKinds; ++kind) {
        const int col = kind % 7, row = kind / 7;
        boxes.push_back(std::make_unique<CPictureWindow>());
        // Kinds 9 to 23 are stretched sideways and 24 to 27 downwards, so each gets a box of
        // fitting shape; 0 to 8 are full frames.
        const bool bar = kind >= 9 && kind <= 23, column = kind >= 24;
        const CSize size = bar ? CSize{100, 32} : column ? CSize{24, 90} : CSize{100, 80};
        const CPoint at{14 + col * 112, 210 + row * 96};
        boxes.back()->CreateSurface(at, 7, kFormat555, size, nullptr, nullptr, nullptr, nullptr, 0, 0);
        const CRect from{at.x, at.y, size.w, size.h};
        // The backdrop sits at (0, 0), so the box's screen position is also its place in the panel
        // picture. What the decoration leaves untouched then equals the panel and is not counted
        // below.
        boxes.back()->OwnedSurface()->Blit(backdrop.OwnedSurface(), nullptr, &from, 255);
        DrawDecoration(boxes.back()->OwnedSurface(), kind, nullptr, 0);
        boxes.back()->Attach();
    }
    screen.Show();
    sb->EndUpdate();
    Capture("ui-gallery");
    // Every button and every decoration put something on the panel.
    CSurface panel;
    ASSERT_EQ(LoadArchiveImage(&panel, 69735, 0), 1);
    // Counts the pixels within r where the screen differs from the bare panel; r is in screen
    // coordinates.
    auto differs = [&](const CRect& r) {
        int n = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) n += Shown(x, y) != panel.GetPixel16(CPoint{x, y});
        return n;
    };
    // A plate is mostly solid, so more than half of a button must differ: over 2400 of 4800 pixels
    // at 120 by 40. A decoration may be a thin frame, so there one pixel is enough.
    for (const auto& b : buttons) EXPECT_GT(differs(b->GetRect()), b->w * b->h / 2) << b->commandId;
    for (const auto& box : boxes) EXPECT_GT(differs(box->GetRect()), 0);
    int black = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) black += Shown(x, y) == 0;
    // Less than one pixel in a hundred (4800 of 480000) may be black; a part of the screen left
    // unpainted would exceed that.
    EXPECT_LT(black, 800 * 600 / 100);
    panel.Free();
    screen.Hide();
    for (auto& box : boxes) box->Reset();
    backdrop.Reset();
}

}  // namespace
