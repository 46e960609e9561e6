// One delivery through a layer of 1,000 windows, as a long popup list makes
// it (a container under 999 row controls): the timer tick offered to every
// window, a click that passes every row to reach the container at the
// bottom, a hover update, and one row detached from and attached again
// into the full layer (each updates the hover).
#include "engine/app.h"
#include "engine/controls.h"
#include "engine/screen_buffer.h"
#include "engine/ui_manager.h"
#include "platform/headless/headless.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kWindows = 1000;

struct Row : CControl {
    void OnTimer() override { ++ticks; }
    int ticks = 0;
};

struct List : CContainer {
    void OnEvent(UiEventRecord&) override { ++events; }
    int events = 0;
};

class Layer {
public:
    Layer() {
        plat::headless::Reset();
        plat::CreateFrameWindow(false);
        g_App.bInit(800, 600, 0);
        ui = g_App.g_pUiManager;
        plat::headless::ScriptError error;
        plat::headless::LoadScript("1 move 400 300\n", &error);
        while (plat::headless::Now() < 2) g_App.bPumpMessage();
        list.Create(1, 1, CRect(100, 50, 600, 500), nullptr, 1);
        // The rows lie off the cursor, so the click falls through to the list.
        for (int i = 0; i < kWindows - 1; ++i) {
            auto row = std::make_unique<Row>();
            row->Create(static_cast<uint32_t>(i + 2), 2, CRect(0, 0, 40, 8), &list);
            list.AddChild(row.get());
            rows.push_back(std::move(row));
        }
        list.Show();
    }
    ~Layer() {
        list.Hide();
        for (auto& r : rows) {
            list.RemoveChild(r.get());
            r->Detach();
        }
        rows.clear();
        list.Detach();
        g_App.DestroyUiManager();
        plat::DestroyFrameWindow();
    }
    CUiManager* ui = nullptr;
    List list;
    std::vector<std::unique_ptr<Row>> rows;
};

std::unique_ptr<Layer> g_layer;

Layer& TheLayer() {
    if (!g_layer) g_layer = std::make_unique<Layer>();
    return *g_layer;
}

void BM_TimerTick(benchmark::State& state) {
    Layer& l = TheLayer();
    UiEventRecord ev;
    for (auto _ : state) {
        l.ui->nextTickTime = 0;
        l.ui->PollInputKeepOrigin(ev);
        benchmark::ClobberMemory();
    }
}

void BM_Click(benchmark::State& state) {
    Layer& l = TheLayer();
    UiEventRecord ev;
    const int before = l.list.events;
    for (auto _ : state) {
        l.ui->nextTickTime = plat::GetTicks() + 1000000;
        l.ui->mouse.leftDown = 1;
        l.ui->PollInputKeepOrigin(ev);
        benchmark::ClobberMemory();
    }
    l.ui->ResetButtons();
    if (l.list.events == before) state.SkipWithError("the click did not reach the list");
}

void BM_HoverUpdate(benchmark::State& state) {
    Layer& l = TheLayer();
    for (auto _ : state) {
        l.ui->hoverWindow = nullptr;
        l.ui->UpdateHover();
        benchmark::ClobberMemory();
    }
}

void BM_AttachRow(benchmark::State& state) {
    Layer& l = TheLayer();
    Row& last = *l.rows.back();
    for (auto _ : state) {
        last.Detach();
        last.Attach();
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_TimerTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Click)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HoverUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AttachRow)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_layer.reset();
    return 0;
}
