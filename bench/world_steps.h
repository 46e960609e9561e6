// The common reference of the world benchmarks: quarter-day steps of the
// world's daily update, each iteration from the first day of the calendar.
#pragma once

#include "sample_world.h"
#include "shell/game_shell.h"
#include "world/world_data.h"

#include <benchmark/benchmark.h>

inline void RunWorldStepsFromTheFirstDay(benchmark::State& state, int steps) {
    g_Shell.SetProtagonistId(0);
    for (auto _ : state) {
        state.PauseTiming();
        g_World.CWorldHeader::SetDate(0, 0, 0);
        g_World.CWorldHeader::Record().quarter = 0;
        g_Shell.ClearRequest();
        state.ResumeTiming();
        for (int i = 0; i < steps; ++i) g_World.StepTime();
    }
}

// One day of the world's daily update on the sample scenario: the reference
// the world benchmarks give their ratios to.
inline void MeasureOneSampleDay(benchmark::State& state) {
    if (!LoadSampleScenario()) {
        state.SkipWithError("the sample scenario did not load");
        return;
    }
    RunWorldStepsFromTheFirstDay(state, 4);
}
