/*
 * Checks sprite windows, which show one frame of a sheet at a time, and the rain and snow built
 * from falling sprites. The first group steps tracks by hand over a sheet of four 24 x 24 frames
 * and reads the result from the track's current frame and the window's source rectangle. The
 * weather group needs the image library and the animation timers started before a set is built,
 * because a set draws on both. Two tests go as far as the presented screen and compare its pixels.
 */
#include "engine/surface.h"
#include "tests/engine/ui_fixture.h"
#include "ui/image_library.h"
#include "ui/picture_window.h"
#include "ui/sprite_window.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class SpriteWindowTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        sheet = MakeSurface(kFormat555, 96, 24);
    }
    // The windows are handed a raw pointer to the sheet, which the fixture owns; it outlives them
    // because they are local to the test bodies.
    std::unique_ptr<CSurface> sheet;
};

// 96 / 24 gives four columns and so four frames. Frame 2 starts at x = 2 * 24 = 48, and frame 9
// does not exist, so the track falls back to 0.
TEST_F(SpriteWindowTest, FrameCountZeroTakesTheColumnsOfAOneRowSheet) {
    CSpriteWindow w;
    w.Create(CRect(0, 0, 24, 24), 10, nullptr, nullptr);
    w.SetTrack(sheet.get(), CSize{24, 24}, 0, nullptr);
    ASSERT_NE(w.PrimaryTrack(), nullptr);
    EXPECT_EQ(w.PrimaryTrack()->frameCount, 4u);
    EXPECT_EQ(w.sourceRect, CRect(0, 0, 24, 24));
    w.SetFrames(2, 0xFFFFFFFFu);
    EXPECT_EQ(w.sourceRect, CRect(48, 0, 24, 24));
    w.SetFrames(9, 0xFFFFFFFFu);  // past the end: frame 0
    EXPECT_EQ(w.PrimaryTrack()->currentFrame, 0u);
}

TEST_F(SpriteWindowTest, OneShotTracksHoldOnTheirLastFrameAndLoopsWrap) {
    CSpriteWindow w;
    w.Create(CRect(0, 0, 24, 24), 10, nullptr, nullptr);
    w.SetTrack(sheet.get(), CSize{24, 24}, 0, nullptr);
    // Three ticks lead from frame 0 to frame 3; the other two must leave it there and the track
    // marked as held.
    for (int i = 0; i < 5; ++i) w.OnAnimationTick();
    EXPECT_EQ(w.PrimaryTrack()->currentFrame, 3u);
    EXPECT_TRUE(w.PrimaryTrack()->flags & SpriteTrackRecord::kHeld);
    w.StepFrames();
    EXPECT_EQ(w.PrimaryTrack()->currentFrame, 3u);
    // The held flag is left set on purpose: with the loop flag beside it, the next step still
    // wraps from 3 to 0.
    w.PrimaryTrack()->flags = SpriteTrackRecord::kHeld | SpriteTrackRecord::kLoop;
    w.StepFrames();
    EXPECT_EQ(w.PrimaryTrack()->currentFrame, 0u);
    EXPECT_EQ(w.sourceRect, CRect(0, 0, 24, 24));
}

// The sequence names the sheet frames to show, so the window starts on frame 3 at x = 72. With two
// ticks per frame the first tick changes nothing and returns 0; the second returns 1 and moves on
// to frame 1 at x = 24. The entry 200, beyond the four frames, is not reached here.
TEST_F(SpriteWindowTest, TicksPerFrameAndSequences) {
    CSpriteWindow w;
    w.Create(CRect(0, 0, 24, 24), 10, nullptr, nullptr);
    w.SetTrack(sheet.get(), CSize{24, 24}, 0, nullptr);
    const uint8_t seq[3] = {3, 1, 200};
    w.SetFrameSequences(seq, 3, nullptr, 0);
    w.PrimaryTrack()->ticksPerFrame = 2;
    EXPECT_EQ(w.sourceRect, CRect(72, 0, 24, 24));
    EXPECT_EQ(w.OnAnimationTick(), 0);
    EXPECT_EQ(w.OnAnimationTick(), 1);
    EXPECT_EQ(w.sourceRect, CRect(24, 0, 24, 24));
}

