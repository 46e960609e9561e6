// A screen that dissolves to black and back, watched as the player sees it:
// every 20 ms of the virtual clock the presented picture is sampled as wholly
// black, as the scene it started from, or as something between.
//
// The watch puts a small window into the scene that stands for what makes
// the real screens slow and lively: drawing it takes 20 ms (composing a page
// takes time, while the screen keeps showing what was presented last), and it
// changes on every tick of the animation timer (an animated figure, shown at
// once whenever no screen update is open). A picture that comes back between
// the dissolve out and the dissolve in is then seen by the samples.
#pragma once

#include "engine/screen_buffer.h"
#include "platform/headless/headless.h"
#include "ui/animation_timers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace dissolvetest {

constexpr uint64_t kSampleMs = 20;

// Draws nothing, but each drawing takes a little longer than a sample's
// period, so that every page composed is sampled while the screen still
// shows the one before.
class LivelyWindow : public CAnimatedWindow {
public:
    void Draw() override { plat::headless::Advance(kSampleMs + 1); }
    int StepAnimation() override {
        if (CScreenBuffer* sb = GetScreenBuffer()) sb->AddDirtyRect(GetRect());
        return 1;
    }
};

struct Sample {
    uint64_t t;
    bool black, scene;
};

class DissolveWatch {
public:
    // Takes the picture on the screen now as the scene and starts sampling.
    void Start() {
        {
            CUpdateScope update;
            lively.Init(1, CRect{0, 0, 1, 1}, nullptr, 255);
            lively.Attach();
            lively.SetVisible(1);
        }
        timer = FindAnimationTimer(kAnimationTimerId);
        if (!timer) {
            ADD_FAILURE() << "no animation timer";
        } else {
            wasRunning = timer->running;
            timer->AddWindow(&lively);
            timer->Start(static_cast<int32_t>(kAnimationTimerMs));
        }
        scene = plat::headless::Frame();
        samples.clear();
        Arm();
    }
    // Stops sampling and takes the window out of the scene.
    void Stop() {
        plat::headless::SetBudget(UINT64_MAX, {});
        if (timer) {
            timer->RemoveWindow(&lively);
            if (!wasRunning) timer->Stop();
            timer = nullptr;
        }
        if (lively.bIsAttached()) {
            CUpdateScope update;
            lively.Detach();
        }
    }
    ~DissolveWatch() { Stop(); }

    // The screen went wholly black, stayed so for at least `blackMs`, and
    // the scene came back through the dissolve in, not all at once.
    void ExpectBlackThenScene(uint64_t blackMs) const {
        ASSERT_FALSE(scene.empty());
        ASSERT_FALSE(std::all_of(scene.begin(), scene.end(), [](uint16_t p) { return p == 0; }));
        const auto firstBlack = std::find_if(samples.begin(), samples.end(), [](const Sample& s) { return s.black; });
        ASSERT_NE(firstBlack, samples.end()) << "the screen never went black";
        const auto back = std::find_if(firstBlack, samples.end(), [](const Sample& s) { return s.scene; });
        ASSERT_NE(back, samples.end()) << "the scene never came back";
        const auto lastBlack =
            std::find_if(std::make_reverse_iterator(back), samples.rend(), [](const Sample& s) { return s.black; });
        EXPECT_GE(lastBlack->t - firstBlack->t + kSampleMs, blackMs) << "the black ended at " << back->t;
        // Between the black and the whole scene, the dissolve in.
        EXPECT_GT(back - lastBlack.base(), 0) << "the scene came back at once at " << back->t;
    }

    // The screen went wholly black, and what showed next was a transition
    // out of the black, not the scene presented again.
    void ExpectLeftByATransition() const {
        const auto firstBlack = std::find_if(samples.begin(), samples.end(), [](const Sample& s) { return s.black; });
        ASSERT_NE(firstBlack, samples.end()) << "the screen never went black";
        const auto next = std::find_if(firstBlack, samples.end(), [](const Sample& s) { return !s.black; });
        ASSERT_NE(next, samples.end()) << "the screen stayed black";
        EXPECT_FALSE(next->scene) << "the scene came back at once at " << next->t;
    }

    std::vector<Sample> samples;
    std::vector<uint16_t> scene;

private:
    void Arm() {
        plat::headless::SetBudget(plat::headless::Now() + kSampleMs, [this] {
            const std::vector<uint16_t>& f = plat::headless::Frame();
            samples.push_back({plat::headless::Now(),
                               std::all_of(f.begin(), f.end(), [](uint16_t p) { return p == 0; }), f == scene});
            Arm();
        });
    }

    LivelyWindow lively;
    CAnimationTimer* timer = nullptr;
    uint32_t wasRunning = 0;
};

}  // namespace dissolvetest
