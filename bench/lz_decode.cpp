// The LZ decoder of the image archives against zlib's inflate on the same
// picture-like data (an 800x600 RGB555 page), each packed by its own encoder.
// Prints our output rate as a ratio to inflate's, measured in the same run.
#include "engine/lz.h"
#include "tools/lz_writer.h"

#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Compares two decoders by how fast they give back the same raw bytes. Picture prepares the data
// once: the raw page, its LZ form with the table that belongs to it, and its deflated form. Each
// benchmark unpacks its own form into a buffer of the raw size, checks the result after the loop
// and reports a byte rate, and main divides the two rates.
struct Data {
    std::vector<uint8_t> raw;
    kit::LzTable table{};
    std::vector<uint8_t> lz;
    std::vector<uint8_t> deflated;
};

const Data& Picture() {
    static const Data d = [] {
        Data x;
        x.raw = kit::PictureLikeBytes(800, 600, 1);
        // The table is derived from the raw bytes and kept with them, because decoding needs the
        // same table that the encoder used.
        x.table = kit::LzFrequencyTable(x.raw.data(), x.raw.size());
        kit::LzEncode(x.raw.data(), x.raw.size(), x.table, x.lz);
        // compressBound gives the largest size the output can reach. compress2 then replaces size
        // with the length it really wrote, and the second resize cuts the buffer to that.
        uLongf size = compressBound(static_cast<uLong>(x.raw.size()));
        x.deflated.resize(size);
        compress2(x.deflated.data(), &size, x.raw.data(), static_cast<uLong>(x.raw.size()), Z_BEST_COMPRESSION);
        x.deflated.resize(size);
        return x;
    }();
    return d;
}

void BM_LzDecode(benchmark::State& state) {
    const Data& d = Picture();
    std::vector<uint8_t> out(d.raw.size());
    // Allocated once outside the loop and reused, so the timing holds no allocation of the reader.
    auto reader = std::make_unique<CLzBitReader>();
    for (auto _ : state) {
        bool ok = LzDecodeFromMemory(*reader, d.lz.data(), static_cast<uint32_t>(d.lz.size()), d.table.data(),
                                     out.data(), static_cast<uint32_t>(out.size()));
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
    // Compares what the last iteration left in the buffer, outside the timed part.
    if (out != d.raw) state.SkipWithError("LZ round trip differs");
    // Counts unpacked bytes, not packed ones, so the rates stay comparable although the two packed
    // sizes differ.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.raw.size()));
    state.counters["packed_bytes"] = static_cast<double>(d.lz.size());
}

void BM_Inflate(benchmark::State& state) {
    const Data& d = Picture();
    std::vector<uint8_t> out(d.raw.size());
    for (auto _ : state) {
        // Set again for each call, since uncompress reads it as the room available and overwrites
        // it with the length produced.
        uLongf size = static_cast<uLongf>(out.size());
        int rc = uncompress(out.data(), &size, d.deflated.data(), static_cast<uLong>(d.deflated.size()));
        benchmark::DoNotOptimize(rc);
        benchmark::ClobberMemory();
    }
    if (out != d.raw) state.SkipWithError("inflate round trip differs");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.raw.size()));
    state.counters["packed_bytes"] = static_cast<double>(d.deflated.size());
}

BENCHMARK(BM_LzDecode)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_Inflate)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, [](const RatioReporter& r) {
        double lz = r.Counter("BM_LzDecode", "bytes_per_second");
        double zl = r.Counter("BM_Inflate", "bytes_per_second");
        if (lz <= 0 || zl <= 0) return;  // filtered out or failed: no ratio to print
        // These are rates, not times, so a higher figure favours the LZ decoder: 300 MB/s against
        // 200 MB/s prints 1.50.
        std::printf("LZ decode output rate / inflate output rate: %.2f\n", lz / zl);
    });
}
