// Screen transitions on the screen buffer's pages: the pictures part-way
// through (written as captures), the end states, the effects option, and a
// click that hurries a transition.
#include "engine/transitions.h"
#include "engine/base.h"
#include "engine/transition_kernels.h"
#include "engine/waits.h"
#include "engine/window.h"
#include "tests/engine/ui_fixture.h"

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

namespace hl = plat::headless;

constexpr uint16_t kOldA = Rgb(200, 40, 40), kOldB = Rgb(120, 20, 20);
constexpr uint16_t kNewA = Rgb(40, 80, 220), kNewB = Rgb(230, 230, 90);

// The effects option as the tests set it.
bool g_effectsOn = true;

class TransitionTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        g_effectsOn = true;
        RegisterScreenEffectsQuery([] { return g_effectsOn; });
        ShowOldPicture();
        // The new picture: a window of blue and yellow checks over the screen.
        surface_ = std::make_unique<CSurface>();
        ASSERT_EQ(surface_->bCreate(kFormat555, CSize{800, 600}, nullptr, nullptr, 0, nullptr, 0), 1);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) surface_->SetPixel(x, y, ((x / 40 + y / 40) % 2) ? kNewA : kNewB);
    }
    void TearDown() override {
        if (window_) window_->Detach();
        window_.reset();
        RegisterScreenEffectsQuery(nullptr);
        SetTransitionWorkBuffer(nullptr);
        UiTest::TearDown();
    }
    // The old picture: red stripes straight on the current page, shown.
    void ShowOldPicture() {
        uint16_t* page = sb->CurrentPage()->Row16(0);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) page[y * 800 + x] = OldAt(x, y);
        sb->BlitAllToWindow();
        sb->dirtyRect = CRect();
    }
    void ShowNewPicture() {
        window_ = std::make_unique<CWindow>();
        window_->Init(5, CRect{0, 0, 800, 600}, nullptr, 255);
        window_->SetSurface(surface_.get(), nullptr);
        window_->Attach();
    }
    static uint16_t NewAt(int x, int y) { return ((x / 40 + y / 40) % 2) ? kNewA : kNewB; }
    static uint16_t OldAt(int x, int y) { return ((x / 50) % 2) ? kOldA : kOldB; }

    // Keeps the presented picture as it is `ms` after now (written as a
    // capture NAME.png in the build tree).
    void SnapshotAfter(uint32_t ms, const std::string& name) {
        hl::SetBudget(hl::Now() + ms, [this, name] {
            snap_ = hl::Frame();
            Capture(name);
        });
    }
    uint16_t Snap(int x, int y) const { return snap_[static_cast<size_t>(y) * 800 + x]; }
    bool ShowsNewPicture() const {
        for (int y = 0; y < 600; y += 7)
            for (int x = 0; x < 800; x += 7)
                if (Shown(x, y) != NewAt(x, y)) return false;
        return true;
    }
    bool PageIs(uint16_t colour) const {
        const uint16_t* p = sb->CurrentPage()->Row16(0);
        for (int i = 0; i < 800 * 600; ++i)
            if (p[i] != colour) return false;
        return true;
    }

    std::unique_ptr<CSurface> surface_;
    std::unique_ptr<CWindow> window_;
    std::vector<uint16_t> snap_;
};

TEST_F(TransitionTest, FadeOutLeavesABlackPageAndFadeInStartsFromIt) {
    SnapshotAfter(320, "transition_fade_out_half");
    const uint64_t start = hl::Now();
    FadeOutToColour(0);
    EXPECT_GE(hl::Now() - start, 32u * 20);
    ASSERT_FALSE(snap_.empty());
    // Half-way each channel is about half of the old one.
    EXPECT_GT(Red5(Snap(10, 10)), 0);
    EXPECT_LT(Red5(Snap(10, 10)), Red5(OldAt(10, 10)));
    EXPECT_TRUE(PageIs(0));
    EXPECT_EQ(Shown(400, 300), 0);
    EXPECT_EQ(sb->currentPage, 0u);
    EXPECT_EQ(sb->dirtyRect, (CRect{0, 0, 800, 600}));

    snap_.clear();
    sb->BeginUpdate();
    ShowNewPicture();
    SnapshotAfter(320, "transition_fade_in_half");
    FadeInFromColour(0);
    sb->EndUpdate();
    ASSERT_FALSE(snap_.empty());
    EXPECT_LT(Blue5(Snap(10, 50)), Blue5(NewAt(10, 50)));  // on its way up from black
    EXPECT_GT(Blue5(Snap(10, 50)), 0);
    EXPECT_TRUE(ShowsNewPicture());
}

