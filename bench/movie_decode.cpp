// Movie playback's cost: decoding a 640x480 MPEG-1 clip (the kit's encoder,
// the second movie mode's size) and converting each frame to RGB555, as time
// per frame against the frame time of 25 frames per second. A frame-sized
// memcpy measured in the same run is printed beside it for scale.
#include "platform/common/movie_decoder.h"
#include "tools/movie_writer.h"

#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 640, kHeight = 480, kFps = 25;

const std::string& Clip() {
    static const std::string path = [] {
        const std::string p =
            (std::filesystem::temp_directory_path() / ("tessaly-bench-clip-" + std::to_string(getpid()) + ".mpg"))
                .string();
        kit::MovieSpec spec;
        spec.width = kWidth;
        spec.height = kHeight;
        spec.seconds = 4;
        spec.videoKbps = 2500;
        std::string error;
        if (!kit::WriteMovie(p, spec, kit::TitleCardPainter(spec, "Orvane Tessaly", "", 3), &error))
            std::fprintf(stderr, "cannot write the clip: %s\n", error.c_str());
        return p;
    }();
    return path;
}

void BM_DecodeFrame(benchmark::State& state) {
    std::vector<uint16_t> pixels;
    int64_t frames = 0;
    plat::MovieDecoder decoder;
    bool open = false;
    for (auto _ : state) {
        if (!open) {
            state.PauseTiming();
            open = decoder.Open(Clip());
            if (!open) {
                state.SkipWithError("the clip does not open");
                break;
            }
            state.ResumeTiming();
        }
        uint32_t t = 0;
        if (decoder.NextFrame(pixels, t) == plat::MovieDecoder::Result::Frame) {
            ++frames;
            benchmark::DoNotOptimize(pixels.data());
        } else {
            open = false;  // the clip is through: start it again
        }
    }
    state.counters["frames"] = static_cast<double>(frames);
}

void BM_FrameCopy(benchmark::State& state) {
    std::vector<uint16_t> from(static_cast<size_t>(kWidth) * kHeight, 0x1234), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 2);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_DecodeFrame)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_FrameCopy)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
    const int rc = RunWithRatios(argc, argv, [](const RatioReporter& r) {
        const double frame = r.Time("BM_DecodeFrame"), copy = r.Time("BM_FrameCopy");
        if (frame <= 0) return;
        const double frameTimeUs = 1e6 / kFps;
        std::printf("decode and convert of a %dx%d frame: %.3f of the frame time (%.0f us of %.0f us)\n", kWidth,
                    kHeight, frame / frameTimeUs, frame, frameTimeUs);
        if (copy > 0) std::printf("the same as %.1f frame copies\n", frame / copy);
    });
    std::filesystem::remove(Clip());
    return rc;
}