TEST_F(SpriteWindowTest, CreateLeavesNoTrackAndZeroSizesAreHeld) {
    CSpriteWindow w;
    auto mask = MakeSurface(kFormat8, 96, 24);
    w.Create(CRect(0, 0, 24, 24), 10, nullptr, nullptr);
    w.SetTrack(sheet.get(), CSize{24, 24}, 0, nullptr);
    w.SetSecondTrack(mask.get(), CSize{24, 24}, 0, nullptr);
    EXPECT_NE(w.MaskTrack(), nullptr);
    // Creating a window again drops both tracks, so a caller has to set them anew afterwards.
    w.Create(CRect(0, 0, 24, 24), 10, nullptr, nullptr);
    EXPECT_EQ(w.PrimaryTrack(), nullptr);
    EXPECT_EQ(w.MaskTrack(), nullptr);
    // A frame wider than its sheet still has one column.
    SpriteTrackRecord t;
    // 10 / 24 is 0 in whole numbers; columns and frames are held at 1, and the frame rectangle
    // keeps its full 24 x 24 size.
    t.Init(CSize{10, 10}, CSize{24, 24}, 0, nullptr);
    EXPECT_EQ(t.columns, 1u);
    EXPECT_EQ(t.frameCount, 1u);
    EXPECT_EQ(t.GetFrameRect(), CRect(0, 0, 24, 24));
}

TEST_F(SpriteWindowTest, AMaskOfAnotherSizeDrawsNothing) {
    sheet->FillRect(nullptr, Rgb(255, 0, 0));
    auto mask = MakeSurface(kFormat8, 96, 24);
    // The mask is filled with 255 throughout, so the blank first picture can only come from the
    // mismatch in size.
    std::fill(mask->pixels, mask->pixels + 96 * 24, 255);
    CSpriteWindow w;
    w.Create(CRect(100, 100, 24, 24), 10, nullptr, nullptr);
    w.SetTrack(sheet.get(), CSize{24, 24}, 0, nullptr);
    w.SetMaskSurface(mask.get(), nullptr);  // the whole 96 x 24 mask
    w.Attach();
    w.SetVisible(1);
    sb->Present();
    EXPECT_EQ(Shown(110, 110), 0);
    // Narrowing the mask to one 24 x 24 frame makes it match the window, and the red sheet
    // appears.
    w.SetMaskRect(CRect(0, 0, 24, 24));
    sb->Present();
    EXPECT_EQ(Shown(110, 110), Rgb(255, 0, 0));
    w.Detach();
}

class WeatherTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_EQ(g_ImageLibrary.Initialize(), 1);
        CreateAnimationTimers();
    }
    // Undoes SetUp in reverse order: the timers go first, then the picture archives, then the
    // screen.
    void TearDown() override {
        DestroyAnimationTimers();
        g_ImageLibrary.CloseAll();
        UiTest::TearDown();
    }
};

TEST_F(WeatherTest, ABuildOfFortyFiveMakesFortySpritesInFiveLanes) {
    CPictureSet rain;
    rain.Build(0, CRect(0, 0, 800, 600), 500, nullptr, 128, 45);
    EXPECT_EQ(rain.count, 40u);
    std::set<int> opacities;
    for (uint32_t i = 0; i < rain.count; ++i) opacities.insert(rain.sprites[i]->opacity);
    // The values follow 128 + 127 * lane / 5 in whole numbers: lane 1 adds 25 and gives 153, lane
    // 4 adds 101 and gives 229.
    for (int o : opacities) EXPECT_TRUE(o == 128 || o == 153 || o == 178 || o == 204 || o == 229) << o;
    EXPECT_GE(opacities.size(), 3u);
    EXPECT_TRUE(rain.sprites[0]->surface->HasAlpha());
    rain.Destroy();
    EXPECT_EQ(rain.count, 0u);
}