TEST_F(TransitionTest, DissolvePartWayMixesBlocksOfBothPictures) {
    sb->BeginUpdate();
    ShowNewPicture();
    SnapshotAfter(40, "transition_dissolve_part");
    TransDissolve(1);
    sb->EndUpdate();
    ASSERT_FALSE(snap_.empty());
    int fresh = 0, old = 0;
    for (uint32_t b = 0; b < trans::kDissolveBlocks; ++b) {
        const CRect r = trans::DissolveBlockRect(b);
        const uint16_t v = Snap(r.x + 1, r.y + 1);
        fresh += v == NewAt(r.x + 1, r.y + 1);
        old += v == OldAt(r.x + 1, r.y + 1);
    }
    EXPECT_GT(fresh, 100);
    EXPECT_GT(old, 100);
    EXPECT_TRUE(ShowsNewPicture());
}

TEST_F(TransitionTest, IrisPartWayShowsTheNewPictureInsideACircle) {
    sb->BeginUpdate();
    ShowNewPicture();
    SnapshotAfter(6 * 50 + 25, "transition_iris_part");
    TransIris(1, 1);
    sb->EndUpdate();
    ASSERT_FALSE(snap_.empty());
    EXPECT_EQ(Snap(400, 300), NewAt(400, 300));
    EXPECT_EQ(Snap(400 + 100, 300), NewAt(500, 300));
    EXPECT_EQ(Snap(5, 5), OldAt(5, 5));
    EXPECT_EQ(Snap(400, 5), OldAt(400, 5));
    EXPECT_TRUE(ShowsNewPicture());
}

TEST_F(TransitionTest, WipePartWayShowsTheNewPictureOnTheRight) {
    sb->BeginUpdate();
    ShowNewPicture();
    SnapshotAfter(10 * 15 + 7, "transition_wipe_part");
    TransSlantWipe(0, 1);
    sb->EndUpdate();
    ASSERT_FALSE(snap_.empty());
    EXPECT_EQ(Snap(790, 10), NewAt(790, 10));
    EXPECT_EQ(Snap(10, 10), OldAt(10, 10));
    EXPECT_TRUE(ShowsNewPicture());
}

// Every transition to a new picture ends with it on the current page, shown,
// and the whole page dirty.
TEST_F(TransitionTest, EveryTransitionEndsOnTheNewPicture) {
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"dissolve from colour", [] { TransDissolveFromColour(0, 1); }},
        {"mosaic in", [] { TransMosaicIn(1); }},
        {"bands open", [] { TransBandsOpenVert(0x7FFF, 1); }},
        {"curtain open", [] { TransCurtainVert(1, 1); }},
        {"curtain close", [] { TransCurtainVert(0, 1); }},
        {"iris from colour", [] { TransIrisOpenFromColour(0, 1); }},
        {"iris close", [] { TransIris(0, 1); }},
        {"sweep", [] { TransSlantSweep(0, 1); }},
        {"sweep other way", [] { TransSlantSweep(1, 1); }},
        {"wipe back", [] { TransSlantWipe(1, 1); }},
        {"blinds", [] { TransBlinds(0, 1); }},
        {"blinds reversed", [] { TransBlinds(1, 1); }},
        {"diagonal", [] { TransDiagonalWipe(0, 1); }},
        {"split vertical", [] { TransSplitVert(1, 1); }},
        {"split vertical close", [] { TransSplitVert(0, 1); }},
        {"split horizontal", [] { TransSplitHoriz(1, 1); }},
        {"split horizontal close", [] { TransSplitHoriz(0, 1); }},
        {"interlace", [] { TransInterlace(0, 1); }},
        {"interlace out", [] { TransInterlace(1, 1); }},
        {"zoom grow", [] { TransZoom(1, 1); }},
        {"zoom shrink", [] { TransZoom(0, 1); }},
    };
    for (const auto& [name, run] : cases) {
        SCOPED_TRACE(name);
        sb->BeginUpdate();
        ShowNewPicture();
        run();
        EXPECT_TRUE(ShowsNewPicture());
        EXPECT_EQ(sb->currentPage, 0u);
        EXPECT_EQ(sb->dirtyRect, (CRect{0, 0, 800, 600}));
        sb->EndUpdate();
        EXPECT_TRUE(ShowsNewPicture());
        // Back to the old picture for the next case.
        window_->Detach();
        ShowOldPicture();
    }
}

