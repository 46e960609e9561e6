// Building one subordinate's order list in the command room (the listing
// state of every order type with its target candidates and the conflict
// rule), beside one day of the world's daily update measured in the same
// run. The protagonist is force 0's lord; the row is his first free
// subordinate at his home castle.
#include "council/command/order_choice.h"
#include "engine/base.h"
#include "shell/game_shell.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/world_data.h"

#include "ratio_reporter.h"
#include "sample_world.h"
#include "world_steps.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

bool Prepare() {
    static bool loaded = false;
    if (!loaded) loaded = LoadSampleScenario();
    if (loaded) g_Shell.SetProtagonistId(GetFactionById(0).GetHeadId());
    return loaded;
}

void BM_BuildOrderList(benchmark::State& state) {
    if (!Prepare()) {
        state.SkipWithError("the sample scenario did not load");
        return;
    }
    uint32_t ids[1000];
    const int n = ListFreeSubordinates(GetFactionById(0).GetHomePlaceId(), ids);
    if (n == 0) {
        state.SkipWithError("no free subordinate");
        return;
    }
    OrderBoard board;
    board.Open(ids, n);
    size_t listed = 0;
    for (auto _ : state) {
        OrderChoiceContext context(board, static_cast<int>(ids[0]), OrderChoiceContext::kListing);
        listed = context.orders.size();
        benchmark::DoNotOptimize(listed);
    }
    state.counters["orders_listed"] = static_cast<double>(listed);
}
BENCHMARK(BM_BuildOrderList)->Unit(benchmark::kMicrosecond);

// Reference: one day (four steps) of the world's daily update.
void BM_WorldDay(benchmark::State& state) {
    if (!Prepare()) {
        state.SkipWithError("the sample scenario did not load");
        return;
    }
    SetRandomSeed(20261215);
    RunWorldStepsFromTheFirstDay(state, 4);
}
BENCHMARK(BM_WorldDay)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, [](const RatioReporter& r) {
        const double list = r.Time("BM_BuildOrderList"), day = r.Time("BM_WorldDay");
        if (list <= 0 || day <= 0) return;
        std::printf("one subordinate's order list / one world day: %.3f\n", list / day);
    });
}
