// Composing and presenting a full-screen window stack on the headless backend:
// one opaque window, one colour-keyed, one at opacity 128, one with an alpha
// plane, and one opaque window over a layer's dimmed snapshot (as a dialog's
// layer stands). Each is printed as a ratio to a memcpy of a page's bytes
// measured in the same run.
#include "engine/app.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/ui_manager.h"
#include "engine/window.h"
#include "platform/headless/headless.h"

#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kW = 800, kH = 600;
constexpr size_t kPageBytes = static_cast<size_t>(kW) * kH * 2;

// A picture with some variety: gradients, with every fourth pixel on the key
// colour of the keyed case.
std::unique_ptr<CSurface> Picture(bool alpha) {
    auto s = std::make_unique<CSurface>();
    s->bCreate(kFormat555, CSize{kW, kH}, nullptr, nullptr, alpha ? 1 : 0, nullptr, 0);
    for (int y = 0; y < kH; ++y) {
        uint16_t* row = s->Row16(y);
        for (int x = 0; x < kW; ++x)
            row[x] = ((x + y) & 3) == 0 ? 0x7C1F
                                        : static_cast<uint16_t>(((x >> 5) << 10) | ((y >> 5) << 5) | ((x ^ y) & 31));
        if (alpha)
            for (int x = 0; x < kW; ++x)
                s->alphaPlane[static_cast<size_t>(y) * kW + x] = static_cast<uint8_t>(x * 255 / (kW - 1));
    }
    return s;
}

// The UI manager on the headless backend with one window on a layer of its
// own: without a snapshot a compose draws exactly that window; with one, the
// window stands over the layer's snapshot window.
class Stack {
public:
    Stack(bool keyed, uint8_t opacity, bool alpha, bool snapshot = false) {
        plat::headless::Reset();
        plat::CreateFrameWindow(false);
        g_App.bInit(kW, kH, 0);
        sb_ = &g_App.g_pUiManager->screenBuffer;
        CLayerDesc dimmed;
        dimmed.snapshotOpacity = 128;
        sb_->PushLayer(snapshot ? &dimmed : nullptr);
        picture_ = Picture(alpha);
        if (keyed) picture_->SetColourKey16(0x7C1F);
        window_.Init(1, CRect(0, 0, kW, kH), nullptr, opacity);
        window_.SetSurface(picture_.get(), nullptr);
        window_.Attach();
        sb_->Present();
    }
    ~Stack() {
        window_.Reset();
        g_App.DestroyUiManager();
        plat::DestroyFrameWindow();
    }
    void ComposeAndPresent() {
        sb_->AddDirtyRect(CRect(0, 0, kW, kH));
        sb_->Present();
    }

private:
    CScreenBuffer* sb_ = nullptr;
    std::unique_ptr<CSurface> picture_;
    CWindow window_;
};

void BM_Memcpy(benchmark::State& state) {
    std::vector<uint8_t> src(kPageBytes, 7), dst(kPageBytes);
    for (size_t i = 0; i < kPageBytes; ++i) src[i] = static_cast<uint8_t>(i * 131);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), kPageBytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
}

void RunStack(benchmark::State& state, bool keyed, uint8_t opacity, bool alpha, bool snapshot = false) {
    Stack stack(keyed, opacity, alpha, snapshot);
    for (auto _ : state) {
        stack.ComposeAndPresent();
        benchmark::ClobberMemory();
    }
}

void BM_Opaque(benchmark::State& state) { RunStack(state, false, 255, false); }
void BM_ColourKeyed(benchmark::State& state) { RunStack(state, true, 255, false); }
void BM_Opacity128(benchmark::State& state) { RunStack(state, false, 128, false); }
void BM_AlphaPlane(benchmark::State& state) { RunStack(state, false, 255, true); }
void BM_OverSnapshot(benchmark::State& state) { RunStack(state, false, 255, false, true); }

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Opaque)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ColourKeyed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Opacity128)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AlphaPlane)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OverSnapshot)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, [](const RatioReporter& r) {
        double reference = r.Time("BM_Memcpy");
        if (reference <= 0) return;
        for (const char* name : {"BM_Opaque", "BM_ColourKeyed", "BM_Opacity128", "BM_AlphaPlane", "BM_OverSnapshot"})
            if (double t = r.Time(name); t > 0)
                std::printf("%-16s compose + present / memcpy of a page: %.2f\n", name + 3, t / reference);
    });
}