TEST_F(TransitionTest, TransitionsToAColourLeaveTheColour) {
    const uint16_t colour = Rgb(0, 160, 0);
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(which);
        if (which == 0) TransDissolveToColour(colour, 1);
        if (which == 1) TransBandsCloseVert(colour, 1);
        if (which == 2) TransIrisCloseToColour(colour, 1);
        EXPECT_TRUE(PageIs(colour));
        EXPECT_EQ(Shown(0, 0), colour);
        EXPECT_EQ(Shown(799, 599), colour);
        trans::FillRect(sb->CurrentPage()->Row16(0), CRect{0, 0, 800, 600}, kOldA);
    }
}

TEST_F(TransitionTest, MosaicOutOfOneColourReturnsThatColour) {
    trans::FillRect(sb->CurrentPage()->Row16(0), CRect{0, 0, 800, 600}, kNewA);
    EXPECT_EQ(TransMosaicOut(1), kNewA);
}

TEST_F(TransitionTest, WithTheEffectsOptionOffOnlyForcedTransitionsRun) {
    g_effectsOn = false;
    sb->BeginUpdate();
    ShowNewPicture();
    const uint64_t start = hl::Now();
    const uint32_t presents = hl::PresentCount();
    TransDissolve(0);
    TransIris(1, 0);
    TransZoom(1, 0);
    EXPECT_EQ(TransMosaicOut(0), 0);
    EXPECT_EQ(hl::Now(), start);
    EXPECT_EQ(hl::PresentCount(), presents);
    EXPECT_EQ(Shown(5, 5), OldAt(5, 5));
    sb->EndUpdate();  // the new picture comes in one step
    EXPECT_TRUE(ShowsNewPicture());

    window_->Detach();
    sb->BeginUpdate();
    ShowNewPicture();
    TransIris(0, 1);  // forced
    EXPECT_GT(hl::Now(), start + 12 * 50);
    sb->EndUpdate();
}

TEST_F(TransitionTest, WithNoEffectsQueryRegisteredTheEffectsAreOn) {
    RegisterScreenEffectsQuery(nullptr);
    sb->BeginUpdate();
    ShowNewPicture();
    const uint64_t start = hl::Now();
    TransIris(1, 0);
    EXPECT_GT(hl::Now(), start + 12 * 50);
    EXPECT_TRUE(ShowsNewPicture());
    sb->EndUpdate();
}

