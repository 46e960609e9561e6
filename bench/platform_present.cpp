// Presenting a full 800x600 dirty rectangle on the headless backend, measured
// against a plain memcpy of the same bytes in the same run.
#include "platform/headless/headless.h"

#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The cast comes before the multiplication, so the product is computed as size_t and not as int.
constexpr size_t kPixels = static_cast<size_t>(plat::kPageWidth) * plat::kPageHeight;

std::vector<uint16_t> Page() {
    std::vector<uint16_t> page(kPixels);
    // Multiplying by a large odd constant and keeping 16 of the upper bits scatters the values,
    // yet every run gets the same page: pixel 0 is 0 and pixel 1 is 2654435761 >> 17 = 20251.
    for (size_t i = 0; i < kPixels; ++i) page[i] = static_cast<uint16_t>((i * 2654435761u) >> 17);
    return page;
}

void BM_MemcpyFrame(benchmark::State& state) {
    auto src = Page();
    std::vector<uint16_t> dst(kPixels);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), kPixels * 2);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    // Both benchmarks count 2 bytes per pixel, so their bytes per second can be compared directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPixels * 2));
}
BENCHMARK(BM_MemcpyFrame);

void BM_HeadlessPresentFullPage(benchmark::State& state) {
    // Clears whatever state the backend holds before the timed presents.
    plat::headless::Reset();
    auto page = Page();
    for (auto _ : state) {
        plat::Present(page.data(), plat::kPageWidth, {0, 0, plat::kPageWidth, plat::kPageHeight});
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPixels * 2));
}
BENCHMARK(BM_HeadlessPresentFullPage);

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, [](const RatioReporter& r) {
        double reference = r.Time("BM_MemcpyFrame");
        if (reference <= 0) return;
        // Every other benchmark that ran gets a line, in name order because Times is a std::map,
        // so a new one needs no change here as long as it keeps the reference's time unit.
        for (const auto& [name, t] : r.Times())
            if (name != "BM_MemcpyFrame") std::printf("ratio %s / BM_MemcpyFrame: %.2f\n", name.c_str(), t / reference);
    });
}
