// The rain of the weather overlay: 100 ticks of its animation timer with 40
// falling sprites over an opaque backdrop, each step composed and presented
// on the headless backend; beside it, as the reference of the same run, 100
// presents of the full page over the same backdrop.
#include "engine/app.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/ui_manager.h"
#include "engine/window.h"
#include "platform/headless/headless.h"
#include "ui/animation_timers.h"
#include "ui/image_library.h"
#include "ui/sprite_window.h"

#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// Compares the cost of stepping the rain with that of presenting full pages. Each benchmark call
// builds its own Scene, which brings up the headless app with a patterned backdrop, and tears it
// down on return, so windows and timers do not carry over. The rain's timer is looked up by the
// picture set's id and ticked by hand while the headless clock is moved on.
constexpr int kW = 800, kH = 600;
constexpr int kTicks = 100;

class Scene {
public:
    Scene() {
        plat::headless::Reset();
        plat::CreateFrameWindow(false);
        g_App.bInit(kW, kH, 0);
        sb_ = &g_App.g_pUiManager->screenBuffer;
        g_ImageLibrary.Initialize();
        CreateAnimationTimers();
        backdrop_.bCreate(kFormat555, CSize{kW, kH}, nullptr, nullptr, 0, nullptr, 0);
        // Blocks of 16 x 8 pixels share a value: pixel (16, 8) gets (1 << 5) ^ 1 = 33.
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) backdrop_.Row16(y)[x] = static_cast<uint16_t>(((x >> 4) << 5) ^ (y >> 3));
        window_.Init(1, CRect(0, 0, kW, kH), nullptr, 255);
        window_.SetSurface(&backdrop_, nullptr);
        window_.Attach();
        sb_->Present();
    }
    ~Scene() {
        // The window is reset first, before the UI manager goes; the rest reverses the
        // constructor's order.
        window_.Reset();
        DestroyAnimationTimers();
        g_ImageLibrary.CloseAll();
        g_App.DestroyUiManager();
        plat::DestroyFrameWindow();
    }
    CScreenBuffer* sb_ = nullptr;

private:
    CSurface backdrop_;
    // Declared after the backdrop it points to, so it is destroyed first.
    CWindow window_;
};

void BM_FullPagePresents(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        for (int i = 0; i < kTicks; ++i) {
            // Nothing in the loop changes the picture, so the page is marked dirty before each
            // present.
            scene.sb_->AddDirtyRect(CRect(0, 0, kW, kH));
            scene.sb_->Present();
        }
        benchmark::ClobberMemory();
    }
}

void BM_RainTicks(benchmark::State& state) {
    Scene scene;
    CPictureSet rain;
    rain.Build(0, CRect(0, 0, kW, kH), 500, nullptr, 128, 40);
    CAnimationTimer* timer = FindAnimationTimer(rain.timerId);
    // The count is tested before the first sprite is read, and the timer before the loop uses it.
    // A sprite with no picture, or one of zero width, also ends the run, since its ticks would not
    // measure drawing.
    if (rain.count != 40 || !timer || !rain.sprites[0]->surface || rain.sprites[0]->surface->width == 0) {
        state.SkipWithError("the rain did not build from the sample archives");
        rain.Destroy();
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < kTicks; ++i) {
            // The clock moves before each tick: 100 ticks advance it by 100 * 50 = 5000.
            plat::headless::Advance(50);
            timer->Tick();
        }
        benchmark::ClobberMemory();
    }
    // As on the failure path, the set is destroyed while the scene's timers and image library
    // still exist.
    rain.Destroy();
}

BENCHMARK(BM_FullPagePresents)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RainTicks)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, [](const RatioReporter& r) {
        double reference = r.Time("BM_FullPagePresents");
        double rain = r.Time("BM_RainTicks");
        if (reference > 0 && rain > 0)
            std::printf("100 rain ticks (40 sprites) / 100 full-page presents: %.3f\n", rain / reference);
    });
}
