// One animation step shown through the SDL backend in a real window (run it
// under scripts/with-xvfb.sh): three 32x32 petals move a few pixels, each
// presented as the engine presents a moved sprite, and the window shows them
// at the next pump. Measured against a memcpy of the 800x600 page in the same
// run, for the window surface the backend draws itself and for the OpenGL
// renderer (asked for by name, as a user may), shown once a step or, as a
// window drawn at every present was, once a petal. Also the whole page
// scaled to full screen by the window surface's linear filter.
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_pixels.h"

#include "bench/ratio_reporter.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int W = plat::kPageWidth, H = plat::kPageHeight;
constexpr size_t kPixels = static_cast<size_t>(W) * H;

std::vector<uint16_t> Page(uint32_t seed) {
    std::vector<uint16_t> page(kPixels);
    for (size_t i = 0; i < kPixels; ++i) page[i] = static_cast<uint16_t>(((i + seed) * 2654435761u) >> 17);
    return page;
}

void BM_MemcpyFrame(benchmark::State& state) {
    auto src = Page(0);
    std::vector<uint16_t> dst(kPixels);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), kPixels * 2);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyFrame);

// A whole page scaled to a 1920x1080 screen's picture (1440x1080), as the
// window surface is drawn at full screen when the whole page changes.
void BM_ScalePageToFullHd(benchmark::State& state) {
    std::vector<uint32_t> src(kPixels), dst(1440 * 1080);
    for (size_t i = 0; i < kPixels; ++i) src[i] = static_cast<uint32_t>(i * 2654435761u);
    for (auto _ : state) {
        plat::sdl::ScaleLinear(src.data(), W, H, dst.data(), 1440, 1440, 1080, {0, 0, 1440, 1080});
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ScalePageToFullHd);

double ProcessCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e9 + t.tv_nsec;
}

// The window drawn as `driver` asks ("" lets the backend choose).
bool OpenWindow(const char* driver, benchmark::State& state) {
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, driver, SDL_HINT_OVERRIDE);
    const bool made = plat::CreateFrameWindow(false);
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    if (!made) {
        state.SkipWithError("no frame window");
        return false;
    }
    plat::ShowFrameWindow();
    plat::Event ev;
    for (int i = 0; i < 50; ++i) plat::PollEvent(ev);
    return true;
}

// Steps of three petals drifting down and right, 3 pixels a step; each
// petal's update covers where it was and where it is.
void AnimationSteps(benchmark::State& state, const char* driver, bool showEachPetal) {
    if (!OpenWindow(driver, state)) return;
    if (std::strcmp(driver, "software") != 0 && !plat::sdl::UsesRenderer()) {
        plat::DestroyFrameWindow();
        state.SkipWithError("the renderer asked for is not there");
        return;
    }
    const std::vector<uint16_t> pages[2] = {Page(1), Page(2)};
    const int starts[3][2] = {{120, 200}, {380, 260}, {600, 230}};
    plat::Present(pages[0].data(), W, {0, 0, W, H});
    plat::Event ev;
    plat::PollEvent(ev);
    int step = 0;
    const double cpu0 = ProcessCpuNs();
    for (auto _ : state) {
        const int d = (step % 60) * 3;
        for (const auto& s : starts) {
            const int x = s[0] + d, y = s[1] + d;
            plat::Present(pages[step & 1].data(), W, {x - 3, y - 3, x + 32, y + 32});
            if (showEachPetal) plat::PollEvent(ev);
        }
        plat::PollEvent(ev);
        ++step;
    }
    // All the process's threads (a renderer's own among them), per step.
    state.counters["process_cpu_ns"] = benchmark::Counter(ProcessCpuNs() - cpu0, benchmark::Counter::kAvgIterations);
    plat::DestroyFrameWindow();
}

void BM_StepOnTheWindowSurface(benchmark::State& state) { AnimationSteps(state, "software", false); }
BENCHMARK(BM_StepOnTheWindowSurface)->UseRealTime();

void BM_StepThroughOpenGlShownOnce(benchmark::State& state) { AnimationSteps(state, "opengl", false); }
BENCHMARK(BM_StepThroughOpenGlShownOnce)->UseRealTime();

void BM_StepThroughOpenGlShownPerPetal(benchmark::State& state) { AnimationSteps(state, "opengl", true); }
BENCHMARK(BM_StepThroughOpenGlShownPerPetal)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    if (!plat::sdl::Startup(&error)) {
        std::fprintf(stderr, "no display: %s\n", error.c_str());
        return 1;
    }
    const int rc = RunWithRatios(argc, argv, [](const RatioReporter& r) {
        const double reference = r.Time("BM_MemcpyFrame");
        if (reference <= 0) return;
        for (const auto& [name, t] : r.Times()) {
            if (name == "BM_MemcpyFrame") continue;
            std::printf("ratio %s / BM_MemcpyFrame: %.2f", name.c_str(), t / reference);
            if (const double cpu = r.Counter(name, "process_cpu_ns"); cpu > 0)
                std::printf(" (processor time of all threads: %.2f)", cpu / reference);
            std::printf("\n");
        }
    });
    plat::sdl::Shutdown();
    return rc;
}
