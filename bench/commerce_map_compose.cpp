// The commerce map's composition on the headless backend over the sample
// set: the base picture, the region and waterway tints at opacity 96, the
// foreground and a trade route's line drawn into the 800 x 600 screen
// surface, printed as a ratio to a memcpy of an 800x600 RGB555 page in the
// same run.
#include "engine/app.h"
#include "engine/descrambler.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/ui_manager.h"
#include "info/commerce_map.h"
#include "platform/headless/headless.h"
#include "ui/image_library.h"
#include "world/world_constants.h"
#include "world/world_data.h"
#include "worldmap/map_picture_cache.h"

#include "bench/ratio_reporter.h"
#include "bench/sample_world.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

class Screen {
public:
    Screen() {
        plat::headless::Reset();
        plat::CreateFrameWindow(false);
        g_App.bInit(800, 600, 0);
        ready = g_ImageLibrary.Initialize() != 0;
        ready = ready && LoadSampleScenario();
        if (!ready) return;
        BuildMapPictureCache();
        map = std::make_unique<CCommerceMapScreen>(kCommerceNoRoute, 2, nullptr, 0);
        map->Build(1);
        // The overview draws both tints; a route's line is laid over them.
        CSurface* index = GetMapScreenPicture3();
        ready = index && map->screenSurface && map->waterTint && map->regionTint;
        if (!ready) return;
        map->routeLine = new CSurface;
        map->routeLine->bCreate(kFormat8, CSize{index->width, index->height}, nullptr, index->palette, 0, nullptr, 0);
        map->routeLine->SetColourKey8(0);
        map->routeLine->FillRect(nullptr, 0);
        map->routeLine->DrawLine(CPoint{100, 100}, CPoint{420, 300}, 3, 4);
    }
    ~Screen() {
        if (map) map->Hide();
        map.reset();
        FreeMapPictureCache();
        g_ImageLibrary.CloseAll();
        g_App.DestroyUiManager();
        plat::DestroyFrameWindow();
    }
    bool ready = false;
    std::unique_ptr<CCommerceMapScreen> map;
};

std::unique_ptr<Screen> g_screen;

Screen* Get() {
    if (!g_screen) g_screen = std::make_unique<Screen>();
    return g_screen->ready ? g_screen.get() : nullptr;
}

void BM_CommerceCompose(benchmark::State& state) {
    Screen* s = Get();
    if (!s) return state.SkipWithError("no sample set");
    for (auto _ : state) {
        s->map->Compose();
        benchmark::DoNotOptimize(s->map->screenSurface->pixels);
    }
}

BENCHMARK(BM_CommerceCompose)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_CopyPage)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, [](const RatioReporter& r) {
        PrintPageCopyRatio(r, "commerce map compose (base, two tints, foreground, route line)", "BM_CommerceCompose");
        g_screen.reset();
    });
}