TEST_F(WeatherTest, ASpriteLeavingItsLaneComesBackAboveANewLane) {
    CPictureSet snow;
    snow.Build(1, CRect(0, 0, 800, 600), 500, nullptr, 128, 1);
    CFallingSprite* s = snow.sprites[0];
    const uint32_t speeds[5] = {2, 3, 4, 5, 6};
    // The bound keeps a sprite that never comes back from hanging the test; the loop then ends in
    // the failure below.
    for (int step = 0; step < 400; ++step) {
        int32_t before = s->y;
        s->Fall();
        // A falling sprite's y grows, so a smaller y than before marks the step in which it was
        // put back on top.
        if (s->y < before) {
            // Respawned: above the lane, with that lane's speed and opacity.
            int lane = -1;
            for (int i = 0; i < 5; ++i)
                if (s->speed == speeds[i]) lane = i;
            // The five speeds differ, so the speed alone tells which lane was picked, and position
            // and opacity can be checked against that lane.
            ASSERT_GE(lane, 0);
            // Its lower edge lies on the lane's y, so the whole sprite starts above the lane.
            EXPECT_EQ(s->y, s->lanes[lane].y - s->h);
            EXPECT_EQ(s->opacity, 128 + 127 * lane / 5);
            snow.Destroy();
            return;
        }
    }
    ADD_FAILURE() << "never respawned";
    snow.Destroy();
}

// The timer runs as soon as the set is built, with 50 ms between ticks. Hiding the set stops the
// timer as well as the sprites, and showing it again restarts the same timer.
TEST_F(WeatherTest, ShowingAndHidingStartsAndStopsTheTimer) {
    CPictureSet rain;
    rain.Build(0, CRect(0, 0, 800, 600), 500, nullptr, 128, 10);
    CAnimationTimer* timer = FindAnimationTimer(rain.timerId);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->running, 1u);
    EXPECT_EQ(timer->interval, 50u);
    rain.SetShown(0);
    EXPECT_EQ(timer->running, 0u);
    EXPECT_FALSE(rain.sprites[3]->bIsVisible());
    rain.SetShown(1);
    EXPECT_EQ(timer->running, 1u);
    EXPECT_TRUE(rain.sprites[3]->bIsVisible());
    rain.Destroy();
}

TEST_F(WeatherTest, CapturesOfRainAndSnow) {
    // A dark wood ground, so that the light drops and flakes show.
    CPictureWindow backdrop;
    backdrop.CreateSurface(CPoint{0, 0}, 1, kFormat555, CSize{800, 600}, nullptr, nullptr, nullptr, nullptr, 0, 0);
    CSurface wood;
    ASSERT_EQ(LoadArchiveImage(&wood, 0x81521, 0), 1);
    backdrop.OwnedSurface()->TileFrom(&wood, nullptr, nullptr, 0);
    backdrop.OwnedSurface()->BlendRect(nullptr, Rgb(20, 30, 50), 140);
    backdrop.Attach();
    backdrop.SetVisible(1);
    for (int kind = 0; kind < 2; ++kind) {
        CPictureSet set;
        set.Build(kind, CRect(0, 0, 800, 600), 500, nullptr, 128, kind ? 40 : 40);
        CAnimationTimer* timer = FindAnimationTimer(set.timerId);
        for (int i = 0; i < 6; ++i) {
            plat::headless::Advance(50);
            // The clock moves by one 50 ms interval and the tick is then called by hand, so the
            // set is animated without a running message loop.
            timer->Tick();
        }
        // The whole screen is marked for redrawing, so that the capture shows the sprites together
        // with the ground beneath them.
        sb->AddDirtyRect(CRect(0, 0, 800, 600));
        sb->Present();
        Capture(kind ? "weather_snow" : "weather_rain");
        // Something of the overlay lies over the backdrop.
        int differing = 0;
        for (uint32_t i = 0; i < set.count; ++i) {
            CFallingSprite* f = set.sprites[i];
            // The sample point is the middle of the sprite, two pixels above its lower edge;
            // sprites whose point lies off the screen are skipped.
            CPoint c{f->x + f->w / 2, f->y + f->h - 2};
            if (c.x < 0 || c.y < 0 || c.x >= 800 || c.y >= 600) continue;
            // The backdrop's own surface holds the ground without the overlay, so a different
            // pixel on the screen means that a drop or flake covers it.
            if (Shown(c.x, c.y) != backdrop.OwnedSurface()->GetPixel16(c)) ++differing;
        }
        EXPECT_GT(differing, 5) << kind;
        set.Destroy();
    }
    backdrop.Detach();
}

}  // namespace
