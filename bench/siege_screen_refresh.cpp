// The siege screen, headless, on a siege of the sample whose 25 units all
// stand in the selected area: one refresh (the top panel, the area with its
// 25 markers laid out and drawn, the map, the command buttons) as a ratio to
// a memcpy of one 800 x 600 RGB555 page measured in the same run.
#include "engine/app.h"
#include "engine/screen_buffer.h"
#include "engine/ui_manager.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "shell/game_shell.h"
#include "siege/siege.h"
#include "siege/siege_screen.h"
#include "tests/world/field_army.h"
#include "ui/animation_timers.h"
#include "ui/image_library.h"
#include "ui/message_text.h"
#include "world/army_table.h"
#include "world/ids.h"
#include "world/land_map.h"
#include "world/place.h"

#include "bench/ratio_reporter.h"
#include "bench/sample_world.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Times RefreshSiegeScreen against a page memcpy and prints the quotient. The Screen is built on
// first use and kept between benchmark calls: it brings up the headless platform, the app, the
// image library, the timers and the sample world. FullSiege then rewrites war record 0 before each
// measured run. The siege screen has to be opened on that record before an area can be selected
// and refreshed.
constexpr int kPlace = 6;

class Screen {
public:
    Screen() {
        plat::headless::Reset();
        plat::CreateFrameWindow(false);
        g_App.bInit(800, 600, 0);
        g_ImageLibrary.Initialize();
        CreateAnimationTimers();
        // The map is tried only after the scenario has loaded, so loaded is true only when both
        // are in place. The other steps run either way, and the destructor undoes them whatever
        // the outcome.
        loaded = LoadSampleScenario() && g_LandMap.LoadMainMap() == 1;
        g_MessageText.LoadMessageFilesFrom(plat::ExecutableDir() + "/TW");
        sb = &g_App.g_pUiManager->screenBuffer;
        sb->Present();
    }
    // The siege screen goes first, while the timers, image library and UI manager still exist; the
    // rest undoes the constructor's steps in reverse order.
    ~Screen() {
        CloseSiegeScreen();
        DestroyAnimationTimers();
        g_ImageLibrary.CloseAll();
        g_App.DestroyUiManager();
        plat::DestroyFrameWindow();
    }
    bool loaded = false;
    // Points into the UI manager, which the destructor destroys; not owned here.
    CScreenBuffer* sb = nullptr;
};

std::unique_ptr<Screen> g_screen;

Screen& TheScreen() {
    if (!g_screen) g_screen = std::make_unique<Screen>();
    return *g_screen;
}

// Five sides of five fit units, all at the main gate, the player's army on
// side 1 led by the protagonist.
CWarRecord& FullSiege() {
    GetWarTable().InitFromScenario(nullptr);
    CWarRecord& r = GetWarTable().GetRecordClamped(0);
    r.Clear();
    r.SetPlaceId(kPlace);
    r.SetLayoutCategory(GetSiegeLayoutCategory(kPlace));
    SetSiegeWorks(r.Header(), GetPlaceById(kPlace).GetScaleClass(), GetPlaceById(kPlace).GetDefence());
    r.Header().startDefence = 60;
    for (int side = 0; side < WAR_SIDE_COUNT; ++side) {
        // Side 1 gets army 0; sides 0, 2, 3 and 4 get armies 40, 42, 43 and 44.
        const int army = side == 1 ? 0 : 40 + side;
        CArmy& a = worldtest::FieldArmy(army, side == 0 ? 2 : 0, kPlace, GetPlaceMapPoint(kPlace), 5000);
        // Side 0 belongs to owner 2 and has the place as its kind 7 target; the four sides of
        // owner 0 have it as their attack target. Both are set before the army is entered in the
        // record.
        if (side == 0) a.SetPlaceTargetKind7(kPlace, 0);
        else a.SetAttackTarget(kPlace, 0);
        r.SetSideFromArmy(side, army);
        for (int unit = 0; unit < WAR_UNITS_PER_SIDE; ++unit) {
            WarUnitRecord& u = r.Unit(side * WAR_UNITS_PER_SIDE + unit);
            // The person id equals the unit's index in the record, 0 to 24, so no person appears
            // twice. The first unit of side 1 is 1 * 5 + 0 = 5.
            u.person = static_cast<uint16_t>(side * WAR_UNITS_PER_SIDE + unit);
            // Unit runs from 0 to 4, so the troops go 1000, 1037, 1074, 1111, 1148 and the
            // remainder is simply the unit number.
            u.SetTroops(1000 + 37 * unit, unit % 6);
            u.morale = static_cast<uint8_t>(60 + 10 * unit);
            // The third unit of each side gets (2 << 3) | 1 = 17, the others 0.
            u.stanceByte = static_cast<uint8_t>(unit == 2 ? (2 << 3) | 1 : 0);
            u.SetArea(AREA_MAIN_GATE);
            u.army = static_cast<uint8_t>(army);
        }
    }
    // Has to follow the loop, which writes the person of unit 5.
    g_Shell.SetProtagonistId(r.Unit(5).person);
    r.SetState(WAR_STATE_UNDER_WAY);
    return r;
}

void BM_PageMemcpy(benchmark::State& state) {
    std::vector<uint16_t> from(800 * 600, 0x1234), to(800 * 600);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint16_t));
        // Makes the copied page count as used; without this the compiler could drop the memcpy.
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

void BM_SiegeScreenRefresh(benchmark::State& state) {
    Screen& s = TheScreen();
    if (!s.loaded) {
        state.SkipWithError("the sample world did not load");
        return;
    }
    CWarRecord& r = FullSiege();
    OpenSiegeScreen(&r);
    // Guards the calls below, which go through this pointer.
    if (!g_SiegeScreen) {
        state.SkipWithError("the siege screen did not open");
        return;
    }
    g_SiegeScreen->SelectArea(AREA_MAIN_GATE);
    int shown = 0;
    for (auto _ : state) {
        RefreshSiegeScreen(&r);
        // Counting the markers is kept out of the measured time. The count restarts each
        // iteration, so the counter reports the last refresh, not a sum.
        state.PauseTiming();
        shown = 0;
        for (const SiegeUnitMarker& m : g_SiegeScreen->markers) shown += m.shown;
        state.ResumeTiming();
    }
    state.counters["markers"] = shown;
    // The library may call this function several times while it settles the iteration count, so
    // each call closes the screen it opened.
    CloseSiegeScreen();
}

BENCHMARK(BM_PageMemcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SiegeScreenRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    const int r = RunWithRatios(argc, argv, [](const RatioReporter& rep) {
        const double reference = rep.Time("BM_PageMemcpy");
        if (reference > 0 && rep.Time("BM_SiegeScreenRefresh") > 0)
            std::printf("RefreshSiegeScreen with %.0f markers in one area / memcpy of an 800x600 RGB555 page: %.1f\n",
                        rep.Counter("BM_SiegeScreenRefresh", "markers"), rep.Time("BM_SiegeScreenRefresh") / reference);
    });
    // Destroys the screen inside main, while the globals its destructor uses are still alive.
    g_screen.reset();
    return r;
}
