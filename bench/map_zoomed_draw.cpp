// Drawing the world map's zoomed map from the map picture cache on the
// sample set: one cell from the last centre with the block slots warm, and
// after the slots were emptied (all 20 blocks read again), each printed as a
// ratio to a memcpy of an 800x600 RGB555 page measured in the same run.
#include "engine/descrambler.h"
#include "engine/surface.h"
#include "platform/headless/headless.h"
#include "ui/image_library.h"
#include "world/world_constants.h"
#include "world/world_data.h"
#include "worldmap/map_picture_cache.h"

#include "bench/ratio_reporter.h"
#include "bench/sample_world.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {


bool Ready() {
    static const bool ready = [] {
        plat::headless::Reset();
        if (!g_ImageLibrary.Initialize()) return false;
        if (!LoadSampleScenario()) return false;
        BuildMapPictureCache();
        return true;
    }();
    return ready;
}

CSurface& Page() {
    static CSurface page;
    if (!page.pixels) page.bCreate(kFormat555, CSize{800, 600}, nullptr, nullptr, 0, nullptr, 0);
    return page;
}

// Two centres a cell apart in the middle of the land, drawn in turn.
void BM_StepWarm(benchmark::State& state) {
    if (!Ready()) return state.SkipWithError("no sample set");
    int step = 0;
    g_MapPictureCache.DrawZoomedMap(&Page(), CPoint{200, 140});
    const uint32_t readsBefore = g_MapPictureCache.blockReads;
    for (auto _ : state) {
        g_MapPictureCache.DrawZoomedMap(&Page(), CPoint{200 + (step++ & 1), 140});
        benchmark::ClobberMemory();
    }
    state.counters["blocks read"] = g_MapPictureCache.blockReads - readsBefore;
}

void BM_AfterReset(benchmark::State& state) {
    if (!Ready()) return state.SkipWithError("no sample set");
    for (auto _ : state) {
        ResetMapBlockSlots();
        g_MapPictureCache.DrawZoomedMap(&Page(), CPoint{200, 140});
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_StepWarm)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_AfterReset)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_CopyPage)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, [](const RatioReporter& r) {
        PrintPageCopyRatio(r, "zoomed map one cell on, slots warm", "BM_StepWarm");
        PrintPageCopyRatio(r, "zoomed map after the slots were emptied (20 blocks read)", "BM_AfterReset");
        FreeMapPictureCache();
        g_ImageLibrary.CloseAll();
    });
}
