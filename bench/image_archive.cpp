// Loading the sample set's pictures through the image library: cold (read
// from the archive and unpacked, LZ where packed, left out of the pool) and
// warm (copied from the pool), each against a memcpy of the same unpacked
// bytes in the same run; and the same for the 800x600 pictures alone.
#include "engine/surface.h"
#include "platform/headless/headless.h"
#include "ui/image_library.h"

#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace {

// Collects the ids and unpacked sizes of the loadable pictures and times loading them in two ways
// against a plain copy of as many bytes. Sample builds the lists once, and the BM_ functions pass
// either the full list or the 800x600 one to Cold, Warm or Copy. The loaders share the global
// image library, whose pool decides whether a load is cold or warm, so Cold initializes it again
// and Warm fills it first. main divides the load times by the copy times and closes the library
// last.
struct SampleSet {
    std::vector<uint32_t> all;      // every stored picture
    std::vector<uint32_t> screens;  // the 800x600 ones
    uint64_t allBytes = 0, screenBytes = 0;
};

// The lambda runs on the first call and its result is kept for the process, so a failed Initialize
// leaves the set empty for good. Callers may hold the reference.
const SampleSet& Sample() {
    static const SampleSet s = [] {
        SampleSet x;
        plat::headless::Reset();
        if (!g_ImageLibrary.Initialize()) return x;
        for (uint32_t a = 0; a < g_ImageLibrary.ArchiveCount(); ++a) {
            const CImageArchive* archive = g_ImageLibrary.Archive(a);
            for (uint32_t i = 0; i < archive->header.count; ++i) {
                const uint32_t id = archive->header.firstId + i;
                const ImageEntry* e = archive->LoadableEntry(id);
                // An id can lie in the range of more than one archive. It is counted just for the
                // archive that FindArchive names, the one a load by id would use, so no picture is
                // listed twice.
                if (!e || g_ImageLibrary.FindArchive(id) != archive) continue;
                x.all.push_back(id);
                x.allBytes += e->unpackedSize;
                if (e->width == 800 && e->height == 600) {
                    x.screens.push_back(id);
                    x.screenBytes += e->unpackedSize;
                }
            }
        }
        return x;
    }();
    return s;
}

void Cold(benchmark::State& state, const std::vector<uint32_t>& ids, uint64_t bytes) {
    // An empty pool: a keep flag of 1 leaves every picture out of it.
    g_ImageLibrary.Initialize();
    // One surface per id, kept across iterations, so later rounds load into surfaces that already
    // exist.
    std::map<uint32_t, CSurface> surfaces;
    for (auto _ : state)
        for (uint32_t id : ids) benchmark::DoNotOptimize(LoadArchiveImage(&surfaces[id], id, 1));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// The pictures in groups that fit the pool together; each group is brought
// into the pool untimed, then loaded from it.
std::vector<std::vector<uint32_t>> PoolGroups(const std::vector<uint32_t>& ids) {
    // Starts with one group, so an empty id list gives one empty group. A first picture larger
    // than the pool also leaves that first group empty, which the loops in Warm pass over.
    std::vector<std::vector<uint32_t>> groups(1);
    uint64_t held = 0;
    for (uint32_t id : ids) {
        // Rounds the size up to a multiple of 4, so 13 bytes count as 16 and 16 stay 16.
        const uint64_t bytes = (g_ImageLibrary.GetUnpackedSize(id) + 3u) & ~3u;
        if (held + bytes > CImageLibrary::kImagePoolBytes) {
            groups.emplace_back();
            held = 0;
        }
        groups.back().push_back(id);
        held += bytes;
    }
    return groups;
}

void Warm(benchmark::State& state, const std::vector<uint32_t>& ids, uint64_t bytes) {
    std::map<uint32_t, CSurface> surfaces;
    const auto groups = PoolGroups(ids);
    // Untimed first round with a keep flag of 0, which creates the surfaces and brings the
    // pictures into the pool. With a single group this is the only filling needed.
    for (uint32_t id : ids) LoadArchiveImage(&surfaces[id], id, 0);
    for (auto _ : state)
        for (const auto& group : groups) {
            // With several groups, loading one can push another out of the pool, so the group is
            // loaded again with the clock stopped just before its timed loads.
            if (groups.size() > 1) {
                state.PauseTiming();
                for (uint32_t id : group) LoadArchiveImage(&surfaces[id], id, 0);
                state.ResumeTiming();
            }
            for (uint32_t id : group) benchmark::DoNotOptimize(LoadArchiveImage(&surfaces[id], id, 0));
        }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void Copy(benchmark::State& state, uint64_t bytes) {
    // Both buffers are written here, so their memory is already mapped when the timed copies
    // begin.
    std::vector<uint8_t> from(bytes, 7), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// The three runs over a list take the same byte total from Sample, which is what lets main divide
// their times directly.
void BM_ColdAll(benchmark::State& s) { Cold(s, Sample().all, Sample().allBytes); }
void BM_WarmAll(benchmark::State& s) { Warm(s, Sample().all, Sample().allBytes); }
void BM_CopyAll(benchmark::State& s) { Copy(s, Sample().allBytes); }
void BM_ColdScreens(benchmark::State& s) { Cold(s, Sample().screens, Sample().screenBytes); }
void BM_WarmScreens(benchmark::State& s) { Warm(s, Sample().screens, Sample().screenBytes); }
void BM_CopyScreens(benchmark::State& s) { Copy(s, Sample().screenBytes); }

BENCHMARK(BM_ColdAll)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_WarmAll)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_CopyAll)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ColdScreens)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_WarmScreens)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_CopyScreens)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, [](const RatioReporter& r) {
        const SampleSet& s = Sample();
        // If a filter left out the benchmarks, this call to Sample is the one that opens the
        // library and builds the lists, so it has to come before CloseAll.
        std::printf("sample pictures: %zu (%llu bytes unpacked), of them 800x600: %zu\n", s.all.size(),
                    static_cast<unsigned long long>(s.allBytes), s.screens.size());
        auto ratio = [&](const char* name, const char* load, const char* copy) {
            const double l = r.Time(load), c = r.Time(copy);
            // Both times must be above zero, which skips the line when either run gave no time. A
            // load of 6 ms against a copy of 2 ms prints 3.00.
            if (l > 0 && c > 0) std::printf("%s: %.2f x the memcpy of the same bytes\n", name, l / c);
        };
        ratio("cold load of every picture", "BM_ColdAll", "BM_CopyAll");
        ratio("warm load of every picture", "BM_WarmAll", "BM_CopyAll");
        ratio("cold load of the 800x600 pictures", "BM_ColdScreens", "BM_CopyScreens");
        ratio("warm load of the 800x600 pictures", "BM_WarmScreens", "BM_CopyScreens");
        g_ImageLibrary.CloseAll();
    });
}
