// The step range of a fighter drawn on the fight's marker picture at speed
// 100 (a filled circle, then every coloured pixel tested against the walk
// mask); beside it, as the reference of the same run, a memcpy of an
// 800 x 600 RGB555 page.
#include "engine/surface.h"
#include "melee/fight_queries.h"
#include "melee/fight_record.h"

#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int kW = 800, kH = 600;

void BM_DrawMoveRange(benchmark::State& state) {
    CFightRecord* record = CreateFightRecord();
    std::vector<uint8_t> bits(100 * 600, 0xFF);
    // A wall through the range, so both colours are drawn.
    for (int y = 0; y < kH; ++y) bits[static_cast<size_t>(y * 100 + 52)] = 0;
    record->SetGroundBits(bits);
    record->SetSide(0, 1);
    record->SetHealth(0, 10000);
    record->SetPos(0, 400, 300);
    record->SetSpeed(0, 100);
    CSurface overlay;
    overlay.bCreate(kFormat8, CSize{kW, kH}, nullptr, nullptr, 0, nullptr, 0);
    for (auto _ : state) {
        overlay.FillRect(nullptr, 0);
        DrawMoveRange(&overlay, 0);
        benchmark::ClobberMemory();
    }
    if (overlay.GetPixelIndex({420, 300}) != 2 || overlay.GetPixelIndex({400, 300}) != 1)
        state.SkipWithError("the range was not drawn");
    FreeFightRecord();
}

BENCHMARK(BM_CopyPage)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_DrawMoveRange)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, [](const RatioReporter& r) {
        PrintPageCopyRatio(r, "DrawMoveRange at speed 100", "BM_DrawMoveRange");
    });
}