// The transitions that move the old picture keep it in the work buffer they
// were handed when it holds a page, and in a buffer of their own otherwise.
TEST_F(TransitionTest, TheOldPageIsKeptInTheHandedWorkBufferWhenItHoldsAPage) {
    const struct {
        uint32_t bytes;
        bool used;
    } cases[] = {{800 * 600 * 2, true}, {800 * 600 * 2 - 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        ShowOldPicture();
        CHeapBuffer work;
        ASSERT_TRUE(work.bAlloc(c.bytes));
        std::memset(work.GetPtrAt(0), 0, c.bytes);
        SetTransitionWorkBuffer(&work);
        sb->BeginUpdate();
        ShowNewPicture();
        TransSplitVert(1, 0);
        sb->EndUpdate();
        EXPECT_TRUE(ShowsNewPicture());
        const uint16_t* kept = reinterpret_cast<const uint16_t*>(work.GetPtrAt(0));
        const bool holdsOld = kept[0] == OldAt(0, 0) && kept[599 * 800 + 799] == OldAt(799, 599);
        EXPECT_EQ(holdsOld, c.used);
        SetTransitionWorkBuffer(nullptr);
        window_->Detach();
    }
}

// Each transition's frames and per-frame minimum, and whether it ends by
// waiting for the buttons to come up. Undisturbed, it takes exactly its frames,
// each as long as one paced frame wait of its minimum, plus the drain's check;
// with a button held from the start, its frames run without waiting and only
// the transitions with the input drain wait for the release.
TEST_F(TransitionTest, FramesPacingAndInputDrainOfEveryTransition) {
    struct Case {
        const char* name;
        std::function<void()> run;
        int frames;  // the dissolves: a 1 ms pause after every 75 of the 7,500 blocks
        uint32_t ms;
        bool drain;
    };
    const Case cases[] = {
        {"fade out", [] { FadeOutToColour(0); }, 32, 20, false},
        {"fade in", [] { FadeInFromColour(0); }, 32, 20, false},
        {"dissolve to colour", [] { TransDissolveToColour(0, 1); }, 100, 1, false},
        {"dissolve from colour", [] { TransDissolveFromColour(0, 1); }, 100, 1, true},
        {"dissolve", [] { TransDissolve(1); }, 100, 1, true},
        {"mosaic out", [] { TransMosaicOut(1); }, 8, 50, false},
        {"mosaic in", [] { TransMosaicIn(1); }, 8, 50, true},
        {"bands close", [] { TransBandsCloseVert(0, 1); }, 25, 9, false},
        {"bands open", [] { TransBandsOpenVert(0, 1); }, 26, 9, true},
        {"curtain open", [] { TransCurtainVert(1, 1); }, 26, 9, true},
        {"curtain close", [] { TransCurtainVert(0, 1); }, 25, 9, true},
        {"iris close to colour", [] { TransIrisCloseToColour(0, 1); }, 13, 50, false},
        {"iris open from colour", [] { TransIrisOpenFromColour(0, 1); }, 13, 50, true},
        {"iris", [] { TransIris(1, 1); }, 13, 50, true},
        {"sweep", [] { TransSlantSweep(0, 1); }, 18, 40, true},
        {"slant wipe", [] { TransSlantWipe(0, 1); }, 20, 15, true},
        {"blinds", [] { TransBlinds(0, 1); }, 16, 30, true},
        {"diagonal wipe", [] { TransDiagonalWipe(0, 1); }, 45, 15, true},
        {"split vertical", [] { TransSplitVert(1, 1); }, 15, 15, true},
        {"split horizontal", [] { TransSplitHoriz(1, 1); }, 16, 15, true},
        {"interlace", [] { TransInterlace(0, 1); }, 40, 15, true},
        {"zoom", [] { TransZoom(1, 1); }, 13, 50, true},
    };
    // How long one paced frame and the drain's check take on the virtual
    // clock (every input check pumps, and an idle pump moves the clock).
    const auto timed = [](const std::function<void()>& f) {
        const uint64_t t0 = hl::Now();
        f();
        return hl::Now() - t0;
    };
    const auto frameOf = [&](uint32_t ms) { return timed([ms] { WaitFrameUnlessInput(plat::GetTicks(), ms); }); };
    const uint64_t drainCheck = timed([] { WaitInputReleased(); });
    constexpr uint64_t kRelease = 5000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t undisturbed = c.frames * frameOf(c.ms) + (c.drain ? drainCheck : 0);
        ASSERT_GE(undisturbed, static_cast<uint64_t>(c.frames) * c.ms);
        for (const bool held : {false, true}) {
            SCOPED_TRACE(held ? "button held" : "undisturbed");
            sb->BeginUpdate();
            ShowNewPicture();
            const uint64_t start = hl::Now();
            if (held) {
                plat::Event ev;
                ev.kind = plat::EventKind::LButtonDown;
                ev.x = ev.y = 10;
                hl::PushEvent(ev, start);
                ev.kind = plat::EventKind::LButtonUp;
                hl::PushEvent(ev, start + kRelease);
                g_App.bPumpMessage();  // the button is down before the transition starts
            }
            const uint64_t took = timed(c.run);
            if (!held) EXPECT_EQ(took, undisturbed);
            else if (c.drain) EXPECT_GE(hl::Now(), start + kRelease);
            else EXPECT_LT(took, undisturbed / 2);
            sb->EndUpdate();
            window_->Detach();
            window_.reset();
            // What is left of the click goes, and the old picture comes back.
            while (hl::Now() < start + kRelease + 10) g_App.bPumpMessage();
            ui->FlushInput();
            ui->ResetButtons();
            ShowOldPicture();
        }
    }
}

TEST_F(TransitionTest, AClickHurriesTheRestAndTheDrainWaitsForTheRelease) {
    sb->BeginUpdate();
    ShowNewPicture();
    plat::Event down;
    down.kind = plat::EventKind::LButtonDown;
    down.x = 100;
    down.y = 100;
    plat::Event up = down;
    up.kind = plat::EventKind::LButtonUp;
    const uint64_t start = hl::Now();
    hl::PushEvent(down, start + 100);
    hl::PushEvent(up, start + 400);
    TransIris(1, 1);  // 13 frames of 50 ms without the click
    const uint64_t took = hl::Now() - start;
    sb->EndUpdate();
    EXPECT_GE(took, 400u);  // waited for the button to come up
    EXPECT_LT(took, 13u * 50);
    EXPECT_TRUE(ShowsNewPicture());
}

}  // namespace
