// One full-screen dissolve and one iris on the headless backend, as ratios to
// 32 full-page presents measured in the same run.
#include "engine/app.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/transitions.h"
#include "engine/ui_manager.h"
#include "engine/window.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

// Times two screen transitions and a block of presents over one shared scene. The scene sets up
// the headless window and the app, fills a surface with a pattern and attaches a window that shows
// it; S() builds it on the first call and returns the same one afterwards. Both transitions run
// between BeginUpdate and EndUpdate of its screen buffer.
struct Scene {
    CScreenBuffer* sb = nullptr;
    std::unique_ptr<CSurface> surface;
    // Declared after the surface it points to, so it is destroyed first.
    std::unique_ptr<CWindow> window;

    Scene() {
        plat::headless::Reset();
        plat::CreateFrameWindow(false);
        g_App.bInit(800, 600, 0);
        sb = &g_App.g_pUiManager->screenBuffer;
        surface = std::make_unique<CSurface>();
        surface->bCreate(kFormat555, CSize{800, 600}, nullptr, nullptr, 0, nullptr, 0);
        // Pixel (1, 1) gets 7 + 13 = 20. The largest value, 799 * 7 + 599 * 13 = 13380, stays
        // below the mask.
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) surface->SetPixel(x, y, static_cast<uint16_t>((x * 7 + y * 13) & 0x7FFF));
        window = std::make_unique<CWindow>();
        window->Init(5, CRect{0, 0, 800, 600}, nullptr, 255);
        window->SetSurface(surface.get(), nullptr);
        window->Attach();
        sb->Present();
    }
};

Scene& S() {
    static Scene s;
    return s;
}

void BM_Present32FullPages(benchmark::State& state) {
    Scene& s = S();
    for (auto _ : state)
        for (int i = 0; i < 32; ++i) s.sb->BlitAllToWindow();
}

void BM_Dissolve(benchmark::State& state) {
    Scene& s = S();
    for (auto _ : state) {
        s.sb->BeginUpdate();
        // Sets the whole page as the dirty area by hand, so each dissolve starts from the same
        // rectangle.
        s.sb->dirtyRect = CRect{0, 0, 800, 600};
        TransDissolve(1);
        s.sb->EndUpdate();
    }
}

void BM_Iris(benchmark::State& state) {
    Scene& s = S();
    for (auto _ : state) {
        s.sb->BeginUpdate();
        TransIris(1, 1);
        s.sb->EndUpdate();
    }
}

}  // namespace

BENCHMARK(BM_Present32FullPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dissolve)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Iris)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, [](const RatioReporter& r) {
        double reference = r.Time("BM_Present32FullPages");
        if (reference <= 0) return;
        // Goes by the recorded names, so a further benchmark is printed without a change here; the
        // reference would only give 1.
        for (const auto& [name, t] : r.Times())
            if (name != "BM_Present32FullPages")
                std::printf("%s: %.2f x the time of 32 full-page presents\n", name.c_str(), t / reference);
    });
}
