// One game year of the sample world with the lords', castles' and jobs'
// thinking on, beside the same year of the bare world (no thinking) measured
// in the same run.
#include "engine/base.h"
#include "engine/descrambler.h"
#include "shell/game_shell.h"
#include "sim/simulate.h"
#include "world/world_constants.h"
#include "world/world_data.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Runs whole years of the world with thinking switched on or off and prints the ratio of the two
// times. Both benchmarks go through RunYear, which reloads the world and sets the same random seed
// before each iteration, so the two kinds of year start alike. Loading configures the data coder
// first and stops at the first step that fails.
bool LoadSampleWorld() {
    DataCoderConfig config{kDataCoderConfigTag, 0};
    DataCoderConfigure(&config);
    if (!LoadWorldConstants() || !LoadLandGrids()) return false;
    g_World.Reset();
    return g_World.LoadScenario(1) == 1;
}

void RunYear(benchmark::State& state, int thinking) {
    // Four steps a day, 30 days a month, 12 months: 1440 steps, or the 360 days counted below.
    constexpr int kStepsPerYear = 4 * 30 * 12;
    SetWorldThinking(thinking);
    for (auto _ : state) {
        state.PauseTiming();
        // The last iteration left the world a year older, so it is loaded afresh with the clock
        // paused.
        if (!LoadSampleWorld()) {
            state.SkipWithError("the sample scenario did not load");
            return;
        }
        g_Shell.SetProtagonistId(PERSON_NONE);
        g_Shell.ClearRequest();
        SetRandomSeed(20261214);
        state.ResumeTiming();
        for (int i = 0; i < kStepsPerYear; ++i) {
            g_World.StepTime();
            // Keeps a request raised in one step from reaching the next.
            g_Shell.ClearRequest();
        }
    }
    SetWorldThinking(1);
    // Ten iterations make 3600 days, which kIsRate divides by the measured time.
    state.counters["days_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 360, benchmark::Counter::kIsRate);
}

void BM_SimYearThinking(benchmark::State& state) { RunYear(state, 1); }
BENCHMARK(BM_SimYearThinking)->Unit(benchmark::kMillisecond);

// Reference: the world model's year without any thinking.
void BM_SimYearBare(benchmark::State& state) { RunYear(state, 0); }
BENCHMARK(BM_SimYearBare)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, [](const RatioReporter& r) {
        const double thinking = r.Time("BM_SimYearThinking"), bare = r.Time("BM_SimYearBare");
        if (thinking <= 0 || bare <= 0) return;
        std::printf("simulated days per second with thinking: %.0f\n",
                    r.Counter("BM_SimYearThinking", "days_per_second"));
        std::printf("year with thinking / bare world year: %.2f\n", thinking / bare);
    });
}
