// The field battle's performance animation on the headless screen (whose
// clock only moves when the game sleeps, so its waits cost nothing): 240
// sprites flying from one cell to two over 20 frames, as a ratio to
// presenting 20 full 800 x 600 RGB555 pages measured in the same run.
#include "engine/app.h"
#include "engine/screen_buffer.h"
#include "engine/ui_manager.h"
#include "fieldbattle/battle_view.h"
#include "fieldbattle/field_battle.h"
#include "fieldbattle/field_battle_map.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "shell/game_shell.h"
#include "ui/image_library.h"

#include "bench/ratio_reporter.h"
#include "bench/sample_armies.h"
#include "bench/sample_world.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The sample world on the headless frame window, sample armies 5 and 6
// raised, their battle on layout 0 shown on the battle map.
class Field {
public:
    // A failed load returns early with both flags false. The object still counts as constructed,
    // so the destructor runs and takes down the window and UI manager.
    Field() {
        plat::headless::Reset();
        plat::CreateFrameWindow(false);
        g_App.bInit(800, 600, 0);
        g_ImageLibrary.Initialize();
        // The && chain keeps the order: the scenario loads before an army is raised in it. Setup
        // below names the same armies, 5 and 6.
        loaded = LoadSampleScenario() && RaiseSampleArmy(5, 0, {20, 34}) && RaiseSampleArmy(6, 6, {20, 35});
        if (!loaded) return;
        g_Shell.SetProtagonistId(PERSON_NONE);
        battle.Setup(1, 5, 6);
        SetCurrentFieldBattle(&battle);
        // The globals point at members of this object, so they must be cleared before it dies.
        g_FieldBattleMap = &map;
        map.SetLayout(0);
        map.LoadAttributes();
        for (int s = 0; s < 2; ++s)
            for (int u = 0; u < 5; ++u) {
                FieldBattleUnitRecord& unit = battle.Side(s).units[u];
                // Drops the top two flag bits and keeps the rest: 0xFFFF becomes 0x3FFF.
                unit.flags &= static_cast<uint16_t>(~0xC000);
                unit.SetTroops(800, 2);
                // Columns 8, 11, 14, 17 and 20, with side 0 on row 12 and side 1 on row 16.
                map.SetUnitHex(s, u, {8 + 3 * u, s == 0 ? 12 : 16});
            }
        built = map.Build(&battle) == 1;
    }
    // The map closes while the battle, the pictures and the window still exist; the members
    // themselves go after this body, map before battle.
    ~Field() {
        map.Close();
        g_FieldBattleMap = nullptr;
        SetCurrentFieldBattle(nullptr);
        g_ImageLibrary.CloseAll();
        g_App.DestroyUiManager();
        plat::DestroyFrameWindow();
    }
    bool loaded = false, built = false;
    CFieldBattle battle;
    CFieldBattleMap map;
};

std::unique_ptr<Field> g_field;

void BM_PerformanceAnimation240(benchmark::State& state) {
    // Both ways out of this function reset g_field, so it is empty here. Were it not, the new
    // Field would be built first and the old one's destructor would then clear the globals and
    // window just set up.
    g_field = std::make_unique<Field>();
    if (!g_field->loaded || !g_field->built) {
        state.SkipWithError("the sample battle screen was not built");
        g_field.reset();
        return;
    }
    const HexPoint from[1] = {{10, 12}}, to[2] = {{12, 16}, {14, 16}};
    int sprites = 0;
    for (auto _ : state) {
        // The 1 and 2 after the arrays are their lengths and must change with them.
        g_field->map.PlayPerformanceAnimation(FIELD_SOUND_NONE, 62, 240, from, 1, to, 2, 366, 20, 1);
        // Read back from the map, so the printed line shows the count the animation recorded.
        sprites = g_field->map.lastAnimation.total;
        benchmark::ClobberMemory();
    }
    state.counters["sprites"] = sprites;
    g_field.reset();
}
BENCHMARK(BM_PerformanceAnimation240)->Unit(benchmark::kMicrosecond);

void BM_PresentTwentyPages(benchmark::State& state) {
    plat::headless::Reset();
    const size_t pixels = static_cast<size_t>(plat::kPageWidth) * plat::kPageHeight;
    std::vector<uint16_t> page(pixels);
    // Multiplying by a large odd constant scatters neighbouring pixels, and the cast keeps 16
    // bits: pixel 0 gets 0, pixel 1 gets 20251.
    for (size_t i = 0; i < pixels; ++i) page[i] = static_cast<uint16_t>((i * 2654435761u) >> 17);
    for (auto _ : state) {
        // Twenty presents per iteration match the animation's 20 frames, so the two times can be
        // divided directly.
        for (int f = 0; f < 20; ++f)
            plat::Present(page.data(), plat::kPageWidth, {0, 0, plat::kPageWidth, plat::kPageHeight});
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PresentTwentyPages)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, [](const RatioReporter& r) {
        const double pages = r.Time("BM_PresentTwentyPages");
        if (pages > 0 && r.Time("BM_PerformanceAnimation240") > 0)
            std::printf(
                "PlayPerformanceAnimation of %.0f sprites over 20 frames, waits off / presenting 20 800 x 600 RGB555 "
                "pages: %.2f\n",
                r.Counter("BM_PerformanceAnimation240", "sprites"), r.Time("BM_PerformanceAnimation240") / pages);
    });
}
