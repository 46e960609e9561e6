// The place view of the sample's town of thirteen facilities, headless:
// building its whole screen (backdrop, strip, thirteen facility buttons with
// their nine-frame faces and label plates, the side buttons) as a ratio to a
// memcpy of one 800 x 600 RGB555 page measured in the same run.
#include "engine/app.h"
#include "engine/descrambler.h"
#include "engine/screen_buffer.h"
#include "engine/ui_manager.h"
#include "facilities/place_view.h"
#include "platform/headless/headless.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/image_library.h"
#include "world/world_constants.h"
#include "world/world_data.h"

#include "bench/ratio_reporter.h"
#include "bench/sample_world.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Serves both as the shell's current place and as the place of the measured view, so the two
// agree.
constexpr int kTown = 181;

class Screen {
public:
    // The window and g_App come first because the later steps build on them; the place is set
    // before the navigator creates its surfaces. The load result is only stored, and
    // BM_PlaceViewShow checks it before measuring.
    Screen() {
        plat::headless::Reset();
        plat::CreateFrameWindow(false);
        g_App.bInit(800, 600, 0);
        g_ImageLibrary.Initialize();
        loaded = LoadSampleScenario();
        g_Shell.SetProtagonistId(0);
        g_Shell.SetCurrentPlace(kTown);
        g_Navigator.CreateSurfaces();
        sb = &g_App.g_pUiManager->screenBuffer;
        sb->Present();
    }
    // The navigator's surfaces are released first, while the image library, the UI manager and the
    // window are all still there.
    ~Screen() {
        g_Navigator.ReleaseSurfaces();
        g_ImageLibrary.CloseAll();
        g_App.DestroyUiManager();
        plat::DestroyFrameWindow();
    }
    bool loaded = false;
    CScreenBuffer* sb = nullptr;
};

// main resets this by hand so that the teardown does not depend on the destruction order of
// globals in other translation units.
std::unique_ptr<Screen> g_screen;

Screen& TheScreen() {
    if (!g_screen) g_screen = std::make_unique<Screen>();
    return *g_screen;
}

void BM_PageMemcpy(benchmark::State& state) {
    std::vector<uint16_t> from(800 * 600, 0x1234), to(800 * 600);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint16_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

void BM_PlaceViewShow(benchmark::State& state) {
    Screen& s = TheScreen();
    if (!s.loaded) {
        state.SkipWithError("the sample world did not load");
        return;
    }
    // One view serves all passes, so its construction is not timed, only the work of Show.
    CPlaceView view(kTown);
    int buttons = 0;
    for (auto _ : state) {
        view.Show();
        // Read while the view is still shown, since Hide follows at once.
        buttons = view.GetButtonCount();
        // Hide is needed so that the next Show builds the screen anew, but its cost is kept out of
        // the result by stopping the clock around it.
        state.PauseTiming();
        view.Hide();
        state.ResumeTiming();
    }
    state.counters["buttons"] = buttons;
}

// Both use the same unit because the ratio in main divides the stored figures without converting
// them.
BENCHMARK(BM_PageMemcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlaceViewShow)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    const int r = RunWithRatios(argc, argv, [](const RatioReporter& rep) {
        const double reference = rep.Time("BM_PageMemcpy");
        if (reference > 0 && rep.Time("BM_PlaceViewShow") > 0)
            std::printf(
                "CPlaceView::Show of a town of %.0f facility buttons / memcpy of an 800x600 RGB555 page: %.1f\n",
                rep.Counter("BM_PlaceViewShow", "buttons"), rep.Time("BM_PlaceViewShow") / reference);
    });
    g_screen.reset();
    return r;
}
