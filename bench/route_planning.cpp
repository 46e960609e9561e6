// Planning a way between 100 random pairs of places on the sample map, as a
// mover does it (grid finder at the start, hand-over to the route network,
// the route chain to the goal), beside a plain breadth-first search over the
// same grid from the same starts as the reference of the same run.
#include "engine/base.h"
#include "engine/descrambler.h"
#include "shell/game_shell.h"
#include "world/map_mover.h"
#include "world/world_constants.h"
#include "world/world_data.h"

#include "ratio_reporter.h"
#include "sample_world.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <deque>
#include <utility>
#include <vector>

namespace {

// The smallest concrete mover: it always reports itself active and belonging to faction 0.
struct BenchMover : CMapMover {
    int IsActive() const override { return 1; }
    int GetFactionId() const override { return 0; }
};

// Also serves as the loaded flag: it stays empty until the map is there, so a failed load is tried
// again by the next benchmark.
std::vector<std::pair<int, int>> g_pairs;

bool LoadSampleMap() {
    if (!g_pairs.empty()) return true;
    if (!LoadSampleScenario() || !g_LandMap.LoadMainMap()) return false;
    g_Shell.SetProtagonistId(PERSON_NONE);
    // Seeded after loading, so any random numbers drawn by the load cannot shift the sequence, and
    // both benchmarks share one repeatable set of pairs.
    SetRandomSeed(1);
    while (g_pairs.size() < 100) {
        const int a = Rand(PLACE_COUNT), b = Rand(PLACE_COUNT);
        // A rejected draw is simply repeated until 100 pairs stand. A pair needs two different
        // places, neither in province 9; the same pair may turn up twice.
        if (a == b || GetPlaceProvince(a) == 9 || GetPlaceProvince(b) == 9) continue;
        g_pairs.emplace_back(a, b);
    }
    return true;
}

void BM_PlanPlacePairs(benchmark::State& state) {
    if (!LoadSampleMap()) {
        state.SkipWithError("the sample world did not load");
        return;
    }
    int planned = 0;
    for (auto _ : state) {
        for (const auto& [a, b] : g_pairs) {
            // A fresh mover for each pair keeps one plan's route from affecting the next; its
            // construction and placement are part of the measured time.
            BenchMover mover;
            mover.PlaceAtPlace(a, 0);
            planned += mover.bPlanRouteToPlace(b);
        }
    }
    benchmark::DoNotOptimize(planned);
    // One iteration plans every pair, so the count is iterations times 100, which kIsRate divides
    // by the measured time: 50 iterations in 2 seconds give 2500.
    state.counters["searches_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * g_pairs.size(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlanPlacePairs)->Unit(benchmark::kMillisecond);

// Reference: a breadth-first search over the passable cells of the same grid
// from each pair's start to its goal.
void BM_BreadthFirstPairs(benchmark::State& state) {
    if (!LoadSampleMap()) {
        state.SkipWithError("the sample world did not load");
        return;
    }
    // One array serves all searches. A cell counts as visited when it holds the current stamp,
    // which saves clearing the whole grid for each pair.
    std::vector<uint16_t> seen(MAIN_MAP_WIDTH * MAIN_MAP_HEIGHT);
    uint16_t stamp = 0;
    long reached = 0;
    for (auto _ : state) {
        for (const auto& [a, b] : g_pairs) {
            ++stamp;
            const MapPoint from = GetPlaceMapPoint(a), to = GetPlaceMapPoint(b);
            std::deque<MapPoint> open{from};
            seen[from.y * MAIN_MAP_WIDTH + from.x] = stamp;
            while (!open.empty()) {
                const MapPoint p = open.front();
                open.pop_front();
                // The goal is tested when a cell leaves the queue. If it cannot be reached, the
                // queue runs empty after the whole connected area was searched, and the pair is
                // not counted.
                if (p == to) {
                    ++reached;
                    break;
                }
                for (int d = 0; d < 4; ++d) {
                    MapPoint n = p;
                    // The step is tried on a copy of the cell, and the order of the tests matters:
                    // the move cost is looked up, and seen indexed, only for steps that StepOnMap
                    // accepted.
                    if (!StepOnMap(n, d, 0, 0, 0) ||
                        g_LandMap.nGetMoveCostAtPoint(n, MOVE_ARMY, 0) == MOVE_COST_BLOCKED)
                        continue;
                    uint16_t& s = seen[n.y * MAIN_MAP_WIDTH + n.x];
                    if (s == stamp) continue;
                    // Marked when queued, not when taken out, so a cell next to several open ones
                    // enters the queue once.
                    s = stamp;
                    open.push_back(n);
                }
            }
        }
    }
    benchmark::DoNotOptimize(reached);
    state.counters["searches_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * g_pairs.size(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BreadthFirstPairs)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, [](const RatioReporter& r) {
        const double plan = r.Time("BM_PlanPlacePairs"), bfs = r.Time("BM_BreadthFirstPairs");
        // Both times are needed; if either benchmark was filtered out or skipped, nothing is
        // printed.
        if (plan <= 0 || bfs <= 0) return;
        std::printf("planned searches per second: %.0f\n", r.Counter("BM_PlanPlacePairs", "searches_per_second"));
        std::printf("breadth-first searches per second: %.0f\n",
                    r.Counter("BM_BreadthFirstPairs", "searches_per_second"));
        // Below 1 means planning is faster: 20 ms against 80 ms prints 0.25.
        std::printf("planning / breadth-first search (time): %.2f\n", plan / bfs);
    });
}
