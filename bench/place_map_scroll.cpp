// One edge-scroll step of the place map dialog on the headless backend over
// the sample set (the dialog moved 16 pixels, the fixed parts moved back,
// the view frame placed, and the screen composed and presented): once where
// the overview tiles the step reveals are already loaded, and once with the
// loaded tiles forgotten so that the visible ones are read again. Each is
// printed as a ratio to a memcpy of an 800x600 RGB555 page in the same run.
#include "engine/app.h"
#include "engine/descrambler.h"
#include "engine/screen_buffer.h"
#include "engine/ui_manager.h"
#include "info/place_map.h"
#include "platform/headless/headless.h"
#include "ui/image_library.h"
#include "world/ids.h"
#include "world/place.h"
#include "world/world_constants.h"
#include "world/world_data.h"
#include "worldmap/map_picture_cache.h"

#include "bench/ratio_reporter.h"
#include "bench/sample_world.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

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
        sb = &g_App.g_pUiManager->screenBuffer;
        for (int p = 0; p < PLACE_COUNT; ++p)
            if (GetPlaceById(p).IsHeld() && GetPlaceById(p).GetProvince() <= 8) ids.push_back(p);
        dialog.Setup(MapPoint{220, 140}, 0, static_cast<uint32_t>(ids.size()), ids.data(), nullptr, 0, nullptr, 0);
        sb->Present();
    }
    ~Screen() {
        if (ready) {
            dialog.Hide();
            FreeMapPictureCache();
        }
        g_ImageLibrary.CloseAll();
        g_App.DestroyUiManager();
        plat::DestroyFrameWindow();
    }
    bool ready = false;
    std::vector<int32_t> ids;
    CPlaceListDialog dialog;
    CScreenBuffer* sb = nullptr;
};

std::unique_ptr<Screen> g_screen;

Screen* Get() {
    if (!g_screen) g_screen = std::make_unique<Screen>();
    return g_screen->ready ? g_screen.get() : nullptr;
}

// Right and back again: both overview positions stay loaded.
void BM_StepLoaded(benchmark::State& state) {
    Screen* s = Get();
    if (!s) return state.SkipWithError("no sample set");
    int step = 0;
    for (auto _ : state) {
        s->dialog.Scroll((step++ & 1) ? -1 : 1, 0, 0);
        s->sb->Present();
    }
}

// The same step with the overview's loaded tiles forgotten first.
void BM_StepNewTiles(benchmark::State& state) {
    Screen* s = Get();
    if (!s) return state.SkipWithError("no sample set");
    int step = 0;
    for (auto _ : state) {
        std::memset(g_MapPictureCache.overviewTilesLoaded, 0, sizeof g_MapPictureCache.overviewTilesLoaded);
        s->dialog.Scroll((step++ & 1) ? -1 : 1, 0, 0);
        s->sb->Present();
    }
}

BENCHMARK(BM_StepLoaded)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_StepNewTiles)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_CopyPage)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, [](const RatioReporter& r) {
        PrintPageCopyRatio(r, "place map edge-scroll step, tiles loaded", "BM_StepLoaded");
        PrintPageCopyRatio(r, "place map edge-scroll step, visible tiles read again", "BM_StepNewTiles");
        g_screen.reset();
    });
}
