// Redrawing every row of a list window's full page (20 rows of 6 columns,
// each cell a formatted text) on the headless backend, as a ratio to one
// full-page compose and present of the same screen measured in the same run.
#include "engine/app.h"
#include "engine/screen_buffer.h"
#include "engine/ui_manager.h"
#include "platform/headless/headless.h"
#include "ui/image_library.h"
#include "ui/list_model.h"
#include "ui/list_view.h"

#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Times redrawing a list's visible rows against presenting the whole page. SixColumns makes up
// cell texts on demand, and Screen joins it to a list window on a headless 800x600 display. Both
// benchmarks use the one Screen that TheScreen creates on first use, so they run on the same
// set-up, and main destroys it after the report.
class SixColumns : public CListModel {
public:
    uint32_t GetColumnCount() override { return 6; }
    const ListColumn& GetColumn(uint32_t c) override { return columns[c < 6 ? c : 0]; }
    // The text is written into one member buffer, so the returned pointer holds its content until
    // the next call. Row 3, column 2 gives 3 * 37 + 2 = 113 and the text "113-2".
    const char* GetCellText(uint32_t row, uint32_t column, uint16_t&) override {
        std::snprintf(text, sizeof text, "%u-%u", row * 37 + column, column);
        return text;
    }
    char text[32] = {};
    const ListColumn columns[6] = {{0, "A", 10, 0, 0}, {1, "B", 10, 0, 1}, {2, "C", 10, 0, 2},
                                   {3, "D", 10, 0, 0}, {4, "E", 10, 0, 1}, {5, "F", 10, 0, 2}};
};

class Screen {
public:
    Screen() : list(&model) {
        plat::headless::Reset();
        plat::CreateFrameWindow(false);
        g_App.bInit(800, 600, 0);
        g_ImageLibrary.Initialize();
        sb = &g_App.g_pUiManager->screenBuffer;
        ListViewParams params;
        InitListViewParams(&params, 100, 0, 0, 0, 20, 0);
        list.Create(CRect(120, 40, 560, 520), CRect(24, 48, 480, 400), params, 1000, kListDisplay, nullptr, 1, 0);
        // Presents once here, so that showing the newly created window is not charged to the first
        // timed iteration.
        sb->Present();
    }
    // The list goes first, while the UI manager it was created under still exists; sb points into
    // that manager and is dead afterwards.
    ~Screen() {
        list.Destroy();
        g_ImageLibrary.CloseAll();
        g_App.DestroyUiManager();
        plat::DestroyFrameWindow();
    }
    // Must stay declared before list, which is constructed with its address and is destroyed
    // before it.
    SixColumns model;
    CListWindow list;
    CScreenBuffer* sb = nullptr;
};

std::unique_ptr<Screen> g_screen;

Screen& TheScreen() {
    if (!g_screen) g_screen = std::make_unique<Screen>();
    return *g_screen;
}

void BM_FullPagePresent(benchmark::State& state) {
    Screen& s = TheScreen();
    for (auto _ : state) {
        // Marks the full page again in each iteration, so that every Present has all of it to
        // compose.
        s.sb->AddDirtyRect(CRect(0, 0, 800, 600));
        s.sb->Present();
        benchmark::ClobberMemory();
    }
}

void BM_RedrawRows(benchmark::State& state) {
    Screen& s = TheScreen();
    uint32_t top = 0;
    for (auto _ : state) {
        // Another page of rows each time, as scrolling shows them.
        s.list.topRow = top;
        // Cycles through 0, 20, 40 and 60 and back to 0, so successive redraws show different rows
        // and thus different texts.
        top = (top + 20) % 80;
        s.list.RedrawRows();
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_FullPagePresent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RedrawRows)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    const int r = RunWithRatios(argc, argv, [](const RatioReporter& rep) {
        const double reference = rep.Time("BM_FullPagePresent");
        if (reference > 0 && rep.Time("BM_RedrawRows") > 0)
            std::printf("RedrawRows of 20 rows x 6 columns / full-page present: %.2f\n",
                        rep.Time("BM_RedrawRows") / reference);
    });
    // Tears the screen down inside main rather than during static destruction; does nothing if no
    // benchmark created it.
    g_screen.reset();
    return r;
}
