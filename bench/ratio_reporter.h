// A console reporter that remembers each benchmark's time per iteration and
// its counters, so that a benchmark program can close with ratios to a
// reference measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
            std::string name = BaseName(r.benchmark_name());
            times_[name] = r.GetAdjustedRealTime();
            for (const auto& [counter, value] : r.counters) counters_[name][counter] = value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Time per iteration of a benchmark (its name without "/arguments"); 0 when it did not run.
    double Time(const std::string& name) const {
        auto it = times_.find(name);
        return it == times_.end() ? 0.0 : it->second;
    }
    double Counter(const std::string& name, const std::string& counter) const {
        auto it = counters_.find(name);
        if (it == counters_.end()) return 0.0;
        auto c = it->second.find(counter);
        return c == it->second.end() ? 0.0 : c->second;
    }
    const std::map<std::string, double>& Times() const { return times_; }

private:
    static std::string BaseName(const std::string& full) { return full.substr(0, full.find('/')); }

    std::map<std::string, double> times_;
    std::map<std::string, std::map<std::string, double>> counters_;
};

// Runs the registered benchmarks through the reporter and then `closing`.
template <class Closing>
int RunWithRatios(int argc, char** argv, Closing closing) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    closing(reporter);
    benchmark::Shutdown();
    return 0;
}

// The common reference: one memcpy of an 800 x 600 RGB555 page.
inline void BM_CopyPage(benchmark::State& state) {
    constexpr size_t kPageCopyBytes = 800 * 600 * 2;
    std::vector<uint8_t> from(kPageCopyBytes, 7), to(kPageCopyBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kPageCopyBytes);
        benchmark::ClobberMemory();
    }
}

// Prints "what: R x a page memcpy" for a benchmark run beside BM_CopyPage.
inline void PrintPageCopyRatio(const RatioReporter& r, const char* what, const char* name) {
    const double copy = r.Time("BM_CopyPage");
    if (r.Time(name) > 0 && copy > 0) std::printf("%s: %.2f x a page memcpy\n", what, r.Time(name) / copy);
}
