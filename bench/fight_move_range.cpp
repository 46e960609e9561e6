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
#include <cstring>
#include <vector>

namespace {

constexpr int kW = 800, kH = 600;

void BM_PageMemcpy(benchmark::State& state) {
    std::vector<uint16_t> from(kW * kH, 0x1234), to(kW * kH);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint16_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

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

BENCHMARK(BM_PageMemcpy);
BENCHMARK(BM_DrawMoveRange);

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, [](const RatioReporter& r) {
        const double reference = r.Time("BM_PageMemcpy");
        const double range = r.Time("BM_DrawMoveRange");
        if (reference > 0 && range > 0)
            std::printf("DrawMoveRange at speed 100 / 800x600 RGB555 page memcpy: %.3f\n", range / reference);
    });
}
