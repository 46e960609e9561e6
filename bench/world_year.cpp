// One game year on the sample world, headless: 1,440 quarter-day steps with
// their daily updates. Reported as simulated days per second, beside the copy
// of one save body as the reference of the same run.
#include "engine/descrambler.h"
#include "shell/game_shell.h"
#include "shell/save_file.h"
#include "world/world_data.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

bool LoadSampleWorld() {
    DataCoderConfig config{kDataCoderConfigTag, 0};
    DataCoderConfigure(&config);
    g_World.Reset();
    return g_World.LoadScenario(1) == 1;
}

void BM_WorldYear(benchmark::State& state) {
    if (!LoadSampleWorld()) {
        state.SkipWithError("the sample scenario did not load");
        return;
    }
    g_Shell.SetProtagonistId(0);
    constexpr int kStepsPerYear = 4 * 30 * 12;
    for (auto _ : state) {
        state.PauseTiming();
        g_World.CWorldHeader::SetDate(0, 0, 0);
        g_World.CWorldHeader::Record().quarter = 0;
        g_Shell.ClearRequest();
        state.ResumeTiming();
        uint32_t before = g_World.CWorldHeader::Record().daysElapsed;
        for (int i = 0; i < kStepsPerYear; ++i) g_World.StepTime();
        if (g_World.CWorldHeader::Record().daysElapsed != before + 360) {
            state.SkipWithError("the year did not pass");
            return;
        }
    }
    state.counters["days_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 360, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WorldYear)->Unit(benchmark::kMicrosecond);

// Reference: copying the world's save body once.
void BM_CopySaveBody(benchmark::State& state) {
    std::vector<uint8_t> from(WORLD_SAVED_SIZE, 7), to(WORLD_SAVED_SIZE);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopySaveBody)->Unit(benchmark::kMicrosecond);

// The save body written through the save stream, for scale.
void BM_SaveWorld(benchmark::State& state) {
    for (auto _ : state) {
        CSaveMemoryStream stream;
        stream.OpenForWrite();
        benchmark::DoNotOptimize(g_World.bSave(&stream));
    }
}
BENCHMARK(BM_SaveWorld)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, [](const RatioReporter& r) {
        double year = r.Time("BM_WorldYear"), copy = r.Time("BM_CopySaveBody");
        if (year <= 0 || copy <= 0) return;
        std::printf("simulated days per second: %.0f\n", r.Counter("BM_WorldYear", "days_per_second"));
        std::printf("one year / copy of one save body: %.1f\n", year / copy);
    });
}
