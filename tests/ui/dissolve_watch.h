// A screen that dissolves to black and back, watched as the player sees it:
// every 20 ms of the virtual clock the presented picture is sampled: how much
// of it is black, how much of the scene it started from it shows, and whether
// it is that whole scene again.
//
// The watch puts a small window into the scene that stands for what makes
// the real screens slow and lively: drawing it takes a little over 20 ms
// (composing a page takes time, while the screen keeps showing what was
// presented last), and it changes on every tick of the animation timer (an
// animated figure, shown at once whenever no screen update is open). A
// picture that comes back between the dissolve out and the dissolve in is
// then seen by the samples.
#pragma once

#include "engine/screen_buffer.h"
#include "platform/headless/headless.h"
#include "ui/animation_timers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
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
    bool black;         // wholly black
    bool dark;          // at least half black
    size_t sceneShown;  // pixels that show the scene (its black ones left out)
    bool scene;         // the whole scene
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

    // The screen went wholly black and stayed so for at least `blackMs`;
    // from then on little of the scene showed until the dissolve in (the
    // last run of dark pictures), and after it the whole scene came back.
    void ExpectBlackThenScene(uint64_t blackMs) const {
        ASSERT_FALSE(scene.empty());
        const size_t lit =
            static_cast<size_t>(std::count_if(scene.begin(), scene.end(), [](uint16_t p) { return p != 0; }));
        ASSERT_GT(lit, scene.size() / 2);
        const auto firstBlack = std::find_if(samples.begin(), samples.end(), [](const Sample& s) { return s.black; });
        ASSERT_NE(firstBlack, samples.end()) << "the screen never went black";
        auto dissolveIn = samples.end();
        while (dissolveIn != firstBlack && !(dissolveIn - 1)->dark) --dissolveIn;
        const auto back = std::find_if(dissolveIn, samples.end(), [](const Sample& s) { return s.scene; });
        ASSERT_NE(back, samples.end()) << "the scene never came back";
        while (dissolveIn != firstBlack && (dissolveIn - 1)->dark) --dissolveIn;
        const auto lastBlack =
            std::find_if(std::make_reverse_iterator(back), samples.rend(), [](const Sample& s) { return s.black; });
        EXPECT_GE(lastBlack->t - firstBlack->t + kSampleMs, blackMs) << "the black ended at " << lastBlack->t;
        const auto shown =
            std::find_if(firstBlack, dissolveIn, [lit](const Sample& s) { return s.sceneShown > lit / 4; });
        EXPECT_EQ(shown, dissolveIn) << "the scene showed at " << shown->t << " before the dissolve in at "
                                     << (dissolveIn == samples.end() ? 0 : dissolveIn->t);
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
            size_t black = 0, shown = 0;
            for (size_t i = 0; i < f.size() && i < scene.size(); ++i) {
                black += f[i] == 0;
                shown += f[i] != 0 && f[i] == scene[i];
            }
            samples.push_back({plat::headless::Now(), black == f.size(), 2 * black >= f.size(), shown, f == scene});
            Arm();
        });
    }

    LivelyWindow lively;
    CAnimationTimer* timer = nullptr;
    uint32_t wasRunning = 0;
};

}  // namespace dissolvetest
