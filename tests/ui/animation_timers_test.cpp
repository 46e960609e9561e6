/*
 * Checks on which ticks of the 100 ms window timer an animation timer steps its windows, and when
 * a step reaches the screen. The fixture attaches one counting sprite and moves the headless clock
 * by hand, so time passes only when a test asks. Steps are read from the sprite's counter, screen
 * updates from the headless present count.
 */
#include "ui/animation_timers.h"

#include "tests/engine/ui_fixture.h"

namespace {

// Counts its steps; a nonzero changes marks its area for redrawing and is handed back to the
// timer.
struct Sprite : CAnimatedWindow {
    int StepAnimation() override {
        ++steps;
        if (changes) InvalidateArea();
        return changes;
    }
    int steps = 0;
    int changes = 1;
};

class AnimationTimers : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        CreateAnimationTimers();
        surface = MakeSurface(kFormat555, 8, 8);
        sprite.Init(5, CRect{10, 10, 8, 8}, nullptr, 255);
        sprite.SetSurface(surface.get(), nullptr);
        sprite.Attach();
    }
    void TearDown() override {
        sprite.Reset();
        DestroyAnimationTimers();
        UiTest::TearDown();
    }
    // One message of window timer 1, 100 ms after the last.
    void WindowTimerTick() {
        plat::headless::Advance(100);
        TickAnimationTimers();
    }
    // Declared before the sprite, which is given a plain pointer to it, so that it is destroyed
    // after it.
    std::unique_ptr<CSurface> surface;
    Sprite sprite;
};

// A new id is the highest in use plus one, so with 2 and 3 removed the next is 2 again.
TEST_F(AnimationTimers, IdsFollowTheHighest) {
    EXPECT_NE(FindAnimationTimer(1), nullptr);
    EXPECT_EQ(AddAnimationTimer(), 2u);
    EXPECT_EQ(AddAnimationTimer(), 3u);
    RemoveAnimationTimer(3);
    EXPECT_EQ(AddAnimationTimer(), 3u);
    RemoveAnimationTimer(2);
    RemoveAnimationTimer(3);
    EXPECT_EQ(AddAnimationTimer(), 2u);
    EXPECT_EQ(FindAnimationTimer(9), nullptr);
    RemoveAnimationTimer(9);
}

TEST_F(AnimationTimers, AnIntervalOf300StepsEveryThirdTick) {
    CAnimationTimer* t = FindAnimationTimer(AddAnimationTimer());
    t->AddWindow(&sprite);
    t->AddWindow(&sprite);  // once only
    t->Start(300);
    std::vector<int> steppedAt;
    for (int tick = 1; tick <= 9; ++tick) {
        const int before = sprite.steps;
        WindowTimerTick();
        if (sprite.steps != before) steppedAt.push_back(tick);
    }
    EXPECT_EQ(steppedAt, (std::vector<int>{3, 6, 9}));
    t->Stop();
    WindowTimerTick();
    WindowTimerTick();
    WindowTimerTick();
    // Nine ticks at one step in three make 3; a window listed twice would have made 6.
    EXPECT_EQ(sprite.steps, 3);
}

TEST_F(AnimationTimers, AStepPresentsOnlyOutsideAnOpenUpdate) {
    CAnimationTimer* t = FindAnimationTimer(1);
    t->AddWindow(&sprite);
    t->Start(-1);
    uint32_t presents = plat::headless::PresentCount();
    WindowTimerTick();
    EXPECT_EQ(sprite.steps, 1);
    EXPECT_GT(plat::headless::PresentCount(), presents);
    sb->BeginUpdate();
    presents = plat::headless::PresentCount();
    WindowTimerTick();
    EXPECT_EQ(sprite.steps, 2);
    EXPECT_EQ(plat::headless::PresentCount(), presents);
    EXPECT_EQ(sb->updateDepth, 1u);  // the caller's batch stays open
    sb->EndUpdate();
    EXPECT_GT(plat::headless::PresentCount(), presents);
}

TEST_F(AnimationTimers, NothingStepsWhileSuspendedOffOrCovered) {
    CAnimationTimer* t = FindAnimationTimer(1);
    t->AddWindow(&sprite);
    t->Start(100);
    // Each of the next three ticks is held back by one cause alone, the one before being undone
    // first.
    ui->animationTicksSuspended = 1;
    WindowTimerTick();
    ui->animationTicksSuspended = 0;
    SetUiTimer(0);
    EXPECT_EQ(IsUiTimerOn(), 0);
    WindowTimerTick();
    SetUiTimer(1);
    ui->PushLayer(nullptr);  // the sprite's layer is covered
    WindowTimerTick();
    EXPECT_EQ(sprite.steps, 0);
    ui->PopLayer();
    WindowTimerTick();
    EXPECT_EQ(sprite.steps, 1);
    t->RemoveWindow(&sprite);
    WindowTimerTick();
    EXPECT_EQ(sprite.steps, 1);
}

}  // namespace
