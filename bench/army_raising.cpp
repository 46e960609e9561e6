// Raising an army at every castle and fort of the sample world (officer
// filter, scores, route cost, unit split), beside one day of the world's
// daily update measured in the same run.
#include "engine/base.h"
#include "engine/descrambler.h"
#include "shell/game_shell.h"
#include "sim/simulate.h"
#include "world/army_table.h"
#include "world/ids.h"
#include "world/world_constants.h"
#include "world/world_data.h"
#include "worldmap/army_raising.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Succeeds at most once per process: later calls stop at the static flag, so a benchmark entered
// second works on the world as the first left it, not on a fresh scenario. A failed load leaves
// the flag false and the next call tries again.
bool LoadSampleWorld() {
    static bool loaded = false;
    if (loaded) return true;
    DataCoderConfig config{kDataCoderConfigTag, 0};
    DataCoderConfigure(&config);
    if (!LoadWorldConstants() || !LoadLandGrids()) return false;
    g_World.Reset();
    loaded = g_World.LoadScenario(1) == 1;
    g_Shell.SetProtagonistId(PERSON_NONE);
    return loaded;
}

void BM_RaiseArmyEverywhere(benchmark::State& state) {
    if (!LoadSampleWorld()) {
        state.SkipWithError("the sample scenario did not load");
        return;
    }
    // Google Benchmark may enter this function several times while it settles on an iteration
    // count; seeding here starts each entry on the same random sequence.
    SetRandomSeed(20261215);
    int raised = 0;
    for (auto _ : state) {
        for (int place = 0; place < PLACE_COUNT; ++place) {
            if (bIsTownId(place)) continue;
            // Every place is sent against place 0, except place 0 itself, which gets place 1 so
            // that it is not its own target.
            const ArmyOrder order{ORDER_ATTACK_PLACE, ARMY_NONE, static_cast<uint16_t>(place == 0 ? 1 : 0)};
            ArmyTroopRecord troops{};
            raised += bRaiseArmyAtPlace(place, troops, order, 0);
        }
    }
    // The sum runs over all passes, so it is divided back: 300 raised in 100 iterations reports 3.
    state.counters["armies_raised_per_pass"] =
        benchmark::Counter(static_cast<double>(raised) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_RaiseArmyEverywhere)->Unit(benchmark::kMicrosecond);

// Reference: one day (four steps) of the world's daily update.
void BM_WorldDay(benchmark::State& state) {
    if (!LoadSampleWorld()) {
        state.SkipWithError("the sample scenario did not load");
        return;
    }
    SetRandomSeed(20261215);
    for (auto _ : state) {
        for (int i = 0; i < 4; ++i) {
            g_World.StepTime();
            g_Shell.ClearRequest();
        }
    }
}
BENCHMARK(BM_WorldDay)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, [](const RatioReporter& r) {
        const double raise = r.Time("BM_RaiseArmyEverywhere"), day = r.Time("BM_WorldDay");
        // Guards the division below; without two positive times no ratio is printed.
        if (raise <= 0 || day <= 0) return;
        std::printf("raising at every castle and fort / one world day: %.3f\n", raise / day);
    });
}
